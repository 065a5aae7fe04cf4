#pragma once
// CBB tile-bank files: one 128x128 bank as eight bit planes, 16384 bytes.
// Bytes 0..8191 hold planes 0-3 and bytes 8192..16383 planes 4-7, one 32-byte
// record per tile; within a plane byte bit 7 is the leftmost pixel.

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kCbbFileBytes = 16384;

// Overwrites the bank whose top-left canvas corner is (x0, y0) from the image.
void DecodeCbbBank(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes);

// Fills all 16384 bytes of `bytes` from the bank at (x0, y0).
void EncodeCbbBank(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes);

// The conversions written for any processor. DecodeCbbBank and EncodeCbbBank
// use a faster form where the processor has the instructions for it; both
// forms give the same result.
void DecodeCbbBankPortable(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes);
void EncodeCbbBankPortable(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes);
