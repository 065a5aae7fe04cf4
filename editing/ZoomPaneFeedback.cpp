/*
 * Draws into the form's canvas and then flushes the same rectangle to the window. Positions given
 * in view cells are first turned into window pixels through the zoom scale and the pane's
 * position. None of this alters the zoom buffer, so RestoreZoomPane can paint over the feedback
 * from it.
 */
#include "editing/ZoomPaneFeedback.h"

#include "platform/Form.h"
#include "platform/ImageControl.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "work/EditorState.h"

#include <QPainter>

namespace {

// Red sits in the lowest byte, so 0x00FF0000 gives pure blue.
QColor ColorOf(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF), static_cast<int>(bgr >> 16 & 0xFF));
}

// Fills window rectangle `rect` and shows it.
void FillOnWindow(const QRect& rect, const QColor& color)
{
    QPainter painter(&mainWindowParts.form->canvas());
    painter.fillRect(rect, color);
    // Painting is finished before the canvas is flushed.
    painter.end();
    mainWindowParts.form->flush(rect);
}

// Window rectangle of the view cells from (left, top) up to (right, bottom).
QRect ZoomCellsOnWindow(int left, int top, int right, int bottom)
{
    const int s = ZoomScale();
    const QPoint pane = mainWindowParts.zoomPane->pos();
    // QRect built from two points includes both corners, hence the -1. At scale 4, cell 2 covers
    // offsets 8 to 11.
    return QRect(QPoint(pane.x() + s * left, pane.y() + s * top),
                 QPoint(pane.x() + s * right - 1, pane.y() + s * bottom - 1));
}

}  // namespace

void FillZoomCell(int vx, int vy, std::uint32_t colour)
{
    FillOnWindow(ZoomCellsOnWindow(vx, vy, vx + 1, vy + 1), ColorOf(colour));
}

void FillZoomCells(const Rect& cells, std::uint32_t colour)
{
    FillOnWindow(ZoomCellsOnWindow(cells.left, cells.top, cells.right, cells.bottom), ColorOf(colour));
}

void RestoreZoomPane()
{
    const QRect place(mainWindowParts.zoomPane->pos(), QSize(kPaneSide, kPaneSide));
    QPainter painter(&mainWindowParts.form->canvas());
    painter.drawImage(place.topLeft(), mainWindowParts.zoomBuffer->picture());
    painter.end();
    mainWindowParts.form->flush(place);
}

void FrameWindowRect(const Rect& rect, std::uint32_t colour)
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // The right and bottom edges are excluded in `rect` but included in a QRect.
    const QRect r(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    const QColor color = ColorOf(colour);
    QPainter painter(&mainWindowParts.form->canvas());
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
    painter.end();
    mainWindowParts.form->flush(r);
}
