// Thousands of random pointer sequences of all three buttons over the panes,
// the labels and the rest of the real main window, with every tool, zoom and
// bank. After every event: nothing outside the bank area changes, drawing
// changes only the current bank's view, the view stays a fitted square, and
// an UNDO right after a drawing operation gives back the canvas exactly.
// The seed is printed on failure; PIXORIA_RANDOM_SEED repeats a run.
#include "EditingWindowFixture.h"

#include <QPushButton>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

class RandomSession : public EditingWindow {
protected:
    // Checks what the last event did to the canvas against the copy taken
    // before it, then takes a new copy.
    ::testing::AssertionResult CanvasChangedOnlyWhereAllowed(bool undo)
    {
        const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
        const Rect view{bank.left + editor.view.left, bank.top + editor.view.top, bank.left + editor.view.right,
                        bank.top + editor.view.bottom};
        for (int y = 0; y < kCanvasSide; ++y) {
            const std::uint8_t* now = editor.canvas + static_cast<std::size_t>(y) * kCanvasSide;
            std::uint8_t* was = previous.data() + static_cast<std::size_t>(y) * kCanvasSide;
            if (std::memcmp(now, was, kCanvasSide) == 0) continue;
            for (int x = 0; x < kCanvasSide; ++x) {
                if (now[x] == was[x]) continue;
                if (x >= kBankAreaWidth || y >= kBankAreaHeight)
                    return ::testing::AssertionFailure() << "canvas byte outside the banks changed at " << x << "," << y;
                if (!undo && !view.contains(x, y))
                    return ::testing::AssertionFailure()
                           << "pixel outside the view " << ::testing::PrintToString(view) << " changed at " << x << "," << y;
            }
            std::memcpy(was, now, kCanvasSide);
        }
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult ViewIsAFittedSquare()
    {
        const Rect& v = editor.view;
        const int size = 256 / Scale();
        if (v.width() == size && v.height() == size && v.left >= 0 && v.top >= 0 && v.right <= 128 && v.bottom <= 128)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "view " << ::testing::PrintToString(v) << " at scale " << Scale();
    }

    void Check(bool undo = false)
    {
        ASSERT_TRUE(ViewIsAFittedSquare()) << "step " << step;
        ASSERT_TRUE(CanvasChangedOnlyWhereAllowed(undo)) << "step " << step;
    }

    QPoint ZoomPanePoint() { return {304 + Uniform(0, 255), 136 + Uniform(0, 255)}; }
    QPoint OverviewPoint() { return {8 + Uniform(0, 255), 136 + Uniform(0, 255)}; }
    // A point of the window with no control on it.
    QPoint BareFormPoint()
    {
        for (;;) {
            const QPoint p(Uniform(0, form().width() - 1), Uniform(0, form().height() - 1));
            if (!form().childAt(p)) return p;
        }
    }
    QPoint PressPoint()
    {
        const int where = Uniform(0, 9);
        return where < 6 ? ZoomPanePoint() : where < 8 ? OverviewPoint() : BareFormPoint();
    }
    QPoint MovePoint()
    {
        const int where = Uniform(0, 9);
        return where < 5 ? ZoomPanePoint() : where < 7 ? OverviewPoint() : QPoint(Uniform(-300, 900), Uniform(-300, 700));
    }
    Qt::MouseButton RandomButton()
    {
        const int b = Uniform(0, 9);
        return b < 6 ? Qt::LeftButton : b < 8 ? Qt::RightButton : Qt::MiddleButton;
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void ClickSomeControl()
    {
        QWidget* control = nullptr;
        switch (Uniform(0, 6)) {
        case 0:
        case 1:
            if (ui().Panel1->isVisible()) {
                QPushButton* shift[] = {ui().Button2, ui().Button3, ui().Button4, ui().Button5, ui().Button1};
                control = shift[Uniform(0, 4)];
            } else if (ui().Panel2->isVisible()) {
                QPushButton* flip[] = {ui().Button7, ui().Button9, ui().Button6};
                control = flip[Uniform(0, 2)];
            } else {
                QWidget* tools[] = {ui().tool1, ui().tool2, ui().tool3, ui().tool4, ui().tool5, ui().tool6,
                                    ui().tool7, ui().tool8, ui().tool9, ui().Label34, ui().Label35};
                control = tools[Uniform(0, 10)];
            }
            break;
        case 2: control = Form1.zoomLabels[static_cast<std::size_t>(Uniform(0, 2))]; break;
        case 3:
        case 6: control = Form1.bankLabels[static_cast<std::size_t>(Uniform(0, 7))]; break;
        case 4: control = Form1.blockLabels[static_cast<std::size_t>(Uniform(0, 15))]; break;
        case 5:
            pointer->click(Qt::LeftButton, At(ui().Image3, {4, Uniform(0, 255)}));
            Check();
            return;
        }
        Click(control);
        Check();
    }

    // One press, a few moves, perhaps a click of another button on the way,
    // and the release. Returns true when it was a drawing operation that an
    // UNDO should take back entirely to `beforeOperation`.
    bool PointerSequence()
    {
        const Qt::MouseButton button = RandomButton();
        const QPoint pressed = PressPoint();
        const bool startsDrawing = button == Qt::LeftButton && editor.tool <= 4 && Rect{304, 136, 560, 392}.contains(pressed.x(), pressed.y());
        if (startsDrawing) {
            beforeOperation = Canvas();
            ++operationsByTool[static_cast<std::size_t>(editor.tool)];
            ++operationsByZoom[static_cast<std::size_t>(editor.zoom)];
            ++operationsByBank[static_cast<std::size_t>(editor.bank)];
        }
        pointer->press(button, pressed);
        Check();
        const int moves = Uniform(0, 6);
        for (int m = 0; m < moves; ++m) {
            pointer->move(MovePoint());
            Check();
            if (Uniform(0, 9) == 0) {
                const Qt::MouseButton other = button == Qt::LeftButton ? (Uniform(0, 1) ? Qt::RightButton : Qt::MiddleButton)
                                                                       : Qt::LeftButton;
                const QPoint at = Uniform(0, 1) ? ZoomPanePoint() : MovePoint();
                pointer->press(other, at);
                Check();
                pointer->release(other, Uniform(0, 1) ? at : MovePoint());
                Check();
            }
        }
        pointer->release(button, MovePoint());
        Check();
        return startsDrawing;
    }

    std::mt19937 random;
    std::vector<std::uint8_t> previous;
    std::vector<std::uint8_t> beforeOperation;
    int step = 0;
    // Drawing operations started by tool, zoom and bank.
    std::array<int, 5> operationsByTool{};
    std::array<int, 3> operationsByZoom{};
    std::array<int, 8> operationsByBank{};
};

TEST_F(RandomSession, EditingStaysInsideTheViewAndUndoRestoresTheCanvas)
{
    unsigned seed = 20240611;
    if (const char* given = std::getenv("PIXORIA_RANDOM_SEED")) seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set PIXORIA_RANDOM_SEED to repeat)");
    random.seed(seed);

    // Random pixels everywhere, outside the banks too.
    std::independent_bits_engine<std::mt19937, 8, unsigned> bytes(seed);
    for (std::size_t i = 0; i < kCanvasBytes; ++i) editor.canvas[i] = static_cast<std::uint8_t>(bytes());
    previous = Canvas();
    Click(ui().bank0);

    int undone = 0;
    for (step = 0; step < 3000; ++step) {
        if (Uniform(0, 3) == 0) {
            ClickSomeControl();
            if (HasFatalFailure()) return;
            continue;
        }
        const bool drew = PointerSequence();
        if (HasFatalFailure()) return;
        if (drew && Uniform(0, 2) == 0) {
            Click(ui().Label29);
            Check(true);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(Canvas() == beforeOperation) << "UNDO after the operation of step " << step;
            ++undone;
        }
    }
    // The sequences reached every drawing tool, zoom and bank.
    for (int n : operationsByTool) EXPECT_GE(n, 5);
    for (int n : operationsByZoom) EXPECT_GE(n, 5);
    for (int n : operationsByBank) EXPECT_GE(n, 1);
    EXPECT_GE(undone, 40);
}

}  // namespace
