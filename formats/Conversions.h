#pragma once
// The converter's work on memory: CBB and GCB file images to indexed PNG and
// back, through the editor's own codecs.

#include "formats/BankSheet.h"
#include "formats/CbbFormat.h"
#include "formats/GcbFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

struct IndexedImage;

using CbbImage = std::array<std::uint8_t, kCbbFileBytes>;
using GcbImage = std::array<std::uint8_t, kGcbFileBytes>;

// The content of a CBB or GCB file; any other size is an InputError. The
// editor reads longer files and ignores the rest; a converter in a pipeline
// says so instead.
CbbImage CbbFromFile(std::span<const std::uint8_t> file);
GcbImage GcbFromFile(std::span<const std::uint8_t> file);

// The editor's layout of the eight banks: 0-3 side by side on top, 4-7 below.
constexpr int kMaxSheetBanks = kBankCount;

// A 128x128 8-bit indexed PNG with the bank's indices and the 256 colours of
// the palette in order, each channel widened from 5 to 8 bits. With
// `transparent` a tRNS chunk makes that one entry fully transparent.
std::vector<std::uint8_t> BankToPng(const CbbImage& bank, const GcbImage& palette,
                                    std::optional<int> transparent = std::nullopt);

// Up to eight banks in the 512x256 layout; the places of missing banks hold
// index 0.
std::vector<std::uint8_t> SheetToPng(std::span<const CbbImage> banks, const GcbImage& palette,
                                     std::optional<int> transparent = std::nullopt);

struct BankAndPalette {
    CbbImage bank;
    GcbImage palette;
    std::vector<int> transparent;  // palette entries the PNG's tRNS makes fully transparent; GCB drops that
    std::vector<int> partly;       // and those it makes partly transparent
};

// A 128x128 indexed PNG of 1, 2, 4 or 8 bits a pixel to a bank with the same
// indices and its palette; palette entries beyond the PNG's are black. A
// colour that 15 bits cannot hold is an InputError unless `round`, which
// takes the nearest (RoundToGcbWord).
BankAndPalette PngToBank(std::span<const std::uint8_t> png, bool round);

struct SheetBanks {
    std::vector<CbbImage> banks;
    GcbImage palette;
    std::vector<int> transparent;
    std::vector<int> partly;
};

// The inverse of SheetToPng: a 512x256 indexed PNG to its palette and the
// first `count` banks of the layout (1 to 8). Only those banks' places are
// looked at.
SheetBanks PngToSheet(std::span<const std::uint8_t> png, std::size_t count, bool round);

// The palette of an indexed PNG as a GCB image; entries it lacks are black.
// Colours wider than 15 bits are an InputError naming the PLTE entry, unless
// `round` rounds them.
GcbImage PngPaletteAsGcb(const IndexedImage& image, bool round);

}  // namespace formats
