#pragma once
// Tilemaps and pictures on memory, for png-to-map and map-to-png: an indexed
// picture cut into unique tiles and a map of a map format, and the numbers
// and banks those tiles take. No Qt.
//
// A cell is an 8x8 block of the picture. In a format with palette rows, all
// of a block's colour indices lie in one row of the format's colours (16 or
// 4): the cell's row is index / colours and its tile holds index % colours;
// in a format with one row the tile holds the indices as they are. Tiles
// equal in those values are one tile, and where the format has flips a tile
// mirrored either way or both is one tile too, the cell saying how. The
// unique tiles are numbered in the order they first show, from the format's
// lowest tile number up (past gbc's 256-383), and tile N lies in bank N / 256
// at N % 256, so that map-to-png with --first-bank 0 draws the picture back.

#include "convert/TilePictures.h"
#include "formats/Conversions.h"
#include "formats/IndexedPng.h"
#include "formats/MapFormats.h"
#include "formats/TileLayouts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace convert {

struct CutMap {
    int width = 0;  // in cells
    int height = 0;
    std::vector<formats::MapCell> cells;  // row-major, each naming its tile's number
    std::vector<std::uint8_t> tiles;      // the unique tiles, 64 values each, row by row
    std::vector<int> numbers;             // the number of each, ascending
};

// Cuts a picture whose sides are whole cells. Throws InputError without a
// file: a block whose colours span two rows or lie in a row past the
// format's ("block at (16, 8)"), a nes 16x16 area whose blocks take two
// rows, more unique tiles than the format numbers ("tiles").
CutMap CutPicture(const formats::IndexedImage& image, formats::MapFormat format);

// The tile numbers of a format from its lowest up, `count` of them or as many
// as it has when fewer.
std::vector<int> TileNumbers(formats::MapFormat format, std::size_t count);

// The banks that hold the cut tiles: bank b's pixels hold tile 256 b + n at
// column n % 16, row n / 16, as far as the highest number; the rest is 0.
std::vector<BankPixels> BanksOfTiles(const CutMap& cut);

// What png-to-map writes: the map's ranges, the palette, and the tiles as a
// CBB image a bank or, with a layout, one file of the tiles from number 0 to
// the highest (cbb: whole banks one after the other).
struct MapOutputs {
    std::vector<std::uint8_t> map;
    std::vector<std::uint8_t> attributes;  // gbc's attribute map; empty for the others
    formats::GcbImage palette{};
    std::vector<std::vector<std::uint8_t>> tiles;
    std::vector<int> transparent;  // palette entries the PNG's tRNS makes transparent, which GCB drops
    std::vector<int> partly;
};

// png-to-map on memory. Throws InputError without a file: what the PNG
// reader refuses, a size that is not whole cells or that the format refuses,
// what CutPicture refuses, a colour that 15 bits cannot hold (unless
// `round`), and tile values wider than the layout's bits.
MapOutputs MapFromPng(std::span<const std::uint8_t> png, formats::MapFormat format,
                    std::optional<formats::TileLayout> layout, bool round);

}  // namespace convert
