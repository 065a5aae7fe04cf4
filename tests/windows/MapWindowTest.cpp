// The map window on the real main window, driven with the pointer and keys:
// placing, picking and flipping the brush, one step of the history a drag,
// and the colours it draws a cell in.
#include "MainWindowFixture.h"
#include "formats/MapFormats.h"
#include "windows/MapWindow.h"
#include "work/History.h"
#include "work/WorkMap.h"

#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

class MapWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().previewTimer.stop();
        ResetHistory();
        Key(form(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(editor.extended);
        Key(form(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        map = &TheMapWindow();
        ASSERT_TRUE(map->isVisible());
        mapPointer = std::make_unique<platform::PointerDriver>(*map);
    }
    void TearDown() override
    {
        mapPointer.reset();
        QSettings().remove(QLatin1String(kExtendedModeSetting));
        MainWindowFixture::TearDown();
    }

    void Key(QWidget& window, int key, Qt::KeyboardModifiers modifiers)
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
    }

    // A point inside map cell (x, y), in the map window.
    QPoint MapCell(int x, int y)
    {
        const int side = 8 * map->view->zoom();
        return map->view->mapTo(map, QPoint(x * side + side / 2, y * side + side / 2));
    }
    // A point inside tile `index` of the picker's bank.
    QPoint PickerTile(int index)
    {
        const int side = 8 * map->picker->zoom();
        return map->picker->mapTo(map, QPoint(index % 16 * side + side / 2, index / 16 * side + side / 2));
    }
    const formats::MapCell& Cell(int x, int y) { return workMap.cells[static_cast<std::size_t>(y) * workMap.width + x]; }

    MapWindow* map = nullptr;
    std::unique_ptr<platform::PointerDriver> mapPointer;
};

TEST_F(MapWindowTest, ADragPlacesThePickedTileAsOneStepThatCtrlZTakesBack)
{
    ASSERT_EQ(workMap.format, formats::MapFormat::Snes);
    mapPointer->click(Qt::LeftButton, PickerTile(0x23));
    // Keys typed with the map itself focused, as after a click on it: each
    // acts once.
    Key(*map, Qt::Key_3, Qt::NoModifier);
    QTest::keyClick(map->view, Qt::Key_H);
    EXPECT_EQ(map->brush(), (MapBrush{0x23, 3, true, false}));

    const int before = HistoryStepsBack();
    mapPointer->press(Qt::LeftButton, MapCell(1, 2));
    mapPointer->move(MapCell(2, 2));
    mapPointer->move(MapCell(4, 2));
    EXPECT_EQ(HistoryStepsBack(), before);  // nothing recorded while the button is held
    mapPointer->release(Qt::LeftButton, MapCell(4, 2));
    EXPECT_EQ(HistoryStepsBack(), before + 1);
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(Cell(x, 2).tile, 0x23) << x;
        EXPECT_EQ(Cell(x, 2).row, 3);
        EXPECT_TRUE(Cell(x, 2).hflip);
        EXPECT_FALSE(Cell(x, 2).vflip);
    }
    EXPECT_EQ(Cell(0, 2).tile, 0);
    EXPECT_EQ(Cell(5, 2).tile, 0);

    // The right button takes a cell into the brush.
    mapPointer->click(Qt::LeftButton, PickerTile(0));
    Key(*map, Qt::Key_V, Qt::NoModifier);
    ASSERT_EQ(map->brush(), (MapBrush{0, 3, true, true}));
    mapPointer->click(Qt::RightButton, MapCell(2, 2));
    EXPECT_EQ(map->brush(), (MapBrush{0x23, 3, true, false}));
    EXPECT_EQ(HistoryStepsBack(), before + 1);

    Key(*map, Qt::Key_Z, Qt::ControlModifier);
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(Cell(x, 2), formats::MapCell{}) << x;
}

TEST_F(MapWindowTest, ACellTheFormatCannotHoldIsRefusedWithAReason)
{
    // A smaller map in gb, which has no rows and no flips, keeps the cells that fit.
    workMap.cells[static_cast<std::size_t>(5) * workMap.width + 6].tile = 7;
    workMap.cells[static_cast<std::size_t>(5) * workMap.width + 30].tile = 9;
    ResetHistory();
    map->widthBox->setValue(20);
    map->heightBox->setValue(18);
    map->formatBox->setCurrentIndex(static_cast<int>(formats::MapFormat::Gb));
    mapPointer->click(Qt::LeftButton, map->applyButton->mapTo(map, QPoint(4, 4)));
    ASSERT_EQ(workMap.format, formats::MapFormat::Gb);
    ASSERT_EQ(workMap.width, 20);
    ASSERT_EQ(workMap.height, 18);
    ASSERT_EQ(workMap.cells.size(), 20u * 18u);
    EXPECT_EQ(Cell(6, 5).tile, 7);
    EXPECT_EQ(HistoryStepsBack(), 1);

    Key(*map, Qt::Key_V, Qt::NoModifier);
    ASSERT_TRUE(map->brush().vflip);
    const int before = HistoryStepsBack();
    mapPointer->click(Qt::LeftButton, MapCell(3, 3));
    EXPECT_EQ(Cell(3, 3), formats::MapCell{});
    EXPECT_FALSE(map->statusLabel->text().isEmpty());
    EXPECT_EQ(HistoryStepsBack(), before);
    // A row beyond the format's one is not taken.
    Key(*map, Qt::Key_2, Qt::NoModifier);
    EXPECT_EQ(map->brush().row, 0);
}

// An NES attribute table has one row a 2x2 area: placing a cell's row sets
// its area's, and no other cell's.
TEST_F(MapWindowTest, InAnNesMapARowGoesToTheCellsWholeArea)
{
    map->widthBox->setValue(32);
    map->heightBox->setValue(30);
    map->formatBox->setCurrentIndex(static_cast<int>(formats::MapFormat::Nes));
    mapPointer->click(Qt::LeftButton, map->applyButton->mapTo(map, QPoint(4, 4)));
    ASSERT_EQ(workMap.format, formats::MapFormat::Nes);
    mapPointer->click(Qt::LeftButton, PickerTile(5));
    Key(*map, Qt::Key_2, Qt::NoModifier);
    mapPointer->click(Qt::LeftButton, MapCell(3, 5));
    EXPECT_EQ(Cell(3, 5).tile, 5);
    EXPECT_EQ(Cell(2, 4).tile, 0);  // the area's other cells keep their tiles
    for (const auto& [x, y] : {std::pair{2, 4}, std::pair{3, 4}, std::pair{2, 5}, std::pair{3, 5}})
        EXPECT_EQ(Cell(x, y).row, 2) << x << "," << y;
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{1, 5}, std::pair{3, 6}, std::pair{3, 3}})
        EXPECT_EQ(Cell(x, y).row, 0) << x << "," << y;
}

TEST_F(MapWindowTest, ACellShowsItsTilesPixelInItsRowAndFlippedInThePalettesColour)
{
    // Tile 0x11 of bank 1 (map tile 0x111) has one pixel of value 2 in its top-left corner.
    const Rect& bank = editor.bankRects[1];
    ColorTable[16] = 0x00102030;
    ColorTable[18] = 0x00405060;
    CanvasPixel(editor.canvas, bank.left + 8, bank.top + 8) = 2;
    workMap.cells[static_cast<std::size_t>(1) * workMap.width + 2] = {0x111, 1, true, false};
    map->refresh(true);
    map->zoomBox->setCurrentIndex(2);  // x4
    const QImage shown = map->view->grab().toImage();
    const auto colour = [](int index) {
        const std::uint32_t c = ColorTable[static_cast<std::size_t>(index)];
        return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    };
    ASSERT_NE(colour(16 + 2), colour(0));
    const int side = 8 * 4;
    // Flipped left-right the pixel lies in the top-right corner, in row 1 (16 colours a row).
    EXPECT_EQ(shown.pixel(2 * side + 7 * 4 + 1, side + 1) & 0xFFFFFF, colour(16 + 2) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(2 * side + 1, side + 1) & 0xFFFFFF, colour(16 + 0) & 0xFFFFFF);
}

}  // namespace

namespace {

TEST_F(MapWindowTest, TheMapLabelOpensTheWindowOnlyInExtendedMode)
{
    EXPECT_FALSE(ui().mapLabel->font().strikeOut());
    // Off: the window goes, MAP is struck out, and neither MAP nor the key opens it.
    Key(form(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(editor.extended);
    EXPECT_FALSE(map->isVisible());
    EXPECT_TRUE(ui().mapLabel->font().strikeOut());
    pointer->click(Qt::LeftButton, At(ui().mapLabel));
    Key(form(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(map->isVisible());
    // On again: a press on MAP opens it.
    Key(form(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    pointer->click(Qt::LeftButton, At(ui().mapLabel));
    EXPECT_TRUE(map->isVisible());
}

}  // namespace

namespace {

TEST_F(MapWindowTest, ShiftDragSelectsCellsThatCtrlCAndCtrlVCopyToThePointerAsOneStep)
{
    for (int i = 0; i < 4; ++i) workMap.cells[static_cast<std::size_t>(i / 2) * workMap.width + i % 2].tile = 5 + i;
    workMap.cells[static_cast<std::size_t>(1) * workMap.width + 1].hflip = true;
    ResetHistory();
    mapPointer->press(Qt::LeftButton, MapCell(0, 0), Qt::ShiftModifier);
    mapPointer->move(MapCell(1, 1));
    mapPointer->release(Qt::LeftButton, MapCell(1, 1));
    EXPECT_EQ(map->selection(), QRect(0, 0, 2, 2));
    EXPECT_EQ(Cell(1, 1).tile, 8);  // selecting places nothing
    Key(*map, Qt::Key_C, Qt::ControlModifier);
    mapPointer->move(MapCell(10, 6));
    Key(*map, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Cell(10, 6).tile, 5);
    EXPECT_EQ(Cell(11, 6).tile, 6);
    EXPECT_EQ(Cell(10, 7).tile, 7);
    EXPECT_EQ(Cell(11, 7), Cell(1, 1));
    EXPECT_EQ(Cell(12, 6).tile, 0);
    EXPECT_EQ(HistoryStepsBack(), 1);
}

}  // namespace
