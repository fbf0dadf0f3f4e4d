#pragma once
// Sizes in the command line's text output. --json keeps exact bytes; the window and
// the exports keep their kilobytes.

#include <cstdint>
#include <string>

namespace ts::cli {

// "512 B" below a KiB, else KiB, MiB or GiB rounded to one decimal ("1.5 KiB", "3.0 GiB").
std::string FormatByteCount(std::int64_t bytes);

} // namespace ts::cli
