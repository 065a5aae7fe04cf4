#pragma once
// The tools of the main window, one row each: the label that chooses it, what
// a left or right press in the zoom pane starts and does at once, what a move
// with the left button held and its release do there, the panel the tool
// brings up, and what it does with extended mode off.
// The label row (MainWindow), the pointer handling (Pointer.cpp) and the tool
// panels (Tools.cpp) all read it, so a tool is its row and its routines.

#include "work/EditorState.h"

#include <array>

// A window position mapped through the zoom pane: view cell, bank and canvas
// coordinates, and whether it lies inside the pane.
struct ZoomPoint {
    bool inside;
    int vx, vy;
    int bx, by;
    int cx, cy;
};

using ZoomGesture = void (*)(const ZoomPoint& p);

// The panel a tool shows over the tool labels until its END button.
enum class ToolPanel { None, Flip, Shift, Rotate, Palette };

// What a tool does with extended mode off: its row, only the region
// selection (ROTATE and ELASTIC, struck out), or nothing at all, its label
// choosing no tool (PAINT and PALETTE, struck out).
enum class PlainUse { Acts, SelectsRegion, ChoosesNothing };

struct ToolRow {
    Tool tool;
    const char* labelName;   // the object name of its label in the main window
    Operation leftPress;     // the gesture a left press in the zoom pane starts
    Operation rightPress;    // the gesture a right press there starts (None: it only picks a colour)
    ZoomGesture press;       // what the left press does at once
    ZoomGesture drag;        // a move with the left button held
    ZoomGesture release;     // the release of the left button
    ToolPanel panel;
    PlainUse plainUse;
    bool marksRegion;        // the zoom pane frames the region it selects
};

// The gestures of the pointer handling (Pointer.cpp) that the rows name.
namespace gestures {
void DrawDotSegment(const ZoomPoint& p);
void ShowLine(const ZoomPoint& p);
void ShowBox(const ZoomPoint& p);
void ShowCircle(const ZoomPoint& p);
void ShowCopyFrame(const ZoomPoint& p);
void ShowSelectionFrame(const ZoomPoint& p);
void Nothing(const ZoomPoint& p);
void CommitLine(const ZoomPoint& p);
void CommitBox(const ZoomPoint& p);
void CommitCircle(const ZoomPoint& p);
void FinishCopy(const ZoomPoint& p);
void SelectRegion(const ZoomPoint& p);
void FillArea(const ZoomPoint& p);
void StartElastic(const ZoomPoint& p);
void DragElastic(const ZoomPoint& p);
void FinishElastic(const ZoomPoint& p);
}  // namespace gestures

// In the order of Tool: the labels dotTool .. shiftTool, then paintTool and
// paletteTool.
inline constexpr std::array<ToolRow, kToolCount> kToolTable{{
    // tool, label, left press, right press, press, drag, release, panel, with extended mode off, marks region
    {Tool::Dot, "dotTool", Operation::Dot, Operation::None, gestures::Nothing, gestures::DrawDotSegment,
     gestures::Nothing, ToolPanel::None, PlainUse::Acts, false},
    {Tool::Line, "lineTool", Operation::Line, Operation::None, gestures::Nothing, gestures::ShowLine,
     gestures::CommitLine, ToolPanel::None, PlainUse::Acts, false},
    {Tool::Box, "boxTool", Operation::Box, Operation::None, gestures::Nothing, gestures::ShowBox, gestures::CommitBox,
     ToolPanel::None, PlainUse::Acts, false},
    {Tool::Circle, "circleTool", Operation::Circle, Operation::None, gestures::Nothing, gestures::ShowCircle,
     gestures::CommitCircle, ToolPanel::None, PlainUse::Acts, false},
    {Tool::Copy, "copyTool", Operation::Copy, Operation::Copy, gestures::Nothing, gestures::ShowCopyFrame,
     gestures::FinishCopy, ToolPanel::None, PlainUse::Acts, false},
    {Tool::Elastic, "elasticTool", Operation::Elastic, Operation::None, gestures::StartElastic,
     gestures::DragElastic, gestures::FinishElastic, ToolPanel::None, PlainUse::SelectsRegion, true},
    {Tool::Rotate, "rotateTool", Operation::RegionSelection, Operation::None, gestures::Nothing,
     gestures::ShowSelectionFrame, gestures::SelectRegion, ToolPanel::Rotate, PlainUse::SelectsRegion, true},
    {Tool::Flip, "flipTool", Operation::RegionSelection, Operation::None, gestures::Nothing,
     gestures::ShowSelectionFrame, gestures::SelectRegion, ToolPanel::Flip, PlainUse::Acts, false},
    {Tool::Shift, "shiftTool", Operation::RegionSelection, Operation::None, gestures::Nothing,
     gestures::ShowSelectionFrame, gestures::SelectRegion, ToolPanel::Shift, PlainUse::Acts, false},
    {Tool::Paint, "paintTool", Operation::Fill, Operation::None, gestures::FillArea, gestures::Nothing,
     gestures::Nothing, ToolPanel::None, PlainUse::ChoosesNothing, false},
    {Tool::Palette, "paletteTool", Operation::None, Operation::None, gestures::Nothing, gestures::Nothing,
     gestures::Nothing, ToolPanel::Palette, PlainUse::ChoosesNothing, false},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < kToolTable.size(); ++i)
            if (kToolTable[i].tool != static_cast<Tool>(i)) return false;
        return true;
    }(),
    "the rows go in the order of Tool");

constexpr const ToolRow& RowOf(Tool tool)
{
    return kToolTable[static_cast<std::size_t>(tool)];
}

// The row of `tool` as it acts now: with extended mode off, ROTATE and ELASTIC
// only select a region (PAINT and PALETTE are never the tool then).
constexpr ToolRow ActingRow(Tool tool, bool extended)
{
    ToolRow row = RowOf(tool);
    if (extended || row.plainUse == PlainUse::Acts) return row;
    row.leftPress = Operation::RegionSelection;
    row.press = gestures::Nothing;
    row.drag = gestures::ShowSelectionFrame;
    row.release = gestures::SelectRegion;
    row.panel = ToolPanel::None;
    row.marksRegion = false;
    return row;
}

// The row whose left or right press starts `gesture`; nullptr for None.
// Gestures shared by several tools (the region selection) do the same in each.
constexpr const ToolRow* RowOfGesture(Operation gesture)
{
    for (const ToolRow& row : kToolTable)
        if (gesture != Operation::None && (row.leftPress == gesture || row.rightPress == gesture)) return &row;
    return nullptr;
}
