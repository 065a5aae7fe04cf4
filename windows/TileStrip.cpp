/*
 * Shows an indexed image that the caller fills through pixels() and then colours with
 * ShowOwnPixels, which also asks for the repaint. Mark stores an inclusive cell range for
 * paintEvent to tint and frame. Left presses and drags go through pick, which only emits the cell
 * number and leaves the mark to the receiver.
 */
#include "windows/TileStrip.h"

#include "formats/BankSheet.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kAcross = 16;
constexpr int kTile = formats::kTileSide;

}  // namespace

TileStrip::TileStrip(int rows, QWidget* parent)
    : QWidget(parent), rows_(rows), image_(kAcross * kTile, rows * kTile, QImage::Format_Indexed8)
{
    image_.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    image_.fill(0);
    // One pixel of border on each side; painting and picking both shift by 1 for it.
    setFixedSize(image_.width() + 2, image_.height() + 2);
    setCursor(Qt::PointingHandCursor);
}

std::span<std::uint8_t> TileStrip::pixels()
{
    // 128 one-byte pixels a row: Qt pads rows to 4 bytes, so the rows lie back to back.
    return {image_.bits(), static_cast<std::size_t>(image_.sizeInBytes())};
}

void TileStrip::ShowOwnPixels(const QList<QRgb>& colours)
{
    if (image_.colorTable() != colours) image_.setColorTable(colours);
    // Pixels may have changed through the span, so a repaint is due even with the same colours.
    update();
}

void TileStrip::Mark(int first, int last)
{
    if (first == markFirst_ && last == markLast_) return;
    markFirst_ = first;
    markLast_ = last;
    update();
}

void TileStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().mid());
    painter.drawImage(1, 1, image_);
    // The initial mark 1..0 stays empty after clamping, so nothing is framed.
    const int first = std::max(markFirst_, 0);
    const int last = std::min(markLast_, cells() - 1);
    if (first > last) return;
    // The marked cells tinted, and a frame round the rows they take, in a
    // colour seen on grey and colour alike.
    for (int row = first / kAcross; row <= last / kAcross; ++row) {
        // Cells 14..33 tint 14-15 in row 0, all of row 1 and 0-1 in row 2.
        const int from = row == first / kAcross ? first % kAcross : 0;
        const int to = row == last / kAcross ? last % kAcross : kAcross - 1;
        painter.fillRect(1 + from * kTile, 1 + row * kTile, (to - from + 1) * kTile, kTile, QColor(255, 64, 64, 70));
    }
    const int top = first / kAcross, bottom = last / kAcross;
    const int left = top == bottom ? first % kAcross : 0;
    const int right = top == bottom ? last % kAcross : kAcross - 1;
    painter.setPen(QPen(QColor(255, 64, 64), 1));
    // A one-pixel pen draws one pixel beyond the given size, hence the -1.
    painter.drawRect(1 + left * kTile, 1 + top * kTile, (right - left + 1) * kTile - 1, (bottom - top + 1) * kTile - 1);
}

void TileStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) pick(event->position().toPoint());
}

void TileStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) pick(event->position().toPoint());
}

void TileStrip::pick(QPoint at)
{
    // A drag can leave the widget, so positions outside clamp to the edge cells.
    const int x = std::clamp((at.x() - 1) / kTile, 0, kAcross - 1);
    const int y = std::clamp((at.y() - 1) / kTile, 0, rows_ - 1);
    emit pickedCell(y * kAcross + x);
}
