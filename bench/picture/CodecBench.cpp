// CBB decoding and encoding of one bank against a memcpy of the same bytes.

#include "CbbCodec.h"
#include "EditorState.h"
#include "PictureCanvas.h"
#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times one bank's decode and encode on the shared editor canvas. The fixture allocates that
// canvas if there is none and decodes seeded random bytes into it before timing starts, so
// encoding has known pixels to work on. Each loop then reuses the same buffer and bank position.
struct CanvasWithBank {
    CanvasWithBank()
    {
        if (!editor.canvas) AllocatePictureCanvas();
        std::mt19937 random(1);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        DecodeCbbBank(128, 0, bytes);
    }
    std::array<std::uint8_t, kCbbFileBytes> bytes;
};

void BM_Memcpy16K(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kCbbFileBytes, 1);
    std::vector<std::uint8_t> to(kCbbFileBytes);
    std::uint8_t* source = from.data();
    std::uint8_t* target = to.data();
    for (auto _ : state) {
        // Hiding both pointers from the optimizer and clobbering memory after the copy keep the
        // compiler from dropping a memcpy whose result is never read.
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, kCbbFileBytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy16K);

void BM_DecodeCbbBank(benchmark::State& state)
{
    CanvasWithBank data;
    for (auto _ : state) {
        DecodeCbbBank(128, 0, data.bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeCbbBank);

void BM_EncodeCbbBank(benchmark::State& state)
{
    CanvasWithBank data;
    for (auto _ : state) {
        EncodeCbbBank(128, 0, data.bytes);
        benchmark::DoNotOptimize(data.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeCbbBank);

// Holds up to ten times the copy's time: with a 200 ns memcpy, 2000 ns passes.
PIXORIA_RATIO("BM_DecodeCbbBank", "BM_Memcpy16K", 10.0);
PIXORIA_RATIO("BM_EncodeCbbBank", "BM_Memcpy16K", 10.0);

}  // namespace
