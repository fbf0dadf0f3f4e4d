#pragma once
// File names are the file system's bytes and need not be valid UTF-8. Decoding
// keeps every name distinct: a byte outside a valid sequence becomes the lone
// surrogate U+DC00 + byte, which no valid UTF-8 text can produce.

#include <string>
#include <string_view>

namespace ts {

std::u32string DecodeUtf8Lenient(std::string_view bytes);

// A decoded invalid byte: its byte value, else -1.
inline int PlaceholderByte(char32_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF ? static_cast<int>(c - 0xDC00) : -1;
}

// Appends the UTF-8 form of a valid code point.
void AppendUtf8(std::string& out, char32_t c);

// For a line of text output: valid UTF-8 as it is, every byte that is not valid UTF-8
// and every control character as \xHH, so a name always stays on its own line.
std::string ReadableText(std::string_view bytes);

} // namespace ts
