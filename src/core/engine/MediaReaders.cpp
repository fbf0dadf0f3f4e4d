/*
 * Returns the media readers, loaded once from the media module unless SetMediaReaders installed
 * some first.
 */
#include "engine/MediaReaders.h"

#include <mutex>

namespace ts {

namespace {

TMediaReaders* installed = nullptr;

} // namespace

TMediaReaders& MediaReaders()
{
    static std::once_flag loaded;
    // A throw from ModuleEntry leaves the flag unset, so a later call tries loading again.
    std::call_once(loaded, [] {
        if (installed == nullptr) {
            using TEntry = TMediaReaders* (*)();
            installed = reinterpret_cast<TEntry>(ModuleEntry("libtwinsifter-media.so", "TwinSifterMediaReaders"))();
        }
    });
    return *installed;
}

void SetMediaReaders(TMediaReaders* readers)
{
    installed = readers;
}

} // namespace ts
