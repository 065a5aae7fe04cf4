// The work kept safe on the real main window: which user actions leave
// unsaved work, the question before closing, and Ctrl+Z / Ctrl+Y.
#include "EditingWindowFixture.h"
#include "platform/TrackBarStyle.h"
#include "windows/LoadWindow.h"
#include "windows/SaveWindow.h"
#include "work/History.h"
#include "ui_LoadWindow.h"
#include "ui_SaveWindow.h"

#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>

namespace {

// Drives the main, load and save windows with simulated mouse and key input and checks what the
// history and the unsaved marks make of it. The helpers perform one user action each, and the
// tests then compare the canvas, the palette, the step counts or the questions collected by the
// dialogs object. ResetHistory is the starting line of a scenario: it takes the present work as
// saved and drops the steps, but leaves the pixels alone. Preparation therefore comes before it
// and the action under test after it.
class WorkKept : public EditingWindow {
protected:
    void SetUp() override
    {
        EditingWindow::SetUp();
        // Every cell of the first view its own value, so that flips and shifts change pixels.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) CellPixel(x, y) = static_cast<std::uint8_t>(1 + x + 32 * y);
        // Comes after the pixels are written, so that the pattern is the starting state and
        // neither a step nor unsaved work.
        ResetHistory();
    }

    std::set<int> UnsavedBanks()
    {
        // The whole set is returned so that a test fails on a bank marked by mistake as well as on
        // one left out.
        std::set<int> banks;
        for (int bank = 0; bank < 8; ++bank)
            if (BankUnsaved(bank)) banks.insert(bank);
        return banks;
    }

    void Stroke(QPoint from, QPoint to)
    {
        // The colour is the same on each call, palette entry 0x27, so a second stroke over the
        // same cells changes nothing unless the pixels were altered in between.
        ChooseColour(2, 7);
        Click(ui().dotTool);
        Drag(Qt::LeftButton, from, to);
    }

    // A key pressed on the main window as the active window, where its shortcuts act.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        form().activateWindow();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(&form(), static_cast<Qt::Key>(key), modifiers);
    }

    void LoadBank(int bank, const QString& name)
    {
        LoadWindow& load = *windows->load;
        load.ui().fileKindGroup->setItemIndex(1);  // CBB only
        load.ui().bankGroup->setItemIndex(bank);
        // The file name has to be in place before the click, because click() runs the button's
        // handlers before it returns. For the same reason a caller can check the outcome straight
        // after this helper.
        dialogs.openName = dir.filePath(name);
        load.ui().loadButton->click();
    }

    void LoadPalette(const QString& name)
    {
        LoadWindow& load = *windows->load;
        load.ui().fileKindGroup->setItemIndex(2);  // GCB only
        dialogs.openName = dir.filePath(name);
        load.ui().loadButton->click();
    }

    // The banks and the palette: what a step of the history holds.
    struct Work {
        std::vector<std::uint8_t> canvas;
        std::array<std::uint32_t, 256> palette;
        bool operator==(const Work&) const = default;
    };
    static Work Now()
    {
        Work work{Canvas(), {}};
        // Only the first 256 entries are compared, so anything the table may hold beyond them
        // doesn't count as a change of the work.
        std::copy_n(ColorTable.begin(), 256, work.palette.begin());
        return work;
    }

    void SaveBankAndPalette(int bank, const QString& name)
    {
        SaveWindow& save = *windows->save;
        // Both files are written, so this clears the mark of the palette as well as that of the
        // chosen bank. The name is given without an extension; a bank saved as "all" is loaded
        // back as "all.CBB".
        save.ui().fileKindGroup->setItemIndex(0);  // CBB + GCB
        save.ui().bankGroup->setItemIndex(bank);
        dialogs.saveName = dir.filePath(name);
        save.ui().saveButton->click();
    }
};

TEST_F(WorkKept, UserActionsMarkTheBankOrThePaletteTheyChange)
{
    // A bank is 128 x 128 pixels at one byte each, which makes 16384 bytes.
    WriteFile(QStringLiteral("tiles.CBB"), QByteArray(16384, '\x5A'));
    struct Case {
        const char* action;
        std::function<void()> act;
        std::set<int> banks;
        bool palette;
    };
    // The cases run in order on one window. The UNDO case resets the history between the stroke
    // and the undo, so that going back to the older pixels is itself the unsaved change. A load
    // leaves no mark because the bank then equals its file, while the answer No keeps the stroke
    // and its mark. Cases that change the dialogs' answer put Cancel back for those that follow.
    const Case cases[] = {
        {"a DOT stroke in bank 3", [&] { Click(ui().bankLabel3); Stroke(Cell(1, 1), Cell(9, 4)); }, {3}, false},
        {"a LINE in bank 0", [&] { Click(ui().bankLabel0); ChooseColour(1, 1); Click(ui().lineTool); Drag(Qt::LeftButton, Cell(0, 0), Cell(20, 9)); }, {0}, false},
        {"FLIP", [&] { Click(ui().flipTool); Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 8)); Click(ui().flipLeftRightButton); Click(ui().flipEndButton); }, {0}, false},
        {"SHIFT", [&] { Click(ui().shiftTool); Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 8)); Click(ui().shiftLeftButton); Click(ui().shiftEndButton); }, {0}, false},
        {"UNDO after a stroke", [&] { Stroke(Cell(3, 3), Cell(6, 3)); ResetHistory(); Click(ui().undoLabel); }, {0}, false},
        {"a slider", [&] { ui().greenSlider->setValue(ui().greenSlider->value() ^ 0x40); }, {}, true},
        {"a load into bank 6", [&] { LoadBank(6, QStringLiteral("tiles.CBB")); }, {}, false},
        {"a stroke, then a load over it, answered Yes", [&] { Stroke(Cell(3, 3), Cell(6, 3)); dialogs.answer = platform::Answer::Yes; LoadBank(0, QStringLiteral("tiles.CBB")); dialogs.answer = platform::Answer::Cancel; }, {}, false},
        {"a stroke, then a load over it, answered No", [&] { Stroke(Cell(3, 3), Cell(6, 3)); dialogs.answer = platform::Answer::No; LoadBank(0, QStringLiteral("tiles.CBB")); dialogs.answer = platform::Answer::Cancel; }, {0}, false},
        {"a blink", [&] { pointer->click(Qt::RightButton, At(ui().paletteStrip, {4, 20})); for (int i = 0; i < 9; ++i) form().blinkTick(); }, {}, false},
        {"a colour picked from a pixel", [&] { pointer->click(Qt::RightButton, Cell(5, 5)); }, {}, false},
        {"banks, zoom and grids", [&] { Click(ui().bankLabel5); Click(ui().zoom1Label); Click(ui().zoomGridLabel); Click(ui().overviewGridLabel); }, {}, false},
        {"a selection", [&] { Click(ui().shiftTool); Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 8)); Click(ui().shiftEndButton); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.act();
        EXPECT_EQ(UnsavedBanks(), c.banks);
        EXPECT_EQ(PaletteUnsaved(), c.palette);
        // The next case starts from a view of bank 0 with nothing unsaved.
        Click(ui().bankLabel0);
        Click(ui().zoom4Label);
        // The drawing of earlier cases stays on the canvas; only the marks and steps are cleared.
        // A new case must therefore change pixels that aren't already as it would leave them.
        ResetHistory();
    }
}

TEST_F(WorkKept, ClosingWithUnsavedWorkAsksOnceNamingIt)
{
    Stroke(Cell(1, 1), Cell(4, 1));
    Click(ui().bankLabel3);
    Stroke(Cell(1, 1), Cell(4, 1));
    // Flipping one bit changes the value whatever it was and keeps it within 0 to 255.
    ui().redSlider->setValue(ui().redSlider->value() ^ 0x10);

    dialogs.answer = platform::Answer::No;
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    // Comparing the whole list proves both the wording and that the question came just once.
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK0, BANK3 とパレットが保存されていません。終了しますか？")});

    // Saved in part: the question names what is left.
    SaveBankAndPalette(3, QStringLiteral("hero"));
    // The list grows with each question, so the earlier one has to go before the next comparison.
    dialogs.questions.clear();
    EXPECT_FALSE(form().close());
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK0 が保存されていません。終了しますか？")});

    dialogs.answer = platform::Answer::Yes;
    dialogs.questions.clear();
    EXPECT_TRUE(form().close());
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(dialogs.questions.size(), 1);
}

// Each bank alone, the palette alone, and everything: the question names
// exactly what is unsaved.
TEST_F(WorkKept, TheCloseQuestionNamesEachBankAndThePaletteAlone)
{
    platform::ClickLabel* const banks[] = {ui().bankLabel0, ui().bankLabel1, ui().bankLabel2, ui().bankLabel3,
                                           ui().bankLabel4, ui().bankLabel5, ui().bankLabel6, ui().bankLabel7};
    // Each stroke in a colour of its own, so that it changes what an earlier
    // one drew at the same place.
    int strokes = 0;
    // The counter runs on across the cases. The eight single banks take colours 0 to 7 and the
    // case with every bank takes 8 to 15, bank 7 first with 8. The last case draws in bank 7 again
    // with 16 % 16 = 0, which still differs from that 8.
    const auto strokeIn = [&](int bank) {
        Click(banks[bank]);
        ChooseColour(3, strokes++ % 16);
        Click(ui().dotTool);
        Drag(Qt::LeftButton, Cell(1, 1), Cell(4, 1));
    };
    const auto slider = [&] { ui().redSlider->setValue(ui().redSlider->value() ^ 0x10); };
    struct Case {
        const char* what;
        std::function<void()> act;
        QString question;
    };
    std::vector<Case> cases;
    // The lambda takes the bank number by value because it runs after this loop has ended. Its
    // copy of strokeIn still refers to the one stroke counter.
    for (int bank = 0; bank < 8; ++bank)
        cases.push_back({"one bank", [=] { strokeIn(bank); },
                         QStringLiteral("BANK%1 が保存されていません。終了しますか？").arg(bank)});
    cases.push_back({"the palette", slider, QStringLiteral("パレットが保存されていません。終了しますか？")});
    cases.push_back({"every bank and the palette",
                     [&] {
                         // Drawn from bank 7 down to bank 0, while the question lists them
                         // upwards: the order of the names follows the bank numbers, not the order
                         // of the edits.
                         for (int bank = 7; bank >= 0; --bank) strokeIn(bank);
                         slider();
                     },
                     QStringLiteral("BANK0, BANK1, BANK2, BANK3, BANK4, BANK5, BANK6, BANK7 とパレットが保存されていません。"
                                    "終了しますか？")});
    cases.push_back({"the last bank and the palette",
                     [&] {
                         strokeIn(7);
                         slider();
                     },
                     QStringLiteral("BANK7 とパレットが保存されていません。終了しますか？")});
    // With No the window stays open, which the next case needs.
    dialogs.answer = platform::Answer::No;
    for (const Case& c : cases) {
        // Eight cases share the text "one bank", so the expected question is added to tell them
        // apart.
        SCOPED_TRACE(std::string(c.what) + ": " + c.question.toStdString());
        // Takes the last case's edits as saved; otherwise its banks would be named in this
        // question too.
        ResetHistory();
        dialogs.questions.clear();
        c.act();
        EXPECT_FALSE(form().close());
        EXPECT_EQ(dialogs.questions, QStringList{c.question});
    }
}

TEST_F(WorkKept, ClosingAfterASaveOrALoadAsksNothing)
{
    ui().blueSlider->setValue(0x80);
    dialogs.answer = platform::Answer::No;
    dialogs.questions.clear();
    form().close();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("パレットが保存されていません。終了しますか？")});

    Stroke(Cell(1, 1), Cell(4, 1));
    // Settles the stroke in bank 0 and the slider edit made at the start, since the palette is
    // saved along with the bank.
    SaveBankAndPalette(0, QStringLiteral("all"));
    Click(ui().bankLabel2);
    Stroke(Cell(1, 1), Cell(4, 1));
    dialogs.questions.clear();
    dialogs.answer = platform::Answer::Yes;
    LoadBank(2, QStringLiteral("all.CBB"));
    // Only bank 2 is at stake in this load, and the question speaks of replacing it, not of
    // closing.
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK2 が保存されていません。置き換えますか？")});
    dialogs.questions.clear();
    // With No ready as the answer, a question would keep the window open, so a successful close
    // also shows that none was asked.
    dialogs.answer = platform::Answer::No;
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(WorkKept, CtrlZAndCtrlYStepThroughStrokesFlipsAndSliderEdits)
{
    const auto start = Canvas();
    Stroke(Cell(1, 1), Cell(9, 1));
    const auto stroked = Canvas();
    Click(ui().flipTool);
    Drag(Qt::LeftButton, Cell(0, 0), Cell(12, 12));
    Click(ui().flipLeftRightButton);
    const auto flipped = Canvas();
    Click(ui().flipEndButton);
    const std::uint32_t before = ColorTable[0x27];
    ui().redSlider->setValue(0xEE);  // the chosen colour is 0x27
    const std::uint32_t edited = ColorTable[0x27];
    // If the slider had already stood at 0xEE there would be no edit, and the key presses below
    // would be one step out.
    ASSERT_NE(edited, before);

    Key(Qt::Key_Z);
    EXPECT_EQ(ColorTable[0x27], before);
    // Red is the lowest byte of a palette entry.
    EXPECT_EQ(ui().redSlider->value(), static_cast<int>(before & 0xFF)) << "the sliders show the colour";
    // The strip shows the chosen group of 16 colours in rows 16 pixels high, so entry 0x27 is row
    // 7 and is sampled at y = 16 * 7 + 4 = 116. The mask drops the alpha byte.
    EXPECT_EQ(ui().paletteStrip->picture().pixel(4, 16 * 7 + 4) & 0xFFFFFFu, ScreenColour(0x27)) << "the strip too";
    Key(Qt::Key_Z);
    // Two presses lead from the slider edit to before the FLIP: the END button made no step of its
    // own.
    EXPECT_TRUE(Canvas() == stroked);
    EXPECT_EQ(WindowPixel(Cell(0, 0)), ScreenColour(CellPixel(0, 0))) << "the panes show the step";
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == start);
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == start) << "nothing before the start";

    Key(Qt::Key_Y);
    EXPECT_TRUE(Canvas() == stroked);
    // Ctrl+Shift+Z steps forward just as Ctrl+Y does.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Canvas() == flipped);
    Key(Qt::Key_Y);
    EXPECT_EQ(ColorTable[0x27], edited);

    // A new stroke after stepping back drops the steps ahead: the FLIP and
    // the slider edit never come back, however far the keys go.
    Key(Qt::Key_Z);
    // Two steps back from the slider edit, past the FLIP, leave the first stroke as the current
    // state with two steps ahead of it.
    Key(Qt::Key_Z);
    ASSERT_TRUE(Canvas() == stroked);
    Stroke(Cell(20, 20), Cell(25, 20));
    const auto restroked = Canvas();
    Key(Qt::Key_Y);
    EXPECT_TRUE(Canvas() == restroked);
    EXPECT_EQ(HistoryStepsForward(), 0);
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == stroked);
    EXPECT_EQ(ColorTable[0x27], before);
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == start);
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == start);
    EXPECT_EQ(ColorTable[0x27], before);
    // Four presses for two remaining steps: the first brings back the old stroke, the second the
    // new one, and the last two find nothing ahead.
    for (const auto* expected : {&stroked, &restroked, &restroked, &restroked}) {
        Key(Qt::Key_Y);
        EXPECT_TRUE(Canvas() == *expected);
        EXPECT_EQ(ColorTable[0x27], before);
    }
}

// Each action that makes a step of its own makes it at once, and even when
// another action follows at once: Ctrl+Z takes back the second, then the first, one at a
// time, and Ctrl+Y brings them again in order.
TEST_F(WorkKept, EveryActionIsAStepOfItsOwnBeforeTheNext)
{
    WriteFile(QStringLiteral("tiles.CBB"), QByteArray(16384, '\x5A'));
    WriteFile(QStringLiteral("colours.GCB"), QByteArray(512, '\x21'));
    const auto region = [&](platform::ClickLabel* tool) {
        Click(tool);
        Drag(Qt::LeftButton, Cell(2, 2), Cell(9, 8));
    };
    const auto flip = [&](QPushButton* button) {
        // Captures by value, because the returned function runs long after the button parameter of
        // this call is gone.
        return [=, this] {
            region(ui().flipTool);
            Click(button);
            Click(ui().flipEndButton);  // END
        };
    };
    const auto shift = [&](QPushButton* button) {
        return [=, this] {
            region(ui().shiftTool);
            Click(button);
            Click(ui().shiftEndButton);  // END
        };
    };
    // LINE, BOX and CIRCLE are dragged between the same corners, so each gets its own colour and
    // can't merely repeat what the one before it drew.
    const auto shape = [&](platform::ClickLabel* tool, int colour) {
        return [=, this] {
            ChooseColour(1, colour);
            Click(tool);
            Drag(Qt::LeftButton, Cell(3, 5), Cell(17, 14));
        };
    };
    struct Case {
        const char* action;
        std::function<void()> prepare;  // before the history starts
        std::function<void()> act;
    };
    const auto nothing = [] {};
    // What an action needs but must not count as its step goes into the preparation: choosing the
    // colour for a slider, grabbing the block that COPY stamps, or drawing the stroke that the
    // UNDO label takes back.
    const Case cases[] = {
        {"a DOT stroke", nothing, [&] { Stroke(Cell(1, 1), Cell(9, 4)); }},
        {"a LINE", nothing, shape(ui().lineTool, 1)},
        {"a BOX", nothing, shape(ui().boxTool, 2)},
        {"a CIRCLE", nothing, shape(ui().circleTool, 3)},
        {"a COPY stamped", [&] { Click(ui().copyTool); Drag(Qt::LeftButton, Cell(0, 0), Cell(4, 4)); },
         [&] { pointer->click(Qt::LeftButton, Cell(12, 3)); }},
        {"a left-right FLIP", nothing, flip(ui().flipLeftRightButton)},
        {"a top-bottom FLIP", nothing, flip(ui().flipTopBottomButton)},
        {"a SHIFT left", nothing, shift(ui().shiftLeftButton)},
        {"a SHIFT right", nothing, shift(ui().shiftRightButton)},
        {"a SHIFT up", nothing, shift(ui().shiftUpButton)},
        {"a SHIFT down", nothing, shift(ui().shiftDownButton)},
        {"a slider edit by key or click", [&] { ChooseColour(2, 7); },
         [&] { ui().greenSlider->setValue(ui().greenSlider->value() ^ 0x40); }},
        {"a slider dragged and let go", [&] { ChooseColour(2, 7); },
         [&] {
             QSlider& slider = *ui().blueSlider;
             slider.setSliderDown(true);
             // The last of the four positions ends 32 away in one bit, whether or not the value
             // follows the slider while it is held: 8 ^ 16 ^ 24 is 0, which leaves 32. The value
             // therefore never ends where it began, and the four moves must still make one step.
             for (int step = 1; step <= 4; ++step) slider.setSliderPosition(slider.value() ^ (step * 8));
             slider.setSliderDown(false);
         }},
        // The sliders as the user moves them: by key, by wheel, by a click on
        // the channel away from the thumb, and by dragging the thumb.
        {"a slider moved by key", [&] { ChooseColour(2, 7); },
         [&] {
             QSlider& slider = *ui().redSlider;
             slider.setFocus();
             // Moves towards the farther end, since a slider already at its limit wouldn't change.
             QTest::keyClick(&slider, slider.value() < 128 ? Qt::Key_Right : Qt::Key_Left);
         }},
        {"a slider moved by wheel", [&] { ChooseColour(2, 7); },
         [&] {
             QSlider& slider = *ui().greenSlider;
             const QPoint at(slider.width() / 2, slider.height() / 2);
             // An angle of 120 is one notch of an ordinary mouse wheel, again towards the farther
             // end.
             const int delta = slider.value() < 128 ? 120 : -120;
             QWheelEvent wheel(at, slider.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&slider, &wheel);
         }},
        {"a slider's channel clicked", [&] { ChooseColour(2, 7); },
         [&] {
             QSlider& slider = *ui().blueSlider;
             // Clicks 12 pixels from the end that lies away from the thumb, so that the press
             // meets the channel and not the thumb.
             const int x = slider.value() < 128 ? slider.width() - 12 : 12;
             pointer->click(Qt::LeftButton, At(&slider, {x, slider.height() / 2}));
         }},
        {"a slider's thumb dragged", [&] { ChooseColour(2, 7); },
         [&] {
             QSlider& slider = *ui().greenSlider;
             using platform::TrackBarStyle;
             // The thumb's travel is shorter than the slider: both margins and the thumb's own
             // width are taken off.
             const int span = slider.width() - 2 * TrackBarStyle::kMargin - TrackBarStyle::kThumbWidth;
             // Gives the thumb's centre. At the minimum value the position is 0, leaving the
             // margin plus half the thumb's width.
             const int thumbX = TrackBarStyle::kMargin + TrackBarStyle::kThumbWidth / 2 +
                                QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), slider.value(), span);
             const QPoint thumb = At(&slider, {thumbX, TrackBarStyle::kThumbTop + 6});
             pointer->press(Qt::LeftButton, thumb);
             // A press that missed the thumb would test the channel click a second time instead of
             // a drag.
             ASSERT_TRUE(slider.isSliderDown()) << "the press takes the thumb";
             const int away = slider.value() < 128 ? 60 : -60;
             // The pointer moves 15, 30, 45 and 60 pixels from where it was pressed; all of it
             // together must count as one step.
             for (int step = 1; step <= 4; ++step) pointer->move(thumb + QPoint(away * step / 4, 0));
             pointer->release(Qt::LeftButton, thumb + QPoint(away, 0));
         }},
        {"the UNDO label", [&] { Stroke(Cell(3, 3), Cell(6, 3)); }, [&] { Click(ui().undoLabel); }},
        {"a bank loaded", nothing, [&] { LoadBank(6, QStringLiteral("tiles.CBB")); }},
        {"a palette loaded", nothing, [&] { LoadPalette(QStringLiteral("colours.GCB")); }},
    };
    // Twenty cases share 16 colours. The count wraps to 0 after 15, so two cases in a row never
    // draw the follow-up stroke in the same colour.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Click(ui().bankLabel0);
        c.prepare();
        ResetHistory();
        // Taken after ResetHistory, so it is the very state that the oldest step leads back to.
        const Work before = Now();
        c.act();
        const Work acted = Now();
        // An action without effect makes no step, and the counts below would then say nothing
        // about it.
        ASSERT_FALSE(acted == before) << "the action changes the work";
        // A step of its own at once, before anything else happens (Ctrl+Z
        // would record a pending change first and so cannot tell).
        EXPECT_EQ(HistoryStepsBack(), 1) << "the action is recorded when it ends";
        // The next action: a stroke elsewhere, in a colour other than the
        // last case's.
        ChooseColour(3, round++ % 16);
        Click(ui().dotTool);
        Drag(Qt::LeftButton, Cell(20, 26), Cell(30, 26));
        const Work next = Now();
        ASSERT_FALSE(next == acted);

        Key(Qt::Key_Z);
        EXPECT_TRUE(Now() == acted) << "Ctrl+Z takes back the next action alone";
        Key(Qt::Key_Z);
        EXPECT_TRUE(Now() == before) << "and then this one";
        // A third press finds no step left and must leave the work alone.
        Key(Qt::Key_Z);
        EXPECT_TRUE(Now() == before);
        Key(Qt::Key_Y);
        EXPECT_TRUE(Now() == acted);
        Key(Qt::Key_Y);
        EXPECT_TRUE(Now() == next);
    }
}

TEST_F(WorkKept, KeysDoNothingDuringAStroke)
{
    Stroke(Cell(1, 1), Cell(3, 1));
    const auto stroked = Canvas();
    // The button stays down until after the key, so Ctrl+Z arrives in the middle of the stroke.
    pointer->press(Qt::LeftButton, Cell(10, 10));
    pointer->move(Cell(14, 10));
    Key(Qt::Key_Z);
    pointer->release(Qt::LeftButton, Cell(14, 10));
    EXPECT_FALSE(Canvas() == stroked) << "the second stroke stands";
    Key(Qt::Key_Z);
    // One step leads from the second stroke back to the first, which shows that the key pressed in
    // mid-stroke took back neither of them.
    EXPECT_TRUE(Canvas() == stroked);
}

}  // namespace
