// Where tiles of a file go in a bank: every shape of sprite against places
// laid out here sprite by sprite, the names the arrangements take and
// refuse, and decoding and encoding against the bit-by-bit reference.

#include "formats/TileArrangement.h"
#include "TileReference.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using formats::TileArrangement;
using namespace tilereference;

// The bank tiles (column, row) that tiles 0, 1, ... of a file fill: sprites
// of width x height tiles laid down whole, left to right while a whole one
// fits in the 16 columns, rows of them down while one fits in the 16 rows;
// in each, its tiles along its rows or, with `columns`, down its columns.
std::vector<std::pair<int, int>> LaidOut(int width, int height, bool columns)
{
    std::vector<std::pair<int, int>> places;
    for (int top = 0; top + height <= 16; top += height)
        for (int left = 0; left + width <= 16; left += width) {
            if (columns) {
                for (int x = 0; x < width; ++x)
                    for (int y = 0; y < height; ++y) places.push_back({left + x, top + y});
            } else {
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) places.push_back({left + x, top + y});
            }
        }
    return places;
}

struct Shape {
    const char* name;  // as a user might type it
    int width;
    int height;
    bool columns;
    int tiles;       // the tiles a bank takes, counted by hand
    const char* as;  // the name it is shown by
};

void PrintTo(const Shape& shape, std::ostream* os)
{
    *os << shape.name;
}

const Shape kShapes[] = {
    {"rows", 1, 1, false, 256, "rows"},
    {"8x16", 1, 2, false, 256, "8x16"},
    {"16X16", 2, 2, false, 256, "16x16"},
    {"sprite:1x1", 1, 1, false, 256, "rows"},
    {"sprite:1x2", 1, 2, false, 256, "8x16"},
    {"sprite:2x2", 2, 2, false, 256, "16x16"},
    {"sprite:1x2:columns", 1, 2, true, 256, "8x16"},
    {"sprite:3x1:columns", 3, 1, true, 240, "sprite:3x1"},
    {"sprite:4x1", 4, 1, false, 256, "sprite:4x1"},
    {"sprite:2x2:columns", 2, 2, true, 256, "sprite:2x2:columns"},
    {"sprite:3x2", 3, 2, false, 240, "sprite:3x2"},
    {"Sprite:3X2:Columns", 3, 2, true, 240, "sprite:3x2:columns"},
    {"sprite:8x8", 8, 8, false, 256, "sprite:8x8"},
    {"sprite:5x3:columns", 5, 3, true, 225, "sprite:5x3:columns"},
    {"sprite:7x5", 7, 5, false, 210, "sprite:7x5"},
    {"sprite:6x7:columns", 6, 7, true, 168, "sprite:6x7:columns"},
    {"sprite:1x8", 1, 8, false, 256, "sprite:1x8"},
};

class Arrangement : public ::testing::TestWithParam<Shape> {};

// Tile n of the file goes where the n-th place laid out is; no other bank
// tile takes a tile of the file.
TEST_P(Arrangement, PlacesEachTileWhereItsSpriteHoldsIt)
{
    const Shape& shape = GetParam();
    const std::optional<TileArrangement> arrangement = formats::TileArrangementFromName(shape.name);
    ASSERT_TRUE(arrangement);
    EXPECT_EQ(formats::ArrangementName(*arrangement), std::string(shape.as));
    const auto places = LaidOut(shape.width, shape.height, shape.columns);
    ASSERT_EQ(static_cast<int>(places.size()), shape.tiles);
    EXPECT_EQ(arrangement->bankTiles(), shape.tiles);
    std::set<int> taken;
    for (int n = 0; n < shape.tiles; ++n) {
        const auto [column, row] = places[static_cast<std::size_t>(n)];
        ASSERT_EQ(formats::BankTileOf(*arrangement, n), column + 16 * row) << "tile " << n;
        taken.insert(column + 16 * row);
    }
    for (int bankTile = 0; bankTile < 256; ++bankTile) {
        const std::optional<int> n = formats::FileTileAt(*arrangement, bankTile);
        if (!taken.count(bankTile)) {
            EXPECT_FALSE(n) << "bank tile " << bankTile;
            continue;
        }
        ASSERT_TRUE(n) << "bank tile " << bankTile;
        EXPECT_EQ(formats::BankTileOf(*arrangement, *n), bankTile);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Arrangement, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Every arrangement is listed once under its name, which reads back as it,
// and its number gives it back; every shape reads as one of them.
TEST(Arrangements, EachIsListedOnceByANameAndNumberThatGiveItBack)
{
    std::set<int> codes;
    std::set<std::string> names;
    for (const formats::TileArrangementInfo& info : formats::AllTileArrangements()) {
        SCOPED_TRACE(info.name);
        EXPECT_EQ(formats::TileArrangementFromName(info.name), info.arrangement);
        EXPECT_EQ(formats::ArrangementName(info.arrangement), std::string(info.name));
        EXPECT_TRUE(names.insert(info.name).second);
        const int code = static_cast<int>(info.arrangement);
        EXPECT_TRUE(codes.insert(code).second);
        EXPECT_EQ(static_cast<TileArrangement>(code), info.arrangement);
        EXPECT_EQ(TileArrangement::FromCode(code), info.arrangement);
    }
    for (int width = 1; width <= 8; ++width)
        for (int height = 1; height <= 8; ++height)
            for (const char* order : {"", ":columns"}) {
                const std::string name = "sprite:" + std::to_string(width) + "x" + std::to_string(height) + order;
                const std::optional<TileArrangement> arrangement = formats::TileArrangementFromName(name);
                ASSERT_TRUE(arrangement) << name;
                EXPECT_TRUE(codes.count(static_cast<int>(*arrangement))) << name;
                EXPECT_EQ(arrangement->width(), width);
                EXPECT_EQ(arrangement->height(), height);
            }
    // Sprites in rows of every shape, in columns those at least 2x2.
    EXPECT_EQ(formats::AllTileArrangements().size(), 64u + 49u);
    // The named ones keep the numbers they always had; a number of none is none.
    EXPECT_EQ(static_cast<int>(TileArrangement::Rows), 0);
    EXPECT_EQ(static_cast<int>(TileArrangement::Sprites8x16), 1);
    EXPECT_EQ(static_cast<int>(TileArrangement::Sprites16x16), 2);
    for (const int code : {-1, 3, 255, 256, 256 + 64 + 1, 384, 1000}) EXPECT_FALSE(TileArrangement::FromCode(code)) << code;
    EXPECT_EQ(static_cast<TileArrangement>(3), TileArrangement::Rows);
}

TEST(Arrangements, BadNamesAreRefusedWithTheirReason)
{
    const std::string forms = "(rows, 8x16, 16x16, sprite:WxH, sprite:WxH:columns)";
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"sprite:0x2", "arrangement sprite:0x2: a sprite is 1 to 8 tiles wide and 1 to 8 high"},
        {"sprite:9x1", "arrangement sprite:9x1: a sprite is 1 to 8 tiles wide and 1 to 8 high"},
        {"sprite:2x9:columns", "arrangement sprite:2x9:columns: a sprite is 1 to 8 tiles wide and 1 to 8 high"},
        {"sprite:100x2", "arrangement sprite:100x2: a sprite is 1 to 8 tiles wide and 1 to 8 high"},
        {"sprite:3x", "arrangement sprite:3x: sprite:WxH takes a width and a height in tiles, as sprite:3x2"},
        {"sprite:x2", "arrangement sprite:x2: sprite:WxH takes a width and a height in tiles, as sprite:3x2"},
        {"sprite:3", "arrangement sprite:3: sprite:WxH takes a width and a height in tiles, as sprite:3x2"},
        {"sprite:-1x2", "arrangement sprite:-1x2: sprite:WxH takes a width and a height in tiles, as sprite:3x2"},
        {"sprite: 3x2", "arrangement sprite: 3x2: sprite:WxH takes a width and a height in tiles, as sprite:3x2"},
        {"sprite:3x2:diagonal", "arrangement sprite:3x2:diagonal: only :columns may follow sprite:WxH"},
        {"sprite:3x2:", "arrangement sprite:3x2:: only :columns may follow sprite:WxH"},
        {"sprite:3x2:columns:rows", "arrangement sprite:3x2:columns:rows: only :columns may follow sprite:WxH"},
        {"sprites", "unknown arrangement sprites " + forms},
        {"sprite", "unknown arrangement sprite " + forms},
        {"", "unknown arrangement  " + forms},
        {"3x2", "unknown arrangement 3x2 " + forms},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(formats::TileArrangementFromName(c.name)) << c.name;
        EXPECT_EQ(formats::WhyNoArrangement(c.name, c.name), c.why);
    }
    EXPECT_EQ(formats::WhyNoArrangement("SPRITE:3x2:COLUMNS", "x"), "");
}

// Decoding puts the reference's tile n where the n-th place is laid out and
// 0 everywhere else; encoding writes the pixels of those places as the
// reference writes tile n.
TEST(Arrangements, DecodeAndEncodeMatchTheReferenceInTheirPlaces)
{
    const struct {
        TileLayout layout;
        Shape shape;
        int tiles;
    } cases[] = {
        {TileLayout::TwoBitPlanes, {"sprite:3x2", 3, 2, false, 240, ""}, 240},
        {TileLayout::FourBitRows, {"sprite:5x3:columns", 5, 3, true, 225, ""}, 100},
        {TileLayout::FourBitLowFirst, {"sprite:8x8", 8, 8, false, 256, ""}, 256},
        {TileLayout::ThreeBitRows, {"sprite:1x1", 1, 1, false, 256, ""}, 77},
        {TileLayout::OneBit, {"16x16", 2, 2, false, 256, ""}, 255},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape.name) + " " + formats::LayoutInfo(c.layout).name);
        const TileArrangement arrangement = *formats::TileArrangementFromName(c.shape.name);
        const auto places = LaidOut(c.shape.width, c.shape.height, c.shape.columns);
        const int bits = formats::LayoutInfo(c.layout).bits;
        const std::size_t size = formats::TileRangeBytes(c.layout, c.tiles);
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());

        // In each place the tile the reference reads; 0 elsewhere.
        Pixels decoded;
        decoded.fill(0xEE);
        formats::DecodeArrangedTiles(c.layout, arrangement, bytes, c.tiles, decoded.data(), kSide);
        Pixels inFile = ReferenceDecode(c.layout, bytes, c.tiles);
        Pixels expected{};
        for (int n = 0; n < c.tiles; ++n) {
            const auto [column, row] = places[static_cast<std::size_t>(n)];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) At(expected, column + 16 * row, x, y) = At(inFile, n, x, y);
        }
        EXPECT_EQ(decoded, expected);

        // Drawn over the whole bank: tile n of the file takes the n-th place's pixels.
        Pixels drawn = RandomPixels(random, bits);
        Bytes encoded = bytes;
        formats::EncodeArrangedTiles(c.layout, arrangement, drawn.data(), kSide, c.tiles, encoded);
        Pixels fileOrder{};
        for (int n = 0; n < c.tiles; ++n) {
            const auto [column, row] = places[static_cast<std::size_t>(n)];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) At(fileOrder, n, x, y) = At(drawn, column + 16 * row, x, y);
        }
        Bytes expectedBytes = bytes;
        ReferenceEncode(c.layout, fileOrder, c.tiles, expectedBytes);
        EXPECT_EQ(encoded, expectedBytes);
    }
}

}  // namespace
