#pragma once
// For tests: moves a pointer over a window as a real one would. Each event is
// given to the control under the pointer at client coordinates of the window;
// while a button is held, the control that got the press keeps getting the
// events, and events a control ignores go on to its parents.

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

class PointerDriver {
public:
    explicit PointerDriver(QWidget& window) : window_(&window) {}

    void press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void move(QPoint to);
    void release(Qt::MouseButton button, QPoint at);
    // Press and release at one place.
    void click(Qt::MouseButton button, QPoint at);
    // Press at `from`, move in steps of at most `step` pixels to `to`, release there.
    void drag(Qt::MouseButton button, QPoint from, QPoint to, int step = 4);

    Qt::MouseButtons held() const { return held_; }

private:
    QWidget* target(QPoint at) const;
    void send(QEvent::Type type, Qt::MouseButton button, QPoint at);

    QWidget* window_;
    QPointer<QWidget> grabber_;
    Qt::MouseButtons held_;
    Qt::KeyboardModifiers modifiers_;
};

}  // namespace platform
