// PNGs built chunk by chunk, as libpng's writer would not make them: image
// data that goes on after the rows (up to gigabytes of it), a PLTE longer
// than the bit depth can index, and the transparency that comes with it; the
// rows as the reader decodes them itself, against what libpng wrote, and the
// files it leaves to libpng, refused as libpng refuses them.

#include "ConvertFixture.h"
#include "formats/IndexedPng.h"
#include "formats/InputError.h"

#include <sys/resource.h>
#include <zlib.h>

namespace {

void PutBig32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data)
{
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A 128x128 palette PNG of `bitDepth` bits with the chunks given.
Bytes ChunkedPng(int bitDepth, const Bytes& plte, const Bytes& trns, const std::vector<Bytes>& idat)
{
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, 128);
    PutBig32(header, 128);
    header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), 3, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "PLTE", plte);
    if (!trns.empty()) AppendChunk(png, "tRNS", trns);
    for (const Bytes& data : idat) AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", {});
    return png;
}

// The rows of a 128x128 image of `bitDepth` bits, each with filter byte 0.
Bytes Rows(int bitDepth, std::uint8_t index)
{
    const std::size_t rowBytes = 128 * static_cast<std::size_t>(bitDepth) / 8;
    std::uint8_t packed = 0;
    for (int shift = 8 - bitDepth; shift >= 0; shift -= bitDepth) packed = static_cast<std::uint8_t>(packed | index << shift);
    Bytes rows;
    for (int y = 0; y < 128; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), rowBytes, packed);
    }
    return rows;
}

Bytes Compressed(const Bytes& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

Bytes Greys(std::size_t count)
{
    Bytes plte;
    for (std::size_t i = 0; i < count; ++i) plte.insert(plte.end(), 3, static_cast<std::uint8_t>(i));
    return plte;
}

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using PngChunks = ConvertFixture;

// Eight MiB of compressed zeros after the rows stand for eight GiB: the
// refusal comes after the rows and one byte, not after decompressing them.
TEST_F(PngChunks, DataAfterTheRowsIsRefusedWithoutDecompressingIt)
{
    // Zeros all through: rows of index 0, then more zeros. Each block after
    // the first is byte-aligned and copies from zeros only, so it can repeat.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    const auto deflateZeros = [&z](std::size_t count, int flush) {
        Bytes in(count, 0), out(count / 100 + 4096);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
        EXPECT_EQ(z.avail_in, 0u);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    Bytes stream = deflateZeros(Rows(8, 0).size() + (1u << 20), Z_SYNC_FLUSH);
    const Bytes mebibyte = deflateZeros(1u << 20, Z_SYNC_FLUSH);
    const Bytes end = deflateZeros(0, Z_FINISH);
    deflateEnd(&z);
    std::vector<Bytes> idat{stream};
    Bytes chunk;
    while (idat.size() < 9) {
        chunk.insert(chunk.end(), mebibyte.begin(), mebibyte.end());
        if (chunk.size() >= (1u << 20)) {
            idat.push_back(chunk);
            chunk.clear();
        }
    }
    idat.push_back(end);
    const Bytes png = ChunkedPng(8, Greys(256), {}, idat);
    ASSERT_GT(png.size(), 8u << 20);
    ASSERT_LT(png.size(), 16u << 20);
    Write("bomb.png", png);

    const double before = CpuSeconds();
    const ConverterRun run = Convert({"from-png", "bomb.png", "out.cbb"});
    const double spent = CpuSeconds() - before;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pixoria-convert: " + Path("bomb.png") + ": IDAT: compressed data goes on after the image's 16512 bytes\n");
    // Decompressing it all took a minute; reading the file and the rows takes
    // milliseconds. The bound leaves room for a slow machine and the sanitizers.
    EXPECT_LT(spent, 3.0) << "CPU seconds";
    EXPECT_FALSE(Exists("out.cbb"));
}

TEST_F(PngChunks, ImageDataMustEndWithTheRows)
{
    const Bytes rows = Compressed(Rows(8, 1));
    const struct {
        const char* what;
        std::vector<Bytes> idat;
        std::string error;  // empty: read
    } cases[] = {
        {"one chunk", {rows}, ""},
        {"split over chunks, an empty one after", {Bytes(rows.begin(), rows.begin() + 10), Bytes(rows.begin() + 10, rows.end()), {}}, ""},
        {"bytes after the stream in its chunk", {[&] {
             Bytes more = rows;
             more.insert(more.end(), {1, 2, 3});
             return more;
         }()},
         "IDAT: data after the end of the compressed image"},
        {"a chunk after the stream", {rows, {0x78, 0x9C}}, "IDAT: data after the end of the compressed image"},
        {"a longer image's data", {Compressed([] {
             Bytes raw = Rows(8, 1);
             raw.insert(raw.end(), 129, 0);
             return raw;
         }())},
         "IDAT: compressed data goes on after the image's 16512 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("in.png", ChunkedPng(8, Greys(2), {}, c.idat));
        const ConverterRun run = Convert({"from-png", "--round", "in.png", "out.cbb"});
        EXPECT_EQ(run.status, c.error.empty() ? 0 : 1);
        EXPECT_EQ(run.err, c.error.empty() ? "" : "pixoria-convert: " + Path("in.png") + ": " + c.error + "\n");
    }
}

// A 4-bit image with 256 palette entries gives all 256 colours, and a tRNS
// as long as that palette is read with it.
TEST_F(PngChunks, PaletteLongerThanTheBitDepthIsReadWhole)
{
    std::mt19937 random(40);
    const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 256);
    Bytes plte;
    for (const std::uint32_t c : colours) plte.insert(plte.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16)});
    Bytes trns(20, 255);
    trns[18] = 0;
    trns[3] = 128;
    Write("in.png", ChunkedPng(4, plte, trns, {Compressed(Rows(4, 5))}));
    const ConverterRun run = Convert({"from-png", "in.png", "out.cbb", "out.gcb"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "pixoria-convert: " + Path("in.png") +
                           ": tRNS: palette entry 18 is transparent, entry 3 partly transparent; CBB and GCB keep no "
                           "transparency\n");
    EXPECT_EQ(Read("out.gcb"), GcbBytes(colours));
    EXPECT_EQ(Read("out.cbb"), reference::EncodeCbb(Bytes(128 * 128, 5)));
    ASSERT_EQ(Convert({"to-png", "out.cbb", "out.gcb", "back.png"}).status, 0);
    ASSERT_EQ(Convert({"from-png", "back.png", "back.cbb"}).status, 0);
    EXPECT_EQ(Read("back.cbb"), Read("out.cbb"));
}

// Every filter, bit depth and interlacing, at sizes that end inside a byte
// and inside an Adam7 step: the pixels libpng wrote come back.
TEST(PngRows, DecodeAsLibpngWroteThem)
{
    std::mt19937 random(12);
    const std::pair<int, int> sizes[] = {{128, 128}, {13, 7}, {1, 1}, {9, 17}, {3, 2}};
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    for (const int bitDepth : {1, 2, 4, 8})
        for (const bool interlaced : {false, true})
            for (const int filter : filters)
                for (const auto& [width, height] : sizes) {
                    SCOPED_TRACE(testing::Message() << bitDepth << " bits, filters " << filter << ", " << width << "x"
                                                    << height << (interlaced ? ", interlaced" : ""));
                    PngSpec spec;
                    spec.width = width;
                    spec.height = height;
                    spec.bitDepth = bitDepth;
                    spec.interlaced = interlaced;
                    spec.filters = filter;
                    spec.palette.assign(std::size_t{1} << bitDepth, 0x123456);
                    spec.samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
                    // Runs and noise, so that every filter has something to do.
                    for (std::size_t i = 0; i < spec.samples.size(); ++i)
                        spec.samples[i] = static_cast<std::uint8_t>((random() % 3 ? i / 5 : random()) % (1u << bitDepth));
                    const Bytes png = MakePng(spec);
                    const formats::IndexedImage image = formats::ReadIndexedPng(png, width, height);
                    ASSERT_EQ(image.pixels, spec.samples);
                }
}

// What the reader does not decode itself goes through libpng, which says
// what is wrong (or reads it: an empty message), as it did when it read
// every file.
TEST(PngRows, DamagedFilesAreRefusedAsLibpngRefusesThem)
{
    const Bytes rows = Rows(8, 1);
    const auto withRow = [&](std::uint8_t filter) {
        Bytes raw = rows;
        raw[129 * 5] = filter;
        return raw;
    };
    const Bytes compressed = Compressed(rows);
    const Bytes plain = ChunkedPng(8, Greys(2), {}, {compressed});
    const std::size_t idatAt = plain.size() - 12 - 12 - compressed.size();
    const struct {
        const char* what;
        Bytes png;
        std::string message;
    } cases[] = {
        {"a filter type PNG lacks", ChunkedPng(8, Greys(2), {}, {Compressed(withRow(5))}), "bad adaptive filter value"},
        {"an image data checksum that does not hold", [&] {
             Bytes png = plain;
             png[idatAt + 8 + compressed.size()] ^= 1;
             return png;
         }(), "IDAT: CRC error"},
        {"an unknown critical chunk after the image data", [&] {
             Bytes png(plain.begin(), plain.end() - 12);
             AppendChunk(png, "ABCD", {1, 2});
             AppendChunk(png, "IEND", {});
             return png;
         }(), ""},
        {"no IEND", Bytes(plain.begin(), plain.end() - 12), "the file ends early (truncated)"},
        {"a stream cut short", ChunkedPng(8, Greys(2), {}, {Bytes(compressed.begin(), compressed.end() - 30)}),
         "Not enough image data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const formats::IndexedImage image = formats::ReadIndexedPng(c.png, 128, 128);
            EXPECT_EQ(c.message, "");
            EXPECT_EQ(image.pixels, Bytes(128 * 128, 1));
        } catch (const formats::InputError& e) {
            EXPECT_NE(c.message, "");
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(formats::ReadIndexedPng(plain, 128, 128).pixels, Bytes(128 * 128, 1));
}

}  // namespace
