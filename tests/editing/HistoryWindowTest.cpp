// The work kept safe on the real main window: which user actions leave
// unsaved work, the question before closing, and Ctrl+Z / Ctrl+Y.
#include "EditingWindowFixture.h"
#include "History.h"
#include "Unit2.h"
#include "Unit4.h"
#include "ui_Unit2.h"
#include "ui_Unit4.h"

#include <QTest>

#include <functional>
#include <set>

namespace {

class WorkKept : public EditingWindow {
protected:
    void SetUp() override
    {
        EditingWindow::SetUp();
        // Every cell of the first view its own value, so that flips and shifts change pixels.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) CellPixel(x, y) = static_cast<std::uint8_t>(1 + x + 32 * y);
        ResetHistory();
    }

    std::set<int> UnsavedBanks()
    {
        std::set<int> banks;
        for (int bank = 0; bank < 8; ++bank)
            if (BankUnsaved(bank)) banks.insert(bank);
        return banks;
    }

    void Stroke(QPoint from, QPoint to)
    {
        ChooseColour(2, 7);
        Click(ui().tool1);
        Drag(Qt::LeftButton, from, to);
    }

    // A key pressed on the main window as the active window, where its shortcuts act.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(&form(), static_cast<Qt::Key>(key), modifiers);
    }

    void LoadBank(int bank, const QString& name)
    {
        TForm2& load = *windows->form2;
        load.ui().RadioGroup1->setItemIndex(1);  // CBB only
        load.ui().RadioGroup2->setItemIndex(bank);
        dialogs.openName = dir.filePath(name);
        load.ui().Button1->click();
    }

    void SaveBankAndPalette(int bank, const QString& name)
    {
        TForm4& save = *windows->form4;
        save.ui().RadioGroup1->setItemIndex(0);  // CBB + GCB
        save.ui().RadioGroup2->setItemIndex(bank);
        dialogs.saveName = dir.filePath(name);
        save.ui().Button1->click();
    }
};

TEST_F(WorkKept, UserActionsMarkTheBankOrThePaletteTheyChange)
{
    WriteFile(QStringLiteral("tiles.CBB"), QByteArray(16384, '\x5A'));
    struct Case {
        const char* action;
        std::function<void()> act;
        std::set<int> banks;
        bool palette;
    };
    const Case cases[] = {
        {"a DOT stroke in bank 3", [&] { Click(ui().bank3); Stroke(Cell(1, 1), Cell(9, 4)); }, {3}, false},
        {"a LINE in bank 0", [&] { Click(ui().bank0); ChooseColour(1, 1); Click(ui().tool2); Drag(Qt::LeftButton, Cell(0, 0), Cell(20, 9)); }, {0}, false},
        {"FLIP", [&] { Click(ui().tool8); Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 8)); Click(ui().Button7); Click(ui().Button6); }, {0}, false},
        {"SHIFT", [&] { Click(ui().tool9); Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 8)); Click(ui().Button2); Click(ui().Button1); }, {0}, false},
        {"UNDO after a stroke", [&] { Stroke(Cell(3, 3), Cell(6, 3)); ResetHistory(); Click(ui().Label29); }, {0}, false},
        {"a slider", [&] { ui().TrackBar2->setValue(ui().TrackBar2->value() ^ 0x40); }, {}, true},
        {"a load into bank 6", [&] { LoadBank(6, QStringLiteral("tiles.CBB")); }, {}, false},
        {"a stroke, then a load over it, answered Yes", [&] { Stroke(Cell(3, 3), Cell(6, 3)); dialogs.answer = platform::Answer::Yes; LoadBank(0, QStringLiteral("tiles.CBB")); dialogs.answer = platform::Answer::Cancel; }, {}, false},
        {"a stroke, then a load over it, answered No", [&] { Stroke(Cell(3, 3), Cell(6, 3)); dialogs.answer = platform::Answer::No; LoadBank(0, QStringLiteral("tiles.CBB")); dialogs.answer = platform::Answer::Cancel; }, {0}, false},
        {"a blink", [&] { pointer->click(Qt::RightButton, At(ui().Image3, {4, 20})); for (int i = 0; i < 9; ++i) form().Timer1Timer(); }, {}, false},
        {"a colour picked from a pixel", [&] { pointer->click(Qt::RightButton, Cell(5, 5)); }, {}, false},
        {"banks, zoom and grids", [&] { Click(ui().bank5); Click(ui().Label40); Click(ui().Label41); Click(ui().Label28); }, {}, false},
        {"a selection", [&] { Click(ui().tool9); Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 8)); Click(ui().Button1); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.act();
        EXPECT_EQ(UnsavedBanks(), c.banks);
        EXPECT_EQ(PaletteUnsaved(), c.palette);
        // The next case starts from a view of bank 0 with nothing unsaved.
        Click(ui().bank0);
        Click(ui().Label38);
        ResetHistory();
    }
}

TEST_F(WorkKept, ClosingWithUnsavedWorkAsksOnceNamingIt)
{
    Stroke(Cell(1, 1), Cell(4, 1));
    Click(ui().bank3);
    Stroke(Cell(1, 1), Cell(4, 1));
    ui().TrackBar1->setValue(ui().TrackBar1->value() ^ 0x10);

    dialogs.answer = platform::Answer::No;
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK0, BANK3 とパレットが保存されていません。終了しますか？")});

    // Saved in part: the question names what is left.
    SaveBankAndPalette(3, QStringLiteral("hero"));
    dialogs.questions.clear();
    EXPECT_FALSE(form().close());
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK0 が保存されていません。終了しますか？")});

    dialogs.answer = platform::Answer::Yes;
    dialogs.questions.clear();
    EXPECT_TRUE(form().close());
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(dialogs.questions.size(), 1);
}

TEST_F(WorkKept, ClosingAfterASaveOrALoadAsksNothing)
{
    ui().TrackBar3->setValue(0x80);
    dialogs.answer = platform::Answer::No;
    dialogs.questions.clear();
    form().close();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("パレットが保存されていません。終了しますか？")});

    Stroke(Cell(1, 1), Cell(4, 1));
    SaveBankAndPalette(0, QStringLiteral("all"));
    Click(ui().bank2);
    Stroke(Cell(1, 1), Cell(4, 1));
    dialogs.questions.clear();
    dialogs.answer = platform::Answer::Yes;
    LoadBank(2, QStringLiteral("all.CBB"));
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK2 が保存されていません。置き換えますか？")});
    dialogs.questions.clear();
    dialogs.answer = platform::Answer::No;
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(WorkKept, CtrlZAndCtrlYStepThroughStrokesFlipsAndSliderEdits)
{
    const auto start = Canvas();
    Stroke(Cell(1, 1), Cell(9, 1));
    const auto stroked = Canvas();
    Click(ui().tool8);
    Drag(Qt::LeftButton, Cell(0, 0), Cell(12, 12));
    Click(ui().Button7);
    const auto flipped = Canvas();
    Click(ui().Button6);
    const std::uint32_t before = ColorTable[0x27];
    ui().TrackBar1->setValue(0xEE);  // the chosen colour is 0x27
    const std::uint32_t edited = ColorTable[0x27];
    ASSERT_NE(edited, before);

    Key(Qt::Key_Z);
    EXPECT_EQ(ColorTable[0x27], before);
    EXPECT_EQ(ui().TrackBar1->value(), static_cast<int>(before & 0xFF)) << "the sliders show the colour";
    EXPECT_EQ(ui().Image3->picture().pixel(4, 16 * 7 + 4) & 0xFFFFFFu, ScreenColour(0x27)) << "the strip too";
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == stroked);
    EXPECT_EQ(WindowPixel(Cell(0, 0)), ScreenColour(CellPixel(0, 0))) << "the panes show the step";
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == start);
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == start) << "nothing before the start";

    Key(Qt::Key_Y);
    EXPECT_TRUE(Canvas() == stroked);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Canvas() == flipped);
    Key(Qt::Key_Y);
    EXPECT_EQ(ColorTable[0x27], edited);

    // A new stroke after stepping back drops the steps ahead.
    Key(Qt::Key_Z);
    Key(Qt::Key_Z);
    Stroke(Cell(20, 20), Cell(25, 20));
    const auto restroked = Canvas();
    Key(Qt::Key_Y);
    EXPECT_TRUE(Canvas() == restroked);
    EXPECT_EQ(HistoryStepsForward(), 0);
}

TEST_F(WorkKept, KeysDoNothingDuringAStroke)
{
    Stroke(Cell(1, 1), Cell(3, 1));
    const auto stroked = Canvas();
    pointer->press(Qt::LeftButton, Cell(10, 10));
    pointer->move(Cell(14, 10));
    Key(Qt::Key_Z);
    pointer->release(Qt::LeftButton, Cell(14, 10));
    EXPECT_FALSE(Canvas() == stroked) << "the second stroke stands";
    Key(Qt::Key_Z);
    EXPECT_TRUE(Canvas() == stroked);
}

}  // namespace
