#pragma once
// Automatic selection: the rules that mark rows of the list shown, by a criterion
// inside every group (one file per group stays unmarked), by folders or by file
// extensions, and the exclusions (TMarkerFilter) that the criterion must respect.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class TUseFileList;

// The rows of the list shown, in their order. A group is a run of rows with the same
// group number of the method shown.
class TMarkerRows {
public:
    virtual ~TMarkerRows() = default;
    virtual int Count() const = 0;
    virtual std::int32_t FileIndex(int row) const = 0;
    virtual bool RowMarked(int row) const = 0;
    virtual void SetRowMark(int row, bool mark) = 0;
};

// Rows straight over the records (the command line, tests): a row's mark is its
// file's mark; archive members and removed files take none.
class TRecordRows final : public TMarkerRows {
public:
    TRecordRows(TUseFileList& list, std::vector<std::int32_t> fileIndexes);
    int Count() const override { return static_cast<int>(rows_.size()); }
    std::int32_t FileIndex(int row) const override { return rows_[static_cast<std::size_t>(row)]; }
    bool RowMarked(int row) const override;
    void SetRowMark(int row, bool mark) override;

private:
    TUseFileList& list_;
    std::vector<std::int32_t> rows_;
};

// Folders and extensions whose files the criterion must not mark. Folders compare
// exactly (paths are case-sensitive); extensions without regard to letter case.
class TMarkerFilter {
public:
    void Clear();
    bool IsEmpty() const;
    bool AnyFolder() const { return !folders_.empty(); }
    bool AnyExtension() const { return !extensions_.empty(); }
    const std::set<std::string>& Folders() const { return folders_; } // each ending with "/"
    // folder: a folder text; a trailing "/" is added when missing.
    bool HasFolder(std::string_view folder) const;
    // extension: ".jpg", or "(none)" for the files without one.
    bool HasExtension(std::string_view extension) const;
    void AddFolder(std::string_view folder);
    void AddExtension(std::string_view extension);
    // False for a file in an excluded folder; otherwise, when any extension is
    // excluded, false for a file with an excluded extension and for every file
    // without an extension.
    bool Allows(std::string_view fileName, std::string_view folderText) const;

private:
    std::set<std::string> folders_;     // each ending with "/"
    std::set<std::u32string> extensions_; // upper-cased with Unicode rules
};

// Which file of each group stays unmarked.
enum class TKeepRule { OldestCreated, NewestCreated, OldestModified, NewestModified, Smallest, Largest };

struct TCriterionSettings {
    TKeepRule Keep = TKeepRule::OldestCreated;
    bool SkipMarked = true; // leave rows that are already marked out ("Ignore files already marked")
    TMarkerFilter Filter;
};

// The file of one group chosen so far to stay unmarked.
class TCriterionValue {
public:
    TCriterionValue(const TUseFileList& list, const TCriterionSettings& settings) : list_(list), settings_(settings) {}
    // Considers the record as the group's keeper; ties keep the earlier one. Archive
    // members and removed files are never taken: whatever the order of the offers,
    // the keeper is the real file the criterion picks.
    void Offer(std::int32_t fileIndex);
    std::int32_t Keeper() const { return keeper_; } // -1 while none

private:
    const TUseFileList& list_;
    const TCriterionSettings& settings_;
    std::int32_t keeper_ = -1;
};

// Marks every group's real rows but its keeper; rows the filter refuses are unmarked.
// Archive members keep no mark, so a group whose other rows are members keeps its file.
void MarkByCriterion(const TUseFileList& list, int method, TMarkerRows& rows, const TCriterionSettings& settings);
// Marks (or unmarks) the rows whose folder text is one of folders (each ending with "/").
void MarkByFolders(const TUseFileList& list, TMarkerRows& rows, const std::set<std::string>& folders, bool mark);
// Marks (or unmarks) the rows whose ExtensionText is one of extensions, compared
// without regard to case: the list merges the spellings of an extension, so an entry
// stands for all of them.
void MarkByExtensions(const TUseFileList& list, TMarkerRows& rows, const std::set<std::string>& extensions, bool mark);

// The extension of a name with its dot, or "(none)".
std::string ExtensionText(std::string_view fileName);
// The folders of the rows (neither archive members nor removed) without their trailing
// "/", sorted, without duplicates, an entry dropped when the next one lies inside it.
std::vector<std::string> MarkerFolders(const TUseFileList& list, const TMarkerRows& rows);
// The extension texts of those rows, sorted without regard to case, the first
// spelling met kept.
std::vector<std::string> MarkerExtensions(const TUseFileList& list, const TMarkerRows& rows);

} // namespace ts
