#pragma once
// The fuzzed bytes as a file on disk, for readers that take a path. One file per
// process, rewritten for every input and removed at exit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ts::fuzz {

class TFuzzFile {
public:
    // The suffix ends the file's name: some readers decide by the extension.
    explicit TFuzzFile(const std::string& suffix)
        : path_((std::filesystem::temp_directory_path() /
                 ("twinsifter-fuzz-" + std::to_string(::getpid()) + suffix)).string())
    {
    }
    ~TFuzzFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TFuzzFile(const TFuzzFile&) = delete;
    TFuzzFile& operator=(const TFuzzFile&) = delete;

    const std::string& Write(const std::uint8_t* data, std::size_t size)
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }

private:
    std::string path_;
};

} // namespace ts::fuzz
