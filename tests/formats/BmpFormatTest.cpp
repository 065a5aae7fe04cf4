// The BMP reader of the preview pictures: every kind it takes gives the same
// pixels and colour table as Qt's own BMP reader (which the preview used
// before), and every other kind is refused with its reason, within bounds.

#include "formats/BmpFormat.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <span>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds BMP files in memory, decodes them and checks the pixels or the reason for refusal. A
// BmpSpec describes a file and MakeBmp turns it into bytes, with random rows where the spec gives
// no pixels. ReadBmpLayout must run first, because the decoders work from the layout it fills.
// Readable kinds are compared with Qt's reader, both whole and in bands of rows; refused kinds
// must fail at the headers or at decoding, as each case states. The generators have fixed seeds,
// so the order of draws settles each file's bytes.
void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Writes the low half first, so the four bytes are little-endian: 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP file as a writer would make it; `pixels` are the pixel data as stored
// (rows padded, in file order), or a run-length stream.
struct BmpSpec {
    // 12 selects the short core header with 16-bit sizes and three-byte table entries; other
    // values take the long form.
    std::uint32_t infoBytes = 40;
    int width = 0;
    int height = 0;  // negative: top-down
    int bits = 8;
    std::uint32_t compression = 0;
    // Only the count the header claims. It is kept apart from tableEntries so that a file can
    // claim 300 colours and hold 256.
    std::uint32_t coloursUsed = 0;
    int tableEntries = 0;  // entries written
    // In the order red, green, blue, alpha; the last is written only for headers of 56 bytes or
    // more.
    std::uint32_t masks[4] = {};
    Bytes pixels;
    std::int64_t offsetShift = 0;  // moves the pixel offset the header gives
};

// Assembles the header in info without its leading size field, which is why 4 is added wherever
// the header's full length counts. The generator is used only for the table, so a caller that
// wants random rows draws them beforehand.
Bytes MakeBmp(const BmpSpec& s, std::mt19937& random)
{
    Bytes info;
    if (s.infoBytes == 12) {
        Put16(info, static_cast<std::uint32_t>(s.width));
        Put16(info, static_cast<std::uint32_t>(s.height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(s.bits));
    } else {
        Put32(info, static_cast<std::uint32_t>(s.width));
        // The cast keeps the bits of a negative height, so -8 is stored as 0xFFFFFFF8 and reads
        // back as top-down.
        Put32(info, static_cast<std::uint32_t>(s.height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(s.bits));
        Put32(info, s.compression);
        Put32(info, static_cast<std::uint32_t>(s.pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, s.coloursUsed);
        Put32(info, 0);
        // A 40-byte header has no room for masks, so they follow it as 12 extra bytes. They are
        // put in info too, which moves the table and the pixel offset along with them.
        const bool masksAfter = s.infoBytes == 40 && s.compression == 3;
        if (s.infoBytes >= 52 || masksAfter)
            for (int c = 0; c < (s.infoBytes >= 56 ? 4 : 3); ++c) Put32(info, s.masks[c]);
        if (s.infoBytes >= 108 && s.infoBytes != 64) Put32(info, 0x73524742);  // sRGB
        while (info.size() + 4 < s.infoBytes + (masksAfter ? 12 : 0)) info.push_back(0);
    }
    Bytes table;
    for (int i = 0; i < s.tableEntries; ++i) {
        for (int c = 0; c < 3; ++c) table.push_back(static_cast<std::uint8_t>(random()));
        if (s.infoBytes != 12) table.push_back(0);
    }
    Bytes file{'B', 'M'};
    // With a 40-byte header and 256 colours this is 14 + 4 + 36 + 1024 = 1078.
    const std::size_t offset = 14 + 4 + info.size() + table.size();
    Put32(file, static_cast<std::uint32_t>(offset + s.pixels.size()));
    Put32(file, 0);
    // Added as signed numbers, so a negative shift moves the offset back into the table.
    Put32(file, static_cast<std::uint32_t>(static_cast<std::int64_t>(offset) + s.offsetShift));
    Put32(file, s.infoBytes);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

Bytes RandomRows(int width, int height, int bits, std::mt19937& random)
{
    // Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes. The width must not be negative, since the cast would turn it into an
    // enormous length.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    Bytes rows(rowBytes * static_cast<std::size_t>(height < 0 ? -height : height));
    for (auto& b : rows) b = static_cast<std::uint8_t>(random());
    return rows;
}

// Our reader's picture as 0xFFRRGGBB pixels, top row first.
std::vector<std::uint32_t> OurPixels(const Bytes& file, BmpLayout& layout)
{
    // Fills the caller's layout as well, which the band decoding and the table comparison use
    // afterwards. The checks here are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(ReadBmpLayout(file, layout), BmpFault::None);
    const auto w = static_cast<std::size_t>(layout.width), h = static_cast<std::size_t>(layout.height);
    std::vector<std::uint32_t> pixels(w * h);
    if (layout.indexed()) {
        // The filler 0xEE is there so that a pixel the decoder leaves out does not pass for a
        // genuine index 0.
        std::vector<std::uint8_t> indices(w * h, 0xEE);
        EXPECT_EQ(DecodeBmpIndices(layout, file, indices.data(), static_cast<std::ptrdiff_t>(w)), BmpFault::None);
        for (std::size_t i = 0; i < indices.size(); ++i) pixels[i] = layout.colours[indices[i]];
    } else {
        EXPECT_EQ(DecodeBmpColours(layout, file, pixels.data(), static_cast<std::ptrdiff_t>(w)), BmpFault::None);
    }
    return pixels;
}

// The same picture decoded band by band, `bandRows` file rows at a time, as
// the preview reads a file from disk; the whole-file decoding otherwise.
std::vector<std::uint32_t> OurPixelsInBands(const Bytes& file, const BmpLayout& layout, int bandRows)
{
    if (!BmpRowsStandAlone(layout)) return {};
    const auto w = static_cast<std::size_t>(layout.width), h = static_cast<std::size_t>(layout.height);
    const std::size_t rowBytes = BmpRowBytes(layout);
    std::vector<std::uint8_t> indices(w * h, 0xEE);
    std::vector<std::uint32_t> pixels(w * h);
    // Here first counts rows in file order, not from the top of the picture. A picture 7 high in
    // bands of 3 is read as rows 0 to 2, 3 to 5 and then 6 alone.
    for (int first = 0; first < layout.height; first += bandRows) {
        const int count = std::min(bandRows, layout.height - first);
        const std::span<const std::uint8_t> band(file.data() + layout.pixelOffset + rowBytes * static_cast<std::size_t>(first),
                                                 rowBytes * static_cast<std::size_t>(count));
        const auto stride = static_cast<std::ptrdiff_t>(w);
        // Each call gets the start of the whole picture, not of the band, so the decoder itself
        // must place the rows from first and the layout's direction.
        EXPECT_EQ(layout.indexed() ? DecodeBmpIndexRows(layout, band, first, count, indices.data(), stride)
                                   : DecodeBmpColourRows(layout, band, first, count, pixels.data(), stride),
                  BmpFault::None);
        // A band shorter than its rows is refused, not read past.
        EXPECT_EQ(layout.indexed() ? DecodeBmpIndexRows(layout, band.first(band.size() - 1), first, count,
                                                        indices.data(), stride)
                                   : DecodeBmpColourRows(layout, band.first(band.size() - 1), first, count,
                                                         pixels.data(), stride),
                  BmpFault::Truncated);
    }
    if (layout.indexed())
        for (std::size_t i = 0; i < indices.size(); ++i) pixels[i] = layout.colours[indices[i]];
    return pixels;
}

// Gives a null image when Qt cannot read the file, so callers must check before comparing. The
// buffer points at data and the reader at the buffer, so they are declared in that order and
// destroyed in reverse.
QImage QtImage(const Bytes& file)
{
    QByteArray data(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

// Run-length streams that give every pixel, as writers make them: runs,
// absolute runs (odd and even, so with and without padding), ends of rows and
// the end, for a picture 7 wide and 4 high.
Bytes Rle8Stream()
{
    // The first line is the bottom row of the picture. The 0 after 1 2 3 only pads the odd
    // absolute run to an even length and is not a pixel.
    return {3, 5, 0, 3, 1, 2, 3, 0, 1, 9, 0, 0,  // 5 5 5 1 2 3 9
            7, 7, 0, 0,                          // 7 x7
            0, 4, 8, 9, 10, 11, 3, 2, 0, 0,      // 8 9 10 11 2 2 2
            7, 1, 0, 1};
}

Bytes Rle4Stream()
{
    // Counts are pixels, not bytes: 5, 0x12 alternates the two halves into 1 2 1 2 1. Three
    // absolute pixels fill two bytes and need no padding, while five fill three bytes and take one
    // more 0.
    return {5, 0x12, 2, 0x34, 0, 0,                  // 1 2 1 2 1 3 4
            0, 3, 0x34, 0x50, 4, 0x66, 0, 0,         // 3 4 5 6 6 6 6
            0, 5, 0x12, 0x34, 0x50, 0, 2, 0x77, 0, 0,  // 1 2 3 4 5 7 7
            7, 0x89, 0, 1};                          // 8 9 8 9 8 9 8
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. A spec without pixels gets random rows.
struct Readable {
    const char* name;
    BmpSpec spec;
};

class BmpReader : public testing::TestWithParam<Readable> {};

TEST_P(BmpReader, GivesQtsPixelsAndColourTable)
{
    std::mt19937 random(17);
    BmpSpec spec = GetParam().spec;
    // Drawn before MakeBmp draws the colour table from the same generator; swapping the two would
    // change every random file.
    if (spec.pixels.empty()) spec.pixels = RandomRows(spec.width, spec.height, spec.bits, random);
    if (spec.bits == 32 && spec.infoBytes >= 56)
        for (std::size_t i = 3; i < spec.pixels.size(); i += 4) spec.pixels[i] = 0xFF;  // opaque where alpha counts
    const Bytes file = MakeBmp(spec, random);

    BmpLayout layout;
    const std::vector<std::uint32_t> ours = OurPixels(file, layout);
    if (BmpRowsStandAlone(layout)) {
        // Bands of 2 and 3 leave a shorter last band for many heights, such as 5 rows read as 2, 2
        // and 1.
        for (const int bandRows : {1, 2, 3}) {
            EXPECT_EQ(OurPixelsInBands(file, layout, bandRows), ours) << bandRows;
        }
    }
    const QImage qt = QtImage(file);
    // A null image has no rows, so without this stop the pixel loop would compare nothing. The
    // size checks likewise come before the loop, which uses Qt's sizes to index our pixels.
    ASSERT_FALSE(qt.isNull());
    ASSERT_EQ(layout.width, qt.width());
    ASSERT_EQ(layout.height, qt.height());
    // Resolves table indices and sets the top byte to 0xFF, the same form as our pixels.
    const QImage qtRgb = qt.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
            ASSERT_EQ(ours[static_cast<std::size_t>(y * layout.width + x)], qtRgb.pixel(x, y)) << x << "," << y;
    const QList<QRgb> table = qt.colorTable();
    // Qt gives direct-colour pictures an empty table, so for those colourCount must be 0.
    ASSERT_EQ(layout.colourCount, table.size());
    for (int i = 0; i < layout.colourCount; ++i) EXPECT_EQ(layout.colours[static_cast<std::size_t>(i)], table[i]) << i;
}

// The header's count and the entries written are given separately; used = 0 claims the full table
// of the depth, so callers then write 2, 16 or 256 entries.
BmpSpec Indexed(std::uint32_t infoBytes, int width, int height, int bits, std::uint32_t used, int entries)
{
    BmpSpec s;
    s.infoBytes = infoBytes;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.coloursUsed = used;
    s.tableEntries = entries;
    return s;
}

// Takes at most four masks, the size of the spec's array; those not given stay 0.
BmpSpec Direct(std::uint32_t infoBytes, int width, int height, int bits, std::uint32_t compression = 0,
               std::vector<std::uint32_t> masks = {})
{
    BmpSpec s;
    s.infoBytes = infoBytes;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.compression = compression;
    for (std::size_t i = 0; i < masks.size(); ++i) s.masks[i] = masks[i];
    return s;
}

// The size is fixed at 7 by 4 to fit the streams above, with a full table of 16 or 256 entries.
// Tests that need another size change the spec afterwards.
BmpSpec Rle(int bits, Bytes stream)
{
    BmpSpec s = Indexed(40, 7, 4, bits, 0, 1 << bits);
    s.compression = bits == 8 ? 1 : 2;
    s.pixels = std::move(stream);
    return s;
}

// The widths cover rows with and without padding: 8 pixels of 4 bits fill 4 bytes exactly, while
// 35 need 18 bytes and are stored in 20.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BmpReader,
    testing::Values(
        Readable{"mono_odd_width", Indexed(40, 13, 5, 1, 0, 2)},
        Readable{"four_bits_seven_colours_as_the_sample", Indexed(40, 9, 6, 4, 7, 7)},
        Readable{"four_bits_full_table", Indexed(40, 8, 3, 4, 0, 16)},
        Readable{"eight_bits", Indexed(40, 7, 9, 8, 0, 256)},
        Readable{"eight_bits_few_colours", Indexed(40, 33, 4, 8, 20, 20)},
        Readable{"eight_bits_top_down", Indexed(40, 15, -8, 8, 0, 256)},
        Readable{"eight_bits_os2_core_header", Indexed(12, 6, 5, 8, 0, 256)},
        Readable{"eight_bits_v5_header", Indexed(124, 5, 5, 8, 0, 256)},
        Readable{"twenty_four_bits_padded", Direct(40, 5, 7, 24)},
        Readable{"twenty_four_bits_wide", Direct(40, 53, 3, 24)},
        Readable{"four_bits_wide", Indexed(40, 35, 3, 4, 0, 16)},
        Readable{"twenty_four_bits_top_down", Direct(40, 8, -3, 24)},
        Readable{"twenty_four_bits_v4_header", Direct(108, 9, 2, 24)},
        Readable{"sixteen_bits_555", Direct(40, 7, 3, 16)},
        Readable{"sixteen_bits_565_masks", Direct(40, 9, 4, 16, 3, {0xF800, 0x07E0, 0x001F})},
        Readable{"thirty_two_bits", Direct(40, 6, 6, 32)},
        Readable{"thirty_two_bits_masks_v5", Direct(124, 4, 3, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000})},
        Readable{"thirty_two_bits_swapped_masks", Direct(40, 4, 3, 32, 3, {0xFF, 0xFF00, 0xFF0000})},
        Readable{"rle8", Rle(8, Rle8Stream())},
        Readable{"rle4", Rle(4, Rle4Stream())}),
    [](const testing::TestParamInfo<Readable>& info) { return std::string(info.param.name); });

TEST(BmpReaderIndices, IndexBeyondTheTableShowsBlackAndCodedGapsIndexZero)
{
    std::mt19937 random(3);
    BmpSpec spec = Indexed(40, 4, 1, 8, 3, 3);
    // One row of exactly 4 bytes. With three colours, index 2 is the last in the table, 3 the
    // first beyond it and 255 the farthest.
    spec.pixels = {0, 2, 3, 255};
    BmpLayout layout;
    const Bytes file = MakeBmp(spec, random);
    ASSERT_EQ(ReadBmpLayout(file, layout), BmpFault::None);
    std::uint8_t indices[4] = {};
    ASSERT_EQ(DecodeBmpIndices(layout, file, indices, 4), BmpFault::None);
    EXPECT_EQ(layout.colours[indices[2]], 0xFF000000u);
    EXPECT_EQ(layout.colours[indices[3]], 0xFF000000u);

    // Streams that do not give every pixel. Qt's reader left such pixels as
    // the memory was and let a run past the row's end spill into the next
    // row; here a run stops at the row's end and skipped pixels are index 0.
    const struct {
        const char* name;
        Bytes stream;
        std::vector<std::uint8_t> picture;  // 7x4, top row first
    } cases[] = {
        {"stops_at_once", {0, 1}, std::vector<std::uint8_t>(28, 0)},
        {"runs_past_the_end_and_moves",
         {3, 5, 2, 9, 0, 3, 1, 2, 3, 0, 0, 0,  // 5 5 5 9 9 1 2, the 3 cut off
          12, 7, 0, 0,                         // 7 x12 cut at the row's end
          0, 2, 2, 1,                          // 2 right and 1 up: row 3 from x 2
          0, 4, 8, 9, 10, 11, 0, 0, 1, 4, 0, 1},
         {0, 0, 8, 9, 10, 11, 0,  0, 0, 0, 0, 0, 0, 0,  7, 7, 7, 7, 7, 7, 7,  5, 5, 5, 9, 9, 1, 2}},
        {"ends_inside_a_run", {3, 5, 0, 9, 1, 2}, {0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  5, 5, 5, 1, 2, 0, 0}},
    };
    // In the second stream the row end after 11 leads above the top row, so the run 1, 4 falls
    // outside the picture and must change nothing.
    for (const auto& c : cases) {
        const Bytes file = MakeBmp(Rle(8, c.stream), random);
        ASSERT_EQ(ReadBmpLayout(file, layout), BmpFault::None) << c.name;
        // Filled with 0xEE so that skipped pixels must really be written as 0: the stream that
        // stops at once still has to clear all 28.
        std::vector<std::uint8_t> picture(7 * 4, 0xEE);
        // A stream that breaks off early is no fault: the absolute run promising 9 pixels gives
        // the 2 it has, and the rest of the picture is 0.
        ASSERT_EQ(DecodeBmpIndices(layout, file, picture.data(), 7), BmpFault::None) << c.name;
        EXPECT_EQ(picture, c.picture) << c.name;
    }
}

struct Refused {
    const char* name;
    Bytes file;
    BmpFault fault;
    bool atDecode = false;  // the headers pass, the pixels do not
};

std::vector<Refused> RefusedFiles()
{
    std::mt19937 random(5);
    // Fills in random rows only when the spec has no pixels, so cases whose size cannot be
    // allocated, or whose content matters, set their own.
    const auto make = [&](BmpSpec spec) {
        if (spec.pixels.empty()) spec.pixels = RandomRows(spec.width, spec.height, spec.bits, random);
        return MakeBmp(spec, random);
    };
    std::vector<Refused> cases;
    cases.push_back({"empty", {}, BmpFault::NotBmp});
    cases.push_back({"png_signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, BmpFault::NotBmp});
    Bytes cut = make(Indexed(40, 4, 4, 8, 0, 256));
    // The headers need 14 + 40 bytes, so this ends inside the second one.
    cut.resize(30);
    cases.push_back({"header_cut", cut, BmpFault::Truncated});
    cut = make(Indexed(40, 4, 4, 8, 0, 256));
    // Keeps both headers whole but only 25 of the 256 table entries.
    cut.resize(14 + 40 + 100);
    cases.push_back({"colour_table_cut", cut, BmpFault::Truncated});
    cut = make(Direct(40, 8, 8, 24));
    cut.resize(cut.size() - 1);
    cases.push_back({"pixels_cut", cut, BmpFault::Truncated, true});
    Bytes odd = make(Indexed(40, 4, 4, 8, 0, 256));
    // Byte 14 is the low byte of the header's size, so 40 becomes 20.
    odd[14] = 20;
    cases.push_back({"unknown_header_size", odd, BmpFault::UnknownHeader});
    BmpSpec jpeg = Direct(40, 4, 4, 24, 4);
    jpeg.pixels = {0xFF, 0xD8, 0xFF, 0xE0};
    cases.push_back({"jpeg_inside", make(jpeg), BmpFault::UnsupportedCoding});
    BmpSpec png = Direct(40, 4, 4, 24, 5);
    png.pixels = {0x89, 'P', 'N', 'G'};
    cases.push_back({"png_inside", make(png), BmpFault::UnsupportedCoding});
    // Compression 3 means masks after a 40-byte header but another coding in a 64-byte one, so the
    // reader has to look at both.
    cases.push_back({"os2_huffman", make(Direct(64, 4, 4, 24, 3)), BmpFault::UnsupportedCoding});
    cases.push_back({"rle8_on_four_bits", make(Rle(4, {0, 1})) , BmpFault::None});
    // Byte 30 is the low byte of the compression field. Rle pairs 4 bits with compression 2, so
    // the mismatch is patched in afterwards and the fault set to match.
    cases.back().file[30] = 1;  // RLE8 with 4 bits a pixel
    cases.back().fault = BmpFault::UnsupportedCoding;
    cases.push_back({"masks_on_24_bits", make(Direct(40, 4, 4, 24, 3, {0xFF0000, 0xFF00, 0xFF})),
                     BmpFault::UnsupportedCoding});
    cases.push_back({"two_bits", make(Indexed(40, 4, 4, 2, 0, 4)), BmpFault::UnsupportedDepth});
    // 0xF00F has its set bits in two separate groups, so it does not describe one channel.
    cases.push_back({"masks_with_gaps", make(Direct(40, 4, 4, 16, 3, {0xF00F, 0x0FF0, 0})), BmpFault::BadMasks});
    cases.push_back({"zero_width", make(Direct(40, 0, 4, 24)), BmpFault::BadSize});
    BmpSpec noRows = Direct(40, 4, 0, 24);
    noRows.pixels = {0};
    cases.push_back({"zero_height", make(noRows), BmpFault::BadSize});
    BmpSpec negative = Direct(40, -4, 4, 24);
    // One byte given here keeps RandomRows from being called with a negative width.
    negative.pixels = {0};
    cases.push_back({"negative_width", make(negative), BmpFault::BadSize});
    BmpSpec rleTopDown = Rle(8, {0, 1});
    rleTopDown.height = -4;
    cases.push_back({"rle_top_down", make(rleTopDown), BmpFault::BadSize});
    BmpSpec huge = Direct(40, 1 << 16, 1 << 16, 24);
    // The rows would take 12 GiB, so a single byte stands in for them; the size alone must bring
    // the refusal.
    huge.pixels = {0};
    cases.push_back({"huge", make(huge), BmpFault::TooLarge});
    BmpSpec overlap = Indexed(40, 4, 4, 8, 0, 256);
    // Puts the pixels at 1074, while the table ends at 1078.
    overlap.offsetShift = -4;
    cases.push_back({"pixels_inside_the_table", make(overlap), BmpFault::BadSize});
    cases.push_back({"too_many_colours", make(Indexed(40, 4, 4, 8, 300, 256)), BmpFault::BadSize});
    // Calls MakeBmp directly, because make would fill the empty stream with random rows.
    cases.push_back({"rle_without_stream", MakeBmp(Rle(8, {}), random), BmpFault::Truncated, true});
    return cases;
}

TEST(BmpReaderRefuses, OtherKindsWithTheirReason)
{
    for (const Refused& c : RefusedFiles()) {
        BmpLayout layout;
        const BmpFault atHeaders = ReadBmpLayout(c.file, layout);
        // Cases refused at the headers end here, so their layout is never used to size buffers or
        // to decode.
        if (!c.atDecode) {
            EXPECT_EQ(atHeaders, c.fault) << c.name << ": " << BmpFaultText(atHeaders);
            continue;
        }
        ASSERT_EQ(atHeaders, BmpFault::None) << c.name;
        std::vector<std::uint32_t> colours(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
        std::vector<std::uint8_t> indices(colours.size());
        const BmpFault fault = layout.indexed() ? DecodeBmpIndices(layout, c.file, indices.data(), layout.width)
                                                : DecodeBmpColours(layout, c.file, colours.data(), layout.width);
        EXPECT_EQ(fault, c.fault) << c.name << ": " << BmpFaultText(fault);
    }
}

// A huge coded picture asks for no more bytes than its pixels can use, and a
// plain one for exactly its rows, whatever its header claims.
TEST(BmpReaderBounds, BytesAskedFollowThePictureNotTheHeader)
{
    std::mt19937 random(9);
    BmpSpec coded = Rle(8, {0, 1});
    coded.width = 4000;
    coded.height = 4000;
    Bytes file = MakeBmp(coded, random);
    // Bytes 34 to 37 are the image size field, 20 bytes into the second header.
    file[34] = file[35] = file[36] = file[37] = 0xFF;  // image size 4 GiB
    BmpLayout layout;
    ASSERT_EQ(ReadBmpLayout(file, layout), BmpFault::None);
    // The longest useful stream spends two bytes on each pixel, as runs of one, two on each row's
    // end and two on the final end: 8002 * 4000 + 2 = 32008002. The file itself is far shorter,
    // and reading the headers still succeeds.
    EXPECT_EQ(layout.fileBytes, layout.pixelOffset + (2 * 4000 + 2) * 4000 + 2);

    const Bytes plain = MakeBmp(Direct(40, 5, 3, 24), random);
    ASSERT_EQ(ReadBmpLayout(plain, layout), BmpFault::None);
    // Five pixels of three bytes are 15, padded to 16, for three rows.
    EXPECT_EQ(layout.fileBytes, layout.pixelOffset + 16 * 3);
}

}  // namespace
