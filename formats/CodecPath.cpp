// The codec paths: their names, which ones this processor runs, the one that
// runs (chosen once, PIXORIA_CODEC_PATH), and tiles decoded and encoded on a
// path: its kernels do the whole steps, the portable codec the tiles after
// them.

#include "formats/TileLayouts.h"

#include "formats/PortableTileCodec.h"
#include "formats/TileKernels.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

namespace formats {

namespace {

// A path's kernels: whole steps of tiles 0..tiles-1; they return the tiles done.
using DecodeSteps = int (*)(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels,
                            std::ptrdiff_t stride);
using EncodeSteps = int (*)(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                            std::uint8_t* out);

struct PathInfo {
    CodecPath path;
    const char* name;
    DecodeSteps decode;  // none on the portable path
    EncodeSteps encode;
};

// Best first; the portable path last.
constexpr PathInfo kPaths[] = {
    {CodecPath::Avx512, "avx512", kernels::DecodeAvx512, kernels::EncodeAvx512},
    {CodecPath::Avx2Gfni, "avx2-gfni", kernels::DecodeAvx2Gfni, kernels::EncodeAvx2Gfni},
    {CodecPath::Avx2, "avx2", kernels::DecodeAvx2, kernels::EncodeAvx2},
    {CodecPath::Ssse3, "ssse3", kernels::DecodeSsse3, kernels::EncodeSsse3},
    {CodecPath::Portable, "portable", nullptr, nullptr},
};

const PathInfo& InfoOf(CodecPath path)
{
    for (const PathInfo& info : kPaths)
        if (info.path == path) return info;
    return kPaths[std::size(kPaths) - 1];
}

CodecPath BestCodecPath()
{
    for (const PathInfo& info : kPaths)
        if (CodecPathRuns(info.path)) return info.path;
    return CodecPath::Portable;
}

// The active path, decided once: the environment's choice when this
// processor runs it.
CodecPath ChooseCodecPath()
{
    const CodecPath best = BestCodecPath();
    const char* asked = std::getenv("PIXORIA_CODEC_PATH");
    if (!asked || !*asked) return best;
    const std::optional<CodecPath> path = CodecPathFromName(asked);
    if (path && CodecPathRuns(*path)) return *path;
    std::fprintf(stderr, "PIXORIA_CODEC_PATH=%s: %s; the %s path runs\n", asked,
                 path ? "this processor cannot run that path" : "no such path (avx512, avx2-gfni, avx2, ssse3, portable)",
                 CodecPathName(best));
    return best;
}

// The one place a path becomes code, for decoding and encoding alike: the
// path's kernels, or the best path's when this processor cannot run it.
const PathInfo& PathToRun(CodecPath path)
{
    return InfoOf(CodecPathRuns(path) ? path : BestCodecPath());
}

// What the range of tiles asked for needs, or a clear refusal: a caller's
// mistake must not become a read or a write past the bytes.
void CheckTiles(const char* what, TileLayout layout, std::size_t bytes, int tiles, std::ptrdiff_t stride)
{
    if (tiles < 1 || tiles > kBankTiles)
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(tiles) + " tiles; 1 to 256 are possible");
    if (stride < 128)
        throw std::invalid_argument(std::string(what) + ": rows " + std::to_string(stride) +
                                    " bytes apart, less than the bank's 128 pixels");
    const std::size_t needed = TileRangeBytes(layout, tiles);
    if (bytes < needed)
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(tiles) + " tiles of " +
                                    LayoutInfo(layout).name + " take " + std::to_string(needed) + " bytes, but " +
                                    std::to_string(bytes) + " are given");
}

}  // namespace

const char* CodecPathName(CodecPath path)
{
    return InfoOf(path).name;
}

std::optional<CodecPath> CodecPathFromName(std::string_view name)
{
    for (const PathInfo& info : kPaths)
        if (name == info.name) return info.path;
    return std::nullopt;
}

bool CodecPathRuns(CodecPath path)
{
#if defined(__x86_64__)
    switch (path) {
    case CodecPath::Avx512: {
        static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni");
        return has;
    }
    case CodecPath::Avx2Gfni: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("gfni");
    case CodecPath::Avx2: return __builtin_cpu_supports("avx2");
    case CodecPath::Ssse3: return __builtin_cpu_supports("ssse3");
    case CodecPath::Portable: return true;
    }
    return false;
#else
    return path == CodecPath::Portable;
#endif
}

std::vector<CodecPath> CodecPathsHere()
{
    std::vector<CodecPath> paths;
    for (const PathInfo& info : kPaths)
        if (CodecPathRuns(info.path)) paths.push_back(info.path);
    return paths;
}

CodecPath ActiveCodecPath()
{
    static const CodecPath path = ChooseCodecPath();
    return path;
}

void DecodeTilesOn(CodecPath path, TileLayout layout, std::span<const std::uint8_t> bytes, int tiles,
                   std::uint8_t* pixels, std::ptrdiff_t stride)
{
    CheckTiles("DecodeTiles", layout, bytes.size(), tiles, stride);
    const DecodeSteps steps = PathToRun(path).decode;
    const int done = steps ? steps(layout, bytes.data(), tiles, pixels, stride) : 0;
    portable::DecodeTilesFrom(layout, bytes.data(), done, tiles, pixels, stride);
}

void EncodeTilesOn(CodecPath path, TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                   std::span<std::uint8_t> bytes)
{
    CheckTiles("EncodeTiles", layout, bytes.size(), tiles, stride);
    const EncodeSteps steps = PathToRun(path).encode;
    const int done = steps ? steps(layout, pixels, stride, tiles, bytes.data()) : 0;
    portable::EncodeTilesFrom(layout, pixels, stride, done, tiles, bytes.data());
}

void DecodeTiles(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                 std::ptrdiff_t stride)
{
    DecodeTilesOn(ActiveCodecPath(), layout, bytes, tiles, pixels, stride);
}

void EncodeTiles(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                 std::span<std::uint8_t> bytes)
{
    EncodeTilesOn(ActiveCodecPath(), layout, pixels, stride, tiles, bytes);
}

void DecodeTilesPortable(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                         std::ptrdiff_t stride)
{
    DecodeTilesOn(CodecPath::Portable, layout, bytes, tiles, pixels, stride);
}

void EncodeTilesPortable(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                         std::span<std::uint8_t> bytes)
{
    EncodeTilesOn(CodecPath::Portable, layout, pixels, stride, tiles, bytes);
}

}  // namespace formats
