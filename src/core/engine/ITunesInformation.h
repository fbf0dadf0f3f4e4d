#pragma once
// The music library as a source of the search: checked when the user switches it
// on, and told by the file actions which files they deleted.

#include "shell/CoreError.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ts {

class TUseFileList;

// Reads the library as the search will (the library file stands in for the
// application the program connects to): empty when it can be read, else why not.
TCodedText ConnectITunes(const std::string& libraryFile);

// The library tracks of the files one action run deletes, taken out in a single
// rewrite when the run ends, however it ends: the library is written once and its
// backup holds it as it was before the run.
class TLibraryTrackRemoval {
public:
    // Tracks are removed only when the list's last search took the library's tracks.
    explicit TLibraryTrackRemoval(const TUseFileList& list);
    ~TLibraryTrackRemoval() { Finish(); }
    TLibraryTrackRemoval(const TLibraryTrackRemoval&) = delete;
    TLibraryTrackRemoval& operator=(const TLibraryTrackRemoval&) = delete;

    // The library's first file track at that path goes when the run finishes.
    void Remove(const std::string& path);
    // Rewrites the library without the tracks: how many went. A library that cannot
    // be rewritten is left as it is (0); the files' actions stand.
    std::size_t Finish() noexcept;

private:
    std::string libraryFile_; // empty: no track is removed
    std::vector<std::string> paths_;
};

} // namespace ts
