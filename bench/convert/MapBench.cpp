// Tilemaps: a 256x256-cell map (2048x2048 pixels) drawn with flips and
// palette rows against copying each cell's tile rows unchanged; and
// png-to-map of a 1024x1024 picture on memory against decoding that PNG
// with the same reader and touching each 8x8 block once (a hash of it).

#include "convert/MapPictures.h"
#include "formats/IndexedPng.h"
#include "formats/MapRender.h"
#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

using formats::MapCell;

constexpr int kMapCells = 256;
constexpr int kMapPixels = 8 * kMapCells;
constexpr int kBanks = 4;

// Four banks of values 0..31, about half of them wider than a row of 16,
// and a map naming their 1024 tiles at random, each cell flipped at random
// in one of eight rows.
struct Map {
    Map()
    {
        std::mt19937 random(31);
        for (auto& bank : banks)
            for (auto& v : bank) v = static_cast<std::uint8_t>(random() % 32);
        for (const auto& bank : banks) pointers.push_back(bank.data());
        cells.resize(kMapCells * kMapCells);
        for (MapCell& cell : cells) {
            cell.tile = static_cast<int>(random() % (kBanks * 256));
            cell.row = static_cast<int>(random() % 8);
            cell.hflip = random() % 2 == 0;
            cell.vflip = random() % 2 == 0;
        }
    }
    std::array<std::array<std::uint8_t, 128 * 128>, kBanks> banks{};
    std::vector<const std::uint8_t*> pointers;
    std::vector<MapCell> cells;
};

const Map& TheMap()
{
    static const Map map;
    return map;
}

// The floor: each cell's tile rows copied as they are, without flips or rows.
void BM_BlitMapTiles(benchmark::State& state)
{
    const Map& map = TheMap();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kMapPixels) * kMapPixels);
    for (auto _ : state) {
        for (int cy = 0; cy < kMapCells; ++cy)
            for (int cx = 0; cx < kMapCells; ++cx) {
                const MapCell& cell = map.cells[static_cast<std::size_t>(cy * kMapCells + cx)];
                const std::uint8_t* bank = map.pointers[static_cast<std::size_t>(cell.tile / 256)];
                std::uint8_t* at = out.data() + static_cast<std::ptrdiff_t>(8 * cy) * kMapPixels + 8 * cx;
                for (int y = 0; y < 8; ++y)
                    std::memcpy(at + y * kMapPixels, formats::TileRowOf(bank, 128, cell.tile % 256, y), 8);
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitMapTiles);

void BM_RenderMapWithFlipsAndRows(benchmark::State& state)
{
    const Map& map = TheMap();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kMapPixels) * kMapPixels);
    for (auto _ : state) {
        formats::RenderMap(map.cells, kMapCells, kMapCells, {map.pointers, 128}, 0, 16, out.data(), kMapPixels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderMapWithFlipsAndRows);

PIXORIA_RATIO("BM_RenderMapWithFlipsAndRows", "BM_BlitMapTiles", 2.0);

constexpr int kPictureSide = 1024;

// A genesis background of 128x128 cells: 400 drawn tiles of values 0..15,
// each cell one of them flipped at random in one of the four rows, and 256
// colours of 15 bits; written by the converter's own PNG writer.
struct MapPicture {
    MapPicture()
    {
        std::mt19937 random(43);
        std::vector<std::array<std::uint8_t, 64>> tiles(400);
        for (auto& tile : tiles)
            for (auto& v : tile) v = static_cast<std::uint8_t>(random() % 16);
        formats::IndexedImage image;
        image.width = image.height = kPictureSide;
        image.pixels.resize(static_cast<std::size_t>(kPictureSide) * kPictureSide);
        for (int cy = 0; cy < kPictureSide / 8; ++cy)
            for (int cx = 0; cx < kPictureSide / 8; ++cx) {
                const auto& tile = tiles[random() % tiles.size()];
                const bool hflip = random() % 2, vflip = random() % 2;
                const int base = 16 * static_cast<int>(random() % 4);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        image.pixels[static_cast<std::size_t>((8 * cy + y) * kPictureSide + 8 * cx + x)] = static_cast<std::uint8_t>(
                            base + tile[static_cast<std::size_t>((vflip ? 7 - y : y) * 8 + (hflip ? 7 - x : x))]);
            }
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t word = random() & 0x7FFF;
            const auto widen = [](std::uint32_t c) { return c << 3 | c >> 2; };
            image.palette.push_back(widen(word & 31) | widen(word >> 5 & 31) << 8 | widen(word >> 10 & 31) << 16);
        }
        png = formats::WriteIndexedPng(image);
    }
    std::vector<std::uint8_t> png;
};

const MapPicture& ThePicture()
{
    static const MapPicture picture;
    return picture;
}

// The floor: the PNG decoded by the same reader, and each 8x8 block read
// once into a hash.
void BM_DecodePngAndHashBlocks(benchmark::State& state)
{
    const MapPicture& picture = ThePicture();
    for (auto _ : state) {
        const formats::IndexedImage image = formats::ReadIndexedPng(picture.png, kPictureSide, kPictureSide);
        std::uint64_t hashes = 0;
        for (int cy = 0; cy < kPictureSide / 8; ++cy)
            for (int cx = 0; cx < kPictureSide / 8; ++cx) {
                std::uint64_t hash = 0;
                for (int y = 0; y < 8; ++y) {
                    std::uint64_t row;
                    std::memcpy(&row, image.pixels.data() + (8 * cy + y) * kPictureSide + 8 * cx, sizeof row);
                    hash = (hash ^ row) * 0xBF58476D1CE4E5B9u;
                }
                hashes += hash;
            }
        benchmark::DoNotOptimize(hashes);
    }
}
BENCHMARK(BM_DecodePngAndHashBlocks);

// png-to-map on memory: the picture to its genesis map, CBB banks and GCB.
void BM_PngToMap(benchmark::State& state)
{
    const MapPicture& picture = ThePicture();
    for (auto _ : state) {
        const convert::MapOutputs out = convert::MapFromPng(picture.png, formats::MapFormat::Genesis, std::nullopt, false);
        benchmark::DoNotOptimize(out.map.data());
    }
}
BENCHMARK(BM_PngToMap);

PIXORIA_RATIO("BM_PngToMap", "BM_DecodePngAndHashBlocks", 3.0);

}  // namespace
