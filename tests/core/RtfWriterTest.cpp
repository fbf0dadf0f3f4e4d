// The rich text is checked by its exact bytes; no word processor is needed to run this.

#include "results/RtfWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ts {
namespace {

const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n"
                            "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                            "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n";

// Writes the lines to a string stream so each test can compare the whole document as one string.
std::string Rtf(const std::vector<TRichLine>& lines)
{
    std::ostringstream out;
    WriteRtf(lines, out);
    return out.str();
}

TEST(RtfWriterTest, SmallDocumentExactly)
{
    const std::vector<TRichLine> lines = {
        {"Restore", false, true, true, 14},
        {"/home/ann/a.txt - ok", false, false, false, 0},
        {"/home/ann/b.txt - error: Permission denied", true, false, false, 0},
        {"", false, false, false, 0},
    };
    EXPECT_EQ(Rtf(lines), kHeader +
                              "\\pard\\plain\\f0\\fs28\\cf1\\b\\ul Restore\\par\r\n"
                              "\\pard\\plain\\f0\\fs20\\cf1 /home/ann/a.txt - ok\\par\r\n"
                              "\\pard\\plain\\f0\\fs20\\cf2 /home/ann/b.txt - error: Permission denied\\par\r\n"
                              "\\pard\\plain\\f0\\fs20\\cf1 \\par\r\n"
                              "}\r\n");
    EXPECT_EQ(Rtf({}), kHeader + "}\r\n");
}

TEST(RtfWriterTest, EscapesAndUnicode)
{
    struct TCase {
        const char* Label;
        std::string Text;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"plain ASCII", "a b.txt", "a b.txt"},
        {"control characters of RTF", "C:\\{x}", "C:\\\\\\{x\\}"},
        {"Cyrillic as UTF-16 units", "Жя", "\\u1046?\\u1103?"},
        {"units above 32767 are negative", "\xef\xbc\xa1", "\\u-223?"}, // U+FF21
        {"beyond the BMP as a surrogate pair", "\xf0\x9f\x98\x80", "\\u-10179?\\u-8704?"}, // U+1F600
        {"Latin-1 letters too", "é", "\\u233?"},
        {"a byte that is no UTF-8", "a\xff", "a\\u-3?"},
        {"tab and line break", "a\tb\nc", "a\\tab b\\line c"},
        {"a digit after an escape stays text", "Ж1", "\\u1046?1"},
    };
    // {{c.Text}} makes one line with only its text set, so every case shares the default 10-point
    // black prefix.
    for (const TCase& c : cases)
        EXPECT_EQ(Rtf({{c.Text}}), kHeader + "\\pard\\plain\\f0\\fs20\\cf1 " + c.Expected + "\\par\r\n}\r\n") << c.Label;
}

} // namespace
} // namespace ts
