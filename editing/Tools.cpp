// The tool labels, the END buttons of the tool panels, the SHIFT and FLIP
// buttons, and UNDO.

#include "editing/Editing.h"

#include "editing/CanvasCommit.h"
#include "editing/ExtendedTools.h"
#include "editing/FlipShift.h"
#include "editing/ToolTable.h"
#include "editing/UndoLog.h"
#include "palette/Palette.h"
#include "views/MainWindowParts.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "work/History.h"

#include <QSlider>
#include <QWidget>

namespace {

QWidget* PanelOf(ToolPanel panel)
{
    switch (panel) {
    case ToolPanel::Shift: return mainWindowParts.shiftPanel;
    case ToolPanel::Flip: return mainWindowParts.flipPanel;
    case ToolPanel::Rotate: return mainWindowParts.rotatePanel;
    case ToolPanel::Palette: return mainWindowParts.palettePanel;
    case ToolPanel::None: break;
    }
    return nullptr;
}

}  // namespace

void ChooseTool(int index)
{
    // Every press on a tool label empties the log and remembers the tool
    // before it, also on a label that chooses nothing (PAINT and PALETTE with
    // extended mode off).
    editor.undoCount = 0;
    editor.previousTool = editor.tool;
    if (index >= 0 && static_cast<std::size_t>(index) < kToolTable.size()) {
        const ToolRow& row = kToolTable[static_cast<std::size_t>(index)];
        if (editor.extended || row.plainUse != PlainUse::ChoosesNothing) editor.tool = row.tool;
    }
    UnmarkRegion();
    HighlightTool();
    // The panels lie over the tool labels, so no other tool can be chosen
    // until END.
    if (QWidget* panel = PanelOf(ActingRow(editor.tool, editor.extended).panel)) {
        ShowToolPanelsAnew();
        panel->show();
    }
}

void EndToolPanel()
{
    for (const ToolPanel panel : {ToolPanel::Shift, ToolPanel::Flip, ToolPanel::Rotate, ToolPanel::Palette})
        if (QWidget* widget = PanelOf(panel)) widget->hide();
    editor.tool = editor.previousTool;
    UnmarkRegion();
    HighlightTool();
}

void ShiftRegion(int direction)
{
    if (!RegionHasPixels()) return;
    if (direction >= 0 && direction <= 3) ShiftRegionPixels(static_cast<ShiftDirection>(direction));
    RepaintPanes();
}

void FlipRegionLeftRight()
{
    if (!FlipRegionPixelsLeftRight()) return;
    RepaintPanes();
}

void FlipRegionTopBottom()
{
    if (!FlipRegionPixelsTopBottom()) return;
    RepaintPanes();
}

void UndoLastOperation()
{
    if (editor.undoCount == 0) return;
    RestoreLoggedPixels();
    RepaintPanes();
}

namespace {

bool GestureUnderWay()
{
    return editor.buttons != 0 || editor.heldButton != -1;
}

}  // namespace

void ShowWorkAnew()
{
    RepaintPanes();
    PaintPaletteStrip();
    SyncTrackBars();
    ShowToolPanelsAnew();
    if (editor.extended) ShowBankRow();
}

bool WorkInMotion()
{
    if (GestureUnderWay()) return true;
    for (const QSlider* slider : mainWindowParts.trackBars)
        if (slider && slider->isSliderDown()) return true;
    return false;
}

bool StepBackOneChange()
{
    if (GestureUnderWay() || !StepBackInHistory()) return false;
    ShowWorkAnew();
    return true;
}

bool StepForwardOneChange()
{
    if (GestureUnderWay() || !StepForwardInHistory()) return false;
    ShowWorkAnew();
    return true;
}
