// The tool labels, the FLIP and SHIFT panels and UNDO on the real main window.
#include "EditingWindowFixture.h"
#include "editing/UndoLog.h"

#include <QPushButton>

namespace {

using Tools = EditingWindow;

// The steps form one session: each starts from the tool and panels the step before it left, so
// their order matters. PAINT and PALETTE keep the tool but still copy it into previousTool, which
// is why both fields are equal after them.
TEST_F(Tools, LabelsChooseTheToolRememberTheOneBeforeAndEmptyTheLog)
{
    const struct {
        QWidget* pressed;
        Tool tool, previousTool;
        bool shiftPanel, flipPanel;
        int undoCount;  // with 7 records before the press
    } steps[] = {
        {ui().lineTool, Tool::Line, Tool::Dot, false, false, 0},
        {ui().paintTool, Tool::Line, Tool::Line, false, false, 0},  // PAINT keeps the tool
        {ui().circleTool, Tool::Circle, Tool::Line, false, false, 0},
        {ui().paletteTool, Tool::Circle, Tool::Circle, false, false, 0},  // PALETTE too
        {ui().lineTool, Tool::Line, Tool::Circle, false, false, 0},
        {ui().flipTool, Tool::Flip, Tool::Line, false, true, 0},     // FLIP from LINE
        {ui().flipEndButton, Tool::Line, Tool::Line, false, false, 7},  // END brings LINE back and leaves the log
        {ui().shiftTool, Tool::Shift, Tool::Line, true, false, 0},    // SHIFT
        {ui().shiftEndButton, Tool::Line, Tool::Line, false, false, 7},
        {ui().rotateTool, Tool::Rotate, Tool::Line, false, false, 0},  // ROTATE has no panel
    };
    for (const auto& step : steps) {
        // Set anew before each press, so 0 afterwards means that this press emptied the log and 7
        // that it left it alone.
        editor.undoCount = 7;
        Click(step.pressed);
        const std::string name = step.pressed->objectName().toStdString();
        EXPECT_EQ(editor.tool, step.tool) << name;
        EXPECT_EQ(editor.previousTool, step.previousTool) << name;
        EXPECT_EQ(ui().shiftPanel->isVisible(), step.shiftPanel) << name;
        EXPECT_EQ(ui().flipPanel->isVisible(), step.flipPanel) << name;
        EXPECT_EQ(editor.undoCount, step.undoCount) << name;
        // Labels are indexed by the value of Tool, so their order must match the enum. Exactly the
        // current tool's label is red, also after PAINT, PALETTE and the END buttons.
        for (std::size_t i = 0; i < mainWindowParts.toolLabels.size(); ++i)
            EXPECT_EQ(mainWindowParts.toolLabels[i]->fontColor(), i == static_cast<std::size_t>(step.tool) ? QColor(255, 0, 0) : QColor(0, 0, 0))
                << name << ", label " << i;
    }
}

// Starts each test from a numbered view and keeps a copy of the canvas, so a moved pixel can be
// recognised by its value.
class FlipAndShift : public EditingWindow {
protected:
    void SetUp() override
    {
        EditingWindow::SetUp();
        // Values wrap at 256, so they repeat every 8 rows; a region of up to 8 rows holds no value
        // twice. The regions selected below are at most 5 rows high.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) CellPixel(x, y) = static_cast<std::uint8_t>(1 + x + 32 * y);
        initial = Canvas();
    }

    // Selects view cells from (left, top) up to (right, bottom) with the current tool.
    void Select(int left, int top, int right, int bottom) { Drag(Qt::LeftButton, Cell(left, top), Cell(right, bottom)); }
    // Uses the view cell directly as a canvas position, which fits only while the view starts at
    // the canvas's top left corner.
    std::uint8_t Initial(int vx, int vy) const
    {
        return initial[static_cast<std::size_t>(vy) * kCanvasSide + static_cast<std::size_t>(vx)];
    }
    void Press(QPushButton* button, int times)
    {
        for (int n = 0; n < times; ++n) Click(button);
    }

    // The whole canvas before any edit. Comparing against all of it also catches changes outside
    // the selected region.
    std::vector<std::uint8_t> initial;
};

TEST_F(FlipAndShift, ShiftButtonsRotateTheSelectedRegionAndComeBackAfterItsExtent)
{
    Click(ui().shiftTool);
    Select(3, 4, 6, 6);  // 3 x 2
    // Right and bottom are exclusive: the region holds columns 3 to 5 and rows 4 and 5, so cell
    // (6, 4) below must stay as it was.
    ASSERT_EQ(editor.region, (Rect{3, 4, 6, 6}));
    Click(ui().shiftLeftButton);  // left
    EXPECT_EQ(CellPixel(3, 4), Initial(4, 4));
    // The column pushed out on the left comes in again on the right.
    EXPECT_EQ(CellPixel(5, 4), Initial(3, 4));
    EXPECT_EQ(CellPixel(6, 4), Initial(6, 4)) << "outside the region";
    EXPECT_EQ(WindowPixel(Cell(3, 4)), ScreenColour(Initial(4, 4)));
    // With the press above this makes three shifts, the width of the region, so each row is back
    // where it began.
    Press(ui().shiftLeftButton, 2);
    EXPECT_TRUE(Canvas() == initial);
    Press(ui().shiftRightButton, 3);  // right
    EXPECT_TRUE(Canvas() == initial);
    // With two rows, down and up give the same picture: row 4 receives row 5 either way.
    Click(ui().shiftDownButton);  // down
    EXPECT_EQ(CellPixel(3, 4), Initial(3, 5));
    Click(ui().shiftUpButton);  // up
    EXPECT_TRUE(Canvas() == initial);
    Press(ui().shiftUpButton, 2);
    EXPECT_TRUE(Canvas() == initial);

    // One pixel wide: left and right change nothing but repaint; up rotates.
    Select(3, 4, 4, 7);
    // The mark is lost when the pane is repainted, which tells a press that only repaints from one
    // that does nothing.
    MarkZoomPane();
    Click(ui().shiftLeftButton);
    Click(ui().shiftRightButton);
    EXPECT_TRUE(Canvas() == initial);
    EXPECT_FALSE(ZoomPaneMarked());
    Click(ui().shiftUpButton);
    EXPECT_EQ(CellPixel(3, 4), Initial(3, 5));
    EXPECT_EQ(CellPixel(3, 6), Initial(3, 4));
    // Three shifts up in all, the height of this region.
    Press(ui().shiftUpButton, 2);
    EXPECT_TRUE(Canvas() == initial);

    // The arrows of the panels that are never shown only repaint.
    MarkZoomPane();
    // Uses the button's own click() because a hidden button cannot be reached with the pointer.
    ui().spareShift1LeftButton->click();
    EXPECT_TRUE(Canvas() == initial);
    EXPECT_FALSE(ZoomPaneMarked());

    // Nothing of it is undone.
    Click(ui().shiftLeftButton);
    const auto shifted = Canvas();
    Click(ui().undoLabel);
    EXPECT_TRUE(Canvas() == shifted);
}

TEST_F(FlipAndShift, FlipButtonsMirrorTheRegionAndComeBackAfterTwoPresses)
{
    Click(ui().flipTool);
    Select(3, 4, 6, 9);  // 3 x 5
    Click(ui().flipLeftRightButton);  // left to right
    // Columns 3 and 5 change places, while column 4 is its own mirror image. Likewise row 4 takes
    // row 8 further down, and row 6 stays.
    EXPECT_EQ(CellPixel(3, 4), Initial(5, 4));
    EXPECT_EQ(CellPixel(4, 4), Initial(4, 4)) << "the middle column stays";
    Click(ui().flipLeftRightButton);
    EXPECT_TRUE(Canvas() == initial);
    Click(ui().flipTopBottomButton);  // top to bottom
    EXPECT_EQ(CellPixel(3, 4), Initial(3, 8));
    EXPECT_EQ(CellPixel(3, 6), Initial(3, 6));
    Click(ui().flipTopBottomButton);
    EXPECT_TRUE(Canvas() == initial);

    // Without a selection the region is the view: the whole zoom pane.
    Click(ui().zoom4Label);
    Click(ui().flipLeftRightButton);
    // Across the 32 cells of the view, column x takes column 31 - x.
    EXPECT_EQ(CellPixel(0, 0), Initial(31, 0));
    EXPECT_EQ(CellPixel(31, 31), Initial(0, 31));
}

using Undo = EditingWindow;

TEST_F(Undo, ALineIsUndoneInItsBankAfterABankChange)
{
    // Gives bank 3 other values in the row the line will use, so an undo that wrote into the bank
    // now chosen would spoil them and fail the comparison.
    for (int x = 0; x < 128; ++x) Pixel(128 * 3 + x, 1) = 6;  // bank 3, row 1
    const auto before = Canvas();
    ChooseColour(0, 1);
    Click(ui().lineTool);
    Drag(Qt::LeftButton, Cell(1, 1), Cell(9, 1));
    // Shows that the line was really drawn, and in the first bank, before the undo is tested.
    EXPECT_EQ(Pixel(5, 1), 1);
    Click(ui().bankLabel3);
    Click(ui().undoLabel);
    EXPECT_TRUE(Canvas() == before);
    EXPECT_EQ(editor.undoCount, 0);
}

// The press and both moves each add a record, the release none. The later two replace a 2 by a 2,
// so undo has to run from the newest record to the oldest to end on 0x21.
TEST_F(Undo, EveryPassOfAStrokeIsLoggedAndUndoneToTheFirstValue)
{
    CellPixel(5, 5) = 0x21;
    ChooseColour(0, 2);
    Click(ui().dotTool);
    // Three passes within one cell.
    pointer->press(Qt::LeftButton, Cell(5, 5));
    pointer->move(Cell(5, 5) + QPoint(1, 0));
    pointer->move(Cell(5, 5) + QPoint(2, 1));
    pointer->release(Qt::LeftButton, Cell(5, 5) + QPoint(2, 1));
    EXPECT_EQ(editor.undoCount, 3);
    EXPECT_EQ(CellPixel(5, 5), 2);
    Click(ui().undoLabel);
    EXPECT_EQ(CellPixel(5, 5), 0x21);
}

TEST_F(Undo, ABoxOverItsOwnColourLogsEveryPixelAndUndoLeavesThemAsTheyWere)
{
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 7; ++x) CellPixel(x, y) = 3;
    const auto before = Canvas();
    ChooseColour(0, 3);
    Click(ui().boxTool);
    Drag(Qt::LeftButton, Cell(2, 2), Cell(7, 6));
    // The box covers columns 2 to 6 and rows 2 to 5, as the pointer's own column and row are left
    // out: 5 x 4 = 20 records, though no value changes.
    EXPECT_EQ(editor.undoCount, 20);
    EXPECT_TRUE(Canvas() == before);
    Click(ui().undoLabel);
    EXPECT_TRUE(Canvas() == before);
}

TEST_F(Undo, AfterChoosingAToolOrASecondTimeUndoDoesNothingAndDoesNotRepaint)
{
    ChooseColour(0, 1);
    pointer->click(Qt::LeftButton, Cell(3, 3));
    // Choosing a tool empties the log, even when it is the tool for dots, so the dot at (3, 3) can
    // no longer be undone.
    Click(ui().dotTool);
    MarkZoomPane();
    Click(ui().undoLabel);
    EXPECT_EQ(CellPixel(3, 3), 1);
    EXPECT_TRUE(ZoomPaneMarked());

    pointer->click(Qt::LeftButton, Cell(4, 3));
    Click(ui().undoLabel);
    EXPECT_EQ(CellPixel(4, 3), 0);
    // Marked only after the first undo, so the check concerns the second one alone.
    MarkZoomPane();
    Click(ui().undoLabel);
    EXPECT_TRUE(ZoomPaneMarked());
}

TEST_F(Undo, AStrokeFiveChangesLongerThanTheLogKeepsItsLastFiveChanges)
{
    Click(ui().zoom1Label);  // x1: one cell is two window pixels
    ChooseColour(0, 1);
    // 1 + 781 x 128 records along row 0, then 36 down column 127.
    pointer->press(Qt::LeftButton, Cell(0, 0));
    // Each move logs both its ends, 128 records. The last one, n = 780, is even and leaves the
    // pointer at column 127, ready to go down.
    for (int n = 0; n < 781; ++n) pointer->move(Cell(n % 2 == 0 ? 127 : 0, 0));
    pointer->move(Cell(127, 35));
    pointer->release(Qt::LeftButton, Cell(127, 35));
    // The stroke makes 1 + 99968 + 36 = 100005 changes; once the log is full, further changes are
    // drawn but not recorded.
    EXPECT_EQ(editor.undoCount, kUndoLogCapacity);

    Click(ui().undoLabel);
    // Row 0 returns to 0 only because the oldest records are kept. Of the 36 changes down the
    // column, the first 31, rows 0 to 30, still fit the log, so rows 31 to 35 keep the colour.
    for (int x = 0; x < 128; ++x) EXPECT_EQ(Pixel(x, 0), 0) << x;
    for (int y = 1; y <= 35; ++y) EXPECT_EQ(Pixel(127, y), y > 30 ? 1 : 0) << y;
}

}  // namespace
