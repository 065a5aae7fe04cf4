// Pixoria: a pixel editor for 8-bit tile graphics.

#include "Application.h"
#include "Fonts.h"
#include "Messages.h"
#include "QtDialogs.h"
#include "Unit1.h"
#include "Windows.h"

#include <QScreen>

int main(int argc, char** argv)
{
    try {
        platform::Application app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Pixoria"));
        QApplication::setOrganizationName(QStringLiteral("Pixoria"));
        platform::RegisterFontSubstitutes();
        platform::QtDialogs dialogs;
        const platform::ResponderScope useQtDialogs(&dialogs);

        ProgramWindows windows;
        TForm1& main = *windows.form1;
        if (!main.startupFailed()) {
            const QRect desktop = main.screen()->availableGeometry();
            main.move(desktop.center() - main.rect().center());
            main.show();
        }
        return QApplication::exec();
    } catch (...) {
        platform::ReportCurrentException();
        return 0;
    }
}
