/*
 * Shows and edits the tile map in workMap, drawn from the banks on the editor's canvas in the
 * current palette. MapCellView is a zoomed picture that turns mouse positions into cells and emits
 * them as signals; MapWindow uses one as the map and one as the tile picker, joined by the brush.
 * Edits write straight to workMap.cells and then call refresh, which, unless forced, redraws only
 * what differs from the last drawing. A timer calls refresh as well while the window is shown. A
 * placing drag holds bit 0 of editor.buttons from press to release.
 */
#include "windows/MapWindow.h"

#include "formats/BankSheet.h"
#include "formats/MapFormats.h"
#include "formats/MapRender.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "views/MainWindowParts.h"
#include "windows/OpenTilesWindow.h"
#include "windows/WindowHistory.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "work/WorkMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Pixels each way of one cell before zooming.
constexpr int kCellSide = 8;
constexpr int kPickerSide = 16;  // tiles each way of a bank

// Values of a format with one row show as they are; otherwise a row holds
// the format's colours.
int ColoursOfRow(formats::MapFormat format)
{
    const formats::MapFormatInfo& info = formats::MapFormatOf(format);
    return info.rows == 1 ? 256 : info.colours;
}

// Cells drawn from the canvas's banks as palette indices, then in the
// palette's colours.
std::vector<std::uint8_t> RenderIndices(std::span<const formats::MapCell> cells, int width, int height, int firstBank,
                                        int colours)
{
    // One byte for each pixel, row after row: a map of 32 by 32 cells takes 256 * 256 = 65536
    // bytes.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * kCellSide * height * kCellSide);
    // The pointers start as null and stay so when there is no canvas.
    std::array<const std::uint8_t*, formats::kBankCount> banks{};
    if (editor.canvas)
        for (std::size_t b = 0; b < banks.size(); ++b)
            banks[b] = &CanvasPixel(editor.canvas, editor.bankRects[b].left, editor.bankRects[b].top);
    formats::RenderMap(cells, width, height, formats::MapRenderBanks{banks, kCanvasSide}, firstBank, colours, out.data(),
                       width * kCellSide);
    return out;
}

// Width and height are in pixels here, not cells, and `indices` must hold width * height entries.
QImage ToImage(const std::vector<std::uint8_t>& indices, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* from = indices.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // ColorTable has red in the lowest byte, then green, then blue, while QRgb has blue
            // lowest, so the channels are repacked: 0x0000FF becomes pure red.
            const std::uint32_t c = ColorTable[from[x]];
            line[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        }
    }
    return image;
}

std::vector<std::uint32_t> PaletteNow()
{
    // A copy, so that refresh can compare it with the colours of a later moment.
    return {ColorTable.begin(), ColorTable.begin() + 256};
}

// "tile 012 row 1 H-": the tile in hexadecimal, the row, the flips.
QString CellText(int tile, int row, bool hflip, bool vflip)
{
    return QStringLiteral("tile %1 row %2 %3%4")
        .arg(QString::number(tile, 16).rightJustified(3, QLatin1Char('0')).toUpper())
        .arg(QString::number(row, 16).toUpper())
        .arg(hflip ? QLatin1Char('H') : QLatin1Char('-'))
        .arg(vflip ? QLatin1Char('V') : QLatin1Char('-'));
}

}  // namespace

// ---- The cell view.

MapCellView::MapCellView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and pointedAt could not follow
    // a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void MapCellView::Show(const QImage& picture)
{
    const bool resized = picture.size() != picture_.size();
    picture_ = picture;
    // The scroll area scrolls over this fixed size, which depends on the picture's size and the
    // zoom; a change of zoom is handled in setZoom.
    if (resized) setFixedSize(picture_.size() * zoom_);
    update();
}

void MapCellView::setZoom(int scale)
{
    // The lower limit of 1 keeps the side of a cell above zero, and cellAt divides by it.
    zoom_ = std::clamp(scale, 1, 8);
    setFixedSize(picture_.size() * zoom_);
    update();
}

void MapCellView::setGrid(bool shown)
{
    grid_ = shown;
    update();
}

void MapCellView::setMarked(int cell)
{
    // refresh sets the mark on every timer tick, so an unchanged mark must not cause a repaint.
    if (cell == marked_) return;
    marked_ = cell;
    update();
}

void MapCellView::setSelection(const QRect& cells)
{
    selection_ = cells;
    update();
}

QPoint MapCellView::cellAt(QPoint at) const
{
    const int side = kCellSide * zoom_;
    // The limits are tested before dividing, because integer division rounds towards zero and
    // would count x = -5 as column 0. Outside the picture both coordinates are -1, so callers need
    // to test only x. At zoom 2 a cell is 16 pixels wide and the point (37, 20) is cell (2, 1).
    if (at.x() < 0 || at.y() < 0 || at.x() >= picture_.width() * zoom_ || at.y() >= picture_.height() * zoom_)
        return {-1, -1};
    return {at.x() / side, at.y() / side};
}

void MapCellView::paintEvent(QPaintEvent*)
{
    platform::RunReportedPassive([this] {
        QPainter painter(this);
        painter.drawImage(QRect(QPoint(0, 0), picture_.size() * zoom_), picture_);
        const int side = kCellSide * zoom_;
        if (grid_) {
            painter.setPen(QColor(128, 128, 128));
            for (int x = side; x < width(); x += side) painter.drawLine(x, 0, x, height() - 1);
            for (int y = side; y < height(); y += side) painter.drawLine(0, y, width() - 1, y);
        }
        if (!selection_.isEmpty()) {
            painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
            // With a one-pixel pen drawRect covers one pixel more than the width and height given,
            // so the -1 keeps the outline inside the last selected cell.
            painter.drawRect(selection_.x() * side, selection_.y() * side, selection_.width() * side - 1,
                             selection_.height() * side - 1);
        }
        // The mark counts cells row by row: in the picker, with its 16 columns, 35 is column 3 of
        // row 2.
        const int columns = picture_.width() / kCellSide;
        if (marked_ >= 0 && columns > 0) {
            painter.setPen(QColor(255, 255, 0));
            painter.drawRect(marked_ % columns * side, marked_ / columns * side, side - 1, side - 1);
        }
    });
}

void MapCellView::mousePressEvent(QMouseEvent* event)
{
    emit pressed(event->button(), event->modifiers(), cellAt(event->position().toPoint()));
}

void MapCellView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint cell = cellAt(event->position().toPoint());
    // The drag goes out first, so that the pointer text is read from the cell after the brush has
    // changed it. While a button is held, moves also arrive from outside the widget, so receivers
    // must expect the cell (-1, -1).
    if (event->buttons() & Qt::LeftButton) emit dragged(cell);
    emit pointedAt(cell);
}

void MapCellView::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(event->button());
}

// Keys go to the window, before the scroll area would take PageUp and PageDown;
// handled there, they go no further up, or H would flip the brush twice.
void MapCellView::keyPressEvent(QKeyEvent* event)
{
    // A view that is its own window must not forward the key, as it would be sent back to this
    // handler without end.
    if (QWidget* top = window(); top != this) {
        QCoreApplication::sendEvent(top, event);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MapCellView::leaveEvent(QEvent* event)
{
    // For the map this clears the pointer text and also the paste position, so a paste does
    // nothing while the pointer is elsewhere.
    emit pointedAt({-1, -1});
    QWidget::leaveEvent(event);
}

// ---- The window.

MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("MAP"));

    zoomBox = new QComboBox;
    for (int scale : {1, 2, 4}) zoomBox->addItem(QStringLiteral("x%1").arg(scale), scale);
    // Selects x2 before the signal is connected, so the view gets the same zoom by a call of its
    // own further down.
    zoomBox->setCurrentIndex(1);
    gridBox = new QCheckBox(tr("格子"));
    pointerLabel = new QLabel;
    pointerLabel->setMinimumWidth(pointerLabel->fontMetrics().horizontalAdvance(QStringLiteral("x 255 y 255 tile 7FF row F HV")));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("拡大")));
    top->addWidget(zoomBox);
    top->addWidget(gridBox);
    top->addWidget(pointerLabel, 1);

    view = new MapCellView;
    viewScroll = new QScrollArea;
    viewScroll->setWidget(view);
    viewScroll->setMinimumSize(280, 280);

    bankBox = new QSpinBox;
    bankBox->setRange(0, formats::kBankCount - 1);
    picker = new MapCellView;
    brushLabel = new QLabel;
    auto* side = new QVBoxLayout;
    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(new QLabel(tr("バンク")));
    bankRow->addWidget(bankBox);
    bankRow->addStretch(1);
    side->addLayout(bankRow);
    side->addWidget(picker);
    side->addWidget(brushLabel);
    side->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(viewScroll, 1);
    middle->addLayout(side);

    widthBox = new QSpinBox;
    heightBox = new QSpinBox;
    for (QSpinBox* box : {widthBox, heightBox}) box->setRange(1, 256);
    formatBox = new QComboBox;
    // The items must stay in the order of MapFormats(), since applySize uses the index to look a
    // format up there. showMapFields uses the enum value as the index, so that order has to match
    // the enum as well.
    for (const formats::MapFormatInfo& info : formats::MapFormats()) formatBox->addItem(QString::fromLatin1(info.name));
    firstBankBox = new QSpinBox;
    firstBankBox->setRange(0, formats::kBankCount - 1);
    applyButton = new QPushButton(tr("適用"));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(tr("幅")));
    sizeRow->addWidget(widthBox);
    sizeRow->addWidget(new QLabel(tr("高さ")));
    sizeRow->addWidget(heightBox);
    sizeRow->addWidget(new QLabel(tr("形式")));
    sizeRow->addWidget(formatBox);
    sizeRow->addWidget(new QLabel(tr("先頭バンク")));
    sizeRow->addWidget(firstBankBox);
    sizeRow->addWidget(applyButton);
    sizeRow->addStretch(1);

    statusLabel = new QLabel;
    statusLabel->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(sizeRow);
    layout->addWidget(statusLabel);

    connect(zoomBox, &QComboBox::currentIndexChanged, this,
            platform::ReportedPassive([this] { view->setZoom(zoomBox->currentData().toInt()); }));
    connect(gridBox, &QCheckBox::toggled, this, platform::ReportedPassive([this](bool on) {
                view->setGrid(on);
                picker->setGrid(on);
            }));
    connect(bankBox, &QSpinBox::valueChanged, this, platform::ReportedPassive([this] { refresh(true); }));
    connect(view, &MapCellView::pressed, this,
            platform::Reported([this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint cell) {
                mapPressed(button, modifiers, cell);
            }));
    connect(view, &MapCellView::dragged, this, platform::ReportedPassive([this](QPoint cell) { mapDragged(cell); }));
    connect(view, &MapCellView::released, this,
            platform::Reported([this](Qt::MouseButton button) { mapReleased(button); }));
    connect(view, &MapCellView::pointedAt, this, platform::ReportedPassive([this](QPoint cell) { showPointed(cell); }));
    connect(picker, &MapCellView::pressed, this,
            platform::Reported([this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint cell) { pickerPressed(button, cell); }));
    connect(applyButton, &QPushButton::clicked, this, platform::Reported([this] { applySize(); }));

    // Edits of the banks and the palette in the main window show here as they happen.
    followTimer_.setInterval(100);
    // showEvent starts the timer and hideEvent stops it, so a hidden window does no rendering.
    connect(&followTimer_, &QTimer::timeout, this, platform::ReportedPassive([this] { refresh(); }));

    AddWindowHistory(*this, [this] { refresh(true); });
    view->setZoom(2);
    picker->setZoom(2);
    // Has to come after the controls are made, since refresh fills the fields and both views.
    refresh(true);
    showBrush();
}

MapWindow::~MapWindow() = default;

QSize MapWindow::sizeHint() const
{
    return {920, 660};
}

// The picker draws its tiles with the brush's row and flips, so a new brush needs a refresh as
// well as a new label.
void MapWindow::setBrush(const MapBrush& brush)
{
    brush_ = brush;
    showBrush();
    refresh(true);
}

// Plain map pixels at 1:1: the zoom, grid, selection and mark belong to the view and are not in
// this image.
QImage MapWindow::renderedMap() const
{
    return ToImage(RenderIndices(workMap.cells, workMap.width, workMap.height, workMap.firstBank, ColoursOfRow(workMap.format)),
                   workMap.width * kCellSide, workMap.height * kCellSide);
}

QImage MapWindow::renderedPicker() const
{
    // A made-up map of one bank: cell i holds tile i, and the bank in the spin box serves as the
    // first bank. Each tile thus appears with the row and flips it would have when placed.
    std::vector<formats::MapCell> cells(kPickerSide * kPickerSide);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].tile = static_cast<int>(i);
        cells[i].row = brush_.row;
        cells[i].hflip = brush_.hflip;
        cells[i].vflip = brush_.vflip;
    }
    constexpr int side = kPickerSide * kCellSide;
    return ToImage(RenderIndices(cells, kPickerSide, kPickerSide, bankBox->value(), ColoursOfRow(workMap.format)), side, side);
}

void MapWindow::refresh(bool forced)
{
    // The cells are addressed through the width and height, so nothing is drawn while their count
    // disagrees with the two.
    if (workMap.cells.size() != static_cast<std::size_t>(workMap.width) * workMap.height) return;
    showMapFields();
    const int colours = ColoursOfRow(workMap.format);
    std::vector<std::uint8_t> indices =
        RenderIndices(workMap.cells, workMap.width, workMap.height, workMap.firstBank, colours);
    std::vector<std::uint32_t> palette = PaletteNow();
    // Compared apart from the indices, because a changed colour alters the picture while the
    // indices stay the same.
    const bool paletteChanged = palette != seenColours_;
    if (forced || paletteChanged || indices != seenIndices_) {
        view->Show(ToImage(indices, workMap.width * kCellSide, workMap.height * kCellSide));
        seenIndices_ = std::move(indices);
    }
    QImage picked = renderedPicker();
    // The picker is compared as a finished image, which already contains the colours, so it needs
    // no palette test.
    if (forced || picked != seenPicker_) {
        picker->Show(picked);
        seenPicker_ = std::move(picked);
    }
    seenColours_ = std::move(palette);
    const int bankOfBrush = formats::BankOfMapTile(brush_.tile, workMap.firstBank);
    // The mark is the brush's tile counted within its own bank, and shows only while the picker
    // displays that bank; -1 draws none.
    picker->setMarked(bankOfBrush == bankBox->value() ? brush_.tile % formats::kBankTiles : -1);
}

void MapWindow::showMapFields()
{
    const int format = static_cast<int>(workMap.format);
    // The fields are written only when the map's own values have changed. Otherwise the timer
    // would overwrite, ten times a second, a width or format that the user has entered but not yet
    // applied.
    if (workMap.width == seenWidth_ && workMap.height == seenHeight_ && format == seenFormat_ &&
        workMap.firstBank == seenFirstBank_)
        return;
    seenWidth_ = workMap.width;
    seenHeight_ = workMap.height;
    seenFormat_ = format;
    seenFirstBank_ = workMap.firstBank;
    widthBox->setValue(workMap.width);
    heightBox->setValue(workMap.height);
    formatBox->setCurrentIndex(format);
    firstBankBox->setValue(workMap.firstBank);
}

void MapWindow::showBrush()
{
    brushLabel->setText(tr("ブラシ") + QLatin1Char(' ') + CellText(brush_.tile, brush_.row, brush_.hflip, brush_.vflip));
}

void MapWindow::showPointed(QPoint cell)
{
    // Kept even when it is outside the map, as pasteAtPointer takes it for the top left corner of
    // the paste.
    pointed_ = cell;
    // The upper limits come from the map and not the picture, since the map may have shrunk after
    // the picture was last drawn.
    if (cell.x() < 0 || cell.x() >= workMap.width || cell.y() >= workMap.height) {
        pointerLabel->clear();
        return;
    }
    const formats::MapCell& c = workMap.cells[static_cast<std::size_t>(cell.y()) * workMap.width + cell.x()];
    pointerLabel->setText(QStringLiteral("x %1 y %2 ").arg(cell.x()).arg(cell.y()) + CellText(c.tile, c.row, c.hflip, c.vflip));
}

void MapWindow::mapPressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint cell)
{
    if (button == Qt::LeftButton && (modifiers & Qt::ShiftModifier)) {
        // A Shift press outside the picture keeps the earlier selection.
        if (cell.x() < 0) return;
        selecting_ = true;
        selectionStart_ = cell;
        selection_ = QRect(cell, QSize(1, 1));
        view->setSelection(selection_);
    } else if (button == Qt::LeftButton) {
        // Until the release nothing is recorded: the drag is one step.
        placing_ = true;
        // While this bit is set, keyPressEvent refuses copy and paste. Whatever ends the drag must
        // clear it: mapReleased does, and hideEvent when no release came.
        editor.buttons |= 1;
        lastPlaced_ = cell;
        place(cell);
    } else if (button == Qt::RightButton && cell.x() >= 0 && cell.x() < workMap.width && cell.y() < workMap.height) {
        const formats::MapCell& c = workMap.cells[static_cast<std::size_t>(cell.y()) * workMap.width + cell.x()];
        // The right button picks up the contents of a cell as the new brush.
        setBrush({c.tile, c.row, c.hflip, c.vflip});
    }
}

// A fast pointer skips cells between two moves: every cell on the line
// between them gets the brush too.
void MapWindow::mapDragged(QPoint cell)
{
    if (selecting_ && cell.x() >= 0) {
        selection_ = QRect(selectionStart_, cell).normalized();
        view->setSelection(selection_);
        return;
    }
    if (!placing_ || cell.x() < 0) return;
    if (lastPlaced_.x() < 0) lastPlaced_ = cell;
    const QPoint from = lastPlaced_;
    // There are as many steps as the longer axis has cells, so the line has no gaps. From (2, 3)
    // to (6, 5) that is 4 steps, placing (3, 3), (4, 4), (5, 4) and (6, 5). The loop starts at 1
    // because the starting cell already had its turn, and with 0 steps it does not run, so nothing
    // is divided by zero.
    const int steps = std::max(std::abs(cell.x() - from.x()), std::abs(cell.y() - from.y()));
    for (int i = 1; i <= steps; ++i) {
        const int x = from.x() + (cell.x() - from.x()) * i / steps;
        const int y = from.y() + (cell.y() - from.y()) * i / steps;
        place({x, y});
    }
    lastPlaced_ = cell;
}

void MapWindow::mapReleased(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) selecting_ = false;
    // Releasing another button in the middle of a drag does not end it.
    if (button != Qt::LeftButton || !placing_) return;
    placing_ = false;
    editor.buttons &= ~1;
}

void MapWindow::place(QPoint cell)
{
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= workMap.width || cell.y() >= workMap.height) return;
    formats::MapCell& target = workMap.cells[static_cast<std::size_t>(cell.y()) * workMap.width + cell.x()];
    // Starts from the present contents, so that whatever the brush does not set is kept.
    formats::MapCell next = target;
    next.tile = brush_.tile;
    next.row = brush_.row;
    next.hflip = brush_.hflip;
    next.vflip = brush_.vflip;
    // Tested on the copy before anything is written, so a refused cell leaves the map unchanged.
    if (const std::optional<std::string> why = formats::WhyCellRefused(workMap.format, next)) {
        statusLabel->setText(tr("置けません: %1").arg(QString::fromStdString(*why)));
        return;
    }
    statusLabel->clear();
    // An NES attribute table gives each 2x2 area one row: the area follows.
    const bool areaRow = workMap.format == formats::MapFormat::Nes;
    bool changed = next != target;
    target = next;
    // Clearing the lowest bit gives the even start of the area: cell (5, 3) belongs to columns 4
    // to 5 and rows 2 to 3. The min cuts the area off at the edge of a map with an odd width or
    // height.
    if (areaRow)
        for (int y = cell.y() & ~1; y < std::min((cell.y() & ~1) + 2, workMap.height); ++y)
            for (int x = cell.x() & ~1; x < std::min((cell.x() & ~1) + 2, workMap.width); ++x) {
                int& row = workMap.cells[static_cast<std::size_t>(y) * workMap.width + x].row;
                // A neighbour's new row counts as a change too, even if the cell itself already
                // matched the brush.
                changed = changed || row != next.row;
                row = next.row;
            }
    // Dragging over cells that already match the brush costs no redraw.
    if (!changed) return;
    refresh();
    showPointed(cell);
}

void MapWindow::copySelection()
{
    if (selection_.isEmpty()) return;
    // The selection can reach beyond a map that was made smaller after it was drawn. If nothing of
    // it is left inside, copied_ ends up empty and a paste does nothing.
    const QRect cells = selection_.intersected(QRect(0, 0, workMap.width, workMap.height));
    copied_.clear();
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x)
            copied_.push_back(workMap.cells[static_cast<std::size_t>(y) * workMap.width + x]);
    copiedSize_ = cells.size();
}

// Cells that fall outside the map or that the format cannot hold stay as
// they were; the status line says why for the first refused.
void MapWindow::pasteAtPointer()
{
    if (copied_.empty() || pointed_.x() < 0) return;
    std::optional<std::string> refused;
    for (int y = 0; y < copiedSize_.height(); ++y)
        for (int x = 0; x < copiedSize_.width(); ++x) {
            const int mx = pointed_.x() + x;
            const int my = pointed_.y() + y;
            // Only the upper limits need a test, since the pointed cell is known to be inside on
            // the left and top.
            if (mx >= workMap.width || my >= workMap.height) continue;
            const formats::MapCell& cell = copied_[static_cast<std::size_t>(y) * copiedSize_.width() + x];
            if (auto why = formats::WhyCellRefused(workMap.format, cell)) {
                if (!refused) refused = std::move(why);
                continue;
            }
            // A pasted cell brings its own tile, row and flips; the brush plays no part.
            workMap.cells[static_cast<std::size_t>(my) * workMap.width + mx] = cell;
        }
    if (refused)
        statusLabel->setText(tr("置けません: %1").arg(QString::fromStdString(*refused)));
    else
        statusLabel->clear();
    refresh();
}

void MapWindow::pickerPressed(Qt::MouseButton button, QPoint cell)
{
    if (button != Qt::LeftButton || cell.x() < 0) return;
    const int bank = bankBox->value();
    // Tile numbers of the map count from its first bank, so a tile of an earlier bank would get a
    // negative number.
    if (bank < workMap.firstBank) {
        statusLabel->setText(tr("先頭バンクより前のバンクのタイルは置けません"));
        return;
    }
    MapBrush brush = brush_;
    // With first bank 2, picker bank 3 and cell (5, 1) the tile is 256 * 1 + 1 * 16 + 5 = 277.
    brush.tile = formats::kBankTiles * (bank - workMap.firstBank) + cell.y() * kPickerSide + cell.x();
    statusLabel->clear();
    setBrush(brush);
}

void MapWindow::setBrushRow(int row)
{
    // The keys can ask for rows 0 to 15, more than a format may have. With 4 rows, the key 5
    // leaves the brush alone and the status line gives the range 0 to 3.
    const int rows = formats::MapFormatOf(workMap.format).rows;
    if (row < 0 || row >= rows) {
        statusLabel->setText(tr("この形式のパレット行は 0 から %1 までです").arg(rows - 1));
        return;
    }
    MapBrush brush = brush_;
    brush.row = row;
    statusLabel->clear();
    setBrush(brush);
}

void MapWindow::applySize()
{
    const int width = widthBox->value();
    const int height = heightBox->value();
    // A combo box with nothing selected gives -1, which the clamp turns into the first format.
    const int index = std::clamp(formatBox->currentIndex(), 0, static_cast<int>(formats::MapFormats().size()) - 1);
    const formats::MapFormat format = formats::MapFormats()[static_cast<std::size_t>(index)].format;
    // Refused before workMap is touched, so the old map stays whole.
    if (const std::optional<std::string> why = formats::WhyMapSizeRefused(format, width, height)) {
        statusLabel->setText(tr("この大きさにはできません: %1").arg(QString::fromStdString(*why)));
        return;
    }
    // The cells that still fit stay where they were.
    std::vector<formats::MapCell> cells(static_cast<std::size_t>(width) * height);
    // Cells are copied one by one because an index depends on the width: cell (1, 2) is number 33
    // in a map 16 wide, but 65 in one 32 wide.
    for (int y = 0; y < std::min(height, workMap.height); ++y)
        for (int x = 0; x < std::min(width, workMap.width); ++x)
            cells[static_cast<std::size_t>(y) * width + x] = workMap.cells[static_cast<std::size_t>(y) * workMap.width + x];
    // Size and cells are replaced together, with no refresh in between, so that their count keeps
    // matching width times height.
    workMap.width = width;
    workMap.height = height;
    workMap.format = format;
    workMap.firstBank = firstBankBox->value();
    workMap.cells = std::move(cells);
    statusLabel->clear();
    refresh(true);
}

void MapWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Ctrl+C and Ctrl+V of the map's cells, while no gesture goes on (a
    // field with the focus takes them for its text first).
    if (event->modifiers() == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_V)) {
        platform::RunReported([&] {
            if (editor.buttons != 0) return;
            if (key == Qt::Key_C)
                copySelection();
            else
                pasteAtPointer();
        });
        return;
    }
    // Without this, Alt+C would reach the letters below and set row 12.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    platform::RunReportedPassive([&] {
        if (key == Qt::Key_Escape) {
            close();
        } else if (key == Qt::Key_H || key == Qt::Key_V) {
            MapBrush brush = brush_;
            (key == Qt::Key_H ? brush.hflip : brush.vflip) ^= true;
            setBrush(brush);
        } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            setBrushRow(key - Qt::Key_0);
        } else if (key >= Qt::Key_A && key <= Qt::Key_F) {
            // The letters continue the digits in hexadecimal, so B is row 11.
            setBrushRow(10 + key - Qt::Key_A);
        } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            const int rows = formats::MapFormatOf(workMap.format).rows;
            // Clamped, so PageUp on row 0 stays there without the message that an impossible digit
            // brings.
            setBrushRow(std::clamp(brush_.row + (key == Qt::Key_PageUp ? -1 : 1), 0, rows - 1));
        } else {
            QWidget::keyPressEvent(event);
        }
    });
}

void MapWindow::showEvent(QShowEvent* event)
{
    // The timer stood still while the window was hidden, so both views may be out of date.
    refresh(true);
    followTimer_.start();
    QWidget::showEvent(event);
}

void MapWindow::hideEvent(QHideEvent* event)
{
    followTimer_.stop();
    if (placing_) {
        // A drag cut short by the window going away ends here.
        placing_ = false;
        editor.buttons &= ~1;
        // A normal release runs inside platform::Reported; this empty call gives a drag that ends
        // here the same wrapping, and it must follow the clearing of the bit.
        platform::RunReported([] {});
    }
    QWidget::hideEvent(event);
}

MapWindow& TheMapWindow()
{
    // The main form owns the window and may delete it. The QPointer then turns null, and the next
    // call makes a new window instead of using a dangling pointer.
    static QPointer<MapWindow> window;
    if (!window) window = new MapWindow(mainWindowParts.form);
    return *window;
}

void ShowMapWindow()
{
    MapWindow& window = TheMapWindow();
    // Placed only when it was hidden, so a visible window stays where the user moved it.
    if (!window.isVisible()) PlaceBesideMainWindow(window);
    window.show();
    window.raise();
    window.activateWindow();
    // Puts the keys to work on the brush at once, rather than in one of the number fields.
    window.view->setFocus();
}

void HideMapWindow()
{
    // Searches for an existing window, because TheMapWindow would create one merely to hide it.
    if (mainWindowParts.form)
        for (MapWindow* window : mainWindowParts.form->findChildren<MapWindow*>(Qt::FindDirectChildrenOnly)) window->hide();
}
