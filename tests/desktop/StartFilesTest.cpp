/*
 * Checks what happens between the program's command line and its first window: arguments are
 * parsed or refused, the user's folder is filled and entered, and named files are taken into the
 * work. Plain tests call the parsing and folder functions directly or run the built program as a
 * process, while the window tests use the shared fixture with its scripted dialogs. The canvas,
 * the palette, the history and the working directory are global to the process, so tests compare
 * against copies taken beforehand and set the working directory back. Expected bank pixels come
 * from decoding the same seeded bytes again or from the formula behind the generated PNG.
 */
#include "platform/Application.h"
#include "work/CbbCodec.h"
#include "work/GcbCodec.h"
#include "DesktopFiles.h"
#include "MainWindowFixture.h"
#include "app/Recovery.h"
#include "app/StartFiles.h"
#include "formats/IndexedPng.h"
#include "formats/PaletteFormats.h"
#include "incoming/OpenFiles.h"
#include "work/History.h"
#include "work/RecoveryFormat.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <optional>

namespace {

// A palette whose every entry has the given red value in five bits.
QByteArray PaletteOfRed(int red5)
{
    QByteArray bytes(512, 0);
    // An entry is two bytes, low byte first, with red in the lowest five bits. For 31 that gives
    // 0x1F and 0x00; the high byte stays zero from the fill.
    for (int i = 0; i < 256; ++i) bytes[2 * i] = static_cast<char>(red5);
    return bytes;
}

// The pixels of bank `bank` after decoding `image` there, the canvas left as it was.
std::vector<std::uint8_t> Decoded(const QByteArray& image, int bank)
{
    // The decoder writes only to the canvas, so the whole canvas is set aside, the bank is decoded
    // in place, read out and then put back.
    std::vector<std::uint8_t> saved(editor.canvas, editor.canvas + kCanvasBytes);
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    // The span has a fixed length that is not checked against the array, so `image` must hold at
    // least kCbbFileBytes bytes. Further bytes are not looked at.
    DecodeCbbBank(r.left, r.top, std::span<const std::uint8_t, kCbbFileBytes>(
                                     reinterpret_cast<const std::uint8_t*>(image.constData()), kCbbFileBytes));
    std::vector<std::uint8_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(CanvasPixel(editor.canvas, x, y));
    // Without this the bank under test would hold the expected pixels itself, and later
    // comparisons could not fail.
    std::copy(saved.begin(), saved.end(), editor.canvas);
    return pixels;
}

// Reads row by row, with right and bottom left out, in the same order as the helpers that make the
// expected pixels, so the vectors can be compared directly.
std::vector<std::uint8_t> BankPixels(int bank)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    std::vector<std::uint8_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(CanvasPixel(editor.canvas, x, y));
    return pixels;
}

// The first line of a refusal message for each kind. They are compared letter for letter,
// full-width letters included.
const QString kCbbFailed = QStringLiteral("ＣＢＢファイルの読込に失敗しました。");
const QString kGcbFailed = QStringLiteral("ＧＣＢファイルの読込に失敗しました。");

TEST(StartArguments, FilesAndTheUserFolderAndExtendedOptions)
{
    // Relative names are expected to come back as absolute paths from here. This matters because
    // entering the user's folder changes the working directory.
    const QString here = QDir::currentPath();
    // Paths are also tidied, so "/a/../b/c.cbb" becomes "/b/c.cbb", and an empty argument names no
    // file. The last column may be left out and then means no extended option.
    const struct {
        QStringList arguments;
        bool userFolder;
        QStringList files;
        bool extended = false;
    } cases[] = {
        {{}, false, {}},
        {{"--user-folder"}, true, {}},
        {{"--user-folder", "/data/a.cbb", "b.GCB"}, true, {"/data/a.cbb", here + "/b.GCB"}},
        // After "--" every argument is a file, also one named like the option.
        {{"--", "--user-folder", "-x.cbb"}, false, {here + "/--user-folder", here + "/-x.cbb"}},
        {{"/a/../b/c.cbb", ""}, false, {"/b/c.cbb"}},
        {{"--extended", "a.cbb"}, false, {here + "/a.cbb"}, true},
        {{"--", "--extended"}, false, {here + "/--extended"}, false},
    };
    for (const auto& c : cases) {
        const StartRequest request = ParseStartArguments(c.arguments);
        EXPECT_EQ(request.userFolder, c.userFolder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.extended, c.extended) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.files, c.files) << c.arguments.join(' ').toStdString();
    }
}

// --layout and the options that go with it: the range they ask for, by
// default the tiles of the arrangement's whole sprites that fit a bank.
TEST(StartArguments, TilesOfAFileInTheirArrangement)
{
    using formats::TileLayout;
    const QString here = QDir::currentPath();
    // A bank is 16 by 16 tiles. Sprites of 3x2 fit 5 across and 8 down, which is 40 sprites or 240
    // tiles; those of 5x3 fit 3 across and 5 down, which is 225. A given count is kept as it is,
    // even 7 tiles in sprites of four. Numbers may be hexadecimal, and sprite:2x2 comes back under
    // the name 16x16.
    const struct {
        QStringList arguments;
        TileLayout layout;
        const char* arrangement;  // its name
        std::uint64_t offset;
        int tiles;
        int bank;
    } cases[] = {
        {{"--layout", "nes", "g.bin"}, TileLayout::TwoBitPlanes, "rows", 0, 256, 0},
        {{"--layout=gb", "--offset", "0x10", "--bank=3", "--arrangement", "8X16", "g.bin"}, TileLayout::TwoBitRows, "8x16", 16, 256, 3},
        {{"--arrangement=sprite:3x2", "--layout", "snes", "g.bin"}, TileLayout::FourBitRows, "sprite:3x2", 0, 240, 0},
        {{"--layout", "1bpp", "--arrangement", "Sprite:5X3:Columns", "g.bin"}, TileLayout::OneBit, "sprite:5x3:columns", 0, 225, 0},
        {{"--layout", "1bpp", "--arrangement", "sprite:5x3:columns", "--tiles", "100", "g.bin"}, TileLayout::OneBit,
         "sprite:5x3:columns", 0, 100, 0},
        {{"--tiles=0x20", "--layout", "gba", "--arrangement", "sprite:8x8", "g.bin"}, TileLayout::FourBitLowFirst, "sprite:8x8", 0, 32, 0},
        {{"--layout", "nes", "--arrangement", "sprite:2x2", "--tiles", "7", "g.bin"}, TileLayout::TwoBitPlanes, "16x16", 0, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartRequest request = ParseStartArguments(c.arguments);
        // Has to stop the test on failure, as the lines below read through the optional.
        ASSERT_TRUE(request.tiles);
        // The file goes with the tile options and must not be listed a second time as a file to
        // open by its kind.
        EXPECT_TRUE(request.files.isEmpty());
        EXPECT_EQ(request.tiles->path, here + "/g.bin");
        EXPECT_EQ(request.tiles->layout, c.layout);
        EXPECT_EQ(formats::ArrangementName(request.tiles->arrangement), std::string(c.arrangement));
        EXPECT_EQ(request.tiles->offset, c.offset);
        EXPECT_EQ(request.tiles->tiles, c.tiles);
        EXPECT_EQ(request.tiles->bank, c.bank);
    }
}

TEST(UserFolder, FilledWithTheMissingSamplesOnlyAndEntered)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir samples(scratch.filePath(QStringLiteral("samples")));
    ASSERT_TRUE(QDir().mkpath(samples.path()));
    for (const char* name : {"sample.gcb", "sample.cbb", "sample.bmp", "back.bmp"}) {
        QFile file(samples.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each sample holds its own name, so a copy that landed under the wrong name would be
        // seen.
        file.write(QByteArray("installed ") + name);
    }
    // None of the folders on this path exist yet, so the parents must be made as well.
    const QString folder = scratch.filePath(QStringLiteral("home/.local/share/pixoria"));
    // Entering the user's folder moves the whole process. The old directory is kept so that later
    // tests do not run inside a scratch folder that is about to be removed.
    const QString previous = QDir::currentPath();

    // First start: the folder is made and gets every sample.
    ASSERT_TRUE(EnterUserFolder(folder, samples.path()));
    // Canonical paths are compared, as the temporary folder may itself be reached through a link.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    // The user's own work replaces a sample, another is removed, a link dangles.
    QFile own(QDir(folder).filePath(QStringLiteral("sample.cbb")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("mine");
    own.close();
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("sample.gcb"))));
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("back.bmp"))));
    // QFileInfo::exists says no for a link whose target is gone, so a test for missing files by
    // that alone would take this link for a missing sample.
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("nowhere")), QDir(folder).filePath(QStringLiteral("back.bmp"))));

    // Later starts bring back what is missing and touch nothing of the user's.
    ASSERT_TRUE(EnterUserFolder(folder, samples.path()));
    QDir::setCurrent(previous);
    // A file that cannot be opened gives a text of its own instead of an empty array, so the
    // failed comparison tells the two apart.
    auto content = [&](const char* name) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    EXPECT_EQ(content("sample.cbb"), QByteArray("mine"));
    EXPECT_EQ(content("sample.gcb"), QByteArray("installed sample.gcb"));
    EXPECT_EQ(content("sample.bmp"), QByteArray("installed sample.bmp"));
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("back.bmp"))).isSymLink());
    // Copying through the dangling link would have made this file outside the user's folder.
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("nowhere"))));

    // A folder that cannot be made leaves the working directory alone.
    QFile blocker(scratch.filePath(QStringLiteral("file")));
    // A plain file stands where a parent folder would be needed, so making the folder fails
    // whatever rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(EnterUserFolder(scratch.filePath(QStringLiteral("file/pixoria")), samples.path()));
    EXPECT_EQ(QDir::currentPath(), previous);
}

// An indexed PNG of the given size whose pixel (x, y) is (x + 3 y + seed) & 255
// and whose palette entry i is i * 0x010305 (8-bit colours a GCB cannot hold).
QByteArray IndexedPng(int width, int height, int seed)
{
    formats::IndexedImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<std::uint8_t>(x + 3 * y + seed));
    // The mask matters at the upper end: entry 255 would be 0x10201FB and becomes 0x0201FB. Tests
    // that work out expected colours have to apply it too.
    for (std::uint32_t i = 0; i < 256; ++i) image.palette.push_back((i * 0x010305u) & 0xFFFFFFu);
    const std::vector<std::uint8_t> bytes = formats::WriteIndexedPng(image);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Bank `bank` as the PNG above shows it from its pixel (x0, y0).
std::vector<std::uint8_t> PngPixels(int x0, int y0, int seed)
{
    // The coordinates are those of the whole picture. For a bank of a sheet, (x0, y0) is that
    // bank's corner, and for a single bank it is (0, 0).
    std::vector<std::uint8_t> pixels;
    for (int y = y0; y < y0 + 128; ++y)
        for (int x = x0; x < x0 + 128; ++x) pixels.push_back(static_cast<std::uint8_t>(x + 3 * y + seed));
    return pixels;
}

using OpenedFiles = MainWindowFixture;

// Named files are in the work when the window first shows; a recovery copy
// named on the command line asks its question over the shown window, as the
// start's own offer does, and the history begins with what it restored.
TEST_F(OpenedFiles, ACopyNamedAtTheStartAsksOverTheShownWindow)
{
    WorkSnapshot work;
    for (std::size_t i = 0; i < work.banks.size(); ++i) work.banks[i] = static_cast<std::uint8_t>(i % 13 + 1);
    const std::vector<std::uint8_t> copy = EncodeRecovery(work);
    WriteFile(QStringLiteral("work.recovery"), QByteArray(reinterpret_cast<const char*>(copy.data()), static_cast<qsizetype>(copy.size())));
    const QByteArray tiles = RandomBytes(16384, 31);
    WriteFile(QStringLiteral("tiles.cbb"), tiles);

    // Notes whether the window is visible at the very moment of the question. Looking afterwards
    // would prove nothing, as the window is shown by then in either order.
    struct Watching : platform::ScriptedResponder {
        const QWidget* window = nullptr;
        QList<bool> shownWhenAsked;
        bool AskYesNo(const QString& text) override
        {
            shownWhenAsked.append(window->isVisible());
            return ScriptedResponder::AskYesNo(text);
        }
    } watching;
    watching.answer = platform::Answer::Yes;
    // Takes the place of the fixture's dialogs until the test ends. The responder is declared
    // first and so outlives this scope.
    const platform::ResponderScope useWatching(&watching);
    const struct {
        QString file;
        bool copy;
    } cases[] = {{dir.filePath(QStringLiteral("tiles.cbb")), false}, {dir.filePath(QStringLiteral("work.recovery")), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Each case gets new windows, so that it sees a first showing.
        windows = std::make_unique<ProgramWindows>();
        // The pointer must follow the new form before any question can come, since the form of the
        // case before is gone.
        watching.window = &form();
        watching.questions.clear();
        watching.shownWhenAsked.clear();
        RecoverySession recovery(dir.filePath(QStringLiteral("state")));
        ShowMainWindowWithFiles(form(), {c.file}, recovery);
        // Checked before any event has run, so the tiles cannot have arrived later through the
        // event loop.
        if (!c.copy) {
            EXPECT_EQ(BankPixels(0), Decoded(tiles, 0)) << "taken before the window shows";
        }
        QCoreApplication::processEvents();
        // One question over a visible window for the copy, and an empty list, so no question at
        // all, for the tiles.
        EXPECT_EQ(watching.shownWhenAsked, QList<bool>(c.copy ? 1 : 0, true));
        if (c.copy) {
            EXPECT_TRUE(CaptureWork().banks == work.banks);
        }
        // Holds for both kinds: work present from the start is where the history begins, and one
        // cannot step back to before it.
        EXPECT_EQ(HistoryStepsBack(), 0);
        recovery.endCleanly();
        windows.reset();
    }
}

TEST_F(OpenedFiles, EachKindGoesWhereItBelongsAsOneStep)
{
    WriteFile(QStringLiteral("first.cbb"), RandomBytes(16384, 2));
    WriteFile(QStringLiteral("colours.GCB"), PaletteOfRed(31));
    WriteFile(QStringLiteral("second.CBB"), RandomBytes(20000, 3));  // named a bank: its first 16384 bytes
    WriteFile(QStringLiteral("noname"), RandomBytes(16384, 4));      // a bank by its size
    WriteFile(QStringLiteral("bank.png"), IndexedPng(128, 128, 9));
    Start();
    // Four files carry banks and the first goes to bank 0, so banks 0 to 3 are filled. Bank 5
    // stands for those that must stay as they were.
    const std::vector<std::uint8_t> bank5Before = BankPixels(5);
    // Opened as the program opens files: in a handler, whose end makes the step.
    int opened = 0;
    platform::RunReported([&] {
        opened = OpenFiles({dir.filePath(QStringLiteral("first.cbb")), dir.filePath(QStringLiteral("colours.GCB")),
                            dir.filePath(QStringLiteral("second.CBB")), dir.filePath(QStringLiteral("noname")),
                            dir.filePath(QStringLiteral("bank.png"))},
                           0);
    });
    EXPECT_EQ(opened, 5);
    // Only a note that the PNG's colours were taken as the nearest 15-bit ones.
    int offGrid = 0;
    // Counts with the same formula and mask as the generated palette, so the expected number
    // follows if that formula changes.
    for (std::uint32_t i = 0; i < 256; ++i) offGrid += FitsFifteenBits((i * 0x010305u) & 0xFFFFFFu) ? 0 : 1;
    EXPECT_EQ(dialogs.shown, QStringList{dir.filePath(QStringLiteral("bank.png")) +
                                         QStringLiteral(": %1 色を、15 ビットで表せる最も近い色にしました。").arg(offGrid)});
    // Asking for random bytes with the same size and seed gives the bytes written to the file
    // above.
    EXPECT_EQ(BankPixels(0), Decoded(RandomBytes(16384, 2), 0));
    EXPECT_EQ(BankPixels(1), Decoded(RandomBytes(20000, 3).left(16384), 1));
    // The palette file, second in the list, uses up no bank, so the fourth file lands in bank 2.
    EXPECT_EQ(BankPixels(2), Decoded(RandomBytes(16384, 4), 2));
    EXPECT_EQ(BankPixels(3), PngPixels(0, 0, 9));
    EXPECT_EQ(BankPixels(5), bank5Before);
    // The PNG's palette, the last read, as the nearest colours a GCB holds.
    const auto nearest = [](std::uint32_t colour) { return GcbWordToColour(formats::RoundToGcbWord(colour)); };
    // colours.GCB had made all entries red before, so these values also show that the later file
    // wins.
    EXPECT_EQ(ColorTable[7], nearest(7 * 0x010305u));
    EXPECT_EQ(ColorTable[255], nearest((255 * 0x010305u) & 0xFFFFFFu));
    const std::uint32_t colour1 = nearest(0x010305u);  // 0x00BBGGRR
    // The strip is 16 pixels wide with a square of 16 for each colour, so (8, 24) is the middle of
    // colour 1. The table keeps red in the low byte and the picture in the high one: 0x000008
    // there is 0x080000 here.
    EXPECT_EQ(ui().paletteStrip->picture().pixel(8, 8 + 16) & 0xFFFFFF,
              (colour1 & 0xFFu) << 16 | (colour1 & 0xFF00u) | (colour1 >> 16 & 0xFFu))
        << "the strip shows colour 1";
    // Opened files count as loaded, and are one step of the history.
    EXPECT_FALSE(AnythingUnsaved());
    EXPECT_EQ(HistoryStepsBack(), 1);
}

TEST_F(OpenedFiles, ASheetFillsEveryBankInTheEditorsLayout)
{
    WriteFile(QStringLiteral("sheet.png"), IndexedPng(512, 256, 1));
    Start();
    // Bank 5 is asked for, but a sheet has a place for each bank and fills them from bank 0 on.
    EXPECT_EQ(OpenFiles({dir.filePath(QStringLiteral("sheet.png"))}, 5), 1);
    EXPECT_EQ(dialogs.shown.size(), 1) << "the note on rounded colours";
    // The sheet is four banks wide and two high. Bank 5 is column 1 of row 1 and starts at pixel
    // (128, 128).
    for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(BankPixels(bank), PngPixels(128 * (bank % 4), 128 * (bank / 4), 1)) << bank;
}

TEST_F(OpenedFiles, RefusedFilesAreNamedWithTheirReasonAndChangeNothing)
{
    // The size is right for a bank, so only the missing palette can be the reason for refusing it.
    QImage rgb(128, 128, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    QByteArray rgbPng;
    QBuffer buffer(&rgbPng);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(rgb.save(&buffer, "PNG"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&bmpBuffer, "BMP"));
    const QString kPngFailed = QStringLiteral("ＰＮＧファイルの読込に失敗しました。");
    const QString kFileFailed = QStringLiteral("ファイルの読込に失敗しました。");
    // The short files lack a single byte each. A null reason, as for the truncated PNG, leaves the
    // wording open and checks only the headline and the path.
    const struct {
        const char* name;
        QByteArray content;  // null: no file
        QString headline;
        const char* reason;
    } cases[] = {
        {"missing.gcb", {}, kGcbFailed, "ファイルがありません。"},
        {"missing.cbb", {}, kCbbFailed, "ファイルがありません。"},
        {"short.cbb", RandomBytes(16383, 4), kCbbFailed, "短すぎます（16383 バイト）。"},
        {"short.gcb", PaletteOfRed(31).left(511), kGcbFailed, "短すぎます（511 バイト）。"},
        {"tiny.txt", QByteArray("hello\n"), kFileFailed, "タイルバンク（16384 バイト）でもパレット（512 バイト）でもありません（6 バイト）。"},
        {"notes.txt", QByteArray(3000, 'a'), kFileFailed, "タイルバンク（16384 バイト）でもパレット（512 バイト）でもありません（3000 バイト）。"},
        {"sheet.BMP", bmp, kFileFailed, "ビットマップ（BMP）はバンクとしてもパレットとしても読めません。"},
        {"photo.png", rgbPng, kPngFailed, "インデックスカラー（パレット）のPNGではありません。"},
        {"small.png", IndexedPng(64, 64, 0), kPngFailed, "PNGの大きさが 128x128 でも 512x256 でもありません（64x64）。"},
        {"broken.png", IndexedPng(128, 128, 0).left(200), kPngFailed, nullptr},
    };
    for (const auto& c : cases)
        if (!c.content.isNull()) WriteFile(QString::fromUtf8(c.name), c.content);
    Start();
    // Taken once for all cases: as no refusal may change anything, the same copies must still
    // match after the last one.
    const std::vector<std::uint8_t> canvas(editor.canvas, editor.canvas + kCanvasBytes);
    const auto colours = ColorTable;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        EXPECT_EQ(OpenFiles({path}, 0), 0);
        ASSERT_EQ(dialogs.shown.size(), 1);
        const QStringList lines = dialogs.shown.first().split(QLatin1Char('\n'));
        // A refusal of one file is exactly a headline and a line with path and reason. The lines
        // below index into this list, so a wrong count has to stop here.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], c.headline);
        EXPECT_TRUE(lines[1].startsWith(path + QStringLiteral(": "))) << lines[1].toStdString();
        if (c.reason) {
            // Skips the path and the colon and space after it, which leaves the bare reason.
            EXPECT_EQ(lines[1].mid(path.size() + 2), QString::fromUtf8(c.reason));
        }
        EXPECT_TRUE(std::equal(canvas.begin(), canvas.end(), editor.canvas));
        EXPECT_EQ(ColorTable, colours);
    }
    EXPECT_EQ(HistoryStepsBack(), 0);

    // Eight banks take eight files; a ninth finds no bank; a failure takes none.
    WriteFile(QStringLiteral("good.cbb"), RandomBytes(16384, 5));
    dialogs.shown.clear();
    QStringList files{dir.filePath(QStringLiteral("short.cbb"))};
    // Ten files in all. The short one takes no bank, so eight good ones fill banks 0 to 7 and the
    // last finds none left.
    for (int i = 0; i < 9; ++i) files.append(dir.filePath(QStringLiteral("good.cbb")));
    EXPECT_EQ(OpenFiles(files, 0), 8);
    // Both refusals in one message.
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The short file and the one without a bank share the headline, as both are CBB files.
    EXPECT_EQ(dialogs.shown[0].count(QStringLiteral("ＣＢＢファイルの読込に失敗しました。")), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("短すぎます（16383 バイト）。")));
    EXPECT_TRUE(dialogs.shown[0].endsWith(QStringLiteral("空いているバンクがありません。")));
    // The expected pixels are decoded in each bank's own place, though all eight come from the
    // same bytes.
    for (int bank = 0; bank < 8; ++bank) EXPECT_EQ(BankPixels(bank), Decoded(RandomBytes(16384, 5), bank)) << bank;
}

TEST(CommandLine, HelpVersionAndUnknownOptionsAreAnsweredBeforeAnyWindow)
{
    // No status means that the program goes on to start, 0 that the request was answered and 2
    // that it was refused. Qt's own options must pass, in both the one-dash and two-dash form, as
    // must a lone "-" and whatever follows "--".
    const struct {
        std::vector<const char*> arguments;
        std::optional<int> status;
    } cases[] = {
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"--version"}, 0},
        {{"a.cbb", "--version"}, 0},
        {{"--user-folder", "a.cbb"}, std::nullopt},
        {{"--extended"}, std::nullopt},
        {{"-platform", "offscreen", "a.cbb"}, std::nullopt},
        {{"--platform=offscreen", "-reverse"}, std::nullopt},
        {{"--bogus"}, 2},
        {{"a.cbb", "-x"}, 2},
        {{"--", "--bogus", "--help"}, std::nullopt},
        {{"-"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"pixoria"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(AnswerCommandLine(static_cast<int>(argv.size()), argv.data()), c.status) << argv[1];
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // A refusal has to explain itself on the error output, while an answer goes to the
        // standard output with nothing beside it, so that it can be piped.
        if (c.status == 2) {
            EXPECT_NE(err.find("unknown option"), std::string::npos) << err;
        }
        if (c.status == 0) {
            EXPECT_TRUE(err.empty() && !out.empty());
        }
    }

    // The real program without any display.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables no window system can be reached through the environment, so an
    // answer shows that it came before any window was needed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PIXORIA_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("Usage: pixoria"));
    program.start(QStringLiteral(PIXORIA_PROGRAM), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(20000));
    // The whole line is compared, so this text has to change together with the program's version.
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray("pixoria 0.14\n"));
    program.start(QStringLiteral(PIXORIA_PROGRAM), {QStringLiteral("--nonsense")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());

    // A start without a display, or with one that is not there: one line, status 1.
    const struct {
        const char* display;
        const char* line;
    } starts[] = {
        {nullptr, "pixoria: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a desktop session or under Xvfb)\n"},
        {":97", "pixoria: cannot open the display ':97'\n"},
    };
    for (const auto& start : starts) {
        // Copied from the stripped environment, so the display of one case does not carry over to
        // another.
        QProcessEnvironment startEnvironment = environment;
        if (start.display) startEnvironment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(start.display));
        program.setProcessEnvironment(startEnvironment);
        program.start(QStringLiteral(PIXORIA_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(20000));
        // Qt aborts the process when it finds no usable display. A normal exit with status 1 shows
        // that the program noticed first and ended by itself.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError(), QByteArray(start.line));
    }
}

// The tile options are checked before any window, with the converter's
// refusals: a bad arrangement, a count outside 1-256 or past the tiles the
// arrangement's sprites place in a bank, and options without --layout.
TEST(CommandLine, TileOptionsAreRefusedBeforeAnyWindow)
{
    // The list of valid forms that follows the message about an unknown arrangement.
    const std::string forms = "(rows, 8x16, 16x16, sprite:WxH, sprite:WxH:columns)";
    // The counts sit on both sides of the limit: 240 is accepted for 3x2 and 241 refused, 225 for
    // 5x3 and 226 refused. The last two cases have values that are valid in themselves and fail
    // only for want of --layout.
    const struct {
        std::vector<const char*> arguments;
        std::string refusal;  // "" when the program is to start
    } cases[] = {
        {{"--layout", "nes", "--arrangement", "sprite:3x2", "--tiles", "240", "g.bin"}, ""},
        {{"--tiles", "225", "--layout", "nes", "--arrangement=SPRITE:5x3:columns", "g.bin"}, ""},
        {{"--layout", "nes", "--arrangement", "sprite:3x2", "--tiles", "241", "g.bin"},
         "--tiles 241 is more than the 240 tiles sprite:3x2 places in a bank"},
        {{"--tiles=226", "--layout", "nes", "--arrangement", "sprite:5x3:columns", "g.bin"},
         "--tiles 226 is more than the 225 tiles sprite:5x3:columns places in a bank"},
        {{"--layout", "nes", "--tiles", "257", "g.bin"}, "--tiles takes 1 to 256 tiles, not '257'"},
        {{"--layout", "nes", "--tiles=0", "g.bin"}, "--tiles takes 1 to 256 tiles, not '0'"},
        {{"--layout", "nes", "--tiles", "many", "g.bin"}, "--tiles takes 1 to 256 tiles, not 'many'"},
        {{"--layout", "nes", "--arrangement", "sprite:9x1", "g.bin"},
         "arrangement 'sprite:9x1': a sprite is 1 to 8 tiles wide and 1 to 8 high"},
        {{"--layout", "nes", "--arrangement", "sprite:0x2", "g.bin"},
         "arrangement 'sprite:0x2': a sprite is 1 to 8 tiles wide and 1 to 8 high"},
        {{"--layout", "nes", "--arrangement", "sprite:3x", "g.bin"},
         "arrangement 'sprite:3x': sprite:WxH takes a width and a height in tiles, as sprite:3x2"},
        {{"--layout", "nes", "--arrangement=sprite:3x2:diagonal", "g.bin"},
         "arrangement 'sprite:3x2:diagonal': only :columns may follow sprite:WxH"},
        {{"--layout", "nes", "--arrangement", "diagonal", "g.bin"}, "unknown arrangement 'diagonal' " + forms},
        {{"--arrangement", "8x16", "g.bin"}, "--offset, --bank, --arrangement and --tiles go with --layout"},
        {{"--tiles", "5", "g.bin"}, "--offset, --bank, --arrangement and --tiles go with --layout"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"pixoria"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        testing::internal::CaptureStderr();
        const std::optional<int> status = AnswerCommandLine(static_cast<int>(argv.size()), argv.data());
        const std::string err = testing::internal::GetCapturedStderr();
        // An accepted line has no message to compare, so only the missing status is checked.
        if (c.refusal.empty()) {
            EXPECT_EQ(status, std::nullopt) << err;
            continue;
        }
        EXPECT_EQ(status, 2) << c.refusal;
        // The whole error output is compared, so a second message or a different closing hint
        // would fail too.
        EXPECT_EQ(err, "pixoria: " + c.refusal + "\nTry 'pixoria --help' for more information.\n");
    }
}

// `pixoria --user-folder` from the build's run folder and from an install
// prefix fills the user's folder with the samples found beside it.
TEST(UserFolder, SamplesAreFoundFromTheBuildAndFromAnInstallPrefix)
{
    QTemporaryDir scratch;
    const QDir run(QStringLiteral(PIXORIA_RUN_DIR));
    // Built as an installation would be, with the program in bin and the samples in
    // share/pixoria/samples beside it. The copied program has to find them from its own place.
    const QString prefix = scratch.filePath(QStringLiteral("prefix"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/pixoria/samples")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIXORIA_PROGRAM), prefix + QStringLiteral("/bin/pixoria")));
    for (const char* name : {"sample.gcb", "sample.cbb", "sample.bmp", "back.bmp"})
        ASSERT_TRUE(QFile::copy(run.filePath(QLatin1String(name)), prefix + QStringLiteral("/share/pixoria/samples/") + QLatin1String(name)));

    const QString programs[] = {QStringLiteral(PIXORIA_PROGRAM), prefix + QStringLiteral("/bin/pixoria")};
    for (int i = 0; i < 2; ++i) {
        const QString& program = programs[i];
        SCOPED_TRACE(program.toStdString());
        // Each program gets a data folder of its own, so the second run cannot pass on files the
        // first one left.
        const QString data = scratch.filePath(QStringLiteral("data-%1").arg(i));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program open its window without a display, and the two
        // folders below keep it away from the data and recovery copies of whoever runs the tests.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), scratch.filePath(QStringLiteral("state")));
        process.setProcessEnvironment(environment);
        process.start(program, {QStringLiteral("--user-folder")});
        ASSERT_TRUE(process.waitForStarted());
        const QString last = data + QStringLiteral("/pixoria/back.bmp");
        // The size is 0 for a missing file as well as for an empty one, so one check covers both.
        // A new QFileInfo is made each time to avoid a remembered size, and the wait gives up
        // after 200 * 100 ms, or 20 seconds.
        for (int wait = 0; wait < 200 && QFileInfo(last).size() == 0; ++wait) QThread::msleep(100);
        // Started this way the program stays in its window and would not end by itself. Waiting
        // afterwards makes sure that it is gone before its files are read.
        process.kill();
        process.waitForFinished();
        for (const char* name : {"sample.gcb", "sample.cbb", "sample.bmp", "back.bmp"}) {
            QFile copied(data + QStringLiteral("/pixoria/") + QLatin1String(name));
            QFile original(run.filePath(QLatin1String(name)));
            ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << name;
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(copied.readAll(), original.readAll()) << name;
        }
    }
}

TEST(UserFolder, WithoutSamplesItStartsWithNoneAndSaysSoOnce)
{
    QTemporaryDir scratch;
    // This test has no fixture, so it brings its own responder; the message would otherwise have
    // nobody to take it.
    platform::ScriptedResponder dialogs;
    const platform::ResponderScope scope(&dialogs);
    const QString previous = QDir::currentPath();
    // Having no samples is no failure: the folder is still made and entered, and the user is told
    // once.
    EXPECT_TRUE(EnterUserFolder(scratch.filePath(QStringLiteral("pixoria")), QString()));
    QDir::setCurrent(previous);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(QDir(scratch.filePath(QStringLiteral("pixoria"))).isEmpty());
}

}  // namespace
