#pragma once
// The image signature: mean darkness of a 10 x 8 grid over a 300 x 230 canvas.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace ts {

struct TMemoryFile;
struct TPictureCanvas;

class TDataImage {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 8;

    struct TCell {
        std::int64_t Mean = 0;
        std::int64_t Count = 0;
    };

    // Brightness total of the whole canvas; 0 means the signature is invalid.
    std::int64_t CRC = 0;
    // Indexed [column 0..9][row 0..7].
    std::array<std::array<TCell, kRows>, kColumns> Cells{};

    bool IsValid() const { return CRC != 0; }

    static constexpr int kCanvasWidth = 300;
    static constexpr int kCanvasHeight = 230;
    // Pictures smaller than this in either direction (as decoded) get no signature.
    static constexpr int kSmallestPicture = 35;

    // The signature of a 300 x 230 canvas; invalid (CRC 0) for any other canvas.
    static TDataImage FromCanvas(const TPictureCanvas& canvas);
    // Renders the picture through the media module (JPEG at one eighth) and takes its
    // signature. False, leaving *this alone, when it cannot be decoded or is smaller
    // than kSmallestPicture either way. Throws EMediaUnavailable without the module.
    bool Compute(const std::string& path);
    bool Compute(const TMemoryFile& file);

    // "<CRC=..>" then "<p" i j "=" mean ">" "<c" i j "=" count ">" for i 1..10, j 1..8.
    std::string ToText() const;
    // Reads every key of ToText; values convert to signed 32-bit numbers, missing ones read 0.
    static TDataImage FromText(std::string_view text);

    // Every one of the 80 cell means agrees to at least 90 %.
    static bool Similar(const TDataImage& a, const TDataImage& b);
    // Whether two cell means, as Similar reads them, agree to at least 90 %.
    static bool MeansAgree(std::uint32_t p, std::uint32_t q)
    {
        const double m = std::max(p, q);
        const double agreement = m != 0 ? (1.0 - std::abs(static_cast<double>(p) - static_cast<double>(q)) / m) * 100.0 : 100.0;
        return agreement >= 90.0;
    }
};

} // namespace ts
