#pragma once
// A tile row's eight plane bytes and its eight pixels are one 8x8 bit matrix
// seen from two sides: plane k holds bit k of every pixel, pixel c (from the
// left) sits at bit 7 - c. The tile codecs (PortableTileCodec.cpp, TileKernel.inc)
// transpose it in vectors, as TransposeBits does for one row.

#include <bit>
#include <cstdint>
#include <cstring>

namespace bitmatrix {

// Transposes an 8x8 bit matrix held with row i in byte i and column j in bit j
// (Hacker's Delight, transpose8rS64): three rounds of swapping blocks. `Word`
// is a 64-bit word, or a vector of them (each transposed on its own).
template <typename Word>
inline Word TransposeBits(Word x)
{
    Word t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// Eight bytes, byte i as bits 8i..8i+7. One unaligned load (and a byte swap
// on big-endian processors): byte loops here cost some compilers 80
// instructions a row.
inline std::uint64_t LoadLittle64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline void StoreLittle64(std::uint8_t* p, std::uint64_t v)
{
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace bitmatrix
