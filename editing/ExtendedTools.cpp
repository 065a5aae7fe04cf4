/*
 * Switches extended mode on and off and carries out its region turns, colour picks, colour
 * replacement or swap, and palette row steps. The functions share the global editor state:
 * PickPaletteChoice fills editor.paletteChoice, which ReplaceChosenColour and SwapChosenColours
 * then read, with -1 standing for no pick. Work on pixels goes straight to editor.canvas, and the
 * affected views are redrawn afterwards. Widgets are reached through mainWindowParts and mostly
 * tested for null first.
 */
#include "editing/ExtendedTools.h"

#include "editing/CanvasCommit.h"
#include "editing/Editing.h"
#include "editing/ToolTable.h"
#include "editing/UndoLog.h"
#include "formats/TileLayouts.h"
#include "palette/Palette.h"
#include "platform/ClickLabel.h"
#include "platform/Messages.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "work/TileSources.h"
#include "work/WorkMap.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

const Rect& BankInCanvas(int bank)
{
    return editor.bankRects[static_cast<std::size_t>(bank)];
}

void StrikeOut(platform::ClickLabel* label, bool struck)
{
    if (!label) return;
    QFont font = label->font();
    font.setStrikeOut(struck);
    label->setFont(font);
}

void HidePanelsOfExtendedMode()
{
    if (mainWindowParts.rotatePanel) mainWindowParts.rotatePanel->hide();
    if (mainWindowParts.palettePanel) mainWindowParts.palettePanel->hide();
}

// The picks A and B in the PALETTE panel: the entry in hex and its colour.
void ShowPaletteChoices()
{
    for (std::size_t i = 0; i < editor.paletteChoice.size(); ++i) {
        QLabel* readout = mainWindowParts.paletteChoiceReadouts[i];
        QLabel* swatch = mainWindowParts.paletteChoiceSwatches[i];
        if (!readout || !swatch) return;
        const int entry = editor.paletteChoice[i];
        readout->setText(QString(QLatin1Char(i == 0 ? 'A' : 'B')) + QLatin1Char(' ') +
                         (entry < 0 ? QStringLiteral("--") : TwoHexDigits(entry)));
        QPalette colours = swatch->palette();
        // Colours are 0x00BBGGRR, so red is the low byte; an empty pick shows as light grey.
        const std::uint32_t bgr = entry < 0 ? 0x00C0C0C0u : ColorTable[static_cast<std::size_t>(entry)];
        colours.setColor(QPalette::Window, QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF),
                                                  static_cast<int>(bgr >> 16 & 0xFF)));
        swatch->setPalette(colours);
    }
    // Replacing and swapping need both picks, so their buttons stay disabled until A and B are
    // set.
    const bool both = editor.paletteChoice[0] >= 0 && editor.paletteChoice[1] >= 0;
    for (QPushButton* button : mainWindowParts.recolourButtons)
        if (button) button->setEnabled(both);
}

}  // namespace

void SetExtendedMode(bool on)
{
    editor.extended = on;
    // toolLabels is indexed in the order of kToolTable, so the two must stay in step.
    for (std::size_t i = 0; i < kToolTable.size(); ++i)
        if (kToolTable[i].plainUse != PlainUse::Acts) StrikeOut(mainWindowParts.toolLabels[i], !on);
    // MAP opens the map window, which is extended mode's.
    StrikeOut(mainWindowParts.commandLabels[3], !on);
    if (!on) {
        if (RowOf(editor.tool).plainUse != PlainUse::Acts) {
            editor.tool = Tool::Dot;
            HidePanelsOfExtendedMode();
        }
        // This test is narrower than the one for the current tool: only a previous tool that plain
        // mode cannot choose at all is reset.
        if (RowOf(editor.previousTool).plainUse == PlainUse::ChoosesNothing) editor.previousTool = Tool::Dot;
        // The picks are dropped with the mode, and the next press on the strip starts with A
        // again.
        editor.paletteChoice = {-1, -1};
        editor.nextPaletteChoice = 0;
        ShowPaletteChoices();
    }
    UnmarkRegion();
    // Runs after the fallback above, so that the highlight follows the tool that is now current.
    HighlightTool();
    ShowBankRow();
}

void ShowBankRow()
{
    if (QLabel* label = mainWindowParts.bankRowLabel) {
        // The row is shown as one hex digit: row 10 reads "RA".
        label->setText(QStringLiteral("R%1").arg(bankPaletteRows[static_cast<std::size_t>(editor.bank)], 0, 16).toUpper());
        label->setVisible(editor.extended);
    }
    // The read-out above is updated even when there is no canvas or palette strip to paint yet.
    if (!editor.canvas || !mainWindowParts.paletteStrip) return;
    RepaintPanes();
    PaintPaletteStrip();
}

void StepBankRow(int delta)
{
    if (!editor.extended || editor.bank < 0 || editor.bank >= formats::kBankCount) return;
    std::uint8_t& row = bankPaletteRows[static_cast<std::size_t>(editor.bank)];
    // Steps stop at the ends instead of wrapping: row 15 plus 1 stays 15.
    row = static_cast<std::uint8_t>(std::clamp(row + delta, 0, 15));
    ShowBankRow();
}

void UnmarkRegion()
{
    if (!editor.regionMarked) return;
    editor.regionMarked = false;
    if (editor.canvas && mainWindowParts.zoomBuffer) RenderZoomPane();
}

void ShowToolPanelsAnew()
{
    const bool square = editor.region.width() == editor.region.height();
    for (QPushButton* button : mainWindowParts.quarterTurnButtons)
        if (button) button->setEnabled(square);
    if (mainWindowParts.turnHint) mainWindowParts.turnHint->setVisible(!square);
    ShowPaletteChoices();
}

void TurnRegion(Turn turn)
{
    if (!RegionHasPixels()) return;
    // A turn that TurnPixels declines returns false, and the panes are then not repainted.
    if (!TurnPixels(editor.canvas, kCanvasSide, CurrentBankCellsInCanvas(editor.region), turn)) return;
    RepaintPanes();
}

bool PickPaletteChoice(int y)
{
    if (!editor.extended || editor.tool != Tool::Palette || y < 0 || y >= 256) return false;
    const auto which = static_cast<std::size_t>(editor.nextPaletteChoice);
    // The strip shows 16 entries of 16 pixels each: with paletteBase 32, a press at y = 37 picks
    // 32 + 2 = 34.
    editor.paletteChoice[which] = editor.paletteBase + y / 16;
    // Alternates between 0 and 1, so a third press overwrites A and leaves B.
    editor.nextPaletteChoice = 1 - editor.nextPaletteChoice;
    ShowPaletteChoices();
    return true;
}

void ReplaceChosenColour()
{
    const auto [a, b] = editor.paletteChoice;
    if (a < 0 || b < 0 || !editor.canvas) return;
    // Emptied first, so that the log starts with the pixels this replacement passes to LogPixel.
    editor.undoCount = 0;
    ReplaceValue(editor.canvas, kCanvasSide, BankInCanvas(editor.bank), static_cast<std::uint8_t>(a),
                 static_cast<std::uint8_t>(b), &LogPixel);
    RepaintPanes();
}

QString WhySwapRefused(int a, int b)
{
    for (int bank = 0; bank < formats::kBankCount; ++bank) {
        const std::optional<BankSource>& source = tileSources.banks[static_cast<std::size_t>(bank)];
        // A bank with no source has no layout to limit its values, so it cannot cause a refusal.
        if (!source) continue;
        const int bits = formats::LayoutInfo(source->layout).bits;
        const int limit = 1 << bits;
        const auto holds = [&](int value) {
            return HoldsValue(editor.canvas, kCanvasSide, BankInCanvas(bank), static_cast<std::uint8_t>(value));
        };
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            // With 4 bits the limit is 16. Swapping 3 and 20 is refused if the bank holds 3, which
            // would become 20; the opposite direction passes, since 3 fits.
            if (to < limit || !holds(from)) continue;
            return QCoreApplication::translate("ExtendedTools",
                                               "BANK%1 はファイルの範囲から取ったバンクで、%2 ビットのため色 "
                                               "%3 を持てません。\n"
                                               "色の交換を取りやめました。")
                .arg(bank)
                .arg(bits)
                .arg(TwoHexDigits(to));
        }
    }
    return {};
}

void SwapChosenColours()
{
    const auto [a, b] = editor.paletteChoice;
    if (a < 0 || b < 0 || a == b || !editor.canvas) return;
    // Checked across the banks before anything is written, so a refusal leaves pixels, palette and
    // drawing log as they were.
    const QString refused = WhySwapRefused(a, b);
    if (!refused.isEmpty()) {
        platform::ShowMessage(refused);
        return;
    }
    // The drawing log's old values would come back in the other colour.
    editor.undoCount = 0;
    for (int bank = 0; bank < formats::kBankCount; ++bank)
        ExchangeValues(editor.canvas, kCanvasSide, BankInCanvas(bank), static_cast<std::uint8_t>(a),
                       static_cast<std::uint8_t>(b));
    // Pixels and entries must change together: a pixel of 3 becomes 20 while entry 20 takes the
    // colour entry 3 had.
    std::swap(ColorTable[static_cast<std::size_t>(a)], ColorTable[static_cast<std::size_t>(b)]);
    // A and B keep their entry numbers, but the colours behind them have changed places, so the
    // swatches need refreshing.
    ShowPaletteChoices();
    ShowWorkAnew();
}
