#pragma once
// Small helpers shared by every layer: the stop exceptions, path texts, size texts.

#include "shell/CoreError.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ts {

// The user stopped the running work.
class EMyStop : public std::runtime_error {
public:
    EMyStop() : std::runtime_error("Stop") {}
};

// The work is abandoned because the program closes.
class EMyHalt : public std::runtime_error {
public:
    EMyHalt() : std::runtime_error("Halt") {}
};

// Trims blanks, then appends "/" unless the text is empty or already ends with one.
std::string IncludeTrailingSlash(std::string_view path);

// Case-sensitive prefix test.
bool StartsWith(std::string_view text, std::string_view prefix);

// Bytes as hundredths of a kilobyte, truncated toward zero.
std::int64_t KilobyteHundredths(std::int64_t bytes);

// Bytes as kilobytes with two truncated decimals, thousands separated by a blank:
// "1 234.56kb". The command line's tables and exports; the window words sizes in its language.
std::string FormatSizeKb(std::int64_t bytes);

// Upper-cases the Latin letters a to z only; other bytes stay as they are.
std::string AsciiUpper(std::string_view text);

// Trims characters up to and including the blank (blanks and control characters) at both ends.
std::string_view TrimBlanks(std::string_view text);

} // namespace ts

namespace ts {

// A value that should be a number or a flag is not.
class EConvertError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

} // namespace ts
