// The archive reader: what it lists and what it unpacks, as the content method reads it.

#include "FuzzInput.h"
#include "media/ArchiveReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

class TCountingSink final : public ts::TMemberSink {
public:
    void Begin(std::size_t, const ts::TArcItem&) override {}
    void Data(std::span<const char> bytes) override { Bytes += bytes.size(); }
    void End(bool) override {}

    std::size_t Bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ts::fuzz::TFuzzFile file(".zip");
    const std::string& path = file.Write(data, size);
    ts::arc::CarriesZipArchive(path);
    ts::arc::ListArchiveMembers(path);
    TCountingSink sink;
    ts::arc::ReadArchiveMembers(path, sink);
    return 0;
}
