// A tilemap drawn as palette indices: a tile row of eight pixels is one
// 64-bit word, mirrored by reversing its bytes and moved into its palette
// row by adding the row's base to the bytes that fit a row, all bytes at
// once.

#include "formats/MapRender.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace formats {

namespace {

using Row8 = std::uint64_t;  // eight pixels, the leftmost in the lowest address

constexpr Row8 kOnes = 0x0101010101010101u;
constexpr Row8 kLow7 = 0x7F7F7F7F7F7F7F7Fu;
constexpr int kMaxCells = 65536;

Row8 Load(const std::uint8_t* at)
{
    Row8 row;
    std::memcpy(&row, at, sizeof row);
    return row;
}

void Store(std::uint8_t* at, Row8 row)
{
    std::memcpy(at, &row, sizeof row);
}

// 0x01 in each byte of `row` that has no bit of `high` set (a value that fits
// a palette row), 0x00 in the others. Exact for every byte: the low seven
// bits are tested by a sum that cannot carry out of its byte.
Row8 FittingBytes(Row8 row, Row8 high)
{
    const Row8 bits = row & high;
    return (~(((bits & kLow7) + kLow7) | bits) >> 7) & kOnes;
}

// One cell: the tile's rows from `source` (rows `step` bytes apart, negative
// for a vertical flip), each mirrored when H, with `base` (colours * row,
// modulo 256) added to the values that fit a row. A fitting value is below
// `colours` and the base at most 256 - colours, so no byte carries.
template <bool H>
void DrawTile(const std::uint8_t* source, std::ptrdiff_t step, Row8 high, Row8 base, std::uint8_t* out,
              std::ptrdiff_t stride)
{
    for (int y = 0; y < kTileSide; ++y) {
        Row8 row = Load(source + y * step);
        if constexpr (H) row = __builtin_bswap64(row);
        Store(out + y * stride, row + FittingBytes(row, high) * base);
    }
}

}  // namespace

void RenderMap(std::span<const MapCell> cells, int width, int height, const MapRenderBanks& banks, int firstBank,
               int colours, std::uint8_t* out, std::ptrdiff_t stride)
{
    if (width < 1 || width > kMaxCells || height < 1 || height > kMaxCells)
        throw std::invalid_argument("RenderMap: a map of " + std::to_string(width) + "x" + std::to_string(height) +
                                    " cells");
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (cells.size() != count)
        throw std::invalid_argument("RenderMap: " + std::to_string(cells.size()) + " cells for a map of " +
                                    std::to_string(count));
    if (colours < 1 || colours > 256 || !std::has_single_bit(static_cast<unsigned>(colours)))
        throw std::invalid_argument("RenderMap: " + std::to_string(colours) + " colours a row");
    if (stride < static_cast<std::ptrdiff_t>(width) * kTileSide || banks.stride < kBankSide)
        throw std::invalid_argument("RenderMap: a stride narrower than a row");

    const Row8 high = kOnes * static_cast<Row8>(~(colours - 1) & 0xFF);
    const auto bankCount = static_cast<int>(banks.banks.size());
    for (int cy = 0; cy < height; ++cy) {
        const MapCell* cell = cells.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(width);
        std::uint8_t* outRow = out + static_cast<std::ptrdiff_t>(cy) * kTileSide * stride;
        for (int cx = 0; cx < width; ++cx, ++cell) {
            std::uint8_t* at = outRow + cx * kTileSide;
            const int bank = BankOfMapTile(cell->tile, firstBank);
            const std::uint8_t* pixels = cell->tile >= 0 && bank >= 0 && bank < bankCount ? banks.banks[bank] : nullptr;
            if (!pixels) {
                for (int y = 0; y < kTileSide; ++y) Store(at + y * stride, 0);
                continue;
            }
            const std::uint8_t* source = TileRowOf(pixels, banks.stride, cell->tile % kBankTiles, 0);
            std::ptrdiff_t step = banks.stride;
            if (cell->vflip) {
                source += (kTileSide - 1) * step;
                step = -step;
            }
            const Row8 base = (static_cast<unsigned>(colours) * static_cast<unsigned>(cell->row)) & 0xFFu;
            if (cell->hflip)
                DrawTile<true>(source, step, high, base, at, stride);
            else
                DrawTile<false>(source, step, high, base, at, stride);
        }
    }
}

}  // namespace formats
