// The name masks: the first line is a file name, the rest a ";"-separated mask list.

#include "filter/SearchFilter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view name = input.substr(0, newline);
    const std::string_view masks = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    bool valid = true;
    try {
        ts::ValidateMaskList(masks);
    } catch (const ts::EBadMask&) {
        valid = false;
    }
    try {
        ts::MatchesMaskList(name, masks);
    } catch (const ts::EBadMask&) {
        // A list that passed the check must never be rejected while matching.
        if (valid)
            std::abort();
    }
    return 0;
}
