/*
 * Reads a bitmap's headers into a BmpLayout and then uses that layout to unpack pixels into memory
 * the caller provides. ReadBmpLayout has to come first, since the decoders take depth, coding,
 * masks and pixel offset from its result. The whole-file decoders check the length, then either
 * run the coded stream through DecodeRle or hand all rows to the band decoders, which callers may
 * also use directly for part of a picture. PictureRow places file rows so that the output runs
 * from the top down. The output size is not checked, so `rows` and `stride` must cover the whole
 * picture.
 */
#include "formats/BmpFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    // The span's index operator is not relied on for bounds; callers check the length first.
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Each byte is widened before the shift, because a byte of 0x80 or more moved up by 24 as an
    // int would run into the sign bit.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Compression values of the Windows info headers.
enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5 };

// File row `r` (in file order) lands on picture row:
std::ptrdiff_t PictureRow(const BmpLayout& layout, int r)
{
    // In a bottom-up picture of height 10, file row 0 lands on picture row 9.
    return layout.topDown ? r : layout.height - 1 - r;
}

// One channel of a pixel word through its mask, scaled to eight bits the way
// a 5-bit channel becomes value * 8.
struct Channel {
    std::uint32_t mask = 0;
    // Position of the mask's lowest set bit.
    int shift = 0;
    // Length of the mask's run of set bits; 0 for an empty mask, which makes the channel always 0.
    int bits = 0;

    std::uint32_t operator()(std::uint32_t word) const
    {
        // With mask 0x7C00, shift is 10 and bits is 5: the word 0x7C00 gives 31, then 31 << 3 =
        // 248, so full intensity stays below 255. A channel wider than eight bits loses its low
        // bits instead.
        const std::uint32_t v = (word & mask) >> shift;
        return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
    }
};

bool MakeChannel(std::uint32_t mask, Channel& channel)
{
    channel = {};
    if (mask == 0) return true;  // the channel is always 0
    const int shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift;
    // Adding 1 to an unbroken run of ones carries past all of them, so nothing overlaps: 0x1F &
    // 0x20 is 0. A run with a gap, such as 0x5, leaves 0x5 & 0x6 = 4 and is refused.
    if ((run & (run + 1)) != 0) return false;  // gaps in the mask
    channel = {mask, shift, std::popcount(run)};
    return true;
}

}  // namespace

const char* BmpFaultText(BmpFault fault)
{
    switch (fault) {
    case BmpFault::None: return "no fault";
    case BmpFault::NotBmp: return "not a BMP file";
    case BmpFault::Truncated: return "the file ends too early";
    case BmpFault::UnknownHeader: return "unknown BMP header";
    case BmpFault::UnsupportedCoding: return "unsupported BMP compression";
    case BmpFault::UnsupportedDepth: return "unsupported bits per pixel";
    case BmpFault::BadMasks: return "bad colour masks";
    case BmpFault::BadSize: return "bad picture size or pixel offset";
    case BmpFault::TooLarge: return "picture too large";
    }
    // Reached only by a value outside the enum, as each enumerator has its own case.
    return "unknown fault";
}

// Checks run from the signature through the header fields, coding, size, masks and colour table to
// the pixel offset, each relying on those before it. The layout is reset first and may be partly
// filled when a fault comes back, so its contents count only after BmpFault::None.
BmpFault ReadBmpLayout(std::span<const std::uint8_t> head, BmpLayout& layout)
{
    layout = {};
    // The signature is tested before the header length, so a short file of another kind is
    // reported as NotBmp and not as Truncated.
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') return BmpFault::NotBmp;
    // These 18 bytes cover both the pixel offset at 10 and the info header's size at 14.
    if (head.size() < kFileHeaderBytes + 4) return BmpFault::Truncated;
    const std::uint32_t offset = U32(head, 10);
    const std::uint32_t infoBytes = U32(head, kFileHeaderBytes);
    const bool core = infoBytes == 12;
    if (!core && infoBytes != 40 && infoBytes != 52 && infoBytes != 56 && infoBytes != 64 && infoBytes != 108 &&
        infoBytes != 124)
        return BmpFault::UnknownHeader;
    // The size is one of the accepted values by now, so the sum cannot overflow, and the field
    // reads below stay inside `head`.
    if (head.size() < kFileHeaderBytes + infoBytes) return BmpFault::Truncated;

    const std::size_t info = kFileHeaderBytes;
    // Sixty-four bits leave room to negate a height of -2^31 and to multiply any width by any
    // height without overflow.
    std::int64_t width = 0, height = 0;
    std::uint32_t compression = kRgb, coloursUsed = 0, imageBytes = 0;
    if (core) {
        // The 12-byte header has unsigned 16-bit sizes and no compression field, so these pictures
        // are always plain and bottom-up.
        width = U16(head, info + 4);
        height = U16(head, info + 6);
        layout.bitsPerPixel = static_cast<int>(U16(head, info + 10));
    } else {
        // The cast through a signed 32-bit type keeps the sign, which for the height marks a
        // top-down picture.
        width = static_cast<std::int32_t>(U32(head, info + 4));
        height = static_cast<std::int32_t>(U32(head, info + 8));
        layout.bitsPerPixel = static_cast<int>(U16(head, info + 14));
        compression = U32(head, info + 16);
        imageBytes = U32(head, info + 20);
        coloursUsed = U32(head, info + 32);
    }

    const int bits = layout.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return BmpFault::UnsupportedDepth;
    // OS/2's 64-byte header gives values 3 and 4 other meanings (Huffman,
    // RLE24), neither of which is read.
    if (compression == kBitFields && infoBytes != 64) {
        if (bits != 16 && bits != 32) return BmpFault::UnsupportedCoding;
        layout.coding = BmpCoding::Masks;
    } else if (compression == kRle8 && bits == 8) {
        layout.coding = BmpCoding::Rle8;
    } else if (compression == kRle4 && bits == 4) {
        layout.coding = BmpCoding::Rle4;
    } else if (compression != kRgb) {
        return BmpFault::UnsupportedCoding;
    }

    layout.topDown = height < 0;
    if (layout.topDown && layout.coding != BmpCoding::Plain && layout.coding != BmpCoding::Masks)
        return BmpFault::BadSize;  // coded pictures are always bottom-up
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0) return BmpFault::BadSize;
    // This bound also makes the narrowing to int below lossless.
    if (width * height > kBmpMaxPixels) return BmpFault::TooLarge;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    // Masks follow a 40-byte header and sit inside the longer ones.
    std::size_t table = info + infoBytes;
    if (layout.coding == BmpCoding::Masks) {
        // The masks start 40 bytes into the info header in either case, but only with the 40-byte
        // header do they lie beyond it, moving the earliest pixel offset from 54 to 66.
        if (infoBytes == 40) table += 12;
        if (head.size() < info + 52) return BmpFault::Truncated;
        for (std::size_t c = 0; c < 3; ++c) layout.masks[c] = U32(head, info + 40 + 4 * c);
    } else if (bits == 16) {
        // Without explicit masks a 16-bit word holds five bits a channel, and its top bit is
        // ignored.
        layout.masks = {0x7C00u, 0x03E0u, 0x001Fu};
    } else if (bits == 32) {
        layout.masks = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    }
    // Pictures of 24 bits or with a colour table still have zero masks here, which MakeChannel
    // accepts.
    for (const std::uint32_t mask : layout.masks) {
        Channel unused;
        if (!MakeChannel(mask, unused)) return BmpFault::BadMasks;
    }

    if (layout.indexed()) {
        const std::uint32_t full = 1u << bits;
        // The limit is the size of `colours`, not the depth: a 4-bit picture may list more than 16
        // entries.
        if (coloursUsed > 256) return BmpFault::BadSize;
        // A count of 0 means a full table, for example 16 entries at 4 bits.
        const std::uint32_t count = coloursUsed == 0 || core ? full : coloursUsed;
        const std::size_t entryBytes = core ? 3 : 4;
        if (head.size() < table + count * entryBytes) return BmpFault::Truncated;
        layout.colourCount = static_cast<int>(count);
        layout.colours.fill(kOpaque);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = table + i * entryBytes;
            // Entries are stored as blue, green, red; the fourth byte of the longer form is
            // ignored.
            layout.colours[i] = kOpaque | static_cast<std::uint32_t>(head[at + 2]) << 16 |
                                static_cast<std::uint32_t>(head[at + 1]) << 8 | head[at];
        }
        table += count * entryBytes;
    }
    // A gap before the pixels is accepted, an overlap is not. With a 40-byte header and 256
    // colours the pixels can start at 14 + 40 + 1024 = 1078 at the earliest.
    if (offset < table) return BmpFault::BadSize;
    layout.pixelOffset = offset;

    const std::size_t rowBytes = BmpRowBytes(layout);
    if (layout.coding == BmpCoding::Rle8 || layout.coding == BmpCoding::Rle4) {
        // One two-byte run a pixel and an end mark a row is the longest stream
        // that draws anything; a stream's own size never raises that.
        const std::size_t longest = (2 * static_cast<std::size_t>(width) + 2) * static_cast<std::size_t>(height) + 2;
        // For a 4x2 RLE picture `longest` is (2 * 4 + 2) * 2 + 2 = 22. A stated size of 15 lowers
        // that to 15, and 0 means no size was given.
        layout.fileBytes = offset + (imageBytes != 0 ? std::min<std::size_t>(imageBytes, longest) : longest);
    } else {
        layout.fileBytes = offset + rowBytes * static_cast<std::size_t>(height);
    }
    return BmpFault::None;
}

bool BmpRowsStandAlone(const BmpLayout& layout)
{
    return layout.coding == BmpCoding::Plain || layout.coding == BmpCoding::Masks;
}

std::size_t BmpRowBytes(const BmpLayout& layout)
{
    // Rows are padded to whole four-byte words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes of which 15 hold pixels.
    return (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitsPerPixel) + 31) / 32 * 4;
}

BmpFault CheckBmpLength(const BmpLayout& layout, std::size_t fileSize)
{
    const bool coded = layout.coding == BmpCoding::Rle8 || layout.coding == BmpCoding::Rle4;
    return (coded ? fileSize > layout.pixelOffset : fileSize >= layout.fileBytes) ? BmpFault::None
                                                                                   : BmpFault::Truncated;
}

namespace {

// Two pixels a byte, the high nibble first.
void UnpackNibbles(const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    std::size_t x = 0;
#if defined(__x86_64__)
    // Sixteen pixels from eight bytes at a time.
    const __m128i low = _mm_set1_epi8(0x0F);
    // Sixteen pixels are exactly the eight bytes loaded, so the load never goes past the row.
    for (; x + 16 <= width; x += 16) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x / 2));
        // The shift works on 16-bit lanes and drags in bits of the neighbouring byte, which the
        // mask removes.
        const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low);
        // Interleaving puts each byte's high nibble before its low one: 0xAB becomes 0x0A, 0x0B.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(high, _mm_and_si128(bytes, low)));
    }
#endif
    for (; x + 1 < width; x += 2) {
        out[x] = in[x / 2] >> 4;
        out[x + 1] = in[x / 2] & 0x0F;
    }
    // With an odd width the last byte carries one pixel in its high nibble, and the low nibble is
    // padding.
    if (x < width) out[x] = in[x / 2] >> 4;
}

// Four bytes as a little-endian word.
std::uint32_t LoadWord(const std::uint8_t* at)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t word;
        // Copying avoids an aligned-access requirement, since rows of three-byte pixels put words
        // at any address.
        std::memcpy(&word, at, 4);
        return word;
    } else {
        return U32({at, 4}, 0);
    }
}

#if defined(__x86_64__)
// Sixteen pixels at a time with byte shuffles, while four more bytes than the
// last triple read are in the row.
__attribute__((target("ssse3"))) std::size_t ExpandTriplesShuffled(const std::uint8_t* in, std::uint32_t* out,
                                                                   std::size_t width)
{
    // An index of -1 makes the shuffle write a zero byte, leaving the alpha place free for
    // `opaque`.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    std::size_t x = 0;
    // The fourth load starts at byte 3x + 36 and reads 16 bytes, up to 3x + 52, although only 48
    // are used. A row of 16 pixels has just 48 bytes and is left to the caller's loops; one of 18
    // has 54 and passes.
    for (; x + 16 <= width && 3 * x + 52 <= 3 * width; x += 16) {
        const std::uint8_t* at = in + 3 * x;
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12 * k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * k),
                             _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
        }
    }
    // The number of pixels done, from which the caller carries on.
    return x;
}

bool HasShuffles()
{
    // The processor is asked once and the answer kept. ExpandTriplesShuffled may run only when
    // this is true, because it is compiled for instructions an x86-64 processor need not have.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Blue, green, red bytes to 0xFFRRGGBB.
void ExpandTriples(const std::uint8_t* in, std::uint32_t* out, std::size_t width)
{
    std::size_t x = 0;
#if defined(__x86_64__)
    if (HasShuffles()) {
        x = ExpandTriplesShuffled(in, out, width);
        in += 3 * x;
    }
#endif
    // Four pixels from three words at a time.
    for (; x + 4 <= width; x += 4, in += 12) {
        // Twelve bytes hold four pixels, so the two middle ones straddle words.
        const std::uint32_t w0 = LoadWord(in), w1 = LoadWord(in + 4), w2 = LoadWord(in + 8);
        out[x] = kOpaque | (w0 & 0xFFFFFFu);
        // Blue is the top byte of w0; green and red are the low half of w1.
        out[x + 1] = kOpaque | w0 >> 24 | (w1 & 0xFFFFu) << 8;
        // Blue and green are the high half of w1; red is the lowest byte of w2.
        out[x + 2] = kOpaque | w1 >> 16 | (w2 & 0xFFu) << 16;
        out[x + 3] = kOpaque | w2 >> 8;
    }
    for (; x < width; ++x, in += 3)
        out[x] = kOpaque | static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 | in[0];
}

// Run-length coded pixels: pairs of (count, index) or escapes, bottom row first.
BmpFault DecodeRle(const BmpLayout& layout, std::span<const std::uint8_t> data, std::uint8_t* rows,
                   std::ptrdiff_t stride)
{
    // The position (x, y) moves as the codes direct, and only pixels the stream names are written.
    // Running out of data is not a fault: the loop ends and what was drawn stands.
    const bool four = layout.coding == BmpCoding::Rle4;
    const std::size_t width = static_cast<std::size_t>(layout.width);
    std::size_t x = 0;
    int y = 0;  // file row, bottom first
    std::size_t at = 0;
    const auto put = [&](std::uint8_t index) {
        // Pixels past the right edge are dropped and do not wrap into the next row.
        if (x < width) rows[PictureRow(layout, y) * stride + static_cast<std::ptrdiff_t>(x)] = index;
        ++x;
    };
    // Both bytes of a pair must be present. Testing y here, after each code has been handled,
    // keeps row ends and moves from leading to writes outside the picture.
    while (at + 1 < data.size() && y < layout.height) {
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            // An RLE4 run alternates the two nibbles of its value: count 5 with 0x12 draws 1, 2,
            // 1, 2, 1.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? static_cast<std::uint8_t>(i % 2 ? value & 0x0F : value >> 4) : value);
            x = std::min(x, width);
        } else if (value == 0) {  // end of row
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            if (at + 1 >= data.size()) break;
            // x is clamped to the row, while y may pass the top row, which ends the loop.
            x = std::min(x + data[at], width);
            y += data[at + 1];
            at += 2;
        } else {  // `value` pixels as they are, padded to a whole word
            // Five literal pixels take 3 bytes in RLE4 and 5 in RLE8; with the padding to an even
            // count, 4 and 6 are skipped.
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            // A stream that ends inside a literal run still draws the pixels it has.
            const std::size_t available = std::min(bytes, data.size() - at);
            for (std::size_t i = 0; i < value && x < width; ++i) {
                const std::size_t byte = four ? i / 2 : i;
                if (byte >= available) break;
                const std::uint8_t b = data[at + byte];
                put(four ? static_cast<std::uint8_t>(i % 2 ? b & 0x0F : b >> 4) : b);
            }
            x = std::min(x, width);
            // Clamping the step keeps `at` within the data, so the subtractions from data.size()
            // cannot wrap.
            at += std::min(bytes + (bytes & 1), data.size() - at);
        }
    }
    return BmpFault::None;
}

}  // namespace

namespace {

// The pixels of a whole file, or nothing when it ends before them.
std::span<const std::uint8_t> PixelRows(const BmpLayout& layout, std::span<const std::uint8_t> file)
{
    const std::size_t bytes = BmpRowBytes(layout) * static_cast<std::size_t>(layout.height);
    // The offset is compared first and then subtracted, so no sum can overflow. An empty result
    // makes BandFits fail, which the band decoders report as Truncated.
    if (file.size() < layout.pixelOffset || file.size() - layout.pixelOffset < bytes) return {};
    return file.subspan(layout.pixelOffset, bytes);
}

// Rows [first, first + count) exist, and `band` holds them all.
bool BandFits(const BmpLayout& layout, std::span<const std::uint8_t> band, int first, int count)
{
    // Subtracting `first` from the height avoids the overflow that first + count could cause.
    return BmpRowsStandAlone(layout) && layout.width > 0 && first >= 0 && count >= 0 &&
           count <= layout.height - first && band.size() >= BmpRowBytes(layout) * static_cast<std::size_t>(count);
}

}  // namespace

BmpFault DecodeBmpIndexRows(const BmpLayout& layout, std::span<const std::uint8_t> band, int first, int count,
                            std::uint8_t* rows, std::ptrdiff_t stride)
{
    if (!layout.indexed()) return BmpFault::UnsupportedDepth;
    if (!BandFits(layout, band, first, count)) return BmpFault::Truncated;
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t rowBytes = BmpRowBytes(layout);
    const int bits = layout.bitsPerPixel;
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* in = band.data() + static_cast<std::size_t>(k) * rowBytes;
        // `rows` is the top of the whole picture, not of the band: in a bottom-up picture of
        // height 100, a band with first = 10 starts at picture row 89 and works upwards.
        std::uint8_t* out = rows + PictureRow(layout, first + k) * stride;
        if (bits == 8) {
            std::copy_n(in, width, out);
        } else if (bits == 4) {
            UnpackNibbles(in, out, width);
        } else {
            // The leftmost pixel is the highest bit, so pixel 10 is bit 5 of byte 1.
            for (std::size_t x = 0; x < width; ++x) out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return BmpFault::None;
}

BmpFault DecodeBmpColourRows(const BmpLayout& layout, std::span<const std::uint8_t> band, int first, int count,
                             std::uint32_t* rows, std::ptrdiff_t stride)
{
    if (layout.indexed()) return BmpFault::UnsupportedDepth;
    if (!BandFits(layout, band, first, count)) return BmpFault::Truncated;
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t rowBytes = BmpRowBytes(layout);
    Channel red, green, blue;
    // The layout keeps only the raw masks, so shifts and widths are worked out again for each
    // call.
    if (!MakeChannel(layout.masks[0], red) || !MakeChannel(layout.masks[1], green) ||
        !MakeChannel(layout.masks[2], blue))
        return BmpFault::BadMasks;
    // With these masks the word already has the output's channel order, and only its top byte
    // needs replacing.
    const bool plain32 = layout.bitsPerPixel == 32 && layout.masks == std::array<std::uint32_t, 3>{0xFF0000u, 0xFF00u, 0xFFu};
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* in = band.data() + static_cast<std::size_t>(k) * rowBytes;
        std::uint32_t* out = rows + PictureRow(layout, first + k) * stride;
        if (layout.bitsPerPixel == 24) {
            ExpandTriples(in, out, width);
        } else if (plain32) {
            for (std::size_t x = 0; x < width; ++x, in += 4) out[x] = kOpaque | (LoadWord(in) & 0xFFFFFFu);
        } else {
            // Left for this branch are 16-bit pixels and 32-bit ones with other masks, so the step
            // is 2 or 4 bytes.
            const std::size_t step = static_cast<std::size_t>(layout.bitsPerPixel) / 8;
            for (std::size_t x = 0; x < width; ++x, in += step) {
                const std::uint32_t word = step == 2 ? U16({in, 2}, 0) : U32({in, 4}, 0);
                // Each channel yields at most 0xFF, so the shifted parts cannot overlap.
                out[x] = kOpaque | red(word) << 16 | green(word) << 8 | blue(word);
            }
        }
    }
    return BmpFault::None;
}

BmpFault DecodeBmpIndices(const BmpLayout& layout, std::span<const std::uint8_t> file, std::uint8_t* rows,
                          std::ptrdiff_t stride)
{
    if (!layout.indexed() || layout.width <= 0 || layout.height <= 0) return BmpFault::UnsupportedDepth;
    if (CheckBmpLength(layout, file.size()) != BmpFault::None) return BmpFault::Truncated;
    if (!BmpRowsStandAlone(layout)) {
        const std::size_t width = static_cast<std::size_t>(layout.width);
        // Cleared beforehand because DecodeRle leaves skipped pixels untouched.
        for (int y = 0; y < layout.height; ++y) std::fill_n(rows + y * stride, width, std::uint8_t{0});
        // Bytes after the longest useful stream are cut off. The length check has shown that the
        // file goes beyond pixelOffset, so the subtraction below cannot wrap.
        const std::size_t end = std::min(file.size(), layout.fileBytes);
        return DecodeRle(layout, file.subspan(layout.pixelOffset, end - layout.pixelOffset), rows, stride);
    }
    // The whole picture is treated as one band starting at file row 0.
    return DecodeBmpIndexRows(layout, PixelRows(layout, file), 0, layout.height, rows, stride);
}

BmpFault DecodeBmpColours(const BmpLayout& layout, std::span<const std::uint8_t> file, std::uint32_t* rows,
                          std::ptrdiff_t stride)
{
    // Depth is tested before length, so calling this for a picture with a colour table reports
    // UnsupportedDepth even if the file is also short.
    if (layout.indexed() || layout.width <= 0 || layout.height <= 0) return BmpFault::UnsupportedDepth;
    if (CheckBmpLength(layout, file.size()) != BmpFault::None) return BmpFault::Truncated;
    // No run-length branch is needed, as ReadBmpLayout accepts those codings only at 4 and 8 bits.
    return DecodeBmpColourRows(layout, PixelRows(layout, file), 0, layout.height, rows, stride);
}
