// CBB decoding and encoding of one bank on the active codec path (named in
// the context; PIXORIA_CODEC_PATH forces one) against glibc's memcpy of the
// same bytes, with that path's limit for eight planes.

#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "Ratios.h"
#include "formats/TileLayouts.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Holds one bank's random bytes and has already decoded them at (128, 0), so the encoder finds a
// filled bank there. Each benchmark builds it before its loop, outside the timing.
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
    // Filling both vectors touches their memory before the loop, so first-use page faults stay out
    // of the floor.
    std::vector<std::uint8_t> from(kCbbFileBytes, 1);
    std::vector<std::uint8_t> to(kCbbFileBytes);
    std::uint8_t* source = from.data();
    std::uint8_t* target = to.data();
    for (auto _ : state) {
        // Passing the pointers through DoNotOptimize hides from the compiler where they point, so
        // it cannot specialise or drop the copy.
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
        // The decoded pixels are not used here; the clobber makes the compiler treat their stores
        // as needed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeCbbBank);

void BM_EncodeCbbBank(benchmark::State& state)
{
    CanvasWithBank data;
    for (auto _ : state) {
        // The output goes back over the fixture's own array, so no allocation is timed.
        EncodeCbbBank(128, 0, data.bytes);
        benchmark::DoNotOptimize(data.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeCbbBank);

// The limit is a multiple of the memcpy time: if the copy took 100 ns, Avx2 would have 1200 ns.
// The switch has no default, so a compiler can warn about a new path without a limit; the 0.0 is
// reached only by a value outside the cases.
double CbbLimit(formats::CodecPath path)
{
    switch (path) {
    case formats::CodecPath::Avx512:
    case formats::CodecPath::Avx2Gfni: return 3.0;
    case formats::CodecPath::Avx2: return 12.0;
    case formats::CodecPath::Ssse3: return 24.0;
    case formats::CodecPath::Portable: return 30.0;
    }
    return 0.0;
}

// Runs as a static initialiser, before main, so context and ratios are in place when the
// benchmarks start. The limit is looked up at run time because the active path is known only then.
const int kRegistered = [] {
    const formats::CodecPath path = formats::ActiveCodecPath();
    benchmark::AddCustomContext("codec_path", formats::CodecPathName(path));
    benchmark::AddCustomContext("cbb_ratio_floor", "BM_Memcpy16K: glibc memcpy of 16384 bytes");
    bench::RegisterRatio("BM_DecodeCbbBank", "BM_Memcpy16K", CbbLimit(path));
    bench::RegisterRatio("BM_EncodeCbbBank", "BM_Memcpy16K", CbbLimit(path));
    return 0;
}();

}  // namespace
