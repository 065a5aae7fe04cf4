// Palettes between GCB, JASC-PAL, GIMP, ACT, RIFF and raw 15-bit words.

#include "ConvertFixture.h"

#include "GcbFormat.h"
#include "InputError.h"
#include "PaletteFormats.h"

namespace {

using formats::PaletteFormat;

Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

using PaletteConversion = ConvertFixture;

std::string JascText(const std::vector<std::uint32_t>& colours)
{
    std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n";
    for (const std::uint32_t c : colours)
        text += std::to_string(c & 0xFF) + ' ' + std::to_string((c >> 8) & 0xFF) + ' ' + std::to_string(c >> 16) + "\r\n";
    return text;
}

// Colours that 15 bits hold, each channel's five-bit value from `low` to `high`.
std::vector<std::uint32_t> FifteenBitColours(std::mt19937& random, std::size_t count, std::uint32_t low, std::uint32_t high)
{
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        for (int channel = 0; channel < 3; ++channel) word |= (low + random() % (high - low + 1)) << (5 * channel);
        colours.push_back(GcbWordToColour(static_cast<std::uint16_t>(word)));
    }
    return colours;
}

// Whatever the colours (dark ones whose bytes text never has, light ones whose
// bytes all look like text, one colour repeated), every format the converter
// writes reads back to them, told by its content and named with --from.
TEST_F(PaletteConversion, EveryFormatWrittenReadsBackWithAndWithoutFrom)
{
    std::mt19937 random(99);
    const struct {
        const char* what;
        std::vector<std::uint32_t> colours;
    } palettes[] = {
        {"dark", FifteenBitColours(random, 256, 0, 3)},
        {"light", FifteenBitColours(random, 200, 28, 31)},
        {"random", RandomFifteenBitColours(random, 37)},
        {"all equal, bytes of text", std::vector<std::uint32_t>(16, 0x212121)},
        {"all equal, black", std::vector<std::uint32_t>(256, 0)},
    };
    const struct {
        const char* format;
        const char* name;
    } formats[] = {{"gcb", "p.gcb"}, {"jasc", "p.pal"}, {"riff", "p.pal"}, {"gpl", "p.gpl"}, {"act", "p.act"}, {"raw", "p.raw"}};
    for (const auto& palette : palettes) {
        Write("in.pal", JascText(palette.colours));
        for (const auto& format : formats) {
            SCOPED_TRACE(testing::Message() << palette.what << " colours as " << format.format);
            ASSERT_EQ(Convert({"palette", "--format", format.format, "in.pal", format.name}).status, 0);
            std::vector<std::uint32_t> expected = palette.colours;
            if (std::string_view(format.format) == "gcb") expected.resize(256, 0);  // GCB holds 256, the rest black
            for (const bool named : {false, true}) {
                const ConverterRun back = named ? Convert({"palette", "--from", format.format, format.name, "back.pal"})
                                                : Convert({"palette", format.name, "back.pal"});
                ASSERT_EQ(back.status, 0) << back.err;
                EXPECT_EQ(Read("back.pal"), Text(JascText(expected))) << (named ? "with --from" : "told by content");
            }
        }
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
    Write("src.pal", JascText(colours));
    // Each format under a name that says nothing, then read back by content.
    const struct {
        const char* format;
        PaletteFormat detected;
    } cases[] = {
        {"jasc", PaletteFormat::Jasc}, {"gpl", PaletteFormat::Gimp},     {"act", PaletteFormat::Act},
        {"gcb", PaletteFormat::Gcb},   {"raw", PaletteFormat::RawWords}, {"riff", PaletteFormat::Riff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(Convert({"palette", "--format", c.format, "src.pal", "x.dat"}).status, 0);
        EXPECT_EQ(formats::DetectPaletteFormat(Read("x.dat")), c.detected);
        ASSERT_EQ(Convert({"palette", "x.dat", "--format=gcb", "back.bin"}).status, 0);
        EXPECT_EQ(Read("back.bin"), GcbBytes(colours));
    }
}

// A RIFF palette as other paint programs write it: its chunks in any order,
// the flags byte set, other chunks skipped.
TEST_F(PaletteConversion, RiffPalettesWithOtherChunks)
{
    const std::string data("data\x10\0\0\0\0\x03\x03\0" "\x01\x02\x03\0" "\xFF\xFE\xFD\x01" "\x10\x20\x30\x04", 24);
    const std::string list("LIST\x05\0\0\0INFOx\0", 14);  // odd size, padded
    for (const std::string& chunks : {data, list + data, data + list}) {
        std::string file = "RIFF";
        const std::uint32_t size = static_cast<std::uint32_t>(4 + chunks.size());
        for (int i = 0; i < 4; ++i) file += static_cast<char>(size >> (8 * i));
        file += "PAL " + chunks;
        const Bytes bytes = Text(file);
        ASSERT_EQ(formats::DetectPaletteFormat(bytes), PaletteFormat::Riff);
        EXPECT_EQ(formats::ReadPalette(bytes, PaletteFormat::Riff).colours,
                  (std::vector<std::uint32_t>{0x030201, 0xFDFEFF, 0x302010}));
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
        const formats::Palette palette = formats::ReadPalette(file, formats::DetectPaletteFormat(file));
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
        {"text of another kind", "hello!\n", "line 1", "neither \"JASC-PAL\" nor \"GIMP Palette\""},
        {"binary of no palette size", std::string(513, '\0'), "size", "513 bytes of no palette format"},
        {"40 bytes with bit 15 set", [] {
             std::string bytes;
             for (int i = 0; i < 20; ++i) bytes += std::string("\0\xFF", 2);
             return bytes;
         }(), "size", "40 bytes of no palette format"},
        {"ACT counting 0 colours", std::string(768, '\0') + std::string("\0\0\xFF\xFF", 4), "bytes 768-769", "0 colours"},
        {"RIFF of another form", std::string("RIFF\x05\0\0\0WAVE\0", 13), "RIFF header", "of the form \"WAVE\", not a palette"},
        {"RIFF cut within its header", "RIFF\x04\0", "RIFF header", "ends within the RIFF header"},
        {"RIFF longer than the file", std::string("RIFF\x40\0\0\0PAL ", 12), "RIFF header", "declares 72 bytes, the file holds 12"},
        {"RIFF followed by other bytes", std::string("RIFF\x04\0\0\0PAL xx", 14), "byte 12", "2 bytes after the end"},
        {"RIFF chunk cut in its header", std::string("RIFF\x08\0\0\0PAL data", 16), "byte 12", "ends within a chunk header"},
        {"RIFF chunk beyond the form", std::string("RIFF\x10\0\0\0PAL LIST\x40\0\0\0abcd", 24), "chunk \"LIST\"", "declares 64 bytes"},
        {"RIFF without a data chunk", std::string("RIFF\x10\0\0\0PAL LIST\x04\0\0\0abcd", 24), "RIFF form", "no \"data\" chunk"},
        {"RIFF data of another version", std::string("RIFF\x14\0\0\0PAL data\x08\0\0\0\0\x04\x01\0\1\2\3\0", 28), "chunk \"data\"", "version 0x0400"},
        {"RIFF data counting 0 colours", std::string("RIFF\x10\0\0\0PAL data\x04\0\0\0\0\x03\0\0", 24), "chunk \"data\"", "0 colours"},
        {"RIFF data of the wrong size", std::string("RIFF\x18\0\0\0PAL data\x0C\0\0\0\0\x03\x01\0\1\2\3\0\4\5\6\0", 32), "chunk \"data\"", "12 bytes for 1 colours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Text(c.text);
        try {
            formats::ReadPalette(file, formats::DetectPaletteFormat(file));
            ADD_FAILURE() << "no error";
        } catch (const formats::InputError& error) {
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
        EXPECT_EQ(out[2] | out[3] << 8, 15);  // 127 lies nearest 123, the five-bit 15
    }
    EXPECT_EQ(Read("out.raw").size(), 4u);
    EXPECT_EQ(Read("out.gcb").size(), 512u);
}

}  // namespace

namespace {

// Raw 15-bit words leave bit 15 clear: a .raw file with a word that sets it
// (0x8000 as well as 0xFFxx) is refused, not read with the bit dropped.
using RawWords = ConvertFixture;

TEST_F(RawWords, AWordWithBit15SetIsRefused)
{
    const std::vector<std::uint16_t> cases[] = {
        {0x8000}, {0x001F, 0x8000, 0x7FFF}, {0x7FFF, 0x0000, 0x80FF}, {0xC000, 0x0001}, {0xFFFF, 0x03E0},
    };
    for (const auto& words : cases) {
        Bytes bytes;
        for (const std::uint16_t word : words) {
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        SCOPED_TRACE(::testing::PrintToString(bytes));
        Write("in.raw", bytes);
        const ConverterRun run = Convert({"palette", "in.raw", "out.gpl"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err.rfind("pixoria-convert: " + Path("in.raw") + ": ", 0), 0u) << run.err;
        EXPECT_FALSE(Exists("out.gpl"));
    }
    // The same words with bit 15 clear are a palette.
    Write("in.raw", Bytes{0x00, 0x00, 0x1F, 0x00});
    EXPECT_EQ(Convert({"palette", "in.raw", "out.gpl"}).status, 0);
}

}  // namespace
