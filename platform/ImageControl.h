#pragma once
// An image control: it holds a picture of its own size that routines draw on,
// shows it, and reports the mouse. A control that only marks a place
// (`showsPicture` false) paints nothing, so what the window draws beneath shows.

#include <QImage>
#include <QWidget>

namespace platform {

class ImageControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showsPicture READ showsPicture WRITE setShowsPicture)

public:
    explicit ImageControl(QWidget* parent = nullptr);

    // Gives the control a white picture of its own size. The picture is made
    // when it is first used: a control that only marks a place never needs it.
    void makePicture();
    QImage& picture();
    bool showsPicture() const { return showsPicture_; }
    void setShowsPicture(bool shows);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool pictureWanted_ = false;
    bool showsPicture_ = true;
};

}  // namespace platform
