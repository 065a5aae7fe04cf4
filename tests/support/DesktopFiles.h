#pragma once
// Files as they reach the main window from the desktop: random content, and a
// drop of files on the window through real drag and drop events.

#include <QApplication>
#include <QByteArray>
#include <QDropEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

inline QByteArray RandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, 0);
    QRandomGenerator random(seed);
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    return bytes;
}

// Drags the files over `window` to its client point `at` and drops them
// there, on the control under that point.
inline void DropFiles(QWidget& window, const QStringList& paths, QPoint at)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QWidget* target = window.childAt(at) ? window.childAt(at) : &window;
    const QPoint local = target->mapFrom(&window, at);
    QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
}
