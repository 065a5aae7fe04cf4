// RepaintPanes at each zoom with both grids on, against a floor of two plain
// lookup-table stretches of the same sizes and two 256x256 image copies; and
// one blink tick, which repaints both panes.

#include "palette/Palette.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "BenchWindow.h"
#include "work/PictureCanvas.h"
#include "PlainStretch.h"
#include "Ratios.h"
#include "app/ProgramWindows.h"
#include "app/MainWindow.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

// Measures pane repainting on the one main window that the benchmarks share. SetZoom puts zoom,
// view and grids into the global editor state, which RepaintPanes works from since it takes no
// arguments. The floor uses the same view rectangle, so both sides of a ratio stretch equal areas.
void SetZoom(int zoom)
{
    editor.zoom = static_cast<Zoom>(zoom);
    const int size = ZoomViewSide();
    editor.view = {16, 16, 16 + size, 16 + size};
    FitRectIntoBank(editor.view);
    editor.zoomGrid = 1;
    editor.overviewGrid = 1;
}

void BM_RepaintPanes(benchmark::State& state)
{
    // Called for its effect: the first call builds the window and fills the banks, later ones
    // return the same window. Doing it here keeps that cost out of the timed loop.
    bench::MainWindow();
    SetZoom(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RepaintPanes();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintPanes)->Arg(0)->Arg(1)->Arg(2);

void Copy(const QImage& from, QImage& to)
{
    // Copies 1024 bytes a row, so both images must be 256x256 with four bytes per pixel.
    for (int y = 0; y < 256; ++y) std::memcpy(to.scanLine(y), from.constScanLine(y), 256 * 4);
}

// Two plain stretches (the bank, and the view) and two 256x256 copies.
void BM_TwoStretchesAndCopies(benchmark::State& state)
{
    bench::MainWindow();
    SetZoom(static_cast<int>(state.range(0)));
    std::uint32_t lut[256];
    bench::MakePlainLookupTable(lut);
    QImage left(256, 256, QImage::Format_RGB32), right(256, 256, QImage::Format_RGB32);
    QImage windowLeft(256, 256, QImage::Format_RGB32), windowRight(256, 256, QImage::Format_RGB32);
    const Rect view = editor.view;
    for (auto _ : state) {
        bench::PlainLookupStretch(lut, {0, 0, 128, 128}, left);
        Copy(left, windowLeft);
        bench::PlainLookupStretch(lut, view, right);
        Copy(right, windowRight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TwoStretchesAndCopies)->Arg(0)->Arg(1)->Arg(2);

void BM_BlinkTick(benchmark::State& state)
{
    bench::MainWindow();
    SetZoom(2);
    for (auto _ : state) {
        // Restarting the blink in each iteration gives every tick the same starting point; the
        // restart is timed too.
        StartBlink();
        BlinkTick();
        benchmark::ClobberMemory();
    }
    // Ends the blink so that it does not carry over to later users of the shared window.
    mainWindowParts.blinkTimer->stop();
    editor.blinkIndex = -1;
}
BENCHMARK(BM_BlinkTick);

PIXORIA_RATIO("BM_RepaintPanes/0", "BM_TwoStretchesAndCopies/0", 4.0);
PIXORIA_RATIO("BM_RepaintPanes/1", "BM_TwoStretchesAndCopies/1", 4.0);
PIXORIA_RATIO("BM_RepaintPanes/2", "BM_TwoStretchesAndCopies/2", 4.0);
// Limit 0 only prints the ratio; the divisor is the repaint at zoom 2, which the blink benchmark
// also sets.
PIXORIA_RATIO("BM_BlinkTick", "BM_RepaintPanes/2", 0);

}  // namespace
