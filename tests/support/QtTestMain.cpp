// GoogleTest main for tests that need a QApplication; they run on Qt's
// offscreen platform unless a display is asked for.

#include "platform/Application.h"
#include "platform/Fonts.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    platform::RegisterFontSubstitutes();
    return RUN_ALL_TESTS();
}
