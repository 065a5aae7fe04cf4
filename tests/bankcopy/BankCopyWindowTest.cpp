// The bank copy window as the user meets it: reached by COPY, driven by Qt
// mouse events on its panes and labels, left by EDIT or the title bar.
#include "windows/BankCopy.h"
#include "BankCopyWindowFixture.h"
#include "work/History.h"

#include <QCloseEvent>
#include <QTest>
#include <QWindow>

#include <array>

namespace {

using BankCopyWindow = BankCopyWindowFixture;

// Checks the window against a table of fixed positions, then against a grabbed picture. The table
// catches a moved or renamed control, and the picture catches one that has the right properties
// but is painted wrongly.
TEST_F(BankCopyWindow, ControlsStandWhereTheFormDefinesThem)
{
    // The geometry is in client coordinates. A null caption marks a pane, for which the label
    // checks are skipped.
    const struct {
        const char* name;
        QRect geometry;
        const char* caption;
    } cases[] = {
        {"sourcePane", {8, 136, 256, 256}, nullptr},  {"targetPane", {304, 136, 256, 256}, nullptr},
        {"sourceBank0", {224, 4, 37, 12}, "BANK0"},        {"sourceBank7", {224, 116, 37, 12}, "BANK7"},
        {"targetBank0", {304, 3, 37, 12}, "BANK0"},       {"targetBank7", {304, 115, 37, 12}, "BANK7"},
        {"editLabel", {96, 400, 25, 12}, "EDIT"},         {"copyLabel", {128, 400, 30, 12}, "COPY"},
        {"mapLabel", {168, 400, 24, 12}, "MAP"},         {"animeLabel", {200, 400, 35, 12}, "ANIME"},
        {"doNotPressLabel", {555, 3, 74, 12}, "押さないで　↑"},
    };
    for (const auto& c : cases) {
        // The lookup goes by object name, so renaming a control in the form breaks this test even
        // when the layout is unchanged.
        auto* control = copyForm().findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_TRUE(control->isVisible()) << c.name;
        EXPECT_EQ(control->pos(), c.geometry.topLeft()) << c.name;
        EXPECT_EQ(control->height(), c.geometry.height()) << c.name;
        // Labels may only grow to fit their caption in the substitute font.
        EXPECT_GE(control->width(), c.geometry.width()) << c.name;
        if (auto* label = qobject_cast<QLabel*>(control); label && c.caption) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.caption)) << c.name;
            EXPECT_FALSE(label->font().strikeOut()) << c.name;
            EXPECT_EQ(label->font().pixelSize(), 12) << c.name;
        }
    }
    // The outer size, frame included; the offscreen platform's frame is 2
    // pixels wide, and the client area gives up what the frame takes.
    EXPECT_EQ(copyForm().frameGeometry().size(), QSize(640, 480));
    // The frame is measured, not assumed, so the check holds on a platform with other margins.
    // With 2 pixels on each side the client area is 636 x 476.
    const QMargins frame = copyForm().windowHandle()->frameMargins();
    EXPECT_EQ(copyForm().size(), QSize(640 - frame.left() - frame.right(), 480 - frame.top() - frame.bottom()));
    EXPECT_EQ(copyForm().minimumSize(), QSize(0, 0)) << "the border is resizable";
    EXPECT_EQ(copyForm().windowTitle(), QStringLiteral("Pixoria for Windows   フリーソフト"));
    EXPECT_EQ(copyForm().palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(copyUi().copyLabel->fontColor(), QColor(255, 255, 255));
    EXPECT_EQ(copyUi().copyLabel->backColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(copyUi().doNotPressLabel->fontColor(), QColor(255, 0, 0));
    EXPECT_EQ(copyUi().sourcePane->picture().size(), QSize(256, 256));
    EXPECT_EQ(copyUi().targetPane->picture().size(), QSize(256, 256));

    // What the window shows: silver around the panes, the panes, white COPY,
    // red warning.
    const QImage shown = copyForm().grab().toImage();
    // The source pane ends at x = 8 + 256 = 264 and the target pane starts at 304, so (280, 300)
    // lies in the gap between them.
    EXPECT_EQ(shown.pixel(280, 300) & 0xFFFFFFu, 0xC0C0C0u);
    EXPECT_EQ(shown.pixel(630, 470) & 0xFFFFFFu, 0xC0C0C0u);
    // A pane shows its 128 x 128 bank at twice the size, so pane pixel 5 is bank pixel 5 / 2 = 2.
    // Both panes start on bank 0, hence the same expected colour.
    EXPECT_EQ(shown.pixel(8 + 5, 136 + 5) & 0xFFFFFFu, ScreenColour(Pixel(2, 2)));
    EXPECT_EQ(shown.pixel(304 + 5, 136 + 5) & 0xFFFFFFu, ScreenColour(Pixel(2, 2)));
    EXPECT_TRUE(HasColour(shown, QRect(copyUi().copyLabel->pos(), copyUi().copyLabel->size()), 0xFFFFFF));
    EXPECT_TRUE(HasColour(shown, QRect(copyUi().doNotPressLabel->pos(), copyUi().doNotPressLabel->size()), 0xFF0000));
    // The counterpart to the COPY check: it shows that white is particular to COPY and isn't found
    // in just any caption.
    EXPECT_FALSE(HasColour(shown, QRect(copyUi().mapLabel->pos(), copyUi().mapLabel->size()), 0xFFFFFF));
}

// White can only come from the grid here, because the fixture's palette gives each index a blue of
// 0x40. A white pixel therefore can't be a canvas pixel that happens to match.
TEST_F(BankCopyWindow, ActivationPaintsBothBanksWithTheGridAndMarksThem)
{
    // The bank numbers are written straight into the editor state, which repaints nothing. Leaving
    // and coming back makes the window read them again as it is shown.
    LeaveWithEdit();
    editor.overviewGrid = 0;  // the main window's grid settings do not matter here
    editor.bank = 2;
    editor.copyTargetBank = 5;
    EnterWithCopy();
    const QImage& left = copyUi().sourcePane->picture();
    const QImage& right = copyUi().targetPane->picture();
    // Banks are 128 pixels square, four to a row of the canvas. Bank 2 thus starts at (256, 0) and
    // bank 5 at (128, 128). The odd pane coordinates hit the second pixel of a doubled pair.
    EXPECT_EQ(left.pixel(2 * 10 + 1, 2 * 20 + 1) & 0xFFFFFFu, ScreenColour(Pixel(256 + 10, 20)));
    EXPECT_EQ(right.pixel(2 * 10 + 1, 2 * 20 + 1) & 0xFFFFFFu, ScreenColour(Pixel(128 + 10, 128 + 20)));
    // The solid grid line through the middle of the bank.
    for (int y : {0, 1, 2, 3, 100, 255}) EXPECT_EQ(left.pixel(128, y) & 0xFFFFFFu, 0xFFFFFFu) << y;
    // The first four positions are consecutive, so a dashed or dotted line would fail as well as a
    // missing one.
    for (int x : {0, 1, 2, 3, 100, 255}) EXPECT_EQ(right.pixel(x, 128) & 0xFFFFFFu, 0xFFFFFFu) << x;
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(SourceLabel(i)->fontColor(), i == 2 ? QColor(0, 128, 0) : QColor(0, 0, 0)) << i;
        EXPECT_EQ(TargetLabel(i)->fontColor(), i == 5 ? QColor(0, 128, 0) : QColor(0, 0, 0)) << i;
    }
}

// A click copies one 8 x 8 tile, which covers 16 x 16 pane pixels. The tile edge comes from adding
// 4 and dividing by 16: 100 gives 104 / 16 = 6, so bank pixel 48, while 108 gives 112 / 16 = 7, so
// 56.
TEST_F(BankCopyWindow, RightClickCopiesTheTileUnderThePointer)
{
    const struct {
        const char* what;
        int pane;
        QPoint at;
        Rect bankArea;
    } cases[] = {
        {"(100, 100)", 0, {100, 100}, {48, 48, 56, 56}},
        {"(108, 100): the last 4 pixels go to the next edge", 0, {108, 100}, {56, 48, 64, 56}},
        {"(0, 0) in the target pane", 1, {0, 0}, {0, 0, 8, 8}},
        {"(251, 251) in the target pane", 1, {251, 251}, {120, 120, 128, 128}},
    };
    // Different banks for the two panes show that a copy takes the bank of the pane that was
    // clicked. Both are changed without a repaint, so the copy must go by the editor's current
    // values and not by what the panes display.
    editor.bank = 6;
    editor.copyTargetBank = 1;
    for (const auto& c : cases) {
        copyPointer->click(Qt::RightButton, PanePoint(c.pane, c.at));
        const Rect& bank = editor.bankRects[c.pane == 0 ? 6u : 1u];
        EXPECT_TRUE(BlockHolds({bank.left + c.bankArea.left, bank.top + c.bankArea.top, bank.left + c.bankArea.right,
                                bank.top + c.bankArea.bottom}))
            << c.what;
        // A heldButton of -1 means that no gesture is running. A value left over here would make
        // the next press count as a second button.
        EXPECT_EQ(editor.heldButton, -1);
    }
}

// From 252 on, rounding reaches the bank's far edge: 252 + 4 = 256, and 256 / 16 = 16 is one past
// the last tile, 15. No tile is left to copy, and one such coordinate is enough, whether x or y.
TEST_F(BankCopyWindow, RightClickInTheLastFourPixelsEmptiesTheBlock)
{
    for (const QPoint at : {QPoint(252, 40), QPoint(40, 255), QPoint(255, 252)}) {
        // The block is filled first, so that finding it empty afterwards is the work of the second
        // click and not the state the fixture started with.
        copyPointer->click(Qt::RightButton, PanePoint(0, {40, 40}));
        ASSERT_NE(BankCopyBlock, nullptr);
        copyPointer->click(Qt::RightButton, PanePoint(0, at));
        EXPECT_EQ(BankCopyBlock, nullptr) << ::testing::PrintToString(at);
        const auto before = Canvas();
        copyPointer->click(Qt::LeftButton, PanePoint(1, {64, 64}));
        // Both panes are tried, with a click and with a drag across the whole pane, since either
        // could reach the paste code with no block.
        copyPointer->drag(Qt::LeftButton, PanePoint(0, {0, 0}), PanePoint(0, {255, 255}));
        EXPECT_TRUE(Canvas() == before) << "a paste of the empty block";
    }
}

// The release point is clamped to the pane and then rounded like the press, and the two corners
// may come in any order. For the first case x runs from 40, edge 16, back to 0, and y from 16 to
// 50 + 4 = 54, 54 / 16 = 3, edge 24. Where both ends round to the same edge, as y does in the
// third case, the area is still one tile high.
TEST_F(BankCopyWindow, RightDragLeavingThePaneIsClampedAtItsEdge)
{
    const struct {
        const char* what;
        QPoint press, release;
        Rect bankArea;
    } cases[] = {
        {"to the left", {40, 40}, {-30, 50}, {0, 16, 16, 24}},
        {"over the top", {40, 40}, {50, -300}, {16, 0, 24, 16}},
        {"to the right", {200, 40}, {300, 40}, {96, 16, 128, 24}},
        {"over the bottom", {40, 200}, {40, 1000}, {16, 96, 24, 128}},
        {"far right and down", {100, 100}, {900, 700}, {48, 48, 128, 128}},
    };
    editor.bank = 3;
    for (const auto& c : cases) {
        copyPointer->press(Qt::RightButton, PanePoint(0, c.press));
        // A stop halfway makes the pointer cross the pane's border during the drag, as a real one
        // would, instead of jumping straight to the release point.
        copyPointer->move(PanePoint(0, (c.press + c.release) / 2));
        copyPointer->move(PanePoint(0, c.release));
        copyPointer->release(Qt::RightButton, PanePoint(0, c.release));
        // Bank 3 starts at canvas x = 384, which turns the bank areas of the table into canvas
        // areas.
        EXPECT_TRUE(BlockHolds({384 + c.bankArea.left, c.bankArea.top, 384 + c.bankArea.right, c.bankArea.bottom}))
            << c.what;
    }
}

TEST_F(BankCopyWindow, PasteAtTheLastTileKeepsInsideTheBank)
{
    editor.copyTargetBank = 4;  // canvas (0, 128) .. (128, 256)
    // The release at 63 rounds to (63 + 4) / 16 = 4 tiles, so the block is 32 pixels square,
    // larger than the space left at the paste position below.
    copyPointer->drag(Qt::RightButton, PanePoint(0, {0, 0}), PanePoint(0, {63, 63}));
    ASSERT_TRUE(BlockHolds({0, 0, 32, 32}));
    const auto before = Canvas();
    copyPointer->click(Qt::LeftButton, PanePoint(1, {250, 250}));
    // Point 250 rounds to tile 15, bank pixel 120, so only 8 of the block's 32 columns and rows
    // fit. The rest must be cut off: past x = 128 it would run into bank 5, and past y = 256 out
    // of the bank altogether.
    EXPECT_TRUE(ChangedOnlyInside(before, {120, 248, 128, 256}));
    // The part that remains is the block's top left corner, which came from canvas (0, 0). The cut
    // drops the far columns and rows and does not shift the block back into the bank.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(120 + x, 248 + y), before[y * kCanvasSide + x]);
}

// A left drag pastes at the tiles it passes, and beyond an edge it goes on at the nearest tile
// that still lies in the bank. At the right edge that is tile 15, bank pixel 120, not the edge 128
// itself.
TEST_F(BankCopyWindow, LeftDragPastesAlongItsPathAndStopsAtTheEdges)
{
    editor.copyTargetBank = 7;  // canvas (384, 128) .. (512, 256)
    copyPointer->click(Qt::RightButton, PanePoint(0, {20, 20}));  // tile (8, 8)..(16, 16) of bank 0
    // A snapshot of the whole canvas, from which tilePasted reads the copied tile at (8, 8). It is
    // taken before the first paste, so it stays the reference for the cases that follow.
    const auto tile = Canvas();
    auto tilePasted = [&](int bx, int by) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (Pixel(384 + bx + x, 128 + by + y) != tile[(8 + y) * kCanvasSide + 8 + x]) return false;
        return true;
    };

    const struct {
        const char* what;
        QPoint from, to;
        std::vector<QPoint> tiles;  // bank coordinates of the tiles pasted
        Rect area;                  // where pixels may change, bank coordinates
    } cases[] = {
        {"along a row", {8, 40}, {72, 40}, {{0, 16}, {8, 16}, {16, 16}, {24, 16}, {32, 16}}, {0, 16, 40, 24}},
        {"past the left and top edges", {20, 20}, {-100, -60}, {{8, 8}, {0, 0}}, {0, 0, 16, 16}},
        {"past the right edge", {200, 100}, {400, 100}, {{96, 48}, {120, 48}}, {96, 48, 128, 56}},
        {"past the bottom edge", {100, 220}, {100, 600}, {{48, 104}, {48, 120}}, {48, 104, 56, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because the pastes of earlier cases stay on the canvas. The
        // areas of the cases don't overlap, so an old paste can't pass for a new one.
        const auto before = Canvas();
        copyPointer->drag(Qt::LeftButton, PanePoint(1, c.from), PanePoint(1, c.to), 8);
        for (const QPoint t : c.tiles) EXPECT_TRUE(tilePasted(t.x(), t.y())) << ::testing::PrintToString(t);
        // The listed tiles must be there. Tiles between them may be pasted too, depending on where
        // the moves land, and the area bounds them.
        EXPECT_TRUE(ChangedOnlyInside(before, {384 + c.area.left, 128 + c.area.top, 384 + c.area.right,
                                               128 + c.area.bottom}));
    }
}

// With one bank in both panes a paste also makes the source pane out of date. The pane being drawn
// in is updated during the gesture and the other one only on release.
TEST_F(BankCopyWindow, SameSourceAndTargetShowTheChangeInBothPanesAfterTheRelease)
{
    LeaveWithEdit();
    editor.bank = 3;
    editor.copyTargetBank = 3;
    EnterWithCopy();
    copyPointer->click(Qt::RightButton, PanePoint(0, {4, 4}));  // tile (0, 0) of bank 3
    const QRgb colour = ScreenColour(Pixel(384 + 1, 1));
    // Guards the checks below: were the two pixels the same colour beforehand, the source pane
    // would seem to show the paste before the release.
    ASSERT_NE(ScreenColour(Pixel(384 + 64 + 1, 64 + 1)), colour) << "pick another seed";
    const QPoint shownAt(128 + 3, 128 + 3);  // pane pixel of bank (65, 65)

    // Point 130 rounds to (130 + 4) / 16 = 8, so the tile lands at bank pixel 64 and covers the
    // pixel (65, 65) that is watched.
    copyPointer->press(Qt::LeftButton, PanePoint(1, {130, 130}));
    EXPECT_EQ(copyUi().targetPane->picture().pixel(shownAt) & 0xFFFFFFu, colour) << "the pasted pane at once";
    EXPECT_NE(copyUi().sourcePane->picture().pixel(shownAt) & 0xFFFFFFu, colour) << "the other pane on release";
    copyPointer->release(Qt::LeftButton, PanePoint(1, {130, 130}));
    EXPECT_EQ(copyUi().sourcePane->picture().pixel(shownAt) & 0xFFFFFFu, colour);
}

TEST_F(BankCopyWindow, EditLeavesTheMainWindowOnTheChosenBank)
{
    copyPointer->click(Qt::RightButton, AtCopy(TargetLabel(6)));
    copyPointer->click(Qt::MiddleButton, AtCopy(SourceLabel(4)));  // any button chooses
    EXPECT_EQ(editor.bank, 4);
    EXPECT_EQ(editor.copyTargetBank, 6);
    EXPECT_EQ(SourceLabel(4)->fontColor(), QColor(0, 128, 0));
    EXPECT_EQ(SourceLabel(0)->fontColor(), QColor(0, 0, 0));
    EXPECT_EQ(TargetLabel(6)->fontColor(), QColor(0, 128, 0));
    // Choosing a bank repaints its pane at once. Bank 4 is the first of the second row, at canvas
    // (0, 128), and pane pixel 3 is bank pixel 1.
    EXPECT_EQ(copyUi().sourcePane->picture().pixel(3, 3) & 0xFFFFFFu, ScreenColour(Pixel(1, 128 + 1)));

    // Moved to a place of its own, so that the main window can only be found there by having taken
    // over this window's position.
    copyForm().move(150, 95);
    LeaveWithEdit();
    EXPECT_EQ(form().pos(), QPoint(150, 95));
    EXPECT_EQ(ui().bankLabel4->fontColor(), QColor(0, 128, 0));
    EXPECT_EQ(ui().bankLabel0->fontColor(), QColor(0, 0, 0));
    EXPECT_EQ(WindowPixel({8 + 3, 136 + 3}), ScreenColour(Pixel(1, 128 + 1))) << "the overview pane shows bank 4";
}

// The button that starts a gesture owns it until that same button is released. A second one may
// neither start its own action nor end the first.
TEST_F(BankCopyWindow, ASecondButtonDuringAGestureIsIgnored)
{
    editor.copyTargetBank = 1;
    const struct {
        Qt::MouseButton first, second;
    } cases[] = {
        {Qt::LeftButton, Qt::RightButton},
        {Qt::LeftButton, Qt::MiddleButton},
        {Qt::RightButton, Qt::LeftButton},
        {Qt::MiddleButton, Qt::LeftButton},
        {Qt::MiddleButton, Qt::RightButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        // Fills the block directly, without a mouse gesture, so each round starts with the same
        // known tile whatever the previous one copied.
        CopyRectToBlock(16, 16, 24, 24);
        const auto before = Canvas();
        // The size is the block's header followed by the 8 x 8 = 64 pixels of one tile.
        const std::vector<std::uint8_t> block(BankCopyBlock.get(), BankCopyBlock.get() + 8 + 64);
        copyPointer->press(c.first, PanePoint(1, {8, 8}));
        const int held = editor.heldButton;
        const auto afterFirst = Canvas();
        // Point (100, 100) rounds to bank pixel (48, 48), a tile that the first gesture never
        // touches. A paste by the second button would show up there.
        copyPointer->press(c.second, PanePoint(1, {100, 100}));
        copyPointer->move(PanePoint(1, {120, 100}));  // the first button's gesture goes on
        copyPointer->release(c.second, PanePoint(1, {120, 100}));
        // Compared with the value read after the first press, so the test doesn't depend on how
        // the buttons are numbered.
        EXPECT_EQ(editor.heldButton, held);
        ASSERT_NE(BankCopyBlock, nullptr);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), BankCopyBlock.get())) << "the block is as it was";
        if (c.first == Qt::LeftButton) {
            // Two tiles may change: the one under the press and the one under the move, where 120
            // gives 124 / 16 = 7, bank pixel 56, and 100 gives bank pixel 48. Bank 1 starts at
            // canvas x = 128.
            EXPECT_TRUE(ChangedOnlyInside(before, {128 + 0, 0, 128 + 8, 8}, {128 + 56, 48, 128 + 64, 56}));
        } else {
            EXPECT_TRUE(Canvas() == afterFirst) << "nothing pasted";
        }
        copyPointer->release(c.first, PanePoint(1, {120, 100}));
        EXPECT_EQ(editor.heldButton, -1);
        // The copy spans from the first press to the last point, (0, 0) to (56, 48). Had the
        // second press moved the starting corner, the area would begin at (48, 48).
        if (c.first == Qt::RightButton) {
            EXPECT_TRUE(BlockHolds({128 + 0, 0, 128 + 56, 48})) << "the right drag copies on its own release";
        }
    }
}

// A middle drag only measures. It draws the exact rectangle and the one rounded to tiles, and must
// leave both the block and the canvas as they were.
TEST_F(BankCopyWindow, MiddleDragDrawsBothFramesAndCopiesNothing)
{
    copyPointer->click(Qt::RightButton, PanePoint(0, {36, 36}));
    const std::vector<std::uint8_t> block(BankCopyBlock.get(), BankCopyBlock.get() + 8 + 64);
    const auto before = Canvas();
    copyPointer->press(Qt::MiddleButton, PanePoint(1, {40, 40}));
    copyPointer->move(PanePoint(1, {90, 70}));
    // This refers to the pane's live picture, so the check after the release sees the repainted
    // pane and not a copy from during the drag.
    const QImage& pane = copyUi().targetPane->picture();
    // The snapped frame (32, 32)..(80, 64) in red, the raw one (40, 40)..(90, 70) in white.
    for (const QPoint red : {QPoint(32, 50), QPoint(79, 50), QPoint(50, 32), QPoint(50, 63), QPoint(32, 32)})
        EXPECT_EQ(pane.pixel(red) & 0xFFFFFFu, 0xFF0000u) << ::testing::PrintToString(red);
    // The last column and row of the raw frame are 89 and 69, one less than the pointer's 90 and
    // 70, as the far edges are not part of the rectangle.
    for (const QPoint white : {QPoint(40, 55), QPoint(89, 55), QPoint(60, 40), QPoint(60, 69), QPoint(89, 69)})
        EXPECT_EQ(pane.pixel(white) & 0xFFFFFFu, 0xFFFFFFu) << ::testing::PrintToString(white);
    EXPECT_NE(pane.pixel(90, 55) & 0xFFFFFFu, 0xFFFFFFu) << "the raw frame's right edge is exclusive";

    copyPointer->release(Qt::MiddleButton, PanePoint(1, {90, 70}));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), BankCopyBlock.get()));
    EXPECT_TRUE(Canvas() == before);
    EXPECT_NE(pane.pixel(32, 50) & 0xFFFFFFu, 0xFF0000u) << "the release repaints the pane";
}

TEST_F(BankCopyWindow, RightDragShowsTheSnappedFrameFromThePress)
{
    copyPointer->press(Qt::RightButton, PanePoint(0, {100, 100}));
    const QImage& pane = copyUi().sourcePane->picture();
    // A press alone shows the one tile it would copy.
    EXPECT_EQ(pane.pixel(96, 104) & 0xFFFFFFu, 0xFF0000u);
    // The press at 100 rounds to pane pixel 96, and a tile is 16 pane pixels wide, so the frame's
    // last column is 96 + 16 - 1 = 111.
    EXPECT_EQ(pane.pixel(111, 104) & 0xFFFFFFu, 0xFF0000u);
    copyPointer->move(PanePoint(0, {-50, 140}));  // the frame follows off the pane
    // The pressed edge 96 stays fixed while x is clamped to 0 and y = 140 rounds to 144. The frame
    // now spans (0, 96) to (96, 144), with its last row at 143.
    EXPECT_EQ(pane.pixel(50, 96) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(pane.pixel(50, 143) & 0xFFFFFFu, 0xFF0000u);
    copyPointer->release(Qt::RightButton, PanePoint(0, {-50, 140}));
    // The same frame in bank pixels, each edge halved: what the red frame shows is what the
    // release copies.
    EXPECT_TRUE(BlockHolds({0, 48, 48, 72}));
}

TEST_F(BankCopyWindow, CloseRequestGoesBackToTheMainWindowLikeEdit)
{
    copyForm().move(140, 70);
    // The window will go away before this button is released, so no release event can be counted
    // on to end the gesture.
    copyPointer->press(Qt::LeftButton, PanePoint(1, {8, 8}));  // a gesture in progress
    copyForm().windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(copyForm().isVisible());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().pos(), QPoint(140, 70));
    EXPECT_EQ(editor.heldButton, -1) << "the gesture ends with the window";
    // The window was left by closing, not through LeaveWithEdit, so the old pointer driver has to
    // be dropped here. EnterWithCopy makes a new one.
    copyPointer.reset();

    // The window comes back whole, with its block.
    EnterWithCopy();
    copyPointer->click(Qt::RightButton, PanePoint(0, {20, 20}));
    EXPECT_TRUE(BlockHolds({8, 8, 16, 16}));
    LeaveWithEdit();
    EnterWithCopy();
    editor.copyTargetBank = 2;
    copyPointer->click(Qt::LeftButton, PanePoint(1, {0, 0}));
    // The block was copied from tile (8, 8) of bank 0 before the window was left and entered
    // again, and bank 2 starts at canvas x = 256.
    EXPECT_EQ(Pixel(256 + 3, 3), Pixel(8 + 3, 8 + 3)) << "the block survives leaving the window";

    // A close request on the hidden window is no request of the user's.
    LeaveWithEdit();
    // The event is sent straight to the widget because the window is already hidden. It must be
    // accepted as an ordinary close, without the return to the main window that a visible one
    // causes.
    QCloseEvent hiddenClose;
    QCoreApplication::sendEvent(&copyForm(), &hiddenClose);
    EXPECT_TRUE(hiddenClose.isAccepted());
    EXPECT_TRUE(form().isVisible());
}

// The main window's UNDO knows only what was drawn there. A paste adds no entry to it, and UNDO
// restores the logged pixels even where a paste has since written over them.
TEST_F(BankCopyWindow, CopiesAndPastesRecordNothingForUndo)
{
    LeaveWithEdit();
    // A DOT in the main window, then a paste over the same pixel here.
    Pixel(0, 0) = 77;
    pointer->click(Qt::LeftButton, {304 + 4, 136 + 4});
    const std::uint8_t drawn = Pixel(0, 0);
    const int undoCount = editor.undoCount;
    // Without a logged DOT, an unchanged count and the UNDO click further down would prove
    // nothing.
    ASSERT_GT(undoCount, 0);
    EnterWithCopy();
    editor.copyTargetBank = 0;
    copyPointer->click(Qt::RightButton, PanePoint(0, {40, 40}));
    // The drag covers the tiles from x = 0 to (60 + 4) / 16 = 4, bank pixel 32. It thus overwrites
    // the DOT's pixel and also pastes at x = 24, a tile checked after the UNDO.
    copyPointer->drag(Qt::LeftButton, PanePoint(1, {0, 0}), PanePoint(1, {60, 0}));
    EXPECT_EQ(editor.undoCount, undoCount);
    const std::uint8_t pasted = Pixel(0, 0);
    ASSERT_NE(pasted, drawn) << "pick another seed";
    LeaveWithEdit();
    pointer->click(Qt::LeftButton, At(ui().undoLabel));  // UNDO
    EXPECT_EQ(Pixel(0, 0), 77) << "UNDO writes back what the DOT logged";
    // The tile at (24, 0) is a copy of the one at (16, 16). The DOT never touched it, so UNDO has
    // nothing to write there.
    EXPECT_EQ(Pixel(24 + 3, 3), Pixel(16 + 3, 16 + 3)) << "and leaves the pastes alone";
}

}  // namespace

namespace {

// Each paste gesture is one step, also when another follows at once: the keys
// take back one gesture at a time and bring them again in order.
TEST_F(BankCopyWindow, CtrlZTakesBackAPasteGestureAndCtrlYBringsItAgain)
{
    // Starts from an empty history, so the two key presses below can only meet the two gestures of
    // this test.
    ResetHistory();
    editor.copyTargetBank = 2;
    auto canvas = [] { return std::vector<std::uint8_t>(editor.canvas, editor.canvas + kCanvasBytes); };
    // What the target pane shows at pane point (5, 5): bank pixel (2, 2).
    auto shown = [&] { return copyUi().targetPane->picture().pixel(5, 5) & 0xFFFFFFu; };
    // Works out the screen colour from the fixture's palette formula. Index 10, for example, has
    // red 10, green 245 and blue 0x40, which gives 0x0AF540.
    auto colour = [](std::uint8_t index) { return QRgb(index << 16 | (255 - index) << 8 | 0x40); };
    const Rect& target = editor.bankRects[2];
    const auto before = canvas();

    copyPointer->click(Qt::RightButton, PanePoint(0, {40, 40}));
    // One left drag pastes at four tiles: one step.
    copyPointer->drag(Qt::LeftButton, PanePoint(1, {4, 4}), PanePoint(1, {60, 4}), 16);
    const auto pasted = canvas();
    ASSERT_FALSE(pasted == before);
    // Another tile copied and pasted down the pane.
    copyPointer->click(Qt::RightButton, PanePoint(0, {100, 8}));
    // This gesture runs down from bank row 48, clear of the first one's tiles in rows 0 to 8. Each
    // step therefore has pixels of its own to take back.
    copyPointer->drag(Qt::LeftButton, PanePoint(1, {4, 100}), PanePoint(1, {4, 140}), 16);
    const auto pastedAgain = canvas();
    // If the second gesture had changed nothing, taking it back could not be told from doing
    // nothing.
    ASSERT_FALSE(pastedAgain == pasted);

    // Key presses reach the window only while it is active, so it is activated and waited for each
    // time. The lambda returns nothing because ASSERT_TRUE needs a void function.
    auto key = [&](Qt::KeyboardModifiers modifiers, Qt::Key k) {
        copyForm().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&copyForm()));
        QTest::keyClick(&copyForm(), k, modifiers);
    };
    key(Qt::ControlModifier, Qt::Key_Z);
    EXPECT_TRUE(canvas() == pasted) << "the second gesture alone is taken back";
    key(Qt::ControlModifier, Qt::Key_Z);
    EXPECT_TRUE(canvas() == before);
    // Checks the picture as well as the canvas: bank pixel (2, 2) lies in the first gesture's
    // first tile, so a pane that was not repainted would still show the paste.
    EXPECT_EQ(shown(), colour(CanvasPixel(editor.canvas, target.left + 2, target.top + 2)));
    key(Qt::ControlModifier, Qt::Key_Y);
    EXPECT_TRUE(canvas() == pasted);
    EXPECT_EQ(shown(), colour(CanvasPixel(editor.canvas, target.left + 2, target.top + 2)));
    key(Qt::ControlModifier, Qt::Key_Y);
    // The steps come back in the order they were made, so the second Ctrl+Y ends at the canvas as
    // it was after both gestures.
    EXPECT_TRUE(canvas() == pastedAgain);
}

}  // namespace
