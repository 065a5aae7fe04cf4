// The pointer state machine over the two panes of the main window: press,
// move and release of the left and right buttons, kept in editor.buttons,
// editor.operation and the anchors. All positions are window client
// coordinates.

#include "editing/Editing.h"

#include "editing/CanvasCommit.h"
#include "editing/DrawingPrimitives.h"
#include "editing/ExtendedTools.h"
#include "editing/FloodFill.h"
#include "editing/GrabBlock.h"
#include "editing/RegionTransforms.h"
#include "editing/Shapes.h"
#include "editing/ToolTable.h"
#include "editing/UndoLog.h"
#include "editing/ZoomPaneFeedback.h"
#include "palette/Palette.h"
#include "platform/ImageControl.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"

#include <QLabel>
#include <QString>

#include <algorithm>

namespace {

constexpr int kLeftHeld = 1;
constexpr int kRightHeld = 2;
constexpr int kNoAnchor = -6000;
constexpr int kAnchorUnsetBelow = -5000;
constexpr std::uint32_t kFrameWhite = 0x00FFFFFF;

const Rect& CurrentBank()
{
    return editor.bankRects[static_cast<std::size_t>(editor.bank)];
}

// The division truncates toward zero, so a position less than one cell left
// of or above the pane still maps to column or row 0.
ZoomPoint MapZoomPane(int x, int y)
{
    const int s = ZoomScale();
    const int px = x - mainWindowParts.zoomPane->x();
    const int py = y - mainWindowParts.zoomPane->y();
    ZoomPoint p{};
    p.inside = PointInRect({0, 0, kPaneSide, kPaneSide}, px, py);
    p.vx = px / s;
    p.vy = py / s;
    p.bx = p.vx + editor.view.left;
    p.by = p.vy + editor.view.top;
    p.cx = p.bx + CurrentBank().left;
    p.cy = p.by + CurrentBank().top;
    return p;
}

bool LeftHeld()
{
    return (editor.buttons & kLeftHeld) != 0;
}

QString Readout(bool inside, int value)
{
    return inside ? TwoHexDigits(value) : QStringLiteral("--");
}

// Centres the view on overview pixel (qx, qy) as far as the bank's edges allow.
void CentreViewOn(int qx, int qy)
{
    const int size = ZoomViewSide();
    Rect& view = editor.view;
    view.left = qx - size / 2;
    view.top = qy - size / 2;
    view.right = view.left + size;
    view.bottom = view.top + size;
    FitRectIntoBank(view);
    editor.region = view;
    UnmarkRegion();
    ShowToolPanelsAnew();
    RepaintPanes();
}

ToolRow ActingRowNow()
{
    return ActingRow(editor.tool, editor.extended);
}

// The white frame of bank rectangle `cells` (right and bottom excluded) over
// the zoom pane, cut to the pane.
void FrameBankCells(const Rect& cells)
{
    const int s = ZoomScale();
    const int left = mainWindowParts.zoomPane->x();
    const int top = mainWindowParts.zoomPane->y();
    const Rect& view = editor.view;
    FrameWindowRect({std::max(left + s * (cells.left - view.left), left), std::max(top + s * (cells.top - view.top), top),
                     std::min(left + s * (cells.right - view.left), left + kPaneSide),
                     std::min(top + s * (cells.bottom - view.top), top + kPaneSide)},
                    kFrameWhite);
}

// ELASTIC's target: the bank cells from the press to the pointer, as a
// selection takes them. It may reach past the bank's edges (the pointer
// dragged beyond the pane): the stretch keeps its scale and writes the part
// inside the bank.
Rect StretchTarget(const ZoomPoint& p)
{
    const int ax = editor.anchorViewX + editor.view.left;
    const int ay = editor.anchorViewY + editor.view.top;
    return {std::min(ax, p.bx), std::min(ay, p.by), std::max(ax, p.bx), std::max(ay, p.by)};
}

void PickColour(std::uint8_t value)
{
    editor.paletteBase = value & 0xF0;
    editor.colorIndex = value & 0x0F;
    HighlightPaletteBlock();
    SyncTrackBars();
    PaintPaletteStrip();
}

}  // namespace

namespace gestures {

// The white frame from the top-left corner of the anchor cell to that of the
// pointer cell: it encloses the cells that the release will put into region.
void ShowSelectionFrame(const ZoomPoint& p)
{
    RestoreZoomPane();
    const int s = ZoomScale();
    const int left = mainWindowParts.zoomPane->x();
    const int top = mainWindowParts.zoomPane->y();
    const int ax = left + s * editor.anchorViewX;
    const int ay = top + s * editor.anchorViewY;
    const int bx = left + s * p.vx;
    const int by = top + s * p.vy;
    FrameWindowRect({std::max(std::min(ax, bx), left), std::max(std::min(ay, by), top),
                     std::min(std::max(ax, bx), left + kPaneSide), std::min(std::max(ay, by), top + kPaneSide)},
                    kFrameWhite);
}

// The cells between the anchor and the release point, both clamped to the
// view with its right and bottom edges included, become the region.
void SelectRegion(const ZoomPoint& p)
{
    const Rect& view = editor.view;
    const int bx = std::clamp(p.bx, view.left, view.right);
    const int by = std::clamp(p.by, view.top, view.bottom);
    // The anchor comes from a press in the zoom pane and lies in the view,
    // except after a right click with COPY and a left press elsewhere, when it
    // is left over from an earlier press, perhaps at another zoom or never
    // made. Clamped like the release point, the region stays in the view.
    const int ax = std::clamp(editor.anchorViewX + view.left, view.left, view.right);
    const int ay = std::clamp(editor.anchorViewY + view.top, view.top, view.bottom);
    editor.region = {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    editor.regionMarked = ActingRowNow().marksRegion && RegionHasPixels();
    ShowToolPanelsAnew();
}

// COPY: a click within the pressed cell stamps the last grab there, cut off at
// the view's right and bottom edges; a drag grabs the selected region.
void FinishCopy(const ZoomPoint& p)
{
    SelectRegion(p);
    if (p.cx == editor.anchorX && p.cy == editor.anchorY) {
        StampBlock(editor.anchorX, editor.anchorY, CurrentBank().left + editor.view.right,
                   CurrentBank().top + editor.view.bottom, editor.canvas);
    } else {
        GrabRegion();
    }
}

void DrawDotSegment(const ZoomPoint& p)
{
    // DOT commits a segment from the last point to this one on every move.
    if (editor.anchorX < kAnchorUnsetBelow) editor.anchorX = p.cx;
    if (editor.anchorY < kAnchorUnsetBelow) editor.anchorY = p.cy;
    DrawLine(p.cx, p.cy, editor.canvas);
    editor.anchorX = p.cx;
    editor.anchorY = p.cy;
}

// LINE, BOX and CIRCLE show the shape over the zoom pane while dragging and
// draw it into the canvas on release.
void ShowLine(const ZoomPoint& p)
{
    RestoreZoomPane();
    DrawLine(p.cx, p.cy, nullptr);
}

void ShowBox(const ZoomPoint& p)
{
    RestoreZoomPane();
    DrawBox(p.cx, p.cy, nullptr);
}

void ShowCircle(const ZoomPoint& p)
{
    RestoreZoomPane();
    DrawCircle(p.cx, p.cy, nullptr);
}

void CommitLine(const ZoomPoint& p)
{
    DrawLine(p.cx, p.cy, editor.canvas);
}

void CommitBox(const ZoomPoint& p)
{
    DrawBox(p.cx, p.cy, editor.canvas);
}

void CommitCircle(const ZoomPoint& p)
{
    DrawCircle(p.cx, p.cy, editor.canvas);
}

void ShowCopyFrame(const ZoomPoint& p)
{
    // A COPY started by a right click shows no frame until there is a grab.
    if ((editor.buttons & kRightHeld) != 0 && !editor.grabBuffer) return;
    ShowSelectionFrame(p);
}

void Nothing(const ZoomPoint&) {}

// PAINT: the press fills the pressed pixel's area of its value in the bank.
void FillArea(const ZoomPoint& p)
{
    if (!p.inside) return;
    FloodFill(editor.canvas, kCanvasSide, CurrentBank(), p.cx, p.cy, DrawingValue(), &LogPixel);
}

// ELASTIC: a press inside the marked region drags out the rectangle it is
// stretched into; any other press selects a region.
void StartElastic(const ZoomPoint& p)
{
    editor.stretching = editor.regionMarked && editor.region.contains(p.bx, p.by);
}

void DragElastic(const ZoomPoint& p)
{
    if (!editor.stretching) {
        ShowSelectionFrame(p);
        return;
    }
    RestoreZoomPane();
    const Rect target = StretchTarget(p);
    FrameBankCells({std::max(target.left, 0), std::max(target.top, 0), std::min(target.right, kBankSide),
                    std::min(target.bottom, kBankSide)});
}

// The stretch goes through the drawing log, so UNDO takes it back; the
// region is then no longer marked, and the next press selects anew.
void FinishElastic(const ZoomPoint& p)
{
    if (!editor.stretching) {
        SelectRegion(p);
        return;
    }
    editor.stretching = false;
    const Rect target = StretchTarget(p);
    if (target.width() <= 0 || target.height() <= 0 || !RegionHasPixels()) return;
    editor.undoCount = 0;
    StretchPixels(editor.canvas, kCanvasSide, CurrentBankCellsInCanvas(editor.region), CurrentBankCellsInCanvas(target),
                  CurrentBank(), &LogPixel);
    UnmarkRegion();
}

}  // namespace gestures

void PointerDown(MouseButton button, int x, int y)
{
    if (!editor.canvas) return;  // start-up failed; the program is ending
    if (button == MouseButton::Left) editor.buttons |= kLeftHeld;
    if (button == MouseButton::Right) editor.buttons |= kRightHeld;
    const ZoomPoint p = MapZoomPane(x, y);
    if (button == MouseButton::Right && editor.operation == Operation::None && p.inside) {
        editor.pickPixel = &CanvasPixel(editor.canvas, p.cx, p.cy);
        editor.operation = ActingRowNow().rightPress;
    }
    if (button == MouseButton::Left && p.inside) {
        editor.anchorViewX = p.vx;
        editor.anchorViewY = p.vy;
        editor.anchorX = p.cx;
        editor.anchorY = p.cy;
        // A tool's own drawing operation starts a new undoable operation;
        // ELASTIC's stretch starts it on release.
        const ToolRow row = ActingRowNow();
        editor.operation = row.leftPress;
        if (editor.operation != Operation::RegionSelection && editor.operation != Operation::Elastic &&
            editor.operation != Operation::None)
            editor.undoCount = 0;
        row.press(p);
    }
    PointerMove(x, y);
}

void PointerMove(int x, int y)
{
    if (!editor.canvas) return;
    const ZoomPoint p = MapZoomPane(x, y);
    mainWindowParts.pointerX->setText(Readout(p.inside, p.bx));
    mainWindowParts.pointerY->setText(Readout(p.inside, p.by));
    // While a button is held the colour read-out keeps its text.
    if (editor.buttons == 0)
        mainWindowParts.pixelValue->setText(p.inside ? TwoHexDigits(CanvasPixel(editor.canvas, p.cx, p.cy)) : QStringLiteral("--"));

    const int overviewX = x - mainWindowParts.overviewPane->x();
    const int overviewY = y - mainWindowParts.overviewPane->y();
    if (editor.operation == Operation::None && LeftHeld() && PointInRect({0, 0, kPaneSide, kPaneSide}, overviewX, overviewY))
        CentreViewOn(overviewX / 2, overviewY / 2);

    if (!LeftHeld()) return;
    if (const ToolRow* row = RowOfGesture(editor.operation)) row->drag(p);
}

void PointerUp(MouseButton button, int x, int y)
{
    if (!editor.canvas) return;
    if (button == MouseButton::Left) editor.buttons &= ~kLeftHeld;
    if (button == MouseButton::Right) editor.buttons &= ~kRightHeld;
    const ZoomPoint p = MapZoomPane(x, y);

    if (button == MouseButton::Left) {
        if (p.inside) RepaintPanes();
        if (editor.operation != Operation::None) {
            if (const ToolRow* row = RowOfGesture(editor.operation)) row->release(p);
            RepaintPanes();
        }
        editor.anchorX = kNoAnchor;
        editor.anchorY = kNoAnchor;
        editor.operation = Operation::None;
    }

    if (button == MouseButton::Right) {
        if (p.inside) {
            // A right click with COPY picks no colour.
            if (editor.operation == Operation::Copy) editor.pickPixel = nullptr;
            // Press and release on the same canvas pixel pick its value.
            if (&CanvasPixel(editor.canvas, p.cx, p.cy) == editor.pickPixel) PickColour(*editor.pickPixel);
        }
        editor.pickPixel = nullptr;
    }
}
