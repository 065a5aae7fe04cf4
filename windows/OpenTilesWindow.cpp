/*
 * Lets the user look through a file as tiles, choosing layout, offset and colours, and load a
 * range into a bank or colour words into the palette. The fields are the state: Request() reads
 * them into one value, and refresh() decodes it from file_ and redraws the preview, both strips
 * and the status. Keys and clicks arrive as signals, change the offset field and end in refresh();
 * the colour words have a parallel path through refreshColours(). fileChanged() opens file_, and
 * resetting file_ before calling it forces a new read. Bookmarks and the last range are kept in
 * the settings, and free functions place the one shared window beside the main window.
 */
#include "windows/OpenTilesWindow.h"

#include "formats/BankSheet.h"
#include "formats/TypedValues.h"
#include "platform/Application.h"
#include "platform/ClickLabel.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "views/MainWindowParts.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "work/TileSources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QHelpEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Looks a string up in the context that the QT_TRANSLATE_NOOP marks name. The two must stay the
// same, or the strings are collected under one context and looked up in another, and the
// untranslated text shows.
QString Text(const char* text)
{
    return QCoreApplication::translate("OpenTilesWindow", text);
}

// The magnification at the start. The preview, the chosen item of the zoom box and the smallest
// size of the scroll area all take it from here, so that they agree.
constexpr int kScale = 2;

// `now` moved by `bytes`, stopping at 0 and at `last`.
std::uint64_t StepWithin(std::uint64_t now, std::int64_t bytes, std::uint64_t last)
{
    // The numbers are unsigned, so a step back takes off at most `now` instead of wrapping: 5
    // moved by -16 gives 5 - 5 = 0. A step forward is cut by the last line: 250 moved by 16 with
    // `last` 256 gives 256. A `now` already past `last` is pulled back to it, whichever way the
    // step goes.
    const std::uint64_t next = bytes < 0 ? now - std::min(now, static_cast<std::uint64_t>(-bytes))
                                         : now + static_cast<std::uint64_t>(bytes);
    return std::min(next, last);
}
constexpr int kOverviewRows = 48;    // 768 cells of the whole file
constexpr int kCloseViewRows = 16;   // 256 tiles around the preview's place

}  // namespace

// Empty when the text is not an offset, which lets callers tell a typing mistake from a real 0:
// offset() turns it into 0 to go on showing something, while take() and takeColours() refuse it.
std::optional<std::uint64_t> ParseOffset(const QString& text)
{
    return formats::ReadByteOffset(text.trimmed().toStdString());
}

// ---- The preview.

QList<QRgb> PreviewColours(int bits, bool palette)
{
    // All 256 entries are filled whatever the depth, so that any byte in the picture has a colour.
    // For 2 bits `most` is 3 and the values 0 to 3 become the greys 0, 85, 170 and 255; a value of
    // 4 or more shows red, as the depth cannot hold it. With `palette` the depth plays no part.
    QList<QRgb> colours(256);
    const int most = (1 << bits) - 1;
    for (int v = 0; v < 256; ++v) {
        if (palette) {
            // The table keeps red in the lowest byte, then green, then blue, while qRgb packs them
            // the other way round, so the parts are taken out one by one.
            const std::uint32_t c = ColorTable[static_cast<std::size_t>(v)];
            colours[v] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        } else if (v > most) {
            colours[v] = qRgb(255, 0, 0);
        } else {
            const int grey = most == 0 ? 0 : v * 255 / most;
            colours[v] = qRgb(grey, grey, grey);
        }
    }
    return colours;
}

// The picture holds indices rather than colours, so a change of colours needs a new colour table
// and no new decoding. The strong focus policy lets the widget take the keys that step through the
// file.
TilePreview::TilePreview(QWidget* parent) : QWidget(parent), image_(kBankSide, kBankSide, QImage::Format_Indexed8)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and pointedAt would not
    // follow a pointer that merely passes over.
    setMouseTracking(true);
    image_.fill(0);
    setZoom(kScale);
}

void TilePreview::setZoom(int scale)
{
    // A scale of 0 (or less) means that the picture follows the widget's size. setFixedSize sets
    // both the least and the greatest size, so the other branch has to lift the greatest size
    // again, or the widget would stay at its last fixed size. The 2 extra pixels are the frame,
    // one on either side.
    zoom_ = std::max(scale, 0);
    if (zoom_ > 0) {
        setFixedSize(kBankSide * zoom_ + 2, kBankSide * zoom_ + 2);
    } else {
        setMinimumSize(kBankSide + 2, kBankSide + 2);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    update();
}

void TilePreview::setGrid(bool shown)
{
    grid_ = shown;
    update();
}

QRect TilePreview::picturePlace() const
{
    // The one place that says where the picture lies, shared by painting and by the pointer, so
    // that a tile is hit where it is drawn. When fitting, the side is the smaller of width and
    // height less the frame: a widget of 300 by 400 gives 298, provided kBankSide is no larger, as
    // the picture is not shrunk below its own size.
    const int side = zoom_ > 0 ? kBankSide * zoom_ : std::max(std::min(width(), height()) - 2, kBankSide);
    return {1, 1, side, side};
}

void TilePreview::Show(const BankImage& pixels, int bits, bool palette)
{
    Show(pixels, PreviewColours(bits, palette));
}

void TilePreview::Show(const BankImage& pixels, const QList<QRgb>& colours)
{
    // The pixels are copied row by row because QImage pads its lines to whole 32-bit words, so one
    // copy of the whole block would hold only for widths that need no padding.
    image_.setColorTable(colours);
    for (int y = 0; y < kBankSide; ++y)
        std::memcpy(image_.scanLine(y), &pixels[static_cast<std::size_t>(y) * kBankSide], kBankSide);
    update();
}

void TilePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole widget is filled first and the picture drawn over it. What stays uncovered, at
    // least the one-pixel frame, shows by its colour whether the keys go to the preview.
    painter.fillRect(rect(), hasFocus() ? palette().highlight() : palette().mid());
    const QRect place = picturePlace();
    painter.drawImage(place, image_);
    if (!grid_) return;
    // A line left of and above each tile, in a colour that shows on grey.
    painter.setPen(QColor(0, 160, 255, 160));
    const int tiles = kBankSide / formats::kTileSide;
    for (int i = 1; i < tiles; ++i) {
        const int x = place.left() + place.width() * i / tiles;
        const int y = place.top() + place.height() * i / tiles;
        painter.drawLine(x, place.top(), x, place.bottom());
        painter.drawLine(place.left(), y, place.right(), y);
    }
}

void TilePreview::mousePressEvent(QMouseEvent*)
{
    setFocus(Qt::MouseFocusReason);
}

void TilePreview::mouseMoveEvent(QMouseEvent* event)
{
    const QRect place = picturePlace();
    const QPoint at = event->position().toPoint();
    // The frame, and the empty part beside a fitted picture, belong to no tile; -1 tells the
    // window to clear its pointer label.
    if (!place.contains(at)) {
        emit pointedAt(-1);
        return;
    }
    const int tiles = kBankSide / formats::kTileSide;
    // Scales the distance from the picture's edge to a tile: with 16 tiles over 256 pixels, pixel
    // 100 falls in column 100 * 16 / 256 = 6. The number sent counts places in the bank row by
    // row; showPointed() turns it into a tile of the file, which differs when the arrangement is
    // one of sprites.
    const int tx = std::clamp((at.x() - place.left()) * tiles / place.width(), 0, tiles - 1);
    const int ty = std::clamp((at.y() - place.top()) * tiles / place.height(), 0, tiles - 1);
    emit pointedAt(ty * tiles + tx);
}

void TilePreview::leaveEvent(QEvent*)
{
    emit pointedAt(-1);
}

void TilePreview::keyPressEvent(QKeyEvent* event)
{
    // The preview knows neither the layout nor the file, so it sends counts of bytes or tiles. The
    // window turns the tiles into bytes and keeps the offset within the file.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: emit stepBytes(-1); break;
    case Qt::Key_Right: emit stepBytes(1); break;
    case Qt::Key_Up: emit stepTiles(-1); break;
    case Qt::Key_Down: emit stepTiles(1); break;
    case Qt::Key_PageUp: emit stepTiles(ctrl ? -256 : -16); break;
    case Qt::Key_PageDown: emit stepTiles(ctrl ? 256 : 16); break;
    case Qt::Key_Home: emit toEnd(false); break;
    case Qt::Key_End: emit toEnd(true); break;
    // Returns before accept(), so that the base class leaves the key unaccepted and Qt passes it
    // on to the parents. That is how Escape and Ctrl+B reach the window while the preview has the
    // focus.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

ColourStrip::ColourStrip(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Cells of 16 pixels, 16 to a row, in two rows, with a one-pixel frame around them.
    setFixedSize(16 * 16 + 2, 2 * 16 + 2);
}

void ColourStrip::Show(std::vector<std::uint32_t> colours)
{
    colours_ = std::move(colours);
    // The cut at 256 bounds the height to 16 rows.
    if (colours_.size() > 256) colours_.resize(256);
    // As many rows of 16 as the colours fill, at least two.
    const int rows = std::max(2, static_cast<int>((colours_.size() + 15) / 16));
    // For 40 colours, (40 + 15) / 16 gives 3 rows and a height of 50. The size is set only when
    // the number of rows changes, so stepping through the file with a steady count causes no new
    // layout.
    if (height() != rows * 16 + 2) setFixedSize(16 * 16 + 2, rows * 16 + 2);
    update();
}

void ColourStrip::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: emit stepBytes(-1); break;
    case Qt::Key_Right: emit stepBytes(1); break;
    case Qt::Key_Up: emit stepColours(-1); break;
    case Qt::Key_Down: emit stepColours(1); break;
    case Qt::Key_PageUp: emit stepColours(-16); break;
    case Qt::Key_PageDown: emit stepColours(16); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ColourStrip::mousePressEvent(QMouseEvent*)
{
    setFocus(Qt::MouseFocusReason);
}

void ColourStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), hasFocus() ? palette().highlight() : palette().mid());
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        const std::uint32_t c = colours_[i];
        // A cell is filled 15 pixels wide and high in a pitch of 16, which leaves a line of the
        // background between neighbours. That line takes the focus colour too.
        painter.fillRect(QRect(1 + 16 * static_cast<int>(i % 16), 1 + 16 * static_cast<int>(i / 16), 15, 15),
                         QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
    }
}

// ---- The window.

OpenTilesWindow::OpenTilesWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "タイルを開く")));
    auto* grid = new QGridLayout;
    int row = 0;
    // `row` is captured by reference and moves on with every call, so the order of the calls is
    // the order on screen. The label comes in untranslated, marked with QT_TRANSLATE_NOOP where it
    // is written, and is translated here.
    const auto addRow = [&](const char* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(Text(label)), row, 0);
        grid->addWidget(field, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    fileEdit = new QLineEdit;
    chooseButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "参照...")));
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "ファイル"), fileEdit, chooseButton);

    layoutBox = new QComboBox;
    layoutBox->setEditable(true);
    // What is typed into the box must not become an item, since it would carry no layout as its
    // data. layoutTyped() resolves the text to one of these items instead.
    layoutBox->setInsertPolicy(QComboBox::NoInsert);
    for (const formats::TileLayoutInfo& info : formats::TileLayouts()) {
        const std::string aliases = formats::LayoutAliases(info.layout);
        // The layout travels as the item's data and the text is only for reading, with one tie:
        // layoutTyped() reads the first word, so the name has to come first and be followed by a
        // space.
        layoutBox->addItem(QString::fromLatin1(info.name) +
                               (aliases.empty() ? QString() : QStringLiteral("  (") + QString::fromStdString(aliases) + QLatin1Char(')')),
                           static_cast<int>(info.layout));
    }
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "形式"), layoutBox);

    offsetEdit = new QLineEdit(QStringLiteral("0"));
    offsetHex = new QLabel;
    // Wide enough for any offset, so that stepping never resizes the window.
    offsetHex->setMinimumWidth(offsetHex->fontMetrics().horizontalAdvance(QStringLiteral("0x0000000000")));
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "位置"), offsetEdit, offsetHex);

    tilesBox = new QSpinBox;
    tilesBox->setRange(1, 256);
    tilesBox->setValue(256);
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "タイル数"), tilesBox);

    arrangementBox = new QComboBox;
    arrangementBox->addItem(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "16 枚ずつの行")), static_cast<int>(formats::TileArrangement::Rows));
    arrangementBox->addItem(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "8x16 スプライト")),
                            static_cast<int>(formats::TileArrangement::Sprites8x16));
    arrangementBox->addItem(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "16x16 スプライト")),
                            static_cast<int>(formats::TileArrangement::Sprites16x16));
    // Any sprite shape may be typed: sprite:3x2, sprite:2x4:columns.
    arrangementBox->setEditable(true);
    arrangementBox->setInsertPolicy(QComboBox::NoInsert);
    arrangementBox->setToolTip(Text(QT_TRANSLATE_NOOP(
        "OpenTilesWindow", "sprite:WxH（W と H はタイル数 1-8）、列の順なら sprite:WxH:columns と入力もできます")));
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "並び"), arrangementBox);

    bankBox = new QComboBox;
    for (int bank = 0; bank < formats::kBankCount; ++bank) bankBox->addItem(QStringLiteral("BANK%1").arg(bank));
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "バンク"), bankBox);

    auto* view = new QWidget;
    auto* viewRow = new QHBoxLayout(view);
    viewRow->setContentsMargins(0, 0, 0, 0);
    greyButton = new QRadioButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "グレー")));
    paletteButton = new QRadioButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "いまのパレット")));
    fileColoursButton = new QRadioButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "ファイルの色")));
    paletteRowBox = new QSpinBox;
    paletteRowBox->setRange(0, 15);
    paletteRowBox->setPrefix(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "行 ")));
    paletteRowBox->setToolTip(Text(QT_TRANSLATE_NOOP(
        "OpenTilesWindow", "2 ビットと 4 ビットのタイルが使うファイルの色の行（4 色か 16 色ずつ）")));
    greyButton->setChecked(true);
    viewRow->addWidget(greyButton);
    viewRow->addWidget(paletteButton);
    viewRow->addWidget(fileColoursButton);
    viewRow->addWidget(paletteRowBox);
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "表示"), view);

    auto* zoomRow = new QWidget;
    auto* zoomLayout = new QHBoxLayout(zoomRow);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomBox = new QComboBox;
    for (int scale : {1, 2, 4, 8}) zoomBox->addItem(QStringLiteral("×%1").arg(scale), scale);
    zoomBox->addItem(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "ウィンドウに合わせる")), 0);
    // Found by its data, not by its position, so that adding a scale to the list does not move the
    // choice away from what the preview was built with.
    zoomBox->setCurrentIndex(zoomBox->findData(kScale));
    gridBox = new QCheckBox(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "グリッド")));
    zoomLayout->addWidget(zoomBox);
    zoomLayout->addWidget(gridBox);
    zoomLayout->addStretch();
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "拡大"), zoomRow);

    preview = new TilePreview;
    previewScroll = new QScrollArea;
    previewScroll->setWidget(preview);
    previewScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    previewScroll->setFrameShape(QFrame::NoFrame);
    previewScroll->setMinimumSize(kBankSide * kScale + 4, kBankSide * kScale + 4);
    // A single space rather than an empty text, so that the label keeps the height of a line while
    // the pointer is elsewhere. showPointed() puts the same space back.
    pointerLabel = new QLabel(QStringLiteral(" "));
    overview = new TileStrip(kOverviewRows);
    overview->setToolTip(Text(QT_TRANSLATE_NOOP(
        "OpenTilesWindow", "ファイル全体（1 マスに 1 タイルずつ抜き出し）。クリックかドラッグでその位置へ")));
    closeView = new TileStrip(kCloseViewRows);
    closeView->setToolTip(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "いまの位置のまわりのタイル。クリックかドラッグでその位置へ")));
    statusLabel = new QLabel;
    statusLabel->setWordWrap(true);
    auto* keys = new QLabel(Text(QT_TRANSLATE_NOOP(
        "OpenTilesWindow", "←→ 1 バイト　↑↓ 1 タイル　PageUp/PageDown 16 タイル　Ctrl+PageUp/PageDown 256 タイル")));
    keys->setWordWrap(true);
    sourceLabel = new QLabel;
    sourceLabel->setWordWrap(true);

    auto* colours = new QGroupBox(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "色の並び")));
    auto* colourGrid = new QGridLayout(colours);
    wordsOffsetEdit = new QLineEdit(QStringLiteral("0"));
    wordsOffsetHex = new QLabel;
    wordsOffsetHex->setMinimumWidth(wordsOffsetHex->fontMetrics().horizontalAdvance(QStringLiteral("0x0000000000")));
    firstEntryBox = new QSpinBox;
    // First number and count are ranged separately, so together they can reach past 256;
    // refreshColours() cuts the count for what the strip shows.
    firstEntryBox->setRange(0, 255);
    coloursBox = new QSpinBox;
    coloursBox->setRange(1, 256);
    coloursBox->setValue(16);
    strip = new ColourStrip;
    takeColoursButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "パレットに読み込む")));
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "位置"))), 0, 0);
    colourGrid->addWidget(wordsOffsetEdit, 0, 1);
    colourGrid->addWidget(wordsOffsetHex, 0, 2);
    wordFormatBox = new QComboBox;
    for (const formats::ColourWordFormatInfo& info : formats::ColourWordFormats())
        wordFormatBox->addItem(QString::fromLatin1(info.name) + QStringLiteral("  ") + QString::fromLatin1(info.summary),
                               static_cast<int>(info.format));
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "形式"))), 5, 0);
    colourGrid->addWidget(wordFormatBox, 5, 1, 1, 2);
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "最初の番号"))), 1, 0);
    colourGrid->addWidget(firstEntryBox, 1, 1);
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "色数"))), 2, 0);
    colourGrid->addWidget(coloursBox, 2, 1);
    colourGrid->addWidget(strip, 3, 0, 1, 3);
    auto* colourKeys = new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "←→ 1 バイト　↑↓ 1 色　PageUp/PageDown 16 色")));
    colourKeys->setWordWrap(true);
    colourGrid->addWidget(colourKeys, 4, 0, 1, 3);
    colourGrid->addWidget(takeColoursButton, 6, 0, 1, 3);

    bookmarkBox = new QComboBox;
    bookmarkBox->setMinimumContentsLength(16);
    addBookmarkButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "しおりを追加 (Ctrl+B)")));
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "しおり"), bookmarkBox, addBookmarkButton);

    takeButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "バンクに読み込む")));
    writeBackButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "書き戻す (Ctrl+Shift+S)")));
    closeButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "閉じる")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(takeButton);
    buttons->addWidget(writeBackButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(colours);
    left->addStretch();
    auto* strips = new QVBoxLayout;
    strips->addWidget(overview);
    strips->addWidget(closeView);
    strips->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(previewScroll, 1);
    right->addWidget(pointerLabel);
    right->addWidget(keys);
    right->addWidget(statusLabel);
    right->addWidget(sourceLabel);
    // The file's pictures first: where the window narrows, the fields scroll out of view first.
    auto* columns = new QHBoxLayout;
    columns->addLayout(strips);
    columns->addLayout(right, 1);
    columns->addLayout(left);
    // On a small screen the window narrows beside the main window and its
    // fields scroll; the buttons stay in view.
    content_ = new QWidget;
    content_->setLayout(columns);
    auto* contentScroll = new QScrollArea;
    // The scroll area takes ownership of content_. The pointer is kept because sizeHint() asks the
    // content, not the scroll area, how much room the fields want.
    contentScroll->setWidget(content_);
    contentScroll->setWidgetResizable(true);
    contentScroll->setFrameShape(QFrame::NoFrame);
    auto* all = new QVBoxLayout(this);
    all->addWidget(contentScroll, 1);
    all->addLayout(buttons);

    using platform::Reported;
    connect(chooseButton, &QPushButton::clicked, this, Reported([this] { chooseFile(); }));
    connect(fileEdit, &QLineEdit::editingFinished, this, Reported([this] { fileChanged(); }));
    // The activated signal of a combo box and the textEdited signal of a line edit come only from
    // the user, not from setCurrentIndex() or setText(). Methods that fill these fields therefore
    // cause no redraw on the way and must call the refreshes themselves. The valueChanged signal
    // of a spin box differs: it is also sent when code sets a new value.
    connect(layoutBox, &QComboBox::activated, this, Reported([this] { refresh(); }));
    connect(layoutBox->lineEdit(), &QLineEdit::editingFinished, this, Reported([this] { layoutTyped(); }));
    connect(offsetEdit, &QLineEdit::textEdited, this, Reported([this] { refresh(); }));
    connect(tilesBox, &QSpinBox::valueChanged, this, Reported([this] { refresh(); }));
    connect(arrangementBox, &QComboBox::activated, this, Reported([this] { refresh(); }));
    connect(arrangementBox->lineEdit(), &QLineEdit::editingFinished, this, Reported([this] { arrangementTyped(); }));
    connect(bankBox, &QComboBox::activated, this, Reported([this] { showSource(); }));
    // The three buttons exclude one another, so two of them need watching: choosing the palette
    // switches one of these two off, and that toggle redraws. Going between grey and the file's
    // colours toggles both and redraws twice, with the same end result.
    connect(greyButton, &QRadioButton::toggled, this, Reported([this] { refresh(); }));
    connect(fileColoursButton, &QRadioButton::toggled, this, Reported([this] { refresh(); }));
    connect(paletteRowBox, &QSpinBox::valueChanged, this, Reported([this] { refresh(); }));
    connect(zoomBox, &QComboBox::activated, this, Reported([this] { zoomChosen(); }));
    connect(gridBox, &QCheckBox::toggled, this, Reported([this](bool shown) { preview->setGrid(shown); }));
    connect(preview, &TilePreview::pointedAt, this,
            [this](int tile) { platform::RunReportedPassive([this, tile] { showPointed(tile); }); });
    connect(overview, &TileStrip::pickedCell, this, Reported([this](int cell) { overviewPicked(cell); }));
    connect(closeView, &TileStrip::pickedCell, this, Reported([this](int cell) { closeViewPicked(cell); }));
    connect(strip, &ColourStrip::stepBytes, this, Reported([this](int bytes) { StepColourOffset(bytes); }));
    connect(strip, &ColourStrip::stepColours, this, Reported([this](int colours) {
                // The strip steps in colours, the field counts in bytes. With a format of 2 bytes
                // a word, PageDown sends 16 and moves the offset by 32.
                StepColourOffset(static_cast<std::int64_t>(formats::ColourWordInfo(wordFormat()).bytes) * colours);
            }));
    connect(wordFormatBox, &QComboBox::activated, this, Reported([this] {
                refreshColours();
                // The preview depends on the word format only while it is drawn in the file's
                // colours.
                if (fileColoursButton->isChecked()) refresh();
            }));
    connect(preview, &TilePreview::stepBytes, this, Reported([this](int bytes) { StepOffset(bytes); }));
    connect(preview, &TilePreview::stepTiles, this, Reported([this](int tiles) {
                // With tiles of 16 bytes, PageDown in the preview sends 16 and moves the offset by
                // 256. The size is asked for at each step, since the layout may have changed since
                // the last one.
                StepOffset(static_cast<std::int64_t>(tiles) * static_cast<std::int64_t>(formats::TileRangeBytes(Request().layout, 1)));
            }));
    connect(preview, &TilePreview::toEnd, this, Reported([this](bool last) {
                // End goes to the last tile, Home to 0; with no file open both go to 0.
                setOffset(last && file_ ? LastTileOffset(Request().layout, file_->size()) : 0);
                refresh();
            }));
    connect(wordsOffsetEdit, &QLineEdit::textEdited, this, Reported([this] { refreshColours(); }));
    connect(firstEntryBox, &QSpinBox::valueChanged, this, Reported([this] { refreshColours(); }));
    connect(coloursBox, &QSpinBox::valueChanged, this, Reported([this] { refreshColours(); }));
    connect(takeButton, &QPushButton::clicked, this, Reported([this] { take(); }));
    connect(addBookmarkButton, &QPushButton::clicked, this, Reported([this] { addBookmark(); }));
    connect(bookmarkBox, &QComboBox::activated, this, Reported([this](int index) { goToBookmark(index); }));
    connect(takeColoursButton, &QPushButton::clicked, this, Reported([this] { takeColours(); }));
    connect(writeBackButton, &QPushButton::clicked, this, Reported([this] { writeBack(); }));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    connect(shortcut, &QShortcut::activated, this, Reported([this] { writeBack(); }));
    overviewTimer_.setSingleShot(true);
    // An interval of 0 fires as soon as the event loop has worked off what is waiting, and start()
    // on a running timer begins it anew. A burst of steps therefore ends in one reading of the
    // overview.
    overviewTimer_.setInterval(0);
    connect(&overviewTimer_, &QTimer::timeout, this, [this] {
        platform::RunReportedPassive([this] {
            const TileRangeRequest request = Request();
            // The request is built when the timer fires, so it holds the last offset of the burst.
            // The colours are taken from the overview itself: a change of colours makes refresh()
            // redraw it at once, so its table is up to date. The mark is set again because the new
            // plan may place the offset in another cell.
            refreshOverview(request, overview->image().colorTable());
            markOverview(request);
        });
    });
    // Brings the labels, the preview and the row field into step with the fields' first values;
    // with no file yet, the status asks for one.
    refresh();
}

OpenTilesWindow::~OpenTilesWindow() = default;

QSize OpenTilesWindow::sizeHint() const
{
    // All of the fields in view, where the screen has room (the scroll area
    // alone would ask for less).
    const QMargins margins = layout()->contentsMargins();
    // The buttons stand outside the scrolled content, so their height and the gap above them are
    // added to what the content asks for.
    const int buttons = takeButton->sizeHint().height() + layout()->spacing();
    return content_->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom() + buttons);
}

std::uint64_t OpenTilesWindow::offset() const
{
    // A half-typed or wrong text counts as 0, so that the preview goes on working while the user
    // types. Code that loads data must check the text itself.
    return ParseOffset(offsetEdit->text()).value_or(0);
}

void OpenTilesWindow::setOffset(std::uint64_t offset)
{
    // Writes decimal whatever was typed: 0x10 stepped on by one byte becomes 17, with the
    // hexadecimal form in the label beside it. Draws nothing; the caller follows with refresh().
    offsetEdit->setText(QString::number(offset));
}

TileRangeRequest OpenTilesWindow::Request() const
{
    // Layout and arrangement come from the data of the chosen items, not from the text, so a name
    // still being typed has no effect until editing ends.
    TileRangeRequest request;
    request.path = fileEdit->text().trimmed();
    request.layout = static_cast<formats::TileLayout>(layoutBox->currentData().toInt());
    request.arrangement = static_cast<formats::TileArrangement>(arrangementBox->currentData().toInt());
    // A bank holds only whole sprites: 240 tiles of sprite:3x2.
    request.offset = offset();
    // The field keeps the number asked for, so going back to an arrangement that fills the bank
    // brings the full count back.
    request.tiles = std::min(tilesBox->value(), request.arrangement.bankTiles());
    request.bank = bankBox->currentIndex();
    return request;
}

void OpenTilesWindow::Open(const TileRangeRequest& request)
{
    fileEdit->setText(request.path);
    layoutBox->setCurrentIndex(layoutBox->findData(static_cast<int>(request.layout)));
    showArrangement(request.arrangement);
    setOffset(request.offset);
    // Opened anew: what the file holds now, also when another program changed it.
    file_.reset();
    // Setting a new count runs refresh() at once through valueChanged. The file was let go before
    // this line, so that pass finds no file and cannot decode the old one with the new fields;
    // fileChanged() below opens the right one and draws for good.
    tilesBox->setValue(std::clamp(request.tiles, 1, 256));
    bankBox->setCurrentIndex(std::clamp(request.bank, 0, formats::kBankCount - 1));
    // Marks the editor's bank as seen, so that changeEvent() does not replace the requested bank
    // when the window becomes active.
    seenBank_ = editor.bank;
    if (!request.path.isEmpty()) lastFolder_ = QFileInfo(request.path).absolutePath();
    fileChanged();
}

void OpenTilesWindow::StepOffset(std::int64_t bytes)
{
    const std::uint64_t now = offset();
    // Without a readable file the last offset is 0, so a step then puts the field at 0.
    const std::uint64_t last = file_ && file_->ok() ? LastTileOffset(Request().layout, file_->size()) : 0;
    setOffset(StepWithin(now, bytes, last));
    refresh();
}

formats::ColourWordFormat OpenTilesWindow::wordFormat() const
{
    return static_cast<formats::ColourWordFormat>(wordFormatBox->currentData().toInt());
}

void OpenTilesWindow::StepColourOffset(std::int64_t bytes)
{
    const std::uint64_t now = ParseOffset(wordsOffsetEdit->text()).value_or(0);
    const std::uint64_t size = file_ && file_->ok() ? file_->size() : 0;
    const std::uint64_t wordBytes = formats::ColourWordInfo(wordFormat()).bytes;
    // The last place where a whole word still fits: 98 in a file of 100 bytes with words of 2
    // bytes. A file shorter than one word gives 0, where the subtraction would wrap.
    const std::uint64_t last = size >= wordBytes ? size - wordBytes : 0;
    wordsOffsetEdit->setText(QString::number(StepWithin(now, bytes, last)));
    refreshColours();
    if (fileColoursButton->isChecked()) refresh();
}

void OpenTilesWindow::chooseFile()
{
    // Game images by their usual extensions first, then any file.
    const QStringList filters = {
        Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "ゲームのイメージ")) +
            QStringLiteral(" (*.nes *.fds *.sfc *.smc *.gb *.gbc *.gba *.nds *.md *.gen *.smd *.32x *.sms *.gg *.pce "
                           "*.sg *.col *.a26 *.a78 *.lnx *.ws *.wsc *.ngp *.ngc *.vb *.n64 *.z64 *.v64)"),
        Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "バイナリ")) + QStringLiteral(" (*.bin *.rom *.dat *.chr *.img)"),
        Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "すべてのファイル")) + QStringLiteral(" (*)")};
    // The folder last chosen or opened comes first, then the folder of the path in the field; with
    // neither, the dialog gets an empty folder.
    const QString start = !lastFolder_.isEmpty()                        ? lastFolder_
                          : !fileEdit->text().trimmed().isEmpty() ? QFileInfo(fileEdit->text().trimmed()).absolutePath()
                                                                   : QString();
    const QString chosen = platform::Dialogs().AskOpenFileNameIn(filters, start);
    if (chosen.isEmpty()) return;
    lastFolder_ = QFileInfo(chosen).absolutePath();
    fileEdit->setText(chosen);
    fileChanged();
}

void OpenTilesWindow::fileChanged()
{
    const QString path = fileEdit->text().trimmed();
    // Leaving the field ends the editing too, so this often runs with the path unchanged, and the
    // open file is then kept. A null file_ forces opening even for the same path, which Open() and
    // writeBack() rely on. The raised serial tells refresh() that the overview shows another
    // reading of the file.
    if (path != openPath_ || !file_) {
        openPath_ = path;
        file_ = path.isEmpty() ? nullptr : std::make_unique<TileRangeFile>(path);
        ++fileSerial_;
    }
    refresh();
    refreshColours();
    showSource();
    listBookmarks();
}

void OpenTilesWindow::layoutTyped()
{
    // The box shows a name followed by its aliases in brackets; cutting at the first space lets an
    // item's own text be read back as its name. An unknown name changes nothing, and setting the
    // index again, though the same, replaces the typed text with the item's.
    const QString typed = layoutBox->lineEdit()->text().trimmed().section(QLatin1Char(' '), 0, 0);
    if (const auto layout = formats::TileLayoutFromName(typed.toStdString()))
        layoutBox->setCurrentIndex(layoutBox->findData(static_cast<int>(*layout)));
    else
        layoutBox->setCurrentIndex(layoutBox->currentIndex());
    refresh();
}

QList<QRgb> OpenTilesWindow::shownColours(int bits) const
{
    if (!fileColoursButton->isChecked()) return PreviewColours(bits, paletteButton->isChecked());
    // The file's colour words from the colour offset; 2 and 4 bit tiles take
    // the chosen row of 4 or 16 of them. Values past the words read show black.
    const std::optional<std::uint64_t> at = ParseOffset(wordsOffsetEdit->text());
    const std::vector<std::uint32_t> words =
        file_ && at ? file_->ReadColours(*at, 256, nullptr, wordFormat()) : std::vector<std::uint32_t>{};
    // Row 3 starts at word 3 << 4 = 48 for 4 bits and at 3 << 2 = 12 for 2 bits. Other depths
    // start at word 0 and leave the row field out, which refresh() shows by disabling it.
    const int first = bits == 2 || bits == 4 ? paletteRowBox->value() << bits : 0;
    QList<QRgb> colours(256, qRgb(0, 0, 0));
    for (int v = 0; v < 256; ++v) {
        const auto i = static_cast<std::size_t>(first + v);
        if (i >= words.size()) break;
        const std::uint32_t c = words[i];
        colours[v] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    }
    return colours;
}

// A true answer also means that file_ is set and was opened without error; overviewPlanFor() and
// refreshCloseView() use file_ on its strength.
bool OpenTilesWindow::stripsShow(formats::TileLayout layout) const
{
    // A cbb "tile" is a whole bank: the strips have no tiles of it to show.
    return file_ && file_->ok() && layout != formats::TileLayout::Cbb;
}

OverviewPlan OpenTilesWindow::overviewPlanFor(const TileRangeRequest& request) const
{
    // An empty plan must report 0 from used(): refreshOverview() reads from file_ whenever used()
    // is above 0, and there may be no file behind an empty plan.
    return stripsShow(request.layout) ? PlanOverview(request.layout, file_->size(), request.offset, overview->cells())
                                      : OverviewPlan{};
}

void OpenTilesWindow::refreshOverview(const TileRangeRequest& request, const QList<QRgb>& colours)
{
    // The plan is stored before anything is read, because marks and clicks are worked out from it
    // and have to match the cells drawn. The samples are decoded straight into the strip's own
    // pixels, so ShowOwnPixels() comes after that.
    overviewPlan_ = overviewPlanFor(request);
    const std::vector<std::uint8_t> samples = overviewPlan_.used() > 0
                                                  ? file_->ReadSampledTiles(request.layout, overviewPlan_.CellOffsets())
                                                  : std::vector<std::uint8_t>{};
    DecodeTilesSideBySide(request.layout, samples, overview->pixels());
    overview->ShowOwnPixels(colours);
}

void OpenTilesWindow::refreshCloseView(const TileRangeRequest& request, const QList<QRgb>& colours)
{
    closeViewStart_ = 0;
    if (stripsShow(request.layout)) {
        // The preview's tiles in the middle rows, the tiles before and after around them.
        const std::uint64_t tileBytes = formats::TileRangeBytes(request.layout, 1);
        const std::uint64_t before = static_cast<std::uint64_t>(closeView->cells() / 4) * tileBytes;
        // The strip must start on the same byte phase as the offset, or its tiles would be cut
        // differently from the preview's. With 256 cells and 16-byte tiles `before` is 1024.
        // Offset 5000 has phase 8 and starts the strip at 3976, 64 tiles earlier. Offset 200 is
        // too near the beginning, so the strip starts at 8 and the preview's first tile is cell
        // 12.
        const std::uint64_t phase = request.offset % tileBytes;
        closeViewStart_ = request.offset >= before + phase ? request.offset - before : phase;
        file_->DecodeTilesInRow(request.layout, closeViewStart_, closeView->cells(), closeView->pixels());
        const auto first = static_cast<int>((request.offset - closeViewStart_) / tileBytes);
        // At least one cell is marked even when nothing could be decoded, so the place stays
        // visible.
        closeView->Mark(first, first + std::max(previewTiles_, 1) - 1);
    } else {
        std::ranges::fill(closeView->pixels(), std::uint8_t{0});
        // The range from 1 to 0 holds no cell.
        closeView->Mark(1, 0);
    }
    closeView->ShowOwnPixels(colours);
}

void OpenTilesWindow::markOverview(const TileRangeRequest& request)
{
    if (overviewPlan_.used() > 0) {
        // The last byte of the range, not the first one after it, or the mark could reach one cell
        // too far. At offset 256 with 256 tiles of 16 bytes it is 256 + 4096 - 1 = 4351.
        const std::uint64_t end = request.offset + formats::TileRangeBytes(request.layout, std::max(previewTiles_, 1)) - 1;
        overview->Mark(overviewPlan_.CellOf(request.offset), overviewPlan_.CellOf(end));
    } else {
        overview->Mark(1, 0);
    }
}

void OpenTilesWindow::overviewPicked(int cell)
{
    if (overviewPlan_.used() == 0) return;
    // A small file leaves cells unused at the end of the strip; a click on one of them goes to the
    // last used cell.
    setOffset(overviewPlan_.CellOffset(std::min(cell, overviewPlan_.used() - 1)));
    refresh();
}

void OpenTilesWindow::closeViewPicked(int cell)
{
    if (!file_ || !file_->ok()) return;
    const TileRangeRequest request = Request();
    const std::uint64_t at = closeViewStart_ + static_cast<std::uint64_t>(cell) * formats::TileRangeBytes(request.layout, 1);
    // Cells behind the end of the file can be clicked too, so the offset is held at the last tile.
    setOffset(std::min(at, LastTileOffset(request.layout, file_->size())));
    refresh();
}

void OpenTilesWindow::showPointed(int bankTile)
{
    const TileRangeRequest request = Request();
    int n = -1;
    // The arrangement tells where tile i goes in the bank, so the way back is a search through the
    // tiles decoded. A place that none of them fills leaves n at -1 and clears the label. For tile
    // 18 at offset 0x100 with 16-byte tiles the label shows tile 0x12 at 0x220.
    for (int i = 0; i < previewTiles_ && bankTile >= 0; ++i)
        if (formats::BankTileOf(request.arrangement, i) == bankTile) n = i;
    pointerLabel->setText(n < 0 ? QStringLiteral(" ")
                                : Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "タイル 0x%1　位置 0x%2"))
                                      .arg(n, 2, 16, QLatin1Char('0'))
                                      .arg(request.offset + formats::TileRangeBytes(request.layout, 1) * static_cast<std::uint64_t>(n), 0, 16));
}

namespace {

constexpr const char* kBookmarksKey = "openTiles/bookmarks";

// One bookmark as kept: its fields joined by tabs, the name last (a name
// may hold anything but a tab or a line break, which become spaces).
QString BookmarkLine(const Bookmark& mark)
{
    QString name = mark.name;
    // A tab inside the name would shift the fields after it, and BookmarkFromLine() finds them by
    // their number.
    name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringList{mark.layout, mark.arrangement, QString::number(mark.offset), QString::number(mark.coloursOffset),
                       name, mark.words}
        .join(QLatin1Char('\t'));
}

std::optional<Bookmark> BookmarkFromLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    // The sixth field, the colour word format, may be absent and then counts as bgr15. Fewer than
    // five fields, or a number that cannot be read, rejects the whole line.
    if (fields.size() < 5) return std::nullopt;
    bool offsetOk = false, coloursOk = false;
    Bookmark mark{fields[4], fields[0], fields[1], fields[2].toULongLong(&offsetOk), fields[3].toULongLong(&coloursOk),
                  fields.value(5, QStringLiteral("bgr15"))};
    if (!offsetOk || !coloursOk) return std::nullopt;
    return mark;
}

}  // namespace

QList<Bookmark> BookmarksOf(const QString& path)
{
    // One settings entry holds a map from file path to lines. The path is the key as it stands, so
    // callers pass the absolute path for reading and keeping alike, or the marks would not be
    // found again. Lines that cannot be read are left out.
    const QVariantMap all = QSettings().value(QLatin1String(kBookmarksKey)).toMap();
    QList<Bookmark> marks;
    for (const QString& line : all.value(path).toStringList())
        if (const std::optional<Bookmark> mark = BookmarkFromLine(line)) marks.append(*mark);
    return marks;
}

void KeepBookmarks(const QString& path, const QList<Bookmark>& bookmarks)
{
    QSettings settings;
    // The whole map is read, changed for one path and written back, which keeps the other files'
    // bookmarks. A path with no bookmarks left is removed instead of being kept with an empty
    // list.
    QVariantMap all = settings.value(QLatin1String(kBookmarksKey)).toMap();
    QStringList lines;
    for (const Bookmark& mark : bookmarks) lines.append(BookmarkLine(mark));
    if (lines.isEmpty())
        all.remove(path);
    else
        all.insert(path, lines);
    settings.setValue(QLatin1String(kBookmarksKey), all);
}

void OpenTilesWindow::addBookmark()
{
    if (!file_ || !file_->ok()) return;
    const TileRangeRequest request = Request();
    const QString layout = QString::fromLatin1(formats::LayoutInfo(request.layout).name);
    const QString arrangement = QString::fromLatin1(formats::ArrangementName(request.arrangement));
    // The first arg() fills the offset in hexadecimal, the second fills the two names together, so
    // a name is not searched for place marks. An equal bookmark already kept ends the method
    // below.
    Bookmark mark{QStringLiteral("0x%1 %2 %3").arg(request.offset, 0, 16).arg(layout, arrangement), layout, arrangement,
                  request.offset, ParseOffset(wordsOffsetEdit->text()).value_or(0),
                  QString::fromLatin1(formats::ColourWordInfo(wordFormat()).name)};
    const QString path = QFileInfo(request.path).absoluteFilePath();
    QList<Bookmark> marks = BookmarksOf(path);
    if (marks.contains(mark)) return;
    marks.append(mark);
    KeepBookmarks(path, marks);
    listBookmarks();
    // New bookmarks go to the end of the list, so the last item is the one just added.
    bookmarkBox->setCurrentIndex(bookmarkBox->count() - 1);
}

void OpenTilesWindow::listBookmarks()
{
    bookmarkBox->clear();
    const QString path = fileEdit->text().trimmed();
    if (path.isEmpty()) return;
    for (const Bookmark& mark : BookmarksOf(QFileInfo(path).absoluteFilePath())) bookmarkBox->addItem(mark.name);
    // Qt selects the first item added to an empty box. Setting -1 shows that no bookmark has been
    // gone to.
    bookmarkBox->setCurrentIndex(-1);
}

void OpenTilesWindow::goToBookmark(int index)
{
    // Read in the same way as listBookmarks() reads them, with unreadable lines left out, so the
    // position in the box is the position here. The range check covers a list that has changed
    // since the box was filled.
    const QList<Bookmark> marks = BookmarksOf(QFileInfo(fileEdit->text().trimmed()).absoluteFilePath());
    if (index < 0 || index >= marks.size()) return;
    const Bookmark& mark = marks[index];
    // A layout, arrangement or word format whose name is not known leaves its field as it is; the
    // offsets are set in any case. None of these calls redraws, hence the two refreshes at the
    // end.
    if (const auto layout = formats::TileLayoutFromName(mark.layout.toStdString()))
        layoutBox->setCurrentIndex(layoutBox->findData(static_cast<int>(*layout)));
    if (const auto arrangement = formats::TileArrangementFromName(mark.arrangement.toStdString()))
        showArrangement(*arrangement);
    setOffset(mark.offset);
    wordsOffsetEdit->setText(QString::number(mark.coloursOffset));
    if (const auto words = formats::ColourWordFormatNamed(mark.words.toStdString()))
        wordFormatBox->setCurrentIndex(wordFormatBox->findData(static_cast<int>(*words)));
    refreshColours();
    refresh();
}

void OpenTilesWindow::zoomChosen()
{
    const int scale = zoomBox->currentData().toInt();
    // When fitting, the scroll area gives the preview the size of its viewport, and setZoom(0)
    // lifts the limit that would prevent it. With a fixed scale the preview keeps its own size and
    // the area scrolls.
    previewScroll->setWidgetResizable(scale == 0);
    preview->setZoom(scale);
    if (scale > 0) preview->resize(preview->minimumSize());
}

namespace {

constexpr const char* kLastRangeKey = "openTiles/lastRange";

}  // namespace

std::optional<TileRangeRequest> LastRangeLooked()
{
    const QStringList fields = QSettings().value(QLatin1String(kLastRangeKey)).toStringList();
    // The five fields stand in the order in which hideEvent() writes them, and one that cannot be
    // read drops the whole range. The bank is not kept: the 0 only fills the place, and
    // ShowForCurrentBank() puts in the current bank.
    if (fields.size() != 5 || fields[0].isEmpty()) return std::nullopt;
    const auto layout = formats::TileLayoutFromName(fields[1].toStdString());
    const auto arrangement = formats::TileArrangementFromName(fields[2].toStdString());
    bool offsetOk = false, tilesOk = false;
    const std::uint64_t offset = fields[3].toULongLong(&offsetOk);
    const int tiles = fields[4].toInt(&tilesOk);
    if (!layout || !arrangement || !offsetOk || !tilesOk) return std::nullopt;
    return TileRangeRequest{fields[0], *layout, *arrangement, offset, tiles, 0};
}

void OpenTilesWindow::hideEvent(QHideEvent* event)
{
    // Kept for the next run's first opening.
    const TileRangeRequest request = Request();
    // With no path in the field the range kept before stays. The path is stored as absolute, so
    // the next run finds the file whatever its working folder.
    if (!request.path.isEmpty())
        QSettings().setValue(QLatin1String(kLastRangeKey),
                             QStringList{QFileInfo(request.path).absoluteFilePath(),
                                         QString::fromLatin1(formats::LayoutInfo(request.layout).name),
                                         QString::fromLatin1(formats::ArrangementName(request.arrangement)),
                                         QString::number(request.offset), QString::number(request.tiles)});
    QWidget::hideEvent(event);
}

void OpenTilesWindow::changeEvent(QEvent* event)
{
    // Takes over the editor's bank when the window becomes active, but only if it has changed
    // since last seen. A bank chosen by hand in this window thus survives switching back and
    // forth. Setting the index sends no activated signal, so the source label is refreshed here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && editor.bank != seenBank_) {
        seenBank_ = editor.bank;
        bankBox->setCurrentIndex(std::clamp(editor.bank, 0, formats::kBankCount - 1));
        showSource();
    }
    QWidget::changeEvent(event);
}

void OpenTilesWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Ctrl+B from whichever field has the focus (fields pass on what they do not take).
    if (event->key() == Qt::Key_B && event->modifiers() == Qt::ControlModifier) {
        platform::RunReported([this] { addBookmark(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void OpenTilesWindow::showArrangement(formats::TileArrangement arrangement)
{
    // Looks the shape up by its data, so a shape reached by typing, by a bookmark or by Open()
    // ends on one and the same item. Callers redraw afterwards.
    int index = arrangementBox->findData(static_cast<int>(arrangement));
    if (index < 0) {
        // A shape typed or opened once stays in the list.
        arrangementBox->addItem(QString::fromLatin1(formats::ArrangementName(arrangement)), static_cast<int>(arrangement));
        index = arrangementBox->count() - 1;
    }
    arrangementBox->setCurrentIndex(index);
}

void OpenTilesWindow::arrangementTyped()
{
    const QString typed = arrangementBox->lineEdit()->text().trimmed();
    // A text that names no shape is replaced by that of the current item, as in layoutTyped().
    if (const auto arrangement = formats::TileArrangementFromName(typed.toStdString()))
        showArrangement(*arrangement);
    else
        arrangementBox->setCurrentIndex(arrangementBox->currentIndex());
    refresh();
}

void OpenTilesWindow::refresh()
{
    const TileRangeRequest request = Request();
    offsetHex->setText(QStringLiteral("0x%1").arg(request.offset, 0, 16));
    QString why;
    // Set to 0 first and raised only by a decoding from file_. The status text below reads
    // file_->size() for a count above 0 and so relies on a file being there.
    previewTiles_ = 0;
    if (!file_) {
        pixels_.fill(0);
        why = Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "ファイルを選んでください。"));
    } else {
        previewTiles_ = file_->DecodeTiles(request, pixels_, &why);
    }
    const int bits = formats::LayoutInfo(request.layout).bits;
    const QList<QRgb> colours = shownColours(bits);
    preview->Show(pixels_, colours);
    paletteRowBox->setEnabled(fileColoursButton->isChecked() && (bits == 2 || bits == 4));
    // The overview is drawn anew only when what it samples changes; the mark follows every step.
    const OverviewPlan plan = overviewPlanFor(request);
    // Stepping by whole tiles leaves all of these the same, so the costly reading across the file
    // is skipped and only the mark moves. The serial covers a file read again under the same path,
    // and the colour comparison a change of palette, row or depth.
    const bool sameTiles = plan.tiles == overviewPlan_.tiles && plan.tileBytes == overviewPlan_.tileBytes &&
                           overview->image().colorTable() == colours && fileSerial_ == overviewSerial_;
    if (!sameTiles) {
        refreshOverview(request, colours);
    } else if (plan.phase != overviewPlan_.phase) {
        // A step by bytes samples the file anew, once the keys rest: held
        // down, the preview follows every step and the overview the last.
        overviewTimer_.start();
    }
    overviewSerial_ = fileSerial_;
    // While the timer is waiting, the mark is worked out from the plan still drawn; the timer sets
    // it again once the new samples are in.
    markOverview(request);
    refreshCloseView(request, colours);
    // The status changes rarely while stepping; an unchanged text costs no relayout.
    const QString status = previewTiles_ > 0 ? Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "%1 バイトのファイルから %2 タイル"))
                                                   .arg(file_->size())
                                                   .arg(previewTiles_)
                                             : why;
    if (statusLabel->text() != status) statusLabel->setText(status);
}

void OpenTilesWindow::refreshColours()
{
    const std::optional<std::uint64_t> at = ParseOffset(wordsOffsetEdit->text());
    wordsOffsetHex->setText(at ? QStringLiteral("0x%1").arg(*at, 0, 16) : QString());
    // The count is cut to what fits behind the first number: 16 colours from number 250 leave 6.
    // An offset that cannot be read gives an empty strip.
    strip->Show(file_ && at ? file_->ReadColours(*at, std::min(coloursBox->value(), 256 - firstEntryBox->value()), nullptr, wordFormat())
                            : std::vector<std::uint32_t>{});
}

void OpenTilesWindow::showSource()
{
    const QString text = BankSourceText(bankBox->currentIndex());
    sourceLabel->setText(text.isEmpty() ? QString() : Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "このバンクは %1")).arg(text));
}

void OpenTilesWindow::take()
{
    if (!file_) return;
    // Request() would turn an unreadable offset into 0 and load the start of the file, so the text
    // is checked before it is used.
    if (!ParseOffset(offsetEdit->text())) {
        platform::ShowMessage(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "位置は 10 進数か 0x で始まる 16 進数で入力してください。")));
        return;
    }
    TakeTileRange(Request());
    showSource();
}

void OpenTilesWindow::takeColours()
{
    if (!file_) return;
    const std::optional<std::uint64_t> at = ParseOffset(wordsOffsetEdit->text());
    if (!at) {
        platform::ShowMessage(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "位置は 10 進数か 0x で始まる 16 進数で入力してください。")));
        return;
    }
    TakeColourWords(ColourWordsRequest{fileEdit->text().trimmed(), *at, firstEntryBox->value(), coloursBox->value(), wordFormat()});
    // Redraws the preview, which may be showing the palette that these colours go into.
    refresh();
}

void OpenTilesWindow::writeBack()
{
    WriteBackTileSources();
    // The file changed: what the preview shows is read anew.
    file_.reset();
    // The path is the same as before, so the reset above is what makes this open the file again
    // and raise the serial that redraws the overview.
    fileChanged();
}

namespace {

// Shows BankSourceText of the label's bank when Qt asks for its tooltip.
class BankSourceTips : public QObject {
public:
    // The labels are copied, since a span does not keep its array alive and the filter outlives
    // the call that made it. A label's position in the list is its bank number, so null entries
    // must stay in place.
    BankSourceTips(QObject* parent, std::span<platform::ClickLabel* const> labels)
        : QObject(parent), labels_(labels.begin(), labels.end())
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) return false;
        const auto found = std::find(labels_.begin(), labels_.end(), watched);
        if (found == labels_.end()) return false;
        const QString text = BankSourceText(static_cast<int>(found - labels_.begin()));
        // A bank with no known source hides a tooltip still showing from another label.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, static_cast<QWidget*>(watched));
        // True ends the handling of the event here, so the label's own tooltip handling does not
        // run after it.
        return true;
    }

private:
    std::vector<platform::ClickLabel*> labels_;
};

}  // namespace

void ShowBankSourcesAsTooltips(std::span<platform::ClickLabel* const> bankLabels)
{
    if (bankLabels.empty() || !bankLabels.front()) return;
    // The first label owns the filter, so it is deleted along with that label, and Qt then drops
    // it from the others. That is why the first label must not be null, while later null ones are
    // merely skipped.
    auto* tips = new BankSourceTips(bankLabels.front(), bankLabels);
    for (platform::ClickLabel* label : bankLabels)
        if (label) label->installEventFilter(tips);
}

OpenTilesWindow& TheOpenTilesWindow()
{
    // The pointer turns null when the main window deletes its child, so a later call builds a new
    // window instead of returning one that is gone.
    static QPointer<OpenTilesWindow> window;
    if (!window) window = new OpenTilesWindow(mainWindowParts.form);
    return *window;
}

void OpenTilesWindow::ShowForCurrentBank()
{
    const int bank = std::clamp(editor.bank, 0, formats::kBankCount - 1);
    seenBank_ = editor.bank;
    // Three cases: a bank with a known source reopens that source; with no source and an empty
    // path field, the range kept from an earlier run is taken; otherwise the fields stay and only
    // the bank changes. The first two go through Open(), which reads the file anew.
    if (const std::optional<BankSource>& source = tileSources.banks[static_cast<std::size_t>(bank)]) {
        TileRangeRequest request;
        request.path = QString::fromStdString(source->path);
        request.layout = source->layout;
        request.arrangement = source->arrangement;
        request.offset = source->offset;
        request.tiles = source->tiles;
        request.bank = bank;
        Open(request);
    } else if (fileEdit->text().trimmed().isEmpty() && LastRangeLooked()) {
        // The first opening of a run starts where the last run's window was.
        TileRangeRequest request = *LastRangeLooked();
        request.bank = bank;
        Open(request);
    } else {
        // The last range asked for stays; only the bank is the current one.
        bankBox->setCurrentIndex(bank);
        showSource();
    }
    // Placed only when it was hidden, so a window the user has moved stays where it is.
    if (!isVisible()) PlaceBesideMainWindow(*this);
    show();
    raise();
    activateWindow();
    // With the focus on the preview the arrow keys step through the file at once, without a click.
    preview->setFocus();
}

void PlaceBesideMainWindow(QWidget& window)
{
    // The wished size comes first, since the room needed beside the main window is worked out from
    // it.
    window.resize(window.sizeHint());
    QWidget* main = mainWindowParts.form;
    if (!main) {
        platform::MoveInsideScreen(window, QPoint(0, 0));
        return;
    }
    const QRect screen = main->screen()->availableGeometry();
    constexpr int kGap = 8;
    // The window's frame is not known before it shows; a typical one is allowed for.
    constexpr int kFrame = 16;
    const int need = window.width() + kGap + kFrame;
    QRect mainFrame = main->frameGeometry();
    int room = screen.right() - mainFrame.right();
    if (room < need) {
        // The main window moves left as far as it needs and stays whole on the screen.
        const int shift = std::min(need - room, mainFrame.left() - screen.left());
        // On a screen 1920 wide, a main window from 400 to 1299 leaves 620. A window of 800 needs
        // 824, so the main window moves left by 204. Had it started at 100, it could move by just
        // 100. A left edge already off the screen gives 0 or less and nothing moves.
        if (shift > 0) {
            main->move(main->pos() - QPoint(shift, 0));
            // Asked for again rather than calculated, because the window system need not have
            // moved the window as requested.
            mainFrame = main->frameGeometry();
            room = screen.right() - mainFrame.right();
        }
    }
    // What room is left the window makes do with; its preview scrolls.
    const int width = std::max(window.minimumSizeHint().width(), std::min(window.width(), room - kGap - kFrame));
    // Its height fits the screen too.
    const int height = std::min(window.height(), screen.height() - 40);
    // If the room came to 720 for a window of 800, the width becomes 720 - 8 - 16 = 696, though
    // not less than the window's own minimum. The height leaves 40 pixels of the screen free.
    window.resize(width, height);
    platform::MoveInsideScreen(window, mainFrame.topRight() + QPoint(kGap, 0));
}

void ShowOpenTilesWindow()
{
    // Unlike ShowForCurrentBank(), this leaves the fields as they were and does not look at the
    // source of the current bank.
    OpenTilesWindow& window = TheOpenTilesWindow();
    if (!window.isVisible()) PlaceBesideMainWindow(window);
    window.show();
    window.raise();
    window.activateWindow();
    window.preview->setFocus();
}
