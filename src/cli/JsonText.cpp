#include "JsonText.h"

#include "shell/Utf8.h"

#include <cstdio>

namespace ts::cli {

namespace {

void AppendEscape(std::string& out, unsigned code)
{
    // Six characters and the terminator fit for any four-hex-digit code.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
}

} // namespace

std::string JsonString(std::string_view bytes)
{
    std::string out = "\"";
    for (const char32_t c : DecodeUtf8Lenient(bytes)) {
        switch (c) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        default:
            if (c < 0x20 || PlaceholderByte(c) >= 0)
                AppendEscape(out, static_cast<unsigned>(c));
            else
                AppendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}

} // namespace ts::cli
