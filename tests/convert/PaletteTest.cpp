// Palettes between GCB, JASC-PAL, GIMP, ACT and raw 15-bit words.

#include "ConvertFixture.h"

#include "GcbFormat.h"
#include "InputError.h"
#include "PaletteFormats.h"

namespace {

using convert::PaletteFormat;

Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

using PaletteConversion = ConvertFixture;

// Every format holds a 15-bit colour exactly, so GCB -> F -> GCB is the identity.
TEST_F(PaletteConversion, FifteenBitPalettesSurviveEveryFormat)
{
    std::mt19937 random(99);
    const Bytes gcb = GcbBytes(RandomFifteenBitColours(random, 256));
    Write("in.gcb", gcb);
    for (const char* name : {"p.gcb", "p.pal", "p.gpl", "p.act", "p.raw"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Convert({"palette", "in.gcb", name}).status, 0);
        ASSERT_EQ(Convert({"palette", name, "back.gcb"}).status, 0);
        EXPECT_EQ(Read("back.gcb"), gcb);
    }
}

// The 8-bit formats hold any colour and any count: a trip through all of
// them gives back the first file.
TEST_F(PaletteConversion, EightBitFormatsKeepEveryColourAndTheCount)
{
    std::mt19937 random(4);
    std::string jasc = "JASC-PAL\r\n0100\r\n37\r\n";
    for (int i = 0; i < 37; ++i)
        jasc += std::to_string(random() % 256) + " " + std::to_string(random() % 256) + " " + std::to_string(random() % 256) + "\r\n";
    Write("in.pal", jasc);
    ASSERT_EQ(Convert({"palette", "in.pal", "a.gpl"}).status, 0);
    ASSERT_EQ(Convert({"palette", "a.gpl", "b.act"}).status, 0);
    EXPECT_EQ(Read("b.act").size(), 772u);  // 256 entries, then the count of 37
    ASSERT_EQ(Convert({"palette", "b.act", "c.pal"}).status, 0);
    EXPECT_EQ(Read("c.pal"), Text(jasc));
}

TEST_F(PaletteConversion, InputFormatComesFromContentNotName)
{
    std::mt19937 random(8);
    const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 16);
    std::string jasc = "JASC-PAL\n0100\n16\n";
    for (const std::uint32_t c : colours)
        jasc += std::to_string(c & 0xFF) + ' ' + std::to_string((c >> 8) & 0xFF) + ' ' + std::to_string(c >> 16) + '\n';
    Write("src.pal", jasc);
    // Each format written under a misleading name, then read back by content.
    const struct {
        const char* format;
        const char* misleadingName;
        PaletteFormat detected;
    } cases[] = {
        {"jasc", "x.act", PaletteFormat::Jasc}, {"gpl", "x.gcb", PaletteFormat::Gimp},
        {"act", "x.pal", PaletteFormat::Act},   {"gcb", "x.gpl", PaletteFormat::Gcb},
        {"raw", "x.pal", PaletteFormat::RawWords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(Convert({"palette", "--format", c.format, "src.pal", c.misleadingName}).status, 0);
        EXPECT_EQ(convert::DetectPaletteFormat(Read(c.misleadingName)), c.detected);
        ASSERT_EQ(Convert({"palette", c.misleadingName, "--format=gcb", "back.bin"}).status, 0);
        EXPECT_EQ(Read("back.bin"), GcbBytes(colours));
    }
}

TEST_F(PaletteConversion, TextPalettesAsOtherProgramsWriteThem)
{
    const struct {
        const char* what;
        std::string_view text;
        std::vector<std::uint32_t> colours;
    } cases[] = {
        {"JASC with CRLF", "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 8 255\r\n", {0x0000FF, 0xFF0800}},
        {"JASC with LF and a trailing blank line", "JASC-PAL\n0100\n1\n1 2 3\n\n", {0x030201}},
        {"JASC with trailing blanks", "JASC-PAL \r\n0100\t\r\n1 \r\n1 2 3 \r\n", {0x030201}},
        {"JASC with an alpha column", "JASC-PAL\n0100\n1\n10 20 30 255\n", {0x1E140A}},
        {"GIMP with header, comments and names",
         "GIMP Palette\nName: Tiles\nColumns: 4\n#\n# a comment\n  0   0   0\tBlack\n255 255 255\tWhite\n\n 16\t 33  66 sky blue\n",
         {0x000000, 0xFFFFFF, 0x422110}},
        {"GIMP with a byte order mark", "\xEF\xBB\xBFGIMP Palette\n1 2 3\n", {0x030201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Text(c.text);
        const convert::Palette palette = convert::ReadPalette(file, convert::DetectPaletteFormat(file));
        EXPECT_EQ(palette.colours, c.colours);
    }
}

TEST_F(PaletteConversion, MalformedPalettesNameLineAndReason)
{
    std::string gimp300 = "GIMP Palette\nName: big\n";
    for (int i = 0; i < 300; ++i) gimp300 += "1 2 3\n";
    const struct {
        const char* what;
        std::string text;
        const char* place;
        const char* reason;
    } cases[] = {
        {"JASC count of 300", "JASC-PAL\n0100\n300\n", "line 3", "300 colours; a palette holds 1 to 256"},
        {"GIMP with 300 colours", gimp300, "line 259", "more than 256 colours"},
        {"JASC value out of range", "JASC-PAL\n0100\n2\n1 2 3\n1 256 3\n", "line 5", "value 256 is not in 0..255"},
        {"JASC ends early", "JASC-PAL\n0100\n3\n1 2 3\n", "line 4", "the file ends after 1 of 3 colours"},
        {"JASC with more lines than its count", "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n", "line 5", "more colours than the 1"},
        {"JASC of another version", "JASC-PAL\n0200\n1\n1 2 3\n", "line 2", "version 0100"},
        {"GIMP with a word for a colour", "GIMP Palette\n1 2 3\nred\n", "line 3", "expected three numbers 0..255, found \"red\""},
        {"GIMP without colours", "GIMP Palette\nName: x\n", "line 2", "no colours"},
        {"text of another kind", "hello\n", "line 1", "neither \"JASC-PAL\" nor \"GIMP Palette\""},
        {"binary of no palette size", std::string(513, '\0'), "size", "513 bytes"},
        {"ACT counting 0 colours", std::string(768, '\0') + std::string("\0\0\xFF\xFF", 4), "bytes 768-769", "0 colours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Text(c.text);
        try {
            convert::ReadPalette(file, convert::DetectPaletteFormat(file));
            ADD_FAILURE() << "no error";
        } catch (const convert::InputError& error) {
            EXPECT_EQ(error.place, c.place);
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST_F(PaletteConversion, FifteenBitTargetsRefuseOtherColoursUnlessRounding)
{
    Write("in.gpl", "GIMP Palette\n255 255 255\n127 0 0\n");
    for (const char* target : {"out.gcb", "out.raw"}) {
        SCOPED_TRACE(target);
        const ConverterRun refused = Convert({"palette", "in.gpl", target});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("in.gpl: line 3 (colour 1): colour #7F0000 has no exact 15-bit form"),
                  std::string::npos)
            << refused.err;
        EXPECT_FALSE(Exists(target));
        ASSERT_EQ(Convert({"palette", "--round", "in.gpl", target}).status, 0);
        const Bytes out = Read(target);
        ASSERT_GE(out.size(), 4u);
        EXPECT_EQ(out[2] | out[3] << 8, 127 / 8);  // as the editor's save: the top five bits
    }
    EXPECT_EQ(Read("out.raw").size(), 4u);
    EXPECT_EQ(Read("out.gcb").size(), 512u);
}

}  // namespace
