// The preparation of the two preview pictures, from the bytes of their files
// as the build makes them to the surfaces the preview draws from, against a
// plain conversion of the same pixels into 32-bit pixels: one loop over the
// rows through the colour table (the sprites, 4 bits a pixel) or byte by byte
// (the background, 24 bits a pixel), into a new picture like the surface's.
// Reading the files is measured beside them, with no limit.

#include "formats/BmpFormat.h"
#include "platform/FileIo.h"
#include "views/Preview.h"
#include "Ratios.h"
#include "platform/Surfaces.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The sample pictures, made once by make_samples into a folder of their own.
const QString& SamplesFolder()
{
    static QTemporaryDir dir;
    static const bool made = QProcess::execute(QStringLiteral(PIXORIA_MAKE_SAMPLES), {dir.path()}) == 0;
    if (!made) std::abort();
    return *new QString(dir.path());
}

QByteArray SampleFile(const char* name)
{
    const auto bytes = platform::ReadFileBounded(SamplesFolder() + QLatin1Char('/') + QLatin1String(name), 1 << 24);
    if (!bytes) std::abort();
    return *bytes;
}

std::span<const std::uint8_t> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

const char* PictureName(std::int64_t which)
{
    return which == 0 ? "sample.bmp" : "back.bmp";
}

// Our preparation: the layout, a new surface, the decoded pixels.
void BM_PreparePreviewPicture(benchmark::State& state)
{
    const QByteArray file = SampleFile(PictureName(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<platform::SurfaceLayer> layer = platform::SurfaceLayer::Create();
        platform::Surface* surface = SurfaceFromBmp(layer.get(), file);
        if (!surface) state.SkipWithError("refused");
        benchmark::DoNotOptimize(surface->Lock());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PreparePreviewPicture)->Arg(0)->Arg(1);

// The floor: the same pixels, already located, converted plainly.
void BM_PlainConversion(benchmark::State& state)
{
    const QByteArray file = SampleFile(PictureName(state.range(0)));
    BmpLayout layout;
    if (ReadBmpLayout(Span(file), layout) != BmpFault::None) std::abort();
    const auto w = static_cast<std::size_t>(layout.width), h = static_cast<std::size_t>(layout.height);
    const std::size_t rowBytes = (w * static_cast<std::size_t>(layout.bitsPerPixel) + 31) / 32 * 4;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(file.constData()) + layout.pixelOffset;
    for (auto _ : state) {
        auto* out = static_cast<std::uint32_t*>(std::calloc(w * h, 4));
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* in = pixels + (h - 1 - y) * rowBytes;
            std::uint32_t* row = out + y * w;
            if (layout.bitsPerPixel == 4) {
                for (std::size_t x = 0; x < w; ++x) row[x] = layout.colours[(in[x / 2] >> (x % 2 ? 0 : 4)) & 15];
            } else {
                for (std::size_t x = 0; x < w; ++x)
                    row[x] = 0xFF000000u | std::uint32_t{in[3 * x + 2]} << 16 | std::uint32_t{in[3 * x + 1]} << 8 |
                             in[3 * x];
            }
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        std::free(out);
    }
}
BENCHMARK(BM_PlainConversion)->Arg(0)->Arg(1);

// Reading the file, for scale.
void BM_ReadPreviewPicture(benchmark::State& state)
{
    const QString path = SamplesFolder() + QLatin1Char('/') + QLatin1String(PictureName(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::ReadFileBounded(path, kBmpHeadBytes + (1 << 20)));
}
BENCHMARK(BM_ReadPreviewPicture)->Arg(0)->Arg(1);

PIXORIA_RATIO("BM_PreparePreviewPicture/0", "BM_PlainConversion/0", 1.0);
PIXORIA_RATIO("BM_PreparePreviewPicture/1", "BM_PlainConversion/1", 1.0);
PIXORIA_RATIO("BM_ReadPreviewPicture/0", "BM_PlainConversion/0", 0);
PIXORIA_RATIO("BM_ReadPreviewPicture/1", "BM_PlainConversion/1", 0);

}  // namespace
