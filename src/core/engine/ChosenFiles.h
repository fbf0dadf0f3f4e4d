#pragma once
// The copies-of-chosen-files task: the chosen files with their sizes, the walk that
// lists a folder's files for the list, the alternative test built from them, and the
// marking and pruning that leave only the groups holding a chosen file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ts {

class TFilterOr;
class TGroupRows;
class TMethodSet;
class TUseFileList;

struct TChosenFile {
    std::string Path;
    std::int64_t Size = -1; // -1: the file was not found when it was chosen
};

// A file as the list keeps it: a link stands for the file it leads to (the search
// follows no links), and the size is -1 when there is no regular file.
TChosenFile ChosenFileOf(const std::string& path);

// Every regular file under the folder, depth first, without following links and
// without entering /proc, /sys, /dev or /run. What cannot be listed is passed over;
// cancelled is asked after every entry and ends the walk with what was found.
std::vector<TChosenFile> ListFolderFiles(const std::string& folder, const std::function<bool()>& cancelled);

// The masks of the music files the tag reader reads, "*.APE;*.FLAC;...".
std::string MusicMaskList();

// Fills the alternative list from the chosen files and the methods of the request:
// empty (every chosen file passes) with the property method, else the sizes for the
// content method and the music or image masks when a chosen file is of that kind.
// The picture loader is asked for its extensions only when the image method needs them.
void BuildAlternativeList(TFilterOr& alternatives, const std::vector<TChosenFile>& chosen, const TMethodSet& methods);

// Sets Chosen on every record that is a chosen file: the same path (exact comparison)
// or the same file reached by another path.
void MarkChosen(TUseFileList& list, const std::vector<std::string>& chosenPaths);

// Per method, only the groups that hold a chosen record keep their group numbers and
// rows; duplicate folders are not part of this task.
void PruneToChosen(TUseFileList& list, TGroupRows& rows);

} // namespace ts
