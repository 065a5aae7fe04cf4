// GoogleTest main for the window tests on a screen scaled by 2.

#include "platform/Application.h"
#include "platform/Fonts.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    ::testing::InitGoogleTest(&argc, argv);
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    platform::RegisterFontSubstitutes();
    return RUN_ALL_TESTS();
}
