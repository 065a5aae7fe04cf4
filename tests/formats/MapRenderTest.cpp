// Maps drawn as palette indices against a reference worked out here pixel by
// pixel from the rule: map tile N is tile N % 256 of bank first + N / 256, a
// cell mirrors its tile as its flips say, and a value v below the colours of
// a row becomes colours * row + v while a wider one stays v; a tile of a bank
// not given is 0. The banks lie in a wider sheet, as the editor's canvas
// holds them, and the picture in a wider buffer whose margin stays as it was.

#include "formats/MapRender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using formats::MapCell;

constexpr int kSheetWidth = 512;  // four banks side by side, as the editor's sheet
constexpr std::uint8_t kMargin = 0xA5;

// Banks 0 and 1 of a 512x128 sheet, their values in 0..2*colours-1 so that
// about half fit a row; `bankPointers` points at their top-left pixels.
struct Sheet {
    Sheet(int colours, unsigned seed)
    {
        std::mt19937 random(seed);
        for (auto& v : pixels) v = static_cast<std::uint8_t>(random() % static_cast<unsigned>(2 * colours));
        bankPointers = {pixels.data(), pixels.data() + 128};
    }
    std::uint8_t& At(int bank, int tile, int x, int y)
    {
        return pixels[static_cast<std::size_t>((8 * (tile / 16) + y) * kSheetWidth + 128 * bank + 8 * (tile % 16) + x)];
    }
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kSheetWidth * 128);
    std::vector<const std::uint8_t*> bankPointers;
};

// Pixel (px, py) of the map as the rule gives it.
int Expected(Sheet& sheet, const std::vector<MapCell>& cells, int width, int firstBank, int colours, int px, int py)
{
    const MapCell& cell = cells[static_cast<std::size_t>((py / 8) * width + px / 8)];
    const int bank = firstBank + cell.tile / 256;
    if (bank < 0 || bank >= 2) return 0;
    const int x = cell.hflip ? 7 - px % 8 : px % 8;
    const int y = cell.vflip ? 7 - py % 8 : py % 8;
    const int v = sheet.At(bank, cell.tile % 256, x, y);
    return v < colours ? colours * cell.row + v : v;
}

struct Drawn {
    std::vector<std::uint8_t> out;
    int stride;
};

Drawn Render(Sheet& sheet, const std::vector<MapCell>& cells, int width, int height, int firstBank, int colours)
{
    const int stride = 8 * width + 5;
    Drawn drawn{std::vector<std::uint8_t>(static_cast<std::size_t>(stride * 8 * height), kMargin), stride};
    formats::RenderMap(cells, width, height, {sheet.bankPointers, kSheetWidth}, firstBank, colours, drawn.out.data(),
                       stride);
    return drawn;
}

void ExpectAsTheRuleSays(Sheet& sheet, const std::vector<MapCell>& cells, int width, int height, int firstBank,
                         int colours)
{
    const Drawn drawn = Render(sheet, cells, width, height, firstBank, colours);
    for (int py = 0; py < 8 * height; ++py)
        for (int px = 0; px < drawn.stride; ++px) {
            const int got = drawn.out[static_cast<std::size_t>(py * drawn.stride + px)];
            const int wanted = px < 8 * width ? Expected(sheet, cells, width, firstBank, colours, px, py) : kMargin;
            ASSERT_EQ(got, wanted) << "pixel (" << px << ", " << py << ")";
        }
}

MapCell Cell(int tile, int row = 0, bool hflip = false, bool vflip = false)
{
    MapCell cell;
    cell.tile = tile;
    cell.row = row;
    cell.hflip = hflip;
    cell.vflip = vflip;
    return cell;
}

TEST(MapRender, DrawsEachCellAsTheRuleSays)
{
    const struct {
        const char* what;
        std::vector<MapCell> cells;  // one row of cells
        int firstBank;
        int colours;
    } cases[] = {
        {"row 0 keeps the values", {Cell(1), Cell(17), Cell(255)}, 0, 16},
        {"flips", {Cell(5), Cell(5, 0, true), Cell(5, 0, false, true), Cell(5, 0, true, true)}, 0, 16},
        {"rows of 16 colours", {Cell(7, 3), Cell(7, 15, true), Cell(7, 1, false, true)}, 0, 16},
        {"rows of 4 colours", {Cell(7, 1), Cell(7, 7, true, true), Cell(9, 3)}, 0, 4},
        {"tiles past bank 0, and of a bank not given", {Cell(256), Cell(300, 2), Cell(511), Cell(512), Cell(700, 1)}, 0, 16},
        {"a first bank", {Cell(0), Cell(200, 1, true), Cell(256), Cell(300)}, 1, 16},
        {"a first bank before the given ones", {Cell(0), Cell(256, 2), Cell(511, 0, true)}, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet(c.colours, 7);
        ExpectAsTheRuleSays(sheet, c.cells, static_cast<int>(c.cells.size()), 1, c.firstBank, c.colours);
    }
}

// A few pixels by hand, apart from the reference above: a value that fits
// moves into the row, a wider one stays, and a mirrored tile shows its
// right-hand pixel on the left.
TEST(MapRender, MovesFittingValuesIntoTheRow)
{
    Sheet sheet(16, 1);
    sheet.At(0, 7, 0, 0) = 5;
    sheet.At(0, 7, 1, 0) = 20;
    sheet.At(0, 7, 7, 0) = 15;
    sheet.At(1, 44, 0, 7) = 3;
    const std::vector<MapCell> cells{Cell(7, 3), Cell(7, 3, true), Cell(300, 2, false, true)};
    const Drawn drawn = Render(sheet, cells, 3, 1, 0, 16);
    EXPECT_EQ(drawn.out[0], 53);
    EXPECT_EQ(drawn.out[1], 20);
    EXPECT_EQ(drawn.out[8], 63);    // the mirrored cell's left pixel: the tile's (7, 0)
    EXPECT_EQ(drawn.out[16], 35);   // tile 300 is bank 1's tile 44, turned upside down: its (0, 7)
    const Drawn quarters = Render(sheet, {Cell(7, 3)}, 1, 1, 0, 4);
    EXPECT_EQ(quarters.out[0], 5);  // 5 does not fit a row of 4
}

// A whole map of random cells: every tile number up to past the banks,
// every flip and every row, in both widths of a row.
TEST(MapRender, RandomMapsAsTheRuleSays)
{
    std::mt19937 random(99);
    for (const int colours : {16, 4}) {
        SCOPED_TRACE(colours);
        Sheet sheet(colours, 5);
        std::vector<MapCell> cells(static_cast<std::size_t>(13 * 9));
        for (MapCell& cell : cells)
            cell = Cell(static_cast<int>(random() % 640), static_cast<int>(random() % (256u / static_cast<unsigned>(colours))),
                        random() % 2 == 0, random() % 2 == 0);
        ExpectAsTheRuleSays(sheet, cells, 13, 9, 0, colours);
    }
}

TEST(MapRender, RefusesWhatItCannotDraw)
{
    Sheet sheet(16, 3);
    std::vector<std::uint8_t> out(64 * 64);
    const std::vector<MapCell> four(4);
    const formats::MapRenderBanks banks{sheet.bankPointers, kSheetWidth};
    EXPECT_THROW(formats::RenderMap(four, 2, 1, banks, 0, 16, out.data(), 64), std::invalid_argument);
    EXPECT_THROW(formats::RenderMap(four, 2, 2, banks, 0, 12, out.data(), 64), std::invalid_argument);
    EXPECT_THROW(formats::RenderMap(four, 2, 2, banks, 0, 16, out.data(), 15), std::invalid_argument);
    EXPECT_THROW(formats::RenderMap(four, 2, 2, {sheet.bankPointers, 100}, 0, 16, out.data(), 64), std::invalid_argument);
    EXPECT_THROW(formats::RenderMap({}, 0, 0, banks, 0, 16, out.data(), 64), std::invalid_argument);
    EXPECT_NO_THROW(formats::RenderMap(four, 2, 2, banks, 0, 16, out.data(), 16));
}

}  // namespace
