// Sprite orders and PNGs in place of CBBs: extract, insert and to-png with
// --arrangement against where a sprite's pixels lie, worked out here from
// the sprite's shape; the extract --png / insert --png round trip; the grey
// ramp; console names and arrangement names in any case.

#include "formats/CbbFormat.h"
#include "ConvertFixture.h"
#include "TileReference.h"

#include <QImage>

#include <iterator>
#include <set>
#include <tuple>

namespace {

using namespace tilereference;
using formats::kBankTiles;

// A tile order by the shape of its sprites: width x height pixels, the
// tiles of a sprite left to right and then top to bottom (or, in columns,
// top to bottom and then left to right), as many whole sprites in a row
// across the bank as fit, rows of them down while whole ones fit. Rows of
// tiles are sprites of one tile.
struct Order {
    const char* name;  // as --arrangement takes it, in the case a user might type
    int width;
    int height;
    bool columns = false;
};

void PrintTo(const Order& order, std::ostream* os)
{
    *os << order.name;
}

const Order kOrders[] = {{"rows", 8, 8},          {"8X16", 8, 16},       {"16x16", 16, 16},
                         {"sprite:3x2", 24, 16}, {"sprite:8x8", 64, 64}, {"SPRITE:5x3:Columns", 40, 24, true}};

// The tiles of the whole sprites that fit in the bank.
int TilesHeld(const Order& order)
{
    return (kSide / order.width) * (kSide / order.height) * (order.width / 8) * (order.height / 8);
}

struct BankPoint {
    int x;
    int y;
};

// Where pixel (x, y) of tile n of a file lies in the bank.
BankPoint BankPixel(const Order& order, int n, int x, int y)
{
    const int tilesAcross = order.width / 8;
    const int perSprite = tilesAcross * (order.height / 8);
    const int tilesDown = order.height / 8;
    const int sprite = n / perSprite;
    const int part = n % perSprite;
    const int spritesAcross = kSide / order.width;
    const int column = order.columns ? part / tilesDown : part % tilesAcross;
    const int row = order.columns ? part % tilesDown : part / tilesAcross;
    return {order.width * (sprite % spritesAcross) + 8 * column + x, order.height * (sprite / spritesAcross) + 8 * row + y};
}

std::uint8_t& BankAt(Pixels& pixels, BankPoint p)
{
    return pixels[static_cast<std::size_t>(p.y * kSide + p.x)];
}

Pixels PixelsOfCbb(const Bytes& cbb)
{
    const Bytes decoded = reference::DecodeCbb(cbb);
    Pixels pixels{};
    std::copy(decoded.begin(), decoded.end(), pixels.begin());
    return pixels;
}

Bytes CbbOf(const Pixels& pixels)
{
    return reference::EncodeCbb(Bytes(pixels.begin(), pixels.end()));
}

std::string Hex(std::size_t value)
{
    return "0x" + QString::number(static_cast<qulonglong>(value), 16).toStdString();
}

std::string Alnum(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

class Arranged : public ConvertFixture, public ::testing::WithParamInterface<std::tuple<Order, TileLayout>> {};

// A random file, a random offset and count: extract puts pixel (x, y) of
// tile n where its sprite holds it, the other pixels 0; insert takes each
// from there and changes no other bit of the file.
TEST_P(Arranged, ExtractAndInsertPlaceEachPixelWhereItsSpriteHoldsIt)
{
    const auto& [order, layout] = GetParam();
    const std::string name = formats::LayoutInfo(layout).name;
    const int bits = formats::LayoutInfo(layout).bits;
    std::mt19937 random(static_cast<unsigned>(layout) * 31 + static_cast<unsigned>(order.width * order.height));
    const Bytes original = RandomBytes(random, 1u << 17);
    const int tiles = 1 + static_cast<int>(random() % static_cast<unsigned>(TilesHeld(order)));
    const std::size_t range = formats::TileRangeBytes(layout, tiles);
    const std::size_t offset = random() % (original.size() - range + 1);
    SCOPED_TRACE("tiles " + std::to_string(tiles) + " at offset " + std::to_string(offset));
    Write("game.bin", original);

    const ConverterRun extracted = Convert({"extract", "--layout", name, "--arrangement", order.name, "--offset",
                                            Hex(offset), "--tiles", std::to_string(tiles), "game.bin", "x.cbb"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    const Pixels inFile = ReferenceDecode(
        layout, Bytes(original.begin() + static_cast<std::ptrdiff_t>(offset), original.begin() + static_cast<std::ptrdiff_t>(offset + range)),
        tiles);
    Pixels expected{};
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) BankAt(expected, BankPixel(order, n, x, y)) = At(const_cast<Pixels&>(inFile), n, x, y);
    EXPECT_EQ(PixelsOfCbb(Read("x.cbb")), expected);

    Pixels drawn = RandomPixels(random, bits);
    Write("drawn.cbb", CbbOf(drawn));
    const ConverterRun inserted = Convert({"insert", "--layout", name, "--arrangement", order.name, "--offset",
                                           std::to_string(offset), "--tiles", std::to_string(tiles), "drawn.cbb", "game.bin"});
    ASSERT_EQ(inserted.status, 0) << inserted.err;
    Pixels fileOrder{};
    for (int n = 0; n < TilesHeld(order); ++n)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) At(fileOrder, n, x, y) = BankAt(drawn, BankPixel(order, n, x, y));
    Bytes expectedFile = original;
    ReferenceEncode(layout, fileOrder, tiles, expectedFile, offset);
    EXPECT_EQ(Read("game.bin"), expectedFile);
}

INSTANTIATE_TEST_SUITE_P(Converter, Arranged, ::testing::Combine(::testing::ValuesIn(kOrders), ::testing::ValuesIn(AllLayouts())),
                         [](const ::testing::TestParamInfo<std::tuple<Order, TileLayout>>& info) {
                             return Alnum(std::string(std::get<0>(info.param).name) + "_" +
                                          formats::LayoutInfo(std::get<1>(info.param)).name);
                         });

// to-png draws bank tile n where the order puts tile n of a file, and
// nothing where no tile goes; bank tiles past those the sprites hold are
// refused, as they would not show.
TEST_F(ConvertFixture, ToPngShowsConsecutiveBankTilesAsSprites)
{
    std::mt19937 random(12);
    const Pixels full = RandomPixels(random, 8);
    Write("in.gcb", GcbBytes(RandomFifteenBitColours(random, 256)));
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.name);
        Pixels drawn = full;
        for (int n = TilesHeld(order); n < kBankTiles; ++n)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) At(drawn, n, x, y) = 0;
        Write("in.cbb", CbbOf(drawn));
        const ConverterRun run = Convert({"to-png", "--arrangement", order.name, "in.cbb", "in.gcb", "out.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        const QImage image(QString::fromStdString(Path("out.png")));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        Pixels expected{};
        for (int n = 0; n < TilesHeld(order); ++n)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) BankAt(expected, BankPixel(order, n, x, y)) = At(drawn, n, x, y);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                ASSERT_EQ(image.pixelIndex(x, y), BankAt(expected, {x, y})) << "x " << x << " y " << y;
        if (TilesHeld(order) == kBankTiles) continue;
        Write("in.cbb", CbbOf(full));
        const ConverterRun refused = Convert({"to-png", "--arrangement", order.name, "in.cbb", "in.gcb", "out.png"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("in.cbb: tile " + std::to_string(TilesHeld(order)) + ": not empty, but "),
                  std::string::npos)
            << refused.err;
    }
}

// Without --tiles, extract takes the tiles of the whole sprites that fit
// and insert writes them back, from a file that holds more; the bytes after
// them stay.
TEST_F(ConvertFixture, ExtractAndInsertTakeTheTilesTheSpritesHoldByDefault)
{
    std::mt19937 random(13);
    const Bytes original = RandomBytes(random, formats::TileRangeBytes(TileLayout::TwoBitPlanes, 300));
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.name);
        const int held = TilesHeld(order);
        Write("game.bin", original);
        const ConverterRun extracted =
            Convert({"extract", "--layout", "2bpp-planes", "--arrangement", order.name, "game.bin", "x.cbb"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        Pixels inFile = ReferenceDecode(TileLayout::TwoBitPlanes, original, held);
        Pixels expected{};
        for (int n = 0; n < held; ++n)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) BankAt(expected, BankPixel(order, n, x, y)) = At(inFile, n, x, y);
        EXPECT_EQ(PixelsOfCbb(Read("x.cbb")), expected);

        // Drawn where the sprites lie; every other bank tile empty.
        Pixels drawn{};
        Pixels fileOrder{};
        for (int n = 0; n < held; ++n)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    BankAt(drawn, BankPixel(order, n, x, y)) = At(fileOrder, n, x, y) = static_cast<std::uint8_t>(random() & 3);
        Write("drawn.cbb", CbbOf(drawn));
        const ConverterRun inserted =
            Convert({"insert", "--layout", "2bpp-planes", "--arrangement", order.name, "drawn.cbb", "game.bin"});
        ASSERT_EQ(inserted.status, 0) << inserted.err;
        Bytes expectedFile = original;
        ReferenceEncode(TileLayout::TwoBitPlanes, fileOrder, held, expectedFile);
        EXPECT_EQ(Read("game.bin"), expectedFile);
    }
}

// extract --png, one pixel changed in a paint program (which writes its
// own palette), insert --png: only the bytes of that pixel's bits change.
TEST_F(ConvertFixture, PngRoundTripChangesOnlyTheDrawnPixelsBytes)
{
    const struct {
        TileLayout layout;
        const char* arrangement;
    } cases[] = {{TileLayout::TwoBitPlanes, "16x16"},      {TileLayout::FourBitHighFirst, "8x16"},
                 {TileLayout::OneBit, "rows"},              {TileLayout::EightBitRows, "16X16"},
                 {TileLayout::ThreeBitRows, "8x16"},        {TileLayout::Cbb, "16x16"},
                 {TileLayout::FourBitRows, "sprite:3x2"}, {TileLayout::TwoBitRows, "SPRITE:5x3:Columns"},
                 {TileLayout::Cbb, "sprite:3x2"}};
    std::mt19937 random(44);
    const Bytes original = RandomBytes(random, 1u << 16);
    for (const auto& c : cases) {
        const std::string name = formats::LayoutInfo(c.layout).name;
        const int bits = formats::LayoutInfo(c.layout).bits;
        const Order& order = *std::find_if(std::begin(kOrders), std::end(kOrders), [&](const Order& o) {
            return QString(o.name).compare(c.arrangement, Qt::CaseInsensitive) == 0;
        });
        const std::size_t offset = random() % ((1u << 16) - formats::TileRangeBytes(c.layout, kBankTiles));
        SCOPED_TRACE(name + " " + c.arrangement + " at " + std::to_string(offset));
        Write("game.bin", original);
        const ConverterRun extracted = Convert({"extract", "--layout", name, "--arrangement", c.arrangement, "--offset",
                                                std::to_string(offset), "--png", "tiles.png", "game.bin"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_FALSE(Exists("tiles.cbb"));
        const QImage image(QString::fromStdString(Path("tiles.png")));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        ASSERT_EQ(image.size(), QSize(kSide, kSide));

        // Pixel (x, y) of file tile n, found in the picture where its sprite holds it.
        const int n = static_cast<int>(random() % static_cast<unsigned>(TilesHeld(order))), x = static_cast<int>(random() % 8),
                  y = static_cast<int>(random() % 8);
        const BankPoint p = BankPixel(order, n, x, y);
        PngSpec spec;
        spec.palette = RandomFifteenBitColours(random, 256);
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column) spec.samples.push_back(static_cast<std::uint8_t>(image.pixelIndex(column, row)));
        std::uint8_t& pixel = spec.samples[static_cast<std::size_t>(p.y * kSide + p.x)];
        pixel = static_cast<std::uint8_t>((pixel + 1) & ((1 << bits) - 1));
        Write("drawn.png", MakePng(spec));

        const ConverterRun inserted = Convert({"insert", "--layout", name, "--arrangement", c.arrangement, "--offset",
                                               std::to_string(offset), "--png", "drawn.png", "game.bin"});
        ASSERT_EQ(inserted.status, 0) << inserted.err;
        std::set<std::size_t> pixelBytes;
        for (int k = 0; k < bits; ++k) pixelBytes.insert(offset + BitPlace(c.layout, n, x, y, k).first);
        const Bytes after = Read("game.bin");
        ASSERT_EQ(after.size(), original.size());
        int changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == original[i]) continue;
            ++changed;
            EXPECT_TRUE(pixelBytes.count(i)) << "byte " << i << " changed";
        }
        EXPECT_GT(changed, 0);
    }
}

// The picture's colours: a ramp of the layout's values from black to white,
// or a palette file's colours with black for values it lacks and its
// transparency kept.
TEST_F(ConvertFixture, ExtractPngShowsTheLayoutsValuesInGreysOrInAPalette)
{
    std::mt19937 random(45);
    Write("game.bin", RandomBytes(random, 20000));
    Write("three.pal", "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 255 0\r\n0 0 255\r\n");
    const std::vector<std::uint32_t> gcbColours = RandomFifteenBitColours(random, 256);
    Write("game.gcb", GcbBytes(gcbColours));
    Write("clear.txt", "; Paint.NET: AARRGGBB\n00FF0000\n800000FF\n");
    const auto greys = [](std::initializer_list<int> levels) {
        std::vector<QRgb> table;
        for (const int v : levels) table.push_back(qRgb(v, v, v));
        return table;
    };
    const auto ramp = [](int levels, int step) {
        std::vector<QRgb> table;
        for (int i = 0; i < levels; ++i) table.push_back(qRgb(i * step, i * step, i * step));
        return table;
    };
    std::vector<QRgb> fromGcb;
    for (const std::uint32_t c : gcbColours) fromGcb.push_back(qRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16));
    const struct {
        const char* layout;
        const char* palette;  // nullptr: the grey ramp
        std::vector<QRgb> colours;
    } cases[] = {
        {"1bpp", nullptr, greys({0, 255})},
        {"2bpp-rows", nullptr, greys({0, 85, 170, 255})},
        {"3BPP-ROWS", nullptr, greys({0, 36, 72, 109, 145, 182, 218, 255})},
        {"4bpp-lo", nullptr, ramp(16, 17)},
        {"8bpp", nullptr, ramp(256, 1)},
        {"cbb", nullptr, ramp(256, 1)},
        {"2bpp-planes", "three.pal", {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)}},
        {"4bpp-rows", "game.gcb", fromGcb},
        {"1bpp", "clear.txt", {qRgba(255, 0, 0, 0), qRgba(0, 0, 255, 128)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.palette ? std::string(" ") + c.palette : ""));
        const ConverterRun run = c.palette ? Convert({"extract", "--layout", c.layout, "--png", "out.png", "--palette", c.palette, "game.bin"})
                                           : Convert({"extract", "--layout", c.layout, "--png", "out.png", "game.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Bytes png = Read("out.png");
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], 3) << "colour type: indexed";
        const QImage image(QString::fromStdString(Path("out.png")));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        const QList<QRgb> table = image.colorTable();
        EXPECT_EQ(std::vector<QRgb>(table.begin(), table.end()), c.colours);
    }
}

// Every console name a layout goes by, in another case, reads as the layout;
// layouts lists them on the layout's row and the arrangements below.
TEST_F(ConvertFixture, ConsoleNamesAndArrangementsAreListedAndTakenInAnyCase)
{
    std::mt19937 random(46);
    Write("game.bin", RandomBytes(random, 20000));
    const ConverterRun listed = Convert({"layouts"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    const auto rowOf = [&rows](const std::string& first) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.starts_with(first + " "); });
        return row == rows.end() ? std::string() : *row;
    };
    int aliases = 0;
    for (const formats::TileLayoutInfo& info : formats::TileLayouts()) {
        SCOPED_TRACE(info.name);
        ASSERT_EQ(Convert({"extract", "--layout", info.name, "game.bin", "by-name.cbb"}).status, 0);
        std::istringstream names(formats::LayoutAliases(info.layout));
        for (std::string alias; names >> alias; ++aliases) {
            std::istringstream row(rowOf(info.name));
            const std::vector<std::string> words{std::istream_iterator<std::string>(row), {}};
            EXPECT_NE(std::find(words.begin(), words.end(), alias), words.end()) << alias << " in " << rowOf(info.name);
            std::string shouted = alias;
            for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            const ConverterRun run = Convert({"extract", "--layout", shouted, "game.bin", "by-alias.cbb"});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(Read("by-alias.cbb"), Read("by-name.cbb")) << shouted;
        }
    }
    EXPECT_GE(aliases, 10);
    for (const char* arrangement : {"rows", "8x16", "16x16", "sprite:WxH", "sprite:WxH:columns"})
        EXPECT_NE(rowOf(arrangement), "") << listed.out;
}

}  // namespace
