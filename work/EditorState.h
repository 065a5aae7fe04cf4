#pragma once
// The one process-wide record of the editor. Every handler of every window reads
// and writes these fields directly; nothing observes them, so a handler that
// changes what is shown calls the matching repaint or highlight routine itself.

#include <array>
#include <cstdint>
#include <memory>

#include "formats/BankSheet.h"
#include "platform/Rect.h"


namespace platform {
class SurfaceLayer;
class Surface;
class Clipper;
class SurfacePalette;
}

// The tools, in the order of their labels dotTool .. shiftTool, then PAINT and
// PALETTE, which act in extended mode only; what each does is its row of the
// tool table (editing/ToolTable.h).
enum class Tool { Dot, Line, Box, Circle, Copy, Elastic, Rotate, Flip, Shift, Paint, Palette };
inline constexpr std::size_t kToolCount = 11;

// The gesture under way in the zoom pane: a tool's own drawing operation, the
// selection of a region, or nothing. Fill and Elastic are PAINT's and
// ELASTIC's in extended mode.
enum class Operation { None = -1, Dot, Line, Box, Circle, Copy, Fill, Elastic, RegionSelection = 100 };

// The zoom pane's magnification, in the order of its labels "x1", "x2", "x4".
enum class Zoom { X1, X2, X4 };

struct EditorState {
    Tool tool = Tool::Dot;
    Operation operation = Operation::None;
    int command = 0;          // highlighted command label; always EDIT
    int bank = 0;             // current bank; the source bank in the bank copy window
    int copyTargetBank = 0;   // target bank of the bank copy window; follows `bank`
    // Gesture in a bank copy pane: the button held (-1 none, 0 left, 1 right,
    // 2 middle) and the pane coordinates of its press.
    int heldButton = -1;
    int pressX = 0;
    int pressY = 0;
    int colorIndex = 0;       // colour within the chosen block, 0..15
    int paletteBase = 0;      // first colour of the chosen block, 0, 16, .., 240
    Zoom zoom = Zoom::X4;
    int zoomGrid = 1;
    int overviewGrid = 1;
    int anchorX = -6000;      // below -5000 counts as no anchor
    int anchorY = -6000;
    int anchorViewX = -6000;
    int anchorViewY = -6000;
    Tool previousTool = Tool::Dot;
    // Extended mode: PAINT, ROTATE, ELASTIC and PALETTE act (off as described).
    bool extended = false;
    // The region was chosen by a drag with ROTATE or ELASTIC in extended mode:
    // the zoom pane frames it, and a press inside it starts ELASTIC's stretch.
    bool regionMarked = false;
    bool stretching = false;  // the ELASTIC gesture under way drags out a target
    // The colours A and B picked on the palette strip for PALETTE (-1 none),
    // and which of them the next press picks.
    std::array<int, 2> paletteChoice{-1, -1};
    int nextPaletteChoice = 0;
    std::uint8_t* pickPixel = nullptr;
    std::unique_ptr<std::uint8_t[]> grabBuffer;  // COPY tool's last grab
    int undoCount = 0;
    std::uint8_t* canvas = nullptr;              // set by start-up
    Rect view{0, 0, 32, 32};
    Rect region{0, 0, 32, 32};
    std::array<int, 3> zoomScale{2, 4, 8};
    std::array<Rect, formats::kBankCount> bankRects{{{0, 0, 128, 128},
                                   {128, 0, 256, 128},
                                   {256, 0, 384, 128},
                                   {384, 0, 512, 128},
                                   {0, 128, 128, 256},
                                   {128, 128, 256, 256},
                                   {256, 128, 384, 256},
                                   {384, 128, 512, 256}}};
    int buttons = 0;          // bit 0 left, bit 1 right
    int blinkIndex = -1;
    int blinkTicks = 0;
    std::uint8_t trackSilent = 0;
    // Animated preview; the objects are owned by the preview module.
    platform::SurfaceLayer* directDraw = nullptr;
    platform::Surface* primarySurface = nullptr;
    platform::Surface* backBuffer = nullptr;
    platform::Clipper* clipper = nullptr;
    platform::Surface* spriteSurface = nullptr;
    platform::SurfacePalette* previewPalette = nullptr;
    platform::Surface* backgroundSurface = nullptr;
    int spriteY = 0;
    int spriteStep = 1;
    int scrollX = 0;
};

extern EditorState editor;

// The zoom pane's magnification now: 2, 4 or 8 screen pixels a bank pixel.
inline int ZoomScale()
{
    return editor.zoomScale[static_cast<std::size_t>(editor.zoom)];
}
