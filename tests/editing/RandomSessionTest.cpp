// Thousands of random pointer sequences of all three buttons over the panes,
// the labels and the rest of the real main window, with every tool, zoom and
// bank. After every event: nothing outside the bank area changes, drawing
// changes only the current bank's view, the view stays a fitted square, and
// an UNDO right after a drawing operation gives back the canvas exactly.
// The seed is printed on failure; PIXORIA_RANDOM_SEED repeats a run.
#include "windows/BankCopy.h"
#include "EditingWindowFixture.h"
#include "windows/BankCopyWindow.h"
#include "ui_BankCopyWindow.h"

#include <QPushButton>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

class RandomSession : public EditingWindow {
protected:
    // The seed (PIXORIA_RANDOM_SEED, else `fallback`) seeds the session and
    // fills the whole canvas, outside the banks too, with random pixels.
    unsigned StartSession(unsigned fallback)
    {
        unsigned seed = fallback;
        if (const char* given = std::getenv("PIXORIA_RANDOM_SEED")) seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
        random.seed(seed);
        std::independent_bits_engine<std::mt19937, 8, unsigned> bytes(seed);
        for (std::size_t i = 0; i < kCanvasBytes; ++i) editor.canvas[i] = static_cast<std::uint8_t>(bytes());
        previous = Canvas();
        return seed;
    }

    // The line scripts/soak counts the steps by.
    void ReportSteps(unsigned seed) const { std::printf("seed %u: %d steps\n", seed, step); }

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
            if (ui().shiftPanel->isVisible()) {
                QPushButton* shift[] = {ui().shiftLeftButton, ui().shiftRightButton, ui().shiftUpButton, ui().shiftDownButton, ui().shiftEndButton};
                control = shift[Uniform(0, 4)];
            } else if (ui().flipPanel->isVisible()) {
                QPushButton* flip[] = {ui().flipLeftRightButton, ui().flipTopBottomButton, ui().flipEndButton};
                control = flip[Uniform(0, 2)];
            } else {
                QWidget* tools[] = {ui().dotTool, ui().lineTool, ui().boxTool, ui().circleTool, ui().copyTool, ui().elasticTool,
                                    ui().rotateTool, ui().flipTool, ui().shiftTool, ui().paintTool, ui().paletteTool};
                control = tools[Uniform(0, 10)];
            }
            break;
        case 2: control = mainWindowParts.zoomLabels[static_cast<std::size_t>(Uniform(0, 2))]; break;
        case 3:
        case 6: control = mainWindowParts.bankLabels[static_cast<std::size_t>(Uniform(0, 7))]; break;
        case 4: control = mainWindowParts.blockLabels[static_cast<std::size_t>(Uniform(0, 15))]; break;
        case 5:
            pointer->click(Qt::LeftButton, At(ui().paletteStrip, {4, Uniform(0, 255)}));
            Check();
            return;
        }
        Click(control);
        Check();
    }

    // One press, a few moves, perhaps a click of another button on the way,
    // and the release. Returns true when it was a drawing operation that an
    // UNDO should take back entirely to `beforeOperation`. `draw` makes it
    // start with the left button in the zoom pane.
    bool PointerSequence(bool draw = false)
    {
        const Qt::MouseButton button = draw ? Qt::LeftButton : RandomButton();
        const QPoint pressed = draw ? ZoomPanePoint() : PressPoint();
        const bool startsDrawing = button == Qt::LeftButton && editor.tool <= Tool::Copy && Rect{304, 136, 560, 392}.contains(pressed.x(), pressed.y());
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

    // Drawing operation `n` of a fixed round: tool n mod 5, zoom n mod 3 and
    // bank n mod 8 chosen with their labels (a FLIP or SHIFT panel closed
    // first), a pointer sequence that draws, and UNDO. Mixed into the random
    // steps, these make every tool, zoom and bank draw for any seed.
    void SteeredOperation(int n)
    {
        if (ui().shiftPanel->isVisible()) Click(ui().shiftEndButton);
        if (ui().flipPanel->isVisible()) Click(ui().flipEndButton);
        QWidget* tools[] = {ui().dotTool, ui().lineTool, ui().boxTool, ui().circleTool, ui().copyTool};
        Click(tools[n % 5]);
        Click(mainWindowParts.zoomLabels[static_cast<std::size_t>(n % 3)]);
        Click(mainWindowParts.bankLabels[static_cast<std::size_t>(n % 8)]);
        Check();
        if (HasFatalFailure()) return;
        ASSERT_EQ(editor.tool, static_cast<Tool>(n % 5)) << "step " << step;
        ASSERT_EQ(editor.zoom, static_cast<Zoom>(n % 3)) << "step " << step;
        ASSERT_EQ(editor.bank, n % 8) << "step " << step;
        ASSERT_TRUE(PointerSequence(true)) << "step " << step;
        if (HasFatalFailure()) return;
        Undo();
    }

    void Undo()
    {
        Click(ui().undoLabel);
        Check(true);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Canvas() == beforeOperation) << "UNDO after the operation of step " << step;
        ++undone;
    }

    std::mt19937 random;
    std::vector<std::uint8_t> previous;
    std::vector<std::uint8_t> beforeOperation;
    int step = 0;
    int undone = 0;
    // Drawing operations started by tool, zoom and bank.
    std::array<int, 5> operationsByTool{};
    std::array<int, 3> operationsByZoom{};
    std::array<int, 8> operationsByBank{};
};

TEST_F(RandomSession, EditingStaysInsideTheViewAndUndoRestoresTheCanvas)
{
    const unsigned seed = StartSession(20240611);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set PIXORIA_RANDOM_SEED to repeat)");
    Click(ui().bankLabel0);

    for (step = 0; step < 3000; ++step) {
        // Every 60th step is a steered drawing operation and its UNDO.
        if (step % 60 == 30) {
            SteeredOperation(step / 60);
            if (HasFatalFailure()) return;
            continue;
        }
        if (Uniform(0, 3) == 0) {
            ClickSomeControl();
            if (HasFatalFailure()) return;
            continue;
        }
        const bool drew = PointerSequence();
        if (HasFatalFailure()) return;
        if (drew && Uniform(0, 2) == 0) {
            Undo();
            if (HasFatalFailure()) return;
        }
    }
    ReportSteps(seed);
    // The sequences reached every drawing tool, zoom and bank (the steered
    // operations alone give each tool 10, each zoom 16 and each bank 6).
    for (int n : operationsByTool) EXPECT_GE(n, 5);
    for (int n : operationsByZoom) EXPECT_GE(n, 5);
    for (int n : operationsByBank) EXPECT_GE(n, 1);
    EXPECT_GE(undone, 40);
}

}  // namespace

// The same kind of session through the bank copy window: seeded random
// presses, moves and releases of all three buttons over both panes, the bank
// labels and beyond the panes, mixed with visits to the main window. After
// every event here: the canvas changed only by the paste the event should
// make (so nothing outside the two panes' banks, and no paste across a bank
// edge), a right release copied the rectangle under the drag, the block's
// header matches its size, and undoCount is untouched.
namespace {

// What an event should paste: the block at the tile under pane point `p` of
// `pane`, cut at the bank's right and bottom edges; none for pane -1.
struct Paste {
    int pane = -1;
    QPoint p;
};

class RandomBankCopySession : public RandomSession {
protected:
    void TearDown() override
    {
        copyPointer.reset();
        BankCopyBlock.reset();
        RandomSession::TearDown();
    }

    BankCopyWindow& copyForm() { return *windows->bankCopy; }
    Ui::BankCopyWindow& copyUi() { return windows->bankCopy->ui(); }

    static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    // The tile edge a selection corner goes to: the nearest, with the last
    // 4 pane pixels of a tile rounding up.
    static int Corner(int p) { return FloorDiv(p + 4, 16) * 16; }
    static QPoint PaneOrigin(int pane) { return {pane == 0 ? 8 : 304, 136}; }
    static int PaneAt(QPoint p)
    {
        for (int pane : {0, 1})
            if (QRect(PaneOrigin(pane), QSize(256, 256)).contains(p)) return pane;
        return -1;
    }
    static const Rect& BankOfPane(int pane)
    {
        return editor.bankRects[static_cast<std::size_t>(pane == 0 ? editor.bank : editor.copyTargetBank)];
    }

    std::vector<std::uint8_t> Block() const
    {
        const std::uint8_t* b = BankCopyBlock.get();
        if (!b) return {};
        return {b, b + kBankCopyHeaderBytes + BankCopyByteCount(b)};
    }

    void EnterCopyWindow()
    {
        Click(ui().copyLabel);
        QCoreApplication::processEvents();
        ASSERT_TRUE(copyForm().isVisible()) << "step " << step;
        ASSERT_FALSE(form().isVisible()) << "step " << step;
        copyPointer = std::make_unique<platform::PointerDriver>(copyForm());
        undoCountHere = editor.undoCount;
        ++visits;
    }

    void LeaveCopyWindow(bool throughTitleBar = false)
    {
        // Anywhere the window fits on the offscreen screen (800x600).
        copyForm().move(Uniform(0, 150), Uniform(0, 100));
        const QPoint place = copyForm().pos();
        if (throughTitleBar || Uniform(0, 2) == 0) {
            copyForm().windowHandle()->close();  // through the title bar
            ++closeRequests;
        } else {
            copyPointer->click(Qt::LeftButton, copyUi().editLabel->mapTo(&copyForm(), QPoint(2, 2)));
        }
        QCoreApplication::processEvents();
        copyPointer.reset();
        ASSERT_FALSE(copyForm().isVisible()) << "step " << step;
        ASSERT_TRUE(form().isVisible()) << "step " << step;
        ASSERT_EQ(form().pos(), place) << "step " << step;
        ASSERT_EQ(mainWindowParts.bankLabels[static_cast<std::size_t>(editor.bank)]->fontColor(), QColor(0, 128, 0))
            << "step " << step;
    }

    // Checks the last event against the copy of the canvas and block taken
    // before it, then takes new copies.
    ::testing::AssertionResult CopyWindowEventWasRight(const Paste& paste, const Rect* copied)
    {
        if (editor.undoCount != undoCountHere)
            return ::testing::AssertionFailure() << "undoCount changed to " << editor.undoCount;
        if (editor.heldButton != modelHeld)
            return ::testing::AssertionFailure() << "heldButton " << editor.heldButton << ", expected " << modelHeld;
        const std::uint8_t* block = BankCopyBlock.get();
        if (block) {
            const int w = BankCopyWidth(block);
            const int h = BankCopyHeight(block);
            if (BankCopyByteCount(block) != static_cast<std::uint32_t>(w * h) || w % 8 || h % 8 || w < 8 || h < 8 ||
                w > 128 || h > 128)
                return ::testing::AssertionFailure() << "block header " << BankCopyByteCount(block) << ", " << w << "x" << h;
        }
        if (copied) {
            if (copied->width() <= 0 || copied->height() <= 0) {
                if (block) return ::testing::AssertionFailure() << "an empty selection left a block";
            } else {
                if (!block || BankCopyWidth(block) != copied->width() || BankCopyHeight(block) != copied->height())
                    return ::testing::AssertionFailure() << "no block of " << ::testing::PrintToString(*copied);
                for (int y = 0; y < copied->height(); ++y)
                    if (std::memcmp(block + kBankCopyHeaderBytes + y * copied->width(),
                                    &CanvasPixel(editor.canvas, copied->left, copied->top + y),
                                    static_cast<std::size_t>(copied->width())) != 0)
                        return ::testing::AssertionFailure() << "block row " << y << " is not the canvas";
                ++copies;
            }
            if (!block) ++emptied;
        } else if (Block() != previousBlock) {
            return ::testing::AssertionFailure() << "the block changed without a right release";
        }

        // Where the paste may write, and what.
        Rect area{};
        int ox = 0, oy = 0, bw = 0;
        if (paste.pane >= 0 && !previousBlock.empty()) {
            const Rect& bank = BankOfPane(paste.pane);
            ox = std::min(bank.left + std::max(paste.p.x(), 0) / 16 * 8, bank.right);
            oy = std::min(bank.top + std::max(paste.p.y(), 0) / 16 * 8, bank.bottom);
            bw = BankCopyWidth(previousBlock.data());
            area = {ox, oy, std::min(ox + bw, bank.right), std::min(oy + BankCopyHeight(previousBlock.data()), bank.bottom)};
        }
        // The rows below the banks are compared once a sequence (below).
        for (int y = 0; y < kBankAreaHeight; ++y) {
            const std::uint8_t* now = editor.canvas + static_cast<std::size_t>(y) * kCanvasSide;
            std::uint8_t* was = previous.data() + static_cast<std::size_t>(y) * kCanvasSide;
            if (y >= area.top && y < area.bottom) {
                const std::uint8_t* row = previousBlock.data() + kBankCopyHeaderBytes + (y - oy) * bw;
                if (std::memcmp(now + area.left, row, static_cast<std::size_t>(area.width())) != 0)
                    return ::testing::AssertionFailure() << "row " << y << " of the paste at " << ox << "," << oy
                                                         << " is not the block";
                if (std::memcmp(was + area.left, row, static_cast<std::size_t>(area.width())) != 0) ++pastedPixels;
                std::memcpy(was + area.left, now + area.left, static_cast<std::size_t>(area.width()));
            }
            if (std::memcmp(now, was, kCanvasSide) == 0) continue;
            for (int x = 0; x < kCanvasSide; ++x)
                if (now[x] != was[x])
                    return ::testing::AssertionFailure()
                           << "canvas (" << x << ", " << y << ") changed outside the paste "
                           << ::testing::PrintToString(area) << " (banks " << editor.bank << ", "
                           << editor.copyTargetBank << ")";
        }
        previousBlock = Block();
        return ::testing::AssertionSuccess();
    }

    void CheckHere(const Paste& paste = {}, const Rect* copied = nullptr)
    {
        ASSERT_TRUE(CopyWindowEventWasRight(paste, copied)) << "step " << step;
    }

    // Nothing below the banks ever changes.
    void CheckBelowTheBanks()
    {
        const std::size_t from = std::size_t{kBankAreaHeight} * kCanvasSide;
        ASSERT_TRUE(std::memcmp(editor.canvas + from, previous.data() + from, kCanvasBytes - from) == 0)
            << "canvas below the banks changed by step " << step;
    }

    QPoint PanePoint() { return PaneOrigin(Uniform(0, 1)) + QPoint(Uniform(0, 255), Uniform(0, 255)); }
    QPoint AnyPoint() { return {Uniform(-300, 900), Uniform(-300, 700)}; }
    QPoint CopyPressPoint()
    {
        if (Uniform(0, 9) < 9) return PanePoint();
        for (;;) {
            const QPoint p(Uniform(0, copyForm().width() - 1), Uniform(0, copyForm().height() - 1));
            if (!copyForm().childAt(p)) return p;
        }
    }

    void ClickCopyBankLabel()
    {
        const bool source = Uniform(0, 1) == 0;
        const auto index = static_cast<std::size_t>(Uniform(0, 7));
        Ui::BankCopyWindow& u = copyUi();
        QWidget* labels[2][8] = {{u.sourceBank0, u.sourceBank1, u.sourceBank2, u.sourceBank3, u.sourceBank4, u.sourceBank5, u.sourceBank6, u.sourceBank7},
                                 {u.targetBank0, u.targetBank1, u.targetBank2, u.targetBank3, u.targetBank4, u.targetBank5, u.targetBank6, u.targetBank7}};
        copyPointer->click(RandomButton(), labels[source ? 0 : 1][index]->mapTo(&copyForm(), QPoint(2, 2)));
        ASSERT_EQ(source ? editor.bank : editor.copyTargetBank, static_cast<int>(index)) << "step " << step;
        CheckHere();
    }

    // The press and release of `button` as the window's table has them; the
    // model is kept by the test, apart from the window.
    void Press(Qt::MouseButton button, QPoint at)
    {
        const bool first = copyPointer->held() == Qt::NoButton;
        copyPointer->press(button, at);
        Paste paste;
        if (first && PaneAt(at) >= 0) {
            gesturePane = PaneAt(at);
            pressed = at - PaneOrigin(gesturePane);
            modelHeld = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
            if (modelHeld == 0) paste = {gesturePane, pressed};
        }
        CheckHere(paste);
    }

    void Move(QPoint to)
    {
        copyPointer->move(to);
        CheckHere(modelHeld == 0 ? Paste{gesturePane, to - PaneOrigin(gesturePane)} : Paste{});
    }

    void Release(Qt::MouseButton button, QPoint at)
    {
        const int released = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
        const bool ends = modelHeld >= 0 && released == modelHeld;
        Rect copied;
        if (ends && released == 1) {
            const QPoint p = at - PaneOrigin(gesturePane);
            const int x1 = std::max(std::min(Corner(pressed.x()), Corner(p.x())), 0);
            const int y1 = std::max(std::min(Corner(pressed.y()), Corner(p.y())), 0);
            int x2 = std::max(Corner(pressed.x()), Corner(p.x()));
            int y2 = std::max(Corner(pressed.y()), Corner(p.y()));
            if (x2 == std::min(Corner(pressed.x()), Corner(p.x()))) x2 += 16;
            if (y2 == std::min(Corner(pressed.y()), Corner(p.y()))) y2 += 16;
            x2 = std::min(x2, 256);
            y2 = std::min(y2, 256);
            const Rect& bank = BankOfPane(gesturePane);
            copied = {bank.left + x1 / 2, bank.top + y1 / 2, bank.left + x2 / 2, bank.top + y2 / 2};
        }
        if (ends) modelHeld = -1;
        copyPointer->release(button, at);
        CheckHere({}, ends && released == 1 ? &copied : nullptr);
    }

    void CopyWindowSequence()
    {
        const Qt::MouseButton button = RandomButton();
        Press(button, CopyPressPoint());
        if (HasFatalFailure()) return;
        Qt::MouseButton other = Qt::NoButton;
        const int moves = Uniform(0, 8);
        for (int m = 0; m < moves && !HasFatalFailure(); ++m) {
            Move(Uniform(0, 2) ? PanePoint() : AnyPoint());
            if (other == Qt::NoButton && Uniform(0, 7) == 0) {
                other = button == Qt::LeftButton ? (Uniform(0, 1) ? Qt::RightButton : Qt::MiddleButton) : Qt::LeftButton;
                Press(other, Uniform(0, 1) ? PanePoint() : AnyPoint());
            }
        }
        if (HasFatalFailure()) return;
        // The two buttons come up in either order.
        if (other != Qt::NoButton && Uniform(0, 1)) {
            Release(other, AnyPoint());
            other = Qt::NoButton;
        }
        Release(button, Uniform(0, 2) ? PanePoint() : AnyPoint());
        if (other != Qt::NoButton && !HasFatalFailure()) Release(other, AnyPoint());
    }

    // A right drag over `pane` between two points of its top-left 240x240,
    // which always selects at least one tile.
    void SelectTiles(int pane)
    {
        const QPoint origin = PaneOrigin(pane);
        Press(Qt::RightButton, origin + QPoint(Uniform(0, 239), Uniform(0, 239)));
        if (!HasFatalFailure()) Release(Qt::RightButton, origin + QPoint(Uniform(0, 239), Uniform(0, 239)));
    }

    // Action `n` of a fixed round, mixed into the random steps so that every
    // kind of action reaches its floor for any seed: leaving through the
    // title bar and coming back, an empty selection (from the pane's left
    // edge to beyond it), a copy, and a copy pasted into the other pane.
    void SteeredCopyWindowAction(int n)
    {
        if (form().isVisible()) EnterCopyWindow();
        if (HasFatalFailure()) return;
        const int pane = Uniform(0, 1);
        const QPoint origin = PaneOrigin(pane);
        switch (n % 4) {
        case 0:
            LeaveCopyWindow(true);
            if (!HasFatalFailure()) EnterCopyWindow();
            break;
        case 1:
            Press(Qt::RightButton, origin + QPoint(Uniform(0, 3), Uniform(0, 255)));
            if (!HasFatalFailure()) Release(Qt::RightButton, origin + QPoint(-Uniform(20, 300), Uniform(-300, 500)));
            break;
        case 2: SelectTiles(pane); break;
        case 3: {
            SelectTiles(pane);
            const QPoint at = PaneOrigin(1 - pane) + QPoint(Uniform(0, 255), Uniform(0, 255));
            if (!HasFatalFailure()) Press(Qt::LeftButton, at);
            if (!HasFatalFailure()) Release(Qt::LeftButton, at);
            break;
        }
        }
        if (!HasFatalFailure()) CheckBelowTheBanks();
    }

    std::unique_ptr<platform::PointerDriver> copyPointer;
    std::vector<std::uint8_t> previousBlock;
    int undoCountHere = 0;
    int modelHeld = -1;
    int gesturePane = -1;
    QPoint pressed;
    int visits = 0, closeRequests = 0, copies = 0, emptied = 0, pastedPixels = 0;
};

TEST_F(RandomBankCopySession, CopiesAndPastesStayInsideTheirBanks)
{
    const unsigned seed = StartSession(20261217);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set PIXORIA_RANDOM_SEED to repeat)");

    for (step = 0; step < 2000; ++step) {
        // Every 20th step is a steered action.
        if (step % 20 == 10) {
            SteeredCopyWindowAction(step / 20);
        } else if (form().isVisible()) {
            // A short visit to the main window between stays in the copy window.
            if (Uniform(0, 3) == 0) {
                EnterCopyWindow();
            } else if (Uniform(0, 2) == 0) {
                ClickSomeControl();
            } else {
                PointerSequence();
            }
        } else {
            const int what = Uniform(0, 19);
            if (what == 0) {
                LeaveCopyWindow();
            } else if (what <= 3) {
                ClickCopyBankLabel();
            } else {
                CopyWindowSequence();
            }
            if (!HasFatalFailure()) CheckBelowTheBanks();
        }
        if (HasFatalFailure()) return;
    }
    ReportSteps(seed);
    // The steered actions alone give 25 visits, 25 closes through the title
    // bar, 25 empty selections and 50 copies.
    EXPECT_GE(visits, 20);
    EXPECT_GE(closeRequests, 5);
    EXPECT_GE(copies, 50);
    EXPECT_GE(emptied, 3);
    EXPECT_GE(pastedPixels, 10000);
}

}  // namespace
