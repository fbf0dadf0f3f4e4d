/*
 * Finds a module's entry symbol by trying dlopen on each candidate path in turn, and gathers the
 * reason each candidate failed into the thrown error.
 */
#include "engine/ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

namespace ts {

namespace {

std::string ExecutableFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0)
        return {};
    path.resize(static_cast<std::size_t>(length));
    // Keeps the trailing slash; with no slash, npos + 1 wraps to 0 and the folder is empty.
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

void* ModuleEntry(const std::string& module, const char* entry)
{
    const std::string folder = ExecutableFolder();
    std::string errors;
    for (const std::string& candidate :
         {folder + module, folder + "../lib/" + module, folder + "../lib/twinsifter/" + module, module}) {
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            errors += std::string("; ") + dlerror();
            continue;
        }
        if (void* symbol = dlsym(handle, entry))
            return symbol;
        errors += "; " + candidate + ": no entry point " + entry;
        // Without the entry, the handle is closed and the next candidate is tried.
        dlclose(handle);
    }
    throw EModuleUnavailable(TErrorCode::ModuleNotLoaded, {module, errors});
}

} // namespace ts
