/*
 * A plain-text label whose colours live in its palette and whose mouse events become signals, with
 * positions floored to whole client pixels.
 */
#include "platform/ClickLabel.h"

#include "platform/ClientPixel.h"

#include <QMouseEvent>

namespace platform {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    // Captions stand at the top-left corner, unwrapped, on the window's colour.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    // Without this the label would not paint its Window colour, and setBackColor would have no
    // visible effect.
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
}

QColor ClickLabel::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void ClickLabel::setFontColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor ClickLabel::backColor() const
{
    return palette().color(QPalette::Window);
}

void ClickLabel::setBackColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void ClickLabel::setFontPixelSize(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = ClientPixel(event->position());
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
    event->accept();
}

void ClickLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends the release to the label that took the press, even when the pointer has left it,
    // hence the bounds check. On a label 80 wide, x = 79.6 floors to 79 and clicks; -0.3 floors to
    // -1 and does not.
    if (event->button() == Qt::LeftButton && rect().contains(ClientPixel(event->position()))) emit clicked();
}

}  // namespace platform
