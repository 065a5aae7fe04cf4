// Palettes between GCB, JASC-PAL, GIMP, ACT, RIFF and raw 15-bit words.

#include "ConvertFixture.h"

#include "formats/GcbFormat.h"
#include "formats/InputError.h"
#include "formats/PaletteFormats.h"

namespace {

using formats::PaletteFormat;

// Copies the characters one for one, zeros included. Content that holds a zero byte must come in
// with its length stated, as the std::string cases below do, because a plain literal turned into a
// string_view ends at its first zero.
Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

using PaletteConversion = ConvertFixture;

// The JASC text expected for these colours, with red in the lowest byte: 0x030201 gives the line
// "1 2 3". Tests compare files with it byte for byte, so the CRLF ends and single spaces matter.
// Blue is taken with a bare shift, so the top byte of a colour must be zero.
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
        // The modulus takes in both ends of the range: 28 to 31 gives 28 + random() % 4. The three
        // values are packed five bits apart, so 1, 2, 3 become 1 + 64 + 3072 = 0x0C41. With `high`
        // at most 31, bit 15 stays clear.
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
    // The fixed seed makes the same palettes on each run, so a failure can be repeated. The braced
    // initialisers below draw from it in order, so a new random row placed before another changes
    // the colours of those after it.
    std::mt19937 random(99);
    // The colours must all have an exact 15-bit form, since gcb and raw targets are written below
    // without --round and would otherwise be refused. In the "bytes of text" row each channel is
    // 0x21, the character '!', so formats with eight bits a channel store colour bytes that look
    // like text.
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
    // jasc and riff share the name p.pal, so reading back without --from has to tell these two
    // apart by content. Raw words are the opposite case: it is the .raw name that lets them be
    // read without --from.
    const struct {
        const char* format;
        const char* name;
    } formats[] = {{"gcb", "p.gcb"}, {"jasc", "p.pal"}, {"riff", "p.pal"}, {"gpl", "p.gpl"}, {"act", "p.act"}, {"raw", "p.raw"}};
    for (const auto& palette : palettes) {
        // JASC is the source for each conversion because it holds eight bits a channel and the
        // exact count, so nothing is lost before the format under test is written.
        Write("in.pal", JascText(palette.colours));
        for (const auto& format : formats) {
            SCOPED_TRACE(testing::Message() << palette.what << " colours as " << format.format);
            ASSERT_EQ(Convert({"palette", "--format", format.format, "in.pal", format.name}).status, 0);
            // A fresh copy for each format: the padding to 256 applies to gcb alone, while the
            // other formats must give back the 37, 200 or 16 colours they were given.
            std::vector<std::uint32_t> expected = palette.colours;
            if (std::string_view(format.format) == "gcb") expected.resize(256, 0);  // GCB holds 256, the rest black
            for (const bool named : {false, true}) {
                // The .pal name makes the converter write JASC, so the result can be compared with
                // JascText whatever format was read.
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
    // Written exactly as the converter writes JASC, CRLF included, because the end of the trip is
    // compared byte for byte. A count of 37 shows whether the count survives ACT, whose colour
    // table has a fixed 256 entries.
    std::string jasc = "JASC-PAL\r\n0100\r\n37\r\n";
    for (int i = 0; i < 37; ++i)
        jasc += std::to_string(random() % 256) + " " + std::to_string(random() % 256) + " " + std::to_string(random() % 256) + "\r\n";
    Write("in.pal", jasc);
    ASSERT_EQ(Convert({"palette", "in.pal", "a.gpl"}).status, 0);
    ASSERT_EQ(Convert({"palette", "a.gpl", "b.act"}).status, 0);
    // 256 entries of three bytes are 768, and the trailer adds four: two for the count and two for
    // the transparent index.
    EXPECT_EQ(Read("b.act").size(), 772u);  // 256 entries, then the count of 37
    ASSERT_EQ(Convert({"palette", "b.act", "c.pal"}).status, 0);
    EXPECT_EQ(Read("c.pal"), Text(jasc));
}

// The same 16 colours are written in each format under the name x.dat, which is overwritten on
// each round. Detection is checked directly first and then through the command, so a failure shows
// whether the detector or the converter's use of it is at fault.
TEST_F(PaletteConversion, InputFormatComesFromContentNotName)
{
    std::mt19937 random(8);
    const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 16);
    Write("src.pal", JascText(colours));
    // Each format under a name that says nothing, then read back by content.
    const struct {
        // Format names are matched without regard to case, which PaintNet here and GCB and Raw
        // below rely on.
        const char* format;
        PaletteFormat detected;
    } cases[] = {
        {"jasc", PaletteFormat::Jasc}, {"gpl", PaletteFormat::Gimp},  {"act", PaletteFormat::Act},
        {"gcb", PaletteFormat::Gcb},   {"riff", PaletteFormat::Riff}, {"hex", PaletteFormat::Hex},
        {"PaintNet", PaletteFormat::PaintNet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(Convert({"palette", "--format", c.format, "src.pal", "x.dat"}).status, 0);
        EXPECT_EQ(formats::DetectPaletteFormat(Read("x.dat")), c.detected);
        // The output name back.bin tells no format either, so --format is needed. It is given here
        // after the input and joined with '=', where the call above puts it first with a separate
        // value.
        ASSERT_EQ(Convert({"palette", "x.dat", "--format=GCB", "back.bin"}).status, 0);
        EXPECT_EQ(Read("back.bin"), GcbBytes(colours));
    }
    // Raw words have no structure to be told by: only their name or --from says so.
    ASSERT_EQ(Convert({"palette", "--format", "raw", "src.pal", "x.dat"}).status, 0);
    // The 16 raw words make 32 bytes that nothing identifies, so the run has to fail with status 1
    // rather than guess. The same bytes are then accepted in two ways: with --from, and under a
    // .raw name.
    EXPECT_EQ(Convert({"palette", "x.dat", "back.gcb"}).status, 1);
    ASSERT_EQ(Convert({"palette", "--from", "Raw", "x.dat", "back.gcb"}).status, 0);
    EXPECT_EQ(Read("back.gcb"), GcbBytes(colours));
    Write("x.raw", Read("x.dat"));
    ASSERT_EQ(Convert({"palette", "x.raw", "again.gcb"}).status, 0);
    EXPECT_EQ(Read("again.gcb"), GcbBytes(colours));
}

// A RIFF palette as other paint programs write it: its chunks in any order,
// the flags byte set, other chunks skipped.
TEST_F(PaletteConversion, RiffPalettesWithOtherChunks)
{
    // The chunk size 0x10 counts what follows it: two bytes of version, two of count and three
    // entries of four bytes, 2 + 2 + 12 = 16. The explicit length of 24 adds the eight bytes of id
    // and size, and keeps the zeros that would otherwise end the string.
    const std::string data("data\x10\0\0\0\0\x03\x03\0" "\x01\x02\x03\0" "\xFF\xFE\xFD\x01" "\x10\x20\x30\x04", 24);
    // The declared size of 5 covers "INFOx" but not the padding byte after it. In the list + data
    // order, a reader that forgot the padding would look for the data chunk one byte too early.
    const std::string list("LIST\x05\0\0\0INFOx\0", 14);  // odd size, padded
    for (const std::string& chunks : {data, list + data, data + list}) {
        std::string file = "RIFF";
        // The RIFF size counts the four bytes of "PAL " and the chunks, but not the eight bytes of
        // "RIFF" and the size itself. With the LIST chunk that is 4 + 14 + 24 = 42, written low
        // byte first as 2A 00 00 00.
        const std::uint32_t size = static_cast<std::uint32_t>(4 + chunks.size());
        for (int i = 0; i < 4; ++i) file += static_cast<char>(size >> (8 * i));
        file += "PAL " + chunks;
        const Bytes bytes = Text(file);
        ASSERT_EQ(formats::DetectPaletteFormat(bytes), PaletteFormat::Riff);
        // The fourth byte of each entry is flags and must not reach the colour: FF FE FD 01 reads
        // as 0xFDFEFF.
        EXPECT_EQ(formats::ReadPalette(bytes, PaletteFormat::Riff).colours,
                  (std::vector<std::uint32_t>{0x030201, 0xFDFEFF, 0x302010}));
    }
}

// What the text readers must put up with: blanks at line ends, a trailing blank line, a fourth
// column, comments, colour names, tabs and a byte order mark. None of these may change the colours
// or their number.
TEST_F(PaletteConversion, TextPalettesAsOtherProgramsWriteThem)
{
    const struct {
        const char* what;
        std::string_view text;
        // Red is in the lowest byte, so the line "0 8 255" is 0xFF0800 and "16 33 66" is 0x422110.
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
    const struct {
        const char* what;
        // A std::string, not a char pointer, because the binary rows hold zeros and give their
        // length with the text.
        std::string text;
        const char* place;
        const char* reason;
    } cases[] = {
        {"JASC count of 70000", "JASC-PAL\n0100\n70000\n", "line 3", "70000 colours; a palette holds 1 to 65535"},
        {"JASC value out of range", "JASC-PAL\n0100\n2\n1 2 3\n1 256 3\n", "line 5", "value 256 is not in 0..255"},
        {"JASC ends early", "JASC-PAL\n0100\n3\n1 2 3\n", "line 4", "the file ends after 1 of 3 colours"},
        {"JASC with more lines than its count", "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n", "line 5", "more colours than the 1"},
        {"JASC of another version", "JASC-PAL\n0200\n1\n1 2 3\n", "line 2", "version 0100"},
        {"GIMP with a word for a colour", "GIMP Palette\n1 2 3\nred\n", "line 3", "expected three numbers 0..255, found \"red\""},
        {"GIMP without colours", "GIMP Palette\nName: x\n", "line 2", "no colours"},
        {"text of another kind", "hello!\n", "line 1", "a text file of no palette format"},
        {"hex with a word for a colour", "000000\nffffff\nsalmon\n", "line 3", "six hex digits RRGGBB, found \"salmon\""},
        {"Paint.NET with a short line", ";paint.net Palette File\nFF000000\n00FFFF\n", "line 3",
         "eight hex digits AARRGGBB, found \"00FFFF\""},
        {"binary of no palette size", std::string(513, '\0'), "size", "513 bytes of no palette format"},
        {"40 bytes with bit 15 set", [] {
             // Twenty pairs 00 FF are twenty little-endian words 0xFF00, all with bit 15 set. The
             // size of 40 is even, as raw words need, so the size alone does not explain the
             // refusal.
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
        {"RIFF data of the wrong size", std::string("RIFF\x18\0\0\0PAL data\x0C\0\0\0\0\x03\x01\0\1\2\3\0\4\5\6\0", 32), "chunk \"data\"", "12 bytes for 1 colour, which"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Text(c.text);
        // Detection and reading share the try block because either may be the one to refuse: a
        // file of no known format fails in the first, a damaged one of a known format may get as
        // far as the second.
        try {
            formats::ReadPalette(file, formats::DetectPaletteFormat(file));
            ADD_FAILURE() << "no error";
        } catch (const formats::InputError& error) {
            // The place must match in full, while the reason is only searched for, so the message
            // may say more around it.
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
        // The refusal must come before any output is created. The --round run that follows writes
        // to the same name, so this has to be checked first.
        EXPECT_FALSE(Exists(target));
        ASSERT_EQ(Convert({"palette", "--round", "in.gpl", target}).status, 0);
        const Bytes out = Read(target);
        // An assertion, not an expectation, because the next lines index the bytes up to 3.
        ASSERT_GE(out.size(), 4u);
        // Bytes 2 and 3 are the second colour's word, low byte first. Green and blue are 0, so the
        // whole word equals the red value. 127 is 4 away from 123 and 5 away from 132, the next
        // five-bit step.
        EXPECT_EQ(out[2] | out[3] << 8, 15);  // 127 lies nearest 123, the five-bit 15
    }
    // Raw words keep the count, two colours of two bytes, while GCB is filled up to 256 words.
    EXPECT_EQ(Read("out.raw").size(), 4u);
    EXPECT_EQ(Read("out.gcb").size(), 512u);
}

// Palette files as pixel-art sites and paint programs keep them, each told
// by its content and, where that fits more than one format, its name.
TEST_F(PaletteConversion, RealFilesAreToldAndReadWhole)
{
    // Sixteen lines of seven bytes are 112, an even size that raw words could also have, so the
    // detector has to recognise the text and not go by the size.
    const std::string sweetie = "1a1c2c\n5d275d\nb13e53\nef7d57\nffcd75\na7f070\n38b764\n257179\n"
                                "29366f\n3b5dc9\n41a6f6\n73eff7\nf4f4f4\n94b0c2\n566c86\n333c57\n";
    std::string riffLikeGcb = "RIFF\x10\0\0\0PAL data";  // colours that spell a RIFF header
    riffLikeGcb.resize(512, '\x01');
    std::string printableGcb(512, 'A');  // light colours whose bytes all look like text
    const struct {
        const char* what;
        // An empty name leaves the content alone to decide. Where a name is given it may settle
        // what the content leaves open: the six bytes "ab\ncd\n" named x.raw are three words.
        const char* name;
        std::string content;
        PaletteFormat format;
        std::size_t colours;
        std::string paletteName;
    } cases[] = {
        {"a hex palette of 112 bytes, LF", "sweetie-16.hex", sweetie, PaletteFormat::Hex, 16, ""},
        {"the same without its name", "", sweetie, PaletteFormat::Hex, 16, ""},
        {"hex with CRLF, '#' and capitals", "x.hex", "#FF0000\r\n#00ff00\r\n\r\n#0000FF\r\n", PaletteFormat::Hex, 3, ""},
        {"hex with CR alone", "x.hex", "ff0000\r00ff00\r", PaletteFormat::Hex, 2, ""},
        {"Paint.NET as a site offers it", "sweetie-16.txt",
         ";paint.net Palette File\n;Downloaded from Lospec.com/palette-list\n;Palette Name: Sweetie 16\n"
         ";Description: A 16 colour palette\n;Colors: 3\nFF1a1c2c\nFF5d275d\nFFb13e53\n",
         PaletteFormat::PaintNet, 3, "Sweetie 16"},
        {"Paint.NET with CRLF and a transparent colour", "", ";paint.net Palette File\r\n00000000\r\nFFFFFFFF\r\n",
         PaletteFormat::PaintNet, 2, ""},
        {"GIMP with CR line ends", "pico.gpl", "GIMP Palette\rName: PICO-8\rColumns: 4\r#\r  0   0   0\tblack\r 29  43  83\r",
         PaletteFormat::Gimp, 2, "PICO-8"},
        {"JASC with CR line ends", "", "JASC-PAL\r0100\r2\r0 0 0\r255 255 255\r", PaletteFormat::Jasc, 2, ""},
        {"a GCB that spells a RIFF header, by its name", "x.gcb", riffLikeGcb, PaletteFormat::Gcb, 256, ""},
        {"the same without a name: no RIFF reads, GCB does", "", riffLikeGcb, PaletteFormat::Gcb, 256, ""},
        {"a GCB of printable bytes, by its name", "light.GCB", printableGcb, PaletteFormat::Gcb, 256, ""},
        {"an ACT of printable bytes, by its name", "light.act", std::string(768, 'z'), PaletteFormat::Act, 256, ""},
        {"raw words by their name", "x.raw", std::string("\x1f\0\xe0\x03", 4), PaletteFormat::RawWords, 2, ""},
        {"text named .raw is raw words too", "x.raw", "ab\ncd\n", PaletteFormat::RawWords, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Text(c.content);
        const PaletteFormat format = formats::DetectPaletteFormat(file, c.name);
        EXPECT_EQ(format, c.format);
        const formats::Palette palette = formats::ReadPalette(file, format);
        EXPECT_EQ(palette.colours.size(), c.colours);
        // The name comes from inside the file, from GIMP's "Name:" or Paint.NET's ";Palette Name:"
        // line. Reading gives an empty name when there is none and does not use the file's own.
        EXPECT_EQ(palette.name, c.paletteName);
    }
    // The third line, b13e53, with its bytes turned round so that red is lowest. The table above
    // checks only how many colours are read, so this guards the channel order for hex.
    EXPECT_EQ(formats::ReadPalette(Text(sweetie), PaletteFormat::Hex).colours[2], 0x533EB1u);
    // A printable GCB without its name is text, which is never read as GCB.
    EXPECT_THROW(formats::DetectPaletteFormat(Text(printableGcb)), formats::InputError);
}

// Text is never raw words, GCB or ACT by its content: of every even size
// below 512 bytes, and at GCB's and ACT's sizes.
TEST_F(PaletteConversion, TextOfAnySizeIsNeverABinaryPalette)
{
    std::mt19937 random(3);
    // All 95 printable ASCII characters, from space to '~'.
    const std::string printable = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    std::vector<std::size_t> sizes;
    // Even sizes from 2 to 510 are the ones raw words could have. The three added after the loop
    // are GCB's 512 and ACT's 768 without and 772 with its trailer.
    for (std::size_t size = 2; size < 512; size += 2) sizes.push_back(size);
    sizes.insert(sizes.end(), {512, 768, 772});
    for (const std::size_t size : sizes) {
        // Built anew for each size. About one character in nine is a line end, so the text falls
        // into short lines as real text does.
        std::string text;
        while (text.size() < size) text += random() % 9 == 0 ? '\n' : printable[random() % printable.size()];
        // No .gcb, .act or .raw here: such a name may rightly make a binary palette of text, as
        // the test before this one shows.
        for (const char* name : {"", "in.dat", "in.pal"}) {
            // Random text may be refused or taken for some other format. Both are right answers,
            // so the exception is swallowed and only the three binary formats count as failures.
            try {
                const PaletteFormat format = formats::DetectPaletteFormat(Text(text), name);
                EXPECT_TRUE(format != PaletteFormat::RawWords && format != PaletteFormat::Gcb && format != PaletteFormat::Act)
                    << size << " bytes named \"" << name << "\" read as " << formats::PaletteFormatName(format);
            } catch (const formats::InputError&) {
            }
        }
    }
    // Hex palettes of every length are hex, with each colour.
    std::string hex;
    // 73 lines of seven bytes are 511, the longest such file below GCB's 512. The text grows by
    // one line a round, so even and odd sizes are both tried.
    for (std::size_t colours = 1; colours <= 73; ++colours) {
        hex += "0a0b0c\n";
        const formats::Palette palette = formats::ReadPalette(Text(hex), formats::DetectPaletteFormat(Text(hex)));
        ASSERT_EQ(palette.colours, std::vector<std::uint32_t>(colours, 0x0C0B0A)) << colours;
    }
}

// Text in the encodings palette files come in: UTF-16 little- and big-endian
// with and without a byte-order mark, UTF-8 with one, and ^Z padding, sized to
// 512 and 768 bytes (a GCB's and an ACT's). Under any name or none it is read
// as the text it is, never as binary colours; a .hex name is kept even when
// its reader refuses the file.
TEST_F(PaletteConversion, TextInEveryEncodingIsNeverBinaryColours)
{
    const std::string lines = "ff0000\n00ff00\n0000ff\n";
    // Widens each character to two bytes with a zero half, which is right for ASCII text only. 'f'
    // (0x66) becomes 66 00 in little-endian and 00 66 in big-endian, and the optional mark is FF
    // FE or FE FF.
    const auto utf16 = [](const std::string& text, bool big, bool mark) {
        Bytes out;
        if (mark) out = big ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
        for (const char c : text) {
            out.push_back(big ? 0 : static_cast<std::uint8_t>(c));
            out.push_back(big ? static_cast<std::uint8_t>(c) : 0);
        }
        return out;
    };
    // Works on its own copy of the bytes. The resize would cut content longer than `size`, so
    // callers must pass less; the longest here is 44 bytes.
    const auto padded = [](Bytes bytes, std::size_t size, std::uint8_t pad) {
        bytes.resize(size, pad);
        return bytes;
    };
    // Each added line end takes two bytes, so the size is met exactly only when it is even. For
    // 512 with a mark there are 255 characters: the 21 of the three lines and 234 line ends.
    const auto spaced = [&](bool big, bool mark, std::size_t size) {
        // Blank lines fill the text to the size; a byte-order mark takes two.
        std::string text = lines;
        while (utf16(text, big, mark).size() < size) text += "\n";
        return utf16(text, big, mark);
    };
    // The last row pads with single bytes after UTF-16 text, so the padding reads as units of
    // 0x1A1A and not as ^Z characters. The reader has to stop there too and still give three
    // colours.
    const struct {
        const char* what;
        Bytes content;
    } files[] = {
        {"UTF-16 LE with BOM, 512", spaced(false, true, 512)},
        {"UTF-16 BE with BOM, 768", spaced(true, true, 768)},
        {"UTF-16 LE without BOM, 512", spaced(false, false, 512)},
        {"UTF-16 BE without BOM, 768", spaced(true, false, 768)},
        {"UTF-8 with BOM, ^Z to 512", padded(Text("\xEF\xBB\xBF" + lines), 512, 0x1A)},
        {"^Z padded to 768", padded(Text(lines), 768, 0x1A)},
        {"UTF-16 LE, ^Z bytes to 512", padded(utf16(lines, false, true), 512, 0x1A)},
    };
    for (const auto& file : files) {
        for (const char* name : {"p.hex", "p.txt", "p.pal", ""}) {
            SCOPED_TRACE(std::string(file.what) + " named \"" + name + "\"");
            const PaletteFormat format = formats::DetectPaletteFormat(file.content, name);
            // First that some text format is chosen, whichever the name suggests, then that its
            // reader finds the same three colours and takes nothing from the padding.
            EXPECT_TRUE(formats::IsTextPaletteFormat(format)) << formats::PaletteFormatName(format);
            const formats::Palette palette = formats::ReadPalette(file.content, format);
            EXPECT_EQ(palette.colours, (std::vector<std::uint32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
        }
    }
    // A .hex that its reader refuses keeps its kind: refused with the hex
    // reader's reason, not taken as 256 GCB colours.
    Bytes broken = spaced(false, true, 512);
    // Bytes 0 and 1 are the byte order mark, so this changes the first 'f' and makes the line
    // "xf0000". The file is still sound UTF-16 of 512 bytes, and only the hex reader has a reason
    // to refuse it.
    broken[2] = 'x';
    try {
        // Detection alone must throw here, already with the hex reader's reason, so there is no
        // call to ReadPalette.
        formats::DetectPaletteFormat(broken, "p.hex");
        ADD_FAILURE() << "a broken .hex was taken";
    } catch (const formats::InputError& error) {
        EXPECT_NE(std::string(error.what()).find("six hex digits RRGGBB"), std::string::npos) << error.what();
    }
}

// Eight hex digits a line come in two orders: read as the alpha bytes show,
// or refused naming both orders and the option for each.
TEST_F(PaletteConversion, EightDigitHexIsReadInItsStatedOrderOrRefused)
{
    // The order is told by which end of the lines is ff throughout. In the first row the last
    // bytes are all ff but the first are ff, 00, 00, so alpha comes last; the second row is the
    // reverse. The single line ff0000ff has ff at both ends and settles nothing.
    const struct {
        const char* what;
        const char* text;
        // Null runs the command without --from, so the content has to decide.
        const char* from;
        std::vector<std::uint32_t> colours;  // empty: refused
    } cases[] = {
        {"RRGGBBAA, opaque", "ff0000ff\n00ff00ff\n0000ffff\n", nullptr, {0x0000FF, 0x00FF00, 0xFF0000}},
        {"AARRGGBB, opaque", "ffff0000\nff00ff00\nff0000ff\n", nullptr, {0x0000FF, 0x00FF00, 0xFF0000}},
        {"one line could be either", "ff0000ff\n", nullptr, {}},
        {"one line, RRGGBBAA asked", "ff000080\n", "hex-rgba", {0x0000FF}},
        {"one line, AARRGGBB asked", "80ff0000\n", "paintnet", {0x0000FF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("p.hex", c.text);
        const ConverterRun run = c.from ? Convert({"palette", "--from", c.from, "--format", "gpl", "p.hex", "out.gpl"})
                                        : Convert({"palette", "--format", "gpl", "p.hex", "out.gpl"});
        if (c.colours.empty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("RRGGBBAA (CSS) or AARRGGBB (Paint.NET); --from hex-rgba or --from paintnet"),
                      std::string::npos)
                << run.err;
            continue;
        }
        // This must stop the test on failure: out.gpl from an earlier row may still be in the
        // folder and would be read in place of the missing result.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(formats::ReadPalette(Read("out.gpl"), PaletteFormat::Gimp).colours, c.colours);
    }
}

// More than 256 colours pass whole between the formats that hold them, and
// the name and the count go with them between the text formats.
TEST_F(PaletteConversion, LargePalettesAndNamesPassBetweenTextFormats)
{
    std::mt19937 random(12);
    std::string gimp = "GIMP Palette\nName: Big One\nColumns: 16\n#\n";
    for (int i = 0; i < 300; ++i)
        gimp += std::to_string(random() % 256) + " " + std::to_string(random() % 256) + " " + std::to_string(random() % 256) + "\tc\n";
    Write("big.gpl", gimp);
    const formats::Palette original = formats::ReadPalette(Read("big.gpl"), PaletteFormat::Gimp);
    ASSERT_EQ(original.colours.size(), 300u);
    // The first three names choose their format by extension: JASC, Paint.NET and hex. Nothing
    // follows from .dat, so RIFF has to be asked for.
    for (const char* out : {"a.pal", "b.txt", "c.hex", "d.dat"}) {
        SCOPED_TRACE(out);
        const ConverterRun run = std::string_view(out) == "d.dat" ? Convert({"palette", "--format", "riff", "big.gpl", out})
                                                                  : Convert({"palette", "big.gpl", out});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(Convert({"palette", out, "back.gpl"}).status, 0);
        const formats::Palette back = formats::ReadPalette(Read("back.gpl"), PaletteFormat::Gimp);
        EXPECT_EQ(back.colours, original.colours);
        // Paint.NET keeps the name; the others have none, so the file's own is given.
        EXPECT_EQ(back.name, std::string_view(out) == "b.txt" ? "Big One" : "back");
    }
    // --round is given so that the refusal can only be about the count and not about colours
    // without a 15-bit form.
    for (const char* out : {"x.gcb", "x.act", "x.raw"}) {
        const ConverterRun run = Convert({"palette", "--round", "big.gpl", out});
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_NE(run.err.find("line 261 (colour 256): 300 colours;"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("at most 256"), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(out));
    }
}

// Every text format reads the same with LF, CRLF and CR line ends.
TEST_F(PaletteConversion, EveryTextFormatTakesEveryLineEnd)
{
    std::mt19937 random(21);
    Write("in.gcb", GcbBytes(RandomFifteenBitColours(random, 256)));
    for (const char* format : {"jasc", "gpl", "hex", "paintnet"}) {
        ASSERT_EQ(Convert({"palette", "--format", format, "in.gcb", "lf.dat"}).status, 0);
        std::string text;
        // The converter's own line ends may be CRLF, as JASC's are. Dropping the CR leaves bare
        // LF, so that the loop below sets each line end exactly once.
        for (const std::uint8_t b : Read("lf.dat"))
            if (b != '\r') text += static_cast<char>(b);
        for (const char* end : {"\n", "\r\n", "\r"}) {
            // For a lone CR, end[1] is the terminating zero, which tells it from CRLF.
            SCOPED_TRACE(testing::Message() << format << " with line end " << (end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR"));
            std::string converted;
            for (const char c : text) converted += c == '\n' ? std::string(end) : std::string(1, c);
            Write("ends.dat", converted);
            // ends.dat says nothing of the format, so detection as well as reading has to cope
            // with each line end.
            const ConverterRun run = Convert({"palette", "ends.dat", "back.gcb"});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(Read("back.gcb"), Read("in.gcb"));
        }
    }
}

// Transparency goes where the format keeps it and is reported where not:
// an ACT file's transparent index, Paint.NET's alpha.
TEST_F(PaletteConversion, TransparencyIsKeptOrReported)
{
    Bytes act(772, 0);
    // Sixteen colours of three bytes are 48. The entries after them stay zero, as the converter
    // writes unused ones, which the byte comparison with back.act depends on.
    std::fill(act.begin(), act.begin() + 48, 0x40);
    // The trailer holds two 16-bit numbers, high byte first: the count, 00 10, then the index of
    // the transparent colour, 00 03.
    act[768] = 0;
    act[769] = 16;  // 16 colours
    act[770] = 0;
    act[771] = 3;  // colour 3 transparent
    Write("in.act", act);
    const ConverterRun gimp = Convert({"palette", "in.act", "out.gpl"});
    // Losing transparency is reported but is no failure: the status stays 0 and the palette is
    // written.
    EXPECT_EQ(gimp.status, 0);
    EXPECT_EQ(gimp.err, "pixoria-convert: " + Path("in.act") + ": colour 3 is transparent; a GIMP palette keeps no transparency\n");
    ASSERT_EQ(Convert({"palette", "in.act", "out.txt"}).status, 0);
    ASSERT_EQ(Convert({"palette", "out.txt", "back.act"}).status, 0);
    // Equal bytes show that the count, the transparent index and the colour beneath it all came
    // through Paint.NET's alpha.
    EXPECT_EQ(Read("back.act"), act);

    // The first two digits of each line are alpha: 00, 80, FF, 00, 40. Colours 0 and 3 are fully
    // transparent, 1 and 4 partly. ACT has room for one, so the first is kept, and the message
    // names colour 3 and colours 1 and 4 as what is lost.
    Write("alpha.txt", ";paint.net Palette File\n00FF0000\n80FF0000\nFF00FF00\n00000000\n40000000\n");
    const ConverterRun toAct = Convert({"palette", "alpha.txt", "out2.act"});
    EXPECT_EQ(toAct.status, 0);
    EXPECT_EQ(toAct.err, "pixoria-convert: " + Path("alpha.txt") +
                             ": colour 3 is transparent, colours 1, 4 partly transparent; an ACT palette keeps one "
                             "transparent colour\n");
    const formats::Palette back = formats::ReadPalette(Read("out2.act"), PaletteFormat::Act);
    // Colour 0 keeps alpha 0 and the others come back opaque, the partly transparent ones
    // included.
    EXPECT_EQ(back.alpha, (std::vector<std::uint8_t>{0, 255, 255, 255, 255}));
}

}  // namespace

namespace {

// Raw 15-bit words leave bit 15 clear: a .raw file with a word that sets it
// (0x8000 as well as 0xFFxx) is refused, not read with the bit dropped.
using RawWords = ConvertFixture;

TEST_F(RawWords, AWordWithBit15SetIsRefused)
{
    // The word with bit 15 set stands alone, first, in the middle and last, so a check of the
    // first word only would not pass.
    const std::vector<std::uint16_t> cases[] = {
        {0x8000}, {0x001F, 0x8000, 0x7FFF}, {0x7FFF, 0x0000, 0x80FF}, {0xC000, 0x0001}, {0xFFFF, 0x03E0},
    };
    for (const auto& words : cases) {
        Bytes bytes;
        for (const std::uint16_t word : words) {
            // Low byte first, as the format stores words: 0x80FF becomes FF 80.
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        SCOPED_TRACE(::testing::PrintToString(bytes));
        Write("in.raw", bytes);
        const ConverterRun run = Convert({"palette", "in.raw", "out.gpl"});
        EXPECT_EQ(run.status, 1) << run.err;
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the program and the file.
        EXPECT_EQ(run.err.rfind("pixoria-convert: " + Path("in.raw") + ": ", 0), 0u) << run.err;
        EXPECT_FALSE(Exists("out.gpl"));
    }
    // The same words with bit 15 clear are a palette.
    Write("in.raw", Bytes{0x00, 0x00, 0x1F, 0x00});
    // Same name and same command with the words 0x0000 and 0x001F, which shows that bit 15 caused
    // the refusals above, not the name or a small size.
    EXPECT_EQ(Convert({"palette", "in.raw", "out.gpl"}).status, 0);
}

}  // namespace
