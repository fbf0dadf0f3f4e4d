#pragma once
// The user filter: name masks, size, one of the three times, attributes; and the
// alternative test of the copies-of-chosen-files task.

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ts {

// A mask the mask syntax rejects (a set that is empty or never closed).
class EBadMask : public std::runtime_error {
public:
    explicit EBadMask(const std::string& mask);
    const std::string& Mask() const { return mask_; }

private:
    std::string mask_;
};

struct TFileDetails {
    double Created = 0, Modified = 0, Accessed = 0; // days since 1899-12-30, local time
    bool ReadOnly = false, Hidden = false, SystemFile = false, ArchiveBit = false;
};

// A name against a ";"-separated list of masks ("*", "?", "[a-z]", "[!...]"; a to z
// without regard to case). Throws EBadMask for a rejected mask.
bool MatchesMaskList(std::string_view name, std::string_view maskList);
// Throws EBadMask naming the first mask of the list that the syntax rejects.
void ValidateMaskList(std::string_view maskList);

class TFilterOr {
public:
    std::string Masks;
    std::set<std::string> Sizes; // decimal sizes in bytes

    void Clear();
    bool IsEmpty() const;
    void AddSize(std::int64_t size);
    bool Match(std::string_view name, std::int64_t size) const;
};

class TSearchFilter {
public:
    TFilterOr Alternatives;

    bool MaskOn = false;
    std::string IncludeMasks;
    std::string ExcludeMasks;

    bool SizeOn = false;
    std::uint8_t SizeCompare = 0; // 0 greater, 1 less, 2 equal, 3 between
    std::int64_t SizeFirst = 0;   // kilobytes of 1024 bytes
    std::int64_t SizeLast = 0;

    bool DateOn = false;
    std::uint8_t DateKind = 0; // 0 modified, 1 created, 2 accessed
    double DateFrom = 0;       // 0: no bound
    double DateTo = 0;

    bool AttrOn = false;
    std::string IncludeAttrs; // "r" read-only, "h" hidden
    std::string ExcludeAttrs;

    void Clear();
    bool IsEmpty() const;
    // Throws EBadMask before a search would run with a half-applied filter.
    void Validate() const;

    bool MatchName(std::string_view name) const;
    bool MatchSize(std::int64_t size) const;
    bool MatchDate(const TFileDetails& details) const;
    bool MatchAttributes(const TFileDetails& details) const;
    bool NeedsDetails() const { return DateOn || AttrOn; }
};

} // namespace ts
