#include "ImageControl.h"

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
    if (pictureWanted_ && picture_.isNull()) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
    }
    return picture_;
}

void ImageControl::setShowsPicture(bool shows)
{
    showsPicture_ = shows;
    setAttribute(Qt::WA_OpaquePaintEvent, shows);
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    if (!showsPicture_ || picture().isNull()) return;
    QPainter painter(this);
    painter.drawImage(event->rect(), picture_, event->rect());
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit mouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

}  // namespace platform
