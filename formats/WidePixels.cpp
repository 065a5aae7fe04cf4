// Pixels whose value needs more bits than a tile layout has: found, counted
// and described, for the questions and refusals before tiles are written.

#include "formats/TileLayouts.h"

#include <cstdio>
#include <string>

namespace formats {

std::optional<WidePixel> FirstWidePixel(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles)
{
    const int bits = LayoutInfo(layout).bits;
    // A pixel is one byte, so a layout of 8 bits takes any value and the pixels need not be read.
    if (bits >= 8) return std::nullopt;
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t* row = TileRowOf(pixels, stride, n, y);
            for (int x = 0; x < 8; ++x)
                if (row[x] >> bits) return WidePixel{n, x, y, row[x]};
        }
    return std::nullopt;
}

// Walks in the same order as FirstWidePixel but does not stop at the first hit.
WidePixels FindWidePixels(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                          std::size_t listed)
{
    WidePixels wide;
    const int bits = LayoutInfo(layout).bits;
    if (bits >= 8) return wide;
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t* row = TileRowOf(pixels, stride, n, y);
            for (int x = 0; x < 8; ++x) {
                // With 2 bits, 5 >> 2 is 1 and counts as wide; 3 >> 2 is 0 and is passed over.
                if (!(row[x] >> bits)) continue;
                // Only the list stops at `listed`; the count goes on, which is how
                // DescribeWidePixels knows that some were left out.
                if (wide.first.size() < listed) wide.first.push_back(WidePixel{n, x, y, row[x]});
                ++wide.count;
            }
        }
    return wide;
}

std::string DescribeWidePixels(const WidePixels& wide, TileLayout layout)
{
    const TileLayoutInfo& info = LayoutInfo(layout);
    // For 2 bits the highest value shown is (1 << 2) - 1 = 3.
    std::string text = Counted(wide.count, "pixel does", "pixels do") + " not fit the " + std::to_string(info.bits) +
                       " bits of " + info.name + " (values 0.." + std::to_string((1 << info.bits) - 1) + "): ";
    for (std::size_t i = 0; i < wide.first.size(); ++i) {
        const WidePixel& p = wide.first[i];
        text += (i ? "; " : "") + std::string("tile ") + std::to_string(p.tile) + ", x " + std::to_string(p.x) + ", y " +
                std::to_string(p.y) + ", value " + std::to_string(p.value);
    }
    // With 7 wide pixels and 5 listed, the text ends in "; ...".
    if (wide.count > wide.first.size()) text += "; ...";
    return text;
}

}  // namespace formats
