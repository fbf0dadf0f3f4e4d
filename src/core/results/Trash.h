#pragma once
// The freedesktop.org Trash: the home trash ($XDG_DATA_HOME/Trash) for files on the
// home's file system; on another file system $topdir/.Trash/UID (where the
// administrator made .Trash sticky) or else $topdir/.Trash-UID. The file is renamed
// out of its open folder, so no link swapped into its path can redirect it, and its
// .trashinfo records the former path percent-encoded byte by byte, as desktops read it.

#include "results/ActionProblem.h"
#include "shell/OpenFolder.h"

#include <string>

namespace ts {

// False with the reason in failure; the file is then where it was.
bool RecycleFile(const TAnchoredName& file, const std::string& path, TFailure& failure);
bool RecycleFile(const std::string& path, TFailure& failure);

} // namespace ts
