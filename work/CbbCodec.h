#pragma once
// The CBB codec on the editor's canvas: a bank is the 128x128 area whose
// top-left canvas corner is (x0, y0). The file format itself lives in the
// codec library (CbbFormat.h), shared with the converter.

#include "formats/CbbFormat.h"

// Overwrites the bank whose top-left canvas corner is (x0, y0) from the image.
void DecodeCbbBank(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes);

// Fills all 16384 bytes of `bytes` from the bank at (x0, y0).
void EncodeCbbBank(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes);

// The same through the conversions written for any processor.
void DecodeCbbBankPortable(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes);
void EncodeCbbBankPortable(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes);
