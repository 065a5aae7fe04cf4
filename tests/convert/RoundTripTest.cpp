// Banks and palettes through PNG and back, checked against the file formats
// and against an independent PNG reader (Qt's).

#include "ConvertFixture.h"

#include "formats/CbbFormat.h"
#include "formats/Conversions.h"
#include "formats/GcbFormat.h"
#include "ReferenceFormats.h"

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

// The bank's pixels by the format's plain reference decoder.
Bytes PixelsOf(const Bytes& cbb)
{
    return reference::DecodeCbb(cbb);
}

// Colours here keep red in the low byte, then green, then blue: 0x7F00FF is red 255, green 0, blue
// 127. qRgb sets alpha to 255, so a palette entry that came out transparent would compare unequal
// too.
QRgb Qt(std::uint32_t colour)
{
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
}

std::string BankName(int bank)
{
    // Sixteen bytes are ample for the bank numbers 0 to 7 used here: bank 3 gives b3.cbb, six
    // characters and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "b%d.cbb", bank);
    return name;
}

using RoundTrip = ConvertFixture;

TEST_F(RoundTrip, RandomBanksGoToIndexedPngAndBackByteForByte)
{
    // The fixed seed makes each run draw the same numbers, so a failing round comes up again.
    std::mt19937 random(20261217);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Bytes cbb = RandomBytes(random, kCbbFileBytes);
        // These colours need exact 15-bit forms: from-png runs below without --round, which would
        // refuse others.
        const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 256);
        Write("in.cbb", cbb);
        Write("in.gcb", GcbBytes(colours));
        ASSERT_EQ(Convert({"to-png", "in.cbb", "in.gcb", "bank.png"}).status, 0);

        // What an image viewer sees: 8-bit indices as in the bank, the
        // palette's colours in order, widened as the editor shows them.
        const QImage image(QString::fromStdString(Path("bank.png")));
        // The loops below read indices and colour table entries, which only an indexed image of
        // this size has, so these checks stop the test first.
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        ASSERT_EQ(image.size(), QSize(128, 128));
        ASSERT_EQ(image.colorCount(), 256);
        // Position counts as much as colour: a random palette may hold one colour twice, and a
        // writer that merged the two would shift the later entries and change the indices.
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

// The 128 rounds of 256 consecutive words cover 0x0000 to 0x7FFF without a gap. They call the
// conversion functions directly, without files or the command line.
TEST_F(RoundTrip, EveryFifteenBitColourSurvivesGcbToPngToGcb)
{
    const formats::CbbImage bank{};
    for (std::uint32_t first = 0; first < 0x8000; first += 256) {
        formats::GcbImage gcb;
        for (std::uint32_t i = 0; i < 256; ++i) {
            // A palette word is stored low byte first: first 0x0100 and i 0x23 give the word
            // 0x0123, stored as 0x23, 0x01. The loop sets all 512 bytes, so none of gcb is left
            // unset.
            gcb[2 * i] = static_cast<std::uint8_t>(first + i);
            gcb[2 * i + 1] = static_cast<std::uint8_t>((first + i) >> 8);
        }
        const formats::BankAndPalette back = formats::PngToBank(formats::BankToPng(bank, gcb), false);
        ASSERT_EQ(back.palette, gcb) << "words from 0x" << std::hex << first;
    }
}

TEST_F(RoundTrip, IndexedPngsOfEveryDepthKeepTheirIndices)
{
    // No palette is larger than its depth can index, but two are shorter: 9 colours of the 16 that
    // 4 bits allow, and 200 of 256. Those two are also the interlaced ones, where the pixels are
    // stored in several passes and have to be put back in row order.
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
        // The remainder keeps each sample inside the palette: with 9 colours the indices run from
        // 0 to 8, although 4 bits could hold 15.
        for (auto& s : spec.samples) s = static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.paletteSize));
        Write("in.png", MakePng(spec));

        ASSERT_EQ(Convert({"from-png", "in.png", "out.cbb", "out.gcb"}).status, 0);
        // The samples are one byte a pixel, row by row, the same order PixelsOf gives, so the two
        // compare directly whatever the bit depth was.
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
    // All eight banks are made once; each count below takes the first few of them.
    for (int b = 0; b < 8; ++b) {
        banks.push_back(RandomBytes(random, kCbbFileBytes));
        Write(BankName(b), banks.back());
    }
    for (const int count : {1, 5, 8}) {
        SCOPED_TRACE(testing::Message() << count << " banks");
        // The number of files varies, so the arguments are put together here: the palette first,
        // then the banks in order, the output last.
        std::vector<std::string> args{"sheet", Path("p.gcb")};
        for (int b = 0; b < count; ++b) args.push_back(Path(BankName(b)));
        args.push_back(Path("sheet.png"));
        std::ostringstream out, err;
        ASSERT_EQ(convert::RunConverter(args, out, err), 0) << err.str();

        const QImage image(QString::fromStdString(Path("sheet.png")));
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        // The sheet has room for four banks across and two down at any count, so a single bank
        // still gives 512 by 256 pixels.
        ASSERT_EQ(image.size(), QSize(512, 256));
        EXPECT_EQ(image.color(255), Qt(colours[255]));
        for (int b = 0; b < 8; ++b) {
            // Places beyond the banks given must be filled with index 0.
            const Bytes pixels = b < count ? PixelsOf(banks[static_cast<std::size_t>(b)]) : Bytes(128 * 128, 0);
            // Banks run left to right, then down: bank 5 is in column 1 of row 1, so its corner is
            // at (128, 128).
            const int x0 = 128 * (b % 4), y0 = 128 * (b / 4);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    ASSERT_EQ(image.pixelIndex(x0 + x, y0 + y), pixels[static_cast<std::size_t>(y) * 128 + x])
                        << "bank " << b << " at " << x << ", " << y;
        }
    }
}

// Each channel becomes the five-bit value whose eight-bit form (c * 33 / 4:
// 0, 8, 16, 24, 33, ... 247, 255) is nearest; a tie goes to the lower.
TEST_F(RoundTrip, RoundTakesTheNearestFifteenBitValue)
{
    // The pairs sit on both sides of a midpoint. The values 15 and 16 widen to 123 and 132: 127 is
    // 4 from the first and 5 from the second, so it gives 15, while 128 is the other way round and
    // gives 16.
    const struct {
        std::uint32_t channel;
        std::uint32_t fiveBits;
    } cases[] = {
        {0, 0},    {3, 0},     {4, 0} /* tie 0 | 8 */, {5, 1},      {7, 1} /* the editor's save: 0 */,
        {20, 2} /* tie 16 | 24 */, {28, 3}, {29, 4},   {127, 15},   {128, 16},
        {251, 30} /* tie 247 | 255 */, {248, 30} /* the editor's save: 31 */, {252, 31}, {255, 31},
    };
    PngSpec spec;
    spec.palette = {0x7F00FF};  // refused without --round
    // The factor copies the channel into all three places, 20 becoming 0x141414, so one entry
    // tests red, green and blue alike.
    for (const auto& c : cases) spec.palette.push_back(c.channel * 0x010101);
    // The pixels use entry 0 alone; the other entries must be converted all the same.
    spec.samples.assign(128 * 128, 0);
    Write("in.png", MakePng(spec));

    const ConverterRun strict = Convert({"from-png", "in.png", "out.cbb", "out.gcb"});
    // Entry 0 is the first colour without an exact form, so the strict run names it. The message
    // writes it red first, #FF007F, while the constant above has red in its low byte.
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("PLTE entry 0: colour #FF007F has no exact 15-bit form"), std::string::npos) << strict.err;

    ASSERT_EQ(Convert({"from-png", "--round", "in.png", "out.cbb", "out.gcb"}).status, 0);
    const Bytes gcb = Read("out.gcb");
    // The shifts bind tighter than the ors: 31 and 15 << 10 make 0x3C1F, stored as 0x1F, 0x3C.
    EXPECT_EQ(gcb[0] | gcb[1] << 8, 31 | 0 << 5 | 15 << 10);  // red 255, green 0, blue 127
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::uint32_t c = cases[i].fiveBits;
        // The cases start at entry 1, hence the 2 added to the byte offset. The five bits are
        // repeated in each channel: 3 gives 3 | 96 | 3072, which is 0x0C63.
        EXPECT_EQ(gcb[2 * i + 2] | gcb[2 * i + 3] << 8, static_cast<int>(c | c << 5 | c << 10)) << "channel " << cases[i].channel;
    }
}

// unsheet gives back the banks and the palette that sheet put in, bank i from
// its place, for any number of banks.
TEST_F(RoundTrip, UnsheetIsTheInverseOfSheet)
{
    std::mt19937 random(11);
    const Bytes gcb = GcbBytes(RandomFifteenBitColours(random, 256));
    Write("p.gcb", gcb);
    std::vector<Bytes> banks;
    for (int b = 0; b < 8; ++b) {
        banks.push_back(RandomBytes(random, kCbbFileBytes));
        Write(BankName(b), banks.back());
    }
    for (const int count : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << count << " banks");
        // The two commands order their files differently: sheet ends with the PNG it writes,
        // unsheet begins with the PNG it reads and then names the palette and the banks to write.
        std::vector<std::string> sheet{"sheet", Path("p.gcb")}, unsheet{"unsheet", Path("s.png"), Path("back.gcb")};
        for (int b = 0; b < count; ++b) {
            sheet.push_back(Path(BankName(b)));
            // The prefix gives backb0.cbb and so on, so the results never replace the banks they
            // are compared with.
            unsheet.push_back(Path("back" + BankName(b)));
        }
        sheet.push_back(Path("s.png"));
        std::ostringstream out, err;
        ASSERT_EQ(convert::RunConverter(sheet, out, err), 0) << err.str();
        ASSERT_EQ(convert::RunConverter(unsheet, out, err), 0) << err.str();
        EXPECT_EQ(Read("back.gcb"), gcb);
        for (int b = 0; b < count; ++b) EXPECT_EQ(Read("back" + BankName(b)), banks[static_cast<std::size_t>(b)]) << "bank " << b;
    }
}

// Only the banks asked for are read: an index the palette lacks elsewhere in
// the sheet does not matter, and in a bank asked for it is named.
TEST_F(RoundTrip, UnsheetReadsOnlyTheBanksNamed)
{
    PngSpec spec;
    spec.width = 512;
    spec.height = 256;
    spec.palette = {0x000000, 0xFFFFFF};
    // Index 1 is the last the two-colour palette has, so only the places overwritten with 9 below
    // are invalid.
    spec.samples.assign(512 * 256, 1);
    for (int y = 0; y < 128; ++y)
        for (int x = 128; x < 512; ++x) spec.samples[static_cast<std::size_t>(y) * 512 + x] = 9;  // banks 1-3
    Write("s.png", MakePng(spec));

    // Bank 0 alone is named, so the 9s beside it must not stop the run.
    ASSERT_EQ(Convert({"unsheet", "s.png", "p.gcb", "b0.cbb"}).status, 0);
    EXPECT_EQ(PixelsOf(Read("b0.cbb")), Bytes(128 * 128, 1));
    const ConverterRun two = Convert({"unsheet", "s.png", "p.gcb", "b0.cbb", "b1.cbb"});
    EXPECT_EQ(two.status, 1);
    // The position is counted in the sheet, not in the bank: the first pixel of bank 1 is (128,
    // 0).
    EXPECT_NE(two.err.find("s.png: pixel (128, 0): index 9, but the palette has only 2 colours"), std::string::npos) << two.err;
}

// --transparent writes a tRNS chunk that makes one entry fully transparent,
// and from-png says which entries a PNG's tRNS made transparent, and goes on.
TEST_F(RoundTrip, TransparencyIsWrittenAndReported)
{
    std::mt19937 random(12);
    Write("in.cbb", RandomBytes(random, kCbbFileBytes));
    Write("in.gcb", GcbBytes(RandomFifteenBitColours(random, 256)));
    // The option is given once with its value as a separate argument and once joined by an equals
    // sign; both spellings must work.
    ASSERT_EQ(Convert({"to-png", "--transparent", "0", "in.cbb", "in.gcb", "t.png"}).status, 0);
    ASSERT_EQ(Convert({"sheet", "--transparent=5", "in.gcb", "in.cbb", "s.png"}).status, 0);
    const QImage bank(QString::fromStdString(Path("t.png")));
    const QImage sheet(QString::fromStdString(Path("s.png")));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(qAlpha(bank.color(i)), i == 0 ? 0 : 255) << "entry " << i;
        EXPECT_EQ(qAlpha(sheet.color(i)), i == 5 ? 0 : 255) << "entry " << i;
    }

    PngSpec spec;
    spec.palette = RandomFifteenBitColours(random, 8);
    // The values cover each kind of entry: 0 is transparent, 128 and 1 are partly so, 255 is
    // opaque. Neighbours of one kind are reported as a range, which is why entries 3, 4 and 5
    // appear as 3-5 below.
    spec.alpha = {0, 128, 255, 0, 0, 0, 1};  // entry 2 opaque, 7 beyond the chunk
    spec.samples.assign(128 * 128, 3);
    Write("a.png", MakePng(spec));
    const struct {
        const char* png;
        std::string notice;
    } cases[] = {
        {"t.png", "pixoria-convert: " + Path("t.png") + ": tRNS: palette entry 0 is transparent; CBB and GCB keep no transparency\n"},
        {"a.png", "pixoria-convert: " + Path("a.png") + ": tRNS: palette entries 0, 3-5 are transparent, entries 1, 6 partly transparent; CBB and GCB keep "
                     "no transparency\n"},
    };
    for (const auto& c : cases) {
        const ConverterRun run = Convert({"from-png", c.png, "out.cbb", "out.gcb"});
        EXPECT_EQ(run.status, 0);
        // The notice must be all that is written to the error stream, and it is no failure: the
        // status stays 0 and the bank is still written.
        EXPECT_EQ(run.err, c.notice);
        EXPECT_EQ(Read("out.cbb").size(), kCbbFileBytes);
    }
    // The palette output may be left out. The bank matching its source shows that transparency
    // changes no index.
    ASSERT_EQ(Convert({"from-png", "t.png", "back.cbb"}).status, 0);
    EXPECT_EQ(Read("back.cbb"), Read("in.cbb"));
}

// A pipe's two ends, closed when done.
struct Pipe {
    // A constructor cannot use ASSERT_EQ, which returns from the function it is in, so a failed
    // pipe is only recorded here.
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe()
    {
        // An end of -1 has been closed already. Closing its old number again could hit another
        // file that got the same number since.
        for (const int end : ends)
            if (end >= 0) ::close(end);
    }
    // Reads all that was written, for use once the writing is done. The write end is closed first,
    // because the read reports the end of the data only when no writer is left; otherwise the loop
    // would wait forever. As the converter finishes before this runs, its output has to fit into
    // the pipe's buffer.
    Bytes Drain()
    {
        ::close(ends[1]);
        ends[1] = -1;
        Bytes bytes;
        std::uint8_t chunk[4096];
        for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
        return bytes;
    }
    int ends[2] = {-1, -1};
};

// "-" reads standard input and writes standard output: a bank goes through a
// PNG on a pipe and back, and a palette through GIMP's format.
TEST_F(RoundTrip, StandardInputAndOutputStandForFiles)
{
    std::mt19937 random(13);
    const Bytes cbb = RandomBytes(random, kCbbFileBytes);
    const Bytes gcb = GcbBytes(RandomFifteenBitColours(random, 256));
    Write("in.cbb", cbb);
    Write("in.gcb", gcb);
    // An argument with a dot is taken for a file name and gets the test folder's path; -, --format
    // and gpl have none and pass as they are. The descriptors stand in for standard input and
    // output, with -1 for the one a run does not use.
    const auto run = [&](std::vector<std::string> args, int input, int output) {
        for (std::string& a : args)
            if (a.find('.') != std::string::npos) a = Path(a);
        std::ostringstream out, err;
        const int status = convert::RunConverter(args, out, err, {input, output});
        // Messages must not appear even when the result itself goes to standard output.
        EXPECT_EQ(err.str(), "");
        return status;
    };

    Pipe png;
    ASSERT_EQ(run({"to-png", "in.cbb", "in.gcb", "-"}, -1, png.ends[1]), 0);
    const Bytes pngBytes = png.Drain();
    EXPECT_EQ(QImage::fromData(pngBytes.data(), static_cast<int>(pngBytes.size()), "PNG").size(), QSize(128, 128));
    Pipe in;
    // Nothing reads yet, so this single write relies on the PNG fitting into the pipe's buffer.
    // Closing the end afterwards lets the converter see where its input stops.
    ASSERT_EQ(::write(in.ends[1], pngBytes.data(), pngBytes.size()), static_cast<ssize_t>(pngBytes.size()));
    ::close(in.ends[1]);
    in.ends[1] = -1;
    ASSERT_EQ(run({"from-png", "-", "out.cbb", "out.gcb"}, in.ends[0], -1), 0);
    EXPECT_EQ(Read("out.cbb"), cbb);
    EXPECT_EQ(Read("out.gcb"), gcb);

    Pipe text;
    // The name - has no extension that could tell the format, so --format gives it.
    ASSERT_EQ(run({"palette", "--format", "gpl", "in.gcb", "-"}, -1, text.ends[1]), 0);
    const Bytes gpl = text.Drain();
    EXPECT_EQ(std::string(gpl.begin(), gpl.begin() + 13), "GIMP Palette\n");
}

}  // namespace

namespace {

// Standard input is read up to its bound and not one byte further: a palette
// of exactly 1 MiB through a pipe is read, one byte more is refused, however
// much more the pipe would give.
TEST_F(RoundTrip, StandardInputIsReadUpToExactlyItsBound)
{
    constexpr std::size_t kMiB = 1 << 20;  // a palette file is at most 1 MiB
    // A GIMP palette of one colour, padded to `size` bytes with a comment.
    const auto gimp = [](std::size_t size) {
        // The fixed parts take 14 and 13 bytes, so size must be at least 27 or the subtraction
        // below wraps round. For 1 MiB it adds 1048549 times x.
        std::string text = "GIMP Palette\n#";
        const std::string colour = "\n255 0 0\tred\n";
        text.append(size - text.size() - colour.size(), 'x');
        return text + colour;
    };
    // The first three sizes step over the bound one byte at a time; the last two leave more in the
    // pipe than the one byte that shows the input is too long.
    const struct {
        std::size_t size;
        bool read;
    } cases[] = {{kMiB - 1, true}, {kMiB, true}, {kMiB + 1, false}, {kMiB + 4096, false}, {3 * kMiB, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string text = gimp(c.size);
        ASSERT_EQ(text.size(), c.size);
        // The cases share one output name, so a file left by an accepted case would make a refused
        // one look as if it had written.
        QFile::remove(QString::fromStdString(Path("out.gpl")));
        Pipe in;
        // The text is larger than a pipe normally holds, so writing it on this thread would block
        // before the converter could read. The thread uses text and in by reference and must be
        // joined before either goes out of scope.
        std::thread writer([&] {
            for (std::size_t at = 0; at < text.size();) {
                // A write may take only part of what it is given; at moves on by the amount taken.
                const ssize_t put = ::write(in.ends[1], text.data() + at, text.size() - at);
                if (put <= 0) break;
                at += static_cast<std::size_t>(put);
            }
            ::close(in.ends[1]);
        });
        std::ostringstream out, err;
        const std::vector<std::string> args = {"palette", "-", Path("out.gpl")};
        const int status = convert::RunConverter(args, out, err, {in.ends[0], -1});
        // What the converter left unread, so that the writer ends.
        char rest[4096];
        while (::read(in.ends[0], rest, sizeof rest) > 0) {}
        writer.join();
        // Set only after the join, since the thread uses this number until it has closed it; the
        // destructor then leaves it alone.
        in.ends[1] = -1;

        const std::string message = err.str();
        if (c.read) {
            EXPECT_EQ(status, 0) << message;
            EXPECT_EQ(message, "");
            EXPECT_TRUE(Exists("out.gpl"));
        } else {
            EXPECT_EQ(status, 1);
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix.
            EXPECT_EQ(message.rfind("pixoria-convert: standard input: ", 0), 0u) << message;
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
            // A refused input must leave no output behind, not even a partial one.
            EXPECT_FALSE(Exists("out.gpl"));
        }
    }
}

}  // namespace
