// The pointer over the panes of the real main window: mapping, read-outs,
// the view drag, the selection and the colour pick.
#include "EditingWindowFixture.h"

#include <QLabel>
#include <QSlider>

namespace {

using PointerHandling = EditingWindow;

// A press in the overview centres the view on the pressed bank pixel and then pushes it back
// inside the 128 by 128 bank. At x4 the view is 32 pixels wide, so a press at (3, 120) asks for
// left -13 and top 104, which become 0 and 96. At x1 the view is the whole bank, and no press can
// move it.
TEST_F(PointerHandling, OverviewPressAndDragCentreTheViewInsideTheBank)
{
    const struct {
        QWidget* zoomLabel;
        QPoint pressed;  // bank pixel
        Rect view;
    } cases[] = {
        {ui().zoom4Label, {3, 120}, {0, 96, 32, 128}},   // x4
        {ui().zoom4Label, {64, 64}, {48, 48, 80, 80}},
        {ui().zoom2Label, {100, 10}, {64, 0, 128, 64}},  // x2
        {ui().zoom1Label, {5, 70}, {0, 0, 128, 128}},    // x1
    };
    for (const auto& c : cases) {
        Click(c.zoomLabel);
        pointer->click(Qt::LeftButton, Overview(c.pressed.x(), c.pressed.y()));
        EXPECT_EQ(editor.view, c.view) << ::testing::PrintToString(c.pressed);
        // The same press also resets the selection to the whole new view, so no region from the
        // old view stays behind.
        EXPECT_EQ(editor.region, c.view) << ::testing::PrintToString(c.pressed);
    }
    // The view follows the pointer while the button is held.
    Click(ui().zoom4Label);
    // This press puts the view at the bottom left, so the centred view expected below can only
    // come from the move.
    pointer->press(Qt::LeftButton, Overview(3, 120));
    pointer->move(Overview(64, 64));
    EXPECT_EQ(editor.view, (Rect{48, 48, 80, 80}));
    pointer->release(Qt::LeftButton, Overview(64, 64));
}

TEST_F(PointerHandling, PressesOnPlainControlsNeverReachTheFormsHandlers)
{
    // Labels without handlers, the preview box and the tool panels' captions
    // and backgrounds: a press there dragged into the overview pane neither
    // holds a button for the form nor moves the view or drops the region.
    const struct {
        QWidget* control;
        QPoint at;
        QWidget* showsPanel;  // tool label that opens the control's panel
    } cases[] = {
        {ui().xCaption, {2, 2}, nullptr},  {ui().yCaption, {2, 2}, nullptr},   {ui().pointerX, {2, 2}, nullptr},
        {ui().pointerY, {2, 2}, nullptr},    {ui().pixelValue, {2, 2}, nullptr},    {ui().redValue, {2, 2}, nullptr},
        {ui().greenValue, {2, 2}, nullptr},    {ui().blueValue, {2, 2}, nullptr},     {ui().redCaption, {4, 8}, nullptr},
        {ui().blueCaption, {4, 8}, nullptr}, {ui().editLabel, {2, 2}, nullptr},     {ui().setLabel, {2, 2}, nullptr},
        {ui().previewBox, {60, 60}, nullptr}, {ui().shiftPanelTitle, {2, 2}, ui().shiftTool}, {ui().shiftPanel, {5, 44}, ui().shiftTool},
        {ui().flipPanelTitle, {2, 2}, ui().flipTool}, {ui().flipPanel, {200, 4}, ui().flipTool},
    };
    // The region differs from the view {0, 0, 32, 32}, so a handler that reset it to the view
    // would be noticed.
    const Rect region{2, 3, 10, 12};
    for (const auto& c : cases) {
        const std::string name = c.control->objectName().toStdString();
        if (c.showsPanel) Click(c.showsPanel);
        // Set only after the panel has been opened, so the comparison below does not depend on
        // what that click does to the region.
        editor.region = region;
        const QPoint at = c.control->mapTo(&form(), c.at);
        // Guards the table itself: if another widget covered the point, the press would go there
        // and the case would say nothing about this control.
        ASSERT_EQ(form().childAt(at), c.control) << name;
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            pointer->press(button, at);
            EXPECT_EQ(editor.buttons, 0) << name;
            // The move and the release both land in the overview, where a button that the form
            // took for held would drag the view.
            pointer->move(Overview(100, 100));
            pointer->release(button, Overview(100, 100));
            EXPECT_EQ(editor.view, (Rect{0, 0, 32, 32})) << name;
            EXPECT_EQ(editor.region, region) << name;
        }
        // The panel is closed with its own end button, so that each case starts with both panels
        // hidden.
        if (c.showsPanel) Click(c.showsPanel == ui().shiftTool ? ui().shiftEndButton : ui().flipEndButton);
        EXPECT_FALSE(ui().shiftPanel->isVisible() || ui().flipPanel->isVisible()) << name;
    }
}

TEST_F(PointerHandling, ReadoutsShowBankCoordinatesAndTheValueUnderThePointer)
{
    Click(ui().bankLabel5);
    // At x4 the press at (127, 0) asks for left 127 - 16 = 111, which is held at 96. Cell 31 of
    // the zoom pane is then bank column 96 + 31 = 127, shown as 7F.
    pointer->click(Qt::LeftButton, Overview(127, 0));
    ASSERT_EQ(editor.view, (Rect{96, 0, 128, 32}));
    // Bank 5 starts at canvas (128, 128), so these two pixels are the bank's columns 127 and 126
    // in row 0. The read-outs give the position within the bank, not within the canvas.
    Pixel(128 + 127, 128 + 0) = 0xAB;
    Pixel(128 + 126, 128 + 0) = 0x0C;

    pointer->move(Cell(31, 0));
    EXPECT_EQ(ui().pointerX->text(), QStringLiteral("7F"));
    EXPECT_EQ(ui().pointerY->text(), QStringLiteral("00"));
    EXPECT_EQ(ui().pixelValue->text(), QStringLiteral("AB"));

    // While a button is held the colour read-out keeps its text.
    Click(ui().elasticTool);  // ELASTIC: a drag only selects
    pointer->press(Qt::LeftButton, Cell(31, 0));
    pointer->move(Cell(30, 0));
    EXPECT_EQ(ui().pointerX->text(), QStringLiteral("7E"));
    EXPECT_EQ(ui().pixelValue->text(), QStringLiteral("AB"));
    pointer->release(Qt::LeftButton, Cell(30, 0));
    // The value is checked after a further move to the same point with no button held, not
    // straight after the release.
    pointer->move(Cell(30, 0));
    EXPECT_EQ(ui().pixelValue->text(), QStringLiteral("0C"));

    // The zoom pane starts at x = 304, so this point is one pixel to its left, level with its
    // rows.
    pointer->move({303, 140});
    for (QLabel* readout : {ui().pointerX, ui().pointerY, static_cast<QLabel*>(ui().pixelValue)})
        EXPECT_EQ(readout->text(), QStringLiteral("--")) << readout->objectName().toStdString();
}

// Integer division rounds towards zero, so at 8 window pixels per cell an offset of -7 gives cell
// 0 and only -8 gives cell -1. Drawing follows that mapping, while the coordinate read-outs treat
// each point outside the pane as outside.
TEST_F(PointerHandling, APointerLessThanOneCellOutsideThePaneStillMapsToTheFirstColumnOrRow)
{
    Click(ui().dotTool);
    ChooseColour(0, 1);
    for (QWidget* zoomLabel : {ui().zoom1Label, ui().zoom2Label, ui().zoom4Label}) {
        Click(zoomLabel);
        // Window pixels per cell: the pane is 256 pixels wide, so this is 2, 4 and 8 for views of
        // 128, 64 and 32 cells.
        const int s = Scale();
        // The last round, with off equal to s, is a full cell outside and must leave the target
        // cell unpainted.
        for (int off = 1; off <= s; ++off) {
            const bool mapsInside = off < s;
            const struct {
                QPoint pressed, outside;
                int vx, vy;  // the cell that only the truncated mapping reaches
            } strokes[] = {
                {Cell(0, 2), {304 - off, Cell(0, 6).y()}, 0, 6},
                {Cell(2, 0), {Cell(6, 0).x(), 136 - off}, 6, 0},
            };
            for (const auto& stroke : strokes) {
                // Cleared before every stroke, because the stroke one pixel nearer the pane has
                // already painted the same target cell.
                std::fill(editor.canvas, editor.canvas + kCanvasBytes, 0);
                pointer->press(Qt::LeftButton, stroke.pressed);
                pointer->move(stroke.outside);
                EXPECT_EQ(ui().pointerX->text(), QStringLiteral("--"));
                EXPECT_EQ(ui().pointerY->text(), QStringLiteral("--"));
                pointer->release(Qt::LeftButton, stroke.outside);
                EXPECT_EQ(CellPixel(stroke.vx, stroke.vy), mapsInside ? 1 : 0)
                    << "scale " << s << ", " << off << " pixels out at " << ::testing::PrintToString(stroke.outside);
            }
        }
    }
}

TEST_F(PointerHandling, SelectionIsClampedToTheViewAndFramedInWhite)
{
    Click(ui().elasticTool);
    pointer->click(Qt::LeftButton, Overview(40, 50));
    ASSERT_EQ(editor.view, (Rect{24, 34, 56, 66}));
    const struct {
        QPoint from, to;
        // Left and top are inclusive, right and bottom exclusive. The cell with the larger
        // coordinate is therefore not part of the region: columns 2 to 5 select three columns, and
        // a click without movement selects the empty region {4, 4, 4, 4}. The corners come out
        // ordered whichever way the drag runs.
        Rect region;  // in view cells
    } cases[] = {
        {Cell(2, 3), {304 + 256 + 40, Cell(0, 7).y()}, {2, 3, 32, 7}},
        {Cell(2, 3), {Cell(5, 0).x(), 136 + 256 + 30}, {2, 3, 5, 32}},
        {Cell(2, 3), {200, Cell(0, 9).y()}, {0, 3, 2, 9}},
        {Cell(2, 3), {Cell(9, 0).x(), 60}, {2, 0, 9, 3}},
        {Cell(2, 3), Cell(5, 6), {2, 3, 5, 6}},
        {Cell(5, 6), Cell(2, 3), {2, 3, 5, 6}},
        {Cell(4, 4), Cell(4, 4), {4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        Drag(Qt::LeftButton, c.from, c.to);
        // The view starts at (24, 34), so the drag between cells (2, 3) and (5, 6) must give the
        // bank region {26, 37, 29, 40}.
        EXPECT_EQ(editor.region, (Rect{24 + c.region.left, 34 + c.region.top, 24 + c.region.right, 34 + c.region.bottom}))
            << ::testing::PrintToString(c.from) << " to " << ::testing::PrintToString(c.to);
    }
    // Selecting changes no pixels and must not use up an undo step.
    EXPECT_EQ(editor.undoCount, 0);

    // The frame runs along the top-left corners of the anchor and pointer cells.
    pointer->press(Qt::LeftButton, Cell(5, 6));
    pointer->move(Cell(2, 3));
    // Cells are 8 pixels wide here. Columns 2 and 5 start at 16 and 40, rows 3 and 6 at 24 and 48,
    // so the frame's sides lie at 16 and 39 and its top and bottom at 24 and 47.
    for (const QPoint on : {QPoint{304 + 16, 136 + 30}, QPoint{304 + 39, 136 + 30}, QPoint{304 + 30, 136 + 24},
                            QPoint{304 + 30, 136 + 47}})
        EXPECT_EQ(WindowPixel(on), 0xFFFFFFu) << ::testing::PrintToString(on);
    // A point well within the frame stays unpainted: the selection is an outline, not a filled
    // block.
    EXPECT_NE(WindowPixel({304 + 30, 136 + 30}), 0xFFFFFFu);
    pointer->release(Qt::LeftButton, Cell(2, 3));
    EXPECT_NE(WindowPixel({304 + 16, 136 + 30}), 0xFFFFFFu) << "the release repaints the pane";
}

TEST_F(PointerHandling, PreviewsArePaintedOverARestoredPaneAndTheCanvasWaitsForTheRelease)
{
    ChooseColour(0, 1);
    const QRgb red = ScreenColour(1);
    const struct {
        QWidget* tool;
        // Each cell is on the tool's shape for this drag but not on the one drawn to (10, 20),
        // straight below the anchor. That is what lets one cell show both that a preview appears
        // and that it is removed.
        QPoint shown;  // a cell of the shape from (10, 10) to (20, 12)
    } cases[] = {
        {ui().lineTool, {20, 12}},
        {ui().boxTool, {19, 11}},
        {ui().circleTool, {20, 10}},
    };
    for (const auto& c : cases) {
        const std::string name = c.tool->objectName().toStdString();
        Click(c.tool);
        const auto before = Canvas();
        pointer->press(Qt::LeftButton, Cell(10, 10));
        pointer->move(Cell(20, 12));
        EXPECT_EQ(WindowPixel(Cell(c.shown.x(), c.shown.y())), red) << name;
        pointer->move(Cell(10, 20));
        EXPECT_NE(WindowPixel(Cell(c.shown.x(), c.shown.y())), red) << name << ": the old preview is gone";
        EXPECT_TRUE(Canvas() == before) << name;
        // The release comes at (20, 12) without a move back to it, so the final shape must be
        // taken from the release point and not from the last preview.
        pointer->release(Qt::LeftButton, Cell(20, 12));
        EXPECT_EQ(CellPixel(c.shown.x(), c.shown.y()), 1) << name;
        // Takes the shape off the canvas again, so it cannot cover a cell that the next tool's
        // case checks.
        Click(ui().undoLabel);
    }
}

TEST_F(PointerHandling, MiddleButtonOnlyRunsTheMoveHandling)
{
    ChooseColour(0, 1);
    Click(ui().lineTool);
    pointer->press(Qt::LeftButton, Cell(1, 1));
    // The middle press updates the read-out and the preview as a move to (5, 1) would, but it is
    // not added to the held buttons and does not disturb the line in progress.
    pointer->press(Qt::MiddleButton, Cell(5, 1));
    EXPECT_EQ(ui().pointerX->text(), QStringLiteral("05"));
    EXPECT_EQ(WindowPixel(Cell(4, 1)), ScreenColour(1)) << "the held left button's preview follows";
    EXPECT_EQ(editor.buttons, 1);
    // Had this release been handled as a move, the read-out would now be 09. The line must also
    // stay uncommitted until the left button comes up.
    pointer->release(Qt::MiddleButton, Cell(9, 9));
    EXPECT_EQ(ui().pointerX->text(), QStringLiteral("05"));
    EXPECT_EQ(editor.operation, Operation::Line);
    EXPECT_EQ(CellPixel(4, 1), 0);
    pointer->release(Qt::LeftButton, Cell(5, 1));
    EXPECT_EQ(CellPixel(4, 1), 1);
}

TEST_F(PointerHandling, RightClickOnOnePixelPicksItsColour)
{
    CellPixel(4, 4) = 0x5A;
    // The neighbour has another value, so a pick from the wrong cell would not pass for the right
    // one.
    CellPixel(5, 4) = 0x33;
    const struct {
        QWidget* tool;
        QPoint pressed, released;
        bool picks;
    } cases[] = {
        {ui().dotTool, Cell(4, 4), Cell(4, 4), true},
        {ui().dotTool, Cell(4, 4) + QPoint(-3, 3), Cell(4, 4) + QPoint(2, -3), true},  // one canvas pixel
        {ui().dotTool, Cell(4, 4), Cell(5, 4), false},
        {ui().circleTool, Cell(4, 4), Cell(4, 4), true},
        {ui().copyTool, Cell(4, 4), Cell(4, 4), false},  // COPY picks no colour
    };
    for (const auto& c : cases) {
        // Back to block 0, colour 0 before each case, so that a pick made by an earlier case
        // cannot pass for this one's.
        ChooseColour(0, 0);
        Click(c.tool);
        pointer->press(Qt::RightButton, c.pressed);
        pointer->release(Qt::RightButton, c.released);
        // The picked value splits into its block and the colour within it: 0x5A gives base 0x50
        // and index 10.
        EXPECT_EQ(editor.paletteBase, c.picks ? 0x50 : 0) << c.tool->objectName().toStdString();
        EXPECT_EQ(editor.colorIndex, c.picks ? 10 : 0) << c.tool->objectName().toStdString();
        EXPECT_EQ(ui().paletteBlock5->backColor(), c.picks ? QColor(255, 255, 255) : QColor(192, 192, 192));
        // The pick's temporary state must be gone after the release, whether or not a colour was
        // picked.
        EXPECT_EQ(editor.pickPixel, nullptr);
        EXPECT_EQ(editor.blinkIndex, -1);
    }
    // Relies on the COPY case being the last in the table, since the operation is read after the
    // loop.
    EXPECT_EQ(editor.operation, Operation::Copy) << "a right click with COPY starts a COPY";
}

TEST_F(PointerHandling, PickFollowsWithTheBlockLabelsAndSliders)
{
    CellPixel(4, 4) = 0x5A;  // the default palette makes it pure green
    pointer->click(Qt::RightButton, Cell(4, 4));
    EXPECT_EQ(mainWindowParts.trackBars[0]->value(), 0);
    EXPECT_EQ(mainWindowParts.trackBars[1]->value(), 255);
    EXPECT_EQ(mainWindowParts.trackBars[2]->value(), 0);
    // Block 0 was the chosen one before the pick and must lose its highlight.
    EXPECT_EQ(ui().paletteBlock0->backColor(), QColor(192, 192, 192));
}

// A right click with COPY starts a COPY that the next left release finishes,
// also when the left press was outside the zoom pane. The anchor cell is then
// left over from an earlier press, here at another zoom, and is held inside
// the view like the release point, so the region and the grab stay in the bank.
TEST_F(PointerHandling, ACopyFinishedWithoutAPressInTheZoomPaneStaysInTheView)
{
    Click(ui().zoom1Label);
    Click(ui().elasticTool);
    // Leaves the anchor at cell (120, 100), which exists at x1 but lies far outside the 32 by 32
    // cells shown at x4.
    pointer->click(Qt::LeftButton, Cell(120, 100));
    Click(ui().zoom4Label);
    ASSERT_EQ(editor.view, (Rect{48, 48, 80, 80}));
    Click(ui().copyTool);
    pointer->click(Qt::RightButton, Cell(3, 3));
    ASSERT_EQ(editor.operation, Operation::Copy);

    Drag(Qt::LeftButton, Overview(10, 10), Cell(12, 6));
    EXPECT_EQ(editor.view, (Rect{48, 48, 80, 80})) << "no view drag while COPY is in progress";
    // The stale anchor is held at cell (32, 32), and the release is at cell (12, 6). With the view
    // starting at (48, 48) the corners are 48 + 12 = 60, 48 + 6 = 54 and 48 + 32 = 80 twice.
    EXPECT_EQ(editor.region, (Rect{60, 54, 80, 80}));
    EXPECT_EQ(editor.operation, Operation::None);

    for (int i = 0; i < 512 * 256; ++i) Pixel(i % 512, i / 512) = static_cast<std::uint8_t>(i * 7);
    const auto before = Canvas();
    Click(ui().flipTool);
    Click(ui().flipTopBottomButton);
    const auto after = Canvas();
    // Top to bottom inside the region (bank 0, so canvas coordinates), nothing outside.
    for (int y = 0; y < kCanvasSide; ++y) {
        for (int x = 0; x < kCanvasSide; ++x) {
            const auto i = static_cast<std::size_t>(y * kCanvasSide + x);
            const bool inside = Rect{60, 54, 80, 80}.contains(x, y);
            // The bottom edge 80 is exclusive, so the region's rows are 54 to 79 and row y is
            // compared with row 54 + 79 - y: 54 with 79, 55 with 78.
            const auto from = inside ? static_cast<std::size_t>((54 + 79 - y) * kCanvasSide + x) : i;
            ASSERT_EQ(after[i], before[from]) << x << "," << y;
        }
    }
}

}  // namespace
