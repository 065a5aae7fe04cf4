#pragma once
// CBB tile-bank files: one 128x128 bank as eight bit planes, 16384 bytes.
// Bytes 0..8191 hold planes 0-3 and bytes 8192..16383 planes 4-7, one 32-byte
// record per tile; within a plane byte bit 7 is the leftmost pixel. Every
// 16384-byte image is a valid bank and every bank has exactly one image.

#include "formats/BankSheet.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kCbbFileBytes = 16384;
constexpr int kCbbSide = formats::kBankSide;  // a CBB file holds one bank

// Writes the 128x128 pixels of the file image to `pixels`, whose rows lie
// `stride` bytes apart (stride >= 128).
void DecodeCbbPixels(std::span<const std::uint8_t, kCbbFileBytes> bytes, std::uint8_t* pixels, std::ptrdiff_t stride);

// Fills all 16384 bytes of `bytes` from the 128x128 pixels at `pixels`.
void EncodeCbbPixels(const std::uint8_t* pixels, std::ptrdiff_t stride, std::span<std::uint8_t, kCbbFileBytes> bytes);

// The conversions on the portable codec path. The two above run the path the
// processor has (formats::ActiveCodecPath); all paths give the same result.
void DecodeCbbPixelsPortable(std::span<const std::uint8_t, kCbbFileBytes> bytes, std::uint8_t* pixels,
                             std::ptrdiff_t stride);
void EncodeCbbPixelsPortable(const std::uint8_t* pixels, std::ptrdiff_t stride,
                             std::span<std::uint8_t, kCbbFileBytes> bytes);
