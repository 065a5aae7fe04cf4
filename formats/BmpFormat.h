#pragma once
// Windows bitmap files (BMP) read on plain memory, for the preview pictures.
// Read: the info headers of Windows 3 and later (40, 52, 56, 108 and 124
// bytes) and of OS/2 (12 and 64 bytes); 1, 4 and 8 bits a pixel with a colour
// table, plain or run-length encoded (RLE8, RLE4); 16 and 32 bits a pixel,
// plain or with bit masks; 24 bits a pixel. Rows bottom-up or, when plain,
// top-down. Everything else (a JPEG or PNG inside, Huffman or RLE24 coding,
// 2 bits a pixel, alpha-only masks) is refused with its reason, as is a
// picture of more than kBmpMaxPixels. Every read stays inside the bytes given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The file header, the largest info header and a full colour table: enough
// leading bytes of any file to read its layout.
constexpr std::size_t kBmpHeadBytes = 14 + 124 + 256 * 4;
// 64 MiB of 32-bit pixels.
constexpr std::int64_t kBmpMaxPixels = std::int64_t{16} << 20;

enum class BmpFault {
    None,
    NotBmp,          // no "BM" signature
    Truncated,       // the file ends before its headers, colour table or pixels do
    UnknownHeader,   // an info header size no writer uses
    UnsupportedCoding,
    UnsupportedDepth,
    BadMasks,        // bit masks with gaps
    BadSize,         // width or height zero or negative, pixels overlapping the headers
    TooLarge,
};

// A short English reason, for messages and tests.
const char* BmpFaultText(BmpFault fault);

enum class BmpCoding { Plain, Rle8, Rle4, Masks };

struct BmpLayout {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool topDown = false;
    BmpCoding coding = BmpCoding::Plain;
    std::size_t pixelOffset = 0;
    // Bytes of the file up to the end of its pixels (plain), or the most that
    // run-length coded pixels of this size can use.
    std::size_t fileBytes = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue of each pixel word
    // Pictures of up to 8 bits: the colour table as 0xFFRRGGBB. Entries the
    // file does not give are opaque black, as an index beyond them shows.
    int colourCount = 0;
    std::array<std::uint32_t, 256> colours{};

    bool indexed() const { return bitsPerPixel <= 8; }
};

// The layout from the leading bytes of a file (kBmpHeadBytes, or the whole
// file when it is shorter).
BmpFault ReadBmpLayout(std::span<const std::uint8_t> head, BmpLayout& layout);

// Truncated when a file of `fileSize` bytes ends before the pixels it must
// hold (all of them when plain; at least some when run-length coded).
BmpFault CheckBmpLength(const BmpLayout& layout, std::size_t fileSize);

// Plain and bit-mask pictures keep each row on its own, so they can be read
// and decoded a band of rows at a time; run-length coded pixels are one stream.
bool BmpRowsStandAlone(const BmpLayout& layout);
// Bytes of one row in the file, padding included.
std::size_t BmpRowBytes(const BmpLayout& layout);

// Rows on their own only: decodes the `count` file rows from `first` (file
// order, bottom-up unless topDown), whose bytes `band` holds as they stand in
// the file from pixelOffset + first * BmpRowBytes. Output as below.
BmpFault DecodeBmpIndexRows(const BmpLayout& layout, std::span<const std::uint8_t> band, int first, int count,
                            std::uint8_t* rows, std::ptrdiff_t stride);
BmpFault DecodeBmpColourRows(const BmpLayout& layout, std::span<const std::uint8_t> band, int first, int count,
                             std::uint32_t* rows, std::ptrdiff_t stride);

// Pictures of up to 8 bits: one colour index a pixel, top row first, `stride`
// bytes from row to row. Pixels that run-length coding skips get index 0; a
// coded stream that ends early leaves the rest at 0 too.
BmpFault DecodeBmpIndices(const BmpLayout& layout, std::span<const std::uint8_t> file, std::uint8_t* rows,
                          std::ptrdiff_t stride);

// Pictures of 16, 24 and 32 bits: 0xFFRRGGBB a pixel (any alpha in the file is
// ignored), top row first, `stride` pixels from row to row.
BmpFault DecodeBmpColours(const BmpLayout& layout, std::span<const std::uint8_t> file, std::uint32_t* rows,
                          std::ptrdiff_t stride);
