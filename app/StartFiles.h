#pragma once
// What the command line asks of start-up: files to read like the sample files,
// and for the menu entry, a folder of the user's own to run in.

#include "windows/TileRanges.h"
#include <QString>
#include <QStringList>

#include <optional>

class RecoverySession;
class MainWindow;

struct StartRequest {
    // Run in the user's own folder (UserFolderPath), filled with the samples.
    bool userFolder = false;
    // Extended mode for this run, whatever the setting says.
    bool extended = false;
    // The files to read, as absolute paths.
    QStringList files;
    // --layout L [--offset N] [--bank B] [--arrangement A] [--tiles N] FILE:
    // tiles of FILE's range into a bank, with the open-tiles window over the
    // main window. Without --tiles, 256 or the tiles of the arrangement's
    // whole sprites that fit a bank.
    std::optional<TileRangeRequest> tiles;
};

// Reads the arguments after the program name (Qt's own already taken out).
// "--user-folder" asks for the user's folder; "--extended" for extended
// mode; "--layout", "--offset",
// "--bank", "--arrangement" and "--tiles" (each with a value, "--name VALUE"
// or "--name=VALUE") ask for tiles of the one file named; "--" ends the
// options; every other argument names a file, made absolute against the
// current directory. The values are checked by AnswerCommandLine first.
StartRequest ParseStartArguments(const QStringList& arguments);

// What the command line asks before anything else: "--help" and "--version"
// are answered on standard output with status 0, an unknown option on
// standard error with status 2, all without a window or a display. Nothing
// when the program is to start. Qt's own options (-platform, -style, ...)
// are left to Qt.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

// The user's own folder: "pixoria" in the user's data folder
// ($XDG_DATA_HOME, ~/.local/share by default).
QString UserFolderPath();

// Where the installed program keeps its sample files, beside its own folder.
QString InstalledSamplesFolder();

// The folder to take the sample files from: the installed samples, or else
// the folder of the program itself (the build's run folder holds them).
// Empty when neither has them.
QString SamplesFolder();

// Creates `folder` when needed, copies the sample files of `samples` that it
// does not hold yet (never replacing a file of the user's), and makes it the
// working directory. False when the folder cannot be made the working
// directory. When samples are missing and `samples` is empty, says so once.
bool EnterUserFolder(const QString& folder, const QString& samples);

// Shows the main window in the middle of its screen with the files named on
// the command line taken into the work, where the history begins. Named files
// are read before the window shows, as the samples are; a recovery copy among
// them is read once the window is shown, so that its question stands over
// the window, as does the offer of what sessions that did not end cleanly
// left, which follows.
void ShowMainWindowWithFiles(MainWindow& main, const QStringList& files, RecoverySession& recovery);
// The same for tiles of a file's range (StartRequest::tiles): taken into
// their bank once the window shows, with the open-tiles window over it.
void ShowMainWindowWithTiles(MainWindow& main, const TileRangeRequest& tiles, RecoverySession& recovery);
