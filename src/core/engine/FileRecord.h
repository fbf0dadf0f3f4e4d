#pragma once
// One collected file: name, folder, size, checksums, tags, signature, dates,
// attributes, per-method group numbers and the marks of selection and actions.

#include "engine/CompactString.h"
#include "engine/CompareImage.h"
#include "engine/SearchMethods.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

class FolderTable;

// An MD5 digest kept as its 16 bytes; the text form is 32 upper-case hex digits.
// A search holds a stand-in until the MD5 is needed (a result file is saved): the
// 128-bit hash of the whole file, equal for equal content like the MD5, never equal
// to an MD5, and without a text. Reading MD5 costs more than reading the file.
class TMd5Digest {
public:
    TMd5Digest() = default;
    explicit TMd5Digest(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes), kind_(TKind::Md5) {}
    static TMd5Digest StandIn(std::uint64_t low, std::uint64_t high);

    bool Empty() const { return kind_ == TKind::None; }
    bool IsStandIn() const { return kind_ == TKind::StandIn; }
    // The MD5 text; empty for none and for a stand-in.
    std::string Text() const;
    // Equal exactly for equal digests, stand-ins included: what the content order sorts by.
    std::string KeyText() const;
    // 32 hex digits in either case; anything else gives nothing.
    static std::optional<TMd5Digest> FromText(std::string_view text);

    auto operator<=>(const TMd5Digest&) const = default;

private:
    enum class TKind : std::uint8_t { None, Md5, StandIn };
    std::array<std::uint8_t, 16> bytes_{};
    TKind kind_ = TKind::None;
};

struct TMusicTag {
    std::string SongName;
    std::string Artist;
    std::string Album;
    double Duration = 0; // seconds
    double BitRate = 0;
};

struct TFileItem {
    TCompactString FileName; // the file system's bytes
    std::int64_t Size = 0; // 64-bit: files of 2 GiB and more keep their size
    std::int32_t PathIndex = 0;
    std::int32_t Code = 0; // complement of the CRC-32; -1 after a read error
    TMd5Digest MD5;
    bool ReadError : 1 = false;
};

// Group numbers are held only once a record is grouped: most records never are.
class TUseFileViewed {
public:
    std::int32_t GroupOf(int method) const { return groups_ ? (*groups_)[method - 1] : -1; }
    void SetGroup(int method, std::int32_t group);
    void ClearGroups() { groups_.reset(); }
    bool AnyGroup() const;

private:
    std::unique_ptr<std::array<std::int32_t, kLastMethod>> groups_;
};

constexpr std::int32_t kNoArchiveLink = -1;

// What the walk saw of a file, so that an action can tell whether the file is still
// the one the search compared. All zero when unknown (a record loaded from a result file).
struct TFileStamp {
    TFileStamp() = default;
    TFileStamp(std::uint64_t device, std::uint64_t inode, std::int64_t modifiedNs, std::uint32_t links = 0)
        : Device(static_cast<std::uint32_t>(device)), Links(links), Inode(inode), ModifiedNs(modifiedNs)
    {
    }

    // Linux device numbers are 32 bits (12 major, 20 minor bits), so st_dev fits; the
    // room left holds the link count within the record's 128 bytes.
    std::uint32_t Device = 0;
    // The names the file had (st_nlink), 0 when unknown; above 1, removing this name
    // frees no space.
    std::uint32_t Links = 0;
    std::uint64_t Inode = 0;
    std::int64_t ModifiedNs = 0; // nanoseconds since the Unix epoch

    bool Known() const { return Device != 0 || Inode != 0; }
};

// A search holds a million of these: the flags and the archive link fill the
// item's tail padding, and the flags take a bit each.
class TUseFileProperty {
public:
    [[no_unique_address]] TFileItem Item;
    bool ReadOnly : 1 = false, Hidden : 1 = false, SystemFile : 1 = false, ArchiveBit : 1 = false;
    bool WhatRead_Code : 1 = false;
    bool WhatRead_Mp3 : 1 = false;
    bool UniqueSize : 1 = false;
    bool UniqueDigest : 1 = false;
    bool DoneInAction : 1 = false;
    bool Removed : 1 = false;
    // Marked for an action; one of the files the search was asked to compare.
    bool Marked : 1 = false;
    bool Chosen : 1 = false;
    // The search took what it needed of this file from the fingerprint store.
    bool TakenFromStore : 1 = false;
    // Index of the archive record: kNoArchiveLink for a plain file, the record's
    // own index for an opened archive, the archive's index for a member.
    std::int32_t ArchiveLink = kNoArchiveLink;
    TFileStamp Stamp;
    double Created = 0, Modified = 0, Accessed = 0; // days since 1899-12-30, local time
    TUseFileViewed Viewed;

    // Most files are neither music nor pictures: tags and signatures are held only
    // where some were read or loaded.
    const TMusicTag& MusicTag() const;
    TMusicTag& EditMusicTag();
    // Only for image files; null elsewhere.
    const TDataImage* Image() const { return media_ ? media_->Image.get() : nullptr; }
    TDataImage& EditImage();
    void SetImage(std::unique_ptr<TDataImage> image);

    // Reading the file failed: no checksums, no part in the content method.
    void SetReadError();

    bool IsArchive(std::int32_t ownIndex) const { return ArchiveLink == ownIndex; }
    bool IsArchiveMember(std::int32_t ownIndex) const { return ArchiveLink != kNoArchiveLink && ArchiveLink != ownIndex; }

private:
    struct TMedia {
        TMusicTag Tag;
        std::unique_ptr<TDataImage> Image;
    };
    TMedia& EditMedia();
    std::unique_ptr<TMedia> media_;
};
static_assert(sizeof(TUseFileProperty) <= 128, "a record is held per file of a search");

// The record line of a result file. With escaped set, text values are percent-escaped.
// archiveIndexes is the "TempArchiveIndexs" value, written only when given.
std::string RecordToLine(const TUseFileProperty& record, const FolderTable& folders, bool escaped,
                         const std::string* archiveIndexes);
// Reads as far as the values convert; the folder is interned in the table. An archive's
// "TempArchiveIndexs" value goes to archiveIndexes when given.
TUseFileProperty RecordFromLine(std::string_view line, FolderTable& folders, bool escaped,
                                std::string* archiveIndexes = nullptr);

} // namespace ts
