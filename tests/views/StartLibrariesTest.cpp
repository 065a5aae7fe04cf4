// A process of its own that starts the program's windows, as the program
// does, in a folder holding the sample files as the build makes them, and
// then looks at what it has loaded: no image format plugin and no image
// library, since the preview pictures are read by our own BMP reader.

#include "app/ProgramWindows.h"
#include "app/MainWindow.h"
#include "work/EditorState.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The files mapped into this process that are image plugins or libraries.
QStringList ImageLibrariesMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        const QString name = path.section(QLatin1Char('/'), -1);
        if (path.contains(QLatin1String("/imageformats/")) || name.startsWith(QLatin1String("libjpeg")) ||
            name.startsWith(QLatin1String("libgif")) || name.startsWith(QLatin1String("libtiff")) ||
            name.startsWith(QLatin1String("libwebp")))
            found.append(path);
    }
    found.removeDuplicates();
    return found;
}

TEST(StartLibraries, TheSamplesLoadNoImagePluginOrLibrary)
{
    QTemporaryDir dir;
    ASSERT_EQ(QProcess::execute(QStringLiteral(PIXORIA_MAKE_SAMPLES), {dir.path()}), 0);
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        ProgramWindows windows(HiddenWindows::AfterFirstPaint);
        windows.main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.main.get()));
        QTest::qWait(300);  // the first paint, the hidden windows, a few preview frames
        ASSERT_NE(editor.spriteSurface, nullptr);
        ASSERT_NE(editor.backgroundSurface, nullptr);
        const QStringList loaded = ImageLibrariesMapped();
        EXPECT_TRUE(loaded.isEmpty()) << loaded.join(QLatin1String(", ")).toStdString();
    }
    QDir::setCurrent(previous);
}

}  // namespace
