/*
 * Paints the two panes that show the current bank and colours the label rows. Each render blits
 * canvas pixels into an off-screen image, draws its frame, grid or marked region over them, and
 * then copies the finished image to the window. Bank, view, zoom and grid switches come from the
 * shared editor state, so set that before asking for a repaint. The controls in mainWindowParts
 * are used without a check and must be filled in first.
 */
#include "views/Panes.h"

#include "formats/BankSheet.h"

#include "platform/ClickLabel.h"
#include "platform/Form.h"
#include "platform/ImageControl.h"
#include "views/BlitPicture.h"
#include "views/GridLines.h"
#include "views/MainWindowParts.h"
#include "work/BankRows.h"
#include "work/EditorState.h"

#include <QPainter>

namespace {

const QColor kClWhite(0xFF, 0xFF, 0xFF);
const QColor kClSilver(0xC0, 0xC0, 0xC0);
const QColor kClRed(0xFF, 0x00, 0x00);
const QColor kClBlack(0x00, 0x00, 0x00);
const QColor kClGreen(0x00, 0x80, 0x00);

// Copies an off-screen pane image onto the main window at the place of `marker`.
void CopyPaneToWindow(platform::ImageControl* pane, const platform::ImageControl* marker)
{
    // The marker control only supplies the position; the size is always that of a pane.
    const QRect place(marker->pos(), QSize(kPaneSide, kPaneSide));
    QPainter painter(&mainWindowParts.form->canvas());
    painter.drawImage(place.topLeft(), pane->picture());
    painter.end();
    mainWindowParts.form->flush(place);
}

template <std::size_t N>
void ColourFonts(const std::array<platform::ClickLabel*, N>& labels, int current, const QColor& on,
                 const QColor& off)
{
    // A current value that matches no index leaves the whole row in the off colour.
    for (std::size_t i = 0; i < N; ++i) labels[i]->setFontColor(static_cast<int>(i) == current ? on : off);
}

}  // namespace

void RepaintPanes()
{
    RenderOverviewPane();
    RenderZoomPane();
}

void RenderOverviewPane()
{
    QImage& image = mainWindowParts.overviewBuffer->picture();
    const ShownRow row = ShownBankRow(editor.bank);
    BlitPicture(image, {0, 0, kPaneSide, kPaneSide}, editor.bankRects[static_cast<std::size_t>(editor.bank)], row.base,
                row.colours);
    // The blit has just repainted the whole buffer, which also wiped the frame of the previous
    // view.
    DrawViewFrame();
    if (editor.overviewGrid != 0) DrawBankGrid(image);
    CopyPaneToWindow(mainWindowParts.overviewBuffer, mainWindowParts.overviewPane);
}

void RenderZoomPane()
{
    const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
    const Rect& view = editor.view;
    const ShownRow row = ShownBankRow(editor.bank);
    // The view is relative to its bank, so the bank's corner on the canvas is added to every side.
    BlitPicture(mainWindowParts.zoomBuffer->picture(), {0, 0, kPaneSide, kPaneSide},
                {bank.left + view.left, bank.top + view.top, bank.left + view.right, bank.top + view.bottom}, row.base,
                row.colours);
    DrawZoomGrid();
    if (editor.regionMarked) DrawMarkedRegion();
    CopyPaneToWindow(mainWindowParts.zoomBuffer, mainWindowParts.zoomPane);
}

void DrawMarkedRegion()
{
    QImage& image = mainWindowParts.zoomBuffer->picture();
    const int s = ZoomScale();
    const Rect& view = editor.view;
    const Rect& r = editor.region;
    // QRect's second corner is inclusive, hence the - 1: at scale 8, columns 2 up to 5 of the view
    // cover pane pixels 16..39. Clipping keeps setPixel inside the image, and a region that runs
    // out of view gets its side drawn along the pane's edge.
    const QRect frame = QRect(QPoint(s * (r.left - view.left), s * (r.top - view.top)),
                              QPoint(s * (r.right - view.left) - 1, s * (r.bottom - view.top) - 1))
                            .intersected(image.rect());
    if (frame.isEmpty()) return;
    // Dashes of black and white, seen on pixels of any colour.
    const auto dash = [&](int x, int y) { image.setPixel(x, y, ((x + y) / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u); };
    // The dash colour depends only on x + y, so corners visited twice get the same colour.
    for (int x = frame.left(); x <= frame.right(); ++x) {
        dash(x, frame.top());
        dash(x, frame.bottom());
    }
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        dash(frame.left(), y);
        dash(frame.right(), y);
    }
}

void DrawViewFrame()
{
    QImage& image = mainWindowParts.overviewBuffer->picture();
    // The overview shows the bank at twice its size. A view from 0 to 32 is outlined on pixels 0
    // and 63.
    const int left = 2 * editor.view.left;
    const int top = 2 * editor.view.top;
    const int right = 2 * editor.view.right - 1;
    const int bottom = 2 * editor.view.bottom - 1;
    // Each side includes its start and excludes its end, so the four sides
    // make the one-pixel outline of the area the view covers.
    DrawHorizontalLine(image, top, left, right, PenStyle::Solid);
    DrawVerticalLine(image, right, top, bottom, PenStyle::Solid);
    // Shifted by one so that each corner belongs to exactly one side; this one takes the bottom
    // right.
    DrawHorizontalLine(image, bottom, left + 1, right + 1, PenStyle::Solid);
    DrawVerticalLine(image, left, top + 1, bottom + 1, PenStyle::Solid);
}

void DrawBankGrid(QImage& image)
{
    // A tile is 16 pixels wide here. Starting at 16 leaves the pane's edge free, and 128 is tile
    // 8, the solid middle line.
    for (int o = 16; o < kPaneSide; o += 16) DrawVerticalLine(image, o, 0, kPaneSide, GridStyleForTile(o / 16));
    for (int o = 16; o < kPaneSide; o += 16) DrawHorizontalLine(image, o, 0, kPaneSide, GridStyleForTile(o / 16));
}

void DrawZoomGrid()
{
    if (editor.zoomGrid == 0) return;
    QImage& image = mainWindowParts.zoomBuffer->picture();
    const int s = ZoomScale();
    const Rect& view = editor.view;
    // The first tile boundary at or right of (below) the view's edge.
    constexpr int tile = formats::kTileSide;
    // With 8-pixel tiles, scale 8 and view.left = 5, the first line is at x = 24 with i = 1. If
    // the view starts on a boundary, the line is at x = 0. The index counts from the bank's edge,
    // so line styles stay with their tiles as the view moves.
    for (int x = s * ((tile - view.left % tile) % tile), i = (view.left + tile - 1) / tile; x < kPaneSide;
         x += tile * s, ++i)
        DrawVerticalLine(image, x, 0, kPaneSide, GridStyleForTile(i));
    for (int y = s * ((tile - view.top % tile) % tile), j = (view.top + tile - 1) / tile; y < kPaneSide;
         y += tile * s, ++j)
        DrawHorizontalLine(image, y, 0, kPaneSide, GridStyleForTile(j));
    if (editor.zoom != Zoom::X4) return;
    // At the highest zoom a white dot marks the top-left corner of every pixel
    // that no grid line passes.
    for (int y = 8; y < kPaneSide; y += 8) {
        // One bank pixel is 8 pane pixels here. Rows on a tile boundary already carry a grid line,
        // whose gaps must stay open.
        if ((view.top + y / 8) % 8 == 0) continue;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 8; x < kPaneSide; x += 8) {
            if ((view.left + x / 8) % 8 != 0) row[x] = 0xFFFFFFFF;
        }
    }
}

void FitRectIntoBank(Rect& rect)
{
    // Both edges move by the same amount: -3..29 becomes 0..32.
    if (rect.left < 0) {
        rect.right -= rect.left;
        rect.left = 0;
    }
    if (rect.top < 0) {
        rect.bottom -= rect.top;
        rect.top = 0;
    }
    // Likewise 110..142 becomes 96..128. A side longer than 128 cannot fit and would end with a
    // negative start, so callers must pass smaller rectangles.
    if (rect.right > 128) {
        rect.left -= rect.right - 128;
        rect.right = 128;
    }
    if (rect.bottom > 128) {
        rect.top -= rect.bottom - 128;
        rect.bottom = 128;
    }
}

void HighlightZoom()
{
    // The zoom's enum value is the label's index, so the labels must stand in the enum's order.
    for (std::size_t i = 0; i < mainWindowParts.zoomLabels.size(); ++i)
        mainWindowParts.zoomLabels[i]->setBackColor(i == static_cast<std::size_t>(editor.zoom) ? kClWhite : kClSilver);
}

void HighlightTool()
{
    // The tool's enum value likewise picks its label.
    ColourFonts(mainWindowParts.toolLabels, static_cast<int>(editor.tool), kClRed, kClBlack);
}

void HighlightCommand()
{
    ColourFonts(mainWindowParts.commandLabels, editor.command, kClWhite, kClBlack);
}

void HighlightBank()
{
    ColourFonts(mainWindowParts.bankLabels, editor.bank, kClGreen, kClBlack);
}
