// Banks and palettes through PNG and back, checked against the file formats
// and against an independent PNG reader (Qt's).

#include "ConvertFixture.h"

#include "CbbFormat.h"
#include "Conversions.h"
#include "GcbFormat.h"
#include "ReferenceFormats.h"

#include <QImage>

namespace {

// The bank's pixels by the format's plain reference decoder.
Bytes PixelsOf(const Bytes& cbb)
{
    return reference::DecodeCbb(cbb);
}

QRgb Qt(std::uint32_t colour)
{
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
}

std::string BankName(int bank)
{
    char name[16];
    std::snprintf(name, sizeof name, "b%d.cbb", bank);
    return name;
}

using RoundTrip = ConvertFixture;

TEST_F(RoundTrip, RandomBanksGoToIndexedPngAndBackByteForByte)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Bytes cbb = RandomBytes(random, kCbbFileBytes);
        const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 256);
        Write("in.cbb", cbb);
        Write("in.gcb", GcbBytes(colours));
        ASSERT_EQ(Convert({"to-png", "in.cbb", "in.gcb", "bank.png"}).status, 0);

        // What an image viewer sees: 8-bit indices as in the bank, the
        // palette's colours in order, widened as the editor shows them.
        const QImage image(QString::fromStdString(Path("bank.png")));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        ASSERT_EQ(image.size(), QSize(128, 128));
        ASSERT_EQ(image.colorCount(), 256);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(image.color(i), Qt(colours[static_cast<std::size_t>(i)])) << "entry " << i;
        const Bytes pixels = PixelsOf(cbb);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(image.pixelIndex(x, y), pixels[static_cast<std::size_t>(y) * 128 + x]) << x << ", " << y;

        ASSERT_EQ(Convert({"from-png", "bank.png", "out.cbb", "out.gcb"}).status, 0);
        EXPECT_EQ(Read("out.cbb"), cbb);
        EXPECT_EQ(Read("out.gcb"), GcbBytes(colours));
    }
}

TEST_F(RoundTrip, EveryFifteenBitColourSurvivesGcbToPngToGcb)
{
    const convert::CbbImage bank{};
    for (std::uint32_t first = 0; first < 0x8000; first += 256) {
        convert::GcbImage gcb;
        for (std::uint32_t i = 0; i < 256; ++i) {
            gcb[2 * i] = static_cast<std::uint8_t>(first + i);
            gcb[2 * i + 1] = static_cast<std::uint8_t>((first + i) >> 8);
        }
        const convert::BankAndPalette back = convert::PngToBank(convert::BankToPng(bank, gcb), false);
        ASSERT_EQ(back.palette, gcb) << "words from 0x" << std::hex << first;
    }
}

TEST_F(RoundTrip, IndexedPngsOfEveryDepthKeepTheirIndices)
{
    const struct {
        int bitDepth;
        int paletteSize;
        bool interlaced;
    } cases[] = {{1, 2, false}, {2, 4, false}, {4, 16, false}, {4, 9, true}, {8, 256, false}, {8, 200, true}};
    std::mt19937 random(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitDepth << " bits, " << c.paletteSize << " colours"
                                        << (c.interlaced ? ", interlaced" : ""));
        PngSpec spec;
        spec.bitDepth = c.bitDepth;
        spec.interlaced = c.interlaced;
        spec.palette = RandomFifteenBitColours(random, static_cast<std::size_t>(c.paletteSize));
        spec.samples.resize(128 * 128);
        for (auto& s : spec.samples) s = static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.paletteSize));
        Write("in.png", MakePng(spec));

        ASSERT_EQ(Convert({"from-png", "in.png", "out.cbb", "out.gcb"}).status, 0);
        EXPECT_EQ(PixelsOf(Read("out.cbb")), spec.samples);
        std::vector<std::uint32_t> padded = spec.palette;
        padded.resize(256, 0);  // entries the PNG lacks are black
        EXPECT_EQ(Read("out.gcb"), GcbBytes(padded));
    }
}

TEST_F(RoundTrip, SheetLaysOutBanksAsTheEditorDoes)
{
    std::mt19937 random(3);
    const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 256);
    Write("p.gcb", GcbBytes(colours));
    std::vector<Bytes> banks;
    for (int b = 0; b < 8; ++b) {
        banks.push_back(RandomBytes(random, kCbbFileBytes));
        Write(BankName(b), banks.back());
    }
    for (const int count : {1, 5, 8}) {
        SCOPED_TRACE(testing::Message() << count << " banks");
        std::vector<std::string> args{"sheet", Path("sheet.png"), Path("p.gcb")};
        for (int b = 0; b < count; ++b) args.push_back(Path(BankName(b)));
        std::ostringstream out, err;
        ASSERT_EQ(convert::RunConverter(args, out, err), 0) << err.str();

        const QImage image(QString::fromStdString(Path("sheet.png")));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        ASSERT_EQ(image.size(), QSize(512, 256));
        EXPECT_EQ(image.color(255), Qt(colours[255]));
        for (int b = 0; b < 8; ++b) {
            const Bytes pixels = b < count ? PixelsOf(banks[static_cast<std::size_t>(b)]) : Bytes(128 * 128, 0);
            const int x0 = 128 * (b % 4), y0 = 128 * (b / 4);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    ASSERT_EQ(image.pixelIndex(x0 + x, y0 + y), pixels[static_cast<std::size_t>(y) * 128 + x])
                        << "bank " << b << " at " << x << ", " << y;
        }
    }
}

TEST_F(RoundTrip, RoundKeepsTheTopFiveBitsOfEachChannel)
{
    PngSpec spec;
    spec.palette = {0x000000, 0x07F87F, 0xFFFFFF};  // entry 1: red 0x7F, green 0xF8, blue 0x07
    spec.samples.assign(128 * 128, 1);
    Write("in.png", MakePng(spec));

    const ConverterRun strict = Convert({"from-png", "in.png", "out.cbb", "out.gcb"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("PLTE entry 1: colour #7FF807 has no exact 15-bit form"), std::string::npos) << strict.err;

    ASSERT_EQ(Convert({"from-png", "--round", "in.png", "out.cbb", "out.gcb"}).status, 0);
    const Bytes gcb = Read("out.gcb");
    const std::uint16_t word = static_cast<std::uint16_t>(gcb[2] | gcb[3] << 8);
    EXPECT_EQ(word, (0x7F / 8) | (0xF8 / 8) << 5 | (0x07 / 8) << 10);
}

}  // namespace
