#pragma once
// The shape of the work that every layer shares: eight banks, each 16x16
// tiles of 8x8 pixels (128x128), and the sheet that lays them out 512x256,
// banks 0-3 side by side on top and 4-7 below (the editor's bank area, the
// converter's sheet, a 512x256 PNG). Every layer takes these from here.

#include <cstddef>

namespace formats {

constexpr int kBankCount = 8;
constexpr int kTileSide = 8;
constexpr int kBankSide = 128;
constexpr int kBankTiles = (kBankSide / kTileSide) * (kBankSide / kTileSide);
constexpr int kSheetBanksAcross = 4;
constexpr int kSheetWidth = kSheetBanksAcross * kBankSide;
constexpr int kSheetHeight = (kBankCount / kSheetBanksAcross) * kBankSide;

// The top-left pixel of bank `bank` in the sheet.
struct SheetPlace {
    int x;
    int y;
};
constexpr SheetPlace SheetPlaceOf(int bank)
{
    return {(bank % kSheetBanksAcross) * kBankSide, (bank / kSheetBanksAcross) * kBankSide};
}

// Row `row` (0..7) of bank tile `tile` (0..255, at column tile % 16, row
// tile / 16) in a bank's pixels whose rows lie `stride` bytes apart.
template <typename Pixel>
constexpr Pixel* TileRowOf(Pixel* pixels, std::ptrdiff_t stride, int tile, int row)
{
    constexpr int tilesAcross = kBankSide / kTileSide;
    return pixels + (kTileSide * (tile / tilesAcross) + row) * stride + kTileSide * (tile % tilesAcross);
}

}  // namespace formats
