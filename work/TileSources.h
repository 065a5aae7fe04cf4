#pragma once
// Where banks and palette entries came from when they were taken from a range
// of a file (a game image) rather than from a CBB or GCB: which file, as it
// was when read, and the range in it. Writing back patches that range alone.
// One process-wide record, as the canvas; no Qt.

#include "formats/ColourWords.h"
#include "formats/TileArrangement.h"
#include "formats/TileLayouts.h"
#include "platform/files/FileIdentity.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A bank taken from tiles of a file.
struct BankSource {
    std::string path;  // absolute
    formats::TileLayout layout = formats::TileLayout::EightBit;
    formats::TileArrangement arrangement = formats::TileArrangement::Rows;
    std::uint64_t offset = 0;
    int tiles = 256;
    // The range's bytes as they were last read from the file or written to
    // it: a tile is written back only where the drawing differs from them,
    // and only when the file still holds them there. Empty for a source
    // restored from an old recovery copy, which knew no bytes.
    std::vector<std::uint8_t> held;
    files::FileSeen seen;  // the file's size and last change then, for the notice that it changed elsewhere

    bool operator==(const BankSource&) const = default;
};

// Palette entries first..first+count-1 taken from colour words of a file,
// written back in the same format.
struct PaletteSource {
    std::string path;
    std::uint64_t offset = 0;
    int first = 0;
    int count = 256;
    std::vector<std::uint8_t> held;  // the words' bytes, as for a bank
    files::FileSeen seen;
    formats::ColourWordFormat format = formats::ColourWordFormat::Bgr15;

    bool operator==(const PaletteSource&) const = default;
};

struct TileSources {
    std::array<std::optional<BankSource>, formats::kBankCount> banks;
    // Ranges of palette entries, each from its own place, none overlapping,
    // in the order of their first entry: each entry keeps its latest source.
    std::vector<PaletteSource> palette;

    bool operator==(const TileSources&) const = default;
    bool empty() const;
};

// Entries first..first+count-1 now come from `source`'s place or, with no
// source, from none (a palette file over them): ranges taken before keep
// the entries outside them, with their bytes.
void TakePaletteRange(TileSources& sources, const PaletteSource& source);
void ForgetPaletteEntries(TileSources& sources, int first, int count);

extern TileSources tileSources;

// The bytes of the file a source's range takes.
std::size_t RangeBytes(const BankSource& source);
std::size_t RangeBytes(const PaletteSource& source);

// Where each bank and the palette's range came from, without what the file
// held there: the part that the history takes back and forward. What a file
// holds changes with no undo or redo.
TileSources WhereFrom(const TileSources& sources);
// Whether two records say the same of where things came from (the bytes
// held play no part).
bool SameWhereFrom(const TileSources& a, const TileSources& b);

// What files held in the ranges taken from them, as last read or written,
// kept apart from the history: an undo that takes a source back and a redo
// that brings it again find the bytes as they are on disk now, so the
// program's own write never looks like another program's.
class HeldRanges {
public:
    // Keeps what `sources` hold of their files, over what was kept before.
    void Remember(const TileSources& sources);
    // Gives each source of `sources` what was last kept for its range.
    void Attach(TileSources& sources) const;
    void Clear() { ranges_.clear(); }

private:
    struct Range {
        std::string path;
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> held;
        files::FileSeen seen;
    };
    template <typename Source>
    void RememberOne(const Source& source);
    template <typename Source>
    void AttachOne(Source& source) const;

    std::vector<Range> ranges_;
};

// "game.nes: 2bpp-planes, rows, 256 tiles from offset 32784 (0x8010)".
std::string DescribeBankSource(const BankSource& source);
// "game.md: genesis, colours 0-15 from offset 1024 (0x400)".
std::string DescribePaletteSource(const PaletteSource& source);

// The record as bytes, for the recovery copy; nothing when they are not a
// whole, sound record (names are at most 4096 bytes, a range's bytes at most
// a bank's 16384).
std::vector<std::uint8_t> EncodeTileSources(const TileSources& sources);
std::optional<TileSources> DecodeTileSources(std::span<const std::uint8_t> bytes);
constexpr std::size_t kHeldBytesMax = 16384;
// The most bytes EncodeTileSources can give: every bank and 256 ranges of
// one palette entry.
constexpr std::size_t kTileSourcesMaxBytes =
    4 + formats::kBankCount * (64 + 4096 + 4 + kHeldBytesMax + 16) + 256 * (64 + 4096 + 4 + 2 + 16);
