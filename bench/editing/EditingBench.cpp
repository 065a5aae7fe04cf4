// What a pointer move costs while drawing, against one RepaintPanes at the
// same zoom in the same run: a LINE preview move across the zoom pane at x4
// (restore the pane, paint the preview) and a DOT stroke move of one 32-pixel
// segment (paint, log, write) must each cost less than a repaint; the
// committed CIRCLE with a = b = 60 at x1 is reported beside it.
//
// Keeping the work safe costs the GUI thread no more than one repaint of the
// zoom pane: recording a history step after a stroke or after a whole bank
// was loaded, and handing the recovery copy to its writer thread. The write
// itself, on that thread, is reported beside them; so is the worst frame of a
// long LINE drag while the session writes its copies (no frame over 16 ms).

#include "BenchWindow.h"
#include "editing/DrawingPrimitives.h"
#include "editing/Editing.h"
#include "editing/FloodFill.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"
#include "Ratios.h"
#include "app/ProgramWindows.h"
#include "app/Recovery.h"
#include "app/MainWindow.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <memory>
#include <utility>
#include <vector>
#include <random>

namespace {

// Zoom, tool and colour; the view at the bank's top-left corner, the panes rendered.
void Prepare(int zoom, int tool)
{
    bench::MainWindow();
    editor.zoom = static_cast<Zoom>(zoom);
    const int size = 256 / ZoomScale();
    editor.view = {0, 0, size, size};
    editor.region = editor.view;
    editor.tool = static_cast<Tool>(tool);
    editor.paletteBase = 0;
    editor.colorIndex = 5;
    editor.zoomGrid = 1;
    editor.overviewGrid = 1;
    editor.undoCount = 0;
    RepaintPanes();
}

// A window point in zoom-pane cell (vx, vy) at the current zoom.
int CellX(int vx)
{
    const int s = ZoomScale();
    return 304 + s * vx + s / 2;
}
int CellY(int vy)
{
    const int s = ZoomScale();
    return 136 + s * vy + s / 2;
}

void BM_EditingRepaintPanes(benchmark::State& state)
{
    Prepare(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        RepaintPanes();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EditingRepaintPanes)->Arg(0)->Arg(2);

// LINE at x4, from the pane's top-left cell to its bottom-right one (and the
// cell above it, so each move paints a line anew).
void BM_LinePreviewMove(benchmark::State& state)
{
    Prepare(2, 1);
    PointerDown(MouseButton::Left, CellX(0), CellY(0));
    int last = 31;
    for (auto _ : state) {
        PointerMove(CellX(31), CellY(last));
        last = 61 - last;
        benchmark::ClobberMemory();
    }
    PointerUp(MouseButton::Left, CellX(0), CellY(0));
    editor.undoCount = 0;
}
BENCHMARK(BM_LinePreviewMove);

// DOT at x4: each move commits a segment of 32 pixels across the pane.
void BM_DotStrokeMove(benchmark::State& state)
{
    Prepare(2, 0);
    PointerDown(MouseButton::Left, CellX(0), CellY(7));
    int end = 31;
    for (auto _ : state) {
        PointerMove(CellX(end), CellY(7));
        end = 31 - end;
        // Keeps every move logging, as it does until a stroke fills the log.
        editor.undoCount = 0;
        benchmark::ClobberMemory();
    }
    PointerUp(MouseButton::Left, CellX(0), CellY(7));
    editor.undoCount = 0;
}
BENCHMARK(BM_DotStrokeMove);

// CIRCLE with a = b = 60 at x1, committed: painted, logged and written.
void BM_CircleCommit(benchmark::State& state)
{
    Prepare(0, 3);
    editor.anchorX = 64;
    editor.anchorY = 64;
    for (auto _ : state) {
        DrawCircle(124, 124, editor.canvas);
        editor.undoCount = 0;
        benchmark::ClobberMemory();
    }
    editor.anchorX = -6000;
    editor.anchorY = -6000;
}
BENCHMARK(BM_CircleCommit);

// One pane: the zoom pane at x4.
void BM_RenderZoomPane(benchmark::State& state)
{
    Prepare(2, 0);
    for (auto _ : state) {
        RenderZoomPane();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderZoomPane);

// A change made by `change` with a value that differs each time, then its
// step recorded.
template <typename Change>
void RecordSteps(benchmark::State& state, Change change)
{
    Prepare(2, 0);
    ResetHistory();
    std::uint8_t value = 1;
    for (auto _ : state) {
        change(value++);
        RecordHistoryStep();
        benchmark::ClobberMemory();
    }
}

// A stroke of 32 pixels across two tiles.
void BM_RecordStrokeStep(benchmark::State& state)
{
    RecordSteps(state, [](std::uint8_t value) {
        for (int x = 0; x < 32; ++x) CanvasPixel(editor.canvas, 40 + x, 50) = value;
    });
}
BENCHMARK(BM_RecordStrokeStep);

// A whole bank, as a load changes it.
void BM_RecordBankStep(benchmark::State& state)
{
    RecordSteps(state, [](std::uint8_t value) {
        for (int y = 0; y < 128; ++y) std::memset(&CanvasPixel(editor.canvas, 128, y), value, 128);
    });
}
BENCHMARK(BM_RecordBankStep);

// Recovery copies of the work to a temporary folder; with `waitEach` every
// copy is waited for, else only the hand-over to the writer thread is timed.
void RecoveryCopies(benchmark::State& state, bool waitEach)
{
    Prepare(2, 0);
    const QTemporaryDir folder;
    RecoveryWriter writer;
    const std::string path = QFile::encodeName(folder.filePath(QStringLiteral("bench.recovery"))).toStdString();
    for (auto _ : state) {
        writer.write(path, CaptureWork());
        if (waitEach) writer.wait();
        benchmark::ClobberMemory();
    }
    writer.wait();
}

// The GUI thread's part of a recovery copy: the work taken and handed over.
void BM_RecoveryHandOver(benchmark::State& state)
{
    RecoveryCopies(state, false);
}
BENCHMARK(BM_RecoveryHandOver);

// The writer thread's part: encoded, written, flushed to the disk, renamed.
void BM_RecoveryWrite(benchmark::State& state)
{
    RecoveryCopies(state, true);
}
BENCHMARK(BM_RecoveryWrite)->UseRealTime();

// A long LINE drag at x4, one move a frame as a 60 Hz pointer sends them,
// each move shown (the event loop paints the window), with the recovery
// session polled as its timer polls it and its clock moved on 1/60 s a
// frame: 2 s into the drag it writes a copy on its thread, while the drag
// goes on. One iteration is 2 s of drag; its time is its worst frame. With
// `copies` false, no session: the same drag's worst frame without copies.
void LineDragFrames(benchmark::State& state, bool copies)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(16667);
    constexpr int kFramesPerIteration = 120;
    Prepare(2, 1);
    ResetHistory();
    CanvasPixel(editor.canvas, 0, 0) ^= 1;  // something unsaved, so that copies are written
    RecordHistoryStep();
    const QTemporaryDir folder;
    Clock::time_point now = Clock::now();
    std::unique_ptr<RecoverySession> session;
    if (copies) session = std::make_unique<RecoverySession>(folder.path(), [&now] { return now; });
    const int framesPerPoll = static_cast<int>(RecoverySession::kPollInterval / kFrame);
    std::uint64_t frame = 0;
    double worstOfAll = 0;
    PointerDown(MouseButton::Left, CellX(0), CellY(0));
    if (session) session->poll();
    for (auto _ : state) {
        double worst = 0;
        for (int i = 0; i < kFramesPerIteration; ++i, ++frame) {
            now += kFrame;
            const auto start = Clock::now();
            PointerMove(CellX(31), CellY(static_cast<int>(frame % 32)));
            QCoreApplication::processEvents();
            if (session && frame % static_cast<std::uint64_t>(framesPerPoll) == 0) session->poll();
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
        }
        state.SetIterationTime(worst);
        worstOfAll = std::max(worstOfAll, worst);
    }
    PointerUp(MouseButton::Left, CellX(0), CellY(0));
    editor.undoCount = 0;
    if (session) {
        session->waitForWriter();
        state.counters["copies"] = static_cast<double>(QFileInfo::exists(session->recoveryPath()));
        session->endCleanly();
    }
    state.counters["worst_ms"] = worstOfAll * 1000;
    if (worstOfAll > 0.016) state.SkipWithError(("a frame took " + std::to_string(worstOfAll * 1000) + " ms, over 16 ms").c_str());
}

void BM_LineDragFrames(benchmark::State& state)
{
    LineDragFrames(state, false);
}
BENCHMARK(BM_LineDragFrames)->UseManualTime()->Iterations(10);

void BM_LineDragFramesWithCopies(benchmark::State& state)
{
    LineDragFrames(state, true);
}
BENCHMARK(BM_LineDragFramesWithCopies)->UseManualTime()->Iterations(10);

// The PAINT fill over a whole 128x128 bank (all one value but a few closed
// frames), logging each pixel as PAINT does, against a plain scan-line fill
// written here: each pixel tested and set, its run's rows above and below
// pushed pixel by pixel.
std::vector<std::uint8_t> FillBank()
{
    std::vector<std::uint8_t> bank(128 * 128, 0);
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 20; ++i) {
            const int x0 = 10 + 18 * f, y0 = 20 + 15 * f;
            bank[static_cast<std::size_t>(y0 * 128 + x0 + i)] = bank[static_cast<std::size_t>((y0 + 19) * 128 + x0 + i)] = 5;
            bank[static_cast<std::size_t>((y0 + i) * 128 + x0)] = bank[static_cast<std::size_t>((y0 + i) * 128 + x0 + 19)] = 5;
        }
    return bank;
}

void CountPixel(int, int)
{
    benchmark::ClobberMemory();
}

void BM_FloodFillBank(benchmark::State& state)
{
    const std::vector<std::uint8_t> start = FillBank();
    std::vector<std::uint8_t> bank;
    for (auto _ : state) {
        bank = start;
        benchmark::DoNotOptimize(FloodFill(bank.data(), 128, Rect{0, 0, 128, 128}, 0, 0, 9, &CountPixel));
    }
}
BENCHMARK(BM_FloodFillBank);

void BM_PlainScanLineFill(benchmark::State& state)
{
    const std::vector<std::uint8_t> start = FillBank();
    std::vector<std::uint8_t> bank;
    std::vector<std::pair<int, int>> stack;
    for (auto _ : state) {
        bank = start;
        stack.assign(1, {0, 0});
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            if (bank[static_cast<std::size_t>(y * 128 + x)] != 0) continue;
            int left = x;
            while (left > 0 && bank[static_cast<std::size_t>(y * 128 + left - 1)] == 0) --left;
            for (int px = left; px < 128 && bank[static_cast<std::size_t>(y * 128 + px)] == 0; ++px) {
                CountPixel(px, y);
                bank[static_cast<std::size_t>(y * 128 + px)] = 9;
                if (y > 0 && bank[static_cast<std::size_t>((y - 1) * 128 + px)] == 0) stack.push_back({px, y - 1});
                if (y < 127 && bank[static_cast<std::size_t>((y + 1) * 128 + px)] == 0) stack.push_back({px, y + 1});
            }
        }
        benchmark::DoNotOptimize(bank.data());
    }
}
BENCHMARK(BM_PlainScanLineFill);

PIXORIA_RATIO("BM_FloodFillBank", "BM_PlainScanLineFill", 3.0);
PIXORIA_RATIO("BM_RecordStrokeStep", "BM_RenderZoomPane", 1.0);
PIXORIA_RATIO("BM_RecordBankStep", "BM_RenderZoomPane", 1.0);
PIXORIA_RATIO("BM_RecoveryHandOver", "BM_RenderZoomPane", 1.0);
PIXORIA_RATIO("BM_RecoveryWrite/real_time", "BM_RenderZoomPane", 0);
PIXORIA_RATIO("BM_LinePreviewMove", "BM_EditingRepaintPanes/2", 1.0);
PIXORIA_RATIO("BM_DotStrokeMove", "BM_EditingRepaintPanes/2", 1.0);
PIXORIA_RATIO("BM_CircleCommit", "BM_EditingRepaintPanes/0", 0);
PIXORIA_RATIO("BM_LineDragFramesWithCopies/iterations:10/manual_time", "BM_LineDragFrames/iterations:10/manual_time", 1.5);

}  // namespace
