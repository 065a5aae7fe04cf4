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
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QHelpEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("OpenTilesWindow", text);
}

constexpr int kScale = 2;

}  // namespace

std::optional<std::uint64_t> ParseOffset(const QString& text)
{
    return formats::ReadByteOffset(text.trimmed().toStdString());
}

// ---- The preview.

TilePreview::TilePreview(QWidget* parent) : QWidget(parent), image_(kBankSide, kBankSide, QImage::Format_Indexed8)
{
    setFixedSize(kBankSide * kScale + 2, kBankSide * kScale + 2);
    setFocusPolicy(Qt::StrongFocus);
    image_.fill(0);
}

void TilePreview::Show(const BankImage& pixels, int bits, bool palette)
{
    QList<QRgb> colours(256);
    const int most = (1 << bits) - 1;
    for (int v = 0; v < 256; ++v) {
        if (palette) {
            const std::uint32_t c = ColorTable[static_cast<std::size_t>(v)];
            colours[v] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        } else if (v > most) {
            colours[v] = qRgb(255, 0, 0);
        } else {
            const int grey = most == 0 ? 0 : v * 255 / most;
            colours[v] = qRgb(grey, grey, grey);
        }
    }
    image_.setColorTable(colours);
    for (int y = 0; y < kBankSide; ++y)
        std::memcpy(image_.scanLine(y), &pixels[static_cast<std::size_t>(y) * kBankSide], kBankSide);
    update();
}

void TilePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), hasFocus() ? palette().highlight() : palette().mid());
    painter.drawImage(QRect(1, 1, kBankSide * kScale, kBankSide * kScale), image_);
}

void TilePreview::mousePressEvent(QMouseEvent*)
{
    setFocus(Qt::MouseFocusReason);
}

void TilePreview::keyPressEvent(QKeyEvent* event)
{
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
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

ColourStrip::ColourStrip(QWidget* parent) : QWidget(parent)
{
    setFixedSize(16 * 16 + 2, 2 * 16 + 2);
}

void ColourStrip::Show(std::vector<std::uint32_t> colours)
{
    colours_ = std::move(colours);
    update();
}

void ColourStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().mid());
    for (std::size_t i = 0; i < colours_.size() && i < 32; ++i) {
        const std::uint32_t c = colours_[i];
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
    layoutBox->setInsertPolicy(QComboBox::NoInsert);
    for (const formats::TileLayoutInfo& info : formats::TileLayouts()) {
        const std::string aliases = formats::LayoutAliases(info.layout);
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
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "並び"), arrangementBox);

    bankBox = new QComboBox;
    for (int bank = 0; bank < formats::kBankCount; ++bank) bankBox->addItem(QStringLiteral("BANK%1").arg(bank));
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "バンク"), bankBox);

    auto* view = new QWidget;
    auto* viewRow = new QHBoxLayout(view);
    viewRow->setContentsMargins(0, 0, 0, 0);
    greyButton = new QRadioButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "グレー")));
    paletteButton = new QRadioButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "いまのパレット")));
    greyButton->setChecked(true);
    viewRow->addWidget(greyButton);
    viewRow->addWidget(paletteButton);
    addRow(QT_TRANSLATE_NOOP("OpenTilesWindow", "表示"), view);

    preview = new TilePreview;
    statusLabel = new QLabel;
    statusLabel->setWordWrap(true);
    auto* keys = new QLabel(Text(QT_TRANSLATE_NOOP(
        "OpenTilesWindow", "←→ 1 バイト　↑↓ 1 タイル　PageUp/PageDown 16 タイル　Ctrl+PageUp/PageDown 256 タイル")));
    keys->setWordWrap(true);
    sourceLabel = new QLabel;
    sourceLabel->setWordWrap(true);

    auto* colours = new QGroupBox(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "色（15 ビットの色の並び）")));
    auto* colourGrid = new QGridLayout(colours);
    wordsOffsetEdit = new QLineEdit(QStringLiteral("0"));
    firstEntryBox = new QSpinBox;
    firstEntryBox->setRange(0, 255);
    coloursBox = new QSpinBox;
    coloursBox->setRange(1, 256);
    coloursBox->setValue(16);
    strip = new ColourStrip;
    takeColoursButton = new QPushButton(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "パレットに読み込む")));
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "位置"))), 0, 0);
    colourGrid->addWidget(wordsOffsetEdit, 0, 1);
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "最初の番号"))), 1, 0);
    colourGrid->addWidget(firstEntryBox, 1, 1);
    colourGrid->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "色数"))), 2, 0);
    colourGrid->addWidget(coloursBox, 2, 1);
    colourGrid->addWidget(strip, 3, 0, 1, 2);
    colourGrid->addWidget(takeColoursButton, 4, 0, 1, 2);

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
    auto* right = new QVBoxLayout;
    right->addWidget(preview);
    right->addWidget(keys);
    right->addWidget(statusLabel);
    right->addWidget(sourceLabel);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);

    using platform::Reported;
    connect(chooseButton, &QPushButton::clicked, this, Reported([this] { chooseFile(); }));
    connect(fileEdit, &QLineEdit::editingFinished, this, Reported([this] { fileChanged(); }));
    connect(layoutBox, &QComboBox::activated, this, Reported([this] { refresh(); }));
    connect(layoutBox->lineEdit(), &QLineEdit::editingFinished, this, Reported([this] { layoutTyped(); }));
    connect(offsetEdit, &QLineEdit::textEdited, this, Reported([this] { refresh(); }));
    connect(tilesBox, &QSpinBox::valueChanged, this, Reported([this] { refresh(); }));
    connect(arrangementBox, &QComboBox::activated, this, Reported([this] { refresh(); }));
    connect(bankBox, &QComboBox::activated, this, Reported([this] { showSource(); }));
    connect(greyButton, &QRadioButton::toggled, this, Reported([this] { refresh(); }));
    connect(preview, &TilePreview::stepBytes, this, Reported([this](int bytes) { StepOffset(bytes); }));
    connect(preview, &TilePreview::stepTiles, this, Reported([this](int tiles) {
                StepOffset(static_cast<std::int64_t>(tiles) * static_cast<std::int64_t>(formats::TileRangeBytes(Request().layout, 1)));
            }));
    connect(preview, &TilePreview::toEnd, this, Reported([this](bool last) {
                setOffset(last && file_ ? LastTileOffset(Request().layout, file_->size()) : 0);
                refresh();
            }));
    connect(wordsOffsetEdit, &QLineEdit::textEdited, this, Reported([this] { refreshColours(); }));
    connect(firstEntryBox, &QSpinBox::valueChanged, this, Reported([this] { refreshColours(); }));
    connect(coloursBox, &QSpinBox::valueChanged, this, Reported([this] { refreshColours(); }));
    connect(takeButton, &QPushButton::clicked, this, Reported([this] { take(); }));
    connect(takeColoursButton, &QPushButton::clicked, this, Reported([this] { takeColours(); }));
    connect(writeBackButton, &QPushButton::clicked, this, Reported([this] { writeBack(); }));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    connect(shortcut, &QShortcut::activated, this, Reported([this] { writeBack(); }));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    refresh();
}

OpenTilesWindow::~OpenTilesWindow() = default;

std::uint64_t OpenTilesWindow::offset() const
{
    return ParseOffset(offsetEdit->text()).value_or(0);
}

void OpenTilesWindow::setOffset(std::uint64_t offset)
{
    offsetEdit->setText(QString::number(offset));
}

TileRangeRequest OpenTilesWindow::Request() const
{
    TileRangeRequest request;
    request.path = fileEdit->text().trimmed();
    request.layout = static_cast<formats::TileLayout>(layoutBox->currentData().toInt());
    request.arrangement = static_cast<formats::TileArrangement>(arrangementBox->currentData().toInt());
    request.offset = offset();
    request.tiles = tilesBox->value();
    request.bank = bankBox->currentIndex();
    return request;
}

void OpenTilesWindow::Open(const TileRangeRequest& request)
{
    fileEdit->setText(request.path);
    layoutBox->setCurrentIndex(layoutBox->findData(static_cast<int>(request.layout)));
    arrangementBox->setCurrentIndex(arrangementBox->findData(static_cast<int>(request.arrangement)));
    setOffset(request.offset);
    tilesBox->setValue(std::clamp(request.tiles, 1, 256));
    bankBox->setCurrentIndex(std::clamp(request.bank, 0, formats::kBankCount - 1));
    fileChanged();
}

void OpenTilesWindow::StepOffset(std::int64_t bytes)
{
    const std::uint64_t now = offset();
    const std::uint64_t last = file_ && file_->ok() ? LastTileOffset(Request().layout, file_->size()) : 0;
    std::uint64_t next = 0;
    if (bytes < 0)
        next = now > static_cast<std::uint64_t>(-bytes) ? now - static_cast<std::uint64_t>(-bytes) : 0;
    else
        next = std::min(now + static_cast<std::uint64_t>(bytes), last);
    setOffset(std::min(next, last));
    refresh();
}

void OpenTilesWindow::chooseFile()
{
    const QString chosen = platform::Dialogs().AskOpenFileName(QStringLiteral("*"));
    if (chosen.isEmpty()) return;
    fileEdit->setText(chosen);
    fileChanged();
}

void OpenTilesWindow::fileChanged()
{
    const QString path = fileEdit->text().trimmed();
    if (path != openPath_ || !file_) {
        openPath_ = path;
        file_ = path.isEmpty() ? nullptr : std::make_unique<TileRangeFile>(path);
    }
    refresh();
    refreshColours();
    showSource();
}

void OpenTilesWindow::layoutTyped()
{
    const QString typed = layoutBox->lineEdit()->text().trimmed().section(QLatin1Char(' '), 0, 0);
    if (const auto layout = formats::TileLayoutFromName(typed.toStdString()))
        layoutBox->setCurrentIndex(layoutBox->findData(static_cast<int>(*layout)));
    else
        layoutBox->setCurrentIndex(layoutBox->currentIndex());
    refresh();
}

void OpenTilesWindow::refresh()
{
    const TileRangeRequest request = Request();
    offsetHex->setText(QStringLiteral("0x%1").arg(request.offset, 0, 16));
    QString why;
    previewTiles_ = 0;
    if (!file_) {
        pixels_.fill(0);
        why = Text(QT_TRANSLATE_NOOP("OpenTilesWindow", "ファイルを選んでください。"));
    } else {
        previewTiles_ = file_->DecodeTiles(request, pixels_, &why);
    }
    const int bits = formats::LayoutInfo(request.layout).bits;
    preview->Show(pixels_, bits, paletteButton->isChecked());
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
    strip->Show(file_ && at ? file_->ReadColours(*at, std::min(coloursBox->value(), 256 - firstEntryBox->value()))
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
    TakeColourWords(ColourWordsRequest{fileEdit->text().trimmed(), *at, firstEntryBox->value(), coloursBox->value()});
    refresh();
}

void OpenTilesWindow::writeBack()
{
    WriteBackTileSources();
    // The file changed: what the preview shows is read anew.
    file_.reset();
    fileChanged();
}

namespace {

// Shows BankSourceText of the label's bank when Qt asks for its tooltip.
class BankSourceTips : public QObject {
public:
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
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, static_cast<QWidget*>(watched));
        return true;
    }

private:
    std::vector<platform::ClickLabel*> labels_;
};

}  // namespace

void ShowBankSourcesAsTooltips(std::span<platform::ClickLabel* const> bankLabels)
{
    if (bankLabels.empty() || !bankLabels.front()) return;
    auto* tips = new BankSourceTips(bankLabels.front(), bankLabels);
    for (platform::ClickLabel* label : bankLabels)
        if (label) label->installEventFilter(tips);
}

OpenTilesWindow& TheOpenTilesWindow()
{
    static QPointer<OpenTilesWindow> window;
    if (!window) window = new OpenTilesWindow(mainWindowParts.form);
    return *window;
}

void ShowOpenTilesWindow()
{
    OpenTilesWindow& window = TheOpenTilesWindow();
    if (!window.isVisible()) {
        // Beside the main window, where it leaves the panes in view.
        window.adjustSize();
        const QWidget* main = mainWindowParts.form;
        const QPoint at = main ? main->frameGeometry().topRight() + QPoint(8, 0) : QPoint(0, 0);
        platform::MoveInsideScreen(window, at);
    }
    window.show();
    window.raise();
    window.activateWindow();
    window.preview->setFocus();
}
