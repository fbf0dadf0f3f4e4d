// The fingerprint store opened over arbitrary bytes. Whatever the file holds, the
// store either works (what is put is found again) or sets the file aside with a
// warning and starts a new one that works; it never crashes.

#include "FuzzInput.h"
#include "engine/FingerprintStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "store fuzz: %s\n", what);
        std::abort();
    }
}

// The files the store leaves beside its own: its log, its shared memory, those set aside.
void RemoveBeside(const std::string& path)
{
    const fs::path file(path);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ignored))
        if (entry.path().filename().string().starts_with(file.filename().string() + "-")
            || entry.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
            fs::remove(entry.path(), ignored);
}

bool SetAside(const std::string& path)
{
    const fs::path file(path);
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
            return true;
    return false;
}

// Puts one entry of every kind and reads it back.
void PutAndFind(ts::TFingerprintStore& store)
{
    const ts::TFingerprintKey key{0xfedcba, 0x123456789, 4096, 1'700'000'000'000'000'000, 1'700'000'000'000'000'001};
    ts::TFingerprint values;
    values.Partial = 7;
    values.Whole = {1, 2};
    values.Tag = ts::TMusicTag{"Title", "Artist", "Album", 1.5, 128};
    store.Put(key, values);
    store.Flush();
    if (!store.Usable())
        return;
    const std::optional<ts::TFingerprint> found = store.Find(key);
    if (!store.Usable())
        return;
    Check(found && found->Partial == 7u && found->Whole == values.Whole && found->Tag
              && found->Tag->SongName == "Title",
          "an entry put is not found again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ts::fuzz::TFuzzFile file(".db");
    const std::string& path = file.Write(data, size);
    RemoveBeside(path);
    int warnings = 0;
    const auto warn = [&warnings](const std::string&) { ++warnings; };
    try {
        ts::TFingerprintStore store(path, warn);
        // Look-ups of keys a store of real files may hold, then writes, the stats and pruning.
        for (std::uint64_t inode = 0; inode < 64 && store.Usable(); ++inode)
            store.Find({inode % 4, inode, static_cast<std::int64_t>(inode), 0, 0});
        PutAndFind(store);
        store.Stats();
        store.Prune(ts::TFingerprintLimits{1, 1 << 16}, {0, 1, 2, 3});
        // A store given up on always says so.
        Check(store.Usable() || warnings == 1, "the store stopped working without a warning");
    } catch (const ts::EFingerprintStoreError&) {
        // The file could not be replaced (no room or no permission): not the input's fault.
    }
    Check(warnings <= 1, "more than one warning for one store");
    if (warnings == 1 && SetAside(path)) {
        // The new store works.
        int later = 0;
        ts::TFingerprintStore store(path, [&later](const ts::TCodedText&) { ++later; });
        PutAndFind(store);
        Check(later == 0 && store.Usable(), "the store that replaced a damaged one does not work");
    }
    RemoveBeside(path);
    return 0;
}
