#pragma once
// Where banks and palette entries came from when they were taken from a range
// of a file (a game image) rather than from a CBB or GCB: which file, as it
// was when read, and the range in it. Writing back patches that range alone.
// One process-wide record, as the canvas; no Qt.

#include "formats/TileArrangement.h"
#include "formats/TileLayouts.h"
#include "platform/files/PatchFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A bank taken from tiles of a file.
struct BankSource {
    std::string path;         // absolute
    files::FileStamp stamp;   // the file as it was read or last written back
    formats::TileLayout layout = formats::TileLayout::EightBit;
    formats::TileArrangement arrangement = formats::TileArrangement::Rows;
    std::uint64_t offset = 0;
    int tiles = 256;

    bool operator==(const BankSource&) const = default;
};

// Palette entries first..first+count-1 taken from 15-bit colour words of a file.
struct PaletteSource {
    std::string path;
    files::FileStamp stamp;
    std::uint64_t offset = 0;
    int first = 0;
    int count = 256;

    bool operator==(const PaletteSource&) const = default;
};

struct TileSources {
    std::array<std::optional<BankSource>, 8> banks;
    std::optional<PaletteSource> palette;

    bool operator==(const TileSources&) const = default;
    bool empty() const;
};

extern TileSources tileSources;

// "game.nes: 2bpp-planes, rows, 256 tiles from offset 32784 (0x8010)".
std::string DescribeBankSource(const BankSource& source);
// "game.nes: colours 0-15 from offset 1024 (0x400)".
std::string DescribePaletteSource(const PaletteSource& source);

// The record as bytes, for the recovery copy; nothing when they are not a
// whole, sound record (names are at most 4096 bytes).
std::vector<std::uint8_t> EncodeTileSources(const TileSources& sources);
std::optional<TileSources> DecodeTileSources(std::span<const std::uint8_t> bytes);
// The most bytes EncodeTileSources can give.
constexpr std::size_t kTileSourcesMaxBytes = 4 + 9 * (64 + 4096);
