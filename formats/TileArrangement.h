#pragma once
// How consecutive tiles of a file are placed in a bank. Rows of 16 tiles is
// the bank's own order; in sprite orders consecutive tiles make one sprite,
// as sprite hardware reads them:
//
//   rows     tile n at column n % 16, row n / 16
//   8x16     tiles 2s and 2s+1 are sprite s, top and bottom; sprites run in
//            rows of 16, each two tile rows high
//   16x16    tiles 4s .. 4s+3 are sprite s: top left, top right, bottom
//            left, bottom right; sprites run in rows of 8, two tile rows high
//
// No Qt.

#include "formats/TileLayouts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace formats {

enum class TileArrangement { Rows, Sprites8x16, Sprites16x16 };

struct TileArrangementInfo {
    TileArrangement arrangement;
    const char* name;     // as the command line names it
    const char* summary;  // one line on where tile n goes
};

std::span<const TileArrangementInfo> TileArrangements();
const TileArrangementInfo& ArrangementInfo(TileArrangement arrangement);
// "rows", "8x16" or "16x16", in any case.
std::optional<TileArrangement> TileArrangementFromName(std::string_view name);

// The bank tile (column + 16 * row) where tile n (0..255) of a file goes.
int BankTileOf(TileArrangement arrangement, int n);

// As DecodeTiles and EncodeTiles, with tile n of `bytes` at BankTileOf(n):
// the other bank tiles become 0 when decoding, and only the bank tiles of
// tiles 0..tiles-1 are read when encoding.
void DecodeArrangedTiles(TileLayout layout, TileArrangement arrangement, std::span<const std::uint8_t> bytes, int tiles,
                         std::uint8_t* pixels, std::ptrdiff_t stride);
void EncodeArrangedTiles(TileLayout layout, TileArrangement arrangement, const std::uint8_t* pixels,
                         std::ptrdiff_t stride, int tiles, std::span<std::uint8_t> bytes);

// The pixels of a bank in file order: tile n of the result is bank tile
// BankTileOf(n) of `pixels` (128x128, rows `stride` apart), for checks that
// name tiles as the file counts them.
void BankInFileOrder(TileArrangement arrangement, const std::uint8_t* pixels, std::ptrdiff_t stride,
                     std::uint8_t* out);

}  // namespace formats
