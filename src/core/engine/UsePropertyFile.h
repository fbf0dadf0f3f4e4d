#pragma once
// The engine's one list of file records, with its request. A record's position
// in the list is its index everywhere (group rows, result views, archive links).
//
// A search runs: SetRequest, Collect, MarkUniqueSizes, ReadProperties,
// MarkUniqueDigests, then BuildGroups (Grouping.h). Opening a result file runs
// LoadFromFile and then BuildGroups the same way.

#include "engine/ChunkedVector.h"
#include "engine/FileRecord.h"
#include "engine/FingerprintStore.h"
#include "engine/FolderTable.h"
#include "engine/Progress.h"
#include "engine/SearchRequest.h"
#include "engine/SharedData.h"
#include "engine/SkippedPaths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class TSearchFilter;
class TSearchOptions;

struct TTotals {
    std::int64_t MarkedSize = 0;
    std::int32_t MarkedCount = 0;
    std::int64_t GroupedSize = 0;
    std::int32_t GroupedCount = 0;
};

class TUseFileList {
public:
    // The filter and the options are the program-wide objects; the list reads the
    // filter while collecting and replaces the options when a result file is loaded.
    TUseFileList(TSearchFilter& filter, TSearchOptions& options) : filter_(filter), options_(options) {}

    TFilter Request;
    bool UseITunes = false;
    std::string LibraryFile; // the music library read when UseITunes is set
    // Whether ReadProperties takes fingerprints from the store and keeps what it read.
    TFingerprintOptions Fingerprints;
    FolderTable Folders;
    // What the last search could not look at (empty after loading a result file).
    TSkippedPaths Skipped;
    // Members of same-content groups that share one copy of their data (found by grouping).
    TSharedData SharedData;

    std::int32_t Count() const { return static_cast<std::int32_t>(files_.size()); }
    TUseFileProperty& operator[](std::int32_t index) { return files_[static_cast<std::size_t>(index)]; }
    const TUseFileProperty& operator[](std::int32_t index) const { return files_[static_cast<std::size_t>(index)]; }
    std::string FullPath(std::int32_t index) const;
    // For showing: an archive member as "archive path -> member path".
    std::string DisplayPath(std::int32_t index) const;
    // The same into a buffer that is reused, for loops over many files.
    const std::string& FullPath(std::int32_t index, std::string& out) const;

    const TSearchFilter& Filter() const { return filter_; }
    const TSearchOptions& Options() const { return options_; }

    void SetRequest(const TMethodSet& methods, const std::vector<std::string>& pathsInclude, bool useITunes,
                    const std::string& archive, const std::vector<std::string>& pathsExclude);
    void Clear();
    std::int32_t AddFile(std::string_view folder, std::string_view name, std::int32_t archiveLink, std::int64_t size);
    // The same with the folder already in Folders.
    std::int32_t AddFile(std::int32_t pathIndex, std::string_view name, std::int32_t archiveLink, std::int64_t size);
    std::int32_t AddRecord(TUseFileProperty record);
    // The change time the walk saw, in nanoseconds, kept only while Fingerprints.Use is
    // set: with the record's stamp it makes the file's key in the fingerprint store, so
    // no file is looked at twice. 0 when unknown.
    void SetChangedNs(std::int32_t index, std::int64_t changedNs);
    std::int64_t ChangedNs(std::int32_t index) const;

    // Step 1 of a search: walks the request's folders and then the chosen files (when given).
    // What the walk cannot look at goes to Skipped.
    // Throws EBadMask before walking when a filter mask is rejected.
    void Collect(const std::vector<std::string>* chosenFiles, TProgress& progress);
    // Exact, case-sensitive comparison; -1 when there is none.
    std::int32_t IndexOfPath(std::string_view fullPath) const;

    void ResetGroups(int method); // -1 for all methods; also clears every Marked
    bool AnyMarked() const;
    bool AnyGrouped() const;
    // Some grouped file is still there: not removed by an action.
    bool AnyGroupedLeft() const;
    TTotals GetTotals() const;
    void SetDoneMarks(bool value);
    void CommitDoneMarks();

    // Throws std::system_error (or std::runtime_error) when the file cannot be written or read.
    // Saving completes the checksums first (CompleteChecksums).
    void SaveToFile(const std::string& path, TProgress& progress = TNullProgress::Instance());
    void LoadFromFile(const std::string& path, TProgress& progress);
    // The member positions ("q5qq6q") of an archive record, read from a result file.
    void SetTempArchiveIndexs(std::int32_t archive, std::string indexes);
    void LinkArchiveMembers();

    void MarkUniqueSizes();
    void ReadProperties(TProgress& progress);
    // A file that a method needed read and that could not be: its read error, and its
    // path in Skipped. error: errno, 0 when the length read was not the walk's, or a
    // reason of SkippedPaths.h. Not for worker threads (Skipped is the list's own).
    void MarkUnreadable(std::int32_t index, int error);
    // Reads one file's checksums (when its content is needed); the path is the record's
    // own full path when empty.
    void ReadFileProperties(std::int32_t index, const std::string& path);
    void MarkUniqueDigests();
    // Code and MD5 in place of the search's stand-ins (TMd5Digest), one read per set of
    // equal content; a set none of whose files can be read any more gets read errors.
    // A stop from the progress (also before the first read) leaves the sets not yet
    // read with their stand-ins.
    void CompleteChecksums(TProgress& progress);

private:
    // Null when the store is off, not needed or cannot be opened (with a warning).
    std::unique_ptr<TFingerprintStore> OpenFingerprintStore(TProgress& progress) const;

    TSearchFilter& filter_;
    TSearchOptions& options_;
    TChunkedVector<TUseFileProperty> files_;
    // By record index; shorter than files_ where the last records have none.
    TChunkedVector<std::int64_t> changedNs_;
    // Only between reading a result file and linking its archives.
    std::vector<std::pair<std::int32_t, std::string>> tempArchiveIndexs_;
};

} // namespace ts
