/*
 * Text helpers for paths and sizes: blank trimming, ASCII upper-casing, slash endings and a
 * kilobyte size text. IncludeTrailingSlash builds on TrimBlanks, and FormatSizeKb on
 * KilobyteHundredths.
 */
#include "shell/Diverse.h"

namespace ts {

std::string_view TrimBlanks(std::string_view text)
{
    // Every byte of value 32 or less counts as a blank. The unsigned cast keeps bytes of 128 and
    // above, which are negative as char, from being trimmed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string AsciiUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string IncludeTrailingSlash(std::string_view path)
{
    std::string result(TrimBlanks(path));
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::int64_t KilobyteHundredths(std::int64_t bytes)
{
    const bool negative = bytes < 0;
    // The magnitude is taken in unsigned arithmetic and the result truncates toward zero: 1536
    // bytes give 150 hundredths, -1536 give -150.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const auto hundredths = static_cast<std::int64_t>(magnitude * 100 / 1024);
    return negative ? -hundredths : hundredths;
}

std::string FormatSizeKb(std::int64_t bytes)
{
    const bool negative = bytes < 0;
    const std::int64_t signedHundredths = KilobyteHundredths(bytes);
    const std::uint64_t hundredths =
        negative ? 0 - static_cast<std::uint64_t>(signedHundredths) : static_cast<std::uint64_t>(signedHundredths);
    const std::string whole = std::to_string(hundredths / 100);

    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A blank goes before each digit that starts a group of three counted from the right, so
        // "1234" becomes "1 234".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += whole[i];
    }
    // Both decimals are written as digits, so 5 hundredths give "0.05kb".
    const unsigned fraction = static_cast<unsigned>(hundredths % 100);
    std::string result = negative ? "-" : "";
    result += grouped;
    result += '.';
    result += static_cast<char>('0' + fraction / 10);
    result += static_cast<char>('0' + fraction % 10);
    result += "kb";
    return result;
}

} // namespace ts
