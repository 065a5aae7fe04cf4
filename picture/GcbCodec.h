#pragma once
// GCB palette files: 256 little-endian 15-bit words, red in bits 0-4, green in
// 5-9, blue in 10-14; bit 15 is ignored on reading and written as 0.

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kGcbFileBytes = 512;

// Sets ColorTable entries 0..255 from the file image; entry 256 is left alone.
void DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes> words);

// Fills the 512-byte file image from ColorTable entries 0..255.
void EncodeGcbPalette(std::span<std::uint8_t, kGcbFileBytes> words);
