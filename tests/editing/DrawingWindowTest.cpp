// LINE, BOX, CIRCLE and COPY driven with the pointer on the real main window.
#include "EditingWindowFixture.h"
#include "editing/GrabBlock.h"
#include "work/GlobalBlock.h"
#include "ShapeCases.h"
#include "editing/Shapes.h"

#include <set>
#include <utility>

namespace {

using DrawingTools = EditingWindow;
using Cells = std::set<std::pair<int, int>>;

// The view cells of the current bank that hold `value`.
Cells CellsHolding(std::uint8_t value)
{
    Cells cells;
    const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
    // The view is relative to its bank and the bank to the canvas, so both corners are added: with
    // the bank at 128 and the view at 48, view column 0 is canvas column 176.
    for (int vy = 0; vy < editor.view.height(); ++vy)
        for (int vx = 0; vx < editor.view.width(); ++vx)
            if (CanvasPixel(editor.canvas, bank.left + editor.view.left + vx, bank.top + editor.view.top + vy) == value)
                cells.insert({vx, vy});
    return cells;
}

// The worked cases of the shape routines, drawn 10 cells right of and below
// the view's corner.
constexpr int kShift = 10;

// Draws each worked line with a real drag and compares the whole view, so stray pixels fail as
// well as missing ones.
TEST_F(DrawingTools, LinePixelsDependOnTheDirection)
{
    Click(ui().lineTool);
    ChooseColour(0, 1);
    for (const auto& c : shape_cases::Lines()) {
        // Clears the bytes directly, so the previous case leaves no pixels of the same colour
        // behind.
        std::fill(editor.canvas, editor.canvas + kCanvasBytes, 0);
        const QPoint from(kShift + c.x0, kShift + c.y0), to(kShift + c.x1, kShift + c.y1);
        Drag(Qt::LeftButton, Cell(from.x(), from.y()), Cell(to.x(), to.y()));
        Cells expected;
        for (const auto& [x, y] : c.pixels) expected.insert({kShift + x, kShift + y});
        EXPECT_EQ(CellsHolding(1), expected) << "from " << ::testing::PrintToString(from);
        // The count covers the latest drag alone: it equals this case's pixels although other
        // cases were drawn before.
        EXPECT_EQ(editor.undoCount, static_cast<int>(c.pixels.size()));
        EXPECT_EQ(WindowPixel(Cell(from.x(), from.y())), ScreenColour(1));
    }
}

TEST_F(DrawingTools, BoxLeavesOutThePointersColumnAndRowOnlyRightOfAndBelowTheAnchor)
{
    Click(ui().boxTool);
    ChooseColour(0, 2);
    // Each span case across, the next one down.
    const auto& spans = shape_cases::BoxSpans();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto& across = spans[i];
        // The index wraps round, so the last case is paired with the first and each span is tried
        // both across and down.
        const auto& down = spans[(i + 1) % spans.size()];
        std::fill(editor.canvas, editor.canvas + kCanvasBytes, 0);
        Drag(Qt::LeftButton, Cell(kShift + across.anchor, kShift + down.anchor),
             Cell(kShift + across.pointer, kShift + down.pointer));
        Cells expected;
        // Both ends are included and the box is filled: a span of 0 to 3 across and 0 to 2 down
        // gives 4 x 3 = 12 cells, and as many undo entries.
        for (int y = down.first; y <= down.last; ++y)
            for (int x = across.first; x <= across.last; ++x) expected.insert({kShift + x, kShift + y});
        EXPECT_EQ(CellsHolding(2), expected) << "to " << across.pointer << "," << down.pointer;
        EXPECT_EQ(editor.undoCount, static_cast<int>(expected.size()));
    }
}

TEST_F(DrawingTools, EllipsesGiveTheirPixelsAndLogEveryCommitStep)
{
    Click(ui().circleTool);
    ChooseColour(0, 3);
    for (const auto& c : shape_cases::Ellipses()) {
        std::fill(editor.canvas, editor.canvas + kCanvasBytes, 0);
        // The pointer at either corner of the bounding box draws the same.
        for (const int sign : {1, -1}) {
            // With a = 5 and b = 3 the pointer ends at (21, 13) and then at (11, 19), opposite
            // corners around the centre (16, 16).
            Drag(Qt::LeftButton, Cell(16, 16), Cell(16 + sign * c.a, 16 - sign * c.b));
            Cells expected;
            for (const auto& [x, y] : c.offsets) expected.insert({16 + x, 16 + y});
            EXPECT_EQ(CellsHolding(3), expected) << "a " << c.a << ", b " << c.b;
            // The second pass draws over pixels that already hold colour 3 and must still log the
            // same number of steps, so the log does not depend on a pixel changing.
            EXPECT_EQ(editor.undoCount, c.plots) << "a " << c.a << ", b " << c.b;
        }
    }
}

TEST_F(DrawingTools, DotStrokeLeavingThePaneJoinsTheLastOutsidePointToTheReturn)
{
    // x4, view (0, 0, 32, 32): a pointer 36 pixels left of the pane is view
    // column -4 (the division truncates toward zero).
    ChooseColour(0, 9);
    // A cell is 8 window pixels wide. The middle point lies at x = 268, and (268 - 304) / 8 = -4.5
    // becomes -4, where rounding down would give -5. Its row is (212 - 136) / 8 = 9.5, so 9.
    const struct {
        QPoint window;
        QPoint cell;  // the view cell it maps to
    } path[] = {{Cell(6, 4), {6, 4}}, {{304 - 36, 136 + 8 * 9 + 4}, {-4, 9}}, {Cell(7, 20), {7, 20}}};
    pointer->press(Qt::LeftButton, path[0].window);
    for (std::size_t i = 1; i < std::size(path); ++i) pointer->move(path[i].window);
    // Released where the last move ended, so the stroke gains no further segment.
    pointer->release(Qt::LeftButton, path[2].window);
    // Each move drew the segment from the point before, cut off at the view.
    Cells expected;
    // Testing for negative cells is enough to clip here: the path stays within columns -4 to 7 and
    // rows 4 to 20, short of the view's right and bottom edges.
    for (std::size_t i = 1; i < std::size(path); ++i)
        TraceLine(path[i - 1].cell.x(), path[i - 1].cell.y(), path[i].cell.x(), path[i].cell.y(), [&](int x, int y) {
            if (x >= 0 && y >= 0) expected.insert({x, y});
        });
    // Guards the test's own data. Cells sort by column and then row, so this finds a cell in
    // column 0 at row 10 or below. The way out crosses that column at row 7, the way back at row
    // 13; without the latter the test would not show that the outside point was kept.
    ASSERT_TRUE(expected.lower_bound({0, 10}) != expected.end() && expected.lower_bound({0, 10})->first == 0)
        << "the way back enters at the left edge, below the way out";
    EXPECT_EQ(CellsHolding(9), expected);
}

TEST_F(DrawingTools, PreviewsDraggedOutOfThePaneLeaveTheWindowOutsideItAlone)
{
    // The 32 x 32 cells of the view at 8 pixels each.
    const QRect pane(304, 136, 256, 256);
    const QPoint outside[] = {{304 + 300, 136 + 40}, {304 - 50, 136 + 300}, {100, 200}, {400, 20}};
    for (QWidget* tool : {static_cast<QWidget*>(ui().lineTool), static_cast<QWidget*>(ui().boxTool),
                          static_cast<QWidget*>(ui().circleTool), static_cast<QWidget*>(ui().copyTool),
                          static_cast<QWidget*>(ui().elasticTool)}) {
        Click(tool);
        for (const QPoint to : outside) {
            const QImage before = form().canvas().copy();
            pointer->press(Qt::LeftButton, Cell(20, 12));
            pointer->move(to);
            // Taken while the button is still down, because the preview exists only during the
            // drag. copy() detaches the snapshot from the image the window goes on painting.
            const QImage during = form().canvas().copy();
            pointer->release(Qt::LeftButton, Cell(20, 12));
            for (int y = 0; y < before.height(); ++y) {
                for (int x = 0; x < before.width(); ++x) {
                    if (pane.contains(x, y)) continue;
                    ASSERT_EQ(during.pixel(x, y), before.pixel(x, y))
                        << tool->objectName().toStdString() << " to " << ::testing::PrintToString(to) << " at " << x
                        << "," << y;
                }
            }
        }
    }
}

TEST_F(DrawingTools, ShapesReachingOutOfThePaneAreCutOffAtTheView)
{
    // View (48, 48, 80, 80) of bank 5, so there are bank pixels all round it.
    Click(ui().bankLabel5);
    // The click centres the 32-cell view on the point: 64 - 16 = 48 and 64 + 16 = 80.
    pointer->click(Qt::LeftButton, Overview(64, 64));
    ASSERT_EQ(editor.view, (Rect{48, 48, 80, 80}));
    const QPoint outside[] = {{304 + 300, 136 + 40}, {304 - 50, 136 + 300}, {250, 90}, {620, 440}};
    int colour = 1;
    for (QWidget* tool : {static_cast<QWidget*>(ui().dotTool), static_cast<QWidget*>(ui().lineTool),
                          static_cast<QWidget*>(ui().boxTool), static_cast<QWidget*>(ui().circleTool)}) {
        Click(tool);
        for (const QPoint to : outside) {
            // A new colour for each drag, 1 to 16 in all, so that drawing over an earlier shape
            // still shows as a change.
            ChooseColour(0, colour++);
            const auto before = Canvas();
            Drag(Qt::LeftButton, Cell(28, 3), to);
            const auto after = Canvas();
            int changed = 0;
            for (int y = 0; y < kCanvasSide; ++y) {
                for (int x = 0; x < kCanvasSide; ++x) {
                    const auto i = static_cast<std::size_t>(y) * kCanvasSide + static_cast<std::size_t>(x);
                    if (after[i] == before[i]) continue;
                    ++changed;
                    // Canvas coordinates: bank 5 starts at (128, 128), so the view starts at 176
                    // in both directions.
                    ASSERT_TRUE((Rect{128 + 48, 128 + 48, 128 + 80, 128 + 80}.contains(x, y)))
                        << tool->objectName().toStdString() << " to " << ::testing::PrintToString(to) << " changed "
                        << x << "," << y;
                }
            }
            // The anchor's pixel at least is drawn; the ellipse leaves out its
            // centre, but each of these reaches into the view with its left part.
            EXPECT_GT(changed, 0) << tool->objectName().toStdString() << " to " << ::testing::PrintToString(to);
        }
    }
}

TEST_F(DrawingTools, CopyGrabsInOneBankAndStampsInAnotherCutOffAtTheView)
{
    // A 10 x 10 block at bank 0 (2..11, 3..12).
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) Pixel(2 + x, 3 + y) = static_cast<std::uint8_t>(1 + 10 * y + x);
    // The block holds 1 to 100, each value once and none of them 0, so a shifted or transposed
    // stamp cannot match.
    Click(ui().copyTool);
    // The drag ends one cell past the block, because the region leaves out its right column and
    // bottom row: 12 - 2 = 10.
    Drag(Qt::LeftButton, Cell(2, 3), Cell(12, 13));
    EXPECT_EQ(editor.region, (Rect{2, 3, 12, 13}));
    ASSERT_NE(editor.grabBuffer, nullptr);
    EXPECT_EQ(GrabWidth(editor.grabBuffer.get()), 10);
    EXPECT_EQ(GrabHeight(editor.grabBuffer.get()), 10);
    // Grabbing changes no pixel and leaves nothing to undo.
    EXPECT_EQ(editor.undoCount, 0);

    // Bank 6, a click 4 columns left of the view's right edge and 6 rows
    // above its bottom edge.
    Click(ui().bankLabel6);
    pointer->click(Qt::LeftButton, Cell(28, 26));
    const Rect bankLabel6 = editor.bankRects[6];
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // The stamp's top left corner lands on the clicked cell, and only columns 28 to 31 and
            // rows 26 to 31 fall inside the view. The last of them, (31, 31), holds 1 + 10 * 5 + 3
            // = 54.
            const bool stamped = x >= 28 && x < 32 && y >= 26 && y < 32;
            ASSERT_EQ(Pixel(bankLabel6.left + x, bankLabel6.top + y), stamped ? 1 + 10 * (y - 26) + (x - 28) : 0) << x << "," << y;
        }
    }
    // Only the pixels inside the view are logged, not all 100 of the block.
    EXPECT_EQ(editor.undoCount, 4 * 6);
    EXPECT_EQ(WindowPixel(Cell(28, 26)), ScreenColour(1));
    // The block stays for the next stamp; UNDO takes this one back.
    Click(ui().undoLabel);
    EXPECT_EQ(Pixel(bankLabel6.left + 28, bankLabel6.top + 26), 0);
    EXPECT_EQ(GrabWidth(editor.grabBuffer.get()), 10);
}

TEST_F(DrawingTools, CopyClickWithNothingGrabbedLeavesAnEmptyRegionThatFlipIgnores)
{
    // Each column of the row differs, so a flip that touched it would show.
    for (int x = 0; x < 32; ++x) Pixel(x, 7) = static_cast<std::uint8_t>(x);
    const auto before = Canvas();
    Click(ui().copyTool);
    pointer->click(Qt::LeftButton, Cell(6, 7));
    EXPECT_TRUE(Canvas() == before);
    // Press and release on the same cell give a region of zero width and height that still
    // remembers the cell.
    EXPECT_EQ(editor.region, (Rect{6, 7, 6, 7}));
    EXPECT_EQ(editor.undoCount, 0);

    Click(ui().flipTool);
    // Marked after the tool is chosen, so that only the two flip buttons could paint over the
    // mark.
    MarkZoomPane();
    Click(ui().flipLeftRightButton);
    Click(ui().flipTopBottomButton);
    EXPECT_TRUE(Canvas() == before);
    EXPECT_TRUE(ZoomPaneMarked()) << "an empty region repaints nothing";
}

TEST_F(DrawingTools, AGrabThatCannotBeAllocatedKeepsThePreviousGrab)
{
    Pixel(0, 0) = 9;
    Click(ui().copyTool);
    Drag(Qt::LeftButton, Cell(0, 0), Cell(2, 2));
    // Kept only to compare addresses: the same pointer later means the buffer was not replaced.
    const std::uint8_t* previous = editor.grabBuffer.get();
    ASSERT_NE(previous, nullptr);

    // Armed after the first grab has succeeded, so the failure hits the second one.
    FailNextBlockAllocations(1);
    Drag(Qt::LeftButton, Cell(4, 4), Cell(9, 9));
    // The region follows the new drag even though the buffer does not, so the two can disagree in
    // size: here 5 x 5 against a 2 x 2 grab.
    EXPECT_EQ(editor.region, (Rect{4, 4, 9, 9}));
    ASSERT_EQ(editor.grabBuffer.get(), previous);

    // The old grab still stamps.
    pointer->click(Qt::LeftButton, Cell(20, 20));
    // The new drag covered only zeros, so a 9 here can only come from the old block.
    EXPECT_EQ(CellPixel(20, 20), 9);
    EXPECT_EQ(CellPixel(21, 21), 0);
    EXPECT_EQ(CellPixel(22, 20), 0);
}

}  // namespace
