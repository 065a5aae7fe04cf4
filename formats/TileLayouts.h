#pragma once
// Tiles in the layouts that tile hardware reads, and colour words, at any
// offset of any file. A tile is 8x8 pixels; in a plane byte bit 7 is the
// leftmost pixel and plane k holds bit k of each pixel's value. The layouts
// (1bpp, 2bpp-planes, 2bpp-rows, 3bpp-rows, 4bpp-rows, 8bpp-rows, 4bpp-lo,
// 4bpp-hi, 8bpp, cbb, a whole bank as a CBB file holds it, and 4bpp-sms, the
// Master System's) are the rows of the table in TileLayoutTable.h:
// `pixoria-convert layouts` lists them.
//
// Tile n of a bank is the 8x8 block at column n % 16, row n / 16. Every byte
// pattern of a layout is a valid tile and encoding gives it back; a pixel
// value wider than the layout's bits keeps its low bits.

#include "formats/BankSheet.h"
#include "formats/ColourWords.h"
#include "formats/InputError.h"
#include "formats/PaletteFormats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

enum class TileLayout {
    OneBit,
    TwoBitPlanes,
    TwoBitRows,
    ThreeBitRows,
    FourBitRows,
    EightBitRows,
    FourBitLowFirst,
    FourBitHighFirst,
    EightBit,
    Cbb,
    FourBitInterleaved,  // after the others: bank source records keep a layout's number
};

struct TileLayoutInfo {
    TileLayout layout;
    const char* name;       // as the command line names it
    int bits;               // bits a pixel
    std::size_t tileBytes;  // bytes a tile; for cbb, the bytes of a whole bank
    const char* summary;    // one line on the order of the bytes
};


// Every layout, in the order of the table above.
std::span<const TileLayoutInfo> TileLayouts();
const TileLayoutInfo& LayoutInfo(TileLayout layout);
// A layout by its name or by a console name it goes by (nes, gb, snes, pce,
// gba, genesis, sms, ...), in any case.
std::optional<TileLayout> TileLayoutFromName(std::string_view name);
// The console names a layout goes by, separated by spaces ("" for none).
std::string LayoutAliases(TileLayout layout);

// The bytes that tiles 0..tiles-1 take: tiles * tileBytes, and for cbb a
// whole bank, whose tile records lie in both of its halves.
std::size_t TileRangeBytes(TileLayout layout, int tiles);

// Tiles 0..tiles-1 (1..256) from `bytes`, which holds TileRangeBytes, to the
// 128x128 pixels at `pixels` (rows `stride` >= 128 bytes apart); the pixels
// of the other tiles become 0. A count outside 1..256, fewer bytes than the
// tiles take or a narrower stride throw std::invalid_argument.
void DecodeTiles(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                 std::ptrdiff_t stride);

// Tiles 0..tiles-1 of the 128x128 pixels into `bytes` (TileRangeBytes),
// each pixel's low `bits` bits. Only those tiles' bytes are written: for cbb
// with fewer than 256 tiles the other records keep what they held. Checks
// its arguments as DecodeTiles does.
void EncodeTiles(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                 std::span<std::uint8_t> bytes);

// ---- Codec paths: the same conversion in forms for different processors,
// each giving the same bytes. The two above (and the CBB codec) run the
// active path: the best this processor has, or the one the environment
// variable PIXORIA_CODEC_PATH names (avx512, avx2-gfni, avx2, ssse3,
// portable); a name the processor cannot run, or no path's name, is said
// once on standard error and the best path runs.

enum class CodecPath {
    Avx512,    // AVX-512 VBMI and GFNI
    Avx2Gfni,  // AVX2 and GFNI
    Avx2,
    Ssse3,
    Portable,  // any processor
};

const char* CodecPathName(CodecPath path);
std::optional<CodecPath> CodecPathFromName(std::string_view name);
bool CodecPathRuns(CodecPath path);
// The paths this processor runs, best first; the portable one is always there.
std::vector<CodecPath> CodecPathsHere();
CodecPath ActiveCodecPath();

// DecodeTiles and EncodeTiles on a given path (one this processor runs;
// another is replaced by the best it has).
void DecodeTilesOn(CodecPath path, TileLayout layout, std::span<const std::uint8_t> bytes, int tiles,
                   std::uint8_t* pixels, std::ptrdiff_t stride);
void EncodeTilesOn(CodecPath path, TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                   std::span<std::uint8_t> bytes);

// The portable path.
void DecodeTilesPortable(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                         std::ptrdiff_t stride);
void EncodeTilesPortable(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                         std::span<std::uint8_t> bytes);

struct WidePixel {
    int tile;
    int x;  // in the tile
    int y;
    int value;
};

// The first pixel of tiles 0..tiles-1 (tile by tile, row by row) whose value
// needs more bits than the layout has.
std::optional<WidePixel> FirstWidePixel(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride,
                                        int tiles);

// Every such pixel: how many, and the first `listed` of them.
struct WidePixels {
    std::size_t count = 0;
    std::vector<WidePixel> first;
};
WidePixels FindWidePixels(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                          std::size_t listed = 5);

// "3 pixels do not fit the 2 bits of 2bpp-planes (values 0..3): tile 0, x 1,
// y 2, value 5; ...": the count and the pixels listed, for a message.
std::string DescribeWidePixels(const WidePixels& wide, TileLayout layout);

// ---- Ranges of a file.

struct FileRange {
    std::uint64_t offset = 0;
    int count = 0;           // tiles or colours
    std::size_t bytes = 0;
};

// "65536 (0x10000)": an offset as messages show it.
std::string ShownOffset(std::uint64_t offset);

// The tiles at `offset` of a file of `fileSize` bytes: `tiles` of them, or
// when not given 256 or the whole tiles the file holds from the offset.
// Throws InputError (place "offset N") when the offset lies past the end,
// when the tiles asked for run past it, or when not one whole tile is there.
FileRange PlanTileRange(TileLayout layout, std::uint64_t fileSize, std::uint64_t offset, std::optional<int> tiles);

// ---- Colour words in a format of ColourWords.h; bgr15 (15-bit
// little-endian words, a GCB's colour form) when none is named.

// The same for colour words: `colours` of them, or 256 or the whole words the
// file holds from the offset.
FileRange PlanWordRange(std::uint64_t fileSize, std::uint64_t offset, std::optional<int> colours,
                        ColourWordFormat format = ColourWordFormat::Bgr15);

// The colours of the words (whole words of the format's bytes); the file's
// bits of each play no part. Each colour's place is "word i at byte N", N
// counted from `offset`.
Palette ColoursFromWords(std::span<const std::uint8_t> words, std::uint64_t offset,
                         ColourWordFormat format = ColourWordFormat::Bgr15);

// Writes the palette's colours over the words of `words`, keeping the file's
// bits of each word as they were (PutColourWord). A colour that no word
// shows exactly is an InputError, before anything is written, unless
// `round`: then it becomes the nearest word.
void WriteColourWords(const Palette& palette, bool round, std::span<std::uint8_t> words,
                      ColourWordFormat format = ColourWordFormat::Bgr15);

}  // namespace formats
