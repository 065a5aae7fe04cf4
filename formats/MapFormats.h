#pragma once
// Tilemaps as tile hardware reads them, one row of a table a format: index8,
// index16, nes, gb, gb-signed, gbc, snes, gba, genesis, sms and pce. A map is
// width x height cells, row-major; each cell names a tile and, where the
// format has them, a palette row, flips and a priority bit. An entry's bits
// that no field uses are the file's: read into the cell's `kept` and written
// back from it, so a map goes back as the file had it. No Qt.
//
// Where the entries lie:
//   - most formats: one entry a cell, row-major, from byte 0;
//   - snes and gba: 32x32-cell screen blocks of 2048 bytes, each row-major,
//     the blocks as the hardware takes them (64x32: left, right; 32x64: top,
//     bottom; 64x64: top-left, top-right, bottom-left, bottom-right);
//   - nes: screens of 32x30 cells, each 960 name bytes and a 64-byte
//     attribute table, left to right then top to bottom. Attribute byte
//     (y/4)*8 + x/4 gives the palette rows of the four 16x16-pixel areas
//     (2x2 cells) of a 32x32-pixel square: bits 0-1 top-left, 2-3 top-right,
//     4-5 bottom-left, 6-7 bottom-right. The last row of bytes covers rows
//     28-29 only; their bits 4-7 belong to no cell and stay as the bytes
//     hold them. A whole area shares one row: reading gives every cell its
//     area's, writing takes the area's top-left cell's (NesAreaCell), so
//     setting a cell's row sets its area's;
//   - gbc: the index map as gb, and the attribute map as a second range of
//     one byte a cell. The cell's entry is the index byte with the attribute
//     byte above it, so attribute bit 4, the only one unused, is kept 0x1000.

#include "formats/ColourWords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct MapCell {
    int tile = 0;
    int row = 0;  // palette row
    bool hflip = false;
    bool vflip = false;
    bool priority = false;
    std::uint16_t kept = 0;  // the entry's bits no field uses, as read

    friend bool operator==(const MapCell&, const MapCell&) = default;
};

enum class MapFormat { Index8, Index16, Nes, Gb, GbSigned, Gbc, Snes, Gba, Genesis, Sms, Pce };

struct MapFormatInfo {
    MapFormat format;
    const char* name;      // as the command line names it: "genesis"
    const char* aliases;   // other names it goes by, separated by spaces ("" for none)
    std::size_t bytes;     // bytes an entry in the main range
    WordOrder order;       // of a two-byte entry
    int width;             // the usual size in cells
    int height;
    int lowestTile;        // the tile numbers an entry can name (gbc: not 256..383)
    int highestTile;
    int rows;              // palette rows an entry can name (1: none, row 0 only)
    int colours;           // colours a palette row: 16 or 4
    bool flips;            // horizontal and vertical
    bool priority;
    const char* summary;   // one line on its bits, for the help
};

// Every format, in the order of the enumeration.
std::span<const MapFormatInfo> MapFormats();
const MapFormatInfo& MapFormatOf(MapFormat format);
// A format by its name or an alias, in any case.
std::optional<MapFormat> MapFormatFromName(std::string_view name);
// The formats' names, separated by ", ", for messages.
std::string MapFormatNames();
// One line a format (name, other names, usual size, bits), for --help.
std::string MapFormatsHelp();

// Why a map of width x height cells cannot be in the format, or nothing when
// it can: 1 to 256 cells each way, nes whole screens of 32x30, snes and gba
// 32 or 64 each way.
std::optional<std::string> WhyMapSizeRefused(MapFormat format, int width, int height);

// Bytes of the main range (nes attribute tables included) and of the second
// range (gbc's attribute map; 0 for the others). A refused size throws
// std::invalid_argument.
std::size_t MapRangeBytes(MapFormat format, int width, int height);
std::size_t MapAttributeBytes(MapFormat format, int width, int height);

// The cell, row-major in a map `width` cells wide, whose palette row the
// 16x16-pixel nes area of cell (x, y) takes when written: its top-left one.
std::size_t NesAreaCell(int width, int x, int y);

// Why the format cannot hold the cell, or nothing: a tile it cannot name, a
// palette row beyond its rows, a flip or priority it has no bit for. Bits of
// `kept` that are a field's play no part.
std::optional<std::string> WhyCellRefused(MapFormat format, const MapCell& cell);

// The cells, row-major, of a map of width x height cells from the main range
// `bytes` and, for gbc, the attribute map `attributes`. A refused size or
// fewer bytes than a range takes throw std::invalid_argument.
std::vector<MapCell> DecodeMap(MapFormat format, std::span<const std::uint8_t> bytes, int width, int height,
                               std::span<const std::uint8_t> attributes = {});

// Writes the cells, row-major, into the ranges, which hold the file's bytes:
// bits that belong to no cell (the nes attribute bits below row 29) stay as
// they are. A refused size, fewer bytes than a range takes, a cell count
// other than width * height or a cell the format cannot hold throw
// std::invalid_argument before any byte is written.
void EncodeMap(MapFormat format, std::span<const MapCell> cells, int width, int height, std::span<std::uint8_t> bytes,
               std::span<std::uint8_t> attributes = {});

}  // namespace formats
