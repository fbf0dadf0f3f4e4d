/*
 * Tests the mask-list matcher, the either-or filter of masks and exact sizes, and the search
 * filter that gates files by name, size, date and attributes. MatchesMaskList is driven by a table
 * of name and list pairs: masks are split on ';', the first accepting mask wins, Latin letters
 * fold case, and '?' counts UTF-8 characters, with each invalid byte standing alone. A malformed
 * mask raises EBadMask naming that mask, either from ValidateMaskList or from matching once the
 * matcher reaches it. For TSearchFilter, each Match method passes everything while its switch is
 * off.
 */
#include "filter/SearchFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ts {
namespace {

// One row: a file name, a mask list, and whether the list must accept the name.
struct TMaskCase {
    std::string Name;
    std::string List;
    bool Expected;
};

TEST(MaskListTest, MatchesNamesAgainstLists)
{
    // Worked rows: "*o*o*" fails on "song.mp3" because it holds only one 'o'. "*X*c" needs the
    // name to end in 'c', so "aXbXd" fails even though both X's are found. The space in "a.txt;
    // b.txt" belongs to the second mask, which then accepts only " b.txt".
    const std::vector<TMaskCase> cases = {
        // Stars and question marks.
        {"song.mp3", "*", true},
        {"song.mp3", "*.mp3", true},
        {"song.mp3", "s*3", true},
        {"song.mp3", "*o*o*", false},
        {"a", "a*", true},
        {"abc", "a**c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abbc", "a?c", false},
        {"aXbXc", "*X*c", true},
        {"aXbXd", "*X*c", false},
        // Latin letters ignore case, the dot is an ordinary character.
        {"x.mp3", "*.MP3", true},
        {"x.Mp3", "*.MP3", true},
        {"x.mp3.bak", "*.MP3", false},
        {"README", "*.*", false},
        {"a.b", "*.*", true},
        {"ab", "a.b", false},
        // Sets.
        {"bx", "[a-c]x", true},
        {"Bx", "[a-c]x", true},
        {"bx", "[A-C]x", true},
        {"dx", "[a-c]x", false},
        {"dx", "[!a-c]x", true},
        {"bx", "[!a-c]x", false},
        {"Bx", "[!a-c]x", false},
        {"-x", "[a-]x", true},
        {"-x", "[-a]x", true},
        {"bx", "[a-]x", false},
        {"x1", "x[0-9]", true},
        {"xa", "x[0-9]", false},
        {"x", "[xyz]", true},
        // Cyrillic letters match only in the same case.
        {"файл.txt", "файл.*", true},
        {"Файл.txt", "файл.*", false},
        {"ф", "[а-я]", true},
        {"Ф", "[а-я]", false},
        // "?" is one character, not one byte.
        {"ф", "?", true},
        {"ф", "??", false},
        {"日本.txt", "??.txt", true},
        {"😀", "?", true},
        // Each invalid byte is one character of its own.
        {"a\xff.txt", "a?.txt", true},
        {"a\xff\xfe.txt", "a?.txt", false},
        {"a\xff\xfe.txt", "a??.txt", true},
        {"a\xff", "a\xff", true},
        {"a\xff", "a\xfe", false},
        {"\xd1", "?", true},          // truncated two-byte sequence
        {"\xe2\x82", "??", true},     // truncated three-byte sequence: two lone bytes
        {"\xc0\xaf", "??", true},     // overlong form is not a "/"
        {"\xc0\xaf", "/", false},
        // Lists: first match wins, empty masks match nothing, nothing is trimmed.
        {"a.txt", "*.doc;*.txt", true},
        {"a.txt", "*.doc;*.pdf", false},
        {"a.txt", "", false},
        {"a.txt", ";", false},
        {"a.txt", "*.doc;;*.txt", true},
        {"b.txt", "a.txt; b.txt", false},
        {" b.txt", "a.txt; b.txt", true},
        {"a.txt", "a.txt ;b.txt", false},
        // An empty mask fails even the empty name that "*" accepts.
        {"", "*", true},
        {"", "", false},
        {"", "a;", false},
    };
    for (const auto& c : cases) {
        // Names the row in any failure below, since the whole table runs as one test.
        SCOPED_TRACE("name \"" + c.Name + "\" list \"" + c.List + "\"");
        EXPECT_EQ(MatchesMaskList(c.Name, c.List), c.Expected);
    }
}

// Results depend only on the name and the list given, so alternating two lists over three rounds
// must give the same four answers each time.
TEST(MaskListTest, AlternatingListsKeepTheirOwnMasks)
{
    // The same lists come back again and again, as they do in a walk.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(MatchesMaskList("a.jpg", "*.jpg;*.png"));
        EXPECT_FALSE(MatchesMaskList("a.jpg", "*.txt"));
        EXPECT_TRUE(MatchesMaskList("a.txt", "*.txt"));
        EXPECT_FALSE(MatchesMaskList("a.txt", "*.jpg;*.png"));
    }
}

TEST(MaskListTest, RejectsEmptyAndUnclosedSets)
{
    struct TCase {
        std::string List;
        // The one mask inside the list that the error must name; for "*.txt;x[]y;[" that is the
        // first bad one, "x[]y".
        std::string BadMask;
    };
    const std::vector<TCase> cases = {
        {"[", "["},
        {"[abc", "[abc"},
        {"[]", "[]"},
        {"[!]", "[!]"},
        {"[]]", "[]]"}, // "]" always closes, so the set is empty
        {"[a-", "[a-"},
        {"*.txt;x[]y;[", "x[]y"},
        {"[;]", "["}, // ";" always ends a mask, even inside a set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("list \"" + c.List + "\"");
        // A try block instead of EXPECT_THROW lets the test read the mask and the message of the
        // exception.
        try {
            ValidateMaskList(c.List);
            ADD_FAILURE() << "ValidateMaskList accepted the list";
        } catch (const EBadMask& e) {
            EXPECT_EQ(e.Mask(), c.BadMask);
            EXPECT_EQ(std::string(e.what()), "invalid mask \"" + c.BadMask + "\"");
        }
        // No mask before the bad one accepts "zzz", so matching reaches the bad mask and must fail
        // the same way.
        EXPECT_THROW(MatchesMaskList("zzz", c.List), EBadMask);
    }
}

TEST(MaskListTest, AcceptsWellFormedLists)
{
    // The loop variable is a std::string copy of each literal. "a]b" shows that a ']' outside a
    // set is plain text, and "[-]x" shows that a lone '-' forms a one-character set.
    for (const std::string list : {"", ";", "*", "*.mp3;*.ogg", "[a-z]*;[!0-9]", "a]b", "[-]x"}) {
        SCOPED_TRACE("list \"" + list + "\"");
        EXPECT_NO_THROW(ValidateMaskList(list));
    }
}

TEST(MaskListTest, BadMaskAfterAMatchIsNotReached)
{
    // Matching stops at the first accepting mask, so "a.txt" never parses "[", while "a.doc" falls
    // through to it.
    EXPECT_TRUE(MatchesMaskList("a.txt", "*.txt;["));
    EXPECT_THROW(MatchesMaskList("a.doc", "*.txt;["), EBadMask);
}

TEST(FilterOrTest, MatchesByMaskOrBySize)
{
    struct TCase {
        std::string Masks;
        std::vector<std::int64_t> Sizes;
        std::string Name;
        std::int64_t Size;
        bool Expected;
    };
    // Rules shown here: with no masks and no sizes, every file passes. Sizes alone need an exact
    // byte count. With both, either a mask or a size suffices, so "a.png" of 100 bytes passes
    // through its size.
    const std::vector<TCase> cases = {
        {"", {}, "any", 0, true},
        {"", {}, "any", 12345, true},
        {"", {1024, 2048}, "any", 1024, true},
        {"", {1024, 2048}, "any", 2048, true},
        {"", {1024, 2048}, "any", 1025, false},
        {"", {1024, 2048}, "any", 0, false},
        {"*.jpg", {}, "a.jpg", 7, true},
        {"*.jpg", {}, "a.png", 7, false},
        {"*.jpg", {100}, "a.png", 100, true},
        {"*.jpg", {100}, "a.jpg", 5, true},
        {"*.jpg", {100}, "a.png", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("masks \"" + c.Masks + "\" name \"" + c.Name + "\" size " + std::to_string(c.Size));
        // A fresh filter per row, since AddSize keeps adding to the set.
        TFilterOr filter;
        filter.Masks = c.Masks;
        for (const auto size : c.Sizes)
            filter.AddSize(size);
        EXPECT_EQ(filter.Match(c.Name, c.Size), c.Expected);
    }
}

TEST(FilterOrTest, SizesAreDecimalTextsAndClearEmpties)
{
    TFilterOr filter;
    EXPECT_TRUE(filter.IsEmpty());
    filter.AddSize(1024);
    filter.AddSize(1024);
    filter.AddSize(-1);
    // Sizes is a set of decimal strings, so the repeated 1024 is stored once, -1 is kept as text,
    // and string order puts "-1" first.
    EXPECT_EQ(filter.Sizes, (std::set<std::string>{"-1", "1024"}));
    EXPECT_FALSE(filter.IsEmpty());
    filter.Clear();
    EXPECT_TRUE(filter.IsEmpty());
    filter.Masks = "*";
    EXPECT_FALSE(filter.IsEmpty());
    filter.Clear();
    EXPECT_TRUE(filter.Masks.empty());
}

TEST(SearchFilterTest, ClearKeepsOnlyTheComparisonChoices)
{
    TSearchFilter filter;
    filter.MaskOn = filter.SizeOn = filter.DateOn = filter.AttrOn = true;
    filter.IncludeMasks = "*.a";
    filter.ExcludeMasks = "*.b";
    filter.IncludeAttrs = "r";
    filter.ExcludeAttrs = "h";
    filter.SizeCompare = 3;
    filter.SizeFirst = 1;
    filter.SizeLast = 2;
    filter.DateKind = 2;
    filter.DateFrom = 10;
    filter.DateTo = 20;
    filter.Alternatives.Masks = "*";
    filter.Alternatives.AddSize(5);
    EXPECT_FALSE(filter.IsEmpty());
    EXPECT_TRUE(filter.NeedsDetails());

    // Clear turns off every switch and empties texts, bounds and alternatives, but the size
    // comparison and date kind keep their values 3 and 2.
    filter.Clear();
    EXPECT_TRUE(filter.IsEmpty());
    EXPECT_FALSE(filter.NeedsDetails());
    EXPECT_TRUE(filter.IncludeMasks.empty() && filter.ExcludeMasks.empty());
    EXPECT_TRUE(filter.IncludeAttrs.empty() && filter.ExcludeAttrs.empty());
    EXPECT_EQ(filter.SizeFirst, 0);
    EXPECT_EQ(filter.SizeLast, 0);
    EXPECT_EQ(filter.DateFrom, 0);
    EXPECT_EQ(filter.DateTo, 0);
    EXPECT_TRUE(filter.Alternatives.IsEmpty());
    EXPECT_EQ(filter.SizeCompare, 3);
    EXPECT_EQ(filter.DateKind, 2);
}

TEST(SearchFilterTest, IsEmptyLooksOnlyAtTheSwitches)
{
    TSearchFilter filter;
    filter.Alternatives.Masks = "*.jpg";
    filter.IncludeMasks = "*.txt";
    // Filled texts do not count while every switch is off.
    EXPECT_TRUE(filter.IsEmpty());
    // Each pass builds a new filter with just one switch turned on, through a pointer to that
    // member.
    for (bool TSearchFilter::*on : {&TSearchFilter::MaskOn, &TSearchFilter::SizeOn, &TSearchFilter::DateOn,
                                    &TSearchFilter::AttrOn}) {
        TSearchFilter one;
        one.*on = true;
        EXPECT_FALSE(one.IsEmpty());
    }
}

TEST(SearchFilterTest, ValidateChecksBothMaskListsWhenMasksAreOn)
{
    TSearchFilter filter;
    filter.IncludeMasks = "*.txt;[abc";
    // MaskOn is off, so the bad include list is not examined.
    EXPECT_NO_THROW(filter.Validate());

    filter.MaskOn = true;
    try {
        filter.Validate();
        ADD_FAILURE() << "include list accepted";
    } catch (const EBadMask& e) {
        EXPECT_EQ(e.Mask(), "[abc");
    }

    filter.IncludeMasks = "*.txt";
    // With the include list now valid, the exclude list is checked as well, and its bad mask is
    // reported.
    filter.ExcludeMasks = "[]";
    try {
        filter.Validate();
        ADD_FAILURE() << "exclude list accepted";
    } catch (const EBadMask& e) {
        EXPECT_EQ(e.Mask(), "[]");
    }

    filter.ExcludeMasks = "*.bak";
    EXPECT_NO_THROW(filter.Validate());
}

TEST(SearchFilterTest, MatchNameIncludesThenExcludes)
{
    struct TCase {
        bool MaskOn;
        std::string Include;
        std::string Exclude;
        std::string Name;
        bool Expected;
    };
    // MatchName first requires a match in a non-empty include list, then rejects any match in the
    // exclude list. An empty include list accepts every name, so "a.png" in the last row fails
    // only because "*.txt" is set.
    const std::vector<TCase> cases = {
        {false, "*.txt", "", "a.jpg", true},
        {false, "[", "", "a.jpg", true}, // an unused bad list is never read
        {true, "", "", "a.jpg", true},
        {true, "*.txt", "", "a.txt", true},
        {true, "*.txt", "", "a.jpg", false},
        {true, "", "*.bak", "a.bak", false},
        {true, "", "*.bak", "a.txt", true},
        {true, "*.txt;*.bak", "old*", "old.txt", false},
        {true, "*.txt;*.bak", "old*", "new.txt", true},
        {true, "*.txt", "*.jpg", "a.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("include \"" + c.Include + "\" exclude \"" + c.Exclude + "\" name \"" + c.Name + "\"");
        TSearchFilter filter;
        filter.MaskOn = c.MaskOn;
        filter.IncludeMasks = c.Include;
        filter.ExcludeMasks = c.Exclude;
        EXPECT_EQ(filter.MatchName(c.Name), c.Expected);
    }
}

TEST(SearchFilterTest, MatchSizeComparesInKilobytes)
{
    struct TCase {
        bool SizeOn;
        std::uint8_t Compare;
        std::int64_t First, Last;
        std::int64_t Size;
        bool Expected;
    };
    // Codes 0 to 3 mean greater, less, equal and between. Bounds are in kilobytes of 1024 bytes
    // but are compared against the byte count, so "equal to 1" accepts exactly 1024 bytes,
    // "greater than 1" needs 1025, and "between 1 and 2" accepts 1024 through 2048.
    const std::vector<TCase> cases = {
        {false, 2, 1, 0, 5, true},
        // Greater than 0 KB: every file with content.
        {true, 0, 0, 0, 0, false},
        {true, 0, 0, 0, 1, true},
        {true, 0, 1, 0, 1024, false},
        {true, 0, 1, 0, 1025, true},
        // Less than.
        {true, 1, 1, 0, 1023, true},
        {true, 1, 1, 0, 1024, false},
        // Equal to 0 KB: only empty files.
        {true, 2, 0, 0, 0, true},
        {true, 2, 0, 0, 1, false},
        {true, 2, 1, 0, 1024, true},
        {true, 2, 1, 0, 1023, false},
        {true, 2, 1, 0, 1025, false},
        // Between, both ends included.
        {true, 3, 1, 2, 1023, false},
        {true, 3, 1, 2, 1024, true},
        {true, 3, 1, 2, 2048, true},
        {true, 3, 1, 2, 2049, false},
        // An unknown comparison lets everything through.
        {true, 7, 1, 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("compare " + std::to_string(c.Compare) + " size " + std::to_string(c.Size));
        TSearchFilter filter;
        filter.SizeOn = c.SizeOn;
        filter.SizeCompare = c.Compare;
        filter.SizeFirst = c.First;
        filter.SizeLast = c.Last;
        EXPECT_EQ(filter.MatchSize(c.Size), c.Expected);
    }
}

TEST(SearchFilterTest, MatchDateUsesTheChosenTime)
{
    struct TCase {
        bool DateOn;
        std::uint8_t Kind;
        double From, To;
        bool Expected;
    };
    // Modified 100, created 50, accessed 200.
    TFileDetails details;
    details.Modified = 100;
    details.Created = 50;
    details.Accessed = 200;
    // Kinds 0, 1 and 2 select the modified, created and accessed time. A bound of 0 is unused and
    // both bounds are inclusive, so "from 100" accepts modified time 100 while "from 100.5"
    // rejects it.
    const std::vector<TCase> cases = {
        {false, 0, 150, 160, true},
        {true, 0, 0, 0, true},
        {true, 0, 100, 0, true},
        {true, 0, 100.5, 0, false},
        {true, 0, 0, 100, true},
        {true, 0, 0, 99.5, false},
        {true, 0, 90, 110, true},
        {true, 1, 90, 110, false},
        {true, 1, 40, 60, true},
        {true, 2, 90, 110, false},
        {true, 2, 150, 0, true},
        // An unknown kind compares against time 0, which only "to" bounds allow.
        {true, 9, 0, 10, true},
        {true, 9, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind) + " from " + std::to_string(c.From) + " to " +
                     std::to_string(c.To));
        TSearchFilter filter;
        filter.DateOn = c.DateOn;
        filter.DateKind = c.Kind;
        filter.DateFrom = c.From;
        filter.DateTo = c.To;
        EXPECT_EQ(filter.MatchDate(details), c.Expected);
    }
}

TEST(SearchFilterTest, MatchAttributesIncludesThenExcludes)
{
    struct TCase {
        std::string Include;
        std::string Exclude;
        bool ReadOnly, Hidden;
        bool Expected;
    };
    // Letters 'r' and 'h' stand for read-only and hidden. Any one included attribute suffices
    // ("rh" accepts a hidden file), and any one excluded attribute rejects. The exclusion wins
    // over an inclusion, as in the "r"/"h" row with both set.
    const std::vector<TCase> cases = {
        {"", "", true, true, true},
        {"r", "", true, false, true},
        {"r", "", true, true, true},
        {"r", "", false, false, false},
        {"r", "", false, true, false},
        {"rh", "", false, true, true},
        {"", "rh", true, false, false},
        {"", "rh", false, true, false},
        {"", "rh", false, false, true},
        {"r", "h", true, false, true},
        {"r", "h", true, true, false},
        {"x", "", true, true, false}, // unknown letters are never satisfied
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("include \"" + c.Include + "\" exclude \"" + c.Exclude + "\" read-only " +
                     std::to_string(c.ReadOnly) + " hidden " + std::to_string(c.Hidden));
        TSearchFilter filter;
        filter.AttrOn = true;
        filter.IncludeAttrs = c.Include;
        filter.ExcludeAttrs = c.Exclude;
        TFileDetails details;
        details.ReadOnly = c.ReadOnly;
        details.Hidden = c.Hidden;
        EXPECT_EQ(filter.MatchAttributes(details), c.Expected);
    }

    // With AttrOn off, the include letters are ignored, so default details with no attributes
    // still pass.
    TSearchFilter off;
    off.IncludeAttrs = "r";
    EXPECT_TRUE(off.MatchAttributes(TFileDetails{}));
}

} // namespace
} // namespace ts
