#pragma once
// Why a file was not handled. The program's own reasons are codes, so that each
// front end words them (the command line in English, the window from its language
// files); the system's reasons come as strerror's text.

#include <cstring>
#include <string>

namespace ts {

enum class TActionProblem {
    None,
    SystemError,       // Message: the system's reason
    ChangedSinceSearch,
    ContentDiffers,    // Other: the member of its group it was compared with
    InsideArchive,     // Other: the archive
    TargetExists,      // a restore that may not replace
    FolderMissing,     // a restore that may not create folders
    NoStayingCopy,     // no other member of its group is still as the search saw it
    NotSameContent,    // a link run: the file is in no same-content group
    LinkFailed,        // a link run: the line's Link says why nothing was replaced
    PathRedirected,    // a folder of its path is no longer a folder (a link took its place)
    FolderIsLink,      // Other: a folder of the former path that is now a symbolic link
    FolderIsFile,      // Other: a folder of the former path that is now no folder
    NotListed,         // a restore of a file the record of moved files does not name
    NotAsMoved,        // a restore of a file whose size or content differ from the record
    SkippedLink,       // a restore: an entry that is a symbolic link
    SkippedSpecial,    // a restore: a named pipe, device or socket
    SkippedStaging,    // a restore: a partial copy left by an interrupted move
    NoTrashFolder,     // Message: the system's reason why there is none on the file's file system
    ChangedAfterCopy,  // a move to another file system: the source changed after it was copied
    RemovedAfterCopy,  // a move to another file system: the source went by another hand; the copy stays
};

// A failed step: its problem, and for SystemError and NoTrashFolder the system's reason.
struct TFailure {
    TActionProblem Problem = TActionProblem::None;
    std::string Message;
};

// SystemError with strerror's text of error.
inline TFailure SystemFailure(int error) { return {TActionProblem::SystemError, std::strerror(error)}; }

} // namespace ts
