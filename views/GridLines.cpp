#include "GridLines.h"

#include <array>
#include <span>

namespace {

// Runs of drawn and skipped pixels of the classic cosmetic pen styles, starting
// with a drawn run at the start of each line.
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

std::span<const int> Pattern(PenStyle style)
{
    if (style == PenStyle::Dot) return kDot;
    return kDashDotDot;
}

// Whether the n-th pixel of a line in `style` is drawn.
bool Drawn(PenStyle style, int n)
{
    if (style == PenStyle::Solid) return true;
    const std::span<const int> runs = Pattern(style);
    int period = 0;
    for (int run : runs) period += run;
    int at = n % period;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (at < runs[i]) return i % 2 == 0;
        at -= runs[i];
    }
    return false;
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
    for (int y = from; y < to; ++y) {
        if (y >= 0 && y < image.height() && Drawn(style, y - from))
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = kWhite;
    }
}

void DrawHorizontalLine(QImage& image, int y, int from, int to, PenStyle style)
{
    if (y < 0 || y >= image.height()) return;
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = from; x < to; ++x) {
        if (x >= 0 && x < image.width() && Drawn(style, x - from)) row[x] = kWhite;
    }
}
