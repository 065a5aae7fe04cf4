// Pixoria: a pixel editor for 8-bit tile graphics.

#include "app/ProgramWindows.h"
#include "app/Recovery.h"
#include "app/StartFiles.h"
#include "app/MainWindow.h"
#include "incoming/OpenFiles.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Messages.h"
#include "platform/QtDialogs.h"
#include "translations/Language.h"
#include "work/History.h"

#include <QScreen>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    // Help, the version and unknown options need no window and no display.
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
    // A save to a FIFO or socket whose reader has gone fails with its
    // message instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The longest part of the start, overlapping everything up to the window.
    platform::StartReadingFontConfiguration();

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
        if (request.userFolder) EnterUserFolder(UserFolderPath(), SamplesFolder());

        ProgramWindows windows(HiddenWindows::AfterFirstPaint);
        MainWindow& main = *windows.main;
        if (request.extended && !main.startupFailed()) main.setExtendedMode(true);
        std::unique_ptr<RecoverySession> recovery;
        if (!main.startupFailed()) {
            recovery = std::make_unique<RecoverySession>();
            if (request.tiles)
                ShowMainWindowWithTiles(main, *request.tiles, *recovery);
            else
                ShowMainWindowWithFiles(main, request.files, *recovery);
        }
        const int status = QApplication::exec();
        if (recovery && status == 0) recovery->endCleanly();
        return status;
    });
}
