// Tiles in other hardware layouts: each codec against bit positions worked
// out in TileReference.h, and extract and insert at offsets of a file,
// which must change nothing but their range.

#include "formats/CbbFormat.h"
#include "ConvertFixture.h"
#include "formats/TileLayouts.h"
#include "TileReference.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

using formats::TileLayout;

namespace {

using namespace tilereference;

class Layout : public ::testing::TestWithParam<TileLayout> {};

// Takes random bytes through both decoders and back, then random pixels through both encoders and
// back, each step compared with the per-pixel reference. Checking against the reference as well as
// the round trip matters: a decoder and an encoder with the same bit order mistake would still
// undo each other.
TEST_P(Layout, DecodesAndEncodesAsTheBitPositionsSay)
{
    const TileLayout layout = GetParam();
    const int bits = formats::LayoutInfo(layout).bits;
    // Each layout gets its own fixed seed, so its data are the same in every run and do not depend
    // on which other tests ran.
    std::mt19937 random(static_cast<unsigned>(layout) + 1);
    // A bank has 16 tiles a row, so 37 tiles are two full rows and five tiles of a third.
    for (const int tiles : {256, 1, 37}) {
        SCOPED_TRACE(tiles);
        // The size follows the count, 37 tiles of 32 bytes being 1184, except for cbb, which takes
        // the whole 16384 bytes at any count.
        const Bytes bytes = RandomBytes(random, formats::TileRangeBytes(layout, tiles));
        const Pixels expected = ReferenceDecode(layout, bytes, tiles);
        Pixels fast, portable;
        // The fill makes pixels a decoder leaves out visible. Decoding has to write the whole
        // bank, with 0 in the tiles beyond the count, not just the tiles asked for.
        fast.fill(0xEE);
        portable.fill(0xEE);
        formats::DecodeTiles(layout, bytes, tiles, fast.data(), kSide);
        formats::DecodeTilesPortable(layout, bytes, tiles, portable.data(), kSide);
        EXPECT_EQ(fast, expected);
        EXPECT_EQ(portable, expected);

        // Every byte pattern comes back; for cbb with fewer tiles the other
        // records keep what they held.
        Bytes again(bytes.size(), 0);
        if (layout == TileLayout::Cbb) again = bytes;
        formats::EncodeTiles(layout, fast.data(), kSide, tiles, again);
        EXPECT_EQ(again, bytes);

        const Pixels drawn = RandomPixels(random, bits);
        // All three buffers start with the same fill, so the comparison also covers bytes an
        // encoder should leave alone, such as the cbb records beyond the count.
        Bytes encoded(bytes.size(), 0x5A), portableEncoded(bytes.size(), 0x5A), reference(bytes.size(), 0x5A);
        formats::EncodeTiles(layout, drawn.data(), kSide, tiles, encoded);
        formats::EncodeTilesPortable(layout, drawn.data(), kSide, tiles, portableEncoded);
        ReferenceEncode(layout, drawn, tiles, reference);
        EXPECT_EQ(encoded, reference);
        EXPECT_EQ(portableEncoded, reference);
        Pixels back;
        formats::DecodeTiles(layout, encoded, tiles, back.data(), kSide);
        // Goes through all 256 tiles, not only those encoded: back was never initialised, so the
        // zeros expected beyond the count must come from the decoder. The const_cast only lets At
        // accept drawn, which is read here and not changed.
        for (int n = 0; n < 256; ++n)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(At(back, n, x, y), n < tiles ? At(const_cast<Pixels&>(drawn), n, x, y) : 0)
                        << "tile " << n << " x " << x << " y " << y;
    }
}

TEST_P(Layout, WidePixelsAreFoundAndEncodeTheirLowBits)
{
    const TileLayout layout = GetParam();
    const int bits = formats::LayoutInfo(layout).bits;
    std::mt19937 random(99);
    Pixels pixels = RandomPixels(random, bits);
    // RandomPixels is given the layout's bits, so nothing is too wide before the two pixels are
    // planted below.
    EXPECT_EQ(formats::FirstWidePixel(layout, pixels.data(), kSide, 256), std::nullopt);
    // With 8 bits a pixel every byte value fits, so there is no wide pixel to look for.
    if (bits == 8) return;
    // Sets the first bit above the layout's range and the lowest one: for 2 bits this is 5, which
    // is too wide and whose low bits are 1.
    At(pixels, 200, 6, 3) = static_cast<std::uint8_t>(1 << bits | 1);
    // This second wide pixel fixes the search order. It lies at (72, 96) of the bank, above the
    // first one at (70, 99), so a search along picture rows would find it first; the one in tile
    // 200 must be reported, as tiles are searched in turn.
    At(pixels, 201, 0, 0) = 0xFF;
    const auto wide = formats::FirstWidePixel(layout, pixels.data(), kSide, 256);
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::tie(wide->tile, wide->x, wide->y, wide->value), std::make_tuple(200, 6, 3, 1 << bits | 1));
    // A count of 200 covers tiles 0 to 199, so both planted pixels are outside it.
    EXPECT_EQ(formats::FirstWidePixel(layout, pixels.data(), kSide, 200), std::nullopt);

    Pixels masked = pixels;
    // Clears the bits above the layout's range: with 2 bits the mask is 3, and 5 becomes 1, 0xFF
    // becomes 3. Encoding the unmasked pixels must give the same bytes, without bits spilling into
    // a neighbour.
    for (auto& p : masked) p = static_cast<std::uint8_t>(p & ((1 << bits) - 1));
    const std::size_t size = formats::TileRangeBytes(layout, 256);
    Bytes wideBytes(size), maskedBytes(size);
    formats::EncodeTiles(layout, pixels.data(), kSide, 256, wideBytes);
    formats::EncodeTiles(layout, masked.data(), kSide, 256, maskedBytes);
    EXPECT_EQ(wideBytes, maskedBytes);
}

// The fast form against the portable one, in a picture wider than the bank
// (its other columns must stay as they were) and over tile counts that end
// inside a row and inside a step of the fast form; encoding must leave the
// bytes past the range, and for cbb the records of the other tiles, alone.
TEST_P(Layout, FastAndPortableFormsAgree)
{
    const TileLayout layout = GetParam();
    // The stride is 32 more than the bank's 128 columns, so code that took the bank's width for
    // the distance between rows would write to the wrong places.
    constexpr std::ptrdiff_t kWide = 160;
    std::mt19937 random(static_cast<unsigned>(layout) + 70);
    for (const int tiles : {2, 3, 4, 6, 8, 12, 16, 17, 24, 100, 255, 256}) {
        SCOPED_TRACE(tiles);
        const Bytes bytes = RandomBytes(random, formats::TileRangeBytes(layout, tiles));
        // The canvas serves twice: as the background both decoders write into, and as the pixels
        // to encode, where its random bytes often exceed what the layout can hold.
        const Bytes canvas = RandomBytes(random, static_cast<std::size_t>(kWide) * kSide);
        Bytes fast = canvas, portable = canvas;
        formats::DecodeTiles(layout, bytes, tiles, fast.data(), kWide);
        formats::DecodeTilesPortable(layout, bytes, tiles, portable.data(), kWide);
        EXPECT_EQ(fast, portable);

        const std::size_t range = formats::TileRangeBytes(layout, tiles);
        // The 64 bytes more than the range are there to show a write that runs past the end.
        const Bytes before = RandomBytes(random, range + 64);
        Bytes fastBytes = before, portableBytes = before;
        // The span ends at the range, so the encoder is told the exact size, while the buffer
        // behind it goes on and can be inspected afterwards.
        formats::EncodeTiles(layout, canvas.data(), kWide, tiles, std::span(fastBytes).first(range));
        formats::EncodeTilesPortable(layout, canvas.data(), kWide, tiles, std::span(portableBytes).first(range));
        EXPECT_EQ(fastBytes, portableBytes);
        // Checking the tail of the fast result is enough, since the portable result was just
        // compared with it over the full length.
        EXPECT_TRUE(std::equal(fastBytes.begin() + static_cast<std::ptrdiff_t>(range), fastBytes.end(),
                               before.begin() + static_cast<std::ptrdiff_t>(range)));
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, Layout, ::testing::ValuesIn(AllLayouts()), LayoutName);

// Every layout on every codec path this processor runs, against the
// per-pixel reference: random tiles, tile counts that end inside a row of
// tiles and inside a step of every path (first tile alone, last tile
// included), decoded into a picture wider than the bank whose other columns
// must keep what they held, and encoded over bytes whose other records (cbb)
// and whose bytes past the range must stay as they were.
class LayoutOnPath : public ::testing::TestWithParam<std::tuple<TileLayout, formats::CodecPath>> {};

// DecodeTilesOn and EncodeTilesOn take the path as an argument, so each path is tested whatever
// the environment or the processor would make the default.
TEST_P(LayoutOnPath, MatchesThePerPixelReference)
{
    const auto [layout, path] = GetParam();
    constexpr std::ptrdiff_t kWide = 168;
    // Multiplying by ten keeps the seeds of two layouts apart as long as there are fewer than ten
    // paths.
    std::mt19937 random(static_cast<unsigned>(layout) * 10 + static_cast<unsigned>(path));
    // The counts lie on and next to 16, the tiles in a row, and next to 256, the full bank,
    // because steps that handle several tiles at once tend to go wrong at their ends.
    for (const int tiles : {1, 2, 3, 5, 15, 16, 17, 31, 37, 128, 254, 255, 256}) {
        SCOPED_TRACE(tiles);
        const std::size_t range = formats::TileRangeBytes(layout, tiles);
        const Bytes bytes = RandomBytes(random, range);
        const Pixels expected = ReferenceDecode(layout, bytes, tiles);
        const Bytes canvas = RandomBytes(random, static_cast<std::size_t>(kWide) * kSide);
        Bytes decoded = canvas;
        formats::DecodeTilesOn(path, layout, bytes, tiles, decoded.data(), kWide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kWide; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * kWide + x);
                // The left 128 columns must hold the decoded bank, and the 40 to the right of it
                // the canvas as it was.
                const int want = x < kSide ? expected[static_cast<std::size_t>(y * kSide + x)] : canvas[at];
                ASSERT_EQ(decoded[at], want) << "x " << x << " y " << y;
            }

        // Any pixel values: only their low bits go in.
        const Bytes before = RandomBytes(random, range + 64);
        // Both buffers start as the same random bytes and are compared whole, so any byte changed
        // outside the tiles, including the 64 past the range, makes the test fail.
        Bytes encoded = before, reference = before;
        formats::EncodeTilesOn(path, layout, canvas.data(), kWide, tiles, std::span(encoded).first(range));
        Pixels drawn;
        // ReferenceEncode takes a picture exactly as wide as the bank, so the first 128 pixels of
        // each 168-pixel row are copied together.
        for (int y = 0; y < kSide; ++y)
            std::copy_n(canvas.begin() + y * kWide, kSide, drawn.begin() + y * kSide);
        ReferenceEncode(layout, drawn, tiles, reference);
        ASSERT_EQ(encoded, reference);
    }
}

// Combines each layout with each path, but takes only the paths this processor runs; calling
// another would execute instructions it does not have.
INSTANTIATE_TEST_SUITE_P(Tiles, LayoutOnPath,
                         ::testing::Combine(::testing::ValuesIn(AllLayouts()),
                                            ::testing::ValuesIn(formats::CodecPathsHere())),
                         [](const ::testing::TestParamInfo<std::tuple<TileLayout, formats::CodecPath>>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, while the names here contain hyphens: 4bpp-rows on avx2-gfni
                             // becomes 4bpp_rows_avx2_gfni.
                             std::string name = std::string(formats::LayoutInfo(std::get<0>(info.param)).name) + "_" +
                                                formats::CodecPathName(std::get<1>(info.param));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A range the bytes do not cover, a count outside 1..256 or rows closer than
// the bank's width: a clear refusal, never a read or write past the bytes.
TEST(TileRange, IsCheckedBeforeAnyByteIsTouched)
{
    struct Case {
        TileLayout layout;
        std::size_t bytes;
        int tiles;
        std::ptrdiff_t stride;
        const char* message;
    };
    // Each row breaks one rule and keeps the others, so the message is sure to come from that
    // rule. For 257 tiles of 64 bytes, 16448 are needed and 19200 given, which leaves the count as
    // the only fault. The cbb row asks for 3 tiles but needs the full 16384 bytes.
    const Case cases[] = {
        {TileLayout::FourBitRows, 37 * 32 - 1, 37, 128, "37 tiles of 4bpp-rows take 1184 bytes, but 1183 are given"},
        {TileLayout::OneBit, 0, 1, 128, "1 tiles of 1bpp take 8 bytes, but 0 are given"},
        {TileLayout::Cbb, kCbbFileBytes - 1, 3, 128, "3 tiles of cbb take 16384 bytes, but 16383 are given"},
        {TileLayout::EightBit, 64 * 256, 0, 128, "0 tiles; 1 to 256 are possible"},
        {TileLayout::EightBit, 64 * 300, 257, 128, "257 tiles; 1 to 256 are possible"},
        {TileLayout::TwoBitRows, 16 * 256, 256, 127, "rows 127 bytes apart, less than the bank's 128 pixels"},
    };
    // Large enough for each stride in the table, and filled with one value so that any write shows
    // in the comparison below.
    Bytes pixels(160 * kSide, 0x33);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Bytes bytes(c.bytes, 0x44);
        for (const formats::CodecPath path : formats::CodecPathsHere()) {
            try {
                formats::DecodeTilesOn(path, c.layout, bytes, c.tiles, pixels.data(), c.stride);
                // Reached only when nothing was thrown. An exception of another type is not caught
                // here and fails the test as well.
                ADD_FAILURE() << "decoded";
            } catch (const std::invalid_argument& e) {
                // The message begins with DecodeTiles on each path, so callers see the same text
                // whichever one runs.
                EXPECT_EQ(e.what(), std::string("DecodeTiles: ") + c.message);
            }
            try {
                formats::EncodeTilesOn(path, c.layout, pixels.data(), c.stride, c.tiles, bytes);
                ADD_FAILURE() << "encoded";
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(e.what(), std::string("EncodeTiles: ") + c.message);
            }
        }
        // Checked after all the paths have tried: none may have written a pixel or a byte before
        // refusing.
        EXPECT_EQ(pixels, Bytes(160 * kSide, 0x33));
        EXPECT_EQ(bytes, Bytes(c.bytes, 0x44));
    }
}

// PIXORIA_CODEC_PATH picks the path; a name this processor cannot run, or
// none at all, is said once and the best path runs. Each case starts a fresh
// process, where the choice is made.
TEST(CodecPathChoice, FollowsTheEnvironment)
{
    // In this style GoogleTest starts the test program anew for each EXPECT_EXIT. A child that was
    // merely forked would inherit a path already chosen by an earlier test in this process, and
    // setting the variable would come too late.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<formats::CodecPath> here = formats::CodecPathsHere();
    // The list has the best path first; the messages expected below rely on that order.
    const std::string best = formats::CodecPathName(here.front());
    for (const formats::CodecPath path : here) {
        const std::string name = formats::CodecPathName(path);
        // The child prints the path it chose in brackets and exits with 0. The pattern is anchored
        // at both ends, so a valid name must not produce any message before it.
        EXPECT_EXIT(
            {
                ::setenv("PIXORIA_CODEC_PATH", name.c_str(), 1);
                std::fprintf(stderr, "[%s]", formats::CodecPathName(formats::ActiveCodecPath()));
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "^\\[" + name + "\\]$");
    }
    // The child asks for the path twice. The anchored pattern has room for one message only, so
    // the second call must not repeat it.
    EXPECT_EXIT(
        {
            ::setenv("PIXORIA_CODEC_PATH", "neon", 1);
            formats::ActiveCodecPath();
            std::fprintf(stderr, "[%s]", formats::CodecPathName(formats::ActiveCodecPath()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^PIXORIA_CODEC_PATH=neon: no such path \\(avx512, avx2-gfni, avx2, ssse3, portable\\); the " + best +
            " path runs\n\\[" + best + "\\]$");
    for (const formats::CodecPath path :
         {formats::CodecPath::Avx512, formats::CodecPath::Avx2Gfni, formats::CodecPath::Avx2, formats::CodecPath::Ssse3}) {
        // Only paths this processor lacks are tried. Their names are known, so the message differs
        // from the one for an unknown name; on a processor that runs all four the loop tests
        // nothing.
        if (formats::CodecPathRuns(path)) continue;
        const std::string name = formats::CodecPathName(path);
        EXPECT_EXIT(
            {
                ::setenv("PIXORIA_CODEC_PATH", name.c_str(), 1);
                formats::ActiveCodecPath();
                std::fprintf(stderr, "[%s]", formats::CodecPathName(formats::ActiveCodecPath()));
                std::exit(0);
            },
            ::testing::ExitedWithCode(0),
            "^PIXORIA_CODEC_PATH=" + name + ": this processor cannot run that path; the " + best + " path runs\n\\[" +
                best + "\\]$");
    }
}

// The general tile decoder with the cbb layout and the decoder for CBB files must give the same
// picture, so that tiles taken from a file and banks opened directly agree.
TEST(CbbLayout, IsTheCbbFile)
{
    std::mt19937 random(5);
    const Bytes bytes = RandomBytes(random, kCbbFileBytes);
    Pixels fromLayout, fromCbb;
    formats::DecodeTiles(TileLayout::Cbb, bytes, 256, fromLayout.data(), kSide);
    // This function takes a span whose length is part of its type, so the vector has to hold
    // exactly the bytes promised; RandomBytes was asked for that number.
    DecodeCbbPixels(std::span<const std::uint8_t, kCbbFileBytes>(bytes.data(), kCbbFileBytes), fromCbb.data(), kSide);
    EXPECT_EQ(fromLayout, fromCbb);
}

// ---- extract and insert on files.

class LayoutFiles : public ConvertFixture, public ::testing::WithParamInterface<TileLayout> {
protected:
    // The layout's name as the --layout option takes it.
    std::string Name() const { return formats::LayoutInfo(GetParam()).name; }
};

// A random 1 MiB target; insert at its start, across its middle and at its
// end: the range holds the bank's tiles, every other byte is as it was.
TEST_P(LayoutFiles, InsertChangesOnlyItsRangeAndExtractGivesTheTilesBack)
{
    const TileLayout layout = GetParam();
    const int bits = formats::LayoutInfo(layout).bits;
    std::mt19937 random(static_cast<unsigned>(layout) + 40);
    const Bytes original = RandomBytes(random, 1u << 20);
    const Pixels drawn = RandomPixels(random, bits);
    // The pixels were drawn within the layout's bits, so insert accepts the bank without --mask.
    Write("bank.cbb", reference::EncodeCbb(Bytes(drawn.begin(), drawn.end())));

    // A cbb range is a whole bank at any count, so it is inserted complete. The others stop at 100
    // tiles, four tiles into the seventh row.
    const int tiles = layout == TileLayout::Cbb ? 256 : 100;
    const std::size_t range = formats::TileRangeBytes(layout, tiles);
    // The middle offset, 524281, is odd, so nothing may depend on alignment. The last puts the end
    // of the range on the end of the file: 100 tiles of 32 bytes take 3200, which gives offset
    // 1045376.
    for (const std::size_t offset : {std::size_t{0}, std::size_t{(1u << 19) - 7}, (1u << 20) - range}) {
        SCOPED_TRACE(offset);
        // The target is written anew for each offset, as expected starts from the original bytes
        // and not from the previous insertion.
        Write("target.bin", original);
        // insert gets the offset in hexadecimal and extract below gets it in decimal, so both
        // spellings must lead to the same place.
        const std::string offsetText = "0x" + QString::number(offset, 16).toStdString();
        const ConverterRun inserted = Convert({"insert", "--layout", Name(), "--offset", offsetText, "--tiles",
                                               std::to_string(tiles), "bank.cbb", "target.bin"});
        ASSERT_EQ(inserted.status, 0) << inserted.err;
        EXPECT_EQ(inserted.err, "");
        Bytes expected = original;
        ReferenceEncode(layout, drawn, tiles, expected, offset);
        const Bytes target = Read("target.bin");
        ASSERT_EQ(target.size(), original.size());
        // The parts before and after the range are checked separately from the whole, so a failure
        // shows on which side of it a byte was changed.
        EXPECT_TRUE(std::equal(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(offset), original.begin()));
        EXPECT_TRUE(std::equal(target.begin() + static_cast<std::ptrdiff_t>(offset + range), target.end(),
                               original.begin() + static_cast<std::ptrdiff_t>(offset + range)));
        EXPECT_EQ(target, expected);

        const ConverterRun extracted = Convert({"extract", "--layout", Name(), "--offset", std::to_string(offset),
                                                "--tiles", std::to_string(tiles), "target.bin", "back.cbb"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        Pixels back{};
        Bytes bank = Read("back.cbb");
        // The size has to be right before the next line makes a span of fixed length, which would
        // otherwise reach past the vector.
        ASSERT_EQ(bank.size(), kCbbFileBytes);
        DecodeCbbPixels(std::span<const std::uint8_t, kCbbFileBytes>(bank.data(), kCbbFileBytes), back.data(), kSide);
        // Starts as zeros and receives only the inserted tiles, so extract must leave the rest of
        // the bank empty.
        Pixels expectedBack{};
        for (int n = 0; n < tiles; ++n)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) At(expectedBack, n, x, y) = At(const_cast<Pixels&>(drawn), n, x, y);
        EXPECT_EQ(back, expectedBack);
    }
}

// extract, then insert with the same arguments: the target comes back byte
// for byte, also where fewer than 256 tiles follow the offset.
TEST_P(LayoutFiles, ExtractThenInsertGivesTheTargetBack)
{
    const TileLayout layout = GetParam();
    std::mt19937 random(static_cast<unsigned>(layout) + 80);
    const Bytes original = RandomBytes(random, 1u << 20);
    Write("game.bin", original);
    const std::size_t tileBytes = formats::LayoutInfo(layout).tileBytes;
    // From 12345 more than a full bank follows, so 256 tiles are taken. From the second offset
    // only three whole tiles and 5 spare bytes remain: with 32-byte tiles it is 1048475, and 101
    // bytes follow.
    for (const std::size_t offset : {std::size_t{12345}, (1u << 20) - 3 * tileBytes - 5}) {
        SCOPED_TRACE(offset);
        const std::string at = std::to_string(offset);
        ASSERT_EQ(Convert({"extract", "--layout", Name(), "--offset", at, "game.bin", "x.cbb"}).status, 0);
        // No --tiles is given. Near the end of the file only the tiles that fit are written, which
        // insert accepts because the bank's remaining tiles are empty; the 5 spare bytes must stay
        // as they were.
        const ConverterRun run = Convert({"insert", "--layout", Name(), "--offset", at, "x.cbb", "game.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Read("game.bin"), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, LayoutFiles, ::testing::ValuesIn(AllLayouts()), LayoutName);

// The round trip with a count: extract N tiles or colours, draw one pixel or
// change one colour, insert back without the count and with it. Without it,
// the empty rest of a bank (or the black rest of a GCB) is refused rather
// than written over the target's data; with it, only the drawn bytes change.
TEST_F(ConvertFixture, RoundTripWithACountChangesOnlyWhatWasDrawn)
{
    std::mt19937 random(31);
    const Bytes original = RandomBytes(random, 200000);
    // tileBytes is used to work out which bytes tile 3 occupies, so it must agree with the layout
    // named beside it.
    const struct {
        const char* layout;
        std::size_t tileBytes;
    } layouts[] = {{"2bpp-planes", 16}, {"4bpp-rows", 32}, {"8bpp", 64}, {"1bpp", 8}};
    for (const auto& c : layouts) {
        SCOPED_TRACE(c.layout);
        // The same number stands as text in the commands below; the two must be changed together.
        const std::size_t offset = 4321;
        Write("game.bin", original);
        ASSERT_EQ(Convert({"extract", "--layout", c.layout, "--offset", "4321", "--tiles", "10", "game.bin", "x.cbb"}).status, 0);
        // Pixel (2, 5) of tile 3 gets value 1.
        Bytes bank = Read("x.cbb");
        Pixels pixels{};
        DecodeCbbPixels(std::span<const std::uint8_t, kCbbFileBytes>(bank.data(), kCbbFileBytes), pixels.data(), kSide);
        // Toggles between 1 and 0 so that the pixel differs from the extracted one in any case;
        // writing 1 over an existing 1 would leave the file as it was and fail the last check of
        // this loop.
        At(pixels, 3, 2, 5) = At(pixels, 3, 2, 5) == 1 ? 0 : 1;
        Write("x.cbb", reference::EncodeCbb(Bytes(pixels.begin(), pixels.end())));

        // From this offset the file has 195679 bytes, room for all 256 tiles in each layout. Tiles
        // 10 to 255 of the bank are empty and would overwrite data, so insert has to refuse and
        // name the count that avoids it.
        const ConverterRun forgotten = Convert({"insert", "--layout", c.layout, "--offset", "4321", "x.cbb", "game.bin"});
        EXPECT_EQ(forgotten.status, 1);
        EXPECT_NE(forgotten.err.find("--tiles 10 writes only the tiles before them"), std::string::npos) << forgotten.err;
        EXPECT_EQ(Read("game.bin"), original);

        const ConverterRun run = Convert({"insert", "--layout", c.layout, "--offset", "4321", "--tiles", "10", "x.cbb", "game.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Bytes after = Read("game.bin");
        ASSERT_EQ(after.size(), original.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // With 32-byte tiles, tile 3 covers bytes 4417 to 4448. Changes are allowed only
            // there, and the check after the loop makes sure there was one.
            const bool inTile3 = i >= offset + 3 * c.tileBytes && i < offset + 4 * c.tileBytes;
            if (!inTile3) {
                ASSERT_EQ(after[i], original[i]) << "byte " << i;
            }
        }
        EXPECT_NE(after, original);
    }

    // Colours: a GCB always holds 256, a JASC-PAL says how many it holds.
    for (const char* name : {"x.gcb", "x.pal"}) {
        SCOPED_TRACE(name);
        Write("game.bin", original);
        // Sixteen colours are 32 bytes, 100 to 131 of the file.
        ASSERT_EQ(Convert({"extract-palette", "--offset", "100", "--colours", "16", "game.bin", name}).status, 0);
        // Colour 2 becomes pure red through a JASC-PAL written by hand.
        std::string jasc = "JASC-PAL\r\n0100\r\n16\r\n";
        for (int i = 0; i < 16; ++i) {
            // Words are stored low byte first. Bit 15 is no part of the colour, so it is masked
            // off before the conversion; word 2 consists of bytes 104 and 105.
            const unsigned word = original[100 + 2 * i] | (original[101 + 2 * i] & 0x7Fu) << 8;
            const std::uint32_t colour = i == 2 ? 0x0000FFu : reference::GcbColour(static_cast<std::uint16_t>(word));
            // JASC-PAL lists red, green and blue in decimal, which is the order of the colour's
            // bytes from the lowest up.
            jasc += std::to_string(colour & 0xFF) + " " + std::to_string((colour >> 8) & 0xFF) + " " +
                    std::to_string(colour >> 16) + "\r\n";
        }
        Write("drawn.pal", jasc);
        // Converting to GCB fills the palette up to 256 with black, so insert-palette needs
        // --colours 16 to stop in time. The JASC-PAL states 16 itself and is inserted without a
        // count.
        if (std::string(name) == "x.gcb") {
            ASSERT_EQ(Convert({"palette", "drawn.pal", "x.gcb"}).status, 0);
            const ConverterRun forgotten = Convert({"insert-palette", "--offset", "100", "x.gcb", "game.bin"});
            EXPECT_EQ(forgotten.status, 1);
            EXPECT_NE(forgotten.err.find("--colours 16 writes only the colours before them"), std::string::npos)
                << forgotten.err;
            EXPECT_EQ(Read("game.bin"), original);
            ASSERT_EQ(Convert({"insert-palette", "--offset", "100", "--colours", "16", "x.gcb", "game.bin"}).status, 0);
        } else {
            ASSERT_EQ(Convert({"insert-palette", "--offset", "100", "drawn.pal", "game.bin"}).status, 0);
        }
        Bytes expected = original;
        // Red 31 is the word 0x001F: the low byte becomes 0x1F, and the high byte keeps nothing
        // but its top bit, which is bit 15 of the word already in the file.
        expected[104] = 0x1F;
        expected[105] = static_cast<std::uint8_t>(original[105] & 0x80);
        EXPECT_EQ(Read("game.bin"), expected);
    }
}

TEST_F(ConvertFixture, ExtractTakesTheWholeTilesThatFollowTheOffset)
{
    std::mt19937 random(7);
    const Bytes game = RandomBytes(random, 1000);
    Write("game.bin", game);
    // 1000 - 100 = 900 bytes: 28 whole tiles of 32 bytes.
    ASSERT_EQ(Convert({"extract", "--layout", "4bpp-hi", "--offset", "100", "game.bin", "x.cbb"}).status, 0);
    // The 28 tiles take 896 bytes; the last 4 bytes of the file are no whole tile and are left
    // out. The bank beyond tile 27 is expected to be empty.
    const Bytes range(game.begin() + 100, game.begin() + 100 + 28 * 32);
    const Pixels expected = ReferenceDecode(TileLayout::FourBitHighFirst, range, 28);
    EXPECT_EQ(Read("x.cbb"), reference::EncodeCbb(Bytes(expected.begin(), expected.end())));
}

TEST_F(ConvertFixture, InsertToStandardOutputWritesTheTilesAlone)
{
    std::mt19937 random(8);
    const Pixels drawn = RandomPixels(random, 2);
    Write("bank.cbb", reference::EncodeCbb(Bytes(drawn.begin(), drawn.end())));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::ostringstream out, err;
    const std::vector<std::string> args{"insert", "--layout", "2bpp-planes", "--tiles", "3", Path("bank.cbb"), "-"};
    // The second descriptor receives what would go to standard output. Text messages go to out and
    // err, so they cannot mix with the tiles.
    const int status = convert::RunConverter(args, out, err, {0, fds[1]});
    ::close(fds[1]);
    // Larger than the 48 bytes expected, so that anything written beyond the three tiles would
    // show up in the comparison.
    Bytes written(100);
    const ssize_t got = ::read(fds[0], written.data(), written.size());
    ::close(fds[0]);
    ASSERT_EQ(status, 0) << err.str();
    // A failed read returns -1, which as an unsigned size would be enormous; it is treated as
    // nothing read, and the comparison then fails.
    written.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    Bytes expected(48);
    ReferenceEncode(TileLayout::TwoBitPlanes, drawn, 3, expected);
    EXPECT_EQ(written, expected);
}

// ---- Colour words.

TEST_F(ConvertFixture, PaletteWordsComeOutAndGoBackWithEveryOtherBitKept)
{
    std::mt19937 random(9);
    const Bytes original = RandomBytes(random, 4096);  // words with bit 15 set among them
    // The extension selects the palette format, so one loop covers five of them. Palettes of 8-bit
    // channels have no place for bit 15, so for the file to come back unchanged, insert-palette
    // has to take that bit from the target.
    for (const char* out : {"p.gcb", "p.pal", "p.gpl", "p.act", "p.raw"}) {
        SCOPED_TRACE(out);
        Write("game.bin", original);
        // The offset is odd, 257, so the words do not start on an even address. --colours is
        // repeated when inserting, because a GCB would otherwise bring 256 colours.
        ASSERT_EQ(Convert({"extract-palette", "--offset", "0x101", "--colours", "16", "game.bin", out}).status, 0);
        const ConverterRun run = Convert({"insert-palette", "--offset", "0x101", "--colours", "16", out, "game.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Read("game.bin"), original);
    }
    // The colours that go in: 15-bit words, bit 15 of the target's word kept.
    Write("game.bin", original);
    Write("two.pal", "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 0 255\r\n");
    // Without --colours the palette's own count applies: two words, at bytes 10 to 13.
    ASSERT_EQ(Convert({"insert-palette", "--offset", "10", "two.pal", "game.bin"}).status, 0);
    Bytes expected = original;
    // Red is the word 0x001F and blue 0x7C00, stored low byte first as 0x1F, 0x00 and 0x00, 0x7C.
    // The top bit of each high byte comes from the original.
    expected[10] = 0x1F;
    expected[11] = static_cast<std::uint8_t>(original[11] & 0x80);
    expected[12] = 0x00;
    expected[13] = static_cast<std::uint8_t>(0x7C | (original[13] & 0x80));
    EXPECT_EQ(Read("game.bin"), expected);
}

// Words of another console's format (genesis: big-endian 0000BBB0GGG0RRR0):
// their colours come out as the console shows them, go back as the same
// words, and a colour drawn goes in as its word, the file's bits kept.
TEST_F(ConvertFixture, PaletteWordsOfAnotherFormatComeOutAndGoBack)
{
    std::mt19937 random(10);
    Bytes original = RandomBytes(random, 4096);
    // The word is 0xFEEE. Its colour bits 0x0EEE are all set, which is white, and the four bits
    // above them carry no colour but must survive.
    original[0x100] = 0xFE;  // white, the file's bits 0xF000 set
    original[0x101] = 0xEE;
    original[0x102] = 0x08;  // green 2 of 7, blue 4
    original[0x103] = 0x40;
    Write("game.bin", original);
    ASSERT_EQ(Convert({"extract-palette", "--words", "genesis", "--offset", "0x100", "--colours", "16", "game.bin", "p.hex"}).status, 0);
    const Bytes hex = Read("p.hex");
    // Seven steps are spread over 0 to 255: green 2 gives 73, or 0x49, and blue 4 gives 146, or
    // 0x92, hence 004992 with red first.
    EXPECT_TRUE(std::string(hex.begin(), hex.end()).starts_with("ffffff\n004992\n"));
    // The name of the word format is accepted in capitals too. The remaining words are random and
    // have bits set outside the colour channels, so getting the original back shows those bits are
    // kept.
    const ConverterRun back = Convert({"insert-palette", "--words", "GENESIS", "--offset", "0x100", "p.hex", "game.bin"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Read("game.bin"), original);

    Write("red.pal", "JASC-PAL\r\n0100\r\n1\r\n255 0 0\r\n");
    ASSERT_EQ(Convert({"insert-palette", "--words", "genesis", "--offset", "0x100", "red.pal", "game.bin"}).status, 0);
    Bytes expected = original;
    // Full red is 7 in the bits RRR0, so 0x0E in the low byte. Of the old 0xFEEE only the leading
    // 0xF stays, and the big-endian order puts it first.
    expected[0x100] = 0xF0;
    expected[0x101] = 0x0E;
    EXPECT_EQ(Read("game.bin"), expected);
}

// ---- Refusals: status, one line, the target unchanged and nothing new.

struct Refusal {
    // Also becomes the name of the test, so two rows must not have texts that are equal once their
    // punctuation is replaced.
    const char* what;
    std::vector<std::string> args;
    // In the table, 1 stands for files whose contents or range do not allow the command, and 2 for
    // a command line that is wrong in itself; the messages of the latter end by pointing to
    // --help.
    int status;
    std::string message;  // after "pixoria-convert: "; DIR/ is the folder
};

// GoogleTest finds this function by the type's namespace and uses it to show the parameter;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.what;
}

class RangeRefusal : public ConvertFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RangeRefusal, IsRefusedAndTheTargetStaysAsItWas)
{
    const Refusal& r = GetParam();
    // Index 3 fits into 2 bits, so the pixel set next is the only one too wide for a 2-bit layout.
    // No tile is empty, which the rows about tiles left out depend on.
    Bytes pixels(kSide * kSide, 3);
    // Tile 18 is the third tile of the second row, so the pixel lies at (21, 15) of the bank. The
    // value 4 is the smallest that needs three bits.
    pixels[(8 * 1 + 7) * kSide + 8 * 2 + 5] = 4;  // tile 18, x 5, y 7: 3 bits
    Write("bank.cbb", reference::EncodeCbb(pixels));
    Write("wide.pal", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n");
    const Bytes target(1000, 0x77);
    Write("target.bin", target);
    QDir(dir.path()).mkdir("folder.bin");
    // Taken after the files and the folder are made, so that comparing it at the end reveals any
    // output or temporary file left by a refused command.
    const QStringList before = Entries();

    const std::string folder = dir.path().toStdString() + "/";
    const auto inFolder = [&folder](std::string text) {
        for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 4, folder);
        return text;
    };
    std::vector<std::string> args;
    // Arguments with a dot become paths in the test folder, unless they are options or begin with
    // DIR/, which is replaced instead. The empty name in the last row has no dot, so it passes
    // unchanged and a[0] is not evaluated. An option value containing a dot would need different
    // treatment.
    for (const std::string& a : r.args)
        args.push_back(a.find('.') == std::string::npos || a[0] == '-' || a.starts_with("DIR/") ? inFolder(a) : Path(a));
    std::ostringstream out, err;
    EXPECT_EQ(convert::RunConverter(args, out, err), r.status);
    const std::string message = inFolder(r.message);
    // The whole error text is compared, so a second line or a different wording fails as well.
    EXPECT_EQ(err.str(), "pixoria-convert: " + message + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Read("target.bin"), target);
    EXPECT_EQ(Entries(), before);
}

// The numbers follow from the 1000-byte target and the bank filled with 3. From offset 256, 744
// bytes remain, but 32 tiles of 24 bytes take 768. Tiles of 64 bytes fit 15 times, so tile 15 is
// the first left out. Sprites of 3x2 fit five across and eight down, 40 times 6 or 240 tiles;
// those of 5x3 fit three across and five down, 15 times 15 or 225.
const Refusal kRefusals[] = {
    {"value too large for the layout", {"insert", "--layout", "2bpp-rows", "bank.cbb", "target.bin"}, 1,
     "DIR/bank.cbb: tile 18: 1 pixel does not fit the 2 bits of 2bpp-rows (values 0..3): tile 18, x 5, y 7, value 4; "
     "--mask keeps the low 2 bits"},
    {"offset past the end", {"extract", "--layout", "1bpp", "--offset", "1001", "target.bin", "x.cbb"}, 1,
     "DIR/target.bin: offset 1001 (0x3e9): past the end of the file (1000 bytes)"},
    {"range past the end", {"insert", "--layout", "3bpp-rows", "--offset", "0x100", "--tiles", "32", "bank.cbb", "target.bin"},
     1, "DIR/target.bin: offset 256 (0x100): 32 tiles of 3bpp-rows take 768 bytes, but the file holds 744 from there"},
    {"not one whole tile", {"extract", "--layout", "8bpp", "--offset", "950", "target.bin", "x.cbb"}, 1,
     "DIR/target.bin: offset 950 (0x3b6): the file holds 50 bytes from there, less than a tile of 8bpp (64 bytes)"},
    {"a cbb bank past the end", {"extract", "--layout", "cbb", "target.bin", "x.cbb"}, 1,
     "DIR/target.bin: offset 0 (0x0): a bank of cbb takes 16384 bytes, but the file holds 1000 from there"},
    {"tiles left out that are not empty", {"insert", "--layout", "8bpp", "bank.cbb", "target.bin"}, 1,
     "DIR/bank.cbb: tile 15: not empty, but DIR/target.bin holds only 15 tiles of 8bpp from offset 0 (0x0); --tiles 15 "
     "leaves the rest out"},
    {"a folder to extract from", {"extract", "--layout", "1bpp", "DIR/folder.bin", "x.cbb"}, 1,
     "DIR/folder.bin: open: is a folder"},
    {"a folder to insert into", {"insert", "--layout", "1bpp", "--mask", "bank.cbb", "DIR/folder.bin"}, 1,
     "DIR/folder.bin: open: is a folder"},
    {"--tiles 0", {"extract", "--layout", "1bpp", "--tiles", "0", "target.bin", "x.cbb"}, 2,
     "--tiles takes 1 to 256 tiles, not 0 (see pixoria-convert --help)"},
    {"--tiles 257", {"insert", "--layout", "1bpp", "--tiles", "257", "bank.cbb", "target.bin"}, 2,
     "--tiles takes 1 to 256 tiles, not 257 (see pixoria-convert --help)"},
    {"no layout", {"extract", "target.bin", "x.cbb"}, 2,
     "extract needs --layout (pixoria-convert layouts lists them) (see pixoria-convert --help)"},
    {"unknown layout", {"extract", "--layout", "5bpp", "target.bin", "x.cbb"}, 2,
     "unknown layout 5bpp (1bpp, 2bpp-planes, 2bpp-rows, 3bpp-rows, 4bpp-rows, 8bpp-rows, 4bpp-lo, 4bpp-hi, 8bpp, cbb, "
     "4bpp-sms) (see pixoria-convert --help)"},
    {"an offset that is no number", {"extract", "--layout", "1bpp", "--offset", "0xg", "target.bin", "x.cbb"}, 2,
     "--offset takes a byte offset, decimal or 0x hexadecimal, not 0xg (see pixoria-convert --help)"},
    {"inserting a bank into itself", {"insert", "--layout", "cbb", "bank.cbb", "DIR/./bank.cbb"}, 2,
     "DIR/./bank.cbb is also the input DIR/bank.cbb; insert takes what it writes from another file (see "
     "pixoria-convert --help)"},
    {"an offset with standard output", {"insert", "--layout", "1bpp", "--offset", "8", "bank.cbb", "-"}, 2,
     "--offset needs a TARGET file; with - the encoded tiles alone are written (see pixoria-convert --help)"},
    {"--mask for extract", {"extract", "--layout", "1bpp", "--mask", "target.bin", "x.cbb"}, 2,
     "--mask does not apply to extract (see pixoria-convert --help)"},
    {"colour words past the end", {"extract-palette", "--offset", "990", "--colours", "6", "target.bin", "x.gcb"}, 1,
     "DIR/target.bin: offset 990 (0x3de): 6 colour words take 12 bytes, but the file holds 10 from there"},
    {"a colour that 15 bits cannot hold", {"insert-palette", "wide.pal", "target.bin"}, 1,
     "DIR/wide.pal: line 4 (colour 0): colour #010203 has no exact 15-bit form (each channel must be c * 33 / 4 for c in 0..31); "
     "--round takes the nearest"},
    {"more colours than the palette has", {"insert-palette", "--colours", "2", "--round", "wide.pal", "target.bin"}, 1,
     "DIR/wide.pal: colours: 1 in the palette, fewer than --colours 2"},
    {"a colour that Master System words cannot hold", {"insert-palette", "--words", "sms", "wide.pal", "target.bin"}, 1,
     "DIR/wide.pal: line 4 (colour 0): colour #010203 has no exact Master System form (each channel must be 0, 85, 170 "
     "or 255); --round takes the nearest"},
    {"unknown colour words", {"extract-palette", "--words", "snes", "target.bin", "x.pal"}, 2,
     "unknown colour words snes (bgr15, genesis, sms, gamegear, pce, nes) (see pixoria-convert --help)"},
    {"genesis words into a GCB", {"extract-palette", "--words", "genesis", "target.bin", "x.gcb"}, 2,
     "--words genesis gives colours of 8 bits a channel, which a GCB palette cannot hold exactly; name OUT for another "
     "palette format (.pal, .gpl, .act, .hex, .txt) or give --format (see pixoria-convert --help)"},
    // Sprite orders and PNGs: tiles numbered as the file holds them (bank
    // tile 18 is tile 6 of 16x16 order), options only where they apply.
    {"a wide pixel in sprite order", {"insert", "--layout", "2bpp-rows", "--arrangement", "16X16", "bank.cbb", "target.bin"}, 1,
     "DIR/bank.cbb: tile 6: 1 pixel does not fit the 2 bits of 2bpp-rows (values 0..3): tile 6, x 5, y 7, value 4; tiles "
     "numbered as the file holds them (16x16 order); --mask keeps the low 2 bits"},
    {"tiles left out in sprite order", {"insert", "--layout", "8bpp", "--arrangement", "8x16", "bank.cbb", "target.bin"}, 1,
     "DIR/bank.cbb: tile 15: not empty, but DIR/target.bin holds only 15 tiles of 8bpp from offset 0 (0x0); --tiles 15 "
     "leaves the rest out; tiles numbered as the file holds them (8x16 order)"},
    {"unknown arrangement", {"extract", "--layout", "1bpp", "--arrangement", "sprites", "target.bin", "x.cbb"}, 2,
     "unknown arrangement sprites (rows, 8x16, 16x16, sprite:WxH, sprite:WxH:columns) (see pixoria-convert --help)"},
    {"a sprite too wide", {"extract", "--layout", "1bpp", "--arrangement", "sprite:9x1", "target.bin", "x.cbb"}, 2,
     "arrangement sprite:9x1: a sprite is 1 to 8 tiles wide and 1 to 8 high (see pixoria-convert --help)"},
    {"a sprite without its height", {"to-png", "--arrangement", "SPRITE:3x", "bank.cbb", "p.gcb", "y.png"}, 2,
     "arrangement SPRITE:3x: sprite:WxH takes a width and a height in tiles, as sprite:3x2 (see pixoria-convert --help)"},
    {"a sprite in another order", {"insert", "--layout", "1bpp", "--arrangement", "sprite:3x2:rows", "bank.cbb", "target.bin"}, 2,
     "arrangement sprite:3x2:rows: only :columns may follow sprite:WxH (see pixoria-convert --help)"},
    {"more tiles than the sprites hold", {"extract", "--layout", "1bpp", "--arrangement", "sprite:3x2", "--tiles", "241", "target.bin", "x.cbb"}, 2,
     "--tiles 241 is more than the 240 tiles sprite:3x2 places in a bank (see pixoria-convert --help)"},
    {"more tiles than sprites in columns hold", {"insert", "--layout", "1bpp", "--arrangement", "sprite:5x3:columns", "--tiles", "226", "bank.cbb", "-"}, 2,
     "--tiles 226 is more than the 225 tiles sprite:5x3:columns places in a bank (see pixoria-convert --help)"},
    // Bank tile 15 lies right of the five sprites of 3x2 a row.
    {"a drawn bank tile beside the sprites", {"insert", "--layout", "4bpp-rows", "--arrangement", "sprite:3x2", "bank.cbb", "-"}, 1,
     "DIR/bank.cbb: bank tile 15: not empty, but sprite:3x2 places tiles in bank columns 0-14, rows 0-15 only; --tiles "
     "240 leaves it out"},
    {"--arrangement for from-png", {"from-png", "--arrangement", "8x16", "in.png", "x.cbb"}, 2,
     "--arrangement does not apply to from-png (see pixoria-convert --help)"},
    {"--arrangement for extract-palette", {"extract-palette", "--arrangement", "rows", "target.bin", "x.gcb"}, 2,
     "--arrangement does not apply to extract-palette (see pixoria-convert --help)"},
    {"--png for to-png", {"to-png", "--png", "x.png", "bank.cbb", "p.gcb", "y.png"}, 2,
     "--png does not apply to to-png (see pixoria-convert --help)"},
    {"--palette for insert", {"insert", "--layout", "1bpp", "--png", "x.png", "--palette", "p.gcb", "target.bin"}, 2,
     "--palette does not apply to insert (see pixoria-convert --help)"},
    {"--palette without --png", {"extract", "--layout", "1bpp", "--palette", "p.gcb", "target.bin", "x.cbb"}, 2,
     "--palette needs --png OUT.png: a CBB holds no colours (see pixoria-convert --help)"},
    {"extract --png with OUT.cbb too", {"extract", "--layout", "1bpp", "--png", "x.png", "target.bin", "x.cbb"}, 2,
     "extract takes INPUT alone with --png OUT.png (see pixoria-convert --help)"},
    {"insert --png with BANK.cbb too", {"insert", "--layout", "1bpp", "--png", "x.png", "bank.cbb", "target.bin"}, 2,
     "insert takes TARGET alone with --png IN.png (see pixoria-convert --help)"},
    {"extract --png into .cbb", {"extract", "--layout", "1bpp", "--png", "x.cbb", "target.bin"}, 2,
     "DIR/x.cbb: a PNG image would go into a file named as a tile bank (.cbb); give it the extension .png or a name "
     "without a known one (see pixoria-convert --help)"},
    {"extract --png over its input", {"extract", "--layout", "1bpp", "--png", "DIR/./target.bin", "target.bin"}, 2,
     "DIR/./target.bin is also the input DIR/target.bin; write to another file (see pixoria-convert --help)"},
    {"insert --png from its target", {"insert", "--layout", "1bpp", "--png", "DIR/./target.bin", "target.bin"}, 2,
     "DIR/target.bin is also the input DIR/./target.bin; insert takes what it writes from another file (see "
     "pixoria-convert --help)"},
    {"an empty --png name", {"extract", "--layout", "1bpp", "--png", "", "target.bin"}, 2,
     "an empty file name; name a file, or - for standard input or output (see pixoria-convert --help)"},
};

INSTANTIATE_TEST_SUITE_P(Converter, RangeRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             std::string name;
                             // Replaces what GoogleTest does not allow in a name, one underscore
                             // for each character: --tiles 0 becomes __tiles_0. The cast is needed
                             // because isalnum is undefined for negative values, which a plain
                             // char may have.
                             for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
