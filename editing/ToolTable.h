#pragma once
// The tools of the main window, one row each: the label that chooses it, what
// a left or right press in the zoom pane starts, what a move with the left
// button held and its release do there, and the panel the tool brings up.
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
enum class ToolPanel { None, Flip, Shift };

struct ToolRow {
    Tool tool;
    const char* labelName;   // the object name of its label in the main window
    Operation leftPress;     // the gesture a left press in the zoom pane starts
    Operation rightPress;    // the gesture a right press there starts (None: it only picks a colour)
    ZoomGesture drag;        // a move with the left button held
    ZoomGesture release;     // the release of the left button
    ToolPanel panel;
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
}  // namespace gestures

// In the order of the labels dotTool .. shiftTool, which is the order of Tool.
inline constexpr std::array<ToolRow, kToolCount> kToolTable{{
    {Tool::Dot, "dotTool", Operation::Dot, Operation::None, gestures::DrawDotSegment, gestures::Nothing, ToolPanel::None},
    {Tool::Line, "lineTool", Operation::Line, Operation::None, gestures::ShowLine, gestures::CommitLine, ToolPanel::None},
    {Tool::Box, "boxTool", Operation::Box, Operation::None, gestures::ShowBox, gestures::CommitBox, ToolPanel::None},
    {Tool::Circle, "circleTool", Operation::Circle, Operation::None, gestures::ShowCircle, gestures::CommitCircle,
     ToolPanel::None},
    {Tool::Copy, "copyTool", Operation::Copy, Operation::Copy, gestures::ShowCopyFrame, gestures::FinishCopy,
     ToolPanel::None},
    {Tool::Elastic, "elasticTool", Operation::RegionSelection, Operation::None, gestures::ShowSelectionFrame,
     gestures::SelectRegion, ToolPanel::None},
    {Tool::Rotate, "rotateTool", Operation::RegionSelection, Operation::None, gestures::ShowSelectionFrame,
     gestures::SelectRegion, ToolPanel::None},
    {Tool::Flip, "flipTool", Operation::RegionSelection, Operation::None, gestures::ShowSelectionFrame,
     gestures::SelectRegion, ToolPanel::Flip},
    {Tool::Shift, "shiftTool", Operation::RegionSelection, Operation::None, gestures::ShowSelectionFrame,
     gestures::SelectRegion, ToolPanel::Shift},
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

// The row whose left or right press starts `gesture`; nullptr for None.
// Gestures shared by several tools (the region selection) do the same in each.
constexpr const ToolRow* RowOfGesture(Operation gesture)
{
    for (const ToolRow& row : kToolTable)
        if (gesture != Operation::None && (row.leftPress == gesture || row.rightPress == gesture)) return &row;
    return nullptr;
}
