/*
 * Computes the colours and order of result rows on plain data: text colours that keep a readable
 * contrast with a base colour, one alternating group colour per row, and the permutation that
 * gathers each group's rows after a sort. GroupColoursOn adjusts the two fixed colours through
 * ReadableOn, which measures with ContrastRatio and Luminance. AlternateColours and RegroupOrder
 * each take one group number per row in shown order.
 */
#include "results/ResultSort.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ts::gui {

namespace {

constexpr double kReadableContrast = 4.5;

// Relative luminance from 0 (black) to 1 (white): each 0–255 channel is linearised, then weighted,
// green most.
double Luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

QRgb ReadableOn(QRgb colour, QRgb base)
{
    // White's contrast with the base is 1.05/(L+0.05) and black's is (L+0.05)/0.05; a white base
    // (L=1) gives 1 against 21, so the tint goes darker.
    const double baseLuminance = Luminance(base);
    // Toward whichever end of the scale can give the base more contrast.
    const bool lighter = (1.05 / (baseLuminance + 0.05)) > ((baseLuminance + 0.05) / 0.05);
    QColor tint = QColor::fromRgb(colour).toHsl();
    float hue = 0, saturation = 0, lightness = 0;
    tint.getHslF(&hue, &saturation, &lightness);
    // Lightness moves in steps of 0.02 until the ratio reaches 4.5; the clamp and the bounds end
    // the loop at black or white even if no shade gets there.
    while (ContrastRatio(tint.rgb(), base) < kReadableContrast && lightness > 0.0f && lightness < 1.0f) {
        lightness = std::clamp(lightness + (lighter ? 0.02f : -0.02f), 0.0f, 1.0f);
        tint.setHslF(hue, saturation, lightness);
    }
    return tint.rgb();
}

} // namespace

double ContrastRatio(QRgb first, QRgb second)
{
    const double a = Luminance(first) + 0.05, b = Luminance(second) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

TGroupColours GroupColoursOn(QRgb base)
{
    return {ReadableOn(GroupColorA, base), ReadableOn(GroupColorB, base)};
}

std::vector<QRgb> AlternateColours(const std::vector<std::int32_t>& groups, TFirstColour first, const TGroupColours& colours)
{
    std::vector<QRgb> result(groups.size());
    bool colourA = first == TFirstColour::A;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Groups {5,5,7,9,9} starting with A give A, A, B, A, A: the flag flips only where a row's
        // group differs from the row before.
        if (i > 0 && groups[i] != groups[i - 1])
            colourA = !colourA;
        result[i] = colourA ? colours.A : colours.B;
    }
    return result;
}

std::vector<std::int32_t> RegroupOrder(const std::vector<std::int32_t>& groups)
{
    // Rank of each group: the sorted position of its first row.
    std::unordered_map<std::int32_t, std::int32_t> rank;
    std::vector<std::int32_t> ranks(groups.size());
    for (std::size_t p = 0; p < groups.size(); ++p)
        ranks[p] = rank.try_emplace(groups[p], static_cast<std::int32_t>(rank.size())).first->second;
    return StableOrderByKey(std::move(ranks), false);
}

} // namespace ts::gui
