#pragma once
// The tile codecs for x86-64 processors: SSSE3, AVX2, and AVX2 with GFNI
// (TileKernels.cpp), and AVX-512 VBMI with GFNI (TileKernelsAvx512.cpp),
// each compiled for its own instructions alone, so the program runs on any
// x86-64 processor and the caller picks one at run time. Each does whole
// steps of tiles 0..tiles-1 (one to sixteen tiles a step) and returns how
// many it did; the caller does the rest. Elsewhere they do none.

#include "formats/TileLayouts.h"

#include <cstddef>
#include <cstdint>

namespace formats::kernels {

int DecodeSsse3(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride);
int EncodeSsse3(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out);
int DecodeAvx2(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride);
int EncodeAvx2(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out);
int DecodeAvx2Gfni(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride);
int EncodeAvx2Gfni(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out);
int DecodeAvx512(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride);
int EncodeAvx512(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out);

}  // namespace formats::kernels
