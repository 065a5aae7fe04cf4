// The tool labels, the END buttons of the FLIP and SHIFT panels, the SHIFT
// and FLIP buttons, and UNDO.

#include "editing/Editing.h"

#include "editing/CanvasCommit.h"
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

void ChooseTool(int index)
{
    // Every press on a tool label empties the log and remembers the tool
    // before it, also on PAINT and PALETTE, which choose nothing.
    editor.undoCount = 0;
    editor.previousTool = editor.tool;
    if (index >= 0 && static_cast<std::size_t>(index) < kToolTable.size())
        editor.tool = kToolTable[static_cast<std::size_t>(index)].tool;
    HighlightTool();
    // The panels lie over the tool labels, so no other tool can be chosen
    // until END.
    switch (RowOf(editor.tool).panel) {
    case ToolPanel::Shift: mainWindowParts.shiftPanel->show(); break;
    case ToolPanel::Flip: mainWindowParts.flipPanel->show(); break;
    case ToolPanel::None: break;
    }
}

void EndToolPanel()
{
    mainWindowParts.shiftPanel->hide();
    mainWindowParts.flipPanel->hide();
    editor.tool = editor.previousTool;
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
