/*
 * Takes the program from its command line to a shown main window. AnswerCommandLine checks the raw
 * arguments before any window exists and is the one place that refuses a bad value;
 * ParseStartArguments then reads the same options again and falls back to defaults where a value
 * does not parse, so the two must be changed together. The folder functions find the sample files
 * and fill the user's own folder with them, which then becomes the working directory. The two show
 * functions centre the main window and put off part of the reading to a zero timer, so that it
 * runs once the message loop does.
 */
#include "app/StartFiles.h"

#include "formats/BankSheet.h"
#include "formats/TileArrangement.h"
#include "formats/TypedValues.h"
#include "windows/OpenTilesWindow.h"

#include "app/Recovery.h"
#include "app/MainWindow.h"
#include "incoming/IncomingFiles.h"
#include "incoming/OpenFiles.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "work/History.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifndef PIXORIA_VERSION_TEXT
// Used only when the build does not define the version itself.
#define PIXORIA_VERSION_TEXT "0.14"
#endif

#ifndef PIXORIA_SAMPLES_FROM_BINDIR
// Relative to the folder of the executable, not to the working directory; a build may define
// another path.
#define PIXORIA_SAMPLES_FROM_BINDIR "../share/pixoria/samples"
#endif

namespace {

// The list has two uses: SamplesFolder accepts a folder only when it holds every name here, and
// EnterUserFolder copies these names. A name added here therefore also makes a folder without that
// file unfit as a source.
const char* const kSampleFiles[] = {"sample.gcb", "sample.cbb", "sample.bmp", "back.bmp"};

}  // namespace

namespace {

// Qt's own options that take a value; those without one stand alone.
const char* const kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                           "qwindowgeometry", "geometry", "qwindowtitle", "title",
                                           "qwindowicon", "icon", "display", "name", "style", "stylesheet",
                                           "session", "qmljsdebugger"};
// An option that is in neither this list nor the one above ends the program with status 2, so a Qt
// option has to be entered in one of them to get through.
const char* const kQtOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The limits in this text (banks 0-7, 1-256 tiles, the option names) are written out by hand and
// have to follow the checks in AnswerCommandLine.
constexpr const char* kUsage =
    "Usage: pixoria [OPTION]... [FILE]...\n"
    "A pixel editor for 8-bit tile graphics: eight banks of 256 tiles and one\n"
    "256-colour palette.\n"
    "\n"
    "Files are opened by what they hold: a GCB palette (512 bytes) into the\n"
    "palette, a CBB bank (16384 bytes) into the next bank from bank 0, an\n"
    "indexed PNG of 128x128 into the next bank with its palette, and one of\n"
    "512x256 (all eight banks) into every bank and the palette. Other files are\n"
    "refused with a message that names them.\n"
    "\n"
    "Options:\n"
    "  --user-folder  work in ~/.local/share/pixoria, filled with the samples\n"
    "  --extended     extended mode for this run: PAINT, ROTATE, ELASTIC and\n"
    "                 PALETTE act (Ctrl+Shift+E turns it on and off for good)\n"
    "  --layout L     open tiles of the one FILE in tile layout L (1bpp,\n"
    "                 2bpp-planes or nes, 2bpp-rows or gb, 4bpp-rows or snes,\n"
    "                 4bpp-lo or gba, 4bpp-hi or genesis, ...; any case), in\n"
    "                 the open-tiles window (Ctrl+Shift+O) and a bank\n"
    "  --offset N     with --layout: the byte offset, decimal or 0x hexadecimal\n"
    "  --bank B       with --layout: the bank the tiles go to, 0-7 (default 0)\n"
    "  --arrangement A\n"
    "                 with --layout: where tile n of FILE goes in the bank: rows\n"
    "                 (default), 8x16, 16x16, sprite:WxH or sprite:WxH:columns\n"
    "                 (sprites of W by H tiles, 1-8 each; pixoria-convert layouts)\n"
    "  --tiles N      with --layout: how many tiles, 1-256 (default 256, or the\n"
    "                 tiles of the whole sprites that fit a bank: 240 of 3x2)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --             end of options: every later argument is a file\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are taken as well.\n"
    "Environment: PIXORIA_LANG=en for English texts.\n";

// The name of a Qt option ("-platform" or "--platform" gives "platform"),
// with any "=value" cut off.
QByteArray QtOptionName(QByteArray argument)
{
    // The caller passes only arguments that begin with a dash and have at least two characters.
    // "--style=fusion" loses two characters and then everything from the equals sign, leaving
    // "style".
    argument = argument.mid(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = argument.indexOf('=');
    return equals < 0 ? argument : argument.left(equals);
}

}  // namespace

// Goes through the arguments twice: first for the questions that are answered at once, then to
// check each option and value. An empty result lets the program start; a number is the exit
// status.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv)
{
    // This pass ends before any value is checked, so "--bank 9 --help" prints the help with status
    // 0 instead of refusing the bank. After "--" the word is a file name and gets no answer.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("pixoria %s\n", PIXORIA_VERSION_TEXT);
            return 0;
        }
    }
    // Gives back the status 2, so that a check can print its reason and leave the function in one
    // statement.
    const auto refuse = [](const QByteArray& why) {
        std::fprintf(stderr, "pixoria: %s\nTry 'pixoria --help' for more information.\n", why.constData());
        return 2;
    };
    // Options may come in any order, so these only gather what was seen; the rules that join
    // several options are checked after the loop.
    bool layout = false;
    bool rangeOption = false;
    formats::TileArrangement arrangement = formats::TileArrangement::Rows;
    std::optional<int> tiles;
    int files = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // A lone "-" is shorter than two characters and counts as a file. After "--" even
        // "--layout" does.
        if (!options || argument.size() < 2 || !argument.startsWith('-')) {
            ++files;
            continue;
        }
        if (argument == "--user-folder" || argument == "--extended") continue;
        // The tile options and their values.
        bool tileOption = false;
        // A name matches only when it is the whole argument or is followed by an equals sign, so
        // "--tilesx" falls through to the unknown options. The loop runs on after a match, but
        // argument is a copy made before i moved, so no second name can match.
        for (const char* option : {"--layout", "--offset", "--bank", "--arrangement", "--tiles"}) {
            const QByteArray name(option);
            if (argument != name && !argument.startsWith(name + '=')) continue;
            tileOption = true;
            QByteArray value;
            if (argument == name) {
                // The next argument is taken as the value whatever it looks like: "--bank --tiles"
                // is refused because "--tiles" is no bank number.
                if (i + 1 == argc) return refuse(name + " needs a value");
                value = argv[++i];
            } else {
                value = argument.mid(name.size() + 1);
            }
            if (name == "--layout") {
                layout = true;
                if (!formats::TileLayoutFromName(value.toStdString()))
                    return refuse("unknown layout '" + value + "' (pixoria-convert layouts lists them)");
            } else if (name == "--offset") {
                rangeOption = true;
                // Only whether the offset can be read matters here; ParseStartArguments reads it
                // again for its value.
                if (!ParseOffset(QString::fromLocal8Bit(value)))
                    return refuse("--offset takes a byte offset, decimal or 0x hexadecimal, not '" + value + "'");
            } else if (name == "--arrangement") {
                rangeOption = true;
                const std::string text = value.toStdString();
                const std::optional<formats::TileArrangement> named = formats::TileArrangementFromName(text);
                const QByteArray shown = "'" + value + "'";
                if (!named) return refuse(QByteArray::fromStdString(formats::WhyNoArrangement(text, shown.toStdString())));
                arrangement = *named;
            } else if (name == "--tiles") {
                rangeOption = true;
                // Only the outer limits can be checked here, because the arrangement that sets the
                // real limit may still follow on the command line.
                tiles = formats::ReadNumber<int>(value.toStdString(), true);
                if (!tiles || *tiles < 1 || *tiles > 256)
                    return refuse("--tiles takes 1 to 256 tiles, not '" + value + "'");
            } else {
                // What is left is --bank. A name added to the list above needs its own branch
                // before this one, or its value is read as a bank.
                rangeOption = true;
                bool number = false;
                // toInt gives 0 for text that is no number, which is also a valid bank, so the
                // flag has to tell the two apart.
                const int bank = value.toInt(&number);
                if (!number || bank < 0 || bank > 7) return refuse("--bank takes a bank 0 to 7, not '" + value + "'");
            }
        }
        if (tileOption) continue;
        const QByteArray name = QtOptionName(argument);
        if (std::any_of(std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue),
                        [&](const char* option) { return name == option; })) {
            // Without this step the "offscreen" of "-platform offscreen" would count as a file and
            // upset the one-file rule of --layout. With "-platform=offscreen" the value is already
            // in the argument. When the option stands last, i passes the end and the loop simply
            // stops.
            if (!argument.contains('=')) ++i;  // its value
            continue;
        }
        if (std::any_of(std::begin(kQtOptions), std::end(kQtOptions), [&](const char* option) { return name == option; }))
            continue;
        std::fprintf(stderr, "pixoria: unknown option '%s'\nTry 'pixoria --help' for more information.\n",
                     argument.constData());
        return 2;
    }
    if (rangeOption && !layout) return refuse("--offset, --bank, --arrangement and --tiles go with --layout");
    if (layout && files != 1) return refuse("--layout takes exactly one FILE");
    // As many tiles as the arrangement's sprites place in a bank, and no more.
    if (tiles && *tiles > arrangement.bankTiles())
        return refuse(QByteArray::fromStdString("--tiles " + std::to_string(*tiles) + " is more than the " +
                                                std::to_string(arrangement.bankTiles()) + " tiles " +
                                                formats::ArrangementName(arrangement) + " places in a bank"));
    return std::nullopt;
}

// Reports nothing: a value that cannot be read gives way to a default. An argument that no branch
// knows becomes a file path, which is why Qt's own options have to be gone by now.
StartRequest ParseStartArguments(const QStringList& arguments)
{
    StartRequest request;
    TileRangeRequest tiles;
    std::optional<int> tileCount;
    bool layout = false;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // An option's value: "--name VALUE" or "--name=VALUE".
        const auto value = [&](QLatin1String name) -> std::optional<QString> {
            // A hit in the first form moves i on to the value, so the value is not read as a file
            // in the next round. This works because each call sits in the else-if chain below,
            // where the first hit ends the chain.
            if (argument == name) return i + 1 < arguments.size() ? std::optional(arguments[++i]) : std::nullopt;
            if (argument.startsWith(name + QLatin1Char('='))) return argument.mid(name.size() + 1);
            return std::nullopt;
        };
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--user-folder")) {
            request.userFolder = true;
        } else if (options && argument == QLatin1String("--extended")) {
            request.extended = true;
        } else if (const auto name = options ? value(QLatin1String("--layout")) : std::nullopt) {
            layout = true;
            tiles.layout = formats::TileLayoutFromName(name->toStdString()).value_or(tiles.layout);
        } else if (const auto offset = options ? value(QLatin1String("--offset")) : std::nullopt) {
            tiles.offset = ParseOffset(*offset).value_or(0);
        } else if (const auto bank = options ? value(QLatin1String("--bank")) : std::nullopt) {
            tiles.bank = std::clamp(bank->toInt(), 0, formats::kBankCount - 1);
        } else if (const auto name = options ? value(QLatin1String("--arrangement")) : std::nullopt) {
            tiles.arrangement = formats::TileArrangementFromName(name->toStdString()).value_or(tiles.arrangement);
        } else if (const auto count = options ? value(QLatin1String("--tiles")) : std::nullopt) {
            // Kept apart from the request until the loop ends, since the default and the upper
            // limit both depend on the arrangement, which may be named later.
            tileCount = formats::ReadNumber<int>(count->toStdString(), true);
        } else if (!argument.isEmpty()) {
            // The path is fixed against the directory the user started in. EnterUserFolder changes
            // the working directory, so the arguments have to be read before it is called.
            request.files.append(QFileInfo(argument).absoluteFilePath());
        }
    }
    if (layout && request.files.size() == 1) {
        // By default the tiles of the whole sprites that fit a bank.
        tiles.tiles = std::clamp(tileCount.value_or(tiles.arrangement.bankTiles()), 1, tiles.arrangement.bankTiles());
        // Taking the file out of the list keeps it from being opened as an ordinary file as well.
        tiles.path = request.files.takeFirst();
        request.tiles = tiles;
    }
    return request;
}

QString UserFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/pixoria");
}

QString InstalledSamplesFolder()
{
    // cleanPath folds the "..": with the default path and a program in /usr/bin the result is
    // /usr/share/pixoria/samples.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(PIXORIA_SAMPLES_FROM_BINDIR));
}

QString SamplesFolder()
{
    // The installed folder is tried first. One that lacks even a single sample is passed over as a
    // whole, so the samples always come from one folder.
    for (const QString& folder : {InstalledSamplesFolder(), QCoreApplication::applicationDirPath()}) {
        const QDir candidate(folder);
        if (std::all_of(std::begin(kSampleFiles), std::end(kSampleFiles),
                        [&](const char* name) { return QFileInfo(candidate.filePath(QLatin1String(name))).isFile(); }))
            return folder;
    }
    return {};
}

// Only a folder that cannot be made or entered gives false. Samples that cannot be copied are
// reported, and the start goes on without them.
bool EnterUserFolder(const QString& folder, const QString& samples)
{
    if (!QDir().mkpath(folder)) return false;
    const QDir target(folder);
    bool missing = false;
    for (const char* name : kSampleFiles) {
        const QString to = target.filePath(QLatin1String(name));
        // A dangling link is the user's too: leave it alone.
        const QFileInfo existing(to);
        if (existing.exists() || existing.isSymLink()) continue;
        // A failed copy does not end the loop: the remaining samples are still tried, and the flag
        // gathers all failures into one message.
        if (samples.isEmpty() || !QFile::copy(QDir(samples).filePath(QLatin1String(name)), to)) missing = true;
    }
    if (missing)
        platform::ShowMessage(QCoreApplication::translate(
            "StartFiles", "見本のファイルが見つからないため、見本なしで始めます。\n%1").arg(QDir::toNativeSeparators(folder)));
    // TForm1 reads its samples by bare file name, so the working directory has to be set before
    // that window is built.
    return QDir::setCurrent(folder);
}

void ShowMainWindowWithTiles(MainWindow& main, const TileRangeRequest& tiles, RecoverySession& recovery)
{
    // The available area leaves out task bars. The window's own centre is subtracted to get its
    // top left corner: an area of 1920x1040 at the origin and a window of 632x453 give (959-315,
    // 519-226), that is (644, 293).
    const QRect desktop = main.screen()->availableGeometry();
    main.move(desktop.center() - main.rect().center());
    main.show();
    // The request is captured by copy because the timer fires after this function has returned.
    // The session is held by reference, and as the timer's context it cancels the call if it is
    // destroyed first.
    QTimer::singleShot(0, &recovery, [tiles, &recovery] {
        platform::RunReported([&] {
            // The history begins anew only when tiles were really taken. The open-tiles window
            // comes up either way, and the offer of left recoveries follows last.
            if (TakeTileRange(tiles)) StartHistoryHere();
            TheOpenTilesWindow().Open(tiles);
            ShowOpenTilesWindow();
            recovery.offerLeftRecoveries();
        });
    });
}

void ShowMainWindowWithFiles(MainWindow& main, const QStringList& files, RecoverySession& recovery)
{
    // One recovery copy among the names puts off the reading of all the files, not just its own.
    const bool namesACopy = std::any_of(files.begin(), files.end(), LooksLikeRecoveryCopy);
    // What the start read is where the history begins: the window took the
    // samples so; after named files it begins anew, keeping what they marked
    // as loaded (or a restored copy as unsaved).
    if (!namesACopy && OpenFiles(files, 0) > 0) StartHistoryHere();
    const QRect desktop = main.screen()->availableGeometry();
    main.move(desktop.center() - main.rect().center());
    main.show();
    QTimer::singleShot(0, &recovery, [files, namesACopy, &recovery] {
        platform::RunReported([&] {
            if (namesACopy && OpenFiles(files, 0) > 0) StartHistoryHere();
            // Outside the condition above, so the offer is made whether or not files were named or
            // read.
            recovery.offerLeftRecoveries();
        });
    });
}
