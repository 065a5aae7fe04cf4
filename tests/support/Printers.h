/*
 * GoogleTest finds PrintTo by argument-dependent lookup, so the Qt overloads sit inside Qt's
 * namespace macros to match a Qt built in its own namespace.
 */
#pragma once
// Readable names for failing cases.

#include "platform/Rect.h"

#include <QPoint>
#include <QString>

#include <ostream>

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
