// The tilemap formats' table: each format's fields as bit places in its
// entry, where its entries lie, and how its tile numbers read.

#include "formats/MapFormats.h"

#include "formats/TypedValues.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace formats {

namespace {

// Where a format's entries lie in its bytes.
enum class Placement {
    Cells,                // one entry a cell, row-major
    // Cell (40, 35) of a 64x64 map is in block 3, at entry 3 * 1024 + 3 * 32 + 8 = 3176.
    ScreenBlocks,         // 32x32-cell blocks, each row-major, in the hardware's order
    // A screen takes 1024 bytes: 960 names, then 64 attribute bytes. Its palette rows are not in
    // the entry, so these maps go through NesPlaceOf instead of EntryOf and CellOf.
    NesScreens,           // 32x30-cell screens, each its name bytes and attribute table
    IndexAndAttributes,   // gbc: an index byte a cell, and an attribute byte a cell in a second range
};

// How the tile field becomes a tile number.
enum class Numbering {
    Plain,
    Signed8800,  // the byte as a signed offset from tile 256: 0x80 is 128, 0x7F is 383
    Bank384,     // the bank bit adds 384, one VRAM bank's tiles
};

// A format's fields as places in its entry (for gbc the index byte with the
// attribute byte above it); -1 where it has no such bit.
struct Fields {
    int tileBits;  // the tile field is bits 0..tileBits-1
    int rowAt;
    int rowBits;   // 0: no palette row in the entry
    int hflipAt;
    int vflipAt;
    int priorityAt;
    int bankAt;
    std::uint16_t kept;  // the bits no field uses
};

// Only `info` is handed to callers. The other three steer the coding here and must agree with it,
// which the assertion below the table checks at compile time.
struct MapFormatRow {
    MapFormatInfo info;
    Placement placement;
    Numbering numbering;
    Fields fields;
};

constexpr WordOrder kLittle = WordOrder::Little;
constexpr WordOrder kBig = WordOrder::Big;

// In the order of the enumeration.
constexpr MapFormatRow kRows[] = {
    {{MapFormat::Index8, "index8", "", 1, kLittle, 32, 32, 0, 255, 1, 16, false, false, "1 byte: tile 0-255"},
     Placement::Cells, Numbering::Plain, {8, 0, 0, -1, -1, -1, -1, 0x00}},
    {{MapFormat::Index16, "index16", "", 2, kLittle, 32, 32, 0, 65535, 1, 16, false, false,
      "2 bytes, little-endian: tile 0-65535"},
     Placement::Cells, Numbering::Plain, {16, 0, 0, -1, -1, -1, -1, 0x0000}},
    {{MapFormat::Nes, "nes", "", 1, kLittle, 32, 30, 0, 255, 4, 4, false, false,
      "NES name table, 1 byte: tile 0-255; after each 32x30 screen 64 attribute bytes (a palette row a 2x2 cells)"},
     Placement::NesScreens, Numbering::Plain, {8, 0, 0, -1, -1, -1, -1, 0x00}},
    {{MapFormat::Gb, "gb", "", 1, kLittle, 32, 32, 0, 255, 1, 4, false, false,
      "Game Boy, $8000 addressing: 1 byte tile 0-255"},
     Placement::Cells, Numbering::Plain, {8, 0, 0, -1, -1, -1, -1, 0x00}},
    {{MapFormat::GbSigned, "gb-signed", "", 1, kLittle, 32, 32, 128, 383, 1, 4, false, false,
      "Game Boy, $8800 addressing: 1 byte, tile 256 + signed byte (128-383)"},
     Placement::Cells, Numbering::Signed8800, {8, 0, 0, -1, -1, -1, -1, 0x00}},
    {{MapFormat::Gbc, "gbc", "", 1, kLittle, 32, 32, 0, 639, 8, 4, true, true,
      "Game Boy Color: index map as gb, then attribute map: bits 0-2 palette row, 3 bank (+384), 5 hflip, "
      "6 vflip, 7 priority"},
     Placement::IndexAndAttributes, Numbering::Bank384, {8, 8, 3, 13, 14, 15, 11, 0x1000}},
    {{MapFormat::Snes, "snes", "", 2, kLittle, 32, 32, 0, 1023, 8, 16, true, true,
      "2 bytes, little-endian: bits 0-9 tile, 10-12 palette row, 13 priority, 14 hflip, 15 vflip; 32x32 blocks"},
     Placement::ScreenBlocks, Numbering::Plain, {10, 10, 3, 14, 15, 13, -1, 0x0000}},
    {{MapFormat::Gba, "gba", "", 2, kLittle, 32, 32, 0, 1023, 16, 16, true, false,
      "GBA text background, 2 bytes, little-endian: bits 0-9 tile, 10 hflip, 11 vflip, 12-15 palette row; 32x32 "
      "blocks"},
     Placement::ScreenBlocks, Numbering::Plain, {10, 12, 4, 10, 11, -1, -1, 0x0000}},
    {{MapFormat::Genesis, "genesis", "megadrive md", 2, kBig, 64, 32, 0, 2047, 4, 16, true, true,
      "2 bytes, big-endian: bit 15 priority, 13-14 palette row, 12 vflip, 11 hflip, 0-10 tile"},
     Placement::Cells, Numbering::Plain, {11, 13, 2, 11, 12, 15, -1, 0x0000}},
    {{MapFormat::Sms, "sms", "gamegear gg", 2, kLittle, 32, 28, 0, 511, 2, 16, true, true,
      "Master System, Game Gear, 2 bytes, little-endian: bits 0-8 tile, 9 hflip, 10 vflip, 11 palette row, "
      "12 priority, 13-15 kept"},
     Placement::Cells, Numbering::Plain, {9, 11, 1, 9, 10, 12, -1, 0xE000}},
    {{MapFormat::Pce, "pce", "", 2, kLittle, 32, 32, 0, 4095, 16, 16, false, false,
      "PC Engine BAT, 2 bytes, little-endian: bits 0-11 tile, 12-15 palette row"},
     Placement::Cells, Numbering::Plain, {12, 12, 4, -1, -1, -1, -1, 0x0000}},
};

// A missing bit (-1) gives an empty mask: setting it changes nothing and testing it reads false,
// so EntryOf and CellOf need no special case for formats without flips, priority or bank.
constexpr std::uint16_t Bit(int at)
{
    return at < 0 ? 0 : static_cast<std::uint16_t>(1u << at);
}

// Ones(3) is 7 and Ones(0) is 0, so a format with no row bits reads and writes palette row 0.
constexpr unsigned Ones(int bits)
{
    return (1u << bits) - 1;
}

// Each row stands at its enumerator's place, its fields and kept bits share
// no bit and fill its entry, and its facts agree with its fields.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const MapFormatRow& row = kRows[i];
        const Fields& f = row.fields;
        // RowOf and MapFormatOf index by the enumerator's value, so a row out of place would
        // silently answer for another format.
        if (static_cast<std::size_t>(row.info.format) != i) return false;
        // For gbc these are 0x00FF, 0x0700, 0x2000, 0x4000, 0x8000, 0x0800 and 0x1000, which
        // together make 0xFFFF.
        const unsigned parts[] = {Ones(f.tileBits), Ones(f.rowBits) << f.rowAt, Bit(f.hflipAt), Bit(f.vflipAt),
                                  Bit(f.priorityAt), Bit(f.bankAt), f.kept};
        unsigned used = 0;
        for (const unsigned part : parts) {
            if (used & part) return false;
            used |= part;
        }
        // gbc counts as one byte a cell in `info.bytes`, but its entry has 16 bits because the
        // attribute byte forms the upper half.
        const bool wide = row.info.bytes == 2 || row.placement == Placement::IndexAndAttributes;
        if (used != (wide ? 0xFFFFu : 0xFFu)) return false;
        // Both flips must exist or neither, since one `flips` flag answers for the two in
        // WhyCellRefused.
        if (row.info.flips != (f.hflipAt >= 0) || row.info.flips != (f.vflipAt >= 0)) return false;
        if (row.info.priority != (f.priorityAt >= 0)) return false;
        // nes is exempt: it has four rows but zero row bits, as they come from the attribute
        // table. Elsewhere zero bits must mean one row, 1 << 0.
        if (row.placement != Placement::NesScreens && row.info.rows != 1 << f.rowBits) return false;
        // The highest tile follows from the field width: 10 bits give 1023, gbc's bank gives 384 +
        // 255 = 639, and the signed byte ends at 256 + 127 = 383.
        const int highest = row.numbering == Numbering::Signed8800 ? 383
                            : row.numbering == Numbering::Bank384  ? 384 + static_cast<int>(Ones(f.tileBits))
                                                                   : static_cast<int>(Ones(f.tileBits));
        if (row.info.highestTile != highest) return false;
    }
    return true;
}());

// The index is not range-checked, so `format` must be one of the enumerators in the table.
const MapFormatRow& RowOf(MapFormat format)
{
    return kRows[static_cast<std::size_t>(format)];
}

// The rows' infos side by side, as MapFormats() gives them.
constexpr auto kInfos = [] {
    // The infos are copied out of the rows because a span needs them adjacent in memory. The array
    // has static storage, so the spans and references handed out stay valid.
    std::array<MapFormatInfo, std::size(kRows)> infos{};
    for (std::size_t i = 0; i < std::size(kRows); ++i) infos[i] = kRows[i].info;
    return infos;
}();

std::string Size(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The cell's entry in the format; the cell must be one it holds.
std::uint16_t EntryOf(const MapFormatRow& row, const MapCell& cell)
{
    const Fields& f = row.fields;
    int tile = cell.tile;
    unsigned entry = 0;
    // Tile 128 becomes -128 and tile 383 becomes 127; the mask below then keeps the low byte, 0x80
    // or 0x7F.
    if (row.numbering == Numbering::Signed8800) tile -= 256;
    // Tile 400 becomes index 16 with the bank bit set. Tiles 256-383 have no encoding, and
    // WhyCellRefused must have turned them away before this point.
    if (row.numbering == Numbering::Bank384 && tile >= 384) {
        tile -= 384;
        entry |= Bit(f.bankAt);
    }
    entry |= static_cast<unsigned>(tile) & Ones(f.tileBits);
    entry |= (static_cast<unsigned>(cell.row) & Ones(f.rowBits)) << f.rowAt;
    if (cell.hflip) entry |= Bit(f.hflipAt);
    if (cell.vflip) entry |= Bit(f.vflipAt);
    if (cell.priority) entry |= Bit(f.priorityAt);
    // Masking `kept` stops stray bits in the cell from altering a real field. For sms only bits
    // 13-15 get through.
    return static_cast<std::uint16_t>(entry | (cell.kept & f.kept));
}

// The inverse of EntryOf. Because the fields and kept bits cover the whole entry, decoding an
// entry and encoding the cell again gives the same bits. For gbc, index 0x05 with attribute 0x2B
// is entry 0x2B05: tile 5 + 384 = 389, palette row 3, horizontally flipped.
MapCell CellOf(const MapFormatRow& row, std::uint16_t entry)
{
    const Fields& f = row.fields;
    MapCell cell;
    cell.tile = static_cast<int>(entry & Ones(f.tileBits));
    // Only the lower half of the byte range moves up: 0x7F becomes 383, while 0x80 is already tile
    // 128.
    if (row.numbering == Numbering::Signed8800 && cell.tile < 0x80) cell.tile += 256;
    if (row.numbering == Numbering::Bank384 && (entry & Bit(f.bankAt))) cell.tile += 384;
    cell.row = static_cast<int>((entry >> f.rowAt) & Ones(f.rowBits));
    cell.hflip = (entry & Bit(f.hflipAt)) != 0;
    cell.vflip = (entry & Bit(f.vflipAt)) != 0;
    cell.priority = (entry & Bit(f.priorityAt)) != 0;
    cell.kept = static_cast<std::uint16_t>(entry & f.kept);
    return cell;
}

// The entry of cell (x, y) counted from the range's start, for every
// placement but the nes screens.
std::size_t EntryIndex(const MapFormatRow& row, int width, int x, int y)
{
    if (row.placement == Placement::ScreenBlocks) {
        // Blocks are numbered across and then down, with width / 32 of them in a row. In a 32x64
        // map the second block is therefore the lower one, in a 64x32 map the right one.
        const int block = (y / 32) * (width / 32) + x / 32;
        return static_cast<std::size_t>(block * 1024 + (y % 32) * 32 + x % 32);
    }
    return static_cast<std::size_t>(y * width + x);
}

// `index` counts entries, not bytes, and must come from EntryIndex for a map whose ranges
// CheckRanges has accepted; nothing is checked here.
std::uint16_t ReadEntry(const MapFormatRow& row, std::span<const std::uint8_t> bytes,
                        std::span<const std::uint8_t> attributes, std::size_t index)
{
    // Both ranges use the same cell order, so one index serves the two.
    if (row.placement == Placement::IndexAndAttributes)
        return static_cast<std::uint16_t>(bytes[index] | attributes[index] << 8);
    if (row.info.bytes == 1) return bytes[index];
    const std::uint8_t* at = bytes.data() + 2 * index;
    // Building the value from single bytes makes the result independent of the host's byte order
    // and needs no alignment.
    return static_cast<std::uint16_t>(row.info.order == WordOrder::Little ? at[0] | at[1] << 8 : at[0] << 8 | at[1]);
}

// Mirrors ReadEntry, so the two must change together. Entry 0x1234 is stored as 34 12 in a
// little-endian format and as 12 34 for genesis.
void WriteEntry(const MapFormatRow& row, std::uint16_t entry, std::span<std::uint8_t> bytes,
                std::span<std::uint8_t> attributes, std::size_t index)
{
    const auto low = static_cast<std::uint8_t>(entry), high = static_cast<std::uint8_t>(entry >> 8);
    if (row.placement == Placement::IndexAndAttributes) {
        bytes[index] = low;
        attributes[index] = high;
    } else if (row.info.bytes == 1) {
        // Nothing is lost with the high byte: the fields of these formats fill only the low eight
        // bits.
        bytes[index] = low;
    } else {
        bytes[2 * index] = row.info.order == WordOrder::Little ? low : high;
        bytes[2 * index + 1] = row.info.order == WordOrder::Little ? high : low;
    }
}

// Where cell (x, y) of a nes map lies: its name byte, its attribute byte and
// the lowest of its area's two bits there.
struct NesPlace {
    // Both offsets count from the start of the whole map's range, not from the screen.
    std::size_t name;
    std::size_t attribute;
    int shift;
};

// In a 64-cell-wide map, cell (35, 33) is in screen 3 at (3, 3): the base is 3072, the name byte
// 3072 + 99 = 3171, the attribute byte 3072 + 960 = 4032, and the shift 4 + 2 = 6.
NesPlace NesPlaceOf(int width, int x, int y)
{
    const int screen = (y / 30) * (width / 32) + x / 32;
    const int sx = x % 32, sy = y % 30;
    const auto base = static_cast<std::size_t>(screen) * 1024;
    // An attribute byte covers 4x4 cells, eight bytes to a row, with two bits for each 2x2 area. A
    // screen's last attribute row has only two cell rows under it, so bits 4-7 of those bytes
    // belong to no cell.
    return {base + static_cast<std::size_t>(sy * 32 + sx), base + 960 + static_cast<std::size_t>((sy / 4) * 8 + sx / 4),
            (sy % 4 / 2) * 4 + (sx % 4 / 2) * 2};
}

// A refused size, or ranges shorter than the map takes: a caller's mistake
// must not become a read or a write past the bytes.
void CheckRanges(const char* what, MapFormat format, int width, int height, std::size_t bytes, std::size_t attributes)
{
    // The size comes first because MapRangeBytes and MapAttributeBytes throw for a refused size
    // under their own names, not the caller's.
    if (const std::optional<std::string> why = WhyMapSizeRefused(format, width, height))
        throw std::invalid_argument(std::string(what) + ": " + *why);
    const std::string map = Size(width, height) + " cells of " + MapFormatOf(format).name;
    // Longer ranges are accepted, and the bytes past `needed` are neither read nor written.
    if (const std::size_t needed = MapRangeBytes(format, width, height); bytes < needed)
        throw std::invalid_argument(std::string(what) + ": " + map + " take " + std::to_string(needed) +
                                    " bytes, but " + std::to_string(bytes) + " are given");
    // Every format but gbc needs 0 attribute bytes, so an empty range passes for them.
    if (const std::size_t needed = MapAttributeBytes(format, width, height); attributes < needed)
        throw std::invalid_argument(std::string(what) + ": " + map + " take " + std::to_string(needed) +
                                    " attribute bytes, but " + std::to_string(attributes) + " are given");
}

}  // namespace

std::span<const MapFormatInfo> MapFormats()
{
    return kInfos;
}

const MapFormatInfo& MapFormatOf(MapFormat format)
{
    return kInfos[static_cast<std::size_t>(format)];
}

// The first match in table order wins, so a name or alias repeated in a later row would never be
// reached.
std::optional<MapFormat> MapFormatFromName(std::string_view name)
{
    for (const MapFormatInfo& info : kInfos) {
        if (SameName(name, info.name)) return info.format;
        // Aliases are parted by single spaces: "megadrive md" yields "megadrive", then "md", and
        // the emptied view ends the loop.
        for (std::string_view aliases = info.aliases; !aliases.empty();) {
            const std::size_t space = aliases.find(' ');
            if (SameName(name, aliases.substr(0, space))) return info.format;
            // The npos test is needed: npos + 1 wraps to 0, which would leave the last alias in
            // place and loop forever.
            aliases = space == std::string_view::npos ? std::string_view() : aliases.substr(space + 1);
        }
    }
    return std::nullopt;
}

std::string MapFormatNames()
{
    std::string names;
    for (const MapFormatInfo& info : kInfos) names += std::string(names.empty() ? "" : ", ") + info.name;
    return names;
}

std::string MapFormatsHelp()
{
    std::string text;
    for (const MapFormatInfo& info : kInfos) {
        char line[300];
        // snprintf cuts a line that outgrows the buffer, and its newline goes with the tail, so a
        // much longer summary needs a larger buffer.
        std::snprintf(line, sizeof line, "%-10s %-6s %s%s%s%s\n", info.name, Size(info.width, info.height).c_str(),
                      info.summary, *info.aliases ? " (also " : "", info.aliases, *info.aliases ? ")" : "");
        text += line;
    }
    return text;
}

// Returns the reason as text, or nothing when the size is allowed. The size functions and both
// coders pass through here first, so their arithmetic relies on these limits.
std::optional<std::string> WhyMapSizeRefused(MapFormat format, int width, int height)
{
    const MapFormatRow& row = RowOf(format);
    const std::string size = Size(width, height);
    // With at most 256 cells each way there are at most 65536, so cell and block indices fit
    // easily in an int.
    if (width < 1 || width > 256 || height < 1 || height > 256)
        return "a map is 1 to 256 cells wide and high, not " + size;
    if (row.placement == Placement::NesScreens && (width % 32 != 0 || height % 30 != 0))
        return std::string("a ") + row.info.name + " map is whole screens of 32x30 cells, not " + size;
    if (row.placement == Placement::ScreenBlocks && ((width != 32 && width != 64) || (height != 32 && height != 64)))
        return std::string("a ") + row.info.name + " map is 32 or 64 cells wide and high (blocks of 32x32), not " + size;
    return std::nullopt;
}

std::size_t MapRangeBytes(MapFormat format, int width, int height)
{
    if (const std::optional<std::string> why = WhyMapSizeRefused(format, width, height))
        throw std::invalid_argument("MapRangeBytes: " + *why);
    const MapFormatRow& row = RowOf(format);
    const auto cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The division is exact because only whole screens are accepted: 64x30 cells are 1920 / 960 =
    // 2 screens, or 2048 bytes with their attribute tables.
    if (row.placement == Placement::NesScreens) return cells / (32 * 30) * 1024;
    // For gbc this is the index range alone; MapAttributeBytes gives the size of the other one.
    return cells * row.info.bytes;
}

std::size_t MapAttributeBytes(MapFormat format, int width, int height)
{
    if (const std::optional<std::string> why = WhyMapSizeRefused(format, width, height))
        throw std::invalid_argument("MapAttributeBytes: " + *why);
    if (RowOf(format).placement != Placement::IndexAndAttributes) return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Gives the index of the top-left cell of the 2x2 area around (x, y), whose palette row EncodeMap
// stores for all four. At width 32, cell (5, 3) leads to (4, 2), index 68.
std::size_t NesAreaCell(int width, int x, int y)
{
    // Screens are an even number of cells each way, so areas never straddle two.
    return static_cast<std::size_t>((y & ~1) * width + (x & ~1));
}

std::optional<std::string> WhyCellRefused(MapFormat format, const MapCell& cell)
{
    const MapFormatRow& row = RowOf(format);
    const MapFormatInfo& info = row.info;
    const std::string name = info.name;
    // The gap needs its own test because it lies between the lowest and highest tile. Without it
    // EntryOf would cut gbc tile 300 down to index 44 and name the wrong tile.
    const bool inBankGap = row.numbering == Numbering::Bank384 && cell.tile >= 256 && cell.tile < 384;
    if (cell.tile < info.lowestTile || cell.tile > info.highestTile || inBankGap) {
        const std::string tiles = row.numbering == Numbering::Bank384
                                      ? "0-255 and 384-" + std::to_string(info.highestTile)
                                      : std::to_string(info.lowestTile) + "-" + std::to_string(info.highestTile);
        return "tile " + std::to_string(cell.tile) + ": " + name + " names tiles " + tiles;
    }
    // A format without row bits has one row, so only row 0 is accepted. Refusing here matters
    // because EntryOf masks the row and would wrap a larger one.
    if (cell.row < 0 || cell.row >= info.rows)
        return "palette row " + std::to_string(cell.row) + ": " + name +
               (info.rows == 1 ? " names no palette row" : " has rows 0-" + std::to_string(info.rows - 1));
    if ((cell.hflip || cell.vflip) && !info.flips) return name + " has no flips";
    if (cell.priority && !info.priority) return name + " has no priority bit";
    // `kept` is not examined, since EntryOf drops whatever bits the format does not keep.
    return std::nullopt;
}

std::vector<MapCell> DecodeMap(MapFormat format, std::span<const std::uint8_t> bytes, int width, int height,
                               std::span<const std::uint8_t> attributes)
{
    // This must precede the loops, which index both ranges unchecked.
    CheckRanges("DecodeMap", format, width, height, bytes.size(), attributes.size());
    const MapFormatRow& row = RowOf(format);
    std::vector<MapCell> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            MapCell& cell = cells[static_cast<std::size_t>(y * width + x)];
            // Only tile and row are set for nes; the other members stay as MapCell initialises
            // them. The four cells of an area all receive the same row.
            if (row.placement == Placement::NesScreens) {
                const NesPlace at = NesPlaceOf(width, x, y);
                cell.tile = bytes[at.name];
                cell.row = bytes[at.attribute] >> at.shift & 3;
            } else {
                cell = CellOf(row, ReadEntry(row, bytes, attributes, EntryIndex(row, width, x, y)));
            }
        }
    return cells;
}

void EncodeMap(MapFormat format, std::span<const MapCell> cells, int width, int height, std::span<std::uint8_t> bytes,
               std::span<std::uint8_t> attributes)
{
    CheckRanges("EncodeMap", format, width, height, bytes.size(), attributes.size());
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (cells.size() != count)
        throw std::invalid_argument("EncodeMap: " + std::to_string(cells.size()) + " cells for a " +
                                    Size(width, height) + " map of " + std::to_string(count));
    // All cells are checked before the first write, so a refused map leaves the caller's bytes
    // untouched. The message turns the index back into a position: at width 32, cell 70 is (6, 2).
    for (std::size_t i = 0; i < count; ++i)
        if (const std::optional<std::string> why = WhyCellRefused(format, cells[i]))
            throw std::invalid_argument("EncodeMap: cell (" + std::to_string(i % static_cast<std::size_t>(width)) +
                                        ", " + std::to_string(i / static_cast<std::size_t>(width)) + "): " + *why);

    const MapFormatRow& row = RowOf(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            if (row.placement == Placement::NesScreens) {
                const NesPlace at = NesPlaceOf(width, x, y);
                bytes[at.name] = static_cast<std::uint8_t>(cells[i].tile);
                // An area's row is written once, from its top-left cell.
                if (NesAreaCell(width, x, y) == i) {
                    std::uint8_t& attribute = bytes[at.attribute];
                    // Only the area's two bits are replaced, and the rest of the byte stays as the
                    // caller had it. With shift 2 and row 3, 0x0C is cleared and then set. Rows
                    // above 3 were refused earlier, so none spills into a neighbour's bits.
                    attribute = static_cast<std::uint8_t>((attribute & ~(3 << at.shift)) | cells[i].row << at.shift);
                }
            } else {
                // The whole entry is overwritten, so its kept bits come from the cell and not from
                // what the range held before.
                WriteEntry(row, EntryOf(row, cells[i]), bytes, attributes, EntryIndex(row, width, x, y));
            }
        }
}

}  // namespace formats
