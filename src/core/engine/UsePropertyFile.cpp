/*
 * Holds the search's file records in one chunked vector, where a record's position is its index,
 * and rebuilds each path from the interned folder text plus the file name. SetRequest clears the
 * whole list before storing the new request. Group, mark and removal state is reset, counted and
 * committed by sweeps over every record. The unique-size and unique-digest flags come from sorting
 * record indices by key. Archive member positions read from a result file wait in
 * tempArchiveIndexs_ until LinkArchiveMembers resolves them, so that call has to come after every
 * record has been added.
 */
#include "engine/UsePropertyFile.h"

#include "engine/KeyValueText.h"

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace ts {

std::string TUseFileList::FullPath(std::int32_t index) const
{
    std::string path;
    FullPath(index, path);
    return path;
}

std::string TUseFileList::DisplayPath(std::int32_t index) const
{
    // An archive member is shown after its archive's path, joined by " -> ", which is also the
    // form its Skipped entry takes.
    const TUseFileProperty& record = (*this)[index];
    if (record.IsArchiveMember(index))
        return FullPath(record.ArchiveLink) + " -> " + FullPath(index);
    return FullPath(index);
}

// The record always gets its read error, but only other errors are listed in Skipped. An error of
// 0 is stored as kChangedWhileRead.
void TUseFileList::MarkUnreadable(std::int32_t index, int error)
{
    (*this)[index].SetReadError();
    // As in the walk, a file removed since it was listed hid nothing.
    if (error != ENOENT && error != ENOTDIR)
        Skipped.Add(DisplayPath(index), error == 0 ? kChangedWhileRead : error);
}

// No separator is added between the folder text and the name. IndexOfPath relies on the same plain
// concatenation.
const std::string& TUseFileList::FullPath(std::int32_t index, std::string& out) const
{
    const TFileItem& item = (*this)[index].Item;
    out.assign(Folders.Text(item.PathIndex));
    out.append(item.FileName);
    return out;
}

void TUseFileList::SetRequest(const TMethodSet& methods, const std::vector<std::string>& pathsInclude, bool useITunes,
                              const std::string& archive, const std::vector<std::string>& pathsExclude)
{
    // Clearing first means a new request starts with no records, folders, skipped paths or shared
    // data.
    Clear();
    Request.WhatFind = methods;
    Request.PathsInclude = pathsInclude;
    Request.PathsExclude = pathsExclude;
    Request.Archive = archive;
    // Only ASCII A-Z is lowered here. Other bytes, including UTF-8 sequences, pass through
    // unchanged.
    std::transform(Request.Archive.begin(), Request.Archive.end(), Request.Archive.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    UseITunes = useITunes;
}

void TUseFileList::Clear()
{
    files_.clear();
    changedNs_.clear();
    tempArchiveIndexs_.clear();
    Folders.Clear();
    Skipped.Clear();
    SharedData.Clear();
}

std::int32_t TUseFileList::AddFile(std::string_view folder, std::string_view name, std::int32_t archiveLink,
                                   std::int64_t size)
{
    return AddFile(Folders.Intern(folder), name, archiveLink, size);
}

std::int32_t TUseFileList::AddFile(std::int32_t pathIndex, std::string_view name, std::int32_t archiveLink,
                                   std::int64_t size)
{
    TUseFileProperty record;
    record.Item.PathIndex = pathIndex;
    record.Item.FileName = name;
    record.Item.Size = size;
    record.ArchiveLink = archiveLink;
    return AddRecord(std::move(record));
}

// The new record's index is its position, which is Count() - 1 after the push.
std::int32_t TUseFileList::AddRecord(TUseFileProperty record)
{
    files_.push_back(std::move(record));
    return Count() - 1;
}

void TUseFileList::SetChangedNs(std::int32_t index, std::int64_t changedNs)
{
    // While fingerprints are off nothing is stored, so ChangedNs reports 0 for every record.
    if (!Fingerprints.Use)
        return;
    const auto position = static_cast<std::size_t>(index);
    // Pads with zeros up to the index. For example, index 5 on an empty table gives six entries,
    // and the first five read as unknown.
    while (changedNs_.size() <= position)
        changedNs_.push_back(0);
    changedNs_[position] = changedNs;
}

std::int64_t TUseFileList::ChangedNs(std::int32_t index) const
{
    const auto position = static_cast<std::size_t>(index);
    return position < changedNs_.size() ? changedNs_[position] : 0;
}

// This is a linear scan over all records. For example, "/a/b.txt" matches folder "/a/" and name
// "b.txt" because 8 == 3 + 5, the prefix matches and the rest equals the name.
std::int32_t TUseFileList::IndexOfPath(std::string_view fullPath) const
{
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TFileItem& item = (*this)[i].Item;
        const std::string& folder = Folders.Text(item.PathIndex);
        if (fullPath.size() == folder.size() + item.FileName.size() && fullPath.starts_with(folder)
            && fullPath.substr(folder.size()) == item.FileName)
            return i;
    }
    return -1;
}

void TUseFileList::ResetGroups(int method)
{
    // Shared data come from same-content groups, so they are dropped when every method or the
    // content method is reset.
    if (method == -1 || method == smContent)
        SharedData.Clear();
    files_.for_each([method](TUseFileProperty& record) {
        // -1 clears all of a record's groups; any other method only sets that method's group to
        // -1. In both cases every Marked flag is cleared.
        if (method == -1)
            record.Viewed.ClearGroups();
        else
            record.Viewed.SetGroup(method, -1);
        record.Marked = false;
    });
}

bool TUseFileList::AnyMarked() const
{
    bool any = false;
    files_.for_each([&any](const TUseFileProperty& r) { any = any || (!r.Removed && r.Marked); });
    return any;
}

namespace {

bool IsDecimal(std::string_view text)
{
    // At most nine ASCII digits, so a parsed value stays below 10^9 and fits the int32_t cast in
    // LinkArchiveMembers. Signs and blanks are rejected.
    return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool TUseFileList::AnyGrouped() const
{
    bool any = false;
    files_.for_each([&any](const TUseFileProperty& r) { any = any || r.Viewed.AnyGroup(); });
    return any;
}

bool TUseFileList::AnyGroupedLeft() const
{
    bool any = false;
    // This differs from AnyGrouped only by skipping records an action removed.
    files_.for_each([&any](const TUseFileProperty& r) { any = any || (!r.Removed && r.Viewed.AnyGroup()); });
    return any;
}

TTotals TUseFileList::GetTotals() const
{
    TTotals totals;
    files_.for_each([&totals](const TUseFileProperty& record) {
        // A file an action removed keeps its row but is no longer there to count.
        if (record.Removed)
            return;
        // A file that is both marked and grouped is counted in both totals.
        if (record.Marked) {
            totals.MarkedSize += record.Item.Size;
            ++totals.MarkedCount;
        }
        if (record.Viewed.AnyGroup()) {
            totals.GroupedSize += record.Item.Size;
            ++totals.GroupedCount;
        }
    });
    return totals;
}

void TUseFileList::SetDoneMarks(bool value)
{
    files_.for_each([value](TUseFileProperty& record) { record.DoneInAction = value; });
}

void TUseFileList::CommitDoneMarks()
{
    // Removed is only ever set here, never cleared, so each commit adds the files marked done to
    // those already removed.
    files_.for_each([](TUseFileProperty& record) { record.Removed = record.Removed || record.DoneInAction; });
}

namespace {

// Calls setFlag(record, unique): unique when no other record shares the key.
template <typename Key, typename SetFlag>
void MarkUniqueBy(TChunkedVector<TUseFileProperty>& files, Key key, SetFlag setFlag)
{
    // The indices are sorted by key, so equal keys end up adjacent whatever the sort's stability.
    // A record is unique when neither sorted neighbour shares its key. For example, sizes 5,7,5
    // give order 0,2,1: only record 1 is unique.
    std::vector<std::int32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return key(files[a]) < key(files[b]); });
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto& current = key(files[order[k]]);
        const bool samePrevious = k > 0 && key(files[order[k - 1]]) == current;
        const bool sameNext = k + 1 < order.size() && key(files[order[k + 1]]) == current;
        setFlag(files[order[k]], !samePrevious && !sameNext);
    }
}

} // namespace

void TUseFileList::MarkUniqueSizes()
{
    MarkUniqueBy(files_, [](const TUseFileProperty& r) -> const std::int64_t& { return r.Item.Size; },
                 [](TUseFileProperty& r, bool unique) { r.UniqueSize = unique; });
}

void TUseFileList::MarkUniqueDigests()
{
    // With fewer than two records, UniqueDigest is left as it was.
    if (files_.size() < 2)
        return;
    MarkUniqueBy(files_, [](const TUseFileProperty& r) -> const TMd5Digest& { return r.Item.MD5; },
                 [](TUseFileProperty& r, bool unique) { r.UniqueDigest = unique; });
}

void TUseFileList::SetTempArchiveIndexs(std::int32_t archive, std::string indexes)
{
    // An archive with an empty list is not stored, so the next step does not link it to itself.
    if (!indexes.empty())
        tempArchiveIndexs_.emplace_back(archive, std::move(indexes));
}

void TUseFileList::LinkArchiveMembers()
{
    // Each listed archive first links to itself. That makes it taken, so the member check below
    // cannot make it part of another archive.
    for (const auto& [archive, indexes] : tempArchiveIndexs_)
        (*this)[archive].ArchiveLink = archive;
    // Members follow their archive and belong to one archive only: links that point
    // back, or make an archive or a taken member part of another, come from a
    // damaged or crafted file and would show cycles like "b.zip -> a.zip".
    for (const auto& [archive, indexes] : tempArchiveIndexs_) {
        // Entries look like "q5qq6q"; a "q" may close one entry and open the next.
        for (std::size_t pos = indexes.find('q'); pos != std::string::npos;) {
            const std::size_t end = indexes.find('q', pos + 1);
            if (end == std::string::npos)
                break;
            const std::string_view number = std::string_view(indexes).substr(pos + 1, end - pos - 1);
            long long member = 0;
            // A member has to come after its archive, lie within the list and still be unlinked,
            // so the first archive to claim it keeps it. For example, "q5qq6q" yields "5", then an
            // empty entry that is rejected, then "6", and the last "q" ends the loop.
            if (IsDecimal(number) && ParseInt64Value(number, member) && member > archive && member < Count()
                && (*this)[static_cast<std::int32_t>(member)].ArchiveLink == kNoArchiveLink)
                (*this)[static_cast<std::int32_t>(member)].ArchiveLink = archive;
            pos = end;
        }
    }
    // The positions are only needed for this one linking pass, so their memory is released.
    tempArchiveIndexs_.clear();
    tempArchiveIndexs_.shrink_to_fit();
}

} // namespace ts
