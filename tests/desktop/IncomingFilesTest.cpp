// Files coming into the work by every route: the question before unsaved work
// is replaced, the palette a PNG leaves alone, files told apart by what they
// are, and recovery copies opened again.

#include "formats/IndexedPng.h"
#include "platform/Application.h"
#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/GcbCodec.h"
#include "work/History.h"
#include "DesktopFiles.h"
#include "editing/Editing.h"
#include "MainWindowFixture.h"
#include "app/Recovery.h"
#include "app/MainWindow.h"
#include "formats/PaletteFormats.h"
#include "incoming/OpenFiles.h"
#include "windows/LoadWindow.h"
#include "windows/BankCopyWindow.h"
#include "work/RecoveryFormat.h"
#include "ui_LoadWindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>

#include <functional>
#include <vector>

namespace {

// The bytes are copied into the array, so the vector passed in may be a temporary that ends with
// the statement.
QByteArray FromVector(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Runs each test on a started main window whose preview timer stands still. The two snapshot
// helpers return copies, so a test can hold the work of before a route next to the work of after
// it.
class Incoming : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().previewTimer.stop();
    }

    // The two pointers select the vector's range constructor, as a pointer does not convert to a
    // byte. The result is kCanvasBytes bytes that later drawing does not touch.
    std::vector<std::uint8_t> Canvas() const { return {editor.canvas, editor.canvas + kCanvasBytes}; }
    // Takes the first 256 entries of ColorTable only, which are the ones the tests here compare
    // and reset.
    std::array<std::uint32_t, 256> Palette() const
    {
        std::array<std::uint32_t, 256> colours{};
        std::copy_n(ColorTable.begin(), 256, colours.begin());
        return colours;
    }

    // A drop on the zoom pane: the current bank.
    void DropOnTheWindow(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) paths.append(dir.filePath(name));
        DropFiles(form(), paths, QPoint(600, 400));
    }

    // Drives the load window's own controls. By the files used here, kind 0 takes a bank and a
    // palette, 1 a bank alone and 2 a palette alone. For kind 0 the name "pair" stands for both
    // pair.CBB and pair.GCB.
    void LoadThroughWindow(int kind, int bank, const QString& name)
    {
        LoadWindow& load = *windows->load;
        load.ui().fileKindGroup->setItemIndex(kind);
        load.ui().bankGroup->setItemIndex(bank);
        // The scripted dialog must have its file name before the click, because the click runs the
        // whole load, the file dialog included.
        dialogs.openName = dir.filePath(name);
        load.ui().loadButton->click();
    }
};

// Every route, with and without unsaved work at stake, answered Yes and No.
TEST_F(Incoming, UnsavedWorkIsReplacedOnlyAfterOneQuestion)
{
    WriteFile(QStringLiteral("tiles.cbb"), RandomBytes(16384, 3));
    WriteFile(QStringLiteral("colours.gcb"), RandomBytes(512, 4));
    WriteFile(QStringLiteral("pair.CBB"), RandomBytes(16384, 5));
    WriteFile(QStringLiteral("pair.GCB"), RandomBytes(512, 6));
    // A recovery copy of other work: every bank and colour differs.
    WorkSnapshot other;
    for (std::size_t i = 0; i < other.banks.size(); ++i) other.banks[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // With the saved banks equal to the banks, the copy holds no unsaved work of its own, so the
    // restore route differs from the others only in its extra question.
    other.savedBanks = other.banks;
    for (std::size_t i = 0; i < 256; ++i) other.palette[i] = other.savedPalette[i] = static_cast<std::uint32_t>(i * 0x10204);
    WriteFile(QStringLiteral("refused-20261217-120000.recovery"), FromVector(EncodeRecovery(other)));

    // Hides each way of opening files behind one call, so that one loop can check them all against
    // the same rules.
    const struct Route {
        const char* name;
        std::function<void()> open;
        const char* question;  // asked when bank 0 and the palette are unsaved
    } routes[] = {
        {"load window, CBB+GCB", [this] { LoadThroughWindow(0, 0, QStringLiteral("pair")); },
         "BANK0 とパレットが保存されていません。置き換えますか？"},
        {"load window, GCB", [this] { LoadThroughWindow(2, 0, QStringLiteral("colours.gcb")); },
         "パレットが保存されていません。置き換えますか？"},
        // In a handler, as the program opens them: its end makes the step.
        {"command line", [this] { platform::RunReported([&] { OpenFiles({dir.filePath(QStringLiteral("tiles.cbb"))}, 0); }); },
         "BANK0 が保存されていません。置き換えますか？"},
        {"drop", [this] { DropOnTheWindow({QStringLiteral("tiles.cbb"), QStringLiteral("colours.gcb")}); },
         "BANK0 とパレットが保存されていません。置き換えますか？"},
        {"restore", [this] { DropOnTheWindow({QStringLiteral("refused-20261217-120000.recovery")}); },
         "BANK0 とパレットが保存されていません。置き換えますか？"},
    };
    // Five routes, unsaved or not, answered No or Yes: twenty runs, each beginning from a cleared
    // canvas and palette so that none sees the work of the run before.
    for (const Route& route : routes)
        for (const bool unsaved : {false, true})
            for (const bool yes : {false, true}) {
                SCOPED_TRACE(std::string(route.name) + (unsaved ? ", unsaved" : ", saved") + (yes ? ", Yes" : ", No"));
                std::fill(editor.canvas, editor.canvas + kCanvasBytes, std::uint8_t{0});
                std::fill_n(ColorTable.begin(), 256, 0u);
                // This has to follow the clearing: the runs with saved work count on the cleared
                // state having no unsaved mark.
                ResetHistory();
                if (unsaved) {
                    // One pixel and one colour are enough to mark bank 0 and the palette, the two
                    // things the expected questions name. They are recorded together as one step.
                    CanvasPixel(editor.canvas, 3, 3) = 9;  // bank 0
                    ColorTable[0] = 0x00F8F8F8u;
                    RecordHistoryStep();
                }
                // Taken after the unsaved edit, so that a difference found later comes from the
                // route and not from the edit.
                const auto canvas = Canvas();
                const auto colours = Palette();
                const int steps = HistoryStepsBack();
                dialogs.questions.clear();
                dialogs.shown.clear();
                // The same answer goes to each question of a run. A restore over unsaved work can
                // ask two, and No already ends it at the first.
                dialogs.answer = yes ? platform::Answer::Yes : platform::Answer::No;
                route.open();

                QStringList asked;
                // Only the restore route asks about the copy itself, and it does so first. The
                // time in the text is read from the file, as it is the moment the test wrote it.
                if (std::string(route.name) == "restore")
                    asked.append(QStringLiteral("前回正常に終了しなかったときの作業が残っています（%1）。\n復元しますか？")
                                     .arg(QFileInfo(dir.filePath(QStringLiteral("refused-20261217-120000.recovery")))
                                              .lastModified()
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
                // For a restore over unsaved work, Yes leads to two questions and No to one, since
                // refusing the copy leaves nothing to replace.
                const bool restoreRefused = !asked.isEmpty() && !yes;
                if (unsaved && !restoreRefused) asked.append(QString::fromUtf8(route.question));
                EXPECT_EQ(dialogs.questions, asked);
                EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();
                // The answer No counts only if something was asked. A drop over saved work asks
                // nothing and goes through even with No scripted, while a restore over saved work
                // still asks its own question and is stopped by No.
                const bool replaced = yes || (!unsaved && asked.isEmpty());
                // Either difference is enough, because the GCB route changes no bank and the
                // command line route changes no colour.
                EXPECT_EQ(Canvas() != canvas || Palette() != colours, replaced);
                if (!replaced) {
                    EXPECT_EQ(BankUnsaved(0), unsaved);
                    EXPECT_EQ(PaletteUnsaved(), unsaved);
                    EXPECT_EQ(HistoryStepsBack(), steps);
                } else if (std::string(route.name) == "restore") {
                    // A restore is checked by its content, as it replaces all banks and colours
                    // and not just the ones the files of other routes would fill.
                    const WorkSnapshot now = CaptureWork();
                    EXPECT_TRUE(now.banks == other.banks && now.palette == other.palette);
                } else {
                    // What came in counts as loaded; what it left alone keeps its mark.
                    const bool bankTaken = std::string(route.name) != "load window, GCB";
                    // The command line route opens tiles.cbb alone. With unsaved work, bank 0 then
                    // counts as saved while the palette stays unsaved; for the GCB route it is the
                    // other way round.
                    const bool paletteTaken = std::string(route.name) != "command line";
                    EXPECT_EQ(BankUnsaved(0), unsaved && !bankTaken);
                    EXPECT_EQ(PaletteUnsaved(), unsaved && !paletteTaken);
                    // One step more, also for the drop of two files: stepping back once must undo
                    // both.
                    EXPECT_EQ(HistoryStepsBack(), steps + 1);
                }
            }
}

// Stepping back over a load, a drop or a restore brings back the marks of
// before it, stepping forward the load's again; the close question and the
// recovery copy go by them. A save in between is the latest word on its file.
TEST_F(Incoming, StepsOverALoadCarryItsMarks)
{
    WriteFile(QStringLiteral("pair.CBB"), RandomBytes(16384, 21));
    WriteFile(QStringLiteral("pair.GCB"), RandomBytes(512, 22));
    WriteFile(QStringLiteral("tiles.cbb"), RandomBytes(16384, 23));
    formats::IndexedImage sheet;
    sheet.width = 512;
    sheet.height = 256;
    sheet.pixels.resize(512 * 256);
    // The pixels run through 1 to 7 and never hold 0, so each pixel of the sheet differs from the
    // cleared canvas. The eight palette entries cover these indices.
    for (std::size_t i = 0; i < sheet.pixels.size(); ++i) sheet.pixels[i] = static_cast<std::uint8_t>(i % 7 + 1);
    sheet.palette.assign(8, 0x0000F8u);
    WriteFile(QStringLiteral("sheet.png"), FromVector(formats::WriteIndexedPng(sheet)));
    WorkSnapshot copy;  // every bank differs; bank 2 differs from its file too
    for (std::size_t i = 0; i < copy.banks.size(); ++i) copy.banks[i] = static_cast<std::uint8_t>(i * 5 + 3);
    copy.savedBanks = copy.banks;
    // Banks lie one after another with 128 * 128 bytes each, so index 32768 is the first byte of
    // bank 2. Flipping a bit there makes the two sides differ whatever the byte was.
    copy.savedBanks[2 * 128 * 128] ^= 1;
    for (std::size_t i = 0; i < 256; ++i) copy.palette[i] = copy.savedPalette[i] = static_cast<std::uint32_t>(i * 0x10101);
    WriteFile(QStringLiteral("left.recovery"), FromVector(EncodeRecovery(copy)));

    const QString bankLabel0 = QStringLiteral("BANK0 が保存されていません。終了しますか？");
    const struct {
        const char* name;
        std::function<void()> open;
        bool replacesBank0;
        QString after;  // the close question after the load, BANK0 aside ("" none)
    } cases[] = {
        {"load window, CBB+GCB into BANK0", [this] { LoadThroughWindow(0, 0, QStringLiteral("pair")); }, true, {}},
        {"load window, CBB into BANK3", [this] { LoadThroughWindow(1, 3, QStringLiteral("pair")); }, false, {}},
        {"drop of a bank", [this] { DropOnTheWindow({QStringLiteral("tiles.cbb")}); }, true, {}},
        {"drop of a sheet", [this] { DropOnTheWindow({QStringLiteral("sheet.png")}); }, true, {}},
        {"restore", [this] { DropOnTheWindow({QStringLiteral("left.recovery")}); }, true,
         QStringLiteral("BANK2 が保存されていません。終了しますか？")},
    };
    RecoverySession session(dir.filePath(QStringLiteral("state")));
    // Tests both directions with one session. After the restore of left.recovery a copy must be
    // there; once that restore is stepped back over with nothing drawn, the next writeNow must
    // leave none behind.
    const auto copyWritten = [&] {
        session.writeNow();
        return QFileInfo::exists(session.recoveryPath());
    };
    for (const auto& c : cases)
        for (const bool drawnFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (drawnFirst ? ", bank 0 drawn on first" : ", all saved first"));
            std::fill(editor.canvas, editor.canvas + kCanvasBytes, std::uint8_t{0});
            std::fill_n(ColorTable.begin(), 256, 0u);
            ResetHistory();
            if (drawnFirst) {
                CanvasPixel(editor.canvas, 3, 3) = 9;
                RecordHistoryStep();
            }
            const QString before = drawnFirst ? bankLabel0 : QString();
            // Drawing on bank 0 stays unsaved only where the load goes elsewhere, which is the
            // case of BANK3. In the other cases the load takes over bank 0 and its mark.
            const QString after = drawnFirst && !c.replacesBank0 ? bankLabel0 : c.after;
            const auto canvas = Canvas();
            // In the drawn-on cases the load first asks whether bank 0 may be replaced, and the
            // restore asks its own question. Without Yes nothing would come in.
            dialogs.answer = platform::Answer::Yes;
            c.open();
            // Stops the test here if nothing was loaded, since the steps back and forward below
            // would then be about some other change.
            ASSERT_NE(Canvas(), canvas) << "loaded";
            EXPECT_EQ(UnsavedWorkQuestion(), after);
            EXPECT_EQ(copyWritten(), !after.isEmpty());

            ASSERT_TRUE(StepBackOneChange());
            EXPECT_EQ(Canvas(), canvas);
            EXPECT_EQ(UnsavedWorkQuestion(), before);
            // A copy is due again exactly when bank 0 had been drawn on, as that was the only
            // unsaved work before the load.
            EXPECT_EQ(copyWritten(), drawnFirst);

            ASSERT_TRUE(StepForwardOneChange());
            EXPECT_EQ(UnsavedWorkQuestion(), after);
            EXPECT_EQ(copyWritten(), !after.isEmpty());
        }

    // Loaded, drawn on, saved: stepping back over the drawing and the load
    // leaves the save's mark, as the file holds the drawing.
    std::fill(editor.canvas, editor.canvas + kCanvasBytes, std::uint8_t{0});
    ResetHistory();
    LoadThroughWindow(1, 0, QStringLiteral("tiles.cbb"));
    // Flipping a bit changes the pixel whatever random value the loaded bank has there.
    CanvasPixel(editor.canvas, 5, 5) ^= 0x40;
    RecordHistoryStep();
    // Sets the mark a save would set. From here on the file is taken to hold the drawing, so the
    // loaded picture and the cleared bank, both reached by stepping back, count as unsaved, and
    // only the drawn state does not.
    MarkBankSaved(0);
    const auto saved = Canvas();
    ASSERT_TRUE(StepBackOneChange());
    EXPECT_EQ(UnsavedWorkQuestion(), bankLabel0);
    ASSERT_TRUE(StepBackOneChange());
    EXPECT_EQ(UnsavedWorkQuestion(), bankLabel0);
    ASSERT_TRUE(StepForwardOneChange());
    ASSERT_TRUE(StepForwardOneChange());
    EXPECT_EQ(Canvas(), saved);
    EXPECT_EQ(UnsavedWorkQuestion(), QString());
    session.endCleanly();
}

// A picture's PLTE sets its own entries only, each as the nearest colour a
// GCB holds, and the message counts the rounded ones.
TEST_F(Incoming, APngSetsOnlyThePaletteEntriesItHolds)
{
    formats::IndexedImage image;
    image.width = image.height = 128;
    image.pixels.assign(128 * 128, 1);
    image.palette = {0x000000u, 0x0000FFu, 0x070707u};  // the last is off the 15-bit grid
    WriteFile(QStringLiteral("three.png"), FromVector(formats::WriteIndexedPng(image)));
    // Gives each entry a 15-bit word of its own, from 0 up to 255 * 97 = 24735. An entry past the
    // third that the import overwrote would show up against `before`.
    for (std::size_t i = 0; i < 256; ++i) ColorTable[i] = GcbWordToColour(static_cast<std::uint16_t>(i * 97));
    ResetHistory();
    const auto before = Palette();

    EXPECT_EQ(OpenFiles({dir.filePath(QStringLiteral("three.png"))}, 0), 1);
    EXPECT_EQ(ColorTable[0], 0u);
    EXPECT_EQ(ColorTable[1], 0x0000FFu);
    EXPECT_EQ(ColorTable[2], GcbWordToColour(formats::RoundToGcbWord(0x070707u)));
    // The nearest levels around 7 are 0 and 8, at distances 7 and 1. Cutting off the low three
    // bits would give 0 instead.
    EXPECT_EQ(ColorTable[2], 0x080808u) << "7 becomes 8, not 0";
    for (std::size_t i = 3; i < 256; ++i) EXPECT_EQ(ColorTable[i], before[i]) << i;
    EXPECT_EQ(dialogs.shown, QStringList{dir.filePath(QStringLiteral("three.png")) +
                                         QStringLiteral(": 1 色を、15 ビットで表せる最も近い色にしました。")});
    // Rounding a colour does not make the palette unsaved; the import counts as loaded all the
    // same.
    EXPECT_FALSE(AnythingUnsaved());
}

// Content of a palette's or a bank's size is taken only when it is not plainly
// something else; a .gcb or .cbb name takes it whatever it holds.
TEST_F(Incoming, FilesAreToldApartByWhatTheyAre)
{
    // Fills up to exactly the size of a palette or a bank, so that only the first bytes can give
    // the file away. A head must hold no zero byte, as it is converted from a C string, which ends
    // there.
    auto padded = [](QByteArray head, int size) {
        head.append(RandomBytes(size - static_cast<int>(head.size()), 11));
        return head;
    };
    // Lines of 40 letters with a line feed after each. The first two bytes stay 'a', which is the
    // word 0x6161 looked for at the end of the test.
    QByteArray text512(512, 'a');
    for (int i = 40; i < 512; i += 41) text512[i] = '\n';
    QByteArray tar(16384, 0);
    // The tar mark stands at offset 257 and all before it is zero, so looking at the first few
    // bytes would not find it.
    tar.replace(257, 5, "ustar");
    // Each content has the size of a palette or a bank. The UTF-8 text, for one, is 39 lines of 13
    // bytes and one of 5, which makes 512.
    const struct {
        const char* name;
        QByteArray content;
        const char* reason;
    } refused[] = {
        {"notes", text512, "テキストファイルです。"},
        {"utf8.txt", QByteArray("パレット\n").repeated(39) + QByteArray("abcd\n"), "テキストファイルです。"},
        {"big.txt", QByteArray("0123456789abcdef").repeated(1024), "テキストファイルです。"},
        {"anim", padded("GIF89a", 512), "画像ファイル（GIF）です。"},
        {"photo", padded("\xFF\xD8\xFF\xE0", 16384), "画像ファイル（JPEG）です。"},
        {"bundle", padded("PK\x03\x04", 16384), "zip のファイルです。"},
        {"squeezed", padded("\x1F\x8B\x08", 512), "gzip のファイルです。"},
        {"backup", tar, "tar のファイルです。"},
    };
    QStringList names;
    for (const auto& c : refused) {
        WriteFile(QString::fromUtf8(c.name), c.content);
        names.append(dir.filePath(QString::fromUtf8(c.name)));
    }
    ResetHistory();
    const auto canvas = Canvas();
    const auto colours = Palette();
    EXPECT_EQ(OpenFiles(names, 0), 0);
    EXPECT_EQ(Canvas(), canvas);
    EXPECT_EQ(Palette(), colours);
    // One message: the headline of each kind tried, then a line a file.
    ASSERT_EQ(dialogs.shown.size(), 1);
    const QString message = dialogs.shown.first();
    // Four of the files have 512 bytes and four have 16384, yet each headline may stand there only
    // once.
    EXPECT_EQ(message.count(QStringLiteral("ＧＣＢファイルの読込に失敗しました。")), 1);
    EXPECT_EQ(message.count(QStringLiteral("ＣＢＢファイルの読込に失敗しました。")), 1);
    for (std::size_t i = 0; i < std::size(refused); ++i)
        EXPECT_TRUE(message.contains(names[static_cast<qsizetype>(i)] + QStringLiteral(": ") + QString::fromUtf8(refused[i].reason)))
            << refused[i].name;

    // The same content under the names of its kind is taken.
    WriteFile(QStringLiteral("notes.gcb"), text512);
    WriteFile(QStringLiteral("backup.CBB"), tar);
    dialogs.shown.clear();
    EXPECT_EQ(OpenFiles({dir.filePath(QStringLiteral("notes.gcb")), dir.filePath(QStringLiteral("backup.CBB"))}, 0), 2);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();
    EXPECT_EQ(ColorTable[0], GcbWordToColour(0x6161));
}

// A copy refused at the start opens again, byte for byte; a damaged one is
// refused with its reason.
TEST_F(Incoming, AKeptRecoveryCopyOpensAgain)
{
    WorkSnapshot work;
    // The values repeat every 251 bytes, which does not divide a bank's 16384. Bank 0 starts with
    // 0 and bank 1 with 69, so exchanged banks would be noticed.
    for (std::size_t i = 0; i < work.banks.size(); ++i) work.banks[i] = static_cast<std::uint8_t>(i % 251);
    work.savedBanks.assign(work.savedBanks.size(), 0);  // all of it unsaved
    for (std::size_t i = 0; i < 256; ++i) work.palette[i] = work.savedPalette[i] = GcbWordToColour(static_cast<std::uint16_t>(i * 3));
    const QByteArray file = FromVector(EncodeRecovery(work));
    WriteFile(QStringLiteral("refused-20261201-080000.recovery"), file);
    WriteFile(QStringLiteral("torn.recovery"), file.left(file.size() - 100));

    dialogs.answer = platform::Answer::Yes;
    // The bank given, 3, has no effect on a recovery copy: the comparison below expects the whole
    // work back in its own place.
    EXPECT_EQ(OpenFiles({dir.filePath(QStringLiteral("refused-20261201-080000.recovery"))}, 3), 1);
    const WorkSnapshot now = CaptureWork();
    EXPECT_TRUE(now.banks == work.banks && now.palette == work.palette && now.savedBanks == work.savedBanks &&
                now.savedPalette == work.savedPalette);
    EXPECT_TRUE(BankUnsaved(5)) << "the restored work is as unsaved as it was";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("refused-20261201-080000.recovery"))))
        << "a kept copy is never deleted unasked";

    dialogs.questions.clear();
    EXPECT_EQ(OpenFiles({dir.filePath(QStringLiteral("torn.recovery"))}, 0), 0);
    // A damaged copy is found out before the question, so the user is not asked about work that
    // cannot be restored.
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("復元用のファイルの読込に失敗しました。\n%1: 途中で切れているか壊れています（%2 バイト）。")
                                        .arg(dir.filePath(QStringLiteral("torn.recovery")))
                                        .arg(file.size() - 100));
}

// A window that takes the main window's place stays on the screen.
TEST_F(Incoming, AWindowTakingAnothersPlaceStaysOnTheScreen)
{
    const QRect area = form().screen()->availableGeometry();
    // Puts the top left corner 100 pixels from the screen's lower right one. A window that simply
    // took over this position would hang over the edge.
    form().move(area.right() - 100, area.bottom() - 100);
    QCoreApplication::processEvents();
    pointer->click(Qt::LeftButton, At(ui().copyLabel));
    QCoreApplication::processEvents();
    BankCopyWindow& copy = *windows->bankCopy;
    EXPECT_TRUE(area.contains(copy.frameGeometry())) << copy.frameGeometry().x() << "," << copy.frameGeometry().y();
    copy.close();
}

}  // namespace
