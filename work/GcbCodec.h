#pragma once
// The GCB codec on the editor's colour table. The file format itself lives in
// the codec library (GcbFormat.h), shared with the converter.

#include "formats/GcbFormat.h"

// Sets ColorTable entries 0..255 from the file image; entry 256 is left alone.
void DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes> words);

// Fills the 512-byte file image from ColorTable entries 0..255.
void EncodeGcbPalette(std::span<std::uint8_t, kGcbFileBytes> words);
