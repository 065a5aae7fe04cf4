#pragma once
// The converter's work on memory: CBB and GCB file images to indexed PNG and
// back, through the editor's own codecs.

#include "CbbFormat.h"
#include "GcbFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace convert {

using CbbImage = std::array<std::uint8_t, kCbbFileBytes>;
using GcbImage = std::array<std::uint8_t, kGcbFileBytes>;

// The content of a CBB or GCB file; any other size is an InputError. The
// editor reads longer files and ignores the rest; a converter in a pipeline
// says so instead.
CbbImage CbbFromFile(std::span<const std::uint8_t> file);
GcbImage GcbFromFile(std::span<const std::uint8_t> file);

// The editor's layout of the eight banks: 0-3 side by side on top, 4-7 below.
constexpr int kMaxSheetBanks = 8;
constexpr int kSheetWidth = 512;
constexpr int kSheetHeight = 256;

// A 128x128 8-bit indexed PNG with the bank's indices and the 256 colours of
// the palette in order, each channel widened from 5 to 8 bits.
std::vector<std::uint8_t> BankToPng(const CbbImage& bank, const GcbImage& palette);

// Up to eight banks in the 512x256 layout; the places of missing banks hold
// index 0.
std::vector<std::uint8_t> SheetToPng(std::span<const CbbImage> banks, const GcbImage& palette);

struct BankAndPalette {
    CbbImage bank;
    GcbImage palette;
};

// A 128x128 indexed PNG of 1, 2, 4 or 8 bits a pixel to a bank with the same
// indices and its palette; palette entries beyond the PNG's are black. A
// colour that 15 bits cannot hold is an InputError unless `round`.
BankAndPalette PngToBank(std::span<const std::uint8_t> png, bool round);

}  // namespace convert
