/*
 * Creates two tool panels and a small row label in code and leaves pointers to their parts in
 * mainWindowParts. The helpers in the unnamed namespace place each widget at fixed pixel
 * positions, and Qt's parent-child ownership deletes it with the window. A click runs an editing
 * function through platform::Reported. The panels and the row label start hidden, and the build
 * ends with ShowToolPanelsAnew, once the pointers are in place.
 */
#include "app/ExtendedPanels.h"

#include "editing/Editing.h"
#include "editing/ExtendedTools.h"
#include "platform/Application.h"
#include "views/MainWindowParts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// An empty panel with the FLIP panel's place, frame and background, and a
// title in its top-left corner.
QFrame* NewPanel(QWidget& window, const QFrame& model, const QString& title, const char* name)
{
    auto* panel = new QFrame(&window);
    panel->setObjectName(QLatin1String(name));
    // Geometry is relative to the parent, so the panel covers the model only when both are
    // children of the same widget.
    panel->setGeometry(model.geometry());
    panel->setFrameShape(model.frameShape());
    panel->setFrameShadow(model.frameShadow());
    panel->setAutoFillBackground(model.autoFillBackground());
    auto* caption = new QLabel(title, panel);
    caption->move(11, 2);
    // The width follows the text; the bottom edge is 2 + 12 = 14, just above the button row at 16.
    caption->resize(caption->sizeHint().width(), 12);
    // A child made before the window is first shown would otherwise appear together with it.
    panel->hide();
    return panel;
}

// A button of the panel's row, 25 pixels high as FLIP's, that runs `action`.
template <typename Action>
QPushButton* NewButton(QFrame* panel, const QString& text, int x, int width, const char* name, Action action)
{
    auto* button = new QPushButton(text, panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 16, width, 25);
    QObject::connect(button, &QPushButton::clicked, button, platform::Reported(action));
    return button;
}

QLabel* NewSmallLabel(QFrame* panel, int x, int width)
{
    auto* label = new QLabel(panel);
    label->setGeometry(x, 2, width, 12);
    return label;
}

}  // namespace

// Nothing here checks for an earlier build: a second call would add a second set of widgets and
// overwrite the pointers. The main window therefore calls it only while rotatePanel is null.
void BuildExtendedPanels(QWidget& window, const QFrame& flipPanel)
{
    QFrame* rotate = NewPanel(window, flipPanel, QStringLiteral("ROTATE"), "rotatePanel");
    mainWindowParts.rotatePanel = rotate;
    mainWindowParts.quarterTurnButtons = {NewButton(rotate, QCoreApplication::translate("ExtendedPanels", "左90°"), 16,
                                                    45, "turnLeftButton", [] { TurnRegion(Turn::QuarterLeft); }),
                                          NewButton(rotate, QCoreApplication::translate("ExtendedPanels", "右90°"), 66,
                                                    45, "turnRightButton", [] { TurnRegion(Turn::QuarterRight); })};
    NewButton(rotate, QStringLiteral("180°"), 116, 45, "halfTurnButton", [] { TurnRegion(Turn::Half); });
    NewButton(rotate, QStringLiteral("END"), 176, 33, "rotateEndButton", [] { EndToolPanel(); });
    QLabel* hint = NewSmallLabel(rotate, 60, 150);
    hint->setText(QCoreApplication::translate("ExtendedPanels", "90°は正方形の範囲のみ"));
    hint->hide();
    mainWindowParts.turnHint = hint;
    for (QPushButton* button : mainWindowParts.quarterTurnButtons) button->setToolTip(hint->text());

    QFrame* palette = NewPanel(window, flipPanel, QStringLiteral("PALETTE"), "palettePanel");
    mainWindowParts.palettePanel = palette;
    // Index 0 is replace and 1 is swap; the tooltips below rely on this order.
    mainWindowParts.recolourButtons = {NewButton(palette, QCoreApplication::translate("ExtendedPanels", "置換"), 16, 65,
                                                 "replaceColourButton", [] { ReplaceChosenColour(); }),
                                       NewButton(palette, QCoreApplication::translate("ExtendedPanels", "交換"), 96, 65,
                                                 "swapColoursButton", [] { SwapChosenColours(); })};
    mainWindowParts.recolourButtons[0]->setToolTip(
        QCoreApplication::translate("ExtendedPanels", "今のバンクの色Aの点をすべて色Bにします"));
    mainWindowParts.recolourButtons[1]->setToolTip(
        QCoreApplication::translate("ExtendedPanels", "パレットの色AとBを入れ替え、全バンクの点もそれに合わせます"));
    NewButton(palette, QStringLiteral("END"), 176, 33, "paletteEndButton", [] { EndToolPanel(); });
    // For i = 0 the read-out spans x 70 to 104 and the swatch 106 to 118; for i = 1 both lie 64
    // pixels further right.
    for (int i = 0; i < 2; ++i) {
        const int x = 70 + 64 * i;
        mainWindowParts.paletteChoiceReadouts[static_cast<std::size_t>(i)] = NewSmallLabel(palette, x, 34);
        QLabel* swatch = NewSmallLabel(palette, x + 36, 12);
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        mainWindowParts.paletteChoiceSwatches[static_cast<std::size_t>(i)] = swatch;
    }
    // The current bank's palette row, left of the palette strip.
    auto* rowLabel = new QLabel(&window);
    rowLabel->setObjectName(QStringLiteral("bankRowLabel"));
    rowLabel->setGeometry(563, 136, 20, 12);
    rowLabel->setToolTip(QCoreApplication::translate("ExtendedPanels", "このバンクのパレット行（[ と ] で変えます）"));
    rowLabel->hide();
    mainWindowParts.bankRowLabel = rowLabel;
    // Qt hands a tooltip request from a child without its own text to the parent, so the
    // read-outs, swatches and END show this one too.
    palette->setToolTip(QCoreApplication::translate("ExtendedPanels", "パレットの帯を2回押して色AとBを選びます"));
    ShowToolPanelsAnew();
}
