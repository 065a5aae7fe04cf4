// Ranges of any file: where tiles and colour words lie from an offset, how
// offsets are shown, and colour words read and written with the file's bits
// of each kept.

#include "formats/CbbFormat.h"
#include "formats/GcbFormat.h"
#include "formats/TileLayouts.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace formats {

// Decimal first, then hex: 512 is shown as "512 (0x200)".
std::string ShownOffset(std::uint64_t offset)
{
    // A 64-bit value takes at most 16 hex digits, so the buffer holds it with its terminator.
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
        throw InputError(place, "past the end of the file (" + Counted(fileSize, "byte", "bytes") + ")");
    // Cannot wrap, since larger offsets were refused above. An offset exactly at the end leaves 0,
    // which is refused below unless a count of 0 was asked for.
    const std::uint64_t left = fileSize - offset;
    FileRange range;
    range.offset = offset;
    // An explicit count is all or nothing: it is never shortened to fit, and `most` does not limit
    // it.
    if (count) {
        range.count = *count;
        range.bytes = unitBytes * static_cast<std::size_t>(*count);
        if (range.bytes > left)
            throw InputError(place, (*count == 1 ? unit + " takes " : std::to_string(*count) + " " + units + " take ") +
                                        Counted(range.bytes, "byte", "bytes") + ", but the file holds " +
                                        std::to_string(left) + " from there");
        return range;
    }
    // The minimum is taken in 64 bits, so the result fits an int however large the file is. With
    // 101 bytes left, units of 2 and `most` 256, this gives 50 units; the odd last byte stays
    // outside the range.
    range.count = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(most), left / unitBytes));
    if (range.count == 0)
        throw InputError(place, "the file holds " + Counted(left, "byte", "bytes") + " from there, less than " + unit +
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
        // Only the count follows the request; `bytes` stays a whole bank, so here it is not the
        // count times a tile's size.
        range.count = tiles.value_or(kBankTiles);
        return range;
    }
    return PlanRange(fileSize, offset, tiles, kBankTiles, info.tileBytes, std::string("a tile of ") + info.name,
                     std::string("tiles of ") + info.name);
}

FileRange PlanWordRange(std::uint64_t fileSize, std::uint64_t offset, std::optional<int> colours,
                        ColourWordFormat format)
{
    return PlanRange(fileSize, offset, colours, static_cast<int>(kGcbColours), ColourWordInfo(format).bytes,
                     "a colour word", "colour words");
}

Palette ColoursFromWords(std::span<const std::uint8_t> words, std::uint64_t offset, ColourWordFormat format)
{
    const std::size_t bytes = ColourWordInfo(format).bytes;
    Palette palette;
    // Bytes at the end too few for a word are ignored. Places count from the start of the file:
    // with two-byte words from offset 100, the third is "word 2 at byte 104".
    for (std::size_t i = 0; i + bytes <= words.size(); i += bytes) {
        palette.colours.push_back(ReadColourWord(format, words.subspan(i, bytes)));
        palette.places.push_back("word " + std::to_string(i / bytes) + " at byte " + std::to_string(offset + i));
    }
    return palette;
}

void WriteColourWords(const Palette& palette, bool round, std::span<std::uint8_t> words, ColourWordFormat format)
{
    const ColourWordFormatInfo& info = ColourWordInfo(format);
    // Every colour is checked before any word is written, so a refusal leaves `words` untouched.
    // With `round` the check is skipped.
    for (std::size_t i = 0; i < palette.colours.size() && !round; ++i) {
        const std::uint32_t colour = palette.colours[i];
        if (ColourWordHolds(format, colour)) continue;
        char hex[8];
        // Red is the low byte, so 0x00102030 is shown as #302010: seven characters and the
        // terminator fill `hex`.
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu);
        // `places` may be shorter than `colours`; a colour without a place is named by its index.
        throw InputError(i < palette.places.size() ? palette.places[i] : "colour " + std::to_string(i),
                         std::string("colour ") + hex + " has no exact " + info.exactForm + "; --round takes the nearest");
    }
    // Stops at the shorter of the two: colours without a whole word of room are dropped, and words
    // past the last colour keep their bytes.
    for (std::size_t i = 0; i < palette.colours.size() && (i + 1) * info.bytes <= words.size(); ++i)
        PutColourWord(format, palette.colours[i], words.subspan(i * info.bytes, info.bytes));
}

}  // namespace formats
