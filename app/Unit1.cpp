/*
 * Runs the main window: it builds the form, publishes its controls in the shared mainWindowParts,
 * connects their signals, and loads the sample files as the start of the work. Most handlers are
 * thin: they turn a sender into its position in a row, or an event into window coordinates, and
 * pass that to free functions that work on the shared editor state and draw through
 * mainWindowParts. The rows therefore have to be filled before the signals are connected, and they
 * are cleared again when the window goes. If the canvas cannot be had, start-up stops early and an
 * exit is queued, so handlers that can run in that state test editor.canvas first.
 */
#include "app/Unit1.h"

#include "app/Printing.h"
#include "app/ProgramWindows.h"
#include "editing/Editing.h"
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
#include "windows/FormSetup.h"
#include "windows/OpenTilesWindow.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/WindowHistory.h"
#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/GcbCodec.h"
#include "work/History.h"
#include "work/PictureCanvas.h"
#include "ui_Unit1.h"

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
    // For the third label of a row this gives 2. The position is used directly as a bank number or
    // Zoom value, so the order in fillMainWindowParts carries meaning.
    const auto it = std::find(row.begin(), row.end(), sender);
    return it == row.end() ? -1 : static_cast<int>(it - row.begin());
}

MouseButton ToMouseButton(Qt::MouseButton button)
{
    // Whatever is neither left nor right, side buttons included, counts as the middle button.
    if (button == Qt::LeftButton) return MouseButton::Left;
    if (button == Qt::RightButton) return MouseButton::Right;
    return MouseButton::Middle;
}

}  // namespace

QString SupportPageAddress()
{
    // The user's settings can replace the default, so the text may be anything; GoHPClick tests it
    // with IsOpenableSupportAddress before it opens it.
    return QSettings().value(QStringLiteral("supportUrl"), kDefaultSupportAddress).toString();
}

bool IsOpenableSupportAddress(const QString& address)
{
    // Strict parsing does not repair a malformed address. A bare word has no scheme or host and is
    // refused, as is a file address, so only web pages reach the desktop's opener.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

TForm1::TForm1(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::TForm1>())
{
    // 1. The window from its form definition; its captions are measured at
    // the end (fitCaptions).
    SetUpForm(*this, *ui_, QSize(632, 453), FormBorder::Single, LabelFit::ByForm);
    keepPointerOnControls();
    platform::UseTrackBarLook(*this, {ui_->TrackBar1, ui_->TrackBar2, ui_->TrackBar3});
    // Timer1 is only set up here and handed out through mainWindowParts for the blinking. Timer2
    // drives the preview at about ten frames a second and is started at the end of the
    // constructor.
    Timer1.setInterval(100);
    Timer2.setInterval(100);
    // wireEvents and the bank tooltips go through the rows of mainWindowParts, which are empty
    // until this call.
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
        // Only queues the exit, so the constructor goes on and the window is still built in full;
        // startupFailed_ later keeps Timer2 from starting.
        requestEnd();
    }
    // 3. The caption with its version.
    setWindowTitle(windowTitle() + QLatin1String(kVersionSuffix));
    // 4. Pictures of each image's own size.
    for (platform::ImageControl* image : {ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4, ui_->tempLeft,
                                          ui_->tempRight})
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
        // Leaves before the samples, the history and the panes, since there is no canvas to work
        // on. The captions are fitted here because the return skips the call at the end.
        requestEnd();
        fitCaptions();
        return;
    }
    // 9, 10. Sample palette and tiles: the start of the history, nothing unsaved.
    loadSampleFiles();
    ResetHistory();
    // 11. Both panes and the strip; the sliders stay at 0.
    RepaintPanes();
    PaintPaletteStrip();
    // After a failed InitPreview no timer may ask for frames of a preview that is not there.
    if (!startupFailed_) Timer2.start();
    fitCaptions();
}

// Measuring captions loads the fonts, which needs the list of installed fonts
// that may still be read in the background: everything else comes first.
void TForm1::fitCaptions()
{
    GrowLabelsToFit(*this);
    // Put together at run time because the address can come from the settings.
    ui_->GoHP->setText(tr("サポート") + QLatin1Char(' ') + SupportPageAddress());
    // The read-outs show two hexadecimal digits; room for the widest.
    for (QLabel* readout : {static_cast<QLabel*>(ui_->palno), ui_->posx, ui_->posy, ui_->rval, ui_->gval, ui_->bval})
        readout->resize(std::max(readout->width(), readout->fontMetrics().horizontalAdvance(QStringLiteral("DD"))),
                        readout->height());
}

// The timers are stopped before the preview is released, so no tick can ask for a frame from it
// afterwards.
TForm1::~TForm1()
{
    FormDestroy();
    Timer1.stop();
    Timer2.stop();
    ReleasePreview();
    // mainWindowParts outlives this window and holds plain pointers into it. Clearing them here,
    // before the members are destroyed, leaves nothing that points to dead controls.
    mainWindowParts = MainWindowParts{};
}

// The pointers are borrowed: the form keeps owning its controls. Within a row the order is the
// meaning, as IndexOf turns a clicked label into its position.
void TForm1::fillMainWindowParts()
{
    Ui::TForm1& u = *ui_;
    mainWindowParts.form = this;
    mainWindowParts.Image1 = u.Image1;
    mainWindowParts.Image2 = u.Image2;
    mainWindowParts.Image3 = u.Image3;
    mainWindowParts.tempLeft = u.tempLeft;
    mainWindowParts.tempRight = u.tempRight;
    // The order runs against the label numbers: Label40 is position 0, and Label40MouseDown casts
    // that position straight to a Zoom.
    mainWindowParts.zoomLabels = {u.Label40, u.Label39, u.Label38};
    mainWindowParts.toolLabels = {u.tool1, u.tool2, u.tool3, u.tool4, u.tool5, u.tool6, u.tool7, u.tool8, u.tool9};
    mainWindowParts.commandLabels = {u.com1, u.com2, u.com3, u.com4};
    mainWindowParts.bankLabels = {u.bank0, u.bank1, u.bank2, u.bank3, u.bank4, u.bank5, u.bank6, u.bank7};
    // Sixteen labels, so Label11MouseDown passes on a block from 0 to 15.
    mainWindowParts.blockLabels = {u.Label11, u.Label12, u.Label13, u.Label14, u.Label15, u.Label16, u.Label17, u.Label18,
                         u.Label19, u.Label20, u.Label21, u.Label22, u.Label23, u.Label24, u.Label25, u.Label26};
    mainWindowParts.trackBars = {u.TrackBar1, u.TrackBar2, u.TrackBar3};
    mainWindowParts.trackReadouts = {u.rval, u.gval, u.bval};
    mainWindowParts.posx = u.posx;
    mainWindowParts.posy = u.posy;
    mainWindowParts.palno = u.palno;
    mainWindowParts.Timer1 = &Timer1;
    mainWindowParts.Panel1 = u.Panel1;
    mainWindowParts.Panel2 = u.Panel2;
}

void TForm1::wireEvents()
{
    using platform::ClickLabel;
    using platform::ImageControl;
    using platform::Reported;
    Ui::TForm1& u = *ui_;
    // Every handler runs through the error report. Rows of like controls share
    // one handler that finds the sender's position in its row.
    auto onMouseDown = [this](ClickLabel* label, void (TForm1::*handler)(QObject*)) {
        // The label travels inside the lambda, so a handler learns its sender without asking Qt
        // for it.
        connect(label, &ClickLabel::mouseDown, this, Reported([this, label, handler] { (this->*handler)(label); }));
    };
    // Takes any signal of any control and drops its arguments, for handlers that need to know only
    // that it happened.
    auto onClick = [this](auto* control, auto signal, void (TForm1::*handler)()) {
        connect(control, signal, this, Reported([this, handler] { (this->*handler)(); }));
    };
    for (ClickLabel* label : mainWindowParts.bankLabels) onMouseDown(label, &TForm1::bank0MouseDown);
    for (ClickLabel* label : mainWindowParts.zoomLabels) onMouseDown(label, &TForm1::Label40MouseDown);
    for (ClickLabel* label : mainWindowParts.toolLabels) onMouseDown(label, &TForm1::tool1MouseDown);
    // These two labels are not part of toolLabels, so tool1MouseDown passes -1 to ChooseTool for
    // them.
    onMouseDown(u.Label34, &TForm1::tool1MouseDown);
    onMouseDown(u.Label35, &TForm1::tool1MouseDown);
    for (ClickLabel* label : mainWindowParts.blockLabels) onMouseDown(label, &TForm1::Label11MouseDown);
    onClick(u.Label28, &ClickLabel::mouseDown, &TForm1::Label28MouseDown);
    onClick(u.Label41, &ClickLabel::mouseDown, &TForm1::Label41MouseDown);

    onClick(u.Label9, &ClickLabel::clicked, &TForm1::Label9Click);
    onClick(u.Label10, &ClickLabel::clicked, &TForm1::Label10Click);
    onClick(u.com3, &ClickLabel::clicked, &TForm1::com3Click);
    onClick(u.GoHP, &ClickLabel::clicked, &TForm1::GoHPClick);
    onClick(u.Label29, &ClickLabel::clicked, &TForm1::Label29Click);
    onClick(u.Label1, &ClickLabel::clicked, &TForm1::Label1Click);

    // Only the height of the press is passed on, since the strip is read from top to bottom.
    connect(u.Image3, &ImageControl::mouseDown, this,
            Reported([this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int y) { Image3MouseDown(button, y); }));
    for (QSlider* bar : mainWindowParts.trackBars) {
        // valueChanged comes not only from a drag but also when code sets the slider to a new
        // value, so the handler may run without the user having touched it.
        connect(bar, &QSlider::valueChanged, this, Reported([this, bar](int) { TrackBar1Change(bar); }));
        // A drag ends when the knob is let go: the end of this (empty)
        // handler records the drag as one step of the history.
        connect(bar, &QSlider::sliderReleased, this, Reported([] {}));
    }
    // The hidden pane images pass their events on in window coordinates.
    for (ImageControl* image : {u.Image1, u.Image2}) {
        // The image reports positions from its own corner. Adding its place in the window gives
        // the coordinates the form's own events use: a press at x 5 in an image placed at x 300
        // arrives as 305.
        connect(image, &ImageControl::mouseDown, this,
                Reported([this, image](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                    FormMouseDown(b, x + image->x(), y + image->y());
                }));
        // A move goes through the passive wrapper, unlike press and release. The end of a Reported
        // handler is where the history records a step, and a gesture sends far too many moves for
        // that.
        connect(image, &ImageControl::mouseMove, this,
                platform::ReportedPassive([this, image](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    FormMouseMove(x + image->x(), y + image->y());
                }));
        connect(image, &ImageControl::mouseUp, this,
                Reported([this, image](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                    FormMouseUp(b, x + image->x(), y + image->y());
                }));
    }

    // The blink and the preview's frames change no work.
    connect(&Timer1, &QTimer::timeout, this, platform::ReportedPassive([this] { Timer1Timer(); }));
    connect(&Timer2, &QTimer::timeout, this, platform::ReportedPassive([this] { Timer2Timer(); }));

    // Four buttons with the same job: each of them ends the tool panel.
    for (QPushButton* end : {u.Button1, u.Button6, u.Button8, u.Button14})
        onClick(end, &QPushButton::clicked, &TForm1::Button1Click);
    for (QPushButton* button : {u.Button2, u.Button3, u.Button4, u.Button5, u.Button10, u.Button11, u.Button12,
                                u.Button13, u.Button15, u.Button16, u.Button17, u.Button18})
        connect(button, &QPushButton::clicked, this, Reported([this, button] { Button2Click(button); }));
    onClick(u.Button7, &QPushButton::clicked, &TForm1::Button7Click);
    onClick(u.Button9, &QPushButton::clicked, &TForm1::Button9Click);
}

// Keys for the labels: they do what a click on the label does, and nothing
// during a pointer gesture. They act only while this window is the active
// one, so never while another window or a message is up.
void TForm1::addShortcuts()
{
    AddWindowHistory(*this);
    // Maps each key to the handler of its label. A handler has to take no arguments to fit in this
    // table.
    const struct {
        QKeySequence keys;
        void (TForm1::*handler)();
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::Label9Click},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Label10Click},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &TForm1::Label1Click},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::closeByKey},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TForm1::openTilesByKey},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::writeBackByKey},
    };
    for (const auto& key : keys) {
        auto* shortcut = new QShortcut(key.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The handler is copied into the lambda because the table is local and gone once this
        // function returns. The test of editor.buttons is made when the key is pressed, not when
        // it is connected.
        connect(shortcut, &QShortcut::activated, this, platform::Reported([this, handler = key.handler] {
                    if (editor.buttons == 0) (this->*handler)();
                }));
    }
}

void TForm1::closeByKey()
{
    // Goes through closeEvent, so the question about unsaved work is asked for the key as well.
    close();
}

// Tiles of any file at an offset, and writing them back into their range.
void TForm1::openTilesByKey()
{
    ShowOpenTilesWindow();
}

void TForm1::writeBackByKey()
{
    WriteBackTileSources();
}

// A drop on the label of bank 5 gives 5; a drop anywhere else goes to the bank now selected.
// Hidden labels do not count.
int DropBank(const QPoint& at)
{
    for (std::size_t bank = 0; bank < mainWindowParts.bankLabels.size(); ++bank) {
        const QWidget* label = mainWindowParts.bankLabels[bank];
        if (label && label->isVisible() && label->geometry().contains(at)) return static_cast<int>(bank);
    }
    return editor.bank;
}

namespace {

// Web links and other addresses that are no local files are left out, so a drag that holds nothing
// else gives an empty list and is not accepted.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Without a canvas there is nowhere to put the files, so the drag is not accepted at all.
    if (!LocalFiles(event->mimeData()).isEmpty() && editor.canvas) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty() || !editor.canvas) return;
    event->acceptProposedAction();
    // The bank is settled now, while the position is at hand. The files are opened later, and by
    // then another bank may be selected.
    const int bank = DropBank(event->position().toPoint());
    // The drag source waits for the drop to end; messages come after it.
    QMetaObject::invokeMethod(this, platform::Reported([files, bank] { OpenFiles(files, bank); }), Qt::QueuedConnection);
}

void TForm1::requestEnd()
{
    // Two places read this flag: the constructor, which then does not start Timer2, and
    // closeEvent, which then asks nothing.
    startupFailed_ = true;
    // Takes effect once the message loop runs.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

// Reads from the working directory. A file that cannot be read is simply left out, so the window
// can start with one sample or none.
void TForm1::loadSampleFiles()
{
    std::vector<IncomingFile> samples;
    // A palette file shorter than 512 bytes leaves the default palette.
    if (const auto palette = platform::ReadFileBounded(QStringLiteral("sample.gcb"), SAMPLE_BUFFER_SIZE))
        samples.push_back(IncomingFromBytes(*palette, IncomingKind::Palette, 0));
    // A shorter tile file is padded with zero bytes, read as zero bit planes.
    if (auto tiles = platform::ReadFileBounded(QStringLiteral("sample.cbb"), SAMPLE_BUFFER_SIZE)) {
        // Gives every tile sample the same length: a file of 16384 bytes gets 4096 zero bytes
        // added, and one of 1000 bytes gets 19480. A longer file was already cut off by the
        // bounded read.
        tiles->resize(static_cast<qsizetype>(SAMPLE_BUFFER_SIZE), '\0');
        samples.push_back(IncomingFromBytes(*tiles, IncomingKind::Bank, 0));
    }
    // Palette and tiles are handed over together in one call, as the start of the work and not as
    // files opened later.
    TakeIncomingFiles(samples, TakeMode::StartOfWork);
}

void TForm1::FormActivate()
{
    // The window can still be activated after the canvas could not be had, while the queued exit
    // is waiting.
    if (!editor.canvas) return;
    RenderOverviewPane();
    RenderZoomPane();
    HighlightBank();
}

// The panes are drawn from tempRight and tempLeft, not from the images whose places they fill:
// tempRight goes where Image1 lies and tempLeft where Image2 lies.
void TForm1::FormPaint()
{
    if (!editor.canvas) return;
    QPainter painter(&canvas());
    painter.drawImage(ui_->Image1->pos(), ui_->tempRight->picture());
    painter.drawImage(ui_->Image2->pos(), ui_->tempLeft->picture());
    // The painter has to be finished with the canvas before the two areas are flushed to the
    // window.
    painter.end();
    flush(QRect(ui_->Image1->pos(), ui_->Image1->size()));
    flush(QRect(ui_->Image2->pos(), ui_->Image2->size()));
    RenderPreviewFrame(this, ui_->Image4);
}

// An empty text means there is nothing to ask. With banks 0 and 3 unsaved the question names
// "BANK0, BANK3".
QString UnsavedWorkQuestion()
{
    QStringList banks;
    for (int bank = 0; bank < kBankCount; ++bank)
        if (BankUnsaved(bank)) banks.append(QStringLiteral("BANK%1").arg(bank));
    const bool palette = PaletteUnsaved();
    if (banks.isEmpty() && !palette) return {};
    const QString names = banks.join(QStringLiteral(", "));
    // From here at least one of the two is unsaved, which leaves three wordings: the palette
    // alone, banks alone, or both.
    if (banks.isEmpty()) return TForm1::tr("パレットが保存されていません。終了しますか？");
    if (!palette) return TForm1::tr("%1 が保存されていません。終了しますか？").arg(names);
    return TForm1::tr("%1 とパレットが保存されていません。終了しますか？").arg(names);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // After a failed start there is no work worth asking about, and a question would hold up the
    // queued exit.
    const QString question = startupFailed_ ? QString() : UnsavedWorkQuestion();
    if (question.isEmpty() || platform::Dialogs().AskYesNo(question))
        event->accept();
    else
        event->ignore();
}

void TForm1::FormDestroy()
{
    ReleasePictureCanvas();
}

// The two windows take turns in one place: the other opens where this one stood, and this one
// comes back where the other was left. The lines after showModal rely on it returning only when
// the other window is done.
void TForm1::handOverTo(platform::Form* other)
{
    platform::MoveInsideScreen(*other, pos());
    hide();
    other->showModal();
    platform::MoveInsideScreen(*this, other->pos());
    show();
    // Banks or palette may have changed while the other window was up, so panes and strip are
    // drawn afresh.
    RepaintPanes();
    PaintPaletteStrip();
}

void TForm1::Label9Click()
{
    // Has to come before Form2 is read, as the pointer is taken at the moment of the call below.
    MakeHiddenWindowsNow();
    handOverTo(Form2);
}

void TForm1::Label10Click()
{
    MakeHiddenWindowsNow();
    handOverTo(Form4);
}

void TForm1::com3Click()
{
    MakeHiddenWindowsNow();
    // Unlike handOverTo, this does not wait: Form3 is shown as an ordinary window and the handler
    // returns at once. Nothing here brings this window back.
    hide();
    platform::MoveInsideScreen(*Form3, pos());
    Form3->show();
    Form3->activateWindow();
    Form3->setFocus();
}

void TForm1::GoHPClick()
{
    const QString address = SupportPageAddress();
    // An address that is not an http or https page is passed over without a message.
    if (!IsOpenableSupportAddress(address)) return;
    // Without a browser the address is shown to be copied.
    if (!QDesktopServices::openUrl(QUrl(address)))
        platform::ShowMessage(tr("ブラウザを起動できませんでした。\n次のアドレスをブラウザで開いて下さい。\n\n%1").arg(address));
}

void TForm1::Label29Click()
{
    UndoLastOperation();
}

void TForm1::Label1Click()
{
    PrintMainWindow(*this, ui_->Label1->pos(), *ui_->Image4, ui_->Image4->picture());
}

void TForm1::bank0MouseDown(QObject* sender)
{
    const int index = IndexOf(mainWindowParts.bankLabels, sender);
    // A sender outside the row leaves the selected bank as it is.
    if (index < 0) return;
    editor.bank = index;
    HighlightBank();
    RepaintPanes();
}

void TForm1::Label40MouseDown(QObject* sender)
{
    const int index = IndexOf(mainWindowParts.zoomLabels, sender);
    // An unknown sender keeps the zoom, but the view is still centred and drawn again.
    if (index >= 0) editor.zoom = static_cast<Zoom>(index);
    HighlightZoom();
    // Recentre on the old centre with the new size, inside the bank.
    const int cx = (editor.view.left + editor.view.right) / 2;
    const int cy = (editor.view.top + editor.view.bottom) / 2;
    // Read after editor.zoom is set, so this is the side of the new view.
    const int size = ZoomViewSide();
    const int half = size / 2;
    // With an old view from 32 to 64 the centre is 48, and a new side of 16 gives 40 to 56. The
    // far edge is the near edge plus the size, so an odd size is not shortened by the halving.
    editor.view = {cx - half, cy - half, cx - half + size, cy - half + size};
    FitRectIntoBank(editor.view);
    // The region follows the view, so the shift and flip commands do not keep working on an area
    // chosen at the old zoom.
    editor.region = editor.view;
    RepaintPanes();
}

void TForm1::Label28MouseDown()
{
    // Flips the lowest bit, so each press turns the grid on or off. Only the overview shows it, so
    // only that pane is drawn.
    editor.overviewGrid ^= 1;
    RenderOverviewPane();
}

void TForm1::Label41MouseDown()
{
    editor.zoomGrid ^= 1;
    RenderZoomPane();
}

void TForm1::tool1MouseDown(QObject* sender)
{
    ChooseTool(IndexOf(mainWindowParts.toolLabels, sender));
}

void TForm1::Label11MouseDown(QObject* sender)
{
    ChoosePaletteBlock(IndexOf(mainWindowParts.blockLabels, sender));
}

void TForm1::Image3MouseDown(Qt::MouseButton button, int y)
{
    // The right button is told apart; every other button counts as an ordinary press.
    PressPaletteStrip(button == Qt::RightButton, y);
}

void TForm1::TrackBar1Change(QObject* sender)
{
    // The handler passes on which slider moved, not its new value.
    TrackBarChanged(IndexOf(mainWindowParts.trackBars, sender));
}

void TForm1::Timer1Timer()
{
    BlinkTick();
}

void TForm1::Timer2Timer()
{
    RenderPreviewFrame(this, ui_->Image4);
}

void TForm1::Button1Click()
{
    EndToolPanel();
}

void TForm1::Button2Click(QObject* sender)
{
    const Ui::TForm1& u = *ui_;
    // Buttons 2 to 5 give the directions 0 to 3 in this order. The other buttons wired to this
    // handler are not in the list and give -1.
    const std::array<QObject*, 4> shiftButtons{u.Button2, u.Button3, u.Button4, u.Button5};
    ShiftRegion(IndexOf(shiftButtons, sender));
}

void TForm1::Button7Click()
{
    FlipRegionLeftRight();
}

void TForm1::Button9Click()
{
    FlipRegionTopBottom();
}

// Presses on the pane images and on the form itself meet here, both already in window coordinates.
void TForm1::FormMouseDown(Qt::MouseButton button, int x, int y)
{
    PointerDown(ToMouseButton(button), x, y);
}

void TForm1::FormMouseMove(int x, int y)
{
    PointerMove(x, y);
}

void TForm1::FormMouseUp(Qt::MouseButton button, int x, int y)
{
    // Ends the gesture that FormMouseDown began, with the button translated in the same way so
    // that the two match.
    PointerUp(ToMouseButton(button), x, y);
}

// The form's own event, which differs from FormMouseDown only in its first letter. Its position is
// already counted from the window's corner, so nothing is added.
void TForm1::formMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    FormMouseDown(button, x, y);
}

void TForm1::formMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)
{
    FormMouseMove(x, y);
}

// Together with the image handlers set up in wireEvents, this brings a release to PointerUp
// whether it happened over a pane or beside it.
void TForm1::formMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    FormMouseUp(button, x, y);
}
