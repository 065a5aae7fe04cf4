#pragma once
// A column of tiles 16 across, shown at one pixel a pixel: the open-tiles
// window's overview of the whole file and its close view of the tiles around
// the preview's place. Marked tiles are framed; a press or a drag on a tile
// says which, so the window can move its offset there.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <span>

class TileStrip : public QWidget {
    Q_OBJECT

public:
    TileStrip(int rows, QWidget* parent = nullptr);

    int rows() const { return rows_; }
    int cells() const { return 16 * rows_; }
    // The strip's own pixels (128 bytes a row), to decode into in place,
    // then shown in `colours` by ShowOwnPixels.
    std::span<std::uint8_t> pixels();
    void ShowOwnPixels(const QList<QRgb>& colours);
    // Frames cells first..last (inclusive); none when first > last.
    void Mark(int first, int last);
    const QImage& image() const { return image_; }

signals:
    void pickedCell(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(QPoint at);

    int rows_;
    QImage image_;
    int markFirst_ = 1;
    int markLast_ = 0;
};
