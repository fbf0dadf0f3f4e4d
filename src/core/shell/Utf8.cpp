/*
 * Decodes bytes leniently into code points, keeping each invalid byte as a placeholder surrogate,
 * encodes code points back to UTF-8, and renders bytes as a printable line by turning placeholders
 * and control characters into \xHH escapes.
 */
#include "shell/Utf8.h"

#include <cstdio>

namespace ts {

std::u32string DecodeUtf8Lenient(std::string_view bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        // The lead byte's high bits give the sequence length; a stray continuation byte (10xxxxxx)
        // or a byte from F8 up leaves length 0, which is invalid.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        }
        // A sequence cut short by the end of the bytes is invalid too.
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Example: E2 82 AC gives 0x2 << 12 | 0x02 << 6 | 0x2C = 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, encoded surrogates and code points beyond Unicode are invalid too;
        // letting them through would make a placeholder spellable as valid text.
        valid = valid && code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        // Example: the overlong C0 80 decodes to 0 below smallest 0x80, so C0 becomes U+DCC0 and
        // 80 then U+DC80.
        if (valid) {
            text += code;
            i += length;
        } else {
            // Only the lead byte: the bytes after it are looked at again on their own.
            text += static_cast<char32_t>(0xDC00 + lead);
            ++i;
        }
    }
    return text;
}

// Chooses one to four bytes by the code point's size; a surrogate or a value above 0x10FFFF is not
// a valid input.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ReadableText(std::string_view bytes)
{
    std::string out;
    for (const char32_t c : DecodeUtf8Lenient(bytes)) {
        const int invalid = PlaceholderByte(c);
        // Byte FF gives "\xff", a tab gives "\x09"; DEL is escaped as well.
        if (invalid >= 0 || c < 0x20 || c == 0x7f) {
            char buffer[8];
            const unsigned byte = invalid >= 0 ? static_cast<unsigned>(invalid) : static_cast<unsigned>(c);
            std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
            out += buffer;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

} // namespace ts
