#pragma once
// A label that acts as a button: it reports mouse down with button, modifiers
// and position, and a click (left press and release on the label). It takes
// every mouse event, so a press on a label never reaches the window beneath.

#include <QColor>
#include <QLabel>

namespace platform {

class ClickLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)

public:
    explicit ClickLabel(QWidget* parent = nullptr);

    QColor fontColor() const;
    void setFontColor(const QColor& color);
    QColor backColor() const;
    void setBackColor(const QColor& color);
    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace platform
