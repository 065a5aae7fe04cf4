#pragma once
// A tilemap drawn as palette indices, as the editor's map window and the
// converter's map-to-png both show it. No Qt.
//
// Map tile N is tile N % 256 of bank firstBank + N / 256 (tile n of a bank is
// the 8x8 block at column n % 16, row n / 16). A cell draws its tile's 8x8
// pixels mirrored as its flips say, and moves them into its palette row: a
// value v below `colours` (the format's colours a row, 16 or 4) becomes index
// colours * row + v, while a value that does not fit a row stays v, so that a
// bank drawn with more colours than a row shows as it is. A cell of row 0,
// and so every cell of a format with one row, draws its values unchanged.
//
// A tile whose bank is not given (past the last, before bank 0, or a null
// pointer) draws as value 0 everywhere; a caller that would rather refuse
// such a map checks the cells against BankOfMapTile first.

#include "formats/BankSheet.h"
#include "formats/MapFormats.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// The banks a map's tiles come from: banks[b] is the top-left pixel of bank
// b's 128x128 pixels, whose rows lie `stride` bytes apart (stride >= 128), so
// that the editor can hand over its canvas and the converter decoded files.
struct MapRenderBanks {
    std::span<const std::uint8_t* const> banks;
    std::ptrdiff_t stride = kBankSide;
};

// The bank that map tile `tile` lies in.
constexpr int BankOfMapTile(int tile, int firstBank)
{
    return firstBank + tile / kBankTiles;
}

// Draws the width x height cells (row-major) into `out`, width * 8 by
// height * 8 indices whose rows lie `stride` bytes apart. `colours` is a
// power of two from 1 to 256; an index past 255 (a row the format does not
// have) wraps modulo 256. Throws std::invalid_argument for a size outside
// 1..65536 cells each way, a cell count other than width * height, such a
// `colours`, or a stride narrower than a row of the picture or a bank.
void RenderMap(std::span<const MapCell> cells, int width, int height, const MapRenderBanks& banks, int firstBank,
               int colours, std::uint8_t* out, std::ptrdiff_t stride);

}  // namespace formats
