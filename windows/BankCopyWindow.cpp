#include "windows/BankCopyWindow.h"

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
#include "ui_BankCopyWindow.h"

#include <QCloseEvent>

#include <algorithm>

BankCopyWindow* bankCopyWindow = nullptr;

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

BankCopyWindow::BankCopyWindow(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::BankCopyWindow>())
{
    Ui::BankCopyWindow& u = *ui_;
    // The window's colour is clSilver; its font colour is the tooltip text
    // colour of the desktop (clInfoText).
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kClSilver);
    colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(colours);
    SetUpForm(*this, u, kOuterSize, FormBorder::Resizable, LabelFit::WhenPolished);
    canvas().fill(kClSilver);
    sourceLabels_ = {u.sourceBank0, u.sourceBank1, u.sourceBank2, u.sourceBank3, u.sourceBank4, u.sourceBank5, u.sourceBank6, u.sourceBank7};
    targetLabels_ = {u.targetBank0, u.targetBank1, u.targetBank2, u.targetBank3, u.targetBank4, u.targetBank5, u.targetBank6, u.targetBank7};
    // Unlike the main window's images of the same names, these panes are
    // visible: what is drawn on them is what the user sees.
    u.sourcePane->makePicture();
    u.targetPane->makePicture();
    wireEvents();
    AddWindowHistory(*this, [this] {
        PaintCopyPane(ui_->sourcePane);
        PaintCopyPane(ui_->targetPane);
    });
}

BankCopyWindow::~BankCopyWindow() = default;

void BankCopyWindow::wireEvents()
{
    using platform::ClickLabel;
    using platform::ImageControl;
    using platform::Reported;
    for (ImageControl* pane : {ui_->sourcePane, ui_->targetPane}) {
        connect(pane, &ImageControl::mouseDown, this,
                Reported([this, pane](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    panePressed(pane, button, x, y);
                }));
        connect(pane, &ImageControl::mouseMove, this,
                platform::ReportedPassive([this, pane](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    paneMoved(pane, x, y);
                }));
        connect(pane, &ImageControl::mouseUp, this,
                Reported([this, pane](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    paneReleased(pane, button, x, y);
                }));
    }
    for (ClickLabel* label : sourceLabels_)
        connect(label, &ClickLabel::mouseDown, this, Reported([this, label] { sourceBankPressed(label); }));
    for (ClickLabel* label : targetLabels_)
        connect(label, &ClickLabel::mouseDown, this, Reported([this, label] { targetBankPressed(label); }));
    connect(ui_->editLabel, &ClickLabel::clicked, this, Reported([this] { editClicked(); }));
}

int BankCopyWindow::paneIndex(const QObject* sender) const
{
    if (sender == ui_->sourcePane) return 0;
    if (sender == ui_->targetPane) return 1;
    return -1;
}

void BankCopyWindow::activated()
{
    if (!editor.canvas) return;
    PaintCopyPane(ui_->sourcePane);
    PaintCopyPane(ui_->targetPane);
    HighlightSourceBank();
    HighlightTargetBank();
}

void BankCopyWindow::PaintCopyPane(platform::ImageControl* pane)
{
    const int index = paneIndex(pane);
    if (index < 0 || !editor.canvas) return;
    QImage& image = pane->picture();
    BlitPicture(image, {0, 0, kPaneSide, kPaneSide}, editor.bankRects[static_cast<std::size_t>(PaneBank(index))]);
    // The grid is always on here, whatever the main window's settings.
    DrawBankGrid(image);
    pane->update();
}

void BankCopyWindow::HighlightSourceBank()
{
    ColourFonts(sourceLabels_, editor.bank);
}

void BankCopyWindow::HighlightTargetBank()
{
    ColourFonts(targetLabels_, editor.copyTargetBank);
}

void BankCopyWindow::showFrames(platform::ImageControl* pane, int x, int y)
{
    PaintCopyPane(pane);
    QImage& image = pane->picture();
    DrawPaneFrame(image, SnappedPaneFrame(editor.pressX, editor.pressY, x, y), kClRed);
    DrawPaneFrame(image, {editor.pressX, editor.pressY, x, y}, kClWhite);
    pane->update();
}

void BankCopyWindow::panePressed(QObject* sender, Qt::MouseButton button, int x, int y)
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
        paneMoved(sender, x, y);
    }
}

void BankCopyWindow::paneMoved(QObject* sender, int x, int y)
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

void BankCopyWindow::paneReleased(QObject* sender, Qt::MouseButton button, int x, int y)
{
    const int pane = paneIndex(sender);
    const int released = ButtonIndex(button);
    if (pane < 0 || editor.heldButton == kNoButton || released != editor.heldButton) return;
    if (released == kRight) {
        const Rect area = PaneToCanvas(pane, CopySelection(editor.pressX, editor.pressY, x, y));
        CopyRectToBlock(area.left, area.top, area.right, area.bottom);
    }
    editor.heldButton = kNoButton;
    PaintCopyPane(ui_->sourcePane);
    PaintCopyPane(ui_->targetPane);
}

void BankCopyWindow::sourceBankPressed(QObject* sender)
{
    const int index = IndexOf(sourceLabels_, sender);
    if (index < 0) return;
    editor.bank = index;
    HighlightSourceBank();
    PaintCopyPane(ui_->sourcePane);
}

void BankCopyWindow::targetBankPressed(QObject* sender)
{
    const int index = IndexOf(targetLabels_, sender);
    if (index < 0) return;
    editor.copyTargetBank = index;
    HighlightTargetBank();
    PaintCopyPane(ui_->targetPane);
}

// EDIT: back to the main window, at this window's place. The main window's
// activation repaints its panes, so the copies and a changed bank show there.
void BankCopyWindow::editClicked()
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
void BankCopyWindow::closeEvent(QCloseEvent* event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    event->ignore();
    platform::RunReported([this] { editClicked(); });
}

// The window's outer size, frame and title included, is 640x480: once the
// window manager has put its frame round the window, the client area gives up
// what the frame takes. Without a frame the client area is 640x480. A size the
// user gives the window stays, as it leaves the frame as it was.
void BankCopyWindow::fitOuterSize()
{
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    if (frame == fittedFrame_) return;
    fittedFrame_ = frame;
    resize(kOuterSize.width() - frame.left() - frame.right(), kOuterSize.height() - frame.top() - frame.bottom());
}

bool BankCopyWindow::event(QEvent* event)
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
void BankCopyWindow::hideEvent(QHideEvent* event)
{
    editor.heldButton = -1;
    RecordHistoryStep();
    platform::Form::hideEvent(event);
}
