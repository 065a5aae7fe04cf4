#include "views/GridLines.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Runs of drawn and skipped pixels of the classic cosmetic pen styles, starting
// with a drawn run at the start of each line.
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

// One period of a style as bits, bit n set when the n-th pixel is drawn.
struct Dashes {
    std::uint32_t bits = 1;
    int period = 1;
};

template <std::size_t N>
constexpr Dashes DashesOf(const std::array<int, N>& runs)
{
    Dashes d{0, 0};
    for (std::size_t i = 0; i < N; ++i) {
        for (int k = 0; k < runs[i]; ++k, ++d.period)
            if (i % 2 == 0) d.bits |= 1u << d.period;
    }
    return d;
}

constexpr Dashes kSolidDashes{};
constexpr Dashes kDotDashes = DashesOf(kDot);
constexpr Dashes kDashDotDotDashes = DashesOf(kDashDotDot);
static_assert(kDashDotDotDashes.period <= 32);

const Dashes& DashesFor(PenStyle style)
{
    if (style == PenStyle::Solid) return kSolidDashes;
    return style == PenStyle::Dot ? kDotDashes : kDashDotDotDashes;
}

// Whether the n-th pixel (n >= 0) of a line is drawn.
bool Drawn(const Dashes& dashes, int n)
{
    return (dashes.bits >> (n % dashes.period) & 1u) != 0;
}

constexpr QRgb kWhite = 0xFFFFFFFF;

}  // namespace

PenStyle GridStyleForTile(int tile)
{
    if (tile == 8) return PenStyle::Solid;
    return (tile % 2 != 0) ? PenStyle::Dot : PenStyle::DashDotDot;
}

void DrawVerticalLine(QImage& image, int x, int from, int to, PenStyle style)
{
    if (x < 0 || x >= image.width()) return;
    // One detach for the whole line rather than one per scan line.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const Dashes& dashes = DashesFor(style);
    const int end = std::min(to, image.height());
    for (int y = std::max(from, 0); y < end; ++y) {
        if (Drawn(dashes, y - from)) reinterpret_cast<QRgb*>(bits + y * stride)[x] = kWhite;
    }
}

void DrawHorizontalLine(QImage& image, int y, int from, int to, PenStyle style)
{
    if (y < 0 || y >= image.height()) return;
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const Dashes& dashes = DashesFor(style);
    const int end = std::min(to, image.width());
    for (int x = std::max(from, 0); x < end; ++x) {
        if (Drawn(dashes, x - from)) row[x] = kWhite;
    }
}
