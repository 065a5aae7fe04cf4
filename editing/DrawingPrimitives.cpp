#include "editing/DrawingPrimitives.h"

#include "editing/CanvasCommit.h"
#include "editing/Shapes.h"
#include "editing/ZoomPaneFeedback.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace {

// What every pixel of one primitive call is drawn with.
struct Pen {
    ClipWindow clip;
    std::uint8_t value;
    std::uint32_t colour;
    std::uint8_t* target;
};

Pen CurrentPen(std::uint8_t* target)
{
    // The colour shown is the chosen entry's, which a bank in a palette row
    // stores as its place in the row.
    return {ViewClipWindow(), DrawingValue(), ColorTable[static_cast<std::size_t>(editor.paletteBase + editor.colorIndex)],
            target};
}

// Paints the pixel's cell if it is drawable and, with a target, commits it.
void Plot(const Pen& pen, int x, int y)
{
    if (!pen.clip.drawable(x, y)) return;
    FillZoomCell(x - pen.clip.ox, y - pen.clip.oy, pen.colour);
    if (pen.target) CommitPixel(pen.target, x, y, pen.value);
}

}  // namespace

void PlotPoint(int x, int y, std::uint8_t* target)
{
    Plot(CurrentPen(target), x, y);
}

void DrawLine(int x, int y, std::uint8_t* target)
{
    const Pen pen = CurrentPen(target);
    TraceLine(editor.anchorX, editor.anchorY, x, y, [&pen](int px, int py) { Plot(pen, px, py); });
}

void DrawBox(int x, int y, std::uint8_t* target)
{
    const Pen pen = CurrentPen(target);
    const ClipWindow& clip = pen.clip;
    Span columns = BoxSpan(editor.anchorX, x);
    Span rows = BoxSpan(editor.anchorY, y);
    columns = {std::max(columns.first, clip.ox), std::min(columns.last, clip.ox + clip.vw - 1)};
    rows = {std::max(rows.first, clip.oy), std::min(rows.last, clip.oy + clip.vh - 1)};
    if (columns.first > columns.last || rows.first > rows.last) return;
    // The whole box is painted as one rectangle.
    FillZoomCells({columns.first - clip.ox, rows.first - clip.oy, columns.last + 1 - clip.ox, rows.last + 1 - clip.oy},
                  pen.colour);
    if (!target) return;
    for (int row = rows.first; row <= rows.last; ++row) {
        for (int column = columns.first; column <= columns.last; ++column) CommitPixel(target, column, row, pen.value);
    }
}

void DrawCircle(int x, int y, std::uint8_t* target)
{
    const Pen pen = CurrentPen(target);
    TraceEllipse(editor.anchorX, editor.anchorY, std::abs(editor.anchorX - x), std::abs(editor.anchorY - y),
                 [&pen](int px, int py) { Plot(pen, px, py); });
}
