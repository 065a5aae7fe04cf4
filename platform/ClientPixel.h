#pragma once

#include <QPoint>
#include <QPointF>
#include <QtMath>

namespace platform {

// The client pixel under a pointer position. On a scaled screen positions fall
// between client pixels; the pixel is the one the position lies in (rounded
// down), not the nearest, so the right half of a pixel does not hit the next.
inline QPoint ClientPixel(QPointF position)
{
    return QPoint(qFloor(position.x()), qFloor(position.y()));
}

}  // namespace platform
