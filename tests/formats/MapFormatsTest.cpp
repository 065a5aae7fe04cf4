// Tilemaps of each format against entries worked out by hand from the
// consoles' bit layouts, read and written back; where cells lie in nes
// screens and in snes and gba screen blocks; the sizes and cells a format
// refuses; and random maps through both directions, the bytes no cell owns
// left as they were.

#include "formats/MapFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace formats {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of MapCell; without it a failed comparison of cells would be printed as raw bytes. Flags show
// only when set, and std::dec puts the stream back to decimal, which would otherwise stay
// hexadecimal for the numbers printed next.
void PrintTo(const MapCell& cell, std::ostream* os)
{
    *os << "{tile " << cell.tile << ", row " << cell.row << (cell.hflip ? ", hflip" : "") << (cell.vflip ? ", vflip" : "")
        << (cell.priority ? ", priority" : "") << ", kept 0x" << std::hex << cell.kept << std::dec << "}";
}

}  // namespace formats

namespace {

using formats::MapCell;
using formats::MapFormat;
using Bytes = std::vector<std::uint8_t>;

// The bits of an entry that no field uses, as the consoles' documents give
// them (gbc: attribute bit 4, with the attribute byte above the index byte).
std::uint16_t KeptBits(MapFormat format)
{
    // RandomCell masks its random bits with this, so a cell never asks to keep a bit that another
    // field owns. For sms the entry 0xB52A & 0xE000 gives 0xA000, the kept value in the table of
    // entries below.
    return format == MapFormat::Sms ? 0xE000 : format == MapFormat::Gbc ? 0x1000 : 0;
}

// Gives the encoder a target in which every bit is wrong beforehand: a bit it forgets to set or to
// clear then shows in the comparison, which a buffer of zeros would hide for zero bits.
Bytes Flipped(const Bytes& bytes)
{
    Bytes flipped = bytes;
    // ~ works on the byte promoted to int, so ~0x0F is -16; the cast takes it back to the byte
    // 0xF0.
    for (auto& b : flipped) b = static_cast<std::uint8_t>(~b);
    return flipped;
}

// The generator comes by reference, so calls one after another continue a single sequence instead
// of repeating it. Each byte is the low eight bits of one draw.
Bytes RandomBytes(std::mt19937& random, std::size_t count)
{
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(MapFormats, GoByTheirNamesAndAliasesInAnyCase)
{
    // An alias must lead to the same format as the main name, whatever the case of its letters.
    // The last rows guard against loose matching: two aliases in one string, a mere beginning such
    // as "mega", a longer name around a known one and the empty string all give no format.
    const struct {
        const char* name;
        std::optional<MapFormat> format;
    } cases[] = {
        {"index8", MapFormat::Index8},   {"INDEX16", MapFormat::Index16},   {"Nes", MapFormat::Nes},
        {"gb", MapFormat::Gb},           {"GB-Signed", MapFormat::GbSigned}, {"gbc", MapFormat::Gbc},
        {"snes", MapFormat::Snes},       {"gba", MapFormat::Gba},           {"genesis", MapFormat::Genesis},
        {"MegaDrive", MapFormat::Genesis}, {"md", MapFormat::Genesis},      {"sms", MapFormat::Sms},
        {"GameGear", MapFormat::Sms},    {"GG", MapFormat::Sms},            {"pce", MapFormat::Pce},
        {"megadrive md", std::nullopt},  {"mega", std::nullopt},            {"", std::nullopt},
        {"snes-4bpp", std::nullopt},     {"gb-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::MapFormatFromName(c.name), c.format) << c.name;
    // The newline put in front lets the first line of the help be found like the others, by a name
    // right after a line break. The space searched for after the name keeps "gb" from being found
    // in the line of "gb-signed".
    const std::string help = "\n" + formats::MapFormatsHelp();
    for (const formats::MapFormatInfo& info : formats::MapFormats()) {
        // Addresses are compared, not contents: MapFormatOf must hand out the very element of the
        // MapFormats table and not a copy of it.
        EXPECT_EQ(&formats::MapFormatOf(info.format), &info);
        EXPECT_NE(help.find("\n" + std::string(info.name) + " "), std::string::npos) << info.name;
    }
    EXPECT_EQ(formats::MapFormatNames(), "index8, index16, nes, gb, gb-signed, gbc, snes, gba, genesis, sms, pce");
    EXPECT_NE(help.find("(also megadrive md)"), std::string::npos);
}

// Each format's usual size is one it takes, and the bytes of its ranges.
TEST(MapFormats, UsualSizesAndTheBytesTheyTake)
{
    // The byte counts follow from the size of an entry: sms has two bytes a cell, 32 * 28 * 2 =
    // 1792, while a nes screen has one byte for each of its 960 cells and 64 attribute bytes, 1024
    // together. Only gbc has a second range, one attribute byte for each cell.
    const struct {
        MapFormat format;
        int width, height;
        std::size_t bytes, attributes;
    } cases[] = {
        {MapFormat::Index8, 32, 32, 1024, 0},   {MapFormat::Index16, 32, 32, 2048, 0},
        {MapFormat::Nes, 32, 30, 1024, 0},      {MapFormat::Gb, 32, 32, 1024, 0},
        {MapFormat::GbSigned, 32, 32, 1024, 0}, {MapFormat::Gbc, 32, 32, 1024, 1024},
        {MapFormat::Snes, 32, 32, 2048, 0},     {MapFormat::Gba, 32, 32, 2048, 0},
        {MapFormat::Genesis, 64, 32, 4096, 0},  {MapFormat::Sms, 32, 28, 1792, 0},
        {MapFormat::Pce, 32, 32, 2048, 0},
    };
    for (const auto& c : cases) {
        const formats::MapFormatInfo& info = formats::MapFormatOf(c.format);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(formats::WhyMapSizeRefused(c.format, c.width, c.height), std::nullopt);
        EXPECT_EQ(formats::MapRangeBytes(c.format, c.width, c.height), c.bytes);
        EXPECT_EQ(formats::MapAttributeBytes(c.format, c.width, c.height), c.attributes);
    }
    // 96x60 cells are three screens across and two down, so six times 1024 bytes.
    EXPECT_EQ(formats::MapRangeBytes(MapFormat::Nes, 96, 60), 6u * 1024);
    EXPECT_EQ(formats::MapRangeBytes(MapFormat::Snes, 64, 64), 8192u);
    // gbc takes sizes that are no multiple of anything: 7 * 3 cells need 21 attribute bytes,
    // without rounding up.
    EXPECT_EQ(formats::MapAttributeBytes(MapFormat::Gbc, 7, 3), 21u);
}

// One entry as the file holds it (for gbc the index byte, then the
// attribute byte) and the cell it is, both ways: read at cell (0, 0) of a
// map of the usual size, and written back over bytes with every bit the
// other way.
TEST(MapFormats, EntriesReadAsTheBitLayoutsSayAndGoBack)
{
    // The bytes 2A B5 recur so that the layouts can be compared. For snes, low byte first, they
    // are 0xB52A: bits 0-9 give tile 0x12A, bits 10-12 row 5, bit 13 priority, bit 14 no hflip and
    // bit 15 vflip. Genesis has its high byte first, so the same value stands there as B5 2A. In
    // gb-signed, bytes below 0x80 name tiles 256 higher, and 0x80 to 0xFF name their own number.
    const struct {
        MapFormat format;
        Bytes entry;
        MapCell cell;  // tile, row, hflip, vflip, priority, kept
    } cases[] = {
        {MapFormat::Index8, {0x00}, {0, 0, false, false, false, 0}},
        {MapFormat::Index8, {0xFF}, {255, 0, false, false, false, 0}},
        {MapFormat::Index16, {0x34, 0x12}, {0x1234, 0, false, false, false, 0}},
        {MapFormat::Index16, {0xFF, 0xFF}, {65535, 0, false, false, false, 0}},
        {MapFormat::Gb, {0xC3}, {195, 0, false, false, false, 0}},
        {MapFormat::GbSigned, {0x00}, {256, 0, false, false, false, 0}},
        {MapFormat::GbSigned, {0x01}, {257, 0, false, false, false, 0}},
        {MapFormat::GbSigned, {0x7F}, {383, 0, false, false, false, 0}},
        {MapFormat::GbSigned, {0x80}, {128, 0, false, false, false, 0}},
        {MapFormat::GbSigned, {0xFF}, {255, 0, false, false, false, 0}},
        {MapFormat::Gbc, {0x12, 0x00}, {18, 0, false, false, false, 0}},
        {MapFormat::Gbc, {0x12, 0x08}, {18 + 384, 0, false, false, false, 0}},  // bank 1
        {MapFormat::Gbc, {0x05, 0x25}, {5, 5, true, false, false, 0}},
        {MapFormat::Gbc, {0x80, 0x4A}, {128 + 384, 2, false, true, false, 0}},
        {MapFormat::Gbc, {0x01, 0x80}, {1, 0, false, false, true, 0}},
        {MapFormat::Gbc, {0x00, 0x10}, {0, 0, false, false, false, 0x1000}},
        {MapFormat::Gbc, {0xFF, 0xFF}, {639, 7, true, true, true, 0x1000}},
        {MapFormat::Snes, {0xFF, 0x03}, {1023, 0, false, false, false, 0}},
        {MapFormat::Snes, {0x00, 0x1C}, {0, 7, false, false, false, 0}},
        {MapFormat::Snes, {0x00, 0x20}, {0, 0, false, false, true, 0}},
        {MapFormat::Snes, {0x00, 0x40}, {0, 0, true, false, false, 0}},
        {MapFormat::Snes, {0x00, 0x80}, {0, 0, false, true, false, 0}},
        {MapFormat::Snes, {0x2A, 0xB5}, {0x12A, 5, false, true, true, 0}},
        {MapFormat::Gba, {0xFF, 0x03}, {1023, 0, false, false, false, 0}},
        {MapFormat::Gba, {0x00, 0x04}, {0, 0, true, false, false, 0}},
        {MapFormat::Gba, {0x00, 0x08}, {0, 0, false, true, false, 0}},
        {MapFormat::Gba, {0x00, 0xF0}, {0, 15, false, false, false, 0}},
        {MapFormat::Gba, {0x2A, 0xB5}, {0x12A, 11, true, false, false, 0}},
        {MapFormat::Genesis, {0x07, 0xFF}, {2047, 0, false, false, false, 0}},
        {MapFormat::Genesis, {0x08, 0x00}, {0, 0, true, false, false, 0}},
        {MapFormat::Genesis, {0x10, 0x00}, {0, 0, false, true, false, 0}},
        {MapFormat::Genesis, {0x60, 0x00}, {0, 3, false, false, false, 0}},
        {MapFormat::Genesis, {0x80, 0x00}, {0, 0, false, false, true, 0}},
        {MapFormat::Genesis, {0xB5, 0x2A}, {0x52A, 1, false, true, true, 0}},
        {MapFormat::Sms, {0xFF, 0x01}, {511, 0, false, false, false, 0}},
        {MapFormat::Sms, {0x00, 0x02}, {0, 0, true, false, false, 0}},
        {MapFormat::Sms, {0x00, 0x04}, {0, 0, false, true, false, 0}},
        {MapFormat::Sms, {0x00, 0x08}, {0, 1, false, false, false, 0}},
        {MapFormat::Sms, {0x00, 0x10}, {0, 0, false, false, true, 0}},
        {MapFormat::Sms, {0x00, 0xE0}, {0, 0, false, false, false, 0xE000}},
        {MapFormat::Sms, {0x2A, 0xB5}, {0x12A, 0, false, true, true, 0xA000}},
        {MapFormat::Pce, {0xFF, 0x0F}, {4095, 0, false, false, false, 0}},
        {MapFormat::Pce, {0x00, 0xF0}, {0, 15, false, false, false, 0}},
        {MapFormat::Pce, {0x2A, 0xB5}, {0x52A, 11, false, false, false, 0}},
    };
    for (const auto& c : cases) {
        const formats::MapFormatInfo& info = formats::MapFormatOf(c.format);
        SCOPED_TRACE(std::string(info.name) + " entry " + std::to_string(c.entry[0]) + " " +
                     std::to_string(c.entry.back()));
        // A gbc entry is split over the two ranges at the same index; the entries of the other
        // formats lie whole in the first one, whether they are one byte or two.
        const bool twoRanges = c.format == MapFormat::Gbc;
        Bytes bytes(formats::MapRangeBytes(c.format, info.width, info.height), 0);
        Bytes attributes(formats::MapAttributeBytes(c.format, info.width, info.height), 0);
        if (twoRanges) {
            bytes[0] = c.entry[0];
            attributes[0] = c.entry[1];
        } else {
            std::copy(c.entry.begin(), c.entry.end(), bytes.begin());
        }
        const std::vector<MapCell> cells = formats::DecodeMap(c.format, bytes, info.width, info.height, attributes);
        EXPECT_EQ(cells[0], c.cell);
        // The neighbour shows that the entry did not spill into the next cell. Its bytes are zero,
        // which is the default cell in each format here but gb-signed, where byte 0 names tile
        // 256.
        EXPECT_EQ(cells[1], c.format == MapFormat::GbSigned ? MapCell{256} : MapCell{});  // zero bytes
        EXPECT_EQ(formats::WhyCellRefused(c.format, c.cell), std::nullopt);

        // The whole ranges are compared afterwards, not just the first entry, so the encoder has
        // to replace every inverted bit, those of the empty cells included.
        Bytes written = Flipped(bytes), writtenAttributes = Flipped(attributes);
        formats::EncodeMap(c.format, cells, info.width, info.height, written, writtenAttributes);
        EXPECT_EQ(written, bytes);
        EXPECT_EQ(writtenAttributes, attributes);
    }
}

// Cell (x, y) of a snes or gba map lies in the 32x32 block the hardware
// takes for it: its entry's place counted by hand.
TEST(MapFormats, ScreenBlocksLieInTheHardwaresOrder)
{
    // A block is 32 * 32 entries of two bytes, 2048 bytes, and blocks follow each other left to
    // right, then down. So the second block is the right one in a 64x32 map but the bottom one in
    // a 32x64 map. Cell (33, 40) of 64x64 is in block 3, from byte 6144, at its own place (1, 8).
    const struct {
        int width, height, x, y;
        std::size_t at;
    } cases[] = {
        {32, 32, 5, 3, (3 * 32 + 5) * 2},
        {64, 32, 31, 0, 62},
        {64, 32, 32, 0, 2048},                       // the right block
        {64, 32, 40, 10, 2048 + (10 * 32 + 8) * 2},
        {32, 64, 0, 32, 2048},                       // the bottom block
        {32, 64, 31, 63, 2048 + (31 * 32 + 31) * 2},
        {64, 64, 32, 0, 2048},                       // top-right
        {64, 64, 5, 33, 4096 + (1 * 32 + 5) * 2},    // bottom-left
        {64, 64, 33, 40, 6144 + (8 * 32 + 1) * 2},   // bottom-right
        {64, 64, 63, 63, 8190},
    };
    for (const MapFormat format : {MapFormat::Snes, MapFormat::Gba})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(formats::MapFormatOf(format).name) + " " + std::to_string(c.width) + "x" +
                         std::to_string(c.height) + " cell " + std::to_string(c.x) + "," + std::to_string(c.y));
            Bytes bytes(formats::MapRangeBytes(format, c.width, c.height), 0);
            // Low byte first, this is the entry 0x012A. It uses only tile bits, which snes and gba
            // place alike, so one table of places serves both formats.
            bytes[c.at] = 0x2A;  // tile 0x12A, nothing else
            bytes[c.at + 1] = 0x01;
            std::vector<MapCell> expected(static_cast<std::size_t>(c.width * c.height));
            // Exactly one cell differs from the default. Comparing the whole map therefore finds
            // an entry that was read at the wrong place as well as one that was read twice.
            expected[static_cast<std::size_t>(c.y * c.width + c.x)].tile = 0x12A;
            EXPECT_EQ(formats::DecodeMap(format, bytes, c.width, c.height), expected);

            // A buffer of zeros is enough here because the other cells encode as zero; what is
            // tested is the place of the entry, not its bits.
            Bytes written(bytes.size(), 0);
            formats::EncodeMap(format, expected, c.width, c.height, written);
            EXPECT_EQ(written, bytes);
        }
}

// The palette rows of a nes screen worked out from the attribute bytes: byte
// i covers the 4x4 cells from (i % 8 * 4, i / 8 * 4), its bit pairs the 2x2
// areas top-left, top-right, bottom-left, bottom-right; rows past 29 are
// none of the screen's.
std::vector<MapCell> NesScreenCells(const Bytes& screen)
{
    // Serves as a second reading of the layout, independent of DecodeMap, so that random screens
    // can be checked and not only entries worked out by hand.
    std::vector<MapCell> cells(32 * 30);
    for (int i = 0; i < 960; ++i) cells[static_cast<std::size_t>(i)].tile = screen[static_cast<std::size_t>(i)];
    for (int i = 0; i < 64; ++i)
        for (int quarter = 0; quarter < 4; ++quarter)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // For i = 9 the block starts at cell (4, 4); quarter 3 adds 2 both ways and is
                    // shifted down by 6, so the top two bits of byte 9 give the row of cells (6,
                    // 6) to (7, 7).
                    const int x = i % 8 * 4 + quarter % 2 * 2 + dx, y = i / 8 * 4 + quarter / 2 * 2 + dy;
                    // The last eight attribute bytes also cover rows 30 and 31. Without this check
                    // their lower quarters would be written past the 960 cells of the vector.
                    if (y < 30)
                        cells[static_cast<std::size_t>(y * 32 + x)].row =
                            (screen[static_cast<std::size_t>(960 + i)] >> (2 * quarter)) & 3;
                }
    return cells;
}

TEST(MapFormats, NesAttributesGiveEachAreaItsRow)
{
    // A fixed seed gives the same screen on each run. The bytes set below then pin the places
    // whose rows are listed by hand, while the rest stays random for the comparison with
    // NesScreenCells.
    std::mt19937 random(1);
    Bytes screen = RandomBytes(random, 1024);
    screen[960] = 0xE4;       // 3 2 1 0 from bottom-right to top-left
    screen[960 + 9] = 0x1B;   // cells 4-7, 4-7: 0 1 2 3
    screen[960 + 56] = 0xB6;  // cells 0-3, 28-29: top-left 2, top-right 1; 0xB0 no cell's
    screen[960 + 63] = 0x0F;  // cells 28-31, 28-29: row 3
    // The last name byte, right before the attributes start at 960: it belongs to cell (31, 29)
    // and would show a boundary that is off by one.
    screen[959] = 0xAB;
    const std::vector<MapCell> cells = formats::DecodeMap(MapFormat::Nes, screen, 32, 30);
    EXPECT_EQ(cells, NesScreenCells(screen));

    const struct {
        int x, y, row;
    } rows[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {0, 2, 2}, {1, 3, 2}, {2, 2, 3}, {3, 3, 3},
                {4, 4, 3}, {6, 5, 2}, {5, 6, 1}, {7, 7, 0}, {0, 28, 2}, {1, 29, 2}, {3, 29, 1}, {31, 29, 3}};
    // These rows are written out by hand, so a mistake that DecodeMap and NesScreenCells had in
    // common would still be found. Cell (2, 0), for example, takes bits 2-3 of 0xE4, which are 01.
    for (const auto& r : rows) EXPECT_EQ(cells[static_cast<std::size_t>(r.y * 32 + r.x)].row, r.row) << r.x << "," << r.y;
    EXPECT_EQ(cells[959].tile, 0xAB);

    // Written back over the other bits: every byte comes back but for the
    // bits below row 29, which belong to no cell and stay.
    Bytes written = Flipped(screen);
    formats::EncodeMap(MapFormat::Nes, cells, 32, 30, written);
    Bytes expected = screen;
    for (int i = 1016; i < 1024; ++i)
        expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((screen[static_cast<std::size_t>(i)] & 0x0F) |
                                                                         (written[static_cast<std::size_t>(i)] & 0xF0));
    EXPECT_EQ(written, expected);
}

// An area takes the row of its top-left cell; the others' play no part.
TEST(MapFormats, NesAreasAreWrittenFromTheirTopLeftCell)
{
    std::vector<MapCell> cells(32 * 30);
    // Returns a reference, so the lines below can assign to a cell by its column and row.
    const auto cell = [&cells](int x, int y) -> MapCell& { return cells[static_cast<std::size_t>(y * 32 + x)]; };
    cell(2, 0).row = 1;   // the top-right area of byte 0
    cell(3, 1).row = 3;   // not its top-left cell
    cell(0, 1).row = 2;   // nor this one of the top-left area
    // Byte 56 covers rows 28 to 31, of which only 28 and 29 exist, so only its two upper areas can
    // be set from cells.
    cell(0, 28).row = 2;  // byte 56, top-left
    cell(2, 28).row = 3;  // byte 56, top-right
    cell(1, 29).row = 1;
    Bytes bytes(1024, 0);
    // The low half must be replaced and the high half, which no cell owns, must survive.
    bytes[960 + 56] = 0xA5;
    formats::EncodeMap(MapFormat::Nes, cells, 32, 30, bytes);
    // Only row 1 of cell (2, 0) counts, shifted by 2 for the top-right area: 1 << 2 = 0x04. Had
    // the encoder also looked at cell (3, 1) or (0, 1), further bits would be set.
    EXPECT_EQ(bytes[960], 0x04);
    // Rows 2 and 3 give 2 | 3 << 2 = 0x0E in the low half, and the 0xA0 that was there stays above
    // it.
    EXPECT_EQ(bytes[960 + 56], 0xAE);
    for (int i = 1; i < 56; ++i) EXPECT_EQ(bytes[static_cast<std::size_t>(960 + i)], 0) << i;

    // The result is an index into the whole map: column and row are rounded down to even numbers,
    // then row * width + column. Cell (3, 1) becomes (2, 0), which is index 2. Screens have an
    // even width and height, so an area never reaches across two of them, and cell (33, 31) of a
    // map 64 wide rounds to (32, 30).
    EXPECT_EQ(formats::NesAreaCell(32, 3, 1), 2u);
    EXPECT_EQ(formats::NesAreaCell(32, 0, 29), 28u * 32);
    EXPECT_EQ(formats::NesAreaCell(64, 33, 31), 30u * 64 + 32);
    EXPECT_EQ(formats::NesAreaCell(64, 40, 35), 34u * 64 + 40);
}

// A map of several screens: screens of 1024 bytes left to right, then top
// to bottom; each cell's name byte and attribute bits counted by hand.
TEST(MapFormats, NesScreensFollowEachOther)
{
    // Worked out for cell (40, 35): column 40 is in the right half and row 35 in the lower, so it
    // is screen 3 and there cell (8, 5). Its attribute byte is 5 / 4 * 8 + 8 / 4 = 10, and (8, 5)
    // lies in the top-left area of that byte, so the shift is 0.
    const struct {
        int x, y;
        std::size_t name, attribute;
        int shift;
    } cases[] = {
        {40, 35, 3 * 1024 + 5 * 32 + 8, 3 * 1024 + 960 + 8 + 2, 0},  // screen 3, its cell (8, 5)
        {33, 2, 1024 + 2 * 32 + 1, 1024 + 960, 4},                   // screen 1, its cell (1, 2)
        {5, 31, 2 * 1024 + 32 + 5, 2 * 1024 + 960 + 1, 0},           // screen 2, its cell (5, 1)
        {63, 59, 3 * 1024 + 959, 3 * 1024 + 960 + 63, 2},            // screen 3, its last cell
    };
    Bytes bytes(4 * 1024, 0);
    std::vector<MapCell> expected(64 * 60);
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Each case has a tile number of its own, so two screens read in the wrong order cannot
        // pass for each other.
        bytes[c.name] = static_cast<std::uint8_t>(0x40 + n);
        bytes[c.attribute] = static_cast<std::uint8_t>(bytes[c.attribute] | n % 4 << c.shift);
        expected[static_cast<std::size_t>(c.y * 64 + c.x)].tile = 0x40 + n;
        // One pair of attribute bits gives its row to all four cells of the area, though only one
        // of them has a name byte set. For cell (40, 35) that is columns 40-41 and rows 34-35.
        for (int y = c.y / 2 * 2; y < c.y / 2 * 2 + 2; ++y)
            for (int x = c.x / 2 * 2; x < c.x / 2 * 2 + 2; ++x) expected[static_cast<std::size_t>(y * 64 + x)].row = n % 4;
    }
    EXPECT_EQ(formats::DecodeMap(MapFormat::Nes, bytes, 64, 60), expected);
    Bytes written(bytes.size(), 0);
    formats::EncodeMap(MapFormat::Nes, expected, 64, 60, written);
    EXPECT_EQ(written, bytes);
}

TEST(MapFormats, SizesAreRefusedWithAReason)
{
    // The general limit of 256 is told before a format's own rule: 288x30 would be nine whole nes
    // screens across, yet the reason given is the limit. Genesis takes any size within the limit,
    // though its usual one is 64x32.
    const struct {
        MapFormat format;
        int width, height;
        const char* why;  // nullptr: taken
    } cases[] = {
        {MapFormat::Index8, 1, 1, nullptr},
        {MapFormat::Index8, 256, 256, nullptr},
        {MapFormat::Genesis, 100, 3, nullptr},
        {MapFormat::Index16, 0, 5, "a map is 1 to 256 cells wide and high, not 0x5"},
        {MapFormat::Gbc, 257, 1, "a map is 1 to 256 cells wide and high, not 257x1"},
        {MapFormat::Sms, 32, -28, "a map is 1 to 256 cells wide and high, not 32x-28"},
        {MapFormat::Nes, 64, 30, nullptr},
        {MapFormat::Nes, 32, 240, nullptr},
        {MapFormat::Nes, 32, 32, "a nes map is whole screens of 32x30 cells, not 32x32"},
        {MapFormat::Nes, 48, 30, "a nes map is whole screens of 32x30 cells, not 48x30"},
        {MapFormat::Nes, 288, 30, "a map is 1 to 256 cells wide and high, not 288x30"},
        {MapFormat::Snes, 64, 32, nullptr},
        {MapFormat::Snes, 32, 64, nullptr},
        {MapFormat::Gba, 64, 64, nullptr},
        {MapFormat::Snes, 32, 30, "a snes map is 32 or 64 cells wide and high (blocks of 32x32), not 32x30"},
        {MapFormat::Gba, 128, 32, "a gba map is 32 or 64 cells wide and high (blocks of 32x32), not 128x32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(formats::MapFormatOf(c.format).name) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const std::optional<std::string> why = formats::WhyMapSizeRefused(c.format, c.width, c.height);
        // A null reason becomes an empty optional, so one comparison covers the sizes that are
        // taken and those that are refused, with the exact wording of the reason.
        EXPECT_EQ(why, c.why ? std::optional<std::string>(c.why) : std::nullopt);
        if (!c.why) continue;
        EXPECT_THROW(formats::MapRangeBytes(c.format, c.width, c.height), std::invalid_argument);
        // 131072 bytes are what 256x256 cells of two bytes take, the largest map there is. The
        // range is thus never too short for a size within the limit, and the exception can only
        // speak of the size itself.
        Bytes bytes(1 << 17);
        try {
            formats::DecodeMap(c.format, bytes, c.width, c.height, bytes);
            ADD_FAILURE() << "decoded";
        } catch (const std::invalid_argument& e) {
            // The decoder must give the same reason as WhyMapSizeRefused, with its own name in
            // front, so the two cannot drift apart unnoticed.
            EXPECT_EQ(e.what(), "DecodeMap: " + *why);
        }
    }
}

TEST(MapFormats, CellsAreRefusedWithAReason)
{
    // Fields left out of a cell keep their defaults, so a refused cell breaks one rule only and
    // the reason expected is clear. The limits come in pairs, the last value taken and the first
    // refused; gbc has a gap as well, from 256 to 383, whose two ends are both tried.
    const struct {
        MapFormat format;
        MapCell cell;
        const char* why;  // nullptr: taken
    } cases[] = {
        {MapFormat::Index8, {255}, nullptr},
        {MapFormat::Index8, {256}, "tile 256: index8 names tiles 0-255"},
        {MapFormat::Index8, {-1}, "tile -1: index8 names tiles 0-255"},
        {MapFormat::Index16, {65535}, nullptr},
        {MapFormat::Index16, {65536}, "tile 65536: index16 names tiles 0-65535"},
        {MapFormat::GbSigned, {128}, nullptr},
        {MapFormat::GbSigned, {383}, nullptr},
        {MapFormat::GbSigned, {127}, "tile 127: gb-signed names tiles 128-383"},
        {MapFormat::GbSigned, {384}, "tile 384: gb-signed names tiles 128-383"},
        {MapFormat::Gbc, {255, 7, true, true, true}, nullptr},
        {MapFormat::Gbc, {384}, nullptr},
        {MapFormat::Gbc, {639}, nullptr},
        {MapFormat::Gbc, {256}, "tile 256: gbc names tiles 0-255 and 384-639"},
        {MapFormat::Gbc, {383}, "tile 383: gbc names tiles 0-255 and 384-639"},
        {MapFormat::Gbc, {640}, "tile 640: gbc names tiles 0-255 and 384-639"},
        {MapFormat::Gbc, {0, 8}, "palette row 8: gbc has rows 0-7"},
        {MapFormat::Gb, {0, 1}, "palette row 1: gb names no palette row"},
        {MapFormat::Nes, {0, 3}, nullptr},
        {MapFormat::Nes, {0, 4}, "palette row 4: nes has rows 0-3"},
        {MapFormat::Nes, {0, -1}, "palette row -1: nes has rows 0-3"},
        {MapFormat::Nes, {0, 0, true}, "nes has no flips"},
        {MapFormat::Nes, {0, 0, false, false, true}, "nes has no priority bit"},
        {MapFormat::Snes, {1023, 7, true, true, true}, nullptr},
        {MapFormat::Snes, {1024}, "tile 1024: snes names tiles 0-1023"},
        {MapFormat::Snes, {0, 8}, "palette row 8: snes has rows 0-7"},
        {MapFormat::Gba, {1023, 15, true, true}, nullptr},
        {MapFormat::Gba, {0, 0, false, false, true}, "gba has no priority bit"},
        {MapFormat::Genesis, {2047, 3, true, true, true}, nullptr},
        {MapFormat::Genesis, {2048}, "tile 2048: genesis names tiles 0-2047"},
        {MapFormat::Genesis, {0, 4}, "palette row 4: genesis has rows 0-3"},
        {MapFormat::Sms, {511, 1, true, true, true, 0xE000}, nullptr},
        {MapFormat::Sms, {512}, "tile 512: sms names tiles 0-511"},
        {MapFormat::Sms, {0, 2}, "palette row 2: sms has rows 0-1"},
        {MapFormat::Pce, {4095, 15}, nullptr},
        {MapFormat::Pce, {0, 0, false, true}, "pce has no flips"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(formats::MapFormatOf(c.format).name) + " tile " + std::to_string(c.cell.tile));
        const std::optional<std::string> why = formats::WhyCellRefused(c.format, c.cell);
        EXPECT_EQ(why, c.why ? std::optional<std::string>(c.why) : std::nullopt);
        if (!c.why) continue;
        // Refused before any byte is written, with the cell's place.
        const formats::MapFormatInfo& info = formats::MapFormatOf(c.format);
        // The other cells need a tile that the format takes. For gb-signed tile 0 is out of range,
        // so a map of default cells would already be refused at cell (0, 0) and the message would
        // name the wrong place.
        std::vector<MapCell> cells(static_cast<std::size_t>(info.width * info.height),
                                   MapCell{info.lowestTile});
        // Index width + 3 is cell (3, 1). A full row of good cells comes before it, so an encoder
        // that checked each cell just before writing it would already have changed bytes by then.
        cells[static_cast<std::size_t>(info.width + 3)] = c.cell;
        Bytes bytes(formats::MapRangeBytes(c.format, info.width, info.height), 0x77);
        Bytes attributes(formats::MapAttributeBytes(c.format, info.width, info.height), 0x77);
        try {
            formats::EncodeMap(c.format, cells, info.width, info.height, bytes, attributes);
            ADD_FAILURE() << "encoded";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), "EncodeMap: cell (3, 1): " + *why);
        }
        // The filler 0x77 must be intact in both ranges: a map with one bad cell is refused as a
        // whole, never written in part.
        EXPECT_EQ(bytes, Bytes(bytes.size(), 0x77));
        EXPECT_EQ(attributes, Bytes(attributes.size(), 0x77));
    }
}

// Ranges shorter than the map takes, and cells that are not the map's.
TEST(MapFormats, ShortRangesAndWrongCellCountsAreRefused)
{
    // Longer than the maps below need, so that only the range cut short on purpose can be the
    // cause of a refusal.
    Bytes bytes(4096, 0x55);
    const std::vector<MapCell> cells(32 * 32);
    // Runs the call and compares the full message, numbers included. A call that returns normally
    // is recorded as a failure, and the checks after it still run.
    const auto refused = [](auto run, const std::string& message) {
        try {
            run();
            ADD_FAILURE() << "taken: " << message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    refused([&] { formats::DecodeMap(MapFormat::Snes, std::span(bytes).first(2047), 32, 32); },
            "DecodeMap: 32x32 cells of snes take 2048 bytes, but 2047 are given");
    refused([&] { formats::DecodeMap(MapFormat::Nes, std::span(bytes).first(1023), 32, 30); },
            "DecodeMap: 32x30 cells of nes take 1024 bytes, but 1023 are given");
    // The attribute range is left out, which counts as zero bytes given, and gbc cannot be read
    // without one.
    refused([&] { formats::DecodeMap(MapFormat::Gbc, bytes, 32, 32); },
            "DecodeMap: 32x32 cells of gbc take 1024 attribute bytes, but 0 are given");
    // The same buffer serves as both ranges. That they overlap does not matter, as the call must
    // be refused before it writes.
    refused([&] { formats::EncodeMap(MapFormat::Gbc, cells, 32, 32, bytes, std::span(bytes).first(1000)); },
            "EncodeMap: 32x32 cells of gbc take 1024 attribute bytes, but 1000 are given");
    refused([&] { formats::EncodeMap(MapFormat::Index8, std::span(cells).first(1023), 32, 32, bytes); },
            "EncodeMap: 1023 cells for a 32x32 map of 1024");
    // Neither of the refused EncodeMap calls may have touched the buffer they were given.
    EXPECT_EQ(bytes, Bytes(4096, 0x55));
}

// One parameter of the round trip: a format with a size that it takes, since MapRangeBytes throws
// for a size that is refused.
struct RandomMap {
    MapFormat format;
    int width, height;
};

// GoogleTest prints the parameter of a failed test through this; it has to share the namespace of
// RandomMap to be found.
void PrintTo(const RandomMap& map, std::ostream* os)
{
    *os << formats::MapFormatOf(map.format).name << " " << map.width << "x" << map.height;
}

// Holds no state of its own: each map in the list at the end runs the test once, through GetParam.
class MapRoundTrip : public ::testing::TestWithParam<RandomMap> {};

// Draws only cells that the format can hold, so that EncodeMap takes them and DecodeMap can give
// back each field unchanged.
MapCell RandomCell(std::mt19937& random, MapFormat format)
{
    const formats::MapFormatInfo& info = formats::MapFormatOf(format);
    MapCell cell;
    // The gbc tiles are two runs with a gap between them. A draw inside the gap, such as 300, is
    // thrown away and repeated, which keeps the tiles of both runs equally likely.
    do {
        cell.tile = std::uniform_int_distribution<int>(info.lowestTile, info.highestTile)(random);
    } while (format == MapFormat::Gbc && cell.tile >= 256 && cell.tile < 384);
    // Needs info.rows to be at least 1, also for a format that names no palette row: the
    // distribution requires its upper bound not to be below the lower one.
    cell.row = std::uniform_int_distribution<int>(0, info.rows - 1)(random);
    // For a format without flips the flag stays false, as a set one would be refused; the same
    // goes for the priority below.
    cell.hflip = info.flips && random() % 2;
    cell.vflip = info.flips && random() % 2;
    cell.priority = info.priority && random() % 2;
    cell.kept = static_cast<std::uint16_t>(random() & KeptBits(format));
    return cell;
}

// The nes attribute bits below row 29 of each screen, which no cell owns.
bool NoCellsBit(MapFormat format, std::size_t at, int bit)
{
    // Bytes 1016 to 1023 of a screen are its attribute bytes 56 to 63, and bits 4-7 are their two
    // lower areas. The remainder by 1024 finds them in each screen: byte 2040 is byte 1016 of the
    // second one.
    return format == MapFormat::Nes && at % 1024 >= 1016 && bit >= 4;
}

// Random cells written over random bytes read back as they were (nes: each
// area's row its top-left cell's), and nothing past the ranges or of no
// cell changes; random bytes read and written back over their opposite come
// back but for the bits of no cell, which keep the opposite.
TEST_P(MapRoundTrip, CellsAndBytesComeBack)
{
    const auto [format, width, height] = GetParam();
    // The seed depends only on the format and the size, so a failure comes back on the next run
    // with the same cells and bytes.
    std::mt19937 random(static_cast<unsigned>(format) * 1000 + static_cast<unsigned>(width + height));
    const std::size_t range = formats::MapRangeBytes(format, width, height);
    const std::size_t attributeRange = formats::MapAttributeBytes(format, width, height);

    std::vector<MapCell> cells(static_cast<std::size_t>(width * height));
    for (auto& cell : cells) cell = RandomCell(random, format);
    std::vector<MapCell> expected = cells;
    // The encoder stores one row for each 2x2 area, so the rows drawn for the other three cells
    // are lost. Cell (3, 5) is expected to read back with the row of cell (2, 4).
    if (format == MapFormat::Nes)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                expected[static_cast<std::size_t>(y * width + x)].row =
                    cells[static_cast<std::size_t>(y / 2 * 2 * width + x / 2 * 2)].row;
    // The 16 bytes beyond each range are a guard that shows writes past the end. A format without
    // attributes has a range of zero bytes and the guard alone.
    const Bytes before = RandomBytes(random, range + 16), attributesBefore = RandomBytes(random, attributeRange + 16);
    Bytes bytes = before, attributes = attributesBefore;
    formats::EncodeMap(format, cells, width, height, std::span(bytes).first(range),
                       std::span(attributes).first(attributeRange));
    // The buffers are handed over with their guard bytes, so this also shows that a range longer
    // than the map needs is taken and its extra bytes ignored.
    EXPECT_EQ(formats::DecodeMap(format, bytes, width, height, attributes), expected);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            if (i >= range || NoCellsBit(format, i, bit)) {
                ASSERT_EQ(bytes[i] >> bit & 1, before[i] >> bit & 1) << "byte " << i << " bit " << bit;
            }
        }
    for (std::size_t i = attributeRange; i < attributes.size(); ++i) ASSERT_EQ(attributes[i], attributesBefore[i]) << i;

    // Now the other way round: any bytes at all must decode to cells that EncodeMap takes. Bits
    // that no field uses have to travel in the kept member, or they would be missing when written
    // back.
    const std::vector<MapCell> read = formats::DecodeMap(format, before, width, height, attributesBefore);
    Bytes written = Flipped(before), writtenAttributes = Flipped(attributesBefore);
    formats::EncodeMap(format, read, width, height, written, writtenAttributes);
    for (std::size_t i = 0; i < written.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            const bool fromCell = i < range && !NoCellsBit(format, i, bit);
            // Both sides come down to a single bit. ~before[i] is a negative int, but after the
            // shift and & 1 only the inverted bit is left, so no cast is needed here.
            ASSERT_EQ(written[i] >> bit & 1, (fromCell ? before[i] : ~before[i]) >> bit & 1) << "byte " << i << " bit " << bit;
        }
    // Whole bytes are compared here, so the cast matters: ~0x0F as an int is -16 and would never
    // equal the byte 0xF0.
    for (std::size_t i = 0; i < writtenAttributes.size(); ++i)
        ASSERT_EQ(writtenAttributes[i], i < attributeRange ? attributesBefore[i] : static_cast<std::uint8_t>(~attributesBefore[i]))
            << i;
}

// The sizes are chosen for their shape: odd and small ones where any size is taken, one and
// several nes screens, the wide, the tall and the square order of blocks, and 256x256, the largest
// map allowed.
INSTANTIATE_TEST_SUITE_P(Maps, MapRoundTrip,
                         ::testing::Values(RandomMap{MapFormat::Index8, 7, 3}, RandomMap{MapFormat::Index16, 32, 32},
                                           RandomMap{MapFormat::Nes, 32, 30}, RandomMap{MapFormat::Nes, 96, 60},
                                           RandomMap{MapFormat::Gb, 20, 18}, RandomMap{MapFormat::GbSigned, 32, 32},
                                           RandomMap{MapFormat::Gbc, 21, 19}, RandomMap{MapFormat::Snes, 64, 32},
                                           RandomMap{MapFormat::Snes, 32, 64}, RandomMap{MapFormat::Gba, 64, 64},
                                           RandomMap{MapFormat::Gba, 32, 32}, RandomMap{MapFormat::Genesis, 64, 32},
                                           RandomMap{MapFormat::Genesis, 100, 3}, RandomMap{MapFormat::Sms, 32, 28},
                                           RandomMap{MapFormat::Pce, 256, 256}),
                         [](const ::testing::TestParamInfo<RandomMap>& info) {
                             // Test names must be unique within the suite, so the size is part of
                             // them: nes, snes, gba and genesis each occur twice.
                             std::string name = std::string(formats::MapFormatOf(info.param.format).name) + "_" +
                                                std::to_string(info.param.width) + "x" +
                                                std::to_string(info.param.height);
                             // GoogleTest takes only letters, digits and underscores in a name, so
                             // "gb-signed_32x32" becomes "gb_signed_32x32". The cast is there
                             // because std::isalnum is undefined for negative values, which a
                             // plain char can have.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
