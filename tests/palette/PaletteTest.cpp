/*
 * Drives the palette column of the main window with simulated presses, slider moves, keys and a
 * wheel turn, then checks the editor state, ColorTable and the painted pixels against one another.
 * The fixture starts the window, and its helpers turn a strip row or block number into a click and
 * read back the readouts and strip cells. Table entries hold red in the low byte and blue in the
 * third, while pixels are read as 0xRRGGBB, so expected values appear in both orders. The blink
 * tests call the tick by hand instead of waiting for the timer.
 */
#include "MainWindowFixture.h"
#include "palette/Palette.h"
#include "platform/TrackBarStyle.h"
#include "views/MainWindowParts.h"

#include <QSlider>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

namespace {

// Both are window coordinates. In the zoom pane the offsets (4, 4) and (12, 4) fall on canvas
// pixels 0 and 1 of the top row, which is why the tests set those through CanvasPixel.
constexpr QPoint kStrip{584, 136};
constexpr QPoint kZoomPane{304, 136};

class PaletteColumn : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        // Stopped after Start(), so that no preview tick runs between the steps of a test.
        form().previewTimer.stop();
    }

    void PressStrip(Qt::MouseButton button, int y) { pointer->click(button, kStrip + QPoint(8, y)); }
    void PressBlock(int block) { pointer->click(Qt::LeftButton, At(mainWindowParts.blockLabels[static_cast<std::size_t>(block)], {1, 2})); }

    QString Readouts() { return ui().redValue->text() + " " + ui().greenValue->text() + " " + ui().blueValue->text(); }
    // Samples the middle of the cell, row 56 for cell 3, and masks off alpha so that the result
    // compares with a plain 0xRRGGBB.
    QRgb StripCell(int i) { return ui().paletteStrip->picture().pixel(8, 16 * i + 8) & 0xFFFFFF; }
};

TEST_F(PaletteColumn, BlockLabelMovesTheSelectionToTheSamePlaceInTheBlock)
{
    // paletteBase is the first entry of the block and colorIndex the place within it: block 10
    // starts at 160, so place 3 is entry 163. Row 3 * 16 + 5 = 53 lies in cell 3.
    ColorTable[163] = 0x00112233;
    PressStrip(Qt::LeftButton, 3 * 16 + 5);
    EXPECT_EQ(editor.colorIndex, 3);
    PressBlock(10);  // "A"
    EXPECT_EQ(editor.paletteBase, 160);
    EXPECT_EQ(editor.colorIndex, 3);
    EXPECT_EQ(ui().redSlider->value(), 0x33);
    EXPECT_EQ(ui().greenSlider->value(), 0x22);
    EXPECT_EQ(ui().blueSlider->value(), 0x11);
    EXPECT_EQ(Readouts(), QStringLiteral("33 22 11"));
    EXPECT_EQ(StripCell(3), 0x332211u);
    EXPECT_EQ(ui().paletteBlockA->backColor(), QColor(255, 255, 255));
    EXPECT_EQ(ui().paletteBlock0->backColor(), QColor(192, 192, 192));
    EXPECT_EQ(ColorTable[163], 0x00112233u);
}

TEST_F(PaletteColumn, StripPressChoosesTheCellUnderThePointer)
{
    // Cells are 16 rows high and both edges count: row 15 is still cell 0, row 16 is cell 1, and
    // 100 / 16 rounds down to 6.
    const struct {
        int y;
        int index;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {100, 6}, {240, 15}, {255, 15}};
    for (const auto& c : cases) {
        PressStrip(Qt::LeftButton, c.y);
        EXPECT_EQ(editor.colorIndex, c.index) << "y " << c.y;
        EXPECT_FALSE(mainWindowParts.blinkTimer->isActive());
    }
}

TEST_F(PaletteColumn, SliderEditsOneChannelOfTheChosenColour)
{
    // Written straight into the table, so the sliders still stand at 0 and the first readouts show
    // 00 for red although the entry holds 0x33.
    ColorTable[0] = 0x00112233;
    CanvasPixel(editor.canvas, 0, 0) = 0;
    // Each row builds on the one before: green 128 turns 0x00112233 into 0x00118033, then red 10
    // gives 0x0011800A. A move replaces its own byte and must leave the other two as the table has
    // them.
    const struct {
        QSlider* bar;
        int position;
        std::uint32_t stored;
        QString readouts;
    } cases[] = {
        {ui().greenSlider, 128, 0x00118033, QStringLiteral("00 80 00")},
        {ui().redSlider, 10, 0x0011800A, QStringLiteral("0A 80 00")},
        {ui().blueSlider, 255, 0x00FF800A, QStringLiteral("0A 80 FF")},
    };
    for (const auto& c : cases) {
        c.bar->setValue(c.position);
        EXPECT_EQ(ColorTable[0], c.stored);
        EXPECT_EQ(Readouts(), c.readouts);
        // Swaps the outer bytes from table order to QRgb order: 0x00118033 becomes 0x338011.
        const QRgb shown = (c.stored & 0xFF) << 16 | (c.stored & 0xFF00) | (c.stored >> 16 & 0xFF);
        EXPECT_EQ(StripCell(0), shown);
        EXPECT_EQ(WindowPixel(kZoomPane + QPoint(4, 4)), shown);  // the panes follow at once
    }
}

TEST_F(PaletteColumn, SyncingTheSlidersNeverEditsTheTable)
{
    ColorTable[5] = 0x00400000;  // red 0, as redSlider stands now
    const auto before = ColorTable;
    ui().redValue->setText(QStringLiteral("zz"));
    PressStrip(Qt::LeftButton, 5 * 16);
    // Blue does move here, from 0 to 0x40, so this shows that a change raised by syncing is not
    // taken for an edit.
    EXPECT_EQ(ColorTable, before);
    EXPECT_EQ(ui().redValue->text(), QStringLiteral("zz"));  // an unmoved slider raises no change
    EXPECT_EQ(ui().blueValue->text(), QStringLiteral("40"));
    EXPECT_EQ(editor.trackSilent, 0);
}

TEST_F(PaletteColumn, RightPressBlinksThePanesForEightTicks)
{
    CanvasPixel(editor.canvas, 0, 0) = 3;  // yellow
    PressStrip(Qt::RightButton, 3 * 16 + 1);
    EXPECT_TRUE(mainWindowParts.blinkTimer->isActive());
    EXPECT_EQ(editor.blinkIndex, 3);
    mainWindowParts.blinkTimer->stop();  // the ticks are driven by hand
    // One cycle of white, true colour, black, true colour, run twice. The override sits in entry
    // 256, where 0xFFFFFFFF goes with the pixel's own yellow.
    const struct {
        std::uint32_t override;
        QRgb shown;
    } ticks[] = {{0x00FFFFFF, 0xFFFFFF}, {0xFFFFFFFF, 0xFFFF00}, {0x00000000, 0x000000}, {0xFFFFFFFF, 0xFFFF00},
                 {0x00FFFFFF, 0xFFFFFF}, {0xFFFFFFFF, 0xFFFF00}, {0x00000000, 0x000000}, {0xFFFFFFFF, 0xFFFF00}};
    for (int i = 0; i < 8; ++i) {
        form().blinkTick();
        EXPECT_EQ(ColorTable[256], ticks[i].override) << "tick " << i + 1;
        EXPECT_EQ(WindowPixel(kZoomPane + QPoint(4, 4)), ticks[i].shown) << "tick " << i + 1;
        EXPECT_EQ(StripCell(3), 0xFFFF00u) << "the strip keeps the true colour";
    }
    EXPECT_EQ(editor.blinkIndex, -1);
    EXPECT_FALSE(mainWindowParts.blinkTimer->isActive());
}

TEST_F(PaletteColumn, SecondRightPressRestartsOnTheNewColour)
{
    CanvasPixel(editor.canvas, 0, 0) = 3;
    CanvasPixel(editor.canvas, 1, 0) = 6;
    PressStrip(Qt::RightButton, 3 * 16);
    form().blinkTick();
    form().blinkTick();
    form().blinkTick();  // index 3 shows black
    // The restart keeps the timer's rhythm: the next tick is not put off.
    QThread::msleep(40);
    // The sleep runs no event loop, so the timer cannot fire meanwhile. Starting it anew at the
    // press would put remainingTime back to the full interval, above this value.
    const int untilTick = mainWindowParts.blinkTimer->remainingTime();
    PressStrip(Qt::RightButton, 6 * 16);
    EXPECT_TRUE(mainWindowParts.blinkTimer->isActive());
    EXPECT_LE(mainWindowParts.blinkTimer->remainingTime(), untilTick);
    EXPECT_EQ(editor.blinkIndex, 6);
    // With the count back at eight the next tick opens the cycle at white; carrying on after three
    // ticks would show the true colour instead.
    EXPECT_EQ(editor.blinkTicks, 8);
    form().blinkTick();
    EXPECT_EQ(WindowPixel(kZoomPane + QPoint(4, 4)), 0xFFFF00u);   // the first colour stopped
    EXPECT_EQ(WindowPixel(kZoomPane + QPoint(12, 4)), 0xFFFFFFu);  // the new one is white
    mainWindowParts.blinkTimer->stop();
}

TEST_F(PaletteColumn, TrackBarsShowTicksAboveAPointedThumbAndWorkAsSliders)
{
    using platform::TrackBarStyle;
    QSlider& bar = *ui().redSlider;
    const QColor ticks = bar.palette().color(QPalette::WindowText);
    const int travel = bar.width() - 2 * TrackBarStyle::kMargin - TrackBarStyle::kThumbWidth;
    // Left edge of the thumb: 0 gives kMargin and 255 gives kMargin + travel, leaving kMargin free
    // on the right. Ticks mark the thumb's centre, hence the half width added below.
    auto thumbLeft = [&](int value) { return TrackBarStyle::kMargin + value * travel / 255; };
    const int firstTick = thumbLeft(0) + TrackBarStyle::kThumbWidth / 2;
    const int lastTick = thumbLeft(255) + TrackBarStyle::kThumbWidth / 2;
    // The first row a column of the bar shows something in, below the ticks.
    auto firstDrawnRow = [](const QImage& image, int x) {
        // The row just above the thumb serves as background; -1 means the column shows nothing
        // else.
        const QRgb background = image.pixel(x, TrackBarStyle::kThumbTop - 1);
        for (int y = TrackBarStyle::kThumbTop - 1; y < image.height(); ++y)
            if (image.pixel(x, y) != background) return y;
        return -1;
    };
    for (bool focused : {false, true}) {
        if (focused) {
            form().activateWindow();
            // A widget takes keyboard focus only in an active window, so activation comes first;
            // the assertion keeps the second pass from merely repeating the unfocused one.
            bar.setFocus();
            QCoreApplication::processEvents();
            ASSERT_TRUE(bar.hasFocus());
        }
        const QImage image = bar.grab().toImage();
        for (int y = TrackBarStyle::kTickTop; y < TrackBarStyle::kTickTop + TrackBarStyle::kTickHeight; ++y) {
            // One tick per position: across the travel they close up into a band.
            for (int x = firstTick; x <= lastTick; ++x) ASSERT_EQ(image.pixelColor(x, y), ticks) << x << "," << y;
            EXPECT_NE(image.pixelColor(firstTick - 1, y), ticks) << focused;
            EXPECT_NE(image.pixelColor(lastTick + 1, y), ticks) << focused;
        }
        // The thumb at position 0 points up: its middle reaches higher than its sides.
        EXPECT_EQ(firstDrawnRow(image, firstTick), TrackBarStyle::kThumbTop) << focused;
        EXPECT_EQ(firstDrawnRow(image, thumbLeft(0)), TrackBarStyle::kThumbTop + TrackBarStyle::kPointHeight) << focused;
        EXPECT_EQ(firstDrawnRow(image, thumbLeft(0)) + TrackBarStyle::kThumbLength - TrackBarStyle::kPointHeight - 1,
                  TrackBarStyle::kThumbTop + TrackBarStyle::kThumbLength - 1);
    }

    // Keyboard, wheel and the dragged thumb move it as they move a plain slider.
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.value(), 1);
    QTest::keyClick(&bar, Qt::Key_PageUp);
    // The page step is 1 as well, and Qt limits a wheel notch to a page step, so the angle delta
    // of 120 below moves the value by just 1.
    EXPECT_EQ(bar.value(), 2);
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(bar.value(), 255);
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(bar.value(), 0);
    const QPointF centre(bar.width() / 2.0, 15);
    QWheelEvent wheel(centre, bar.mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&bar, &wheel);
    EXPECT_EQ(bar.value(), 1);
    // Back to 0, so that the grip computed for thumbLeft(0) lands on the thumb.
    QTest::keyClick(&bar, Qt::Key_Home);
    const QPoint grip = bar.mapTo(&form(), QPoint(thumbLeft(0) + 5, 20));
    pointer->press(Qt::LeftButton, grip);
    pointer->move(grip + QPoint(travel / 2, 0));
    // The thumb follows the pointer's displacement, so where it was gripped drops out and travel /
    // 2 alone gives the value.
    EXPECT_EQ(bar.value(), QStyle::sliderValueFromPosition(0, 255, travel / 2, travel));
    pointer->move(grip + QPoint(travel, 0));
    pointer->release(Qt::LeftButton, grip + QPoint(travel, 0));
    EXPECT_EQ(bar.value(), 255);
    EXPECT_EQ(Readouts(), QStringLiteral("FF 00 00"));
}

}  // namespace
