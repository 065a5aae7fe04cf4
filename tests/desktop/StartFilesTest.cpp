#include "CbbCodec.h"
#include "GcbCodec.h"
#include "MainWindowFixture.h"
#include "StartFiles.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

QByteArray RandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, 0);
    QRandomGenerator random(seed);
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    return bytes;
}

// A palette whose every entry has the given red value in five bits.
QByteArray PaletteOfRed(int red5)
{
    QByteArray bytes(512, 0);
    for (int i = 0; i < 256; ++i) bytes[2 * i] = static_cast<char>(red5);
    return bytes;
}

// The pixels of bank `bank` after decoding `image` there, the canvas left as it was.
std::vector<std::uint8_t> Decoded(const QByteArray& image, int bank)
{
    std::vector<std::uint8_t> saved(editor.canvas, editor.canvas + kCanvasBytes);
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    DecodeCbbBank(r.left, r.top, std::span<const std::uint8_t, kCbbFileBytes>(
                                     reinterpret_cast<const std::uint8_t*>(image.constData()), kCbbFileBytes));
    std::vector<std::uint8_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(CanvasPixel(editor.canvas, x, y));
    std::copy(saved.begin(), saved.end(), editor.canvas);
    return pixels;
}

std::vector<std::uint8_t> BankPixels(int bank)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    std::vector<std::uint8_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(CanvasPixel(editor.canvas, x, y));
    return pixels;
}

const QString kCbbFailed = QStringLiteral("ＣＢＢファイルの読込に失敗しました。");
const QString kGcbFailed = QStringLiteral("ＧＣＢファイルの読込に失敗しました。");

TEST(StartArguments, FilesAndTheUserFolderOption)
{
    const QString here = QDir::currentPath();
    const struct {
        QStringList arguments;
        bool userFolder;
        QStringList files;
    } cases[] = {
        {{}, false, {}},
        {{"--user-folder"}, true, {}},
        {{"--user-folder", "/data/a.cbb", "b.GCB"}, true, {"/data/a.cbb", here + "/b.GCB"}},
        // After "--" every argument is a file, also one named like the option.
        {{"--", "--user-folder", "-x.cbb"}, false, {here + "/--user-folder", here + "/-x.cbb"}},
        {{"/a/../b/c.cbb", ""}, false, {"/b/c.cbb"}},
    };
    for (const auto& c : cases) {
        const StartRequest request = ParseStartArguments(c.arguments);
        EXPECT_EQ(request.userFolder, c.userFolder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.files, c.files) << c.arguments.join(' ').toStdString();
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
        file.write(QByteArray("installed ") + name);
    }
    const QString folder = scratch.filePath(QStringLiteral("home/.local/share/pixoria"));
    const QString previous = QDir::currentPath();

    // First start: the folder is made and gets every sample.
    ASSERT_TRUE(EnterUserFolder(folder, samples.path()));
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    // The user's own work replaces a sample, another is removed, a link dangles.
    QFile own(QDir(folder).filePath(QStringLiteral("sample.cbb")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("mine");
    own.close();
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("sample.gcb"))));
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("back.bmp"))));
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("nowhere")), QDir(folder).filePath(QStringLiteral("back.bmp"))));

    // Later starts bring back what is missing and touch nothing of the user's.
    ASSERT_TRUE(EnterUserFolder(folder, samples.path()));
    QDir::setCurrent(previous);
    auto content = [&](const char* name) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    EXPECT_EQ(content("sample.cbb"), QByteArray("mine"));
    EXPECT_EQ(content("sample.gcb"), QByteArray("installed sample.gcb"));
    EXPECT_EQ(content("sample.bmp"), QByteArray("installed sample.bmp"));
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("back.bmp"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("nowhere"))));

    // A folder that cannot be made leaves the working directory alone.
    QFile blocker(scratch.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(EnterUserFolder(scratch.filePath(QStringLiteral("file/pixoria")), samples.path()));
    EXPECT_EQ(QDir::currentPath(), previous);
}

using NamedFiles = MainWindowFixture;

TEST_F(NamedFiles, TileBanksInOrderAndThePalette)
{
    WriteFile(QStringLiteral("sample.cbb"), RandomBytes(16384, 1));
    WriteFile(QStringLiteral("first.cbb"), RandomBytes(16384, 2));
    WriteFile(QStringLiteral("second.CBB"), RandomBytes(20000, 3));  // longer: its first 16384 bytes
    WriteFile(QStringLiteral("colours.GCB"), PaletteOfRed(31));
    Start();
    const std::vector<std::uint8_t> bank2Before = BankPixels(2);
    ReadNamedFiles({dir.filePath(QStringLiteral("first.cbb")), dir.filePath(QStringLiteral("colours.GCB")),
                    dir.filePath(QStringLiteral("second.CBB"))});
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(BankPixels(0), Decoded(RandomBytes(16384, 2), 0));
    EXPECT_EQ(BankPixels(1), Decoded(RandomBytes(20000, 3).left(16384), 1));
    EXPECT_EQ(BankPixels(2), bank2Before);
    EXPECT_EQ(ColorTable[0], 0x0000FFu);
    EXPECT_EQ(ColorTable[255], 0x0000FFu);
    // The panes and the strip show what was read.
    EXPECT_EQ(ui().Image3->picture().pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(NamedFiles, EachFailureHasTheLoadWindowsMessageAndChangesNothing)
{
    WriteFile(QStringLiteral("short.cbb"), RandomBytes(16383, 4));
    WriteFile(QStringLiteral("short.gcb"), PaletteOfRed(31).left(511));
    WriteFile(QStringLiteral("good.cbb"), RandomBytes(16384, 5));
    Start();
    const std::vector<std::uint8_t> bank0 = BankPixels(0);
    const auto colours = ColorTable;
    QStringList files{dir.filePath(QStringLiteral("short.cbb")), dir.filePath(QStringLiteral("missing.gcb")),
                      dir.filePath(QStringLiteral("short.gcb")), dir.path(),
                      dir.filePath(QStringLiteral("good.cbb"))};
    // Eight banks take eight files; a ninth finds no bank.
    for (int i = 0; i < 6; ++i) files.append(dir.filePath(QStringLiteral("good.cbb")));
    ReadNamedFiles(files);
    EXPECT_EQ(dialogs.shown, (QStringList{kCbbFailed, kGcbFailed, kGcbFailed, kCbbFailed, kCbbFailed}));
    EXPECT_EQ(BankPixels(0), bank0);  // short.cbb failed: bank 0 kept its sample
    EXPECT_EQ(ColorTable, colours);
    for (int bank = 2; bank < 8; ++bank) EXPECT_EQ(BankPixels(bank), Decoded(RandomBytes(16384, 5), bank)) << bank;
}

}  // namespace
