#include "app/MainWindow.h"

#include "app/ExtendedPanels.h"
#include "app/Printing.h"
#include "app/ProgramWindows.h"
#include "editing/Editing.h"
#include "editing/ExtendedTools.h"
#include "editing/ToolTable.h"
#include "incoming/IncomingFiles.h"
#include "incoming/OpenFiles.h"
#include "palette/Palette.h"
#include "platform/Application.h"
#include "platform/FileIo.h"
#include "platform/Messages.h"
#include "platform/TrackBarStyle.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "views/Preview.h"
#include "windows/BankCopyWindow.h"
#include "windows/FormSetup.h"
#include "windows/MapWindow.h"
#include "windows/OpenTilesWindow.h"
#include "windows/LoadWindow.h"
#include "windows/SaveWindow.h"
#include "windows/WindowHistory.h"
#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/GcbCodec.h"
#include "work/History.h"
#include "work/PictureCanvas.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShortcut>
#include <QPainter>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// The start-up buffer holds one sample file at a time; a longer file gives its
// first SAMPLE_BUFFER_SIZE bytes.
constexpr std::size_t SAMPLE_BUFFER_SIZE = 20480;

const QString kDefaultSupportAddress = QStringLiteral("https://pixoria.example/");

// Position of `sender` in an ordered row of controls, or -1.
template <typename Row>
int IndexOf(const Row& row, const QObject* sender)
{
    const auto it = std::find(row.begin(), row.end(), sender);
    return it == row.end() ? -1 : static_cast<int>(it - row.begin());
}

MouseButton ToMouseButton(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) return MouseButton::Left;
    if (button == Qt::RightButton) return MouseButton::Right;
    return MouseButton::Middle;
}

}  // namespace

QString SupportPageAddress()
{
    return QSettings().value(QStringLiteral("supportUrl"), kDefaultSupportAddress).toString();
}

bool IsOpenableSupportAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

MainWindow::MainWindow(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::MainWindow>())
{
    // 1. The window from its form definition; its captions are measured at
    // the end (fitCaptions).
    SetUpForm(*this, *ui_, QSize(632, 453), FormBorder::Single, LabelFit::ByForm);
    keepPointerOnControls();
    platform::UseTrackBarLook(*this, {ui_->redSlider, ui_->greenSlider, ui_->blueSlider});
    blinkTimer.setInterval(100);
    previewTimer.setInterval(100);
    fillMainWindowParts();
    wireEvents();
    addShortcuts();
    // A bank taken from a file's range says where from as its tooltip.
    ShowBankSourcesAsTooltips(mainWindowParts.bankLabels);
    setAcceptDrops(true);

    // 2. The animated preview.
    if (!InitPreview(this)) {
        platform::ShowMessage(tr(
            "DirectXの初期化に失敗しました。\nDirectXのバージョンが古いかも知れません。"));
        requestEnd();
    }
    // 3. The caption with its version.
    setWindowTitle(windowTitle() + QLatin1String(kVersionSuffix));
    // 4. Pictures of each image's own size.
    for (platform::ImageControl* image : {ui_->zoomPane, ui_->overviewPane, ui_->paletteStrip, ui_->previewBox, ui_->overviewBuffer,
                                          ui_->zoomBuffer})
        image->makePicture();
    // 5. Label rows.
    HighlightZoom();
    HighlightTool();
    HighlightCommand();
    HighlightBank();
    HighlightPaletteBlock();
    // 6, 7, 8. Palette and canvas.
    WriteDefaultPalette();
    if (!AllocatePictureCanvas()) {
        platform::ShowMessage(tr(
            "Pixoriaはグローバルメモリーの取得に失敗しました。\n"
            "他のアプリケーションを終了するなどして使用できるメモリーを増やして下さい。\n"
            "Pixoriaは起動を取止めます。"));
        requestEnd();
        fitCaptions();
        return;
    }
    // 9, 10. Sample palette and tiles: the start of the history, nothing unsaved.
    loadSampleFiles();
    ResetHistory();
    // Extended mode as last left; off as described.
    if (QSettings().value(QLatin1String(kExtendedModeSetting), false).toBool()) setExtendedMode(true);
    // 11. Both panes and the strip; the sliders stay at 0.
    RepaintPanes();
    PaintPaletteStrip();
    if (!startupFailed_) previewTimer.start();
    fitCaptions();
}

// Measuring captions loads the fonts, which needs the list of installed fonts
// that may still be read in the background: everything else comes first.
void MainWindow::fitCaptions()
{
    GrowLabelsToFit(*this);
    ui_->supportLabel->setText(tr("サポート") + QLatin1Char(' ') + SupportPageAddress());
    // The read-outs show two hexadecimal digits; room for the widest.
    for (QLabel* readout : {static_cast<QLabel*>(ui_->pixelValue), ui_->pointerX, ui_->pointerY, ui_->redValue, ui_->greenValue, ui_->blueValue})
        readout->resize(std::max(readout->width(), readout->fontMetrics().horizontalAdvance(QStringLiteral("DD"))),
                        readout->height());
}

MainWindow::~MainWindow()
{
    tearDown();
    blinkTimer.stop();
    previewTimer.stop();
    ReleasePreview();
    mainWindowParts = MainWindowParts{};
}

void MainWindow::fillMainWindowParts()
{
    Ui::MainWindow& u = *ui_;
    mainWindowParts.form = this;
    mainWindowParts.zoomPane = u.zoomPane;
    mainWindowParts.overviewPane = u.overviewPane;
    mainWindowParts.paletteStrip = u.paletteStrip;
    mainWindowParts.overviewBuffer = u.overviewBuffer;
    mainWindowParts.zoomBuffer = u.zoomBuffer;
    mainWindowParts.zoomLabels = {u.zoom1Label, u.zoom2Label, u.zoom4Label};
    for (std::size_t i = 0; i < kToolTable.size(); ++i)
        mainWindowParts.toolLabels[i] = findChild<platform::ClickLabel*>(QString::fromLatin1(kToolTable[i].labelName));
    mainWindowParts.commandLabels = {u.editLabel, u.animeLabel, u.copyLabel, u.mapLabel};
    mainWindowParts.bankLabels = {u.bankLabel0, u.bankLabel1, u.bankLabel2, u.bankLabel3, u.bankLabel4, u.bankLabel5, u.bankLabel6, u.bankLabel7};
    mainWindowParts.blockLabels = {u.paletteBlock0, u.paletteBlock1, u.paletteBlock2, u.paletteBlock3, u.paletteBlock4, u.paletteBlock5, u.paletteBlock6, u.paletteBlock7,
                         u.paletteBlock8, u.paletteBlock9, u.paletteBlockA, u.paletteBlockB, u.paletteBlockC, u.paletteBlockD, u.paletteBlockE, u.paletteBlockF};
    mainWindowParts.trackBars = {u.redSlider, u.greenSlider, u.blueSlider};
    mainWindowParts.trackReadouts = {u.redValue, u.greenValue, u.blueValue};
    mainWindowParts.pointerX = u.pointerX;
    mainWindowParts.pointerY = u.pointerY;
    mainWindowParts.pixelValue = u.pixelValue;
    mainWindowParts.blinkTimer = &blinkTimer;
    mainWindowParts.shiftPanel = u.shiftPanel;
    mainWindowParts.flipPanel = u.flipPanel;
}

void MainWindow::wireEvents()
{
    using platform::ClickLabel;
    using platform::ImageControl;
    using platform::Reported;
    Ui::MainWindow& u = *ui_;
    // Every handler runs through the error report. Rows of like controls share
    // one handler that finds the sender's position in its row.
    auto onMouseDown = [this](ClickLabel* label, void (MainWindow::*handler)(QObject*)) {
        connect(label, &ClickLabel::mouseDown, this, Reported([this, label, handler] { (this->*handler)(label); }));
    };
    auto onClick = [this](auto* control, auto signal, void (MainWindow::*handler)()) {
        connect(control, signal, this, Reported([this, handler] { (this->*handler)(); }));
    };
    for (ClickLabel* label : mainWindowParts.bankLabels) onMouseDown(label, &MainWindow::bankLabelPressed);
    for (ClickLabel* label : mainWindowParts.zoomLabels) onMouseDown(label, &MainWindow::zoomLabelPressed);
    for (ClickLabel* label : mainWindowParts.toolLabels) onMouseDown(label, &MainWindow::toolLabelPressed);
    for (ClickLabel* label : mainWindowParts.blockLabels) onMouseDown(label, &MainWindow::paletteBlockPressed);
    onClick(u.overviewGridLabel, &ClickLabel::mouseDown, &MainWindow::overviewGridToggled);
    onClick(u.zoomGridLabel, &ClickLabel::mouseDown, &MainWindow::zoomGridToggled);

    onClick(u.loadLabel, &ClickLabel::clicked, &MainWindow::loadClicked);
    onClick(u.saveLabel, &ClickLabel::clicked, &MainWindow::saveClicked);
    onClick(u.copyLabel, &ClickLabel::clicked, &MainWindow::copyClicked);
    onClick(u.mapLabel, &ClickLabel::mouseDown, &MainWindow::openMap);
    onClick(u.supportLabel, &ClickLabel::clicked, &MainWindow::supportClicked);
    onClick(u.undoLabel, &ClickLabel::clicked, &MainWindow::undoClicked);
    onClick(u.printLabel, &ClickLabel::clicked, &MainWindow::printClicked);

    connect(u.paletteStrip, &ImageControl::mouseDown, this,
            Reported([this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int y) { paletteStripPressed(button, y); }));
    for (QSlider* bar : mainWindowParts.trackBars) {
        connect(bar, &QSlider::valueChanged, this, Reported([this, bar](int) { sliderChanged(bar); }));
        // A drag ends when the knob is let go: the end of this (empty)
        // handler records the drag as one step of the history.
        connect(bar, &QSlider::sliderReleased, this, Reported([] {}));
    }
    // The hidden pane images pass their events on in window coordinates.
    for (ImageControl* image : {u.zoomPane, u.overviewPane}) {
        connect(image, &ImageControl::mouseDown, this,
                Reported([this, image](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                    pointerPressed(b, x + image->x(), y + image->y());
                }));
        connect(image, &ImageControl::mouseMove, this,
                platform::ReportedPassive([this, image](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    pointerMoved(x + image->x(), y + image->y());
                }));
        connect(image, &ImageControl::mouseUp, this,
                Reported([this, image](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                    pointerReleased(b, x + image->x(), y + image->y());
                }));
    }

    // The blink and the preview's frames change no work.
    connect(&blinkTimer, &QTimer::timeout, this, platform::ReportedPassive([this] { blinkTick(); }));
    connect(&previewTimer, &QTimer::timeout, this, platform::ReportedPassive([this] { previewTick(); }));

    for (QPushButton* end : {u.shiftEndButton, u.flipEndButton, u.spareShift1EndButton, u.spareShift2EndButton})
        onClick(end, &QPushButton::clicked, &MainWindow::panelEndClicked);
    for (QPushButton* button : {u.shiftLeftButton, u.shiftRightButton, u.shiftUpButton, u.shiftDownButton, u.spareShift1LeftButton, u.spareShift1RightButton, u.spareShift1UpButton,
                                u.spareShift1DownButton, u.spareShift2LeftButton, u.spareShift2RightButton, u.spareShift2UpButton, u.spareShift2DownButton})
        connect(button, &QPushButton::clicked, this, Reported([this, button] { shiftClicked(button); }));
    onClick(u.flipLeftRightButton, &QPushButton::clicked, &MainWindow::flipLeftRight);
    onClick(u.flipTopBottomButton, &QPushButton::clicked, &MainWindow::flipTopBottom);
}

// Keys for the labels: they do what a click on the label does, and nothing
// during a pointer gesture. They act only while this window is the active
// one, so never while another window or a message is up.
void MainWindow::addShortcuts()
{
    AddWindowHistory(*this);
    const struct {
        QKeySequence keys;
        void (MainWindow::*handler)();
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::loadClicked},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::saveClicked},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &MainWindow::printClicked},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::closeByKey},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &MainWindow::openTilesByKey},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &MainWindow::writeBackByKey},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &MainWindow::toggleExtendedMode},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), &MainWindow::openMap},
        {QKeySequence(Qt::Key_BracketLeft), &MainWindow::previousBankRow},
        {QKeySequence(Qt::Key_BracketRight), &MainWindow::nextBankRow},
    };
    for (const auto& key : keys) {
        auto* shortcut = new QShortcut(key.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, platform::Reported([this, handler = key.handler] {
                    if (editor.buttons == 0) (this->*handler)();
                }));
    }
}

void MainWindow::closeByKey()
{
    close();
}

// Tiles of any file at an offset, and writing them back into their range.
void MainWindow::openTilesByKey()
{
    TheOpenTilesWindow().ShowForCurrentBank();
}

// The map window, in extended mode only.
void MainWindow::openMap()
{
    if (editor.extended) ShowMapWindow();
}

void MainWindow::writeBackByKey()
{
    WriteBackTileSources();
}

// The current bank's palette row, in extended mode.
void MainWindow::previousBankRow()
{
    StepBankRow(-1);
}

void MainWindow::nextBankRow()
{
    StepBankRow(1);
}

// The panels of extended mode are built when it first turns on, so that a
// start as described builds nothing more.
void MainWindow::setExtendedMode(bool on)
{
    if (on && !mainWindowParts.rotatePanel) BuildExtendedPanels(*this, *ui_->flipPanel);
    SetExtendedMode(on);
    if (!on) HideMapWindow();
}

// Extended mode, remembered for the next runs.
void MainWindow::toggleExtendedMode()
{
    setExtendedMode(!editor.extended);
    QSettings().setValue(QLatin1String(kExtendedModeSetting), editor.extended);
}

int DropBank(const QPoint& at)
{
    for (std::size_t bank = 0; bank < mainWindowParts.bankLabels.size(); ++bank) {
        const QWidget* label = mainWindowParts.bankLabels[bank];
        if (label && label->isVisible() && label->geometry().contains(at)) return static_cast<int>(bank);
    }
    return editor.bank;
}

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty() && editor.canvas) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty() || !editor.canvas) return;
    event->acceptProposedAction();
    const int bank = DropBank(event->position().toPoint());
    // The drag source waits for the drop to end; messages come after it.
    QMetaObject::invokeMethod(this, platform::Reported([files, bank] { OpenFiles(files, bank); }), Qt::QueuedConnection);
}

void MainWindow::requestEnd()
{
    startupFailed_ = true;
    // Takes effect once the message loop runs.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

void MainWindow::loadSampleFiles()
{
    std::vector<IncomingFile> samples;
    // A palette file shorter than 512 bytes leaves the default palette.
    if (const auto palette = platform::ReadFileBounded(QStringLiteral("sample.gcb"), SAMPLE_BUFFER_SIZE))
        samples.push_back(IncomingFromBytes(*palette, IncomingKind::Palette, 0));
    // A shorter tile file is padded with zero bytes, read as zero bit planes.
    if (auto tiles = platform::ReadFileBounded(QStringLiteral("sample.cbb"), SAMPLE_BUFFER_SIZE)) {
        tiles->resize(static_cast<qsizetype>(SAMPLE_BUFFER_SIZE), '\0');
        samples.push_back(IncomingFromBytes(*tiles, IncomingKind::Bank, 0));
    }
    TakeIncomingFiles(samples, TakeMode::StartOfWork);
}

void MainWindow::activated()
{
    if (!editor.canvas) return;
    RenderOverviewPane();
    RenderZoomPane();
    HighlightBank();
}

void MainWindow::paintWindow()
{
    if (!editor.canvas) return;
    QPainter painter(&canvas());
    painter.drawImage(ui_->zoomPane->pos(), ui_->zoomBuffer->picture());
    painter.drawImage(ui_->overviewPane->pos(), ui_->overviewBuffer->picture());
    painter.end();
    flush(QRect(ui_->zoomPane->pos(), ui_->zoomPane->size()));
    flush(QRect(ui_->overviewPane->pos(), ui_->overviewPane->size()));
    RenderPreviewFrame(this, ui_->previewBox);
}

QString UnsavedWorkQuestion()
{
    QStringList banks;
    for (int bank = 0; bank < kBankCount; ++bank)
        if (BankUnsaved(bank)) banks.append(QStringLiteral("BANK%1").arg(bank));
    if (MapUnsaved()) banks.append(QStringLiteral("MAP"));
    const bool palette = PaletteUnsaved();
    if (banks.isEmpty() && !palette) return {};
    const QString names = banks.join(QStringLiteral(", "));
    if (banks.isEmpty()) return MainWindow::tr("パレットが保存されていません。終了しますか？");
    if (!palette) return MainWindow::tr("%1 が保存されていません。終了しますか？").arg(names);
    return MainWindow::tr("%1 とパレットが保存されていません。終了しますか？").arg(names);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const QString question = startupFailed_ ? QString() : UnsavedWorkQuestion();
    if (question.isEmpty() || platform::Dialogs().AskYesNo(question))
        event->accept();
    else
        event->ignore();
}

void MainWindow::tearDown()
{
    ReleasePictureCanvas();
}

void MainWindow::handOverTo(platform::Form* other)
{
    platform::MoveInsideScreen(*other, pos());
    hide();
    other->showModal();
    platform::MoveInsideScreen(*this, other->pos());
    show();
    RepaintPanes();
    PaintPaletteStrip();
}

void MainWindow::loadClicked()
{
    MakeHiddenWindowsNow();
    handOverTo(loadWindow);
}

void MainWindow::saveClicked()
{
    MakeHiddenWindowsNow();
    handOverTo(saveWindow);
}

void MainWindow::copyClicked()
{
    MakeHiddenWindowsNow();
    hide();
    platform::MoveInsideScreen(*bankCopyWindow, pos());
    bankCopyWindow->show();
    bankCopyWindow->activateWindow();
    bankCopyWindow->setFocus();
}

void MainWindow::supportClicked()
{
    const QString address = SupportPageAddress();
    if (!IsOpenableSupportAddress(address)) return;
    // Without a browser the address is shown to be copied.
    if (!QDesktopServices::openUrl(QUrl(address)))
        platform::ShowMessage(tr("ブラウザを起動できませんでした。\n次のアドレスをブラウザで開いて下さい。\n\n%1").arg(address));
}

void MainWindow::undoClicked()
{
    UndoLastOperation();
}

void MainWindow::printClicked()
{
    PrintMainWindow(*this, ui_->printLabel->pos(), *ui_->previewBox, ui_->previewBox->picture());
}

void MainWindow::bankLabelPressed(QObject* sender)
{
    const int index = IndexOf(mainWindowParts.bankLabels, sender);
    if (index < 0) return;
    editor.bank = index;
    HighlightBank();
    // In extended mode the bank's palette row shows too (with the panes).
    if (editor.extended)
        ShowBankRow();
    else
        RepaintPanes();
}

void MainWindow::zoomLabelPressed(QObject* sender)
{
    const int index = IndexOf(mainWindowParts.zoomLabels, sender);
    if (index >= 0) editor.zoom = static_cast<Zoom>(index);
    HighlightZoom();
    // Recentre on the old centre with the new size, inside the bank.
    const int cx = (editor.view.left + editor.view.right) / 2;
    const int cy = (editor.view.top + editor.view.bottom) / 2;
    const int size = ZoomViewSide();
    const int half = size / 2;
    editor.view = {cx - half, cy - half, cx - half + size, cy - half + size};
    FitRectIntoBank(editor.view);
    editor.region = editor.view;
    UnmarkRegion();
    ShowToolPanelsAnew();
    RepaintPanes();
}

void MainWindow::overviewGridToggled()
{
    editor.overviewGrid ^= 1;
    RenderOverviewPane();
}

void MainWindow::zoomGridToggled()
{
    editor.zoomGrid ^= 1;
    RenderZoomPane();
}

void MainWindow::toolLabelPressed(QObject* sender)
{
    ChooseTool(IndexOf(mainWindowParts.toolLabels, sender));
}

void MainWindow::paletteBlockPressed(QObject* sender)
{
    ChoosePaletteBlock(IndexOf(mainWindowParts.blockLabels, sender));
}

void MainWindow::paletteStripPressed(Qt::MouseButton button, int y)
{
    // With the PALETTE panel up a press picks colour A or B instead.
    if (!PickPaletteChoice(y)) PressPaletteStrip(button == Qt::RightButton, y);
}

void MainWindow::sliderChanged(QObject* sender)
{
    TrackBarChanged(IndexOf(mainWindowParts.trackBars, sender));
    ShowToolPanelsAnew();
}

void MainWindow::blinkTick()
{
    BlinkTick();
}

void MainWindow::previewTick()
{
    RenderPreviewFrame(this, ui_->previewBox);
}

void MainWindow::panelEndClicked()
{
    EndToolPanel();
}

void MainWindow::shiftClicked(QObject* sender)
{
    const Ui::MainWindow& u = *ui_;
    const std::array<QObject*, 4> shiftButtons{u.shiftLeftButton, u.shiftRightButton, u.shiftUpButton, u.shiftDownButton};
    ShiftRegion(IndexOf(shiftButtons, sender));
}

void MainWindow::flipLeftRight()
{
    FlipRegionLeftRight();
}

void MainWindow::flipTopBottom()
{
    FlipRegionTopBottom();
}

void MainWindow::pointerPressed(Qt::MouseButton button, int x, int y)
{
    PointerDown(ToMouseButton(button), x, y);
}

void MainWindow::pointerMoved(int x, int y)
{
    PointerMove(x, y);
}

void MainWindow::pointerReleased(Qt::MouseButton button, int x, int y)
{
    PointerUp(ToMouseButton(button), x, y);
}

void MainWindow::formMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    pointerPressed(button, x, y);
}

void MainWindow::formMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)
{
    pointerMoved(x, y);
}

void MainWindow::formMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    pointerReleased(button, x, y);
}
