/*
 * Builds mouse events and sends them straight to widgets, keeping the held buttons, modifiers and
 * grabbing control between calls. Presses, moves and releases all pass through send, which asks
 * target for the receiver. Modifiers given to a press stay in force until the next press.
 */
#include "platform/PointerDriver.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace platform {

QWidget* PointerDriver::target(QPoint at) const
{
    if (grabber_) return grabber_;
    QWidget* child = window_->childAt(at);
    return child ? child : window_;
}

void PointerDriver::send(QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    QWidget* receiver = target(at);
    const QPointF local = receiver->mapFrom(window_, QPointF(at));
    const QPointF global = window_->mapToGlobal(QPointF(at));
    QMouseEvent event(type, local, QPointF(at), global, button, held_, modifiers_);
    QApplication::sendEvent(receiver, &event);
}

void PointerDriver::press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers)
{
    modifiers_ = modifiers;
    // Only the first button down picks the grabber; further buttons go to the same control.
    if (held_ == Qt::NoButton) grabber_ = target(at);
    held_ |= button;
    send(QEvent::MouseButtonPress, button, at);
}

void PointerDriver::move(QPoint to)
{
    send(QEvent::MouseMove, Qt::NoButton, to);
}

void PointerDriver::release(Qt::MouseButton button, QPoint at)
{
    held_ &= ~Qt::MouseButtons(button);
    send(QEvent::MouseButtonRelease, button, at);
    // Cleared after sending, so the last release still reaches the control that got the press.
    if (held_ == Qt::NoButton) grabber_ = nullptr;
}

void PointerDriver::click(Qt::MouseButton button, QPoint at)
{
    press(button, at);
    release(button, at);
}

void PointerDriver::drag(Qt::MouseButton button, QPoint from, QPoint to, int step)
{
    press(button, from);
    const QPoint delta = to - from;
    // At least one move is sent, even for a zero distance; 8 pixels with step 4 gives moves to 4
    // and 8.
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / std::max(1, step));
    for (int i = 1; i <= steps; ++i) move(from + delta * i / steps);
    release(button, to);
}

}  // namespace platform
