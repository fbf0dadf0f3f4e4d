/*
 * Parses ";"-separated wildcard masks into tokens, caches each parsed list per thread and matches
 * file names against them; the user filter's tests are built on that. A mask is decoded from UTF-8
 * to code points and turned into tokens (exact character, "?", "*" or a bracket set), then matched
 * by a walk that backtracks only to the last "*". A mask the parser rejects is kept as invalid and
 * raises EBadMask only when a match reaches it, so Validate is what reports it before any file is
 * tested. TSearchFilter's four tests are independent, and each passes while its On flag is off.
 * TFilterOr is a separate either-or test, by mask list or by exact byte size.
 */
#include "filter/SearchFilter.h"

#include "shell/Utf8.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace ts {

// The mask is kept apart from the message, so a caller can show it without parsing the text.
EBadMask::EBadMask(const std::string& mask)
    : std::runtime_error("invalid mask \"" + mask + "\""), mask_(mask)
{
}

namespace {


// Only a to z ignore case; every other letter must match exactly.
char32_t FoldLatin(char32_t c)
{
    // Example: U'Q' becomes U'q', but U'É' stays as it is, so "é" and "É" never match each other.
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Used only for sets: for an ASCII letter it gives the other case, so 'q' also tests 'Q'. Any
// other character comes back unchanged, so the second InSet call repeats the first.
char32_t OtherLatinCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    if (c >= U'a' && c <= U'z')
        return c - U'a' + U'A';
    return c;
}

// One step of a mask. Exact compares one folded character, AnyOne takes any single character,
// AnyRun ("*") takes any run including an empty one, and Set takes one character inside Ranges (or
// outside them when Negated).
struct TToken {
    enum class TKind { Exact, AnyOne, AnyRun, Set };
    TKind Kind = TKind::Exact;
    char32_t Char = 0; // folded, for Exact
    bool Negated = false;
    // Inclusive code point bounds; a single character is stored as a pair with equal bounds.
    std::vector<std::pair<char32_t, char32_t>> Ranges;

    bool InSet(char32_t c) const
    {
        for (const auto& [first, last] : Ranges)
            if (c >= first && c <= last)
                return true;
        return false;
    }

    // Tests one name character. AnyRun also returns true here, but MatchMask handles it before
    // calling this.
    bool MatchesOne(char32_t c) const
    {
        switch (Kind) {
        case TKind::Exact:
            return FoldLatin(c) == Char;
        case TKind::Set:
            // Test both cases rather than folding the bounds, so that ranges
            // spanning non-letters ("[Z-a]") keep their meaning.
            return (InSet(c) || InSet(OtherLatinCase(c))) != Negated;
        // Reached by AnyOne and AnyRun.
        default:
            return true;
        }
    }
};

struct TMask {
    std::string Text;
    bool Valid = true;
    std::vector<TToken> Tokens;
};

// On a bad set the mask comes back with Valid false and no tokens, and Text is kept for the error.
// Example: "[abc" never finds "]", so j reaches the end; "[]" and "[!]" close with no ranges. Both
// cases are rejected.
TMask ParseMask(std::string_view text)
{
    TMask mask;
    mask.Text = text;
    const std::u32string chars = DecodeUtf8Lenient(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        TToken token;
        if (chars[i] == U'*') {
            // Consecutive stars mean the same as one.
            if (!mask.Tokens.empty() && mask.Tokens.back().Kind == TToken::TKind::AnyRun)
                continue;
            token.Kind = TToken::TKind::AnyRun;
        } else if (chars[i] == U'?') {
            token.Kind = TToken::TKind::AnyOne;
        } else if (chars[i] == U'[') {
            token.Kind = TToken::TKind::Set;
            std::size_t j = i + 1;
            if (j < chars.size() && chars[j] == U'!') {
                token.Negated = true;
                ++j;
            }
            while (j < chars.size() && chars[j] != U']') {
                // A "-" first or last in the set is an ordinary character.
                if (j + 2 < chars.size() && chars[j + 1] == U'-' && chars[j + 2] != U']') {
                    token.Ranges.emplace_back(chars[j], chars[j + 2]);
                    j += 3;
                } else {
                    token.Ranges.emplace_back(chars[j], chars[j]);
                    ++j;
                }
            }
            if (j >= chars.size() || token.Ranges.empty()) {
                mask.Valid = false;
                mask.Tokens.clear();
                return mask;
            }
            // j is on the closing "]", and the loop's ++i moves past it.
            i = j;
        } else {
            // Folded once here, so MatchesOne only has to fold the name's character.
            token.Char = FoldLatin(chars[i]);
        }
        mask.Tokens.push_back(std::move(token));
    }
    return mask;
}

// True only when the whole name is used up. An empty mask text matches nothing. An empty name
// matches only when every token is "*", or when the mask has no tokens.
bool MatchMask(const TMask& mask, const std::u32string& name)
{
    if (mask.Text.empty())
        return false;
    const auto& tokens = mask.Tokens;
    // Greedy walk that falls back to the last "*": linear in practice, no recursion.
    constexpr std::size_t NoStar = static_cast<std::size_t>(-1);
    // t and n are the positions in the mask and the name; starToken is the last "*" seen, and
    // starName is where in the name that star's run currently ends.
    std::size_t t = 0, n = 0, starToken = NoStar, starName = 0;
    while (n < name.size()) {
        if (t < tokens.size() && tokens[t].Kind == TToken::TKind::AnyRun) {
            starToken = t++;
            starName = n;
        } else if (t < tokens.size() && tokens[t].MatchesOne(name[n])) {
            ++t;
            ++n;
        } else if (starToken != NoStar) {
            t = starToken + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so "abc*" matches "abc".
    while (t < tokens.size() && tokens[t].Kind == TToken::TKind::AnyRun)
        ++t;
    return t == tokens.size();
}

using TMaskList = std::vector<TMask>;

// Splits at every ";" and keeps empty pieces and spaces: "a; b" gives "a" and " b", and "a;" gives
// "a" plus an empty mask that matches nothing.
TMaskList ParseMaskList(std::string_view list)
{
    TMaskList masks;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(';', start);
        // With npos, substr takes the rest of the list.
        masks.push_back(ParseMask(list.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            return masks;
        start = end + 1;
    }
}

// Every file of a walk is tested against the same few lists, so each is parsed
// once. Per thread, so that parallel walks need no lock.
const TMaskList& CachedMaskList(std::string_view list)
{
    // std::less<> lets find take the string_view without building a std::string.
    thread_local std::map<std::string, TMaskList, std::less<>> cache;
    if (const auto found = cache.find(list); found != cache.end())
        return found->second;
    // Bounded by dropping all held lists, not the oldest one; a dropped list is parsed again on
    // its next use.
    if (cache.size() >= 16)
        cache.clear();
    // emplace returns the new entry. Map nodes do not move when other entries are inserted, so the
    // reference stays valid until the cache is cleared.
    return cache.emplace(std::string(list), ParseMaskList(list)).first->second;
}

// True when the file has any of the named attributes: 'r' read-only, 'h' hidden. Other letters are
// ignored, so "rh" matches a file that is either.
bool HasLetterAttribute(std::string_view letters, const TFileDetails& details)
{
    return (letters.find('r') != std::string_view::npos && details.ReadOnly)
        || (letters.find('h') != std::string_view::npos && details.Hidden);
}

} // namespace

// The name is decoded once for all masks, and the parsed list comes from the per-thread cache.
bool MatchesMaskList(std::string_view name, std::string_view maskList)
{
    const TMaskList& masks = CachedMaskList(maskList);
    const std::u32string chars = DecodeUtf8Lenient(name);
    // Masks are tried in order: a bad mask after a matching one is never reached.
    for (const TMask& mask : masks) {
        if (!mask.Valid)
            throw EBadMask(mask.Text);
        if (MatchMask(mask, chars))
            return true;
    }
    return false;
}

// Checks every mask of the list; unlike MatchesMaskList it does not stop at a match.
void ValidateMaskList(std::string_view maskList)
{
    for (const TMask& mask : CachedMaskList(maskList))
        if (!mask.Valid)
            throw EBadMask(mask.Text);
}

void TFilterOr::Clear()
{
    Masks.clear();
    Sizes.clear();
}

bool TFilterOr::IsEmpty() const
{
    return Masks.empty() && Sizes.empty();
}

void TFilterOr::AddSize(std::int64_t size)
{
    // Kept as decimal text; Match formats the file's size the same way to look it up.
    Sizes.insert(std::to_string(size));
}

// An empty filter passes everything. Otherwise a mask match wins, and failing that only an exact
// size does. Example: with Sizes {"100"}, any 100-byte file passes whatever its name.
bool TFilterOr::Match(std::string_view name, std::int64_t size) const
{
    if (IsEmpty())
        return true;
    if (!Masks.empty() && MatchesMaskList(name, Masks))
        return true;
    if (!Sizes.empty())
        return Sizes.count(std::to_string(size)) != 0;
    return false;
}

void TSearchFilter::Clear()
{
    // SizeCompare and DateKind stay: they are the user's last choice in the
    // dialog, not a filter that is switched on.
    MaskOn = SizeOn = DateOn = AttrOn = false;
    IncludeMasks.clear();
    ExcludeMasks.clear();
    IncludeAttrs.clear();
    ExcludeAttrs.clear();
    SizeFirst = SizeLast = 0;
    DateFrom = DateTo = 0;
    Alternatives.Clear();
}

bool TSearchFilter::IsEmpty() const
{
    // Only the On flags count. MaskOn with both mask lists empty is not empty, yet it passes every
    // name.
    return !MaskOn && !SizeOn && !DateOn && !AttrOn;
}

// Only the include and exclude lists are checked; the masks of Alternatives are not.
void TSearchFilter::Validate() const
{
    if (!MaskOn)
        return;
    ValidateMaskList(IncludeMasks);
    ValidateMaskList(ExcludeMasks);
}

bool TSearchFilter::MatchName(std::string_view name) const
{
    if (!MaskOn)
        return true;
    // An empty include list admits every name, and the exclude list overrides the include list.
    // Example: include "*.txt", exclude "a*": "a.txt" is rejected.
    bool result = IncludeMasks.empty() || MatchesMaskList(name, IncludeMasks);
    if (result && !ExcludeMasks.empty())
        result = !MatchesMaskList(name, ExcludeMasks);
    return result;
}

bool TSearchFilter::MatchSize(std::int64_t size) const
{
    if (!SizeOn)
        return true;
    // Kilobytes to bytes. Example: SizeFirst 2 with compare 0 means size > 2048, so a file of
    // exactly 2048 bytes fails. "Between" includes both bounds, and an unknown compare value
    // passes every file.
    const std::int64_t first = SizeFirst * 1024;
    const std::int64_t last = SizeLast * 1024;
    switch (SizeCompare) {
    case 0:
        return size > first;
    case 1:
        return size < first;
    case 2:
        return size == first;
    case 3:
        return size >= first && size <= last;
    default:
        return true;
    }
}

bool TSearchFilter::MatchDate(const TFileDetails& details) const
{
    if (!DateOn)
        return true;
    // For an unknown DateKind, time stays 0.
    double time = 0;
    switch (DateKind) {
    case 0:
        time = details.Modified;
        break;
    case 1:
        time = details.Created;
        break;
    case 2:
        time = details.Accessed;
        break;
    default:
        break;
    }
    // Both bounds are inclusive, and a bound of 0 is switched off. Example: DateFrom 45000 rejects
    // a time of 44999.5.
    if (DateFrom != 0 && DateFrom > time)
        return false;
    if (DateTo != 0 && DateTo < time)
        return false;
    return true;
}

bool TSearchFilter::MatchAttributes(const TFileDetails& details) const
{
    if (!AttrOn)
        return true;
    // Same rule as MatchName: an empty include list admits every file, and an exclusion wins.
    bool result = IncludeAttrs.empty() || HasLetterAttribute(IncludeAttrs, details);
    if (result && !ExcludeAttrs.empty())
        result = !HasLetterAttribute(ExcludeAttrs, details);
    return result;
}

} // namespace ts
