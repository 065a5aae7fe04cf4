#pragma once
// The real main window with helpers to reach the panes' cells, the tool and
// palette controls, and the canvas.

#include "MainWindowFixture.h"
#include "views/MainWindowParts.h"
#include "work/PictureCanvas.h"
#include "Printers.h"

#include <QPainter>

#include <vector>

class EditingWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().previewTimer.stop();
    }

    static int Scale() { return ZoomScale(); }

    // A point inside zoom-pane cell (vx, vy) at the current zoom.
    static QPoint Cell(int vx, int vy) { return {304 + Scale() * vx + Scale() / 2, 136 + Scale() * vy + Scale() / 2}; }
    // A point on overview-pane pixel of bank (qx, qy).
    static QPoint Overview(int qx, int qy) { return {8 + 2 * qx, 136 + 2 * qy}; }

    void Click(const QWidget* control) { pointer->click(Qt::LeftButton, At(control)); }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        pointer->press(button, from);
        pointer->move(to);
        pointer->release(button, to);
    }

    // Chooses palette colour 16 * block + index with the block labels and the strip.
    void ChooseColour(int block, int index)
    {
        Click(mainWindowParts.blockLabels[static_cast<std::size_t>(block)]);
        pointer->click(Qt::LeftButton, At(ui().paletteStrip, {4, 16 * index + 4}));
    }

    // What the window shows for palette index `index`, as 0xRRGGBB.
    static QRgb ScreenColour(int index)
    {
        const std::uint32_t bgr = ColorTable[static_cast<std::size_t>(index)];
        return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    }

    // Canvas coordinates of view cell (vx, vy) in the current bank.
    static QPoint CanvasOf(int vx, int vy)
    {
        const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
        return {bank.left + editor.view.left + vx, bank.top + editor.view.top + vy};
    }
    std::uint8_t& CellPixel(int vx, int vy)
    {
        const QPoint c = CanvasOf(vx, vy);
        return Pixel(c.x(), c.y());
    }

    static std::vector<std::uint8_t> Canvas() { return {editor.canvas, editor.canvas + kCanvasBytes}; }

    // Paints a marker straight on the window over the zoom pane; it stays
    // until the pane is repainted.
    void MarkZoomPane()
    {
        QPainter painter(&form().canvas());
        painter.fillRect(QRect(304, 136, 4, 4), QColor(0x12, 0x34, 0x56));
    }
    bool ZoomPaneMarked() { return WindowPixel({305, 137}) == 0x123456u; }
};
