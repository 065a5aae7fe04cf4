#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/ClientPixel.h"
#include "platform/WholePages.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {
int formsCreated = 0;
}

Form::Form(QWidget* parent) : QWidget(parent), creationSerial_(++formsCreated)
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
}

Form::~Form() = default;

void Form::flush(const QRect& rect)
{
    update(rect);
}

void Form::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible()) loop.exec();
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void Form::keepPointerOnControls()
{
    for (QWidget* control : findChildren<QWidget*>()) control->setAttribute(Qt::WA_NoMousePropagation, true);
}

void Form::watchExposure()
{
    if (watching_ || !windowHandle()) return;
    windowHandle()->installEventFilter(this);
    watching_ = true;
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    // The window system asks for a paint when the window is shown or
    // uncovered; the form's paint handler runs before the backing is shown.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        RunReportedPassive([this] { formPaint(); });
    return QWidget::eventFilter(watched, event);
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) watchExposure();
    if (event->type() == QEvent::WindowActivate) RunReportedPassive([this] { formActivate(); });
    return QWidget::event(event);
}

QImage& Form::canvas()
{
    if (backing_.isNull()) {
        backing_ = QImage(size(), QImage::Format_RGB32);
        PrepareWholePages(backing_.bits(), static_cast<std::size_t>(backing_.sizeInBytes()));
        backing_.fill(palette().color(QPalette::Window));
    }
    return backing_;
}

void Form::paintEvent(QPaintEvent*)
{
    // The whole backing in one draw, clipped to the update: on a scaled screen
    // every client pixel becomes the same square of device pixels (nearest
    // neighbour), whichever part is updated, so partial updates leave no seams.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& backing = canvas();
    painter.drawImage(QRect(QPoint(0, 0), backing.size()), backing);
}

void Form::setClientSize(QSize client, bool fixed)
{
    if (fixed)
        setFixedSize(client);
    else
        resize(client);
    fitBacking(client);
}

void Form::fitBacking(QSize client)
{
    // Before first use there is nothing to keep; canvas() makes it at the size then.
    if (backing_.isNull() || backing_.size() == client) return;
    QImage fitted(client, QImage::Format_RGB32);
    fitted.fill(palette().color(QPalette::Window));
    QPainter painter(&fitted);
    painter.drawImage(0, 0, backing_);
    painter.end();
    backing_ = std::move(fitted);
}

void Form::resizeEvent(QResizeEvent* event)
{
    fitBacking(size());
    QWidget::resizeEvent(event);
}

void Form::hideEvent(QHideEvent* event)
{
    if (modalLoop_) modalLoop_->quit();
    QWidget::hideEvent(event);
}

void Form::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    RunReported([&] { formMouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    RunReportedPassive([&] { formMouseMove(event->buttons(), event->modifiers(), p.x(), p.y()); });
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    RunReported([&] { formMouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
}

void MoveInsideScreen(QWidget& window, QPoint topLeft)
{
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen) screen = window.screen();
    if (!screen) {
        window.move(topLeft);
        return;
    }
    // move() places the frame's corner; the frame a window manager adds
    // counts as far as it is known yet.
    const QSize outer = window.frameGeometry().size().expandedTo(window.size());
    const QRect area = screen->availableGeometry();
    const int x = std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    window.move(x, y);
}

}  // namespace platform
