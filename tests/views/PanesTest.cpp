#include "MainWindowFixture.h"
#include "views/Panes.h"
#include "Printers.h"

#include <string>
#include <vector>

namespace {

constexpr QPoint kZoomPane{304, 136};
constexpr QPoint kOverviewPane{8, 136};

// Rows 1..15 of one column of a pane image over a black bank, as '#' (white)
// and '.' (black): enough to tell the three line styles apart.
std::string ColumnPattern(const QImage& pane, int x)
{
    std::string pattern;
    for (int y = 1; y < 16; ++y) pattern += (pane.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '#' : '.';
    return pattern;
}

const std::string kSolid = "###############";
const std::string kDotted = "##...###...###.";        // 3 on, 3 off, from row 0
const std::string kDashDotDot = "########...###.";    // 9 on, 3 off, 3 on, 3 off, ...
const std::string kNone = "...............";

struct GridLine {
    int x;
    const std::string* style;
};

class Panes : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().previewTimer.stop();
    }

    void Press(QWidget* label) { pointer->click(Qt::LeftButton, At(label)); }

    const QImage& ZoomImage() { return ui().zoomBuffer->picture(); }
    const QImage& OverviewImage() { return ui().overviewBuffer->picture(); }

    // Every column of the zoom pane: a line of the listed style or no line.
    void ExpectZoomColumns(const std::vector<GridLine>& lines)
    {
        for (int x = 0; x < 256; ++x) {
            const std::string* expected = &kNone;
            for (const GridLine& line : lines)
                if (line.x == x) expected = line.style;
            // Columns of pixel-corner dots are checked separately.
            if (expected == &kNone && editor.zoom == Zoom::X4 && x % 8 == 0) continue;
            EXPECT_EQ(ColumnPattern(ZoomImage(), x), *expected) << "pane column " << x;
        }
    }
};

TEST_F(Panes, ZoomGridFollowsTheBankAtEachZoom)
{
    // Start: x4 with the view at (0, 0, 32, 32).
    ExpectZoomColumns({{0, &kDashDotDot}, {64, &kDotted}, {128, &kDashDotDot}, {192, &kDotted}});
    // x2 from there recentres on (16, 16) and fits (0, 0, 64, 64): a line every 32.
    Press(ui().zoom2Label);
    EXPECT_EQ(editor.view, (Rect{0, 0, 64, 64}));
    ExpectZoomColumns({{0, &kDashDotDot}, {32, &kDotted}, {64, &kDashDotDot}, {96, &kDotted},
                       {128, &kDashDotDot}, {160, &kDotted}, {192, &kDashDotDot}, {224, &kDotted}});
    // x1 shows the whole bank: a line every 16, solid in the middle.
    Press(ui().zoom1Label);
    EXPECT_EQ(editor.view, (Rect{0, 0, 128, 128}));
    std::vector<GridLine> bank;
    for (int i = 0; i < 16; ++i) bank.push_back({16 * i, i == 8 ? &kSolid : i % 2 ? &kDotted : &kDashDotDot});
    ExpectZoomColumns(bank);
    // The zoom pane then equals the overview pane but for the lines at 0 and the
    // frame along the overview's edges.
    for (int y = 1; y < 255; ++y)
        for (int x = 1; x < 255; ++x)
            ASSERT_EQ(ZoomImage().pixel(x, y), OverviewImage().pixel(x, y)) << x << ", " << y;
    // x4 from x1 recentres on (64, 64): the solid line falls at 128.
    Press(ui().zoom4Label);
    EXPECT_EQ(editor.view, (Rect{48, 48, 80, 80}));
    ExpectZoomColumns({{0, &kDashDotDot}, {64, &kDotted}, {128, &kSolid}, {192, &kDotted}});
    // A view starting at bank column 3: the first line is bank column 8, at pane x 40.
    editor.view = {3, 0, 35, 32};
    RenderZoomPane();
    ExpectZoomColumns({{40, &kDotted}, {104, &kDashDotDot}, {168, &kDotted}, {232, &kDashDotDot}});
}

// Columns 1..15 of one row of a pane image, as ColumnPattern reads rows.
std::string RowPattern(const QImage& pane, int y)
{
    std::string pattern;
    for (int x = 1; x < 16; ++x) pattern += (pane.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '#' : '.';
    return pattern;
}

TEST_F(Panes, HorizontalLinesAndDotsFollowAViewOffTheTiles)
{
    const struct {
        QWidget* zoomLabel;
        Rect view;
        std::vector<GridLine> rows;  // y and style of every horizontal line
        std::vector<int> columns;    // x of every vertical line
    } cases[] = {
        // x4, view top 5: the first boundary is bank row 8 at pane y 24.
        {ui().zoom4Label, {3, 5, 35, 37}, {{24, &kDotted}, {88, &kDashDotDot}, {152, &kDotted}, {216, &kDashDotDot}},
         {40, 104, 168, 232}},
        // x2, view top 5: every 32 from y 12, bank row 64 solid at y 236.
        {ui().zoom2Label, {3, 5, 67, 69},
         {{12, &kDotted}, {44, &kDashDotDot}, {76, &kDotted}, {108, &kDashDotDot}, {140, &kDotted},
          {172, &kDashDotDot}, {204, &kDotted}, {236, &kSolid}},
         {20, 52, 84, 116, 148, 180, 212, 244}},
    };
    for (const auto& c : cases) {
        Press(c.zoomLabel);
        editor.view = c.view;
        RenderZoomPane();
        const bool dots = editor.zoom == Zoom::X4;
        for (int y = 0; y < 256; ++y) {
            const std::string* expected = &kNone;
            for (const GridLine& line : c.rows)
                if (line.x == y) expected = line.style;
            if (expected == &kNone && dots && y % 8 == 0) continue;  // a row of dots
            EXPECT_EQ(RowPattern(ZoomImage(), y), *expected) << "x" << (1 << static_cast<int>(editor.zoom)) << " pane row " << y;
        }
        // Dots on every pixel corner that no line passes, and nowhere else.
        for (int y = 8; y < 256; y += 8) {
            for (int x = 8; x < 256; x += 8) {
                bool onLine = false;
                for (const GridLine& line : c.rows) onLine = onLine || line.x == y;
                for (int column : c.columns) onLine = onLine || column == x;
                if (onLine) continue;
                EXPECT_EQ((ZoomImage().pixel(x, y) & 0xFFFFFF) == 0xFFFFFF, dots) << x << ", " << y;
                EXPECT_EQ(ZoomImage().pixel(x + 3, y + 3) & 0xFFFFFF, 0u) << x + 3 << ", " << y + 3;
            }
        }
    }
}

TEST_F(Panes, DotsMarkPixelCornersOnlyAtTheHighestZoom)
{
    const struct {
        QPoint at;
        bool white;
    } start[] = {
        {{8, 8}, true},    {{16, 24}, true}, {{248, 248}, true}, {{56, 8}, true},
        {{9, 8}, false},   {{4, 4}, false},  {{8, 9}, false},    {{60, 60}, false},
    };
    for (const auto& c : start)
        EXPECT_EQ((ZoomImage().pixel(c.at) & 0xFFFFFF) == 0xFFFFFF, c.white) << "x4 " << c.at.x() << ", " << c.at.y();
    Press(ui().zoom2Label);
    EXPECT_EQ(ZoomImage().pixel(8, 8) & 0xFFFFFF, 0u) << "no dots at x2";
    EXPECT_EQ(ZoomImage().pixel(16, 24) & 0xFFFFFF, 0u);
}

TEST_F(Panes, OverviewFrameOutlinesTheView)
{
    Press(ui().overviewGridLabel);  // grid off, so only the frame is white
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool frame = (x <= 63 && y <= 63) && (x == 0 || x == 63 || y == 0 || y == 63);
            ASSERT_EQ((OverviewImage().pixel(x, y) & 0xFFFFFF) == 0xFFFFFF, frame) << x << ", " << y;
        }
    }
    EXPECT_EQ(WindowPixel(kOverviewPane + QPoint(63, 63)), 0xFFFFFFu);
}

TEST_F(Panes, GridTogglesAffectOnlyTheirOwnPane)
{
    const QImage overviewBefore = OverviewImage().copy();
    Press(ui().zoomGridLabel);
    EXPECT_EQ(editor.zoomGrid, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(ZoomImage().pixel(x, y) & 0xFFFFFF, 0u) << x << ", " << y;
    EXPECT_EQ(OverviewImage(), overviewBefore);

    const QImage zoomBefore = ZoomImage().copy();
    Press(ui().overviewGridLabel);
    EXPECT_EQ(editor.overviewGrid, 0);
    EXPECT_EQ(ColumnPattern(OverviewImage(), 128), kNone);
    EXPECT_EQ(ZoomImage(), zoomBefore);
    Press(ui().zoomGridLabel);
    EXPECT_EQ(ColumnPattern(ZoomImage(), 64), kDotted);
}

TEST_F(Panes, FitRectIntoBankKeepsTheSize)
{
    const struct {
        Rect in;
        Rect out;
    } cases[] = {
        {{-16, -16, 48, 48}, {0, 0, 64, 64}},   {{100, 100, 164, 164}, {64, 64, 128, 128}},
        {{-5, 120, 27, 152}, {0, 96, 32, 128}}, {{10, 20, 42, 52}, {10, 20, 42, 52}},
        {{-64, 0, 64, 128}, {0, 0, 128, 128}},
    };
    for (const auto& c : cases) {
        Rect r = c.in;
        FitRectIntoBank(r);
        EXPECT_EQ(r, c.out);
    }
}

TEST_F(Panes, ZoomPressResetsTheRegionEvenWithoutAChange)
{
    editor.region = {2, 3, 5, 9};
    Press(ui().zoom4Label);
    EXPECT_EQ(editor.view, (Rect{0, 0, 32, 32}));
    EXPECT_EQ(editor.region, editor.view);
    EXPECT_EQ(ui().zoom4Label->backColor(), QColor(255, 255, 255));
}

TEST_F(Panes, BankChangeKeepsViewAndRegion)
{
    Press(ui().zoom1Label);
    Press(ui().zoom4Label);  // view (48, 48, 80, 80)
    editor.region = {50, 50, 60, 60};
    CanvasPixel(editor.canvas, 128 + 48, 128 + 48) = 1;  // bank 5, bank pixel (48, 48): red
    CanvasPixel(editor.canvas, 48, 48) = 2;              // bank 0, same place: green
    Press(ui().bankLabel5);
    EXPECT_EQ(editor.bank, 5);
    EXPECT_EQ(editor.view, (Rect{48, 48, 80, 80}));
    EXPECT_EQ(editor.region, (Rect{50, 50, 60, 60}));
    EXPECT_EQ(WindowPixel(kZoomPane + QPoint(4, 4)), 0xFF0000u);
    EXPECT_EQ(ui().bankLabel5->fontColor(), QColor(0, 128, 0));
    EXPECT_EQ(ui().bankLabel0->fontColor(), QColor(0, 0, 0));
}

}  // namespace
