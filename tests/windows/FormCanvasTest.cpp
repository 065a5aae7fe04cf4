// The form's canvas made ahead on a worker thread is the canvas the form would
// have made itself: its client size, all in the window colour, also when the
// size changed after it was started.

#include "Form.h"

#include <gtest/gtest.h>

namespace {

void ExpectWindowColour(platform::Form& form, QSize size)
{
    const QImage& canvas = form.canvas();
    ASSERT_EQ(canvas.size(), size);
    const QRgb window = form.palette().color(QPalette::Window).rgb();
    for (const QPoint at : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(size.width() / 2, size.height() / 2),
                            QPoint(size.width() - 1, size.height() - 1)})
        EXPECT_EQ(canvas.pixel(at), window) << at.x() << "," << at.y();
}

TEST(FormCanvas, MadeAheadAsTheFormWouldMakeIt)
{
    const struct {
        QSize started, shown;
    } cases[] = {{{100, 50}, {100, 50}}, {{100, 50}, {120, 60}}};
    for (const auto& c : cases) {
        platform::Form form;
        form.setClientSize(c.started, false);
        form.prepareCanvasAhead();
        form.setClientSize(c.shown, false);
        ExpectWindowColour(form, c.shown);
    }
}

}  // namespace
