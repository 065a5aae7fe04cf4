/*
 * Shows a picture unscaled and turns mouse events into signals carrying client coordinates. Asking
 * for a picture only sets a flag; the image is allocated by the first call to picture(), whether
 * that comes from drawing code or from paintEvent. Until one is asked for, picture() returns a
 * null image and painting does nothing.
 */
#include "platform/ImageControl.h"

#include "platform/ClientPixel.h"
#include "platform/WholePages.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
}

void ImageControl::makePicture()
{
    picture_ = QImage();
    pictureWanted_ = true;
}

QImage& ImageControl::picture()
{
    // The size is read here, not in makePicture, and a later resize keeps the old picture until
    // makePicture drops it.
    if (pictureWanted_ && picture_.isNull()) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        PrepareWholePages(picture_.bits(), static_cast<std::size_t>(picture_.sizeInBytes()));
        picture_.fill(Qt::white);
    }
    return picture_;
}

void ImageControl::setShowsPicture(bool shows)
{
    showsPicture_ = shows;
    // Qt does not erase behind an opaque widget, so the attribute must go when nothing is painted.
    setAttribute(Qt::WA_OpaquePaintEvent, shows);
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (!showsPicture_ || picture().isNull()) return;
    // As the form's backing: the whole picture at 1:1 client pixels, clipped
    // to the update, pixel-crisp on a scaled screen.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), picture_.size()), picture_);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    emit mouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

}  // namespace platform
