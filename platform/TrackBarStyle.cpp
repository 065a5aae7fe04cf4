/*
 * Draws and measures horizontal sliders and hands every other control, vertical sliders included,
 * on to the base style. The handle rectangle and the ticks get their place from one value-to-pixel
 * helper, so a tick stays under the middle of the thumb standing at its value. Painting goes from
 * back to front: ticks, channel, thumb, focus frame. One style object serves a whole group of
 * sliders and holds no state of its own.
 */
#include "platform/TrackBarStyle.h"

#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>

#include <algorithm>

namespace platform {

namespace {

// Scroll bars carry the same option type, hence the test of the control too. True also means the
// cast succeeded, so callers repeat it and dereference without a null check.
bool IsHorizontalSlider(QStyle::ComplexControl control, const QStyleOptionComplex* option)
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    return control == QStyle::CC_Slider && slider && slider->orientation == Qt::Horizontal;
}

// Left edge of the thumb for `value`, relative to the start of the travel.
int ThumbOffset(const QStyleOptionSlider& slider, int value)
{
    // Margins and thumb width come off first, so the thumb at maximum still ends inside the right
    // margin. A slider 127 wide leaves 127 - 16 - 11 = 100; in a range of 0 to 10, value 5 gives
    // offset 50.
    const int travel = slider.rect.width() - 2 * TrackBarStyle::kMargin - TrackBarStyle::kThumbWidth;
    return QStyle::sliderPositionFromValue(slider.minimum, slider.maximum, value, travel, slider.upsideDown);
}

}  // namespace

// These metrics depend on neither option nor orientation, so a null option is fine.
int TrackBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SliderLength: return kThumbWidth;
    case PM_SliderThickness:
    case PM_SliderControlThickness: return kThumbLength;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect TrackBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                    const QWidget* widget) const
{
    if (!IsHorizontalSlider(control, option))
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto& slider = *qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Unlike the travel in ThumbOffset, this width includes the thumb: 111 for a slider 127 wide,
    // and 111 - 11 gives the same 100 pixels of movement.
    const int travel = slider.rect.width() - 2 * kMargin;
    switch (subControl) {
    case SC_SliderGroove: return {kMargin, kThumbTop, travel, kThumbLength};
    case SC_SliderHandle:
        return {kMargin + ThumbOffset(slider, slider.sliderPosition), kThumbTop, kThumbWidth, kThumbLength};
    case SC_SliderTickmarks: return {kMargin, kTickTop, travel, kTickHeight};
    default: return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void TrackBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (!IsHorizontalSlider(control, option)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto& slider = *qstyleoption_cast<const QStyleOptionSlider*>(option);
    const QPalette& pal = slider.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);

    // One tick per position, at the middle of the thumb standing there.
    if (slider.tickPosition & QSlider::TicksAbove) {
        painter->setPen(pal.color(QPalette::WindowText));
        // An interval of 0 becomes 1; without that the loop would never advance.
        const int step = std::max(1, slider.tickInterval);
        for (int v = slider.minimum; v <= slider.maximum; v += step) {
            const int x = kMargin + ThumbOffset(slider, v) + kThumbWidth / 2;
            painter->drawLine(x, kTickTop, x, kTickTop + kTickHeight - 1);
        }
    }

    // The channel: a sunken line through the middle of the thumb's body.
    const int channelTop = kThumbTop + kPointHeight + (kThumbLength - kPointHeight) / 2 - 2;
    const QRect channel(kMargin, channelTop, slider.rect.width() - 2 * kMargin, 4);
    painter->fillRect(channel, pal.color(QPalette::Base));
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(channel.topLeft(), channel.topRight());
    painter->drawLine(channel.topLeft(), channel.bottomLeft());
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(channel.bottomLeft(), channel.bottomRight());
    painter->drawLine(channel.topRight(), channel.bottomRight());
    painter->setPen(pal.color(QPalette::Shadow));
    painter->drawLine(channel.left() + 1, channel.top() + 1, channel.right() - 1, channel.top() + 1);

    // The thumb: a raised face with its point up to the ticks.
    const QRect t = subControlRect(control, option, SC_SliderHandle, widget);
    // For a thumb at left 58 the tip is at x 63, the same column as the tick for that value.
    const int tip = t.left() + kThumbWidth / 2;
    const int shoulder = t.top() + kPointHeight;
    const QPoint outline[] = {{t.left(), t.bottom()}, {t.left(), shoulder}, {tip, t.top()},
                              {t.right(), shoulder}, {t.right(), t.bottom()}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.color(QPalette::Button));
    painter->drawPolygon(outline, 5);
    // Order matters where edges meet: the shadow lines come later and take over the tip pixel, and
    // the left edge stops one row short of the shadowed bottom.
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(t.left(), t.bottom() - 1, t.left(), shoulder);
    painter->drawLine(t.left(), shoulder, tip, t.top());
    painter->setPen(pal.color(QPalette::Shadow));
    painter->drawLine(tip, t.top(), t.right(), shoulder);
    painter->drawLine(t.right(), shoulder, t.right(), t.bottom());
    painter->drawLine(t.left(), t.bottom(), t.right(), t.bottom());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(t.right() - 1, shoulder + 1, t.right() - 1, t.bottom() - 1);
    painter->drawLine(t.left() + 1, t.bottom() - 1, t.right() - 1, t.bottom() - 1);

    if (slider.state & State_HasFocus) {
        QPen dotted(pal.color(QPalette::WindowText), 1, Qt::DotLine);
        painter->setPen(dotted);
        // The thumb's brush is still set here; left in place, it would fill the frame over the
        // finished drawing.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(slider.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void UseTrackBarLook(QObject& owner, std::initializer_list<QSlider*> sliders)
{
    auto* style = new TrackBarStyle;
    // QWidget::setStyle takes no ownership, so the parent is what deletes the shared style.
    style->setParent(&owner);
    for (QSlider* slider : sliders) slider->setStyle(style);
}

}  // namespace platform
