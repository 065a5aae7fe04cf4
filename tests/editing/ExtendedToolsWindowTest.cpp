// Extended mode on the real main window: the switch and its setting, and
// PAINT, ROTATE, ELASTIC and PALETTE driven with the pointer, each taken back
// by UNDO or Ctrl+Z as promised.
#include "EditingWindowFixture.h"
#include "app/MainWindow.h"
#include "editing/ExtendedTools.h"
#include "work/History.h"
#include "work/TileSources.h"
#include "work/WorkMap.h"

#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

class ExtendedTools : public EditingWindow {
protected:
    void SetUp() override
    {
        EditingWindow::SetUp();
        ResetHistory();
    }
    void TearDown() override
    {
        QSettings().remove(QLatin1String(kExtendedModeSetting));
        EditingWindow::TearDown();
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(&form(), static_cast<Qt::Key>(key), modifiers);
    }
    void ToggleExtendedMode() { Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }
    void StepBack() { Key(Qt::Key_Z); }

    void TurnOn()
    {
        if (!editor.extended) ToggleExtendedMode();
        ASSERT_TRUE(editor.extended);
    }

    // Fills view cells (left, top) .. (right, bottom) with `value`.
    void FillCells(int left, int top, int right, int bottom, std::uint8_t value)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) CellPixel(x, y) = value;
    }
    // Every view cell a value of its own.
    void NumberCells()
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) CellPixel(x, y) = static_cast<std::uint8_t>(x + 8 * y);
    }
    // Selects view cells (left, top) .. (right, bottom) with the current tool.
    void Select(int left, int top, int right, int bottom) { Drag(Qt::LeftButton, Cell(left, top), Cell(right, bottom)); }

    QPushButton* Button(const char* name) { return form().findChild<QPushButton*>(QLatin1String(name)); }
    void PickOnStrip(int index) { pointer->click(Qt::LeftButton, At(ui().paletteStrip, {4, 16 * index + 4})); }

    // The colours every bank shows, pixel by pixel.
    static std::vector<std::uint32_t> RenderedBanks()
    {
        std::vector<std::uint32_t> colours;
        for (const Rect& bank : editor.bankRects)
            for (int y = bank.top; y < bank.bottom; ++y)
                for (int x = bank.left; x < bank.right; ++x) colours.push_back(ColorTable[CanvasPixel(editor.canvas, x, y)]);
        return colours;
    }
};

TEST_F(ExtendedTools, TheKeyTurnsItOnAndOffAndItIsRemembered)
{
    const std::vector<QWidget*> acting{ui().paintTool, ui().rotateTool, ui().elasticTool, ui().paletteTool};
    const std::vector<QWidget*> struck{ui().animeLabel, ui().setLabel, ui().backLabel, ui().repeatLabel};
    for (QWidget* label : acting) EXPECT_TRUE(label->font().strikeOut()) << label->objectName().toStdString();

    ToggleExtendedMode();
    EXPECT_TRUE(editor.extended);
    EXPECT_TRUE(QSettings().value(QLatin1String(kExtendedModeSetting)).toBool());
    for (QWidget* label : acting) EXPECT_FALSE(label->font().strikeOut()) << label->objectName().toStdString();
    for (QWidget* label : struck) EXPECT_TRUE(label->font().strikeOut()) << label->objectName().toStdString();

    // PALETTE is the tool, with its panel up; turning off goes back to DOT.
    Click(ui().paletteTool);
    EXPECT_EQ(editor.tool, Tool::Palette);
    EXPECT_EQ(mainWindowParts.toolLabels[static_cast<std::size_t>(Tool::Palette)]->fontColor(), QColor(255, 0, 0));
    EXPECT_TRUE(mainWindowParts.palettePanel->isVisible());
    ToggleExtendedMode();
    EXPECT_FALSE(editor.extended);
    EXPECT_FALSE(QSettings().value(QLatin1String(kExtendedModeSetting)).toBool());
    EXPECT_EQ(editor.tool, Tool::Dot);
    EXPECT_FALSE(mainWindowParts.palettePanel->isVisible());
    for (QWidget* label : acting) EXPECT_TRUE(label->font().strikeOut()) << label->objectName().toStdString();

    // A new run takes the setting.
    QSettings().setValue(QLatin1String(kExtendedModeSetting), true);
    windows.reset();
    ResetEditorStores();
    Start();
    EXPECT_TRUE(editor.extended);
    EXPECT_FALSE(ui().paintTool->font().strikeOut());
}

TEST_F(ExtendedTools, PaintFillsTheAreaAndUndoOrCtrlZTakesItBack)
{
    TurnOn();
    const Rect& bank = editor.bankRects[0];
    for (int y = bank.top; y < bank.bottom; ++y)
        for (int x = bank.left; x < bank.right; ++x) Pixel(x, y) = 0;
    FillCells(4, 4, 12, 12, 3);
    FillCells(5, 5, 11, 11, 0);  // a ring of 3 around a hole of 0
    ChooseColour(1, 9);
    Click(ui().paintTool);
    EXPECT_EQ(editor.tool, Tool::Paint);
    const std::vector<std::uint8_t> before = Canvas();

    for (const bool byUndoLabel : {true, false}) {
        SCOPED_TRACE(byUndoLabel ? "UNDO" : "Ctrl+Z");
        pointer->click(Qt::LeftButton, Cell(7, 7));  // inside the ring
        EXPECT_EQ(CellPixel(7, 7), 0x19);
        EXPECT_EQ(CellPixel(5, 10), 0x19);
        EXPECT_EQ(CellPixel(4, 4), 3);   // the ring stays
        EXPECT_EQ(CellPixel(0, 0), 0);   // outside it too
        if (byUndoLabel)
            Click(ui().undoLabel);
        else
            StepBack();
        EXPECT_EQ(Canvas(), before);
    }
    // Outside the ring the fill reaches the bank's edges and no further.
    pointer->click(Qt::LeftButton, Cell(0, 0));
    EXPECT_EQ(Pixel(bank.right - 1, bank.bottom - 1), 0x19);
    EXPECT_EQ(CellPixel(7, 7), 0);
    EXPECT_EQ(Pixel(bank.right, 0), before[static_cast<std::size_t>(bank.right)]);
    EXPECT_EQ(Pixel(0, bank.bottom), before[static_cast<std::size_t>(bank.bottom * kCanvasSide)]);
    EXPECT_TRUE(AnythingUnsaved());

    // A right click picks the pixel's colour, as with every tool.
    pointer->click(Qt::RightButton, Cell(4, 4));
    EXPECT_EQ(editor.paletteBase + editor.colorIndex, 3);
}

TEST_F(ExtendedTools, RotateTurnsTheRegionFromItsPanelOneStepABack)
{
    TurnOn();
    NumberCells();
    Click(ui().rotateTool);
    ASSERT_TRUE(mainWindowParts.rotatePanel->isVisible());
    QPushButton* left = Button("turnLeftButton");
    QPushButton* right = Button("turnRightButton");
    QPushButton* half = Button("halfTurnButton");

    // An oblong: only the half turn.
    Select(2, 2, 5, 4);
    EXPECT_TRUE(editor.regionMarked);
    EXPECT_FALSE(left->isEnabled());
    EXPECT_FALSE(right->isEnabled());
    EXPECT_TRUE(mainWindowParts.turnHint->isVisible());
    const std::uint8_t corner = CellPixel(2, 2);
    Click(half);
    EXPECT_EQ(CellPixel(4, 3), corner);
    StepBack();
    EXPECT_EQ(CellPixel(2, 2), corner);

    // A square: a quarter turn right puts the top-left corner top-right.
    Select(8, 8, 12, 12);
    EXPECT_TRUE(right->isEnabled());
    EXPECT_FALSE(mainWindowParts.turnHint->isVisible());
    const std::vector<std::uint8_t> before = Canvas();
    const std::uint8_t topLeft = CellPixel(8, 8), bottomLeft = CellPixel(8, 11);
    Click(right);
    EXPECT_EQ(CellPixel(11, 8), topLeft);
    EXPECT_EQ(CellPixel(8, 8), bottomLeft);
    const std::vector<std::uint8_t> turnedOnce = Canvas();
    Click(right);
    StepBack();
    EXPECT_EQ(Canvas(), turnedOnce);
    StepBack();
    EXPECT_EQ(Canvas(), before);
    Click(left);
    Click(right);
    EXPECT_EQ(Canvas(), before);

    Click(Button("rotateEndButton"));
    EXPECT_FALSE(mainWindowParts.rotatePanel->isVisible());
    EXPECT_FALSE(editor.regionMarked);
}

TEST_F(ExtendedTools, ElasticStretchesTheMarkedRegionIntoTheDraggedTarget)
{
    TurnOn();
    FillCells(0, 0, 32, 32, 0);
    CellPixel(2, 2) = 1;
    CellPixel(3, 2) = 2;
    CellPixel(2, 3) = 3;
    CellPixel(3, 3) = 4;
    Click(ui().elasticTool);
    const std::vector<std::uint8_t> before = Canvas();

    for (const bool byUndoLabel : {true, false}) {
        SCOPED_TRACE(byUndoLabel ? "UNDO" : "Ctrl+Z");
        Select(2, 2, 4, 4);
        ASSERT_TRUE(editor.regionMarked);
        EXPECT_EQ(Canvas(), before);  // selecting changes nothing
        Drag(Qt::LeftButton, Cell(2, 2), Cell(8, 6));  // from inside: 2x2 into 6x4
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(CellPixel(2 + x, 2 + y), 1 + x / 3 + 2 * (y / 2)) << x << "," << y;
        EXPECT_EQ(CellPixel(8, 2), 0);
        EXPECT_FALSE(editor.regionMarked);  // the next press selects anew
        if (byUndoLabel)
            Click(ui().undoLabel);
        else
            StepBack();
        EXPECT_EQ(Canvas(), before);
    }

    // Stretched past the bank's right edge: the part inside is written.
    editor.view = {96, 0, 128, 32};
    editor.region = editor.view;
    FillCells(0, 0, 32, 32, 0);
    CellPixel(28, 0) = 5;
    CellPixel(29, 0) = 6;
    Select(28, 0, 30, 1);
    Drag(Qt::LeftButton, Cell(28, 0), Cell(36, 4));  // 2x1 into 8x4, half outside
    EXPECT_EQ(CellPixel(28, 3), 5);
    EXPECT_EQ(CellPixel(31, 0), 5);
    const Rect& bank = editor.bankRects[0];
    EXPECT_EQ(Pixel(bank.right, 0), before[static_cast<std::size_t>(bank.right)]);  // the next bank keeps its pixels
}

TEST_F(ExtendedTools, PaletteSwapKeepsEveryBankLookingTheSameAndReplaceIsUndone)
{
    TurnOn();
    for (int bank = 0; bank < 8; ++bank) {
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) Pixel(x, y) = static_cast<std::uint8_t>((x * 3 + y + bank) % 20);
    }
    for (int i = 0; i < 256; ++i) ColorTable[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x010305);
    ResetHistory();
    Click(ui().paletteTool);
    ASSERT_TRUE(mainWindowParts.palettePanel->isVisible());
    const int drawing = editor.paletteBase + editor.colorIndex;
    PickOnStrip(2);
    PickOnStrip(7);
    EXPECT_EQ(editor.paletteChoice, (std::array<int, 2>{2, 7}));
    EXPECT_EQ(editor.paletteBase + editor.colorIndex, drawing);  // the strip chose no drawing colour
    EXPECT_EQ(mainWindowParts.paletteChoiceReadouts[1]->text(), QStringLiteral("B 07"));

    const std::vector<std::uint32_t> shown = RenderedBanks();
    const std::vector<std::uint8_t> before = Canvas();
    const auto colour2 = ColorTable[2], colour7 = ColorTable[7];
    Click(Button("swapColoursButton"));
    EXPECT_EQ(ColorTable[2], colour7);
    EXPECT_EQ(ColorTable[7], colour2);
    EXPECT_NE(Canvas(), before);
    EXPECT_EQ(RenderedBanks(), shown);
    EXPECT_TRUE(PaletteUnsaved());
    StepBack();
    EXPECT_EQ(Canvas(), before);
    EXPECT_EQ(ColorTable[2], colour2);

    // Replace: A's pixels of the current bank only, taken back by UNDO.
    Click(Button("replaceColourButton"));
    const Rect& bank0 = editor.bankRects[0];
    EXPECT_FALSE(HoldsValue(editor.canvas, kCanvasSide, bank0, 2));
    EXPECT_TRUE(HoldsValue(editor.canvas, kCanvasSide, editor.bankRects[1], 2));
    Click(ui().undoLabel);
    EXPECT_EQ(Canvas(), before);
}

TEST_F(ExtendedTools, SwapIsRefusedWhereABankFromAFileCannotHoldTheOtherValue)
{
    TurnOn();
    for (int y = 0; y < 4; ++y) CanvasPixel(editor.canvas, editor.bankRects[3].left, editor.bankRects[3].top + y) = 1;
    BankSource source;
    source.path = "/nowhere/game.bin";
    source.layout = formats::TileLayout::TwoBitPlanes;  // 2 bits a pixel
    tileSources.banks[3] = source;
    ResetHistory();
    Click(ui().paletteTool);
    PickOnStrip(1);
    PickOnStrip(9);
    const std::vector<std::uint8_t> before = Canvas();
    const auto palette = ColorTable;
    Click(Button("swapColoursButton"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("BANK3")));
    EXPECT_EQ(Canvas(), before);
    EXPECT_EQ(ColorTable, palette);

    // Values the layout holds swap: 1 and 2.
    PickOnStrip(1);
    PickOnStrip(2);
    Click(Button("swapColoursButton"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(CanvasPixel(editor.canvas, editor.bankRects[3].left, editor.bankRects[3].top), 2);
}

TEST_F(ExtendedTools, ABankOfFewColoursShowsInItsPaletteRowAndDrawsItsPlaceInIt)
{
    const Rect& bank = editor.bankRects[0];
    for (int y = bank.top; y < bank.bottom; ++y)
        for (int x = bank.left; x < bank.right; ++x) Pixel(x, y) = static_cast<std::uint8_t>((x + y) % 16);
    for (int i = 0; i < 256; ++i) ColorTable[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x010305 + 7);
    ResetHistory();
    const std::uint8_t value = CellPixel(3, 4);
    TurnOn();
    EXPECT_EQ(mainWindowParts.bankRowLabel->text(), QStringLiteral("R0"));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_BracketRight, Qt::NoModifier);
    EXPECT_EQ(bankPaletteRows[0], 3);
    EXPECT_EQ(mainWindowParts.bankRowLabel->text(), QStringLiteral("R3"));
    EXPECT_EQ(WindowPixel(Cell(3, 4)), ScreenColour(48 + value));
    EXPECT_FALSE(MapUnsaved());  // a row is no saved work

    // Entry 3 * 16 + 9 of the row draws 9.
    ChooseColour(3, 9);
    Click(ui().dotTool);
    pointer->click(Qt::LeftButton, Cell(10, 10));
    EXPECT_EQ(CellPixel(10, 10), 9);
    EXPECT_EQ(WindowPixel(Cell(10, 10)), ScreenColour(48 + 9));

    // Ctrl+Z takes back the dot, then the row steps one at a time.
    StepBack();
    EXPECT_EQ(CellPixel(10, 10), static_cast<std::uint8_t>((10 + 10) % 16));
    StepBack();
    EXPECT_EQ(bankPaletteRows[0], 2);

    // A value that does not fit a row: the bank shows its values as they are.
    CellPixel(0, 0) = 200;
    pointer->click(Qt::LeftButton, Cell(10, 10));
    EXPECT_EQ(CellPixel(10, 10), 3 * 16 + 9);  // the entry itself now
    EXPECT_EQ(WindowPixel(Cell(3, 4)), ScreenColour(value));
    CellPixel(0, 0) = 0;
    CellPixel(10, 10) = 0;

    // Extended mode off: every bank as described.
    ToggleExtendedMode();
    EXPECT_FALSE(mainWindowParts.bankRowLabel->isVisible());
    EXPECT_EQ(WindowPixel(Cell(3, 4)), ScreenColour(value));
}

}  // namespace
