// extract on arbitrary bytes: any layout, any offset, any count of tiles or
// colours. Planning the range either refuses (InputError) or gives a range
// inside the file; decoding it gives pixels the layout's bits hold, zero
// beyond the tiles, the same on every codec path, and encoding them gives
// the range back byte for byte.

#include "FuzzCheck.h"
#include "formats/InputError.h"
#include "formats/TileLayouts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using namespace formats;

namespace {

constexpr std::size_t kHeader = 12;  // layout, offset (8 bytes), tiles, colours, spare

void CheckTiles(TileLayout layout, std::span<const std::uint8_t> file, std::uint64_t offset, std::optional<int> tiles)
{
    FileRange range;
    try {
        range = PlanTileRange(layout, file.size(), offset, tiles);
    } catch (const InputError&) {
        return;
    }
    FUZZ_CHECK(range.offset == offset && range.offset + range.bytes <= file.size());
    FUZZ_CHECK(range.count >= 1 && range.count <= kBankTiles);
    FUZZ_CHECK(range.bytes == TileRangeBytes(layout, range.count));
    if (tiles) FUZZ_CHECK(range.count == *tiles);
    const std::span<const std::uint8_t> bytes = file.subspan(static_cast<std::size_t>(offset), range.bytes);

    std::array<std::uint8_t, 128 * 128> pixels, portable;
    DecodeTiles(layout, bytes, range.count, pixels.data(), 128);
    DecodeTilesPortable(layout, bytes, range.count, portable.data(), 128);
    FUZZ_CHECK(pixels == portable);
    // Every codec path this processor runs gives the same pixels and bytes.
    for (const CodecPath path : CodecPathsHere()) {
        std::array<std::uint8_t, 128 * 128> onPath;
        DecodeTilesOn(path, layout, bytes, range.count, onPath.data(), 128);
        FUZZ_CHECK(onPath == portable);
        std::vector<std::uint8_t> encoded(bytes.begin(), bytes.end()), encodedPortable(bytes.begin(), bytes.end());
        EncodeTilesOn(path, layout, portable.data(), 128, range.count, encoded);
        EncodeTilesPortable(layout, portable.data(), 128, range.count, encodedPortable);
        FUZZ_CHECK(encoded == encodedPortable);
    }
    FUZZ_CHECK(!FirstWidePixel(layout, pixels.data(), 128, kBankTiles));
    for (int n = range.count; n < kBankTiles; ++n)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) FUZZ_CHECK(pixels[static_cast<std::size_t>((8 * (n / 16) + y) * 128 + 8 * (n % 16) + x)] == 0);

    std::vector<std::uint8_t> again(bytes.begin(), bytes.end());
    if (layout != TileLayout::Cbb) again.assign(bytes.size(), 0);  // cbb keeps the records of other tiles
    EncodeTiles(layout, pixels.data(), 128, range.count, again);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
}

void CheckWords(std::span<const std::uint8_t> file, std::uint64_t offset, std::optional<int> colours)
{
    FileRange range;
    try {
        range = PlanWordRange(file.size(), offset, colours);
    } catch (const InputError&) {
        return;
    }
    FUZZ_CHECK(range.offset + range.bytes <= file.size() && range.bytes == 2 * static_cast<std::size_t>(range.count));
    const std::span<const std::uint8_t> words = file.subspan(static_cast<std::size_t>(offset), range.bytes);
    const Palette palette = ColoursFromWords(words, offset);
    FUZZ_CHECK(palette.colours.size() == static_cast<std::size_t>(range.count));
    std::vector<std::uint8_t> again(words.begin(), words.end());
    WriteColourWords(palette, false, again);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), words.begin(), words.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeader) return 0;
    const std::span<const std::uint8_t> file(data + kHeader, size - kHeader);
    std::uint64_t offset = 0;
    for (int i = 8; i >= 1; --i) offset = offset << 8 | data[i];
    // Mostly offsets near the file, sometimes any 64-bit value.
    if (!(data[11] & 1)) offset %= file.size() + 64;
    const std::optional<int> tiles = data[9] == 0 ? std::nullopt : std::optional<int>(data[9] + (data[11] & 2 ? 1 : 0));
    const std::optional<int> colours = data[10] == 0 ? std::nullopt : std::optional<int>(data[10] + (data[11] & 4 ? 1 : 0));
    const std::span<const TileLayoutInfo> layouts = TileLayouts();
    CheckTiles(layouts[data[0] % layouts.size()].layout, file, offset, tiles);
    CheckWords(file, offset, colours);
    return 0;
}
