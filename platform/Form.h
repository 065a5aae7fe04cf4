#pragma once
// A window that the program draws on at any time. Its client area is a backing
// image: direct drawing goes into it and is flushed to the screen; child
// controls sit on top. `formPaint` runs on the window's real paint requests
// (shown, uncovered), never on the program's own flushes.

#include <QImage>
#include <QWidget>

class QEventLoop;

namespace platform {

class Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Sizes the client area and its backing at once, before the window is shown.
    void setClientSize(QSize client, bool fixed);

    // The client-area image that direct drawing goes into, made on first use:
    // a window that is never shown or drawn on costs no image.
    QImage& canvas();
    // Shows what was drawn into `rect` of the canvas.
    void flush(const QRect& rect);

    // Shows the window and returns when it has been closed or hidden.
    void showModal();

    // Presses, moves and releases over a control stay with that control, as
    // with designed forms: the form's pointer handlers run for the form's own
    // client area only, also where a control (a plain label, a panel) has no
    // handler of its own. Applies to the controls the form holds now.
    void keepPointerOnControls();

    // Forms are numbered in the order they were created.
    int creationSerial() const { return creationSerial_; }

protected:
    virtual void formPaint() {}
    virtual void formMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void formMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
    virtual void formMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    // Called when the window becomes the active window.
    virtual void formActivate() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void watchExposure();
    void fitBacking(QSize client);

    QImage backing_;
    QEventLoop* modalLoop_ = nullptr;
    bool watching_ = false;
    int creationSerial_;
};

// Moves `window` to `topLeft`, or as near to it as keeps the whole window,
// frame included, inside the available area of the screen it lands on: a
// window taking the place of a smaller one must not run off the screen.
void MoveInsideScreen(QWidget& window, QPoint topLeft);

}  // namespace platform
