#include "engine/MediaReaders.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace ts {

namespace {

constexpr const char* kModuleName = "libtwinsifter-media.so";
constexpr const char* kEntryPoint = "TwinSifterMediaReaders";

TMediaReaders* installed = nullptr;

std::string ExecutableFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0)
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

// Beside the executable, in ../lib (the build tree), in ../lib/twinsifter (installed),
// then the loader's path.
TMediaReaders* LoadModule()
{
    const std::string folder = ExecutableFolder();
    std::string errors;
    for (const std::string& candidate : {folder + kModuleName, folder + "../lib/" + kModuleName,
                                          folder + "../lib/twinsifter/" + kModuleName, std::string(kModuleName)}) {
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            errors += std::string("; ") + dlerror();
            continue;
        }
        using TEntry = TMediaReaders* (*)();
        if (const auto entry = reinterpret_cast<TEntry>(dlsym(handle, kEntryPoint)))
            return entry();
        errors += "; " + candidate + ": no entry point";
    }
    throw EMediaUnavailable(std::string("the media module cannot be loaded") + errors);
}

} // namespace

TMediaReaders& MediaReaders()
{
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        if (installed == nullptr)
            installed = LoadModule();
    });
    return *installed;
}

void SetMediaReaders(TMediaReaders* readers)
{
    installed = readers;
}

} // namespace ts
