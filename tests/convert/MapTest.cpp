// Tilemaps through the converter: pictures cut by png-to-map and drawn back
// by map-to-png index for index and colour for colour, in formats with flips
// and palette rows, without them, and with nes's 16x16 areas; flipped copies
// of a tile and copies under other rows kept as one tile, read here from the
// map's entries by the consoles' bit layouts; map-to-png's ranges at offsets
// of larger files; and what is refused, with nothing written.

#include "ConvertFixture.h"

#include "formats/CbbFormat.h"
#include "formats/TileLayouts.h"
#include "ReferenceFormats.h"

#include <QImage>

#include <array>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;  // pixels
    int height = 0;
    Bytes indices;
    std::vector<std::uint32_t> palette;
};

Bytes PngOf(const Picture& picture)
{
    PngSpec spec;
    spec.width = picture.width;
    spec.height = picture.height;
    spec.palette = picture.palette;
    spec.samples = picture.indices;
    return MakePng(spec);
}

// The picture as Qt reads it: its indices and its palette, 0x00BBGGRR.
Picture ReadPicture(const std::string& path)
{
    const QImage image(QString::fromStdString(path));
    Picture picture;
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    picture.width = image.width();
    picture.height = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) picture.indices.push_back(static_cast<std::uint8_t>(image.pixelIndex(x, y)));
    for (const QRgb c : image.colorTable())
        picture.palette.push_back(static_cast<std::uint32_t>(qRed(c)) | static_cast<std::uint32_t>(qGreen(c)) << 8 |
                                  static_cast<std::uint32_t>(qBlue(c)) << 16);
    return picture;
}

using Tile = std::array<std::uint8_t, 64>;

Tile RandomTile(std::mt19937& random, int values)
{
    Tile tile;
    for (auto& v : tile) v = static_cast<std::uint8_t>(random() % static_cast<unsigned>(values));
    return tile;
}

// Value (x, y) of a tile drawn mirrored as told.
int Value(const Tile& tile, int x, int y, bool hflip, bool vflip)
{
    return tile[static_cast<std::size_t>((vflip ? 7 - y : y) * 8 + (hflip ? 7 - x : x))];
}

// How a test picture is made: each cell one of `tiles` random tiles,
// mirrored at random where the format has flips, in a random palette row
// of `rows` rows of `colours` (a 16x16 area one row for nes); with one row,
// tile values are whole indices.
struct Shape {
    const char* format;
    int cellsWide;
    int cellsHigh;
    int rows;
    int colours;
    bool flips;
    int tiles;
    const char* layout = nullptr;  // the tiles as one file in this layout instead of CBB files
};

Picture MakePicture(std::mt19937& random, const Shape& shape)
{
    std::vector<Tile> tiles;
    for (int i = 0; i < shape.tiles; ++i) tiles.push_back(RandomTile(random, shape.rows > 1 ? shape.colours : 256));
    const bool areas = std::string(shape.format) == "nes";
    std::vector<int> rowOfCell(static_cast<std::size_t>(shape.cellsWide * shape.cellsHigh));
    Picture picture{8 * shape.cellsWide, 8 * shape.cellsHigh, {}, RandomFifteenBitColours(random, 256)};
    picture.indices.resize(static_cast<std::size_t>(picture.width * picture.height));
    for (int cy = 0; cy < shape.cellsHigh; ++cy)
        for (int cx = 0; cx < shape.cellsWide; ++cx) {
            const Tile& tile = tiles[random() % tiles.size()];
            const bool hflip = shape.flips && random() % 2, vflip = shape.flips && random() % 2;
            int row = static_cast<int>(random() % static_cast<unsigned>(shape.rows));
            if (areas && (cx % 2 || cy % 2)) row = rowOfCell[static_cast<std::size_t>((cy & ~1) * shape.cellsWide + (cx & ~1))];
            rowOfCell[static_cast<std::size_t>(cy * shape.cellsWide + cx)] = row;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    picture.indices[static_cast<std::size_t>((8 * cy + y) * picture.width + 8 * cx + x)] =
                        static_cast<std::uint8_t>(shape.colours * row * (shape.rows > 1) + Value(tile, x, y, hflip, vflip));
        }
    return picture;
}

void ExpectSamePicture(const Picture& got, const Picture& wanted)
{
    ASSERT_EQ(got.width, wanted.width);
    ASSERT_EQ(got.height, wanted.height);
    EXPECT_EQ(got.palette, wanted.palette);
    for (std::size_t i = 0; i < wanted.indices.size(); ++i)
        ASSERT_EQ(got.indices[i], wanted.indices[i])
            << "pixel (" << i % static_cast<std::size_t>(wanted.width) << ", "
            << i / static_cast<std::size_t>(wanted.width) << ")";
}

using Maps = ConvertFixture;

const Shape kShapes[] = {
    {"snes", 32, 32, 8, 16, true, 40},
    {"gb", 32, 32, 1, 4, false, 60},
    {"nes", 32, 30, 4, 4, false, 50},
    {"gbc", 20, 18, 8, 4, true, 30},
    {"gb-signed", 20, 18, 1, 4, false, 200},  // tiles 128-327: two banks
    {"genesis", 64, 32, 4, 16, true, 90, "genesis"},
    {"sms", 32, 28, 2, 16, true, 70, "sms"},
};

// map-to-png draws exactly the picture png-to-map cut, with the palette it
// wrote: every index and every colour.
TEST_F(Maps, PngToMapThenMapToPngGivesThePictureBack)
{
    std::mt19937 random(4242);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.format);
        const Picture picture = MakePicture(random, shape);
        Write("in.png", PngOf(picture));
        const bool gbc = std::string(shape.format) == "gbc";
        std::vector<std::string> cut{"png-to-map", "--map-format", shape.format};
        std::vector<std::string> draw{"map-to-png", "--map-format", shape.format, "--width", std::to_string(shape.cellsWide),
                                      "--height", std::to_string(shape.cellsHigh), "--palette", Path("pal.gcb")};
        if (gbc) {
            for (auto* line : {&cut, &draw}) line->insert(line->end(), {"--attributes", Path("attr.bin")});
        }
        if (shape.layout) {
            for (auto* line : {&cut, &draw}) line->insert(line->end(), {"--layout", shape.layout});
        }
        cut.insert(cut.end(), {Path("in.png"), Path("map.bin"), Path("pal.gcb")});
        draw.push_back(Path("map.bin"));
        for (const char* tiles : shape.layout ? std::vector<const char*>{"tiles.bin"}
                                              : std::vector<const char*>{"tiles0.cbb", "tiles1.cbb"}) {
            cut.push_back(Path(tiles));
            draw.push_back(Path(tiles));
        }
        draw.push_back(Path("out.png"));

        std::ostringstream out, err;
        ASSERT_EQ(convert::RunConverter(cut, out, err), 0) << err.str();
        ASSERT_EQ(convert::RunConverter(draw, out, err), 0) << err.str();
        ExpectSamePicture(ReadPicture(Path("out.png")), picture);
    }
}

// A tile, mirrored each way, and under palette row 2, in genesis (flips and
// rows) and in gb (neither): genesis keeps one tile and says the flips and
// the row in the entries (big-endian words: bits 0-10 tile, 11 hflip, 12
// vflip, 13-14 row); gb keeps each block as it is, one byte a cell.
TEST_F(Maps, FlippedAndRowShiftedCopiesAreOneTileWhereTheFormatSaysSo)
{
    std::mt19937 random(7);
    const Tile tile = RandomTile(random, 16);
    const struct {
        bool hflip, vflip;
        int row;
    } blocks[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 0}, {false, false, 2}};
    Picture picture{40, 8, Bytes(40 * 8), RandomFifteenBitColours(random, 256)};
    for (int b = 0; b < 5; ++b)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.indices[static_cast<std::size_t>(y * 40 + 8 * b + x)] =
                    static_cast<std::uint8_t>(16 * blocks[b].row + Value(tile, x, y, blocks[b].hflip, blocks[b].vflip));
    Write("in.png", PngOf(picture));

    const auto bankTile = [&](const Bytes& pixels, int n) {
        Tile t;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                t[static_cast<std::size_t>(y * 8 + x)] =
                    pixels[static_cast<std::size_t>((8 * (n / 16) + y) * 128 + 8 * (n % 16) + x)];
        return t;
    };

    ConverterRun run = Convert({"png-to-map", "--map-format", "genesis", "in.png", "map.bin", "pal.gcb", "tiles.cbb"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes map = Read("map.bin");
    ASSERT_EQ(map.size(), 10u);
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        const int word = map[static_cast<std::size_t>(2 * b)] << 8 | map[static_cast<std::size_t>(2 * b + 1)];
        EXPECT_EQ(word & 0x7FF, 0);
        EXPECT_EQ((word >> 11 & 1) != 0, blocks[b].hflip);
        EXPECT_EQ((word >> 12 & 1) != 0, blocks[b].vflip);
        EXPECT_EQ(word >> 13 & 3, blocks[b].row);
    }
    Bytes bank = reference::DecodeCbb(Read("tiles.cbb"));
    EXPECT_EQ(bankTile(bank, 0), tile);
    EXPECT_EQ(bankTile(bank, 1), Tile{});

    run = Convert({"png-to-map", "--map-format", "gb", "in.png", "map.bin", "pal.gcb", "tiles.cbb"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read("map.bin"), (Bytes{0, 1, 2, 3, 4}));
    bank = reference::DecodeCbb(Read("tiles.cbb"));
    for (int b = 0; b < 5; ++b) {
        Tile drawn;
        for (int i = 0; i < 64; ++i)
            drawn[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(16 * blocks[b].row + Value(tile, i % 8, i / 8, blocks[b].hflip, blocks[b].vflip));
        EXPECT_EQ(bankTile(bank, b), drawn) << "tile " << b;
    }
}

// map-to-png reads each range where it is told: gbc's index map and its
// attribute map at their offsets of one file, and the tiles in a layout at
// an offset of another, after a bank of other tiles that --first-bank skips.
TEST_F(Maps, MapToPngReadsItsRangesAtTheirOffsets)
{
    std::mt19937 random(11);
    const Shape shape{"gbc", 20, 18, 8, 4, true, 30};
    const Picture picture = MakePicture(random, shape);
    Write("in.png", PngOf(picture));
    ConverterRun run = Convert({"png-to-map", "--map-format", "gbc", "--layout", "gbc", "--attributes", "attr.bin", "in.png",
                                "map.bin", "pal.gcb", "tiles.bin"});
    ASSERT_EQ(run.status, 0) << run.err;

    Bytes vram = RandomBytes(random, 37);
    const Bytes map = Read("map.bin"), attributes = Read("attr.bin"), tiles = Read("tiles.bin");
    vram.insert(vram.end(), attributes.begin(), attributes.end());
    const Bytes gap = RandomBytes(random, 50);
    vram.insert(vram.end(), gap.begin(), gap.end());
    vram.insert(vram.end(), map.begin(), map.end());
    Write("vram.bin", vram);
    Bytes chr = RandomBytes(random, 11 + 256 * 16);
    chr.insert(chr.end(), tiles.begin(), tiles.end());
    Write("chr.bin", chr);

    run = Convert({"map-to-png", "--map-format", "gbc", "--width", "20", "--height", "18", "--offset",
                   std::to_string(37 + attributes.size() + 50), "--attributes-offset", "0x25", "--layout", "2bpp-rows",
                   "--tiles-offset", "11", "--first-bank", "1", "--palette", "pal.gcb", "vram.bin", "chr.bin", "out.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSamePicture(ReadPicture(Path("out.png")), picture);
}

// Without --palette, a grey ramp of the indices the format names: gb's
// four, black to white.
TEST_F(Maps, WithoutAPaletteTheIndicesShowAsGreys)
{
    Bytes pixels(128 * 128, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[static_cast<std::size_t>(y * 128 + 8 + x)] = static_cast<std::uint8_t>((x + y) % 4);
    Write("tiles.cbb", reference::EncodeCbb(pixels));
    Write("map.bin", Bytes{1, 0});
    const ConverterRun run =
        Convert({"map-to-png", "--map-format", "gb", "--width", "2", "--height", "1", "map.bin", "tiles.cbb", "out.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture got = ReadPicture(Path("out.png"));
    EXPECT_EQ(got.palette, (std::vector<std::uint32_t>{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(got.indices[static_cast<std::size_t>(y * 16 + x)], x < 8 ? (x + y) % 4 : 0) << x << ", " << y;
}

// A picture beyond what the format holds, or a map naming tiles no file
// holds: status 1, one line saying what is needed, and no file written.
TEST_F(Maps, WhatTheFormatCannotHoldIsRefusedAndNothingIsWritten)
{
    std::mt19937 random(3);
    const auto pictureOf = [&](int width, int height, auto index) {
        Picture picture{width, height, Bytes(static_cast<std::size_t>(width * height)), RandomFifteenBitColours(random, 256)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.indices[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(index(x, y));
        return PngOf(picture);
    };
    // 17x16 blocks, each told apart by its first two pixels: block k holds
    // k % 256 and k / 256 there.
    const auto unique = [](int x, int y) {
        const int k = x / 8 + 17 * (y / 8);
        return y % 8 ? 0 : x % 8 == 0 ? k % 256 : x % 8 == 1 ? k / 256 : 0;
    };
    const struct {
        const char* what;
        Bytes png;
        std::vector<std::string> options;
        const char* tiles;
        std::string message;  // after "pixoria-convert: in.png: "
    } cases[] = {
        {"too many tiles", pictureOf(136, 128, unique), {"--map-format", "gb"}, "tiles.cbb",
         "tiles: needs 272 unique tiles; gb holds 256"},
        {"too few banks named", pictureOf(136, 128, unique), {"--map-format", "index16"}, "tiles.cbb",
         "tiles: the tiles take 2 banks (256 tiles a bank), but 1 CBB file is named for them"},
        {"a block over two rows",
         pictureOf(256, 256, [](int x, int y) { return x == 20 && y == 9 ? 33 : x >= 16 && x < 24 && y >= 8 && y < 16 ? 3 : 0; }),
         {"--map-format", "snes"}, "tiles.cbb",
         "block at (16, 8): uses colours of rows 0 and 2; snes takes a block's colours from one palette row of 16"},
        {"a row the format lacks", pictureOf(16, 8, [](int x, int) { return x >= 8 ? 41 : 0; }),
         {"--map-format", "gbc", "--attributes", "attr.bin"}, "tiles.cbb",
         "block at (8, 0): uses colours of row 10 (indices 40-43); gbc has palette rows 0-7"},
        {"a nes area over two rows", pictureOf(256, 240, [](int x, int y) { return x >= 40 && x < 48 && y < 8 ? 5 : 0; }),
         {"--map-format", "nes"}, "tiles.cbb",
         "block at (40, 0): uses colours of row 1, but the block at (32, 0) of its 16x16 area uses row 0; nes gives each "
         "16x16 area one palette row"},
        {"not whole cells", pictureOf(100, 64, [](int, int) { return 0; }), {"--map-format", "sms"}, "tiles.cbb",
         "size: 100x64 pixels; a map's picture is whole cells of 8x8 pixels"},
        {"a size the format refuses", pictureOf(320, 240, [](int, int) { return 0; }), {"--map-format", "snes"}, "tiles.cbb",
         "size: 320x240 pixels, 40x30 cells: a snes map is 32 or 64 cells wide and high (blocks of 32x32), not 40x30"},
        {"values wider than the layout", pictureOf(16, 8, [](int x, int y) { return x == 9 && y == 2 ? 6 : 0; }),
         {"--map-format", "gb", "--layout", "gb"}, "tiles.bin",
         "tile 1: 1 pixel does not fit the 2 bits of 2bpp-rows (values 0..3): tile 1, x 1, y 2, value 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("in.png", c.png);
        std::vector<std::string> args{"png-to-map"};
        for (const std::string& option : c.options) args.push_back(option == "attr.bin" ? Path(option) : option);
        for (const char* name : {"in.png", "map.bin", "pal.gcb", c.tiles}) args.push_back(Path(name));
        const QStringList before = Entries();
        std::ostringstream out, err;
        EXPECT_EQ(convert::RunConverter(args, out, err), 1);
        EXPECT_EQ(err.str(), "pixoria-convert: " + Path("in.png") + ": " + c.message + "\n");
        EXPECT_EQ(Entries(), before);
    }

    // A map naming a tile of a bank that is not given.
    Write("map.bin", Bytes{0x2C, 0x01});
    Write("tiles.cbb", Bytes(kCbbFileBytes, 0));
    const QStringList before = Entries();
    const ConverterRun run = Convert({"map-to-png", "--map-format", "index16", "--width", "1", "--height", "1", "map.bin",
                                      "tiles.cbb", "out.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pixoria-convert: " + Path("map.bin") +
                           ": cell (0, 0): tile 300 lies in bank 1, but 1 bank is given (CBB files, from bank 0)\n");
    EXPECT_EQ(Entries(), before);
}

// What the command line alone tells: status 2, before any file is read.
TEST_F(Maps, LinesThatCannotRunAreUsageErrors)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"png-to-map", "in.png", "m.bin", "p.gcb", "t.cbb"}, "png-to-map needs --map-format ("},
        {{"map-to-png", "--map-format", "c64", "m.bin", "t.cbb", "o.png"}, "unknown map format c64 ("},
        {{"png-to-map", "--map-format", "gbc", "in.png", "m.bin", "p.gcb", "t.cbb"},
         "gbc's attribute map goes to a file of its own: give --attributes FILE"},
        {{"map-to-png", "--map-format", "gbc", "m.bin", "t.cbb", "o.png"},
         "gbc's attribute map: give --attributes FILE, or --attributes-offset N where MAP holds it"},
        {{"map-to-png", "--map-format", "snes", "--attributes-offset", "4", "m.bin", "t.cbb", "o.png"},
         "--attributes-offset is for gbc's attribute map; snes keeps a cell whole in its entry"},
        {{"map-to-png", "--map-format", "snes", "--width", "48", "m.bin", "t.cbb", "o.png"},
         "a snes map is 32 or 64 cells wide and high (blocks of 32x32), not 48x32"},
        {{"map-to-png", "--map-format", "gb", "--width", "257", "m.bin", "t.cbb", "o.png"},
         "--width takes 1 to 256 cells, not 257"},
        {{"map-to-png", "--map-format", "gb", "--first-bank", "256", "m.bin", "t.cbb", "o.png"},
         "--first-bank takes a bank number 0..255, not 256"},
        {{"map-to-png", "--map-format", "gb", "--tiles-offset", "8", "m.bin", "t.cbb", "o.png"},
         "--tiles-offset needs --layout: a CBB file holds one bank from its start"},
        {{"map-to-png", "--map-format", "gb", "--layout", "gb", "m.bin", "t.bin", "u.bin", "o.png"},
         "map-to-png takes MAP TILES OUT.png with --layout: one file of tiles"},
        {{"png-to-map", "--map-format", "gb", "--offset", "4", "in.png", "m.bin", "p.gcb", "t.cbb"},
         "--offset does not apply to png-to-map"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(convert::RunConverter(c.args, out, err), convert::kBadUsage) << c.message;
        EXPECT_EQ(err.str().rfind("pixoria-convert: " + c.message, 0), 0u) << err.str();
    }
}

}  // namespace
