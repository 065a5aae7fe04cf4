// GoogleTest main for tests that need a QApplication; they run on Qt's
// offscreen platform unless a display is asked for.

#include "platform/Application.h"
#include "platform/Fonts.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    // The program's settings (bookmarks, the last range, the language) go to
    // a folder of this run's own, never the user's.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    platform::RegisterFontSubstitutes();
    return RUN_ALL_TESTS();
}
