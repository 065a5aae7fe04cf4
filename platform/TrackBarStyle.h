#pragma once
// The look of the main window's track bars: a row of ticks at the top, one
// per position, a sunken channel, and a thumb 20 pixels long whose point faces
// the ticks. Focus shows as a dotted frame round the control and never
// recolours the ticks or the thumb. Only the look and the geometry it implies
// change: mouse, keyboard and wheel behave as the plain slider does, since
// the slider finds its thumb and its travel through this style.

#include <QProxyStyle>

#include <initializer_list>

class QSlider;

namespace platform {

class TrackBarStyle : public QProxyStyle {
public:
    // Along the bar; across it, pointing up; room left and right of the travel.
    static constexpr int kThumbWidth = 11;
    static constexpr int kThumbLength = 20;
    static constexpr int kMargin = 8;
    static constexpr int kTickTop = 2;
    static constexpr int kTickHeight = 3;
    static constexpr int kThumbTop = 7;
    static constexpr int kPointHeight = 5;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Gives each slider the track bar look; the style lives as long as `owner`.
void UseTrackBarLook(QObject& owner, std::initializer_list<QSlider*> sliders);

}  // namespace platform
