// The load and save windows against files in a temporary folder, driven
// through their buttons with a scripted dialog responder.

#include "windows/BankFiles.h"
#include "work/CbbCodec.h"
#include "work/History.h"
#include "FileTraps.h"
#include "work/GcbCodec.h"
#include "work/History.h"
#include "MainWindowFixture.h"
#include "windows/RadioGroup.h"
#include "Printers.h"
#include "RadioLayout.h"
#include "windows/LoadWindow.h"
#include "windows/SaveWindow.h"
#include "ui_LoadWindow.h"
#include "ui_SaveWindow.h"

#include <QImage>
#include <QRadioButton>

#include <array>
#include <random>
#include <sys/stat.h>

namespace {

// The two load headlines open a longer message: the tests expect the file's path and a reason
// after them. The two save headlines are compared as the whole message, so nothing may be appended
// to those without changing the tests.
const QString kCbbLoadFailed = QStringLiteral("ＣＢＢファイルの読込に失敗しました。");
const QString kGcbLoadFailed = QStringLiteral("ＧＣＢファイルの読込に失敗しました。");
const QString kCbbSaveFailed = QStringLiteral("ＣＢＢのセーブに失敗しました。");
const QString kGcbSaveFailed = QStringLiteral("ＧＣＢのセーブに失敗しました。");
// Expected for every bitmap save, even a cancelled or failed one, and ahead of any other message.
// kBitmapDone follows it only when the file was written.
const QString kBitmapNotice = QStringLiteral(
    "現時点ではＢＭＰのＬＯＡＤに対応していない為\n再編集を要する場合にはＣＢＢ＋ＧＣＢ形式でも\nＳＡＶＥを行って下さい。");
const QString kBitmapDone = QStringLiteral("ＢＭＰ形式でのセーブを完了しました。");

// The values are item indices in the FileType radio group, in the order CBB+GCB, CBB, GCB, BMP.
// Load and Save hand them to setItemIndex unchanged, so the enum and the group's items have to
// keep the same order.
enum Kind { kCbbAndGcb = 0, kCbbOnly = 1, kGcbOnly = 2, kBitmap = 3 };

// A CBB image of seeded random bytes: every image is a valid bank.
QByteArray RandomTiles(unsigned seed, int size = 16384)
{
    // The generator yields the same sequence for the same seed, so a test can call RandomTiles(4)
    // again instead of keeping the bytes it wrote. A smaller size gives the beginning of the same
    // image.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// A GCB image whose word i is `seed` + 97 i, bit 15 clear.
QByteArray Palette(int seed)
{
    QByteArray bytes(512, 0);
    for (int i = 0; i < 256; ++i) {
        // The low byte is stored first. With seed 3, word 1 is 100 and gives the bytes 64 00 in
        // hex, and word 255 is 24738, or 0x60A2, and gives A2 60. The mask keeps bit 15 clear for
        // larger seeds too.
        const int word = (seed + 97 * i) & 0x7FFF;
        bytes[2 * i] = static_cast<char>(word & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(word >> 8);
    }
    return bytes;
}

// Takes the whole canvas and not just the eight banks, so comparing two copies also shows a write
// outside the bank that was meant. Pixel (x, y) is at index y * 1024 + x in the copy.
std::vector<std::uint8_t> CanvasCopy()
{
    return {editor.canvas, editor.canvas + kCanvasBytes};
}

// Returned by value, so a snapshot taken before a load or save stays as it was while ColorTable
// changes.
std::array<std::uint32_t, 256> Colours()
{
    std::array<std::uint32_t, 256> colours;
    std::copy_n(ColorTable.begin(), 256, colours.begin());
    return colours;
}

// The canvas after decoding `image` into the bank at (x0, y0) of `canvas`.
std::vector<std::uint8_t> Decoded(std::vector<std::uint8_t> canvas, const QByteArray& image, int x0, int y0)
{
    // The decoder writes into the shared editor.canvas, so the real contents are set aside, the
    // argument is put in their place, and they are restored once the result is copied out. The
    // caller sees no change. The image must hold at least kCbbFileBytes bytes; later ones are not
    // looked at. The corner is in pixels: bank 5 is the second bank of the second row, so (128,
    // 128).
    const std::vector<std::uint8_t> saved = CanvasCopy();
    std::copy(canvas.begin(), canvas.end(), editor.canvas);
    DecodeCbbBank(x0, y0, std::span<const std::uint8_t, kCbbFileBytes>(
                              reinterpret_cast<const std::uint8_t*>(image.constData()), kCbbFileBytes));
    canvas = CanvasCopy();
    std::copy(saved.begin(), saved.end(), editor.canvas);
    return canvas;
}

std::array<std::uint32_t, 256> DecodedColours(const QByteArray& image)
{
    // Works like Decoded, with ColorTable as the store that is borrowed and put back. The image
    // must hold at least kGcbFileBytes bytes.
    const auto saved = Colours();
    DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes>(
        reinterpret_cast<const std::uint8_t*>(image.constData()), kGcbFileBytes));
    const auto colours = Colours();
    std::copy(saved.begin(), saved.end(), ColorTable.begin());
    return colours;
}

// Runs the real windows with known contents in all eight banks and no unsaved changes. Load and
// Save set the radio groups, script the answer of the file dialog and click the button; the tests
// then look at the folder, the canvas, ColorTable and what the responder recorded in dialogs.
class FileWindows : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        // Filled after Start, because starting can itself read sample files into bank 0. The 512
        // by 256 pixels are the eight banks, four across and two down, and the fixed seed makes a
        // failure repeatable.
        std::mt19937 random(7);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 512; ++x) Pixel(x, y) = static_cast<std::uint8_t>(random());
        // The random banks count as loaded: nothing unsaved is at stake.
        ResetHistory();
    }

    // Looked up through windows at each call, so a test that destroys the windows and starts again
    // gets the new ones. A reference kept across that would dangle.
    LoadWindow& load() { return *windows->load; }
    SaveWindow& save() { return *windows->save; }

    // Presses the load window's button as the user would: through its binding.
    void Load(Kind kind, int bank, const QString& name)
    {
        load().ui().fileKindGroup->setItemIndex(kind);
        load().ui().bankGroup->setItemIndex(bank);
        // An empty name stands for a cancelled dialog. It is passed on as it is, since filePath
        // would turn it into the path of the folder and the dialog would seem to have been
        // answered.
        dialogs.openName = name.isEmpty() ? name : dir.filePath(name);
        load().ui().loadButton->click();
    }

    void Save(Kind kind, int bank, const QString& name)
    {
        save().ui().fileKindGroup->setItemIndex(kind);
        save().ui().bankGroup->setItemIndex(bank);
        // The same name answers the plain save dialog and the picture dialog that the bitmap kind
        // opens. The name is given as typed; the window derives the extension.
        dialogs.saveName = name.isEmpty() ? name : dir.filePath(name);
        save().ui().saveButton->click();
    }

    QString Path(const QString& name) { return dir.filePath(name); }
};

TEST_F(FileWindows, FormsHaveTheirControlsInPlace)
{
    // The casts give both pointers one type, without which the braced list could not be deduced.
    // The checks then run on the load window first and on the save window second.
    for (platform::Form* form : {static_cast<platform::Form*>(&load()), static_cast<platform::Form*>(&save())}) {
        const bool isLoad = form == &load();
        auto* group1 = form->findChild<RadioGroup*>(QStringLiteral("fileKindGroup"));
        auto* group2 = form->findChild<RadioGroup*>(QStringLiteral("bankGroup"));
        auto* button = form->findChild<QPushButton*>(isLoad ? QStringLiteral("loadButton") : QStringLiteral("saveButton"));
        auto* image = form->findChild<platform::ImageControl*>(QStringLiteral("preview"));
        auto* scroll = form->findChild<QWidget*>(QStringLiteral("previewScroll"));
        ASSERT_TRUE(group1 && group2 && button && image && scroll);
        EXPECT_EQ(form->canvas().size(), QSize(isLoad ? 632 : 624, 453));
        EXPECT_EQ(group1->geometry(), QRect(isLoad ? 536 : 535, 0, 89, 105));
        EXPECT_EQ(group1->title(), QStringLiteral("FileType"));
        // Both windows list all four kinds, though the load window refuses BMP. The order has to
        // match Kind.
        EXPECT_EQ(group1->items(), (QStringList{"CBB+GCB", "CBB", "GCB", "BMP"}));
        EXPECT_EQ(group1->itemIndex(), 0);
        EXPECT_EQ(group2->geometry(), QRect(544, 320, 73, 121));
        EXPECT_EQ(group2->items(), (QStringList{"BANK0", "BANK1", "BANK2", "BANK3", "BANK4", "BANK5", "BANK6", "BANK7"}));
        EXPECT_EQ(group2->itemIndex(), 0);
        EXPECT_EQ(button->geometry(), QRect(544, 112, 75, 25));
        EXPECT_EQ(button->text(), isLoad ? QStringLiteral("ＬＯＡＤ!!!") : QStringLiteral("SAVE"));
        EXPECT_EQ(scroll->geometry(), QRect(8, 40, 516, 401));
        // The position is relative to the control's parent, unlike the groups' places on the form.
        // 512 by 256 is the eight banks at one screen pixel for each canvas pixel.
        EXPECT_EQ(image->geometry(), QRect(0, 0, 512, 256));
        EXPECT_EQ(image->picture().size(), QSize(512, 256));
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    }
}

// Each radio item's indicator and caption lie inside its group's frame and
// apart from every other, in the rows of both windows' groups.
TEST_F(FileWindows, RadioItemsFitTheirGroups)
{
    for (platform::Form* form : {static_cast<platform::Form*>(&load()), static_cast<platform::Form*>(&save())}) {
        form->show();  // the fonts a shown window draws with
        // Lets the pending show and layout events run, so that the items are measured as a shown
        // window has them.
        QCoreApplication::processEvents();
        for (const char* name : {"fileKindGroup", "bankGroup"}) {
            auto* group = form->findChild<RadioGroup*>(QString::fromLatin1(name));
            ASSERT_TRUE(group);
            // The faults come back as a list of texts. Comparing the joined text with an empty
            // one, and not just asking whether there are faults, makes a failure print each of
            // them.
            EXPECT_EQ(RadioLayoutFaults(*group).join(QLatin1Char('\n')).toStdString(), "")
                << form->objectName().toStdString() << "." << name;
        }
        form->hide();
    }
}

TEST_F(FileWindows, ChoosingBmpInTheLoadWindowSaysSoAndGoesBack)
{
    // A real click on the item, so its handler runs. GCB is picked first to show that an allowed
    // kind stays silent, and to show that refusing BMP returns to item 0 and not to the item
    // chosen before.
    load().ui().fileKindGroup->item(2)->click();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    load().ui().fileKindGroup->item(3)->click();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("ただいま開発中の機能で対応できません。")});
    EXPECT_EQ(load().ui().fileKindGroup->itemIndex(), 0);
}

TEST_F(FileWindows, SavedBankLoadsBackIntoAnotherBank)
{
    const std::vector<std::uint8_t> before = CanvasCopy();
    Save(kCbbOnly, 3, QStringLiteral("bank3"));
    // The responder records each file dialog with its direction and filter. Comparing the whole
    // list also shows that exactly one was opened.
    EXPECT_EQ(dialogs.fileDialogs, QStringList{QStringLiteral("save *.CBB")});
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("bank3.CBB")});
    EXPECT_EQ(CanvasCopy(), before) << "saving changes nothing";

    Load(kCbbOnly, 0, QStringLiteral("bank3.CBB"));
    EXPECT_EQ(dialogs.fileDialogs.last(), QStringLiteral("open *.CBB"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            // Bank 3 begins at column 384 of the first row, so pixel (5, 2) of bank 0 must now be
            // before[2 * 1024 + 384 + 5], which is index 2437. Pixels outside bank 0 must be what
            // they were.
            const std::uint8_t want = (x < 128 && y < 128) ? before[y * 1024 + 384 + x] : before[y * 1024 + x];
            ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
        }
}

TEST_F(FileWindows, PaletteEditedWithASliderReadsBackInFiveBits)
{
    ui().redSlider->setValue(127);
    // Red is the low byte of a ColorTable entry.
    ASSERT_EQ(ColorTable[0] & 0xFF, 127u);
    Save(kGcbOnly, 0, QStringLiteral("pal"));
    EXPECT_EQ(dialogs.fileDialogs, QStringList{QStringLiteral("save *.GCB")});
    ASSERT_EQ(ReadWholeFile(Path(QStringLiteral("pal.GCB"))).size(), 512);
    // Clears the entry so that the value checked at the end can only have come from the file.
    ColorTable[0] = 0;
    dialogs.answer = platform::Answer::Yes;  // the palette changed since it was saved
    Load(kGcbOnly, 0, QStringLiteral("pal.GCB"));
    EXPECT_EQ(dialogs.fileDialogs.last(), QStringLiteral("open *.GCB"));
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("パレットが保存されていません。置き換えますか？")});
    // The file holds five bits for each channel. 127 becomes 15 of 31, and 15 of 31 is 123.4 on a
    // scale of 255, so 123 is read back and not 127.
    EXPECT_EQ(ColorTable[0] & 0xFF, 123u);
}

TEST_F(FileWindows, PairIsWrittenTilesFirstUnderTheDerivedNames)
{
    Save(kCbbAndGcb, 6, QStringLiteral("hero.txt"));
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{QStringLiteral("hero.CBB"), QStringLiteral("hero.GCB")}));
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("hero.CBB"))).size(), 16384);
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("hero.GCB"))).size(), 512);
    struct stat cbb {}, gcb {};
    ASSERT_EQ(::stat(QFile::encodeName(Path(QStringLiteral("hero.CBB"))).constData(), &cbb), 0);
    ASSERT_EQ(::stat(QFile::encodeName(Path(QStringLiteral("hero.GCB"))).constData(), &gcb), 0);
    // Compares seconds first and nanoseconds second. Equal times pass, because a file system's
    // clock can be too coarse to tell two quick writes apart.
    EXPECT_LE(std::tie(cbb.st_mtim.tv_sec, cbb.st_mtim.tv_nsec), std::tie(gcb.st_mtim.tv_sec, gcb.st_mtim.tv_nsec));
    // The pair is one write: when it fails neither file is written, and each has its message.
    Save(kCbbAndGcb, 6, QStringLiteral("missing/hero"));
    // The list was not cleared after the first save, so finding only these two messages also shows
    // that the first save raised none.
    EXPECT_EQ(dialogs.shown, (QStringList{kCbbSaveFailed, kGcbSaveFailed}));
}

// Works on the text alone, so it needs no window and no file. A dot in a folder's name is not an
// extension, only the part after the last dot goes, and a dot at the very end is replaced instead
// of doubled.
TEST(FileNames, ExtensionIsReplacedAfterTheLastDotOfTheFileName)
{
    const struct {
        const char* name;
        const char* cbb;
    } cases[] = {
        {"hero", "hero.CBB"},
        {"hero.txt", "hero.CBB"},
        {"pal.dat", "pal.CBB"},
        {"my.dir/hero", "my.dir/hero.CBB"},
        {"/tmp/my.dir/hero.x.cbb", "/tmp/my.dir/hero.x.CBB"},
        {"hero.", "hero.CBB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceExtension(QString::fromUtf8(c.name), QStringLiteral(".CBB")), QString::fromUtf8(c.cbb)) << c.name;
}

// The name chosen in the dialog and the files the load window then reads.
TEST_F(FileWindows, LoadReadsTheDerivedNames)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my.dir")));
    // A null file name means that this half is not written and its data must stay unchanged. In
    // the last case the extensions on disk differ from the derived ones in case and must still be
    // found.
    const struct {
        Kind kind;
        const char* chosen;
        const char* cbbOnDisk;
        const char* gcbOnDisk;
    } cases[] = {
        {kCbbOnly, "hero", "hero.CBB", nullptr},
        {kCbbAndGcb, "hero.txt", "hero.CBB", "hero.GCB"},
        {kGcbOnly, "pal.dat", nullptr, "pal.GCB"},
        {kCbbOnly, "my.dir/hero", "my.dir/hero.CBB", nullptr},
        {kCbbAndGcb, "lower.CBB", "lower.cbb", "lower.gcb"},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // A new seed for each case gives new contents, so a load that did nothing, or that read a
        // file left by an earlier case, would show.
        const QByteArray tiles = RandomTiles(++seed);
        const QByteArray palette = Palette(static_cast<int>(seed));
        if (c.cbbOnDisk) {
            ASSERT_TRUE(WriteWholeFile(Path(QString::fromUtf8(c.cbbOnDisk)), tiles));
        }
        if (c.gcbOnDisk) {
            ASSERT_TRUE(WriteWholeFile(Path(QString::fromUtf8(c.gcbOnDisk)), palette));
        }
        // The expected state has to be worked out before Load changes the stores. (128, 128) is
        // the corner of bank 5, the bank loaded below.
        const auto canvas = c.cbbOnDisk ? Decoded(CanvasCopy(), tiles, 128, 128) : CanvasCopy();
        const auto colours = c.gcbOnDisk ? DecodedColours(palette) : Colours();
        Load(c.kind, 5, QString::fromUtf8(c.chosen));
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(CanvasCopy() == canvas);
        EXPECT_TRUE(Colours() == colours);
        dialogs.shown.clear();
    }
}

// Each file that cannot give its bytes shows its own message and leaves its
// data as it was; a tile failure does not stop the palette.
TEST_F(FileWindows, BadFilesFailWithTheirMessageAndChangeNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.CBB")));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("empty.CBB")), {}));
    // One byte less than a bank's 16384. The palette below is likewise one byte short of 512, so
    // both test the exact limit.
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("short.CBB")), RandomTiles(3, 16383)));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("short.GCB")), Palette(3).left(511)));
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The load has to
    // refuse it by its file type, or the test would hang.
    ASSERT_TRUE(MakeFifo(Path(QStringLiteral("fifo.CBB"))));
    ASSERT_TRUE(MakeFifo(Path(QStringLiteral("fifo.GCB"))));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("onlytiles.CBB")), RandomTiles(4)));
    // With 608 bytes this file is also too short. The expected reason names the PNG, so the
    // signature has to be recognised before the length is judged.
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("art.CBB")), QByteArray("\x89PNG\r\n\x1A\n", 8) + RandomTiles(5, 600)));
    // Each message: the headline of its kind, then the file's name and the reason.
    const auto failed = [this](const QString& headline, const char* name, const char* reason) {
        return headline + QLatin1Char('\n') + Path(QString::fromUtf8(name)) + QStringLiteral(": ") + QString::fromUtf8(reason);
    };
    const char* const kMissing = "ファイルがありません。";
    const char* const kNotAFile = "通常のファイルではありません。";
    // For a pair the tiles' message comes before the palette's. In the last case the bank must
    // change although the palette fails, since the two halves are loaded independently.
    const struct {
        Kind kind;
        const char* chosen;
        QStringList messages;
        bool tilesChange;
    } cases[] = {
        {kCbbOnly, "missing", {failed(kCbbLoadFailed, "missing.CBB", kMissing)}, false},
        {kCbbOnly, "folder", {failed(kCbbLoadFailed, "folder.CBB", kNotAFile)}, false},
        {kCbbOnly, "art.png", {failed(kCbbLoadFailed, "art.CBB", "画像ファイル（PNG）です。")}, false},
        {kCbbOnly, "empty", {failed(kCbbLoadFailed, "empty.CBB", "短すぎます（0 バイト）。")}, false},
        {kCbbAndGcb, "short", {failed(kCbbLoadFailed, "short.CBB", "短すぎます（16383 バイト）。"),
                               failed(kGcbLoadFailed, "short.GCB", "短すぎます（511 バイト）。")}, false},
        {kCbbAndGcb, "fifo", {failed(kCbbLoadFailed, "fifo.CBB", kNotAFile), failed(kGcbLoadFailed, "fifo.GCB", kNotAFile)},
         false},
        {kGcbOnly, "missing", {failed(kGcbLoadFailed, "missing.GCB", kMissing)}, false},
        {kCbbAndGcb, "onlytiles", {failed(kGcbLoadFailed, "onlytiles.GCB", kMissing)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const auto canvas = c.tilesChange ? Decoded(CanvasCopy(), RandomTiles(4), 0, 0) : CanvasCopy();
        const auto colours = Colours();
        dialogs.shown.clear();
        Load(c.kind, 0, QString::fromUtf8(c.chosen));
        EXPECT_EQ(dialogs.shown, c.messages);
        EXPECT_TRUE(CanvasCopy() == canvas);
        EXPECT_TRUE(Colours() == colours);
    }
}

TEST_F(FileWindows, GiantSparseFileLoadsFromItsFirstBytesOnly)
{
    // Longer than the 16384 bytes of a bank, so random data and not just zeros follows the part
    // that counts. Reading beyond it must not affect the result.
    const QByteArray head = RandomTiles(9, 20000);
    ASSERT_TRUE(MakeSparseFile(Path(QStringLiteral("giant.CBB")), std::int64_t{1} << 30, head));
    const auto canvas = Decoded(CanvasCopy(), head, 384, 128);
    // Taken after the expected canvas is built and directly before Load, so that only the load's
    // own reading is counted.
    const std::uint64_t before = BytesReadByProcess();
    Load(kCbbOnly, 7, QStringLiteral("giant.CBB"));
    if (ReadsAreCounted()) {
        // Leaves room for the bank's 16 KiB and small reads beside it, yet is far below the file's
        // 1 GiB.
        EXPECT_LT(BytesReadByProcess() - before, 64u * 1024u);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(CanvasCopy() == canvas);
}

TEST_F(FileWindows, CancelledLoadChangesNothingButRepaintsThePreview)
{
    const auto canvas = CanvasCopy();
    Load(kCbbAndGcb, 0, QString());
    EXPECT_TRUE(CanvasCopy() == canvas);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The preview shows every bank at 1:1 through the colour table.
    const QImage& preview = load().ui().preview->picture();
    // SetUp filled the canvas after the windows were made, so a preview that agrees with it must
    // have been drawn since. The points lie in banks 0, 2, 7 and 5, with the last pixel of the
    // picture among them.
    for (const QPoint p : {QPoint(0, 0), QPoint(300, 20), QPoint(511, 255), QPoint(130, 200)}) {
        const std::uint32_t c = ColorTable[Pixel(p.x(), p.y())];
        // A table entry has red in its low byte and a QImage pixel has blue there, so the outer
        // bytes change places. The mask drops the alpha byte.
        EXPECT_EQ(preview.pixel(p) & 0xFFFFFFu, (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
}

TEST_F(FileWindows, SavesToUnusableTargetsFailWithTheirMessages)
{
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("regular")), "r"));
    const struct {
        Kind kind;
        const char* chosen;
        QStringList messages;
    } cases[] = {
        {kCbbOnly, "no/such/folder/hero", {kCbbSaveFailed}},
        {kGcbOnly, "regular/hero", {kGcbSaveFailed}},
        {kCbbAndGcb, "regular/hero", {kCbbSaveFailed, kGcbSaveFailed}},
        // The bank's file could be written, the palette's not: neither is.
        {kCbbAndGcb, "folder", {kCbbSaveFailed, kGcbSaveFailed}},
    };
    // folder.GCB exists as a folder, so the palette cannot be written under that name, while
    // folder.CBB alone could be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.GCB")));
    dialogs.answer = platform::Answer::Yes;
    // Bank 0 and the palette unsaved; a failed save leaves them so.
    ResetHistory();
    // An exclusive-or always changes the value, whatever the random fill put there. The edits go
    // straight into the stores after ResetHistory, which makes them the only unsaved changes.
    Pixel(5, 5) ^= 1;
    ColorTable[9] ^= 0x010101;
    for (const auto& c : cases) {
        dialogs.shown.clear();
        Save(c.kind, 0, QString::fromUtf8(c.chosen));
        EXPECT_EQ(dialogs.shown, c.messages) << c.chosen;
        EXPECT_TRUE(BankUnsaved(0)) << c.chosen;
        EXPECT_TRUE(PaletteUnsaved()) << c.chosen;
    }
    // Neither folder.CBB nor a temporary file may be left behind by the failed saves.
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{QStringLiteral("folder.GCB"), QStringLiteral("regular")}));
}

TEST_F(FileWindows, FailedSaveKeepsTheExistingFileByteForByte)
{
    const QByteArray oldTiles = RandomTiles(11);
    const QByteArray oldPalette = Palette(11);
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("hero.CBB")), oldTiles));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("hero.GCB")), oldPalette));
    dialogs.answer = platform::Answer::Yes;
    ResetHistory();
    Pixel(128 * 2 + 7, 3) ^= 1;  // bank 2
    // Flips bit 3 of each channel, the lowest one that survives in five bits, so the change is
    // visible in a GCB file too.
    ColorTable[200] ^= 0x080808;
    {
        // The cap lasts only to the end of these braces. 100 bytes is too little for either file,
        // and the limit must be gone before the second save, which has to succeed.
        const FileSizeCap fullDisk(100);
        Save(kCbbAndGcb, 2, QStringLiteral("hero.CBB"));
    }
    EXPECT_EQ(dialogs.shown, (QStringList{kCbbSaveFailed, kGcbSaveFailed}));
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("hero.CBB"))), oldTiles);
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("hero.GCB"))), oldPalette);
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{QStringLiteral("hero.CBB"), QStringLiteral("hero.GCB")}));
    EXPECT_TRUE(BankUnsaved(2)) << "the bank stays unsaved";
    EXPECT_TRUE(PaletteUnsaved()) << "and so does the palette";

    // Saved for real, neither is unsaved any more.
    dialogs.shown.clear();
    Save(kCbbAndGcb, 2, QStringLiteral("hero.CBB"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    EXPECT_FALSE(BankUnsaved(2));
    EXPECT_FALSE(PaletteUnsaved());
}

// The dialog asks about the name typed; a derived name that differs from it
// and exists is asked about once, for a pair as well.
TEST_F(FileWindows, ExistingDerivedNamesAreReplacedOnlyWhenConfirmed)
{
    // Three bytes, a length that no written bank, palette or bitmap has, so any file that still
    // equals it was not replaced.
    const QByteArray old = "old";
    const struct {
        Kind kind;
        const char* typed;
        QStringList existing;
        platform::Answer answer;
        int questions;
        // The files that hold new contents afterwards, whether they were overwritten or newly
        // made. In the case with only hero.GCB on disk, hero.CBB is listed although it did not
        // exist before.
        QStringList replaced;
    } cases[] = {
        {kCbbOnly, "hero", {"hero.CBB"}, platform::Answer::Yes, 1, {"hero.CBB"}},
        {kCbbOnly, "hero", {"hero.CBB"}, platform::Answer::No, 1, {}},
        {kCbbOnly, "hero.CBB", {"hero.CBB"}, platform::Answer::No, 0, {"hero.CBB"}},  // the dialog asked
        {kCbbAndGcb, "hero", {"hero.CBB", "hero.GCB"}, platform::Answer::Yes, 1, {"hero.CBB", "hero.GCB"}},
        {kCbbAndGcb, "hero", {"hero.CBB", "hero.GCB"}, platform::Answer::No, 1, {}},
        {kCbbAndGcb, "hero.CBB", {"hero.CBB", "hero.GCB"}, platform::Answer::No, 1, {"hero.CBB"}},
        {kCbbAndGcb, "hero", {"hero.GCB"}, platform::Answer::No, 1, {"hero.CBB"}},  // the new CBB is written
        {kBitmap, "hero", {"hero.BMP"}, platform::Answer::No, 1, {}},
        {kBitmap, "hero", {"hero.BMP"}, platform::Answer::Yes, 1, {"hero.BMP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.typed << " " << c.existing.join(',').toStdString()
                                        << (c.answer == platform::Answer::Yes ? " yes" : " no"));
        for (const QString& name : FolderEntries(dir.path())) QFile::remove(Path(name));
        for (const QString& name : c.existing) ASSERT_TRUE(WriteWholeFile(Path(name), old));
        dialogs.questions.clear();
        dialogs.shown.clear();
        dialogs.answer = c.answer;
        Save(c.kind, 0, QString::fromUtf8(c.typed));
        EXPECT_EQ(dialogs.questions.size(), c.questions);
        for (const QString& name : {QStringLiteral("hero.CBB"), QStringLiteral("hero.GCB"), QStringLiteral("hero.BMP")}) {
            const bool exists = QFile::exists(Path(name));
            const bool replaced = exists && ReadWholeFile(Path(name)) != old;
            EXPECT_EQ(replaced, c.replaced.contains(name)) << name.toStdString();
        }
        // Answering No is a choice and not a failure, so it must not bring up the failure
        // messages. The bitmap's notice may be there, which is why the list is not required to be
        // empty.
        EXPECT_FALSE(dialogs.shown.contains(kCbbSaveFailed) || dialogs.shown.contains(kGcbSaveFailed));
    }
}

// A derived name that matches an existing file only in the case of its
// extension writes that file under its own name: one file, never a twin. The
// window's own question names the file that is really replaced.
TEST_F(FileWindows, DerivedNameInAnotherCaseReplacesThatFile)
{
    const QByteArray old = "old";
    const struct {
        Kind kind;
        const char* chosen;  // picked in the dialog (existing) or typed
        QStringList existing;
        platform::Answer answer;
        // One entry for each question, so a pair asked about together is a single entry with its
        // two names on separate lines. Typing lower.CBB while lower.cbb exists is asked about,
        // because the dialog saw a name other than that of the file to be replaced.
        QStringList asked;  // the names in the window's own question
        QStringList replaced;
    } cases[] = {
        {kCbbOnly, "lower.cbb", {"lower.cbb"}, platform::Answer::No, {}, {"lower.cbb"}},
        {kCbbAndGcb, "lower.cbb", {"lower.cbb", "lower.gcb"}, platform::Answer::Yes, {"lower.gcb"},
         {"lower.cbb", "lower.gcb"}},
        {kCbbAndGcb, "lower.cbb", {"lower.cbb", "lower.gcb"}, platform::Answer::No, {"lower.gcb"}, {"lower.cbb"}},
        {kCbbAndGcb, "lower", {"lower.Cbb", "lower.gCB"}, platform::Answer::Yes, {"lower.Cbb\nlower.gCB"},
         {"lower.Cbb", "lower.gCB"}},
        {kCbbOnly, "lower.CBB", {"lower.cbb"}, platform::Answer::No, {"lower.cbb"}, {}},
        {kGcbOnly, "pal.txt", {"pal.gcb"}, platform::Answer::Yes, {"pal.gcb"}, {"pal.gcb"}},
        {kBitmap, "pic.bmp", {"pic.bmp"}, platform::Answer::No, {}, {"pic.bmp"}},
        {kBitmap, "pic", {"pic.Bmp"}, platform::Answer::Yes, {"pic.Bmp"}, {"pic.Bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.chosen << " " << c.existing.join(',').toStdString()
                                        << (c.answer == platform::Answer::Yes ? " yes" : " no"));
        for (const QString& name : FolderEntries(dir.path())) QFile::remove(Path(name));
        for (const QString& name : c.existing) ASSERT_TRUE(WriteWholeFile(Path(name), old));
        dialogs.questions.clear();
        dialogs.shown.clear();
        dialogs.answer = c.answer;
        Save(c.kind, 0, QString::fromUtf8(c.chosen));
        QStringList asked;
        // Drops the first and last line of each question and keeps the file names between them.
        for (const QString& question : dialogs.questions)
            asked.append(question.section(QLatin1Char('\n'), 1, -2));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(FolderEntries(dir.path()), c.existing) << "no twin beside the existing file";
        for (const QString& name : c.existing)
            EXPECT_EQ(ReadWholeFile(Path(name)) != old, c.replaced.contains(name)) << name.toStdString();
        EXPECT_EQ(dialogs.shown.filter(QStringLiteral("セーブに失敗")), QStringList{});
    }
}

// Saving over the lower-case sample pair picked in the dialog: LOAD and the
// next start read what was saved.
TEST_F(FileWindows, PairSavedOverLowerCaseFilesIsWhatLoadAndStartUpRead)
{
    // Different contents from those saved below, so a save that went into upper-case twins would
    // leave these to be read back.
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("sample.cbb")), RandomTiles(3)));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("sample.gcb")), Palette(5)));
    // Colours that five bits a channel hold exactly.
    const auto colours = DecodedColours(Palette(9));
    std::copy(colours.begin(), colours.end(), ColorTable.begin());
    const std::vector<std::uint8_t> drawn = CanvasCopy();
    dialogs.answer = platform::Answer::Yes;
    Save(kCbbAndGcb, 2, QStringLiteral("sample.cbb"));
    ASSERT_EQ(FolderEntries(dir.path()), (QStringList{QStringLiteral("sample.cbb"), QStringLiteral("sample.gcb")}));

    // LOAD of the name as picked, into bank 4.
    ColorTable[7] = 0;
    // Entry 7 was cleared just before, so the palette can only match again if it was read from the
    // file. Bank 4 is the first of the second row, hence the 128 added to y below; bank 2, the
    // source, begins at column 256.
    Load(kCbbAndGcb, 4, QStringLiteral("sample.cbb"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Colours() == colours);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(Pixel(x, 128 + y), drawn[y * 1024 + 256 + x]) << x << "," << y;

    // The next start reads the same pair into bank 0 and the palette.
    windows.reset();
    // The windows are destroyed before the stores they work on are reset. After this no drawn data
    // is left in memory, so what Start brings back comes from the files.
    ResetEditorStores();
    Start();
    EXPECT_TRUE(Colours() == colours);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(Pixel(x, y), drawn[y * 1024 + 256 + x]) << x << "," << y;
}

TEST_F(FileWindows, BitmapHoldsTheColoursOfAllEightBanks)
{
    WriteDefaultPalette();
    // Three different channel bytes, so exchanged channels would show: this entry must appear in
    // the bitmap as 0x563412. The next line uses it for the last pixel of bank 7, far from the
    // bank 5 that is selected, since a bitmap holds all banks.
    ColorTable[200] = 0x00123456;
    Pixel(511, 255) = 200;
    Save(kBitmap, 5, QStringLiteral("all.png"));
    EXPECT_EQ(dialogs.shown, (QStringList{kBitmapNotice, kBitmapDone}));
    EXPECT_EQ(dialogs.fileDialogs, QStringList{QStringLiteral("picture")});
    EXPECT_EQ(dialogs.pictureFilters,
              (QStringList{QStringLiteral("すべてのファイル (*.bmp;*.ico;*.emf;*.wmf)"), QStringLiteral("ビットマップ (*.bmp)"),
                           QStringLiteral("アイコン (*.ico)"), QStringLiteral("エンハンス メタファイル (*.emf)"),
                           QStringLiteral("メタファイル (*.wmf)")}));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("all.BMP")});

    const QByteArray file = ReadWholeFile(Path(QStringLiteral("all.BMP")));
    // The file header and the info header take 14 and 40 bytes. Stopping here when they are
    // incomplete keeps the access to byte 28 within the data.
    ASSERT_GE(file.size(), 54);
    EXPECT_EQ(file.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(file[28]), 24u) << "bits per pixel";
    const QImage bitmap = QImage::fromData(file, "BMP");
    ASSERT_EQ(bitmap.size(), QSize(512, 256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const std::uint32_t c = ColorTable[Pixel(x, y)];
            ASSERT_EQ(bitmap.pixel(x, y) & 0xFFFFFFu, (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF)) << x << "," << y;
        }
}

TEST_F(FileWindows, BitmapNoticeComesAlsoOnCancelAndFailureReachesTheErrorReport)
{
    Save(kBitmap, 0, QString());
    EXPECT_EQ(dialogs.shown, QStringList{kBitmapNotice});
    EXPECT_TRUE(FolderEntries(dir.path()).isEmpty());

    dialogs.shown.clear();
    Save(kBitmap, 0, QStringLiteral("no/such/folder/pic"));
    // Stops the test if a message is missing, since the second one is read by index below.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0], kBitmapNotice);
    // The error's own text: the file and the reason, in whole characters.
    EXPECT_TRUE(dialogs.shown[1].startsWith(QStringLiteral("ファイル ") + Path(QStringLiteral("no/such/folder/pic.BMP"))))
        << dialogs.shown[1].toStdString();
    EXPECT_GT(dialogs.shown[1].section(QLatin1Char('\n'), 1).size(), 0) << "a reason";
    EXPECT_FALSE(dialogs.shown.contains(kBitmapDone));

    // A full disk keeps the bitmap that was there.
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("pic.BMP")), "old"));
    dialogs.shown.clear();
    {
        // The picture needs 512 * 256 * 3 = 393216 bytes for its pixels alone, so the write fails
        // after the target was accepted. The old file must survive that.
        const FileSizeCap fullDisk(100);
        Save(kBitmap, 0, QStringLiteral("pic.BMP"));
    }
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[1].contains(QStringLiteral("pic.BMP")));
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("pic.BMP"))), QByteArray("old"));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{QStringLiteral("pic.BMP")});
}

using StartupSamples = MainWindowFixture;

// Sample files that are no regular files are skipped silently: a FIFO would
// otherwise hold start-up before the main window shows.
TEST_F(StartupSamples, FifosAndFoldersAreSkipped)
{
    ASSERT_TRUE(MakeFifo(dir.filePath(QStringLiteral("sample.cbb"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sample.gcb")));
    // That Start returns at all is the check on the FIFO; the lines below show that nothing was
    // loaded and that no message appeared.
    Start();
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Red 255 with no green or blue, as red is the low byte.
    EXPECT_EQ(ColorTable[1], 0x000000FFu) << "the default palette";
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(Pixel(x, y), 0);
}

}  // namespace
