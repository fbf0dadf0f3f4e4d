#pragma once
// File-system names in output. JSON string literals: valid UTF-8 is written as it is
// (with JSON's own escapes); every byte that is not valid UTF-8 is written as
// \udcHH, the lone surrogate U+DC00 + byte, which valid UTF-8 can never produce.
// Python reads such paths back to the exact bytes with os.fsencode().

#include <string>
#include <string_view>

namespace ts::cli {

std::string JsonString(std::string_view bytes);

} // namespace ts::cli
