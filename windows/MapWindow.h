#pragma once
// The map window of extended mode: the work's map (work/WorkMap.h) drawn from
// the banks of the canvas in the palette's colours, a picker of one bank's
// tiles, and a brush of tile, palette row and flips that the left button
// places in the cells it passes (one step of the history a drag) and the
// right button takes from a cell. The map's size, format and first bank are
// set in a row of fields. The window follows edits of the banks and the
// palette made elsewhere as they happen.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "formats/MapFormats.h"

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

// What the left button places: a map tile number, a palette row and flips.
struct MapBrush {
    int tile = 0;
    int row = 0;
    bool hflip = false;
    bool vflip = false;

    bool operator==(const MapBrush&) const = default;
};

// A picture of cells magnified, with an optional 8x8 grid; tells which cell
// the pointer presses, drags over and leaves.
class MapCellView : public QWidget {
    Q_OBJECT

public:
    explicit MapCellView(QWidget* parent = nullptr);
    // The picture, `columns` x `rows` cells of 8x8 pixels.
    void Show(const QImage& picture);
    void setZoom(int scale);
    int zoom() const { return zoom_; }
    void setGrid(bool shown);
    // A cell to outline (-1 for none).
    void setMarked(int cell);
    // Cells framed as selected (empty for none).
    void setSelection(const QRect& cells);
    const QImage& picture() const { return picture_; }
    // The cell at a point of the widget, or (-1, -1) outside the picture.
    QPoint cellAt(QPoint at) const;

signals:
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint cell);
    void dragged(QPoint cell);
    void released(Qt::MouseButton button);
    void pointedAt(QPoint cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
    int zoom_ = 2;
    bool grid_ = false;
    int marked_ = -1;
    QRect selection_;
};

class MapWindow : public QWidget {
    Q_OBJECT

public:
    explicit MapWindow(QWidget* parent = nullptr);
    ~MapWindow() override;
    QSize sizeHint() const override;

    const MapBrush& brush() const { return brush_; }
    void setBrush(const MapBrush& brush);
    // Draws the map and the picker anew when the work or the palette changed
    // since they were last drawn (forced: whatever changed).
    void refresh(bool forced = false);

    MapCellView* view;     // the map
    QScrollArea* viewScroll;
    MapCellView* picker;   // 16x16 tiles of one bank, drawn as the brush draws
    QComboBox* zoomBox;    // x1, x2, x4
    QCheckBox* gridBox;
    QSpinBox* bankBox;
    QRect selection() const { return selection_; }     // the picker's bank
    QLabel* pointerLabel;  // the cell under the pointer
    QLabel* brushLabel;
    QLabel* statusLabel;   // why a cell or a size was refused
    QSpinBox* widthBox;
    QSpinBox* heightBox;
    QComboBox* formatBox;
    QSpinBox* firstBankBox;
    QPushButton* applyButton;

protected:
    // H, V flip the brush; 0-9, A-F, PageUp, PageDown choose its row;
    // Escape closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void mapPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint cell);
    // Ctrl+C keeps the selected cells; Ctrl+V puts them with their top-left
    // at the cell under the pointer.
    void copySelection();
    void pasteAtPointer();
    void mapDragged(QPoint cell);
    void mapReleased(Qt::MouseButton button);
    void place(QPoint cell);
    void showPointed(QPoint cell);
    void pickerPressed(Qt::MouseButton button, QPoint cell);
    void setBrushRow(int row);
    void showBrush();
    void showMapFields();
    void applySize();
    // The map and the picker as palette indices turned into colours.
    QImage renderedMap() const;
    QImage renderedPicker() const;

    MapBrush brush_;
    bool placing_ = false;  // the left button is held in the map
    QPoint lastPlaced_{-1, -1};  // the cell the drag was last in
    bool selecting_ = false;     // Shift and the left button are held in the map
    QPoint selectionStart_;
    QRect selection_;            // in cells
    QPoint pointed_{-1, -1};     // the cell under the pointer
    std::vector<formats::MapCell> copied_;
    QSize copiedSize_;
    QTimer followTimer_;    // looks for edits made elsewhere
    std::vector<std::uint8_t> seenIndices_;  // the map's indices last drawn
    std::vector<std::uint32_t> seenColours_;
    QImage seenPicker_;
    int seenWidth_ = -1, seenHeight_ = -1, seenFormat_ = -1, seenFirstBank_ = -1;
};

// The one map window, made on first use over the main window.
MapWindow& TheMapWindow();
// Shows it beside the main window (Ctrl+Shift+M, the MAP label).
void ShowMapWindow();
// Hides it when there is one (extended mode turned off).
void HideMapWindow();
