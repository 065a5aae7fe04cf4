// BlitPicture against a plain 256-entry lookup-table nearest-neighbour stretch
// of the same size.

#include "views/BlitPicture.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "PlainStretch.h"
#include "Ratios.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Stretches square parts of the shared canvas to 256x256, once through BlitPicture and once
// through the plain table loop. Both benchmarks prepare the same seeded pixels and palette and
// take the same source squares, so their times differ only by the stretching code.
void PrepareCanvas()
{
    if (!editor.canvas) AllocatePictureCanvas();
    std::mt19937 random(2);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) CanvasPixel(editor.canvas, x, y) = static_cast<std::uint8_t>(random());
    WriteDefaultPalette();
}

void BM_BlitPicture(benchmark::State& state)
{
    PrepareCanvas();
    const int side = static_cast<int>(state.range(0));
    QImage image(256, 256, QImage::Format_RGB32);
    // Side 32 enlarges each source pixel to 8x8, side 128 to 2x2; both squares end by 256, inside
    // the filled area.
    const Rect src{128, 128, 128 + side, 128 + side};
    for (auto _ : state) {
        BlitPicture(image, {0, 0, 256, 256}, src);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitPicture)->Arg(32)->Arg(128);

void BM_PlainLookupStretch(benchmark::State& state)
{
    PrepareCanvas();
    const int side = static_cast<int>(state.range(0));
    QImage image(256, 256, QImage::Format_RGB32);
    std::uint32_t lut[256];
    bench::MakePlainLookupTable(lut);
    const Rect src{128, 128, 128 + side, 128 + side};
    for (auto _ : state) {
        bench::PlainLookupStretch(lut, src, image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLookupStretch)->Arg(32)->Arg(128);

// The library appends the argument to the name, so each size needs its own ratio.
PIXORIA_RATIO("BM_BlitPicture/32", "BM_PlainLookupStretch/32", 3.0);
PIXORIA_RATIO("BM_BlitPicture/128", "BM_PlainLookupStretch/128", 3.0);

}  // namespace
