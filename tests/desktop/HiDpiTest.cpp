// The main window on a screen scaled by 2 (this program's main sets
// QT_SCALE_FACTOR=2): every client pixel of the panes, the palette strip and
// the preview is a solid 2x2 square of device pixels, unblended and unshifted.

#include "DesktopFiles.h"
#include "MainWindowFixture.h"
#include "Printers.h"
#include "RadioLayout.h"
#include "windows/LoadWindow.h"
#include "windows/SaveWindow.h"

#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int kScale = 2;

// The device pixels of `shot` over the client rectangle `area` that differ
// from `client` (the client-pixel picture of that area) scaled up by kScale.
QStringList Mismatches(const QImage& shot, QRect area, const QImage& client)
{
    QStringList wrong;
    for (int dy = 0; dy < area.height() * kScale; ++dy) {
        for (int dx = 0; dx < area.width() * kScale; ++dx) {
            const QRgb want = client.pixel(dx / kScale, dy / kScale) & 0xFFFFFF;
            const QRgb got = shot.pixel(area.x() * kScale + dx, area.y() * kScale + dy) & 0xFFFFFF;
            if (want != got && wrong.size() < 5)
                wrong.append(QStringLiteral("device (%1, %2): %3, expected %4")
                                 .arg(area.x() * kScale + dx)
                                 .arg(area.y() * kScale + dy)
                                 .arg(got, 6, 16, QLatin1Char('0'))
                                 .arg(want, 6, 16, QLatin1Char('0')));
        }
    }
    return wrong;
}

// Widths of the runs of white along device row `dy` from x0 to x1.
std::vector<int> WhiteRuns(const QImage& shot, int dy, int x0, int x1)
{
    std::vector<int> runs;
    int run = 0;
    for (int dx = x0; dx < x1; ++dx) {
        if ((shot.pixel(dx, dy) & 0xFFFFFF) == 0xFFFFFF) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) runs.push_back(run);
    return runs;
}

using HiDpi = MainWindowFixture;

TEST_F(HiDpi, PanesStripAndPreviewAreCrispSquaresOfDevicePixels)
{
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    // A bank of random pixels in a palette without pure white, so that white is grid.
    QByteArray palette(512, 0);
    for (int i = 0; i < 256; ++i) {
        const int word = (i % 31) | ((i * 7) % 31) << 5 | ((i * 13) % 31) << 10;
        palette[2 * i] = static_cast<char>(word & 0xFF);
        palette[2 * i + 1] = static_cast<char>(word >> 8);
    }
    WriteFile(QStringLiteral("sample.gcb"), palette);
    WriteFile(QStringLiteral("sample.cbb"), RandomBytes(16384, 7));
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    // Repaint the form now; the timers then stand still while the pixels are read.
    form().blinkTimer.stop();
    form().previewTimer.stop();
    form().paintWindow();
    QCoreApplication::processEvents();

    const QImage shot = form().grab().toImage();
    ASSERT_EQ(shot.size(), QSize(632, 453) * kScale);
    const QImage& backing = form().canvas();
    const struct {
        const char* what;
        QRect area;
        QImage client;
    } parts[] = {
        {"overview pane", {8, 136, 256, 256}, backing.copy(8, 136, 256, 256)},
        {"zoom pane", {304, 136, 256, 256}, backing.copy(304, 136, 256, 256)},
        {"preview", {80, 3, 128, 128}, backing.copy(80, 3, 128, 128)},
        {"palette strip", {584, 136, 16, 256}, ui().paletteStrip->picture()},
    };
    for (const auto& part : parts) EXPECT_EQ(Mismatches(shot, part.area, part.client), QStringList()) << part.what;

    // Grid lines across a row of the zoom pane are one or two device pixels
    // wide: lines stand one client pixel apart only where two meet.
    std::size_t crossings = 0;
    for (int row : {5, 100, 201}) {
        const std::vector<int> runs = WhiteRuns(shot, (136 + row) * kScale + 1, 304 * kScale, 560 * kScale);
        crossings += runs.size();
        for (int run : runs) EXPECT_TRUE(run == 1 || run == 2) << "row " << row << ": a white run of " << run;
    }
    EXPECT_GT(crossings, 2u);

    // Without its grid, each bank pixel of the zoom pane (x4: 8x8 client
    // pixels) is a solid 16x16 square of device pixels in its colour.
    form().zoomGridToggled();
    const QImage plain = form().grab().toImage();
    int wrong = 0;
    for (int by = 0; by < 32; ++by) {
        for (int bx = 0; bx < 32; ++bx) {
            const std::uint32_t c = ColorTable[CanvasPixel(editor.canvas, bx, by)];
            const QRgb colour = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
            for (int dy = 0; dy < 16; ++dy)
                for (int dx = 0; dx < 16; ++dx)
                    if ((plain.pixel((304 + 8 * bx) * kScale + dx, (136 + 8 * by) * kScale + dy) & 0xFFFFFF) != colour)
                        ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "device pixels off their bank pixel's colour";
}

}  // namespace

namespace {

// On a scaled screen the pointer lies between client pixels; the right half of
// a pixel still belongs to it, in the panes and on the labels alike.
TEST_F(HiDpi, PointerPositionsBetweenClientPixelsHitThePixelTheyLieIn)
{
    Start();
    const struct {
        double x;
        const char* pointerX;
    } cases[] = {
        {304 + 8 * 4 - 0.5, "03"},  // last half device pixel of bank pixel 3 (x4: 8 client pixels)
        {304 + 8 * 4 + 0.0, "04"},
        {304 + 8 * 4 + 0.5, "04"},
    };
    for (const auto& c : cases) {
        QMouseEvent move(QEvent::MouseMove, QPointF(c.x, 136 + 4.5), form().mapToGlobal(QPointF(c.x, 136 + 4.5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&form(), &move);
        EXPECT_EQ(ui().pointerX->text(), QLatin1String(c.pointerX)) << c.x;
    }
    // A click released in the last half pixel of a label is still its click
    // (PRINT asks its question; the scripted answer is Cancel).
    QWidget* print = ui().printLabel;
    const QPointF inside(print->width() - 0.5, print->height() - 0.5);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, inside, print->mapToGlobal(inside), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(print, &event);
    }
    EXPECT_EQ(dialogs.questions.size(), 1);
}

// The radio items of the load and save windows at scale 2: each indicator and
// caption inside its group's frame and apart from the others.
TEST_F(HiDpi, RadioItemsFitTheirGroups)
{
    Start();
    for (platform::Form* form : {static_cast<platform::Form*>(windows->load.get()),
                                 static_cast<platform::Form*>(windows->save.get())}) {
        form->show();
        QCoreApplication::processEvents();
        for (const char* name : {"fileKindGroup", "bankGroup"}) {
            auto* group = form->findChild<RadioGroup*>(QString::fromLatin1(name));
            ASSERT_TRUE(group);
            EXPECT_EQ(RadioLayoutFaults(*group).join(QLatin1Char('\n')).toStdString(), "")
                << form->objectName().toStdString() << "." << name;
        }
        form->hide();
    }
}

}  // namespace
