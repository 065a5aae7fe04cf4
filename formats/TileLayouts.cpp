#include "TileLayouts.h"

#include "CbbFormat.h"
#include "GcbFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace formats {

namespace {

const TileLayoutInfo kLayouts[] = {
    {TileLayout::OneBit, "1bpp", 1, 8, "byte r: row r"},
    {TileLayout::TwoBitPlanes, "2bpp-planes", 2, 16, "bytes 0-7 plane 0 of rows 0-7, bytes 8-15 plane 1"},
    {TileLayout::TwoBitRows, "2bpp-rows", 2, 16, "byte 2r plane 0 of row r, byte 2r+1 plane 1"},
    {TileLayout::ThreeBitRows, "3bpp-rows", 3, 24, "planes 0-1 as 2bpp-rows, then 8 bytes of plane 2"},
    {TileLayout::FourBitRows, "4bpp-rows", 4, 32, "planes 0-1 as 2bpp-rows, then planes 2-3 the same way"},
    {TileLayout::EightBitRows, "8bpp-rows", 8, 64, "four 2bpp-rows records: planes 0-1, 2-3, 4-5, 6-7"},
    {TileLayout::FourBitLowFirst, "4bpp-lo", 4, 32, "4 bytes a row, two pixels a byte, the left one in the low bits"},
    {TileLayout::FourBitHighFirst, "4bpp-hi", 4, 32, "4 bytes a row, two pixels a byte, the left one in the high bits"},
    {TileLayout::EightBit, "8bpp", 8, 64, "one byte a pixel, rows top to bottom"},
    {TileLayout::Cbb, "cbb", 8, kCbbFileBytes, "a whole bank as a CBB file holds it"},
};

// Where a bit-plane layout keeps its bytes: plane k of row r of tile n is
// byte tileStride * n + first[k] + step[k] * r.
struct Planes {
    int count;
    std::size_t tileStride;
    std::array<std::size_t, 8> first;
    std::array<std::size_t, 8> step;
};

constexpr std::optional<Planes> PlanesOf(TileLayout layout)
{
    switch (layout) {
    case TileLayout::OneBit: return Planes{1, 8, {0}, {1}};
    case TileLayout::TwoBitPlanes: return Planes{2, 16, {0, 8}, {1, 1}};
    case TileLayout::TwoBitRows: return Planes{2, 16, {0, 1}, {2, 2}};
    case TileLayout::ThreeBitRows: return Planes{3, 24, {0, 1, 16}, {2, 2, 1}};
    case TileLayout::FourBitRows: return Planes{4, 32, {0, 1, 16, 17}, {2, 2, 2, 2}};
    case TileLayout::EightBitRows: return Planes{8, 64, {0, 1, 16, 17, 32, 33, 48, 49}, {2, 2, 2, 2, 2, 2, 2, 2}};
    case TileLayout::Cbb: return Planes{8, 32, {0, 1, 16, 17, 8192, 8193, 8208, 8209}, {2, 2, 2, 2, 2, 2, 2, 2}};
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst:
    case TileLayout::EightBit: break;
    }
    return std::nullopt;
}

// Transposes an 8x8 bit matrix held with row i in byte i and column j in bit j
// (Hacker's Delight, transpose8rS64).
std::uint64_t TransposeBits(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// Plane k in byte k to pixel c in byte c, and back: the same bit matrix seen
// from its two sides, pixel c at bit 7 - c of each plane.
std::uint64_t PlanesToPixels(std::uint64_t planes)
{
    return __builtin_bswap64(TransposeBits(planes));
}

std::uint64_t PixelsToPlanes(std::uint64_t pixels)
{
    return TransposeBits(__builtin_bswap64(pixels));
}

std::uint64_t LoadLittle64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void StoreLittle64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Byte i of a packed 4-bit row to bytes 2i and 2i + 1, and back.
constexpr std::uint64_t kLowNibbles = 0x000F000F000F000Full;

std::uint64_t SpreadBytes(std::uint32_t row)
{
    std::uint64_t x = row;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

std::uint32_t GatherBytes(std::uint64_t x)
{
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(x | x >> 16);
}

std::uint8_t* TileRow(std::uint8_t* pixels, std::ptrdiff_t stride, int tile, int row)
{
    return pixels + (8 * (tile / 16) + row) * stride + 8 * (tile % 16);
}

const std::uint8_t* TileRow(const std::uint8_t* pixels, std::ptrdiff_t stride, int tile, int row)
{
    return pixels + (8 * (tile / 16) + row) * stride + 8 * (tile % 16);
}

// One row of tile n from the layout's bytes, as eight pixels in bytes 0..7.
// Each layout is its own instance, so its byte places are constants.
template <TileLayout layout>
std::uint64_t DecodeRow(const std::uint8_t* in, int n, int r)
{
    constexpr std::optional<Planes> planes = PlanesOf(layout);
    if constexpr (planes.has_value()) {
        const std::uint8_t* tile = in + planes->tileStride * static_cast<std::size_t>(n);
        std::uint64_t bits = 0;
        for (int k = 0; k < planes->count; ++k)
            bits |= std::uint64_t{tile[planes->first[k] + planes->step[k] * static_cast<std::size_t>(r)]} << (8 * k);
        return PlanesToPixels(bits);
    } else {
    const std::size_t n64 = static_cast<std::size_t>(n) * 64;
    switch (layout) {
    case TileLayout::EightBit: return LoadLittle64(in + n64 + 8 * static_cast<std::size_t>(r));
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst: {
        const std::uint8_t* p = in + n64 / 2 + 4 * static_cast<std::size_t>(r);
        const std::uint64_t x = SpreadBytes(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
                                            static_cast<std::uint32_t>(p[3]) << 24);
        if (layout == TileLayout::FourBitLowFirst) return (x & kLowNibbles) | ((x >> 4) & kLowNibbles) << 8;
        return ((x >> 4) & kLowNibbles) | (x & kLowNibbles) << 8;
    }
    default: return 0;
    }
    }
}

template <TileLayout layout>
void EncodeRow(std::uint64_t pixels, std::uint8_t* out, int n, int r)
{
    constexpr std::optional<Planes> planes = PlanesOf(layout);
    if constexpr (planes.has_value()) {
        const std::uint64_t bits = PixelsToPlanes(pixels);
        std::uint8_t* tile = out + planes->tileStride * static_cast<std::size_t>(n);
        for (int k = 0; k < planes->count; ++k)
            tile[planes->first[k] + planes->step[k] * static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(bits >> (8 * k));
    } else {
    const std::size_t n64 = static_cast<std::size_t>(n) * 64;
    switch (layout) {
    case TileLayout::EightBit: StoreLittle64(out + n64 + 8 * static_cast<std::size_t>(r), pixels); return;
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst: {
        const std::uint64_t x = layout == TileLayout::FourBitLowFirst
                                    ? (pixels & kLowNibbles) | ((pixels >> 4) & (kLowNibbles << 4))
                                    : (pixels & kLowNibbles) << 4 | ((pixels >> 8) & kLowNibbles);
        const std::uint32_t row = GatherBytes(x);
        std::uint8_t* p = out + n64 / 2 + 4 * static_cast<std::size_t>(r);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(row >> (8 * i));
        return;
    }
    default: return;
    }
    }
}

template <TileLayout layout>
void DecodeAll(const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    for (int n = 0; n < tiles; ++n)
        for (int r = 0; r < 8; ++r) StoreLittle64(TileRow(pixels, stride, n, r), DecodeRow<layout>(in, n, r));
}

template <TileLayout layout>
void EncodeAll(const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out)
{
    for (int n = 0; n < tiles; ++n)
        for (int r = 0; r < 8; ++r) EncodeRow<layout>(LoadLittle64(TileRow(pixels, stride, n, r)), out, n, r);
}

// Calls `run` with the layout as a compile-time constant.
template <typename Run>
void WithLayout(TileLayout layout, Run run)
{
    switch (layout) {
    case TileLayout::OneBit: return run(std::integral_constant<TileLayout, TileLayout::OneBit>{});
    case TileLayout::TwoBitPlanes: return run(std::integral_constant<TileLayout, TileLayout::TwoBitPlanes>{});
    case TileLayout::TwoBitRows: return run(std::integral_constant<TileLayout, TileLayout::TwoBitRows>{});
    case TileLayout::ThreeBitRows: return run(std::integral_constant<TileLayout, TileLayout::ThreeBitRows>{});
    case TileLayout::FourBitRows: return run(std::integral_constant<TileLayout, TileLayout::FourBitRows>{});
    case TileLayout::EightBitRows: return run(std::integral_constant<TileLayout, TileLayout::EightBitRows>{});
    case TileLayout::FourBitLowFirst: return run(std::integral_constant<TileLayout, TileLayout::FourBitLowFirst>{});
    case TileLayout::FourBitHighFirst: return run(std::integral_constant<TileLayout, TileLayout::FourBitHighFirst>{});
    case TileLayout::EightBit: return run(std::integral_constant<TileLayout, TileLayout::EightBit>{});
    case TileLayout::Cbb: return run(std::integral_constant<TileLayout, TileLayout::Cbb>{});
    }
}

void ClearTiles(int from, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    for (int n = from; n < kBankTiles; ++n)
        for (int r = 0; r < 8; ++r) std::memset(TileRow(pixels, stride, n, r), 0, 8);
}

}  // namespace

std::span<const TileLayoutInfo> TileLayouts()
{
    return kLayouts;
}

const TileLayoutInfo& LayoutInfo(TileLayout layout)
{
    return kLayouts[static_cast<std::size_t>(layout)];
}

std::optional<TileLayout> TileLayoutFromName(std::string_view name)
{
    for (const TileLayoutInfo& info : kLayouts)
        if (name == info.name) return info.layout;
    return std::nullopt;
}

std::size_t TileRangeBytes(TileLayout layout, int tiles)
{
    if (layout == TileLayout::Cbb) return kCbbFileBytes;
    return LayoutInfo(layout).tileBytes * static_cast<std::size_t>(tiles);
}

void DecodeTilesPortable(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                         std::ptrdiff_t stride)
{
    WithLayout(layout, [&](auto constant) { DecodeAll<decltype(constant)::value>(bytes.data(), tiles, pixels, stride); });
    ClearTiles(tiles, pixels, stride);
}

void EncodeTilesPortable(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                         std::span<std::uint8_t> bytes)
{
    WithLayout(layout, [&](auto constant) { EncodeAll<decltype(constant)::value>(pixels, stride, tiles, bytes.data()); });
}

void DecodeTiles(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                 std::ptrdiff_t stride)
{
    DecodeTilesPortable(layout, bytes, tiles, pixels, stride);
}

void EncodeTiles(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                 std::span<std::uint8_t> bytes)
{
    EncodeTilesPortable(layout, pixels, stride, tiles, bytes);
}

std::optional<WidePixel> FirstWidePixel(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles)
{
    const int bits = LayoutInfo(layout).bits;
    if (bits >= 8) return std::nullopt;
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t* row = TileRow(pixels, stride, n, y);
            for (int x = 0; x < 8; ++x)
                if (row[x] >> bits) return WidePixel{n, x, y, row[x]};
        }
    return std::nullopt;
}

// ---- Ranges of a file.

std::string ShownOffset(std::uint64_t offset)
{
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(offset));
    return std::to_string(offset) + " (0x" + hex + ")";
}

namespace {

// `count` units of `unitBytes`, or the most up to `most` that the file
// holds from the offset. `unit` names one ("a tile of 1bpp"), `units` many.
FileRange PlanRange(std::uint64_t fileSize, std::uint64_t offset, std::optional<int> count, int most,
                    std::size_t unitBytes, const std::string& unit, const std::string& units)
{
    const std::string place = "offset " + ShownOffset(offset);
    if (offset > fileSize)
        throw InputError(place, "past the end of the file (" + std::to_string(fileSize) + " bytes)");
    const std::uint64_t left = fileSize - offset;
    FileRange range;
    range.offset = offset;
    if (count) {
        range.count = *count;
        range.bytes = unitBytes * static_cast<std::size_t>(*count);
        if (range.bytes > left)
            throw InputError(place, (*count == 1 ? unit + " takes " : std::to_string(*count) + " " + units + " take ") +
                                        std::to_string(range.bytes) + " bytes, but the file holds " +
                                        std::to_string(left) + " from there");
        return range;
    }
    range.count = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(most), left / unitBytes));
    if (range.count == 0)
        throw InputError(place, "the file holds " + std::to_string(left) + " bytes from there, less than " + unit +
                                    " (" + std::to_string(unitBytes) + " bytes)");
    range.bytes = unitBytes * static_cast<std::size_t>(range.count);
    return range;
}

}  // namespace

FileRange PlanTileRange(TileLayout layout, std::uint64_t fileSize, std::uint64_t offset, std::optional<int> tiles)
{
    const TileLayoutInfo& info = LayoutInfo(layout);
    if (layout == TileLayout::Cbb) {
        // A whole bank or nothing: its tile records lie in both halves.
        FileRange range = PlanRange(fileSize, offset, 1, 1, kCbbFileBytes, "a bank of cbb", "banks of cbb");
        range.count = tiles.value_or(kBankTiles);
        return range;
    }
    return PlanRange(fileSize, offset, tiles, kBankTiles, info.tileBytes, std::string("a tile of ") + info.name,
                     std::string("tiles of ") + info.name);
}

FileRange PlanWordRange(std::uint64_t fileSize, std::uint64_t offset, std::optional<int> colours)
{
    return PlanRange(fileSize, offset, colours, static_cast<int>(kGcbColours), 2, "a colour word", "colour words");
}

Palette ColoursFromWords(std::span<const std::uint8_t> words, std::uint64_t offset)
{
    Palette palette;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        palette.colours.push_back(GcbWordToColour(static_cast<std::uint16_t>(words[i] | words[i + 1] << 8)));
        palette.places.push_back("word " + std::to_string(i / 2) + " at byte " + std::to_string(offset + i));
    }
    return palette;
}

void WriteColourWords(const Palette& palette, bool round, std::span<std::uint8_t> words)
{
    if (!round) RequireFifteenBits(palette);
    for (std::size_t i = 0; i < palette.colours.size() && 2 * i + 1 < words.size(); ++i) {
        const std::uint16_t word =
            round ? RoundToGcbWord(palette.colours[i]) : ColourToGcbWord(palette.colours[i]);
        words[2 * i] = static_cast<std::uint8_t>(word);
        words[2 * i + 1] = static_cast<std::uint8_t>((word >> 8) | (words[2 * i + 1] & 0x80));
    }
}

}  // namespace formats
