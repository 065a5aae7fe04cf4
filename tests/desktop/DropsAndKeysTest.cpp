// Files dropped on the main window through real drop events, and the keys
// for its labels.
#include "work/CbbCodec.h"
#include "work/History.h"
#include "DesktopFiles.h"
#include "MainWindowFixture.h"
#include "windows/LoadWindow.h"
#include "windows/SaveWindow.h"

#include <QDropEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// The seed fixes every byte, so a test can rebuild a file's content from its seed instead of
// keeping the bytes.
QByteArray Tiles(quint32 seed)
{
    QByteArray bytes(16384, 0);
    QRandomGenerator random(seed);
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    return bytes;
}

class Desktop : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        // Stopped after Start(), so the timer does not fire while a test is processing events.
        form().previewTimer.stop();
    }

    // Drags the files over the window to client point `at` and drops them there.
    // Drags the files over the window to client point `at` and drops them there.
    void Drop(const QStringList& names, QPoint at)
    {
        QStringList paths;
        for (const QString& name : names) paths.append(dir.filePath(name));
        DropFiles(form(), paths, at);
    }

    std::vector<std::uint8_t> BankPixels(int bank)
    {
        // The rectangles are half-open: right and bottom lie one past the last pixel. Pixels come
        // out row by row from the bank's own corner, so the results for two banks can be compared
        // directly.
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        std::vector<std::uint8_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }

    // Gives the pixels that a file image should produce, using bank 0 of the live canvas as
    // scratch space. The whole canvas is saved first and copied back afterwards; otherwise each
    // expected value would overwrite what the drop had put in bank 0. The image must hold at least
    // kCbbFileBytes bytes.
    std::vector<std::uint8_t> Decoded(const QByteArray& image)
    {
        const std::vector<std::uint8_t> saved(editor.canvas, editor.canvas + kCanvasBytes);
        DecodeCbbBank(0, 0, std::span<const std::uint8_t, kCbbFileBytes>(
                                reinterpret_cast<const std::uint8_t*>(image.constData()), kCbbFileBytes));
        const std::vector<std::uint8_t> pixels = BankPixels(0);
        std::copy(saved.begin(), saved.end(), editor.canvas);
        return pixels;
    }

    void Key(QWidget& window, int key)
    {
        window.activateWindow();
        // A failed ASSERT returns from this helper only: the key is not sent, and the calling test
        // carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, static_cast<Qt::Key>(key), Qt::ControlModifier);
    }
};

TEST_F(Desktop, DroppedFilesGoToTheBankUnderThePointerOrTheCurrentOne)
{
    // The digit in the name is also the seed, which lets the loop below work out the expected
    // pixels from the name alone.
    for (int i = 0; i < 4; ++i) WriteFile(QStringLiteral("t%1.cbb").arg(i), Tiles(static_cast<quint32>(i)));
    WriteFile(QStringLiteral("bad.txt"), QByteArray("not a bank"));
    const struct {
        const char* where;
        QPoint at;
        QStringList files;
        std::vector<int> banks;  // where each good file lands
    } cases[] = {
        {"on BANK3", ui().bankLabel3->geometry().center(), {QStringLiteral("t0.cbb")}, {3}},
        {"on the overview pane (bank 0 shown)", {100, 200}, {QStringLiteral("t1.cbb")}, {0}},
        {"on the palette strip", {590, 300}, {QStringLiteral("t2.cbb")}, {0}},
        {"several on BANK6, a bad one among them", ui().bankLabel6->geometry().center(),
         {QStringLiteral("t3.cbb"), QStringLiteral("bad.txt"), QStringLiteral("t1.cbb")}, {6, 7}},
    };
    // The cases share one window and build on each other. Bank 0 receives t1 and then t2, whose
    // different seeds show that the second drop really replaced the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        dialogs.shown.clear();
        const int stepsBefore = HistoryStepsBack();
        Drop(c.files, c.at);
        // Counts good files only, since a bad one takes up no bank. In the last case t3 is checked
        // against bank 6, bad.txt is skipped, and t1 is checked against bank 7.
        std::size_t good = 0;
        for (const QString& file : c.files) {
            if (file == QLatin1String("bad.txt")) continue;
            // For "t3.cbb", mid(1, 1) is "3", so the expected pixels come from Tiles(3).
            EXPECT_EQ(BankPixels(c.banks[good]), Decoded(Tiles(static_cast<quint32>(file.mid(1, 1).toInt()))));
            ++good;
        }
        const bool bad = c.files.contains(QStringLiteral("bad.txt"));
        ASSERT_EQ(dialogs.shown.size(), bad ? 1 : 0);
        if (bad) {
            EXPECT_TRUE(dialogs.shown.first().contains(dir.filePath(QStringLiteral("bad.txt"))));
        }
        EXPECT_EQ(HistoryStepsBack(), stepsBefore + 1) << "one drop, one step";
    }
}

TEST_F(Desktop, KeysDoWhatTheirLabelsDoAndNothingWhileAnotherWindowIsUp)
{
    // Ctrl+O and Ctrl+S hand over to the load and the save window; the main
    // window's keys do nothing while those are up.
    for (const auto& [key, other] : {std::pair{Qt::Key_O, static_cast<QWidget*>(loadWindow)},
                                     std::pair{Qt::Key_S, static_cast<QWidget*>(saveWindow)}}) {
        // Starts false, so the check also fails if the callback never runs.
        bool handedOver = false;
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        // Queued before the key is sent, because handedOver is read as soon as keyClick returns.
        // The callback must also close the other window, so that the main one is showing again by
        // then.
        QTimer::singleShot(0, other, [&, other = other] {
            handedOver = other->isVisible() && !form().isVisible();
            QTest::keyClick(other, Qt::Key_Q, Qt::ControlModifier);
            QTest::keyClick(other, Qt::Key_P, Qt::ControlModifier);
            other->close();
        });
        QTest::keyClick(&form(), key, Qt::ControlModifier);
        EXPECT_TRUE(handedOver) << key;
        EXPECT_TRUE(form().isVisible());
        EXPECT_TRUE(dialogs.questions.isEmpty()) << "no print question, no close";
    }

    // Ctrl+P asks the print question as PRINT does.
    dialogs.answer = platform::Answer::Cancel;
    Key(form(), Qt::Key_P);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions.first().startsWith(QStringLiteral("印刷方向は縦にしますか？")));

    // Ctrl+Q closes, with the question when work is unsaved.
    dialogs.questions.clear();
    // Flipping one bit makes bank 0 differ from its saved state. Flipping it again below restores
    // the exact value, whatever it was.
    Pixel(3, 3) ^= 1;
    dialogs.answer = platform::Answer::No;
    Key(form(), Qt::Key_Q);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("BANK0 が保存されていません。終了しますか？")});
    Pixel(3, 3) ^= 1;
    // The answer is still No, which kept the window open above, so closing now shows that the
    // question did not stand in the way.
    Key(form(), Qt::Key_Q);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(Desktop, WithoutABrowserTheSupportAddressIsShownToCopy)
{
    // The offscreen platform opens no browser.
    pointer->click(Qt::LeftButton, At(ui().supportLabel));
    // Must be an ASSERT, as first() on an empty list is undefined.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().endsWith(SupportPageAddress()));
}

}  // namespace
