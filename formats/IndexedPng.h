#pragma once
// Indexed (palette) PNG images through libpng, with their pixel indices and
// palette order kept exactly as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;    // one index a byte, row by row from the top
    std::vector<std::uint32_t> palette;  // 1..256 colours, 0x00BBGGRR
    std::vector<std::uint8_t> alpha;     // tRNS: the opacity of the first entries; the rest are opaque
};

// A PNG file the converter reads is at most this large; a 128x128 indexed
// image with any ordinary metadata is far smaller.
constexpr std::size_t kPngInputLimit = 16u << 20;

// Whether `bytes` start with the PNG signature.
bool HasPngSignature(std::span<const std::uint8_t> bytes);

// What a PNG's header chunk (IHDR) says, read before anything is decoded.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 3: indexed (palette)
    bool indexed() const { return colourType == 3; }
};
// The header of a PNG file; nothing when the file is too short to hold one
// or does not start with the signature and IHDR.
std::optional<PngHeader> ReadPngHeader(std::span<const std::uint8_t> file);

// Reads an indexed PNG of 1, 2, 4 or 8 bits a pixel that must be exactly
// width x height; the size is checked before any pixel is decoded. Throws
// InputError with the place in the file and the reason.
IndexedImage ReadIndexedPng(std::span<const std::uint8_t> file, int width, int height);

// Throws InputError naming the first pixel of the rectangle whose index has
// no palette entry. The rest of the image is not looked at.
void RequireIndicesInPalette(const IndexedImage& image, int left, int top, int width, int height);

// An 8-bit indexed PNG holding every palette entry in order, and a tRNS chunk
// when `alpha` is not empty.
std::vector<std::uint8_t> WriteIndexedPng(const IndexedImage& image);

}  // namespace formats
