/*
 * Marks rows of the list shown, group by group. MarkByCriterion cuts the rows into runs of equal
 * group number. MarkGroup offers each run's eligible rows to a TCriterionValue, which holds the
 * keeper by the keep rule but prefers a file the TMarkerFilter refuses; it then marks every other
 * eligible row the filter allows. Folder and extension marking act row by row through the same
 * TMarkerRows calls. MarkerFolders and MarkerExtensions build the dialog's lists from rows that
 * are neither archive members nor removed.
 */
#include "results/MarkerRules.h"

#include "engine/SearchMethods.h"
#include "engine/Similarity.h"
#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"

#include <iterator>
#include <map>

namespace ts {

namespace {

constexpr std::string_view kNoExtension = "(none)";

// No trimming: Linux folder names may begin or end with blanks.
std::string FolderKey(std::string_view folder)
{
    // The text is kept exactly, with a "/" added only when missing. "/home/a" and "/home/a/" give
    // the same key, and an empty text stays empty.
    std::string key(folder);
    if (!key.empty() && key.back() != '/')
        key += '/';
    return key;
}

std::string_view FolderOf(const TUseFileList& list, const TUseFileProperty& file)
{
    return list.Folders.Text(file.Item.PathIndex);
}

bool TakesPartInLists(const TUseFileList& list, std::int32_t index)
{
    const TUseFileProperty& file = list[index];
    return !file.IsArchiveMember(index) && !file.Removed;
}

// Whether the row's file should become the keeper instead of the current one; only
// a strict difference counts, so ties keep the earlier row.
bool Replaces(TKeepRule rule, const TUseFileProperty& keeper, const TUseFileProperty& row)
{
    // Only a strict inequality replaces the keeper. Under OldestModified, a keeper with date 5 and
    // a row with date 3 gives 5 > 3, so the row takes over; equal dates keep the keeper.
    switch (rule) {
    case TKeepRule::OldestCreated: return keeper.Created > row.Created;
    case TKeepRule::NewestCreated: return keeper.Created < row.Created;
    case TKeepRule::OldestModified: return keeper.Modified > row.Modified;
    case TKeepRule::NewestModified: return keeper.Modified < row.Modified;
    case TKeepRule::Smallest: return keeper.Item.Size > row.Item.Size;
    case TKeepRule::Largest: return keeper.Item.Size < row.Item.Size;
    }
    // This is reached only for a value outside the enumeration.
    return false;
}

bool Allowed(const TUseFileList& list, const TMarkerFilter& filter, std::int32_t index)
{
    const TUseFileProperty& file = list[index];
    return filter.Allows(file.Item.FileName.View(), FolderOf(list, file));
}

// One group: rows [first, last). Members of archives are neither offered nor marked:
// the keeper is chosen among the real files alone.
void MarkGroup(const TUseFileList& list, TMarkerRows& rows, int first, int last, const TCriterionSettings& settings)
{
    // When SkipMarked is set, rows that are already marked are left out entirely. They can neither
    // become the keeper nor have their mark changed.
    auto skipped = [&](int row) {
        const std::int32_t index = rows.FileIndex(row);
        return (settings.SkipMarked && rows.RowMarked(row)) || !TakesPartInLists(list, index);
    };
    TCriterionValue value(list, settings);
    int offered = 0;
    for (int row = first; row < last; ++row) {
        if (skipped(row))
            continue;
        value.Offer(rows.FileIndex(row));
        ++offered;
    }
    // A group offering fewer than two rows is left untouched. One real file plus archive members
    // offers 1, so nothing is marked.
    if (value.Keeper() < 0 || offered < 2)
        return;
    for (int row = first; row < last; ++row) {
        if (skipped(row))
            continue;
        const std::int32_t index = rows.FileIndex(row);
        // Every offered row gets a mark written. The keeper is set unmarked, and any other row the
        // filter refuses is also set unmarked rather than left as it was.
        rows.SetRowMark(row, index != value.Keeper() && Allowed(list, settings.Filter, index));
    }
}

} // namespace

// --- TRecordRows

TRecordRows::TRecordRows(TUseFileList& list, std::vector<std::int32_t> fileIndexes)
    : list_(list), rows_(std::move(fileIndexes))
{
}

bool TRecordRows::RowMarked(int row) const
{
    // This reads the record's own mark, including for archive members and removed files, whose
    // mark SetRowMark never changes.
    return list_[FileIndex(row)].Marked;
}

void TRecordRows::SetRowMark(int row, bool mark)
{
    const std::int32_t index = FileIndex(row);
    TUseFileProperty& file = list_[index];
    // Archive members and removed files are ignored here, so no rule can change their mark through
    // these rows.
    if (!file.IsArchiveMember(index) && !file.Removed)
        file.Marked = mark;
}

// --- TMarkerFilter

void TMarkerFilter::Clear()
{
    folders_.clear();
    extensions_.clear();
}

bool TMarkerFilter::IsEmpty() const
{
    return folders_.empty() && extensions_.empty();
}

bool TMarkerFilter::HasFolder(std::string_view folder) const
{
    return folders_.contains(FolderKey(folder));
}

bool TMarkerFilter::HasExtension(std::string_view extension) const
{
    return extensions_.contains(UpperText(extension));
}

void TMarkerFilter::AddFolder(std::string_view folder)
{
    folders_.insert(FolderKey(folder));
}

void TMarkerFilter::AddExtension(std::string_view extension)
{
    extensions_.insert(UpperText(extension));
}

bool TMarkerFilter::Allows(std::string_view fileName, std::string_view folderText) const
{
    // A file in an excluded folder is refused whatever its extension.
    if (!folders_.empty() && HasFolder(folderText))
        return false;
    if (extensions_.empty())
        return true;
    // Files without an extension are refused whenever any extension is excluded:
    // when in doubt a file stays unmarked.
    const std::string extension = ExtensionText(fileName);
    // With ".JPG" excluded: "a.jpg" gives ".jpg", which matches after upper-casing, so it is
    // refused; "readme" gives "(none)" and is refused; "b.png" is allowed.
    return extension != kNoExtension && !HasExtension(extension);
}

// --- TCriterionValue

void TCriterionValue::Offer(std::int32_t fileIndex)
{
    // A copy inside an archive is no copy that stays: the archive may go, or change,
    // without the program knowing.
    const TUseFileProperty& row = list_[fileIndex];
    // This check repeats MarkGroup's, so that an offer made from elsewhere obeys the same rule.
    if (row.Removed || row.IsArchiveMember(fileIndex))
        return;
    if (keeper_ < 0) {
        // The first eligible offer becomes the keeper without any comparison.
        keeper_ = fileIndex;
        return;
    }
    // A file the filter protects stays anyway: it is preferred as the keeper, so the
    // group keeps one file whatever the filter does.
    const bool keeperAllowed = Allowed(list_, settings_.Filter, keeper_);
    const bool rowAllowed = Allowed(list_, settings_.Filter, fileIndex);
    // When exactly one of the two files is refused by the filter, the refused one becomes or stays
    // the keeper. The keep rule is consulted only when both get the same answer from the filter.
    if (keeperAllowed != rowAllowed) {
        if (keeperAllowed)
            keeper_ = fileIndex;
        return;
    }
    if (Replaces(settings_.Keep, list_[keeper_], row))
        keeper_ = fileIndex;
}

// --- marking

void MarkByCriterion(const TUseFileList& list, int method, TMarkerRows& rows, const TCriterionSettings& settings)
{
    auto groupOf = [&](int row) { return list[rows.FileIndex(row)].Viewed.GroupOf(method); };
    const int count = rows.Count();
    // Groups are contiguous runs only. Rows of one group number separated by another group's rows
    // are treated as two groups.
    for (int first = 0; first < count;) {
        const std::int32_t group = groupOf(first);
        int last = first + 1;
        while (last < count && groupOf(last) == group)
            ++last;
        MarkGroup(list, rows, first, last, settings);
        first = last;
    }
}

void MarkByFolders(const TUseFileList& list, TMarkerRows& rows, const std::set<std::string>& folders, bool mark)
{
    for (int row = 0; row < rows.Count(); ++row) {
        const TUseFileProperty& file = list[rows.FileIndex(row)];
        // The folder text is compared exactly as stored in the list; no FolderKey is applied here.
        if (folders.contains(list.Folders.Text(file.Item.PathIndex)))
            rows.SetRowMark(row, mark);
    }
}

void MarkByExtensions(const TUseFileList& list, TMarkerRows& rows, const std::set<std::string>& extensions, bool mark)
{
    // The wanted extensions are upper-cased, so ".jpg" and ".JPG" become one key. "(none)" matches
    // files without an extension because ExtensionText gives that text for them.
    std::set<std::u32string> keys;
    for (const std::string& extension : extensions)
        keys.insert(UpperText(extension));
    for (int row = 0; row < rows.Count(); ++row) {
        const TUseFileProperty& file = list[rows.FileIndex(row)];
        if (keys.contains(UpperText(ExtensionText(file.Item.FileName.View()))))
            rows.SetRowMark(row, mark);
    }
}

// --- the dialog's lists

std::string ExtensionText(std::string_view fileName)
{
    // Blanks around the extension are trimmed. A name whose extension is empty after trimming gets
    // "(none)".
    const std::string_view extension = TrimBlanks(FileExtension(fileName));
    return std::string(extension.empty() ? kNoExtension : extension);
}

std::vector<std::string> MarkerFolders(const TUseFileList& list, const TMarkerRows& rows)
{
    // Indexed by folder number, so a folder already handled is skipped without comparing any
    // strings.
    std::vector<bool> seen(static_cast<std::size_t>(list.Folders.Count()));
    std::set<std::string> folders;
    for (int row = 0; row < rows.Count(); ++row) {
        const std::int32_t index = rows.FileIndex(row);
        if (!TakesPartInLists(list, index))
            continue;
        const std::int32_t folder = list[index].Item.PathIndex;
        if (seen[static_cast<std::size_t>(folder)])
            continue;
        seen[static_cast<std::size_t>(folder)] = true;
        std::string_view text = list.Folders.Text(folder);
        // The trailing "/" is dropped, so that the ancestor test below can append its own "/".
        if (!text.empty() && text.back() == '/')
            text.remove_suffix(1);
        folders.emplace(text);
    }
    // An ancestor directly followed by a folder inside it adds no node of its own.
    std::vector<std::string> result;
    // In the set's sorted order, "/a" is followed directly by "/a/b". Since "/a/b" starts with
    // "/a/", "/a" is dropped and only "/a/b" is listed.
    for (auto entry = folders.begin(); entry != folders.end(); ++entry) {
        const auto next = std::next(entry);
        if (next != folders.end() && next->starts_with(*entry + '/'))
            continue;
        result.push_back(*entry);
    }
    return result;
}

std::vector<std::string> MarkerExtensions(const TUseFileList& list, const TMarkerRows& rows)
{
    // Keyed by the upper-cased text, so the spellings of one extension merge. try_emplace keeps
    // the first spelling met, and the output follows the key order.
    std::map<std::u32string, std::string> byKey;
    for (int row = 0; row < rows.Count(); ++row) {
        const std::int32_t index = rows.FileIndex(row);
        if (!TakesPartInLists(list, index))
            continue;
        std::string extension = ExtensionText(list[index].Item.FileName.View());
        byKey.try_emplace(UpperText(extension), std::move(extension));
    }
    std::vector<std::string> result;
    result.reserve(byKey.size());
    for (auto& [key, extension] : byKey)
        result.push_back(std::move(extension));
    return result;
}

} // namespace ts
