#include "results/RtfWriter.h"

#include "shell/Utf8.h"

#include <cstdint>

namespace ts {

namespace {

// Colour 1 of the table is the normal text, colour 2 red.
constexpr std::string_view kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n"
                                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                                     "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n";
constexpr int kNormalHalfPoints = 20;

// One UTF-16 unit as a signed 16-bit number, with "?" for readers without Unicode.
void WriteUnit(char32_t unit, std::ostream& out)
{
    out << "\\u" << static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)) << '?';
}

void WriteText(std::string_view utf8, std::ostream& out)
{
    for (char32_t c : DecodeUtf8Lenient(utf8)) {
        if (c == '\\' || c == '{' || c == '}')
            out << '\\' << static_cast<char>(c);
        else if (c == '\t')
            out << "\\tab ";
        else if (c == '\n')
            out << "\\line ";
        else if (c >= 0x20 && c < 0x7F)
            out << static_cast<char>(c);
        else if (c >= 0x10000) {
            WriteUnit(0xD800 + ((c - 0x10000) >> 10), out);
            WriteUnit(0xDC00 + ((c - 0x10000) & 0x3FF), out);
        } else {
            // A byte that was not UTF-8 has no character of its own.
            WriteUnit(PlaceholderByte(c) >= 0 ? U'\uFFFD' : c, out);
        }
    }
}

} // namespace

void WriteRtf(const std::vector<TRichLine>& lines, std::ostream& out)
{
    out << kHeader;
    for (const TRichLine& line : lines) {
        out << "\\pard\\plain\\f0\\fs" << (line.PointSize > 0 ? line.PointSize * 2 : kNormalHalfPoints)
            << (line.Red ? "\\cf2" : "\\cf1");
        if (line.Bold)
            out << "\\b";
        if (line.Underline)
            out << "\\ul";
        out << ' ';
        WriteText(line.Text, out);
        out << "\\par\r\n";
    }
    out << "}\r\n";
}

} // namespace ts
