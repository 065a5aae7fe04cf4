// The open-tiles window's step through a file: one offset step (read the
// range, decode it in its layout and arrangement, repaint the preview)
// against a plain repaint of a bank's preview, in every layout and
// arrangement; opening a range of a 64 MiB file, which reads no more than
// the range and the strips' tiles; and the overview of a 64 MiB file against
// decoding the same sampled tiles from memory.

#include "windows/OpenTilesWindow.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "Ratios.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct GameFile {
    GameFile()
    {
        std::mt19937 random(9);
        QByteArray bytes(4 << 20, Qt::Uninitialized);
        for (char& b : bytes) b = static_cast<char>(random());
        path = dir.filePath(QStringLiteral("game.bin"));
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        // A 64 MiB image: the same head, the rest a hole.
        big = dir.filePath(QStringLiteral("big.bin"));
        QFile bigFile(big);
        ok = ok && bigFile.open(QIODevice::WriteOnly) && bigFile.write(bytes) == bytes.size() &&
             bigFile.resize(std::int64_t{64} << 20);
    }
    QTemporaryDir dir;
    QString path;
    QString big;
    bool ok = false;
};

GameFile& Game()
{
    static GameFile game;
    return game;
}

// Bytes this process has read so far (rchar of /proc/self/io).
std::uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

void BM_PlainPreviewRepaint(benchmark::State& state)
{
    OpenTilesWindow window;
    BankImage pixels;
    std::mt19937 random(4);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() & 3);
    QImage target(window.preview->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        window.preview->Show(pixels, 2, false);
        window.preview->render(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPreviewRepaint);

void OffsetStep(benchmark::State& state, formats::TileLayout layout, formats::TileArrangement arrangement)
{
    if (!Game().ok) {
        state.SkipWithError("could not make the game file");
        return;
    }
    OpenTilesWindow window;
    window.Open({Game().path, layout, arrangement, 1000, 256, 0});
    QImage target(window.preview->size(), QImage::Format_RGB32);
    const auto tile = static_cast<std::int64_t>(formats::TileRangeBytes(layout, 1));  // a whole bank for cbb
    std::int64_t direction = 1;
    for (auto _ : state) {
        window.StepOffset(direction * tile);
        direction = -direction;
        window.preview->render(&target);
        benchmark::ClobberMemory();
    }
    if (window.previewTiles() != 256) state.SkipWithError("the step did not show 256 tiles");
}

// The same step and plain repaint with the preview at each zoom (x1-x8).
void BM_PlainPreviewRepaintAtZoom(benchmark::State& state)
{
    OpenTilesWindow window;
    window.preview->setZoom(static_cast<int>(state.range(0)));
    BankImage pixels;
    std::mt19937 random(4);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() & 15);
    QImage target(window.preview->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        window.preview->Show(pixels, 4, false);
        window.preview->render(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPreviewRepaintAtZoom)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

void BM_OffsetStepAtZoom(benchmark::State& state)
{
    if (!Game().ok) {
        state.SkipWithError("could not make the game file");
        return;
    }
    OpenTilesWindow window;
    window.preview->setZoom(static_cast<int>(state.range(0)));
    window.Open({Game().path, formats::TileLayout::FourBitRows, formats::TileArrangement::Rows, 1000, 256, 0});
    QImage target(window.preview->size(), QImage::Format_RGB32);
    std::int64_t direction = 1;
    for (auto _ : state) {
        window.StepOffset(direction * 32);
        direction = -direction;
        window.preview->render(&target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OffsetStepAtZoom)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

// Opening a range of a 64 MiB file reads the range alone.
void BM_OpenRangeOf64MiB(benchmark::State& state)
{
    if (!Game().ok) {
        state.SkipWithError("could not make the game file");
        return;
    }
    std::uint64_t most = 0;
    for (auto _ : state) {
        OpenTilesWindow window;
        // Reading /proc/self/io counts too: what one look costs is taken off.
        const std::uint64_t look = BytesRead();
        const std::uint64_t before = BytesRead();
        window.Open({Game().big, formats::TileLayout::FourBitRows, formats::TileArrangement::Rows, 0x180000, 256, 0});
        const std::uint64_t after = BytesRead();
        most = std::max(most, after - before - (before - look));
    }
    state.counters["bytes_read"] = static_cast<double>(most);
    // The tiles' 8192 bytes, the colour strip's 32, and the two strips' tiles
    // (768 sampled over the file, 256 around the offset): what the window
    // shows, whatever the file's size.
    OpenTilesWindow window;
    const std::uint64_t strips = static_cast<std::uint64_t>(window.overview->cells() + window.closeView->cells()) * 32;
    if (most > 8192 + 32 + strips)
        state.SkipWithError(("read " + std::to_string(most) + " bytes, more than the range and the strips").c_str());
}
BENCHMARK(BM_OpenRangeOf64MiB)->Iterations(3);

// The overview of a 64 MiB file drawn: its sampled tiles decoded and shown
// in the strip. Reading them is apart (BM_OverviewRead64MiB, reported): it
// is bounded by the strip's cells (BM_OpenRangeOf64MiB), not the file.
void BM_Overview64MiB(benchmark::State& state)
{
    if (!Game().ok) {
        state.SkipWithError("could not make the game file");
        return;
    }
    const TileRangeFile file(Game().big);
    OpenTilesWindow window;
    const int cells = window.overview->cells();
    const OverviewPlan plan = PlanOverview(formats::TileLayout::FourBitRows, file.size(), 3, cells);
    const std::vector<std::uint64_t> offsets = plan.CellOffsets();
    const std::vector<std::uint8_t> samples = file.ReadSampledTiles(formats::TileLayout::FourBitRows, offsets);
    const QList<QRgb> colours = PreviewColours(4, false);
    for (auto _ : state) {
        DecodeTilesSideBySide(formats::TileLayout::FourBitRows, samples, window.overview->pixels());
        window.overview->ShowOwnPixels(colours);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Overview64MiB);

void BM_OverviewRead64MiB(benchmark::State& state)
{
    if (!Game().ok) {
        state.SkipWithError("could not make the game file");
        return;
    }
    const TileRangeFile file(Game().big);
    OpenTilesWindow window;
    const OverviewPlan plan = PlanOverview(formats::TileLayout::FourBitRows, file.size(), 3, window.overview->cells());
    const std::vector<std::uint64_t> offsets = plan.CellOffsets();
    for (auto _ : state) benchmark::DoNotOptimize(file.ReadSampledTiles(formats::TileLayout::FourBitRows, offsets));
}
BENCHMARK(BM_OverviewRead64MiB);

// The floor: the same number of tiles decoded by the codec from memory.
void BM_DecodeSampledTilesInMemory(benchmark::State& state)
{
    OpenTilesWindow window;
    const auto cells = static_cast<std::size_t>(window.overview->cells());
    std::vector<std::uint8_t> bytes(cells * 32);
    std::mt19937 random(2);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> pixels(cells * 64);
    for (auto _ : state) {
        for (std::size_t first = 0; first < cells; first += 256)
            formats::DecodeTiles(formats::TileLayout::FourBitRows, std::span(bytes).subspan(first * 32, 256 * 32), 256,
                                 pixels.data() + first * 64, 128);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DecodeSampledTilesInMemory);

const int registered = [] {
    bench::RegisterRatio("BM_Overview64MiB", "BM_DecodeSampledTilesInMemory", 2.0);
    for (const char* zoom : {"1", "2", "4", "8"}) {
        static std::vector<std::string> zoomNames;
        zoomNames.reserve(8);
        zoomNames.push_back(std::string("BM_OffsetStepAtZoom/") + zoom);
        const char* step = zoomNames.back().c_str();
        zoomNames.push_back(std::string("BM_PlainPreviewRepaintAtZoom/") + zoom);
        bench::RegisterRatio(step, zoomNames.back().c_str(), 1.5);
    }
    static std::vector<std::string> names;
    names.reserve(64);
    for (const formats::TileLayoutInfo& layout : formats::TileLayouts())
        for (const formats::TileArrangementInfo& arrangement : formats::TileArrangements()) {
            names.push_back(std::string("BM_OffsetStep/") + layout.name + "/" + arrangement.name);
            benchmark::RegisterBenchmark(names.back().c_str(), OffsetStep, layout.layout, arrangement.arrangement);
            bench::RegisterRatio(names.back().c_str(), "BM_PlainPreviewRepaint", 1.5);
        }
    return 0;
}();

}  // namespace
