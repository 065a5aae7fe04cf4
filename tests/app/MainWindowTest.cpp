/*
 * Runs the main window through real pointer clicks, direct calls and paint requests, and compares
 * what the widgets, the window's pixels and the program-wide `editor` state show afterwards. Cases
 * built on the fixture call `Start()` before they touch `form()` or `ui()`, and those that measure
 * scrolling or painting stop the preview timer first. Clicks go through `pointer`, change `editor`
 * or hand over to another window, and the case then reads the result back. The two plain `TEST`
 * cases use no window of the program; the last one installs its own responder to collect the
 * messages shown.
 */
#include "platform/Application.h"
#include "platform/Form.h"
#include "MainWindowFixture.h"
#include "windows/LoadWindow.h"
#include "windows/BankCopyWindow.h"
#include "windows/SaveWindow.h"
#include "ui_BankCopyWindow.h"

#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

using MainWindowTest = MainWindowFixture;

TEST_F(MainWindowTest, ControlsStandWhereTheFormDefinesThem)
{
    Start();
    const struct {
        const char* name;
        QRect geometry;
        const char* caption;
    } cases[] = {
        {"bankLabel0", {224, 3, 37, 12}, "BANK0"},      {"bankLabel7", {224, 115, 37, 12}, "BANK7"},
        {"redCaption", {319, 9, 17, 27}, "R"},         {"redValue", {340, 21, 12, 12}, "00"},
        {"greenSlider", {354, 35, 278, 33}, nullptr}, {"pointerX", {544, 104, 12, 12}, "--"},
        {"pixelValue", {584, 117, 16, 16}, "--"},       {"zoomGridLabel", {302, 123, 64, 12}, "LINE On/Off"},
        {"zoom4Label", {448, 120, 20, 12}, "×４"},    {"paletteStrip", {584, 136, 16, 256}, nullptr},
        {"paletteBlock9", {617, 284, 6, 12}, "9"},       {"paletteBlockE", {615, 364, 7, 12}, "E"},
        {"copyLabel", {128, 400, 30, 12}, "COPY"},      {"undoLabel", {272, 400, 32, 12}, "UNDO"},
        {"circleTool", {368, 400, 40, 12}, "CIRCLE"},   {"shiftTool", {424, 432, 32, 12}, "SHIFT"},
        {"printLabel", {252, 440, 33, 12}, "PRINT"},   {"shiftPanel", {312, 400, 217, 49}, nullptr},
        {"previewBox", {80, 3, 128, 128}, nullptr},
    };
    // Controls are looked up by object name, so a renamed control shows up as null; the ASSERT
    // ends the test there because the following checks dereference the pointer.
    for (const auto& c : cases) {
        auto* control = form().findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        // Labels may only grow to fit their caption in the substitute font.
        EXPECT_EQ(control->pos(), c.geometry.topLeft()) << c.name;
        EXPECT_EQ(control->height(), c.geometry.height()) << c.name;
        EXPECT_GE(control->width(), c.geometry.width()) << c.name;
        // A null caption means that only the geometry is checked. Captions are read as UTF-8
        // because some, such as the one of `zoom4Label`, are not ASCII.
        if (auto* label = qobject_cast<QLabel*>(control); label && c.caption) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.caption)) << c.name;
        }
    }
    // `isVisible()` is also false for a child of a window that is not shown, so this tells
    // something only while the form itself is on screen. The list type is spelled out so that each
    // pointer converts to `QWidget*`.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui().zoomPane, ui().overviewPane, ui().overviewBuffer, ui().zoomBuffer,
                                                           ui().shiftPanel, ui().flipPanel, ui().spareShiftPanel1, ui().spareShiftPanel2})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QLabel* struck : {ui().mapLabel, ui().animeLabel, ui().paletteTool, ui().elasticTool, ui().rotateTool, ui().paintTool, ui().setLabel})
        EXPECT_TRUE(struck->font().strikeOut()) << struck->objectName().toStdString();
    EXPECT_FALSE(ui().dotTool->font().strikeOut());
    EXPECT_EQ(ui().redCaption->font().pixelSize(), 27);
    EXPECT_EQ(ui().bankLabel0->font().pixelSize(), 12);
    // `families()` gives the names the font asks for, not the font finally drawn, so this holds on
    // a machine that substitutes another one.
    EXPECT_TRUE(ui().redValue->font().families().contains(QStringLiteral("ＭＳ ゴシック")));
}

TEST_F(MainWindowTest, StartStateHighlights)
{
    Start();
    // Each group is checked by its chosen entry and one neighbour: the chosen bank has green text,
    // the chosen zoom and palette block a white background, the chosen tool red text. The
    // neighbour proves that the colour marks a choice and is not the colour of the whole group.
    EXPECT_EQ(ui().bankLabel0->fontColor(), QColor(0, 128, 0));
    EXPECT_EQ(ui().bankLabel1->fontColor(), QColor(0, 0, 0));
    EXPECT_EQ(ui().zoom4Label->backColor(), QColor(255, 255, 255));  // x4
    EXPECT_EQ(ui().zoom1Label->backColor(), QColor(192, 192, 192));
    EXPECT_EQ(ui().dotTool->fontColor(), QColor(255, 0, 0));
    EXPECT_EQ(ui().lineTool->fontColor(), QColor(0, 0, 0));
    EXPECT_EQ(ui().editLabel->fontColor(), QColor(255, 255, 255));
    EXPECT_EQ(ui().paletteBlock0->backColor(), QColor(255, 255, 255));
    EXPECT_EQ(ui().paletteBlock1->backColor(), QColor(192, 192, 192));
    EXPECT_EQ(ui().supportLabel->fontColor(), QColor(128, 0, 0));
}

TEST_F(MainWindowTest, LoadAndSaveReturnWhereTheOtherWindowWasLeft)
{
    Start();
    for (QWidget* label : {static_cast<QWidget*>(ui().loadLabel), static_cast<QWidget*>(ui().saveLabel)}) {
        platform::Form* other = label == ui().loadLabel ? static_cast<platform::Form*>(loadWindow)
                                                     : static_cast<platform::Form*>(saveWindow);
        // Both passes start from (120, 90). Without this the second would begin at (150, 100),
        // where the first left the form, and the final position check would pass even if nothing
        // moved.
        form().move(120, 90);
        bool sawHandOver = false;
        // Has to be queued before the click, since `sawHandOver` is checked as soon as `click`
        // returns: the callback must run while the click is still being handled. It notes that the
        // other window took over the form's place, then moves that window and closes it, so the
        // form should reappear at (150, 100).
        QTimer::singleShot(0, other, [&] {
            sawHandOver = other->isVisible() && !form().isVisible() && other->pos() == QPoint(120, 90);
            other->move(150, 100);
            other->close();
        });
        pointer->click(Qt::LeftButton, At(label));
        EXPECT_TRUE(sawHandOver) << label->objectName().toStdString();
        EXPECT_TRUE(form().isVisible());
        EXPECT_FALSE(other->isVisible());
        EXPECT_EQ(form().pos(), QPoint(150, 100));
    }
}

TEST_F(MainWindowTest, CopyHandsOverToTheBankCopyWindowAndEditComesBack)
{
    Start();
    form().move(150, 60);
    // Unlike with load and save, the click returns while the other window is still open, so the
    // hand-over can be checked directly, without a timer.
    pointer->click(Qt::LeftButton, At(ui().copyLabel));
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(bankCopyWindow->isVisible());
    EXPECT_EQ(bankCopyWindow->pos(), QPoint(150, 60));

    // A bank chosen there shows when the main window is active again.
    bankCopyWindow->move(160, 75);
    // Set behind the form's back: its labels are expected to follow only once `activated()` has
    // run. That is called by hand below, so the result does not depend on the desktop giving the
    // form focus.
    editor.bank = 3;
    platform::PointerDriver copyPointer(*bankCopyWindow);
    copyPointer.click(Qt::LeftButton, bankCopyWindow->ui().editLabel->pos() + QPoint(2, 2));
    EXPECT_FALSE(bankCopyWindow->isVisible());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().pos(), QPoint(160, 75));
    form().activated();
    EXPECT_EQ(ui().bankLabel3->fontColor(), QColor(0, 128, 0));
    EXPECT_EQ(ui().bankLabel0->fontColor(), QColor(0, 0, 0));
}

TEST_F(MainWindowTest, PaintHandlerRunsOnRealPaintRequestsOnly)
{
    Start();
    form().previewTimer.stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    QCoreApplication::processEvents();
    // `scrollX` serves as the paint counter here. A preview tick advances it too, which is why the
    // timer is stopped, and pending events are processed first so that a late paint from the first
    // showing is not counted.
    const int frames = editor.scrollX;

    // The program's own drawing and its flush are no paint request.
    QPainter painter(&form().canvas());
    painter.fillRect(QRect(304, 136, 16, 16), Qt::red);
    // The painter must be finished before the flush, so that the canvas is not still being painted
    // on when its content goes to the window.
    painter.end();
    form().flush(QRect(304, 136, 16, 16));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.scrollX, frames);
    EXPECT_EQ(WindowPixel({310, 140}), 0xFF0000u);

    // Showing the window again is one: the panes come back from their images.
    form().hide();
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    QCoreApplication::processEvents();
    // Greater rather than one more, because showing a window may bring several paint requests. The
    // red square was drawn on the canvas alone, so a repaint from the pane images wipes it and
    // (310, 140) is black again.
    EXPECT_GT(editor.scrollX, frames);
    EXPECT_EQ(WindowPixel({310, 140}), 0x000000u);
}

TEST_F(MainWindowTest, PreviewShowsTheTopLeftOfEachFrameInTheBox)
{
    QImage back(640, 480, QImage::Format_RGB32);
    // Encodes the column in the colour: red is x modulo 256, green is 60 for each full 256, blue
    // is fixed at 10. Column 300, for instance, gives red 44 and green 60, so one pixel tells
    // which column it came from. Rows are all alike.
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 480; ++y) back.setPixel(x, y, qRgb(x % 256, x / 256 * 60, 10));
    // Written before `Start()`, so the picture is already in the folder however early the window
    // reads it.
    ASSERT_TRUE(back.save(dir.filePath(QStringLiteral("back.bmp")), "BMP"));
    Start();
    form().previewTimer.stop();
    editor.scrollX = 5;
    form().previewTick();
    // The background is shifted left by the scroll offset.
    EXPECT_EQ(WindowPixel({80, 3}), 0x05000Au);
    // With an offset of 5, box column 127 shows picture column 132, which is 0x84; column 0 shows
    // column 5. The tick draws with the old offset and then advances it, hence 6 afterwards.
    EXPECT_EQ(WindowPixel({80 + 127, 3 + 50}), 0x84000Au);
    EXPECT_EQ(editor.scrollX, 6);
}

// Labels that act on a press do so for every mouse button.
TEST_F(MainWindowTest, LabelHandlersRunForEveryMouseButton)
{
    Start();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // Read anew for each button, because a click flips the two grid settings instead of
        // setting a fixed value; the lambdas below compare against these by reference.
        const int grid = editor.zoomGrid;
        const int overviewGrid = editor.overviewGrid;
        const struct {
            QWidget* label;
            std::function<bool()> done;
        } cases[] = {
            {ui().bankLabel3, [] { return editor.bank == 3; }},
            {ui().zoom2Label, [] { return editor.zoom == Zoom::X2; }},
            {ui().lineTool, [] { return editor.tool == Tool::Line; }},
            {ui().paletteBlock2, [] { return editor.paletteBase == 32; }},
            {ui().zoomGridLabel, [&] { return editor.zoomGrid != grid; }},
            {ui().overviewGridLabel, [&] { return editor.overviewGrid != overviewGrid; }},
            {ui().bankLabel0, [] { return editor.bank == 0; }},
            {ui().zoom4Label, [] { return editor.zoom == Zoom::X4; }},
            {ui().dotTool, [] { return editor.tool == Tool::Dot; }},
            {ui().paletteBlock0, [] { return editor.paletteBase == 0; }},
        };
        // Order matters: the later rows put bank, zoom, tool and palette back to 0, X4, Dot and 0.
        // The next button therefore starts from values that differ from what the first rows
        // expect, and a button that does nothing is noticed.
        for (const auto& c : cases) {
            pointer->click(button, At(c.label));
            EXPECT_TRUE(c.done()) << c.label->objectName().toStdString() << " button " << button;
        }
    }
}

TEST(SupportLink, OnlyWebAddressesAreHandedToTheShell)
{
    const struct {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://pixoria.example/", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableSupportAddress(QString::fromLatin1(c.address)), c.openable) << c.address;
}

TEST_F(MainWindowTest, SupportLabelShowsItsWholeDefaultAddress)
{
    Start();
    EXPECT_EQ(ui().supportLabel->text(), QStringLiteral("サポート https://pixoria.example/"));
    // Measured with the label's own font: the text has to fit in 238 pixels because the label
    // keeps that width.
    EXPECT_LE(ui().supportLabel->fontMetrics().horizontalAdvance(ui().supportLabel->text()), 238);
    EXPECT_EQ(ui().supportLabel->width(), 238);
}

// An error escaping the start is shown with its own text while the
// application and the dialogs still stand, and the process then ends with a
// failure status; a start that runs to its end gives the loop's status.
TEST_F(MainWindowTest, StartFailureIsReportedAndEndsWithAFailureStatus)
{
    // The return type is written out because the body only throws and would otherwise be deduced
    // as void. The throw comes after the windows are built, so they are destroyed as the stack
    // unwinds.
    const int failed = platform::RunProgram([]() -> int {
        ProgramWindows windows;
        throw std::runtime_error("ウィンドウを作れませんでした");
    });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("ウィンドウを作れませんでした")});
    EXPECT_EQ(platform::RunProgram([] {
                  ProgramWindows windows;
                  // The exit is queued to run inside `exec()`; called before the loop runs,
                  // `QCoreApplication::exit` would have no effect and the loop would not end.
                  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                  return QApplication::exec();
              }),
              0);
}

// An error escaping an event handler is shown with its own text, and the
// program goes on.
TEST(ErrorReport, EscapingErrorIsShownAndTheLoopGoesOn)
{
    class Throwing : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User) throw std::runtime_error("書き込めませんでした");
            return QObject::event(e);
        }
    };
    platform::ScriptedResponder dialogs;
    // Declared after the responder it points to, so it is destroyed first and never outlives it.
    const platform::ResponderScope scope(&dialogs);
    Throwing target;
    QEvent event(QEvent::User);
    // `sendEvent` delivers at once and does not take ownership, so the event can live on the stack
    // and the message can be checked right after. False means the event counts as not handled and
    // the error did not travel on to this caller.
    EXPECT_FALSE(QApplication::sendEvent(&target, &event));
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("書き込めませんでした")});
}

}  // namespace
