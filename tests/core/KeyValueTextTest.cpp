/*
 * Tests the helpers in engine/KeyValueText.h, mostly through tables of input and expected output.
 * AppendKeyValue writes "<Key=value>" entries to a line, HasKey and ReadKeyValue find them again,
 * and EscapeValue and UnescapeValue percent-encode the characters that would break that format.
 * FormatFloatValue, ParseFloatValue and ParseInt64Value turn numbers into text and back. Escaping
 * and float formatting are checked both ways, so each written form must read back unchanged.
 */
#include "engine/KeyValueText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ts {
namespace {

using namespace std::string_literals;

// The table fixes how ReadKeyValue scans: it finds the first "<" followed by the key, skips one
// character, and copies until a ">" at depth zero or the end of the text. Each "<" in the value
// raises the depth and each ">" lowers it. For example, "<A=x<y>z>" goes to depth 1 at "<y", back
// to 0 at "y>", so the next ">" ends the value "x<y>z". A missing key, or a key with no leading
// "<", gives an empty string.
TEST(ReadKeyValueTest, ReadsTheFirstOccurrenceWithNesting)
{
    struct TCase {
        std::string Text;
        const char* Key;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"<A=1><B=2>", "B", "2"},
        {"<A=1><B=2>", "A", "1"},
        {"<A=1><B=2>", "C", ""},
        {"", "A", ""},
        {"A=1>", "A", ""},
        {"before <A=1> after", "A", "1"},
        {"<A=1><A=2>", "A", "1"},
        {"<A=>", "A", ""},
        {"<A=", "A", ""},
        {"<A", "A", ""},
        // The character after the key is skipped whatever it is.
        {"<A:1>", "A", "1"},
        // A "<" opens a level, the ">" that closes it belongs to the value.
        {"<A=x<y>z><B=2>", "A", "x<y>z"},
        {"<A=x<y<z>>w>tail", "A", "x<y<z>>w"},
        // A ">" at level zero ends the value.
        {"<A=cut>off>", "A", "cut"},
        // The end of the text ends the value.
        {"<A=unclosed", "A", "unclosed"},
        {"<A=open<inner><B=2>", "A", "open<inner><B=2>"},
        // The first "<" followed by the key counts, even inside another value.
        {"<B=<A=1>>", "A", "1"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReadKeyValue(c.Text, c.Key), c.Expected) << c.Text << " key " << c.Key;
}

// The writer and readers must agree. AppendKeyValue adds no separator between entries. An empty
// value still leaves a key that HasKey finds. HasKey needs the leading "<", as the "Name=value"
// case shows.
TEST(ReadKeyValueTest, HasKeyAndAppendKeyValueAgree)
{
    std::string line;
    AppendKeyValue(line, "Name", "value");
    AppendKeyValue(line, "Empty", "");
    EXPECT_EQ(line, "<Name=value><Empty=>");
    EXPECT_TRUE(HasKey(line, "Name"));
    EXPECT_TRUE(HasKey(line, "Empty"));
    EXPECT_FALSE(HasKey(line, "Other"));
    EXPECT_FALSE(HasKey("Name=value", "Name"));
    EXPECT_EQ(ReadKeyValue(line, "Name"), "value");
    EXPECT_EQ(ReadKeyValue(line, "Empty"), "");
}

// Each row is checked in both directions, so the escaped form must be unique and reversible. Only
// the six listed characters become "%" plus two uppercase hex digits. Because "%" is escaped too,
// a literal "%41" in plain text survives decoding.
TEST(EscapeValueTest, EscapesExactlyTheSixCharacters)
{
    struct TCase {
        std::string Plain;
        std::string Escaped;
    };
    const std::vector<TCase> cases = {
        {"", ""},
        {"plain name.txt", "plain name.txt"},
        {"%", "%25"},
        {"<", "%3C"},
        {">", "%3E"},
        {";", "%3B"},
        {"\r", "%0D"},
        {"\n", "%0A"},
        {"a<b>c;d%e\r\nf", "a%3Cb%3Ec%3Bd%25e%0D%0Af"},
        {"%41", "%2541"},
        // Other bytes, invalid UTF-8 and controls included, stay as they are.
        {"=/\\\t\"'&", "=/\\\t\"'&"},
        {"caf\xC3\xA9 \xFF\xFE", "caf\xC3\xA9 \xFF\xFE"},
        {"nul\0byte"s, "nul\0byte"s},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(EscapeValue(c.Plain), c.Escaped) << c.Plain;
        EXPECT_EQ(UnescapeValue(c.Escaped), c.Plain) << c.Escaped;
    }
}

// UnescapeValue decodes "%" only when two hex digits follow, in either case, as "%3b" shows.
// Otherwise it copies the "%" and goes on from the next character. So "%%3C" yields "%" and then
// decodes "%3C".
TEST(EscapeValueTest, UnescapeKeepsAPercentWithoutTwoHexDigits)
{
    struct TCase {
        std::string Text;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"%", "%"},
        {"%4", "%4"},
        {"100%", "100%"},
        {"%zz", "%zz"},
        {"%4g", "%4g"},
        {"%3b", ";"},
        {"%%3C", "%<"},
        {"a%3", "a%3"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(UnescapeValue(c.Text), c.Expected) << c.Text;
}

// The fixed seed makes the random samples the same on every run. All 256 single bytes are tested
// on top of them.
TEST(EscapeValueTest, AnyByteStringSurvivesARoundTrip)
{
    std::vector<std::string> samples;
    for (int byte = 0; byte < 256; ++byte)
        samples.emplace_back(1, static_cast<char>(byte));
    std::mt19937 random(20240501);
    for (int n = 0; n < 300; ++n) {
        // The length is random() % 40, so from 0 to 39 bytes, and empty samples are included.
        std::string sample(random() % 40, '\0');
        for (char& c : sample)
            // Mostly the interesting bytes, so that neighbours like "%3" + "C" occur.
            c = static_cast<char>(random() % 2 ? "%<>;\r\n3Cc0A"[random() % 11] : random() % 256);
        samples.push_back(sample);
    }
    for (const std::string& sample : samples) {
        const std::string escaped = EscapeValue(sample);
        // "%" is left out of this check, because escaped text is built from "%XX" sequences.
        EXPECT_EQ(escaped.find_first_of("<>;\r\n"), std::string::npos);
        EXPECT_EQ(UnescapeValue(escaped), sample);
    }
}

// The output uses a dot, at most fifteen significant digits and no trailing zeros. So 1.0 / 3
// gives fifteen threes, and 2e6 / 3 rounds its fifteenth digit up to 7.
TEST(FloatValueTest, FormatsWithDotAndFifteenDigits)
{
    struct TCase {
        double Value;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {0, "0"},
        {1, "1"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {1.0 / 3, "0.333333333333333"},
        {2e6 / 3, "666666.666666667"},
        {245.76, "245.76"},
        {123456789.125, "123456789.125"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatFloatValue(c.Value), c.Expected) << c.Value;
}

// Blanks around the number are allowed, and either "." or "," works as the separator. Any leftover
// character or a second separator makes the parse fail. Only the result flag is checked on
// failure.
TEST(FloatValueTest, ParsesDotOrComma)
{
    struct TCase {
        const char* Text;
        bool Ok;
        double Expected;
    };
    const std::vector<TCase> cases = {
        {"1.5", true, 1.5},
        {"1,5", true, 1.5},
        {"-0,25", true, -0.25},
        {" 2 ", true, 2},
        {"0", true, 0},
        {"245.76", true, 245.76},
        {"", false, 0},
        {"abc", false, 0},
        {"1.5x", false, 0},
        {"1.2.3", false, 0},
    };
    for (const TCase& c : cases) {
        // The -99 start value shows a parse that reports success but never writes, even for the
        // "0" case.
        double value = -99;
        EXPECT_EQ(ParseFloatValue(c.Text, value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(value, c.Expected) << c.Text;
        }
    }
}

// The formatted strings are compared, not the doubles, because fifteen digits need not hold every
// bit of a double.
TEST(FloatValueTest, WrittenTextReadsBackToTheSameText)
{
    for (const double value : {0.0, 1.0 / 3, 245.76, 1e15 + 0.5, 3.14159265358979, -7.1}) {
        double read = 0;
        ASSERT_TRUE(ParseFloatValue(FormatFloatValue(value), read)) << value;
        EXPECT_EQ(FormatFloatValue(read), FormatFloatValue(value));
    }
}

// The text may have an optional sign and blanks around it, and the value must fit a long long.
// 9223372036854775807 passes, and one more fails. 3221225472 checks that values beyond 32 bits are
// accepted.
TEST(Int64ValueTest, ParsesSignedDecimalsWithBlanks)
{
    struct TCase {
        const char* Text;
        bool Ok;
        long long Expected;
    };
    const std::vector<TCase> cases = {
        {"0", true, 0},
        {"-1", true, -1},
        {" 42 ", true, 42},
        {"+7", true, 7},
        {"3221225472", true, 3221225472LL},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"12a", false, 0},
    };
    for (const TCase& c : cases) {
        long long value = -99;
        EXPECT_EQ(ParseInt64Value(c.Text, value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(value, c.Expected) << c.Text;
        }
    }
}

} // namespace
} // namespace ts
