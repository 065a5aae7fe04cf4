// Pixoria: a pixel editor for 8-bit tile graphics.

#include "Application.h"
#include "Fonts.h"
#include "Language.h"
#include "Messages.h"
#include "QtDialogs.h"
#include "StartFiles.h"
#include "Unit1.h"
#include "Windows.h"

#include <QScreen>

int main(int argc, char** argv)
{
    // The application and the dialogs outlive everything below, so that an
    // error escaping the start can still be reported.
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    QApplication::setOrganizationName(QStringLiteral("Pixoria"));
    // Building the windows overlaps reading the installed fonts.
    const platform::FontListLoader fonts;
    platform::QtDialogs dialogs;
    const platform::ResponderScope useQtDialogs(&dialogs);
    return platform::RunProgram([] {
        platform::RegisterFontSubstitutes();
        // English only on request; the forms take their texts when built.
        UseEnglishTexts(EnglishRequested());
        const StartRequest request = ParseStartArguments(QCoreApplication::arguments().mid(1));
        if (request.userFolder) EnterUserFolder(UserFolderPath(), InstalledSamplesFolder());

        ProgramWindows windows(HiddenWindows::AfterFirstPaint);
        TForm1& main = *windows.form1;
        if (!main.startupFailed()) {
            ReadNamedFiles(request.files);
            const QRect desktop = main.screen()->availableGeometry();
            main.move(desktop.center() - main.rect().center());
            main.show();
        }
        return QApplication::exec();
    });
}
