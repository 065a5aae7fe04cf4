#include "palette/Palette.h"

#include "platform/ClickLabel.h"
#include "platform/ImageControl.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "work/BankRows.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"

#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QString>
#include <QTimer>

namespace {

QColor ColorOf(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF), static_cast<int>(bgr >> 16 & 0xFF));
}

std::uint32_t& SelectedEntry()
{
    return ColorTable[static_cast<std::size_t>(editor.paletteBase + editor.colorIndex)];
}

}  // namespace

QString TwoHexDigits(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

void PaintPaletteStrip()
{
    // The strip shows the table itself, never the blink override.
    QImage& strip = mainWindowParts.paletteStrip->picture();
    QPainter painter(&strip);
    for (int i = 0; i < 16; ++i)
        painter.fillRect(0, 16 * i, 16, 16, ColorOf(ColorTable[static_cast<std::size_t>(editor.paletteBase + i)]));
    // The entries of the current bank's palette row (extended mode) have a
    // white and black bar down their left edge.
    const ShownRow row = ShownBankRow(editor.bank);
    for (int i = 0; i < 16; ++i) {
        const int entry = editor.paletteBase + i;
        if (row.colours == 0 || entry < row.base || entry >= row.base + row.colours) continue;
        painter.fillRect(0, 16 * i, 1, 16, QColor(0xFF, 0xFF, 0xFF));
        painter.fillRect(1, 16 * i, 1, 16, QColor(0, 0, 0));
    }
    painter.end();
    mainWindowParts.paletteStrip->repaint();
}

void HighlightPaletteBlock()
{
    for (int i = 0; i < 16; ++i) {
        mainWindowParts.blockLabels[static_cast<std::size_t>(i)]->setBackColor(
            i == editor.paletteBase / 16 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xC0, 0xC0, 0xC0));
    }
}

void SyncTrackBars()
{
    const std::uint32_t c = SelectedEntry();
    editor.trackSilent = 1;
    // A slider that moves runs its change handler at once, which with
    // trackSilent raised only updates the read-out.
    for (int channel = 0; channel < 3; ++channel)
        mainWindowParts.trackBars[static_cast<std::size_t>(channel)]->setValue(static_cast<int>(c >> (8 * channel) & 0xFF));
    editor.trackSilent = 0;
}

void StartBlink()
{
    editor.blinkIndex = editor.paletteBase + editor.colorIndex;
    editor.blinkTicks = 8;
    // A running blink restarts its count on the new colour at the old rhythm:
    // starting a running timer would put off its next tick.
    if (!mainWindowParts.blinkTimer->isActive()) mainWindowParts.blinkTimer->start();
}

void ChoosePaletteBlock(int index)
{
    if (index < 0 || index > 15) return;
    editor.paletteBase = 16 * index;
    PaintPaletteStrip();
    SyncTrackBars();
    HighlightPaletteBlock();
}

void PressPaletteStrip(bool rightButton, int y)
{
    if (y < 0 || y >= 256) return;
    editor.colorIndex = y / 16;
    SyncTrackBars();
    HighlightPaletteBlock();
    if (rightButton) StartBlink();
}

void TrackBarChanged(int index)
{
    if (index < 0 || index > 2) return;
    const int position = mainWindowParts.trackBars[static_cast<std::size_t>(index)]->value();
    QLabel* readout = mainWindowParts.trackReadouts[static_cast<std::size_t>(index)];
    readout->setText(TwoHexDigits(position));
    readout->repaint();
    if (editor.trackSilent) return;
    const int shift = 8 * index;
    std::uint32_t& e = SelectedEntry();
    e = (e & ~(0xFFu << shift) & 0x00FFFFFFu) | static_cast<std::uint32_t>(position) << shift;
    PaintPaletteStrip();
    RepaintPanes();
}

void BlinkTick()
{
    editor.blinkTicks -= 1;
    std::uint32_t& override = ColorTable[kBlinkOverrideEntry];
    if (editor.blinkTicks % 2 != 0)
        override = (editor.blinkTicks & 2) ? 0x00FFFFFFu : 0x00000000u;
    else
        override = 0xFFFFFFFFu;
    if (editor.blinkTicks <= 0) {
        mainWindowParts.blinkTimer->stop();
        editor.blinkIndex = -1;
    }
    RepaintPanes();
}
