/*
 * Reads and writes the key-value runs of result files. It finds a key's first occurrence and cuts
 * its value at the matching '>', and it percent-escapes the few bytes that would break a run. It
 * also turns numbers into text and back, with '.' written as the decimal point and either '.' or
 * ',' read as one.
 */
#include "engine/KeyValueText.h"

#include "shell/Diverse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ts {

namespace {

std::size_t FindKey(std::string_view text, std::string_view key)
{
    for (std::size_t pos = text.find('<'); pos != std::string_view::npos; pos = text.find('<', pos + 1)) {
        if (text.substr(pos + 1, key.size()) == key)
            return pos;
    }
    return std::string_view::npos;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool HasKey(std::string_view text, std::string_view key)
{
    return FindKey(text, key) != std::string_view::npos;
}

std::string ReadKeyValue(std::string_view text, std::string_view key)
{
    const std::size_t at = FindKey(text, key);
    if (at == std::string_view::npos)
        return {};
    // Skip "<", the key and the "=".
    const std::size_t start = std::min(at + 1 + key.size() + 1, text.size());
    std::size_t end = start;
    // Example: in <A=x<b>y>z the inner '<' raises the depth and its '>' lowers it again, so the
    // value is x<b>y; with no closing '>' the value runs to the end of the text.
    for (int depth = 0; end < text.size(); ++end) {
        if (text[end] == '>') {
            if (depth == 0)
                break;
            --depth;
        } else if (text[end] == '<') {
            ++depth;
        }
    }
    return std::string(text.substr(start, end - start));
}

void AppendKeyValue(std::string& line, std::string_view key, std::string_view value)
{
    line += '<';
    line += key;
    line += '=';
    line += value;
    line += '>';
}

std::string EscapeValue(std::string_view value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '%': case '<': case '>': case ';': case '\r': case '\n': {
            // Example: ';' becomes %3B and '%' itself %25, so unescaping never mistakes a literal
            // '%' for an escape.
            const auto byte = static_cast<unsigned char>(c);
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 15];
            break;
        }
        default:
            result += c;
        }
    }
    return result;
}

std::string UnescapeValue(std::string_view value)
{
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // i + 2 < size makes sure both digits exist; hex digits of either case are accepted, while
        // EscapeValue writes upper case.
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = HexDigit(value[i + 1]);
            const int low = HexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                result += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        result += value[i];
    }
    return result;
}

std::string FormatFloatValue(double value)
{
    // Infinity and NaN are written as 0, so the text always parses back as a number.
    if (!std::isfinite(value))
        return "0";
    char buffer[40];
    // Fifteen significant digits write 0.1 as 0.1, where seventeen would show 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    // %g follows the C locale, which we never change, but guard against a "," anyway.
    std::string text(buffer);
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

bool ParseFloatValue(std::string_view text, double& value)
{
    // Commas become points so that 1,5 reads as 1.5; a text such as 1,000.5 then holds two points
    // and fails.
    std::string normalised(TrimBlanks(text));
    for (char& c : normalised)
        if (c == ',')
            c = '.';
    if (normalised.empty())
        return false;
    const char* first = normalised.data();
    const char* last = first + normalised.size();
    // from_chars rejects a leading '+', so it is skipped here; a leading '-' is passed on.
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // A failed parse and trailing text both give false; for example 1.5x stops before the x.
    return error == std::errc() && end == last;
}

bool ParseInt64Value(std::string_view text, long long& value)
{
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return false;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (*first == '+')
        ++first;
    // A value outside the long long range fails with result_out_of_range and gives false.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

} // namespace ts
