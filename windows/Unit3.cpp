#include "windows/Unit3.h"

#include "platform/Application.h"
#include "platform/ClickLabel.h"
#include "platform/ImageControl.h"
#include "views/BlitPicture.h"
#include "views/Panes.h"
#include "windows/BankCopy.h"
#include "windows/FormSetup.h"
#include "windows/PaneFrame.h"
#include "windows/WindowHistory.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "ui_Unit3.h"

#include <QCloseEvent>

#include <algorithm>

TForm3* Form3 = nullptr;

namespace {

const QColor kClSilver(0xC0, 0xC0, 0xC0);
const QColor kClGreen(0x00, 0x80, 0x00);
const QColor kClBlack(0x00, 0x00, 0x00);
constexpr QRgb kClRed = 0xFF0000;
constexpr QRgb kClWhite = 0xFFFFFF;

enum : int { kNoButton = -1, kLeft = 0, kRight = 1, kMiddle = 2 };

constexpr QSize kOuterSize(640, 480);

int ButtonIndex(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return kLeft;
    case Qt::RightButton: return kRight;
    case Qt::MiddleButton: return kMiddle;
    default: return kNoButton;
    }
}

template <typename Row>
int IndexOf(const Row& row, const QObject* sender)
{
    const auto it = std::find(row.begin(), row.end(), sender);
    return it == row.end() ? -1 : static_cast<int>(it - row.begin());
}

template <typename Row>
void ColourFonts(const Row& labels, int current)
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setFontColor(static_cast<int>(i) == current ? kClGreen : kClBlack);
}

}  // namespace

TForm3::TForm3(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::TForm3>())
{
    Ui::TForm3& u = *ui_;
    // The window's colour is clSilver; its font colour is the tooltip text
    // colour of the desktop (clInfoText).
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kClSilver);
    colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(colours);
    SetUpForm(*this, u, kOuterSize, FormBorder::Resizable, LabelFit::WhenPolished);
    canvas().fill(kClSilver);
    sourceLabels_ = {u.bank0, u.bank1, u.bank2, u.bank3, u.bank4, u.bank5, u.bank6, u.bank7};
    targetLabels_ = {u.Label2, u.Label3, u.Label4, u.Label5, u.Label6, u.Label7, u.Label8, u.Label9};
    // Unlike the main window's images of the same names, these panes are
    // visible: what is drawn on them is what the user sees.
    u.tempLeft->makePicture();
    u.tempRight->makePicture();
    wireEvents();
    AddWindowHistory(*this, [this] {
        PaintCopyPane(ui_->tempLeft);
        PaintCopyPane(ui_->tempRight);
    });
}

TForm3::~TForm3() = default;

void TForm3::wireEvents()
{
    using platform::ClickLabel;
    using platform::ImageControl;
    using platform::Reported;
    for (ImageControl* pane : {ui_->tempLeft, ui_->tempRight}) {
        connect(pane, &ImageControl::mouseDown, this,
                Reported([this, pane](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    tempLeftMouseDown(pane, button, x, y);
                }));
        connect(pane, &ImageControl::mouseMove, this,
                platform::ReportedPassive([this, pane](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    tempLeftMouseMove(pane, x, y);
                }));
        connect(pane, &ImageControl::mouseUp, this,
                Reported([this, pane](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    tempLeftMouseUp(pane, button, x, y);
                }));
    }
    for (ClickLabel* label : sourceLabels_)
        connect(label, &ClickLabel::mouseDown, this, Reported([this, label] { bank0MouseDown(label); }));
    for (ClickLabel* label : targetLabels_)
        connect(label, &ClickLabel::mouseDown, this, Reported([this, label] { Label2MouseDown(label); }));
    connect(ui_->com1, &ClickLabel::clicked, this, Reported([this] { com1Click(); }));
}

int TForm3::paneIndex(const QObject* sender) const
{
    if (sender == ui_->tempLeft) return 0;
    if (sender == ui_->tempRight) return 1;
    return -1;
}

void TForm3::FormActivate()
{
    if (!editor.canvas) return;
    PaintCopyPane(ui_->tempLeft);
    PaintCopyPane(ui_->tempRight);
    HighlightSourceBank();
    HighlightTargetBank();
}

void TForm3::PaintCopyPane(platform::ImageControl* pane)
{
    const int index = paneIndex(pane);
    if (index < 0 || !editor.canvas) return;
    QImage& image = pane->picture();
    BlitPicture(image, {0, 0, kPaneSide, kPaneSide}, editor.bankRects[static_cast<std::size_t>(PaneBank(index))]);
    // The grid is always on here, whatever the main window's settings.
    DrawBankGrid(image);
    pane->update();
}

void TForm3::HighlightSourceBank()
{
    ColourFonts(sourceLabels_, editor.bank);
}

void TForm3::HighlightTargetBank()
{
    ColourFonts(targetLabels_, editor.copyTargetBank);
}

void TForm3::showFrames(platform::ImageControl* pane, int x, int y)
{
    PaintCopyPane(pane);
    QImage& image = pane->picture();
    DrawPaneFrame(image, SnappedPaneFrame(editor.pressX, editor.pressY, x, y), kClRed);
    DrawPaneFrame(image, {editor.pressX, editor.pressY, x, y}, kClWhite);
    pane->update();
}

void TForm3::tempLeftMouseDown(QObject* sender, Qt::MouseButton button, int x, int y)
{
    const int pane = paneIndex(sender);
    const int pressed = ButtonIndex(button);
    // One gesture at a time: another button's press is ignored until the
    // first button comes up.
    if (pane < 0 || pressed == kNoButton || editor.heldButton != kNoButton) return;
    editor.heldButton = pressed;
    editor.pressX = x;
    editor.pressY = y;
    auto* image = static_cast<platform::ImageControl*>(sender);
    if (pressed == kLeft) {
        PasteAtPanePoint(pane, SnapToPastePoint(x), SnapToPastePoint(y));
        PaintCopyPane(image);
    } else if (pressed == kRight) {
        tempLeftMouseMove(sender, x, y);
    }
}

void TForm3::tempLeftMouseMove(QObject* sender, int x, int y)
{
    const int pane = paneIndex(sender);
    if (pane < 0 || editor.heldButton == kNoButton) return;
    auto* image = static_cast<platform::ImageControl*>(sender);
    if (editor.heldButton == kLeft) {
        PasteAtPanePoint(pane, SnapToPastePoint(x), SnapToPastePoint(y));
        PaintCopyPane(image);
    } else {
        showFrames(image, x, y);
    }
}

void TForm3::tempLeftMouseUp(QObject* sender, Qt::MouseButton button, int x, int y)
{
    const int pane = paneIndex(sender);
    const int released = ButtonIndex(button);
    if (pane < 0 || editor.heldButton == kNoButton || released != editor.heldButton) return;
    if (released == kRight) {
        const Rect area = PaneToCanvas(pane, CopySelection(editor.pressX, editor.pressY, x, y));
        CopyRectToBlock(area.left, area.top, area.right, area.bottom);
    }
    editor.heldButton = kNoButton;
    PaintCopyPane(ui_->tempLeft);
    PaintCopyPane(ui_->tempRight);
}

void TForm3::bank0MouseDown(QObject* sender)
{
    const int index = IndexOf(sourceLabels_, sender);
    if (index < 0) return;
    editor.bank = index;
    HighlightSourceBank();
    PaintCopyPane(ui_->tempLeft);
}

void TForm3::Label2MouseDown(QObject* sender)
{
    const int index = IndexOf(targetLabels_, sender);
    if (index < 0) return;
    editor.copyTargetBank = index;
    HighlightTargetBank();
    PaintCopyPane(ui_->tempRight);
}

// EDIT: back to the main window, at this window's place. The main window's
// activation repaints its panes, so the copies and a changed bank show there.
void TForm3::com1Click()
{
    hide();
    if (!mainWindow_) return;
    platform::MoveInsideScreen(*mainWindow_, pos());
    mainWindow_->show();
    mainWindow_->activateWindow();
}

// A close request through the title bar goes back to the main window as EDIT
// does: the main window is hidden while this one is up, and closing this one
// alone would leave the program with no window.
void TForm3::closeEvent(QCloseEvent* event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    event->ignore();
    platform::RunReported([this] { com1Click(); });
}

// The window's outer size, frame and title included, is 640x480: once the
// window manager has put its frame round the window, the client area gives up
// what the frame takes. Without a frame the client area is 640x480. A size the
// user gives the window stays, as it leaves the frame as it was.
void TForm3::fitOuterSize()
{
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    if (frame == fittedFrame_) return;
    fittedFrame_ = frame;
    resize(kOuterSize.width() - frame.left() - frame.right(), kOuterSize.height() - frame.top() - frame.bottom());
}

bool TForm3::event(QEvent* event)
{
    const bool handled = platform::Form::event(event);
    // The frame is known once the window manager has framed the window,
    // which moves it.
    const QEvent::Type type = event->type();
    if (isVisible() && (type == QEvent::Show || type == QEvent::Move || type == QEvent::WindowActivate))
        fitOuterSize();
    return handled;
}

// No release reaches a hidden window: a gesture ends with it.
void TForm3::hideEvent(QHideEvent* event)
{
    editor.heldButton = -1;
    RecordHistoryStep();
    platform::Form::hideEvent(event);
}
