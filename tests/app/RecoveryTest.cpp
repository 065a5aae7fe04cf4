// The recovery copy: written by one program, killed with SIGKILL, offered and
// restored by the next; refused copies kept; running sessions left alone; its
// timing by a clock the tests set; copies that cannot be written.
#include "FileTraps.h"
#include "MainWindowFixture.h"
#include "app/Recovery.h"
#include "work/RecoveryFormat.h"
#include "RecoveryWork.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

class Recovery : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().previewTimer.stop();
        ASSERT_TRUE(state.isValid());
    }

    QString Folder() const { return state.filePath(QStringLiteral("pixoria")); }
    QStringList Files() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }
    QByteArray Read(const QString& name) const
    {
        QFile file(QDir(Folder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs a program that writes the seeded work's copy, and kills it.
    void KilledSession(unsigned seed)
    {
        QProcess child;
        child.start(QStringLiteral(PIXORIA_RECOVERY_CHILD), {QString::number(seed), Folder()});
        ASSERT_TRUE(child.waitForStarted());
        while (!child.canReadLine()) ASSERT_TRUE(child.waitForReadyRead(20000)) << "the copy was not written";
        EXPECT_EQ(child.readLine().trimmed(), "written");
        child.kill();  // SIGKILL: no clean end of any kind
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    // The seeded work as the killed program held it; the editor is blank again afterwards.
    static WorkSnapshot SeededWork(unsigned seed)
    {
        MakeSeededWork(seed);
        WorkSnapshot work = CaptureWork();
        std::fill(editor.canvas, editor.canvas + kCanvasBytes, std::uint8_t{0});
        ResetHistory();
        return work;
    }

    // A change of the work as a user action ends: one step of the history,
    // unsaved.
    void Change()
    {
        Pixel(10, 10) += 1;
        RecordHistoryStep();
    }

    // The time the sessions of a test go by, moved on by the test alone.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    RecoverySession::Clock clock = [this] { return now; };

    QTemporaryDir state;
};

// A way a session's own copy cannot be written, made and taken away again.
struct Obstacle {
    const char* what;
    std::function<void(const QString& folder, const QString& copy)> make;
    std::function<void(const QString& folder, const QString& copy)> lift;
};

std::optional<FileSizeCap> fullDisk;

const Obstacle kObstacles[] = {
    {"the lock file cannot be made (a folder has its name)",
     [](const QString& folder, const QString& copy) {
         ASSERT_TRUE(QDir().mkpath(folder));
         ASSERT_TRUE(QDir().mkdir(QString(copy).replace(QStringLiteral(".recovery"), QStringLiteral(".lock"))));
     },
     [](const QString&, const QString& copy) {
         ASSERT_TRUE(QDir().rmdir(QString(copy).replace(QStringLiteral(".recovery"), QStringLiteral(".lock"))));
     }},
    {"the disk is full",
     [](const QString&, const QString&) { fullDisk.emplace(100); },
     [](const QString&, const QString&) { fullDisk.reset(); }},
};

TEST_F(Recovery, AKilledSessionsWorkIsRestoredByteForByteOnYes)
{
    KilledSession(41);
    const WorkSnapshot expected = SeededWork(41);
    ASSERT_EQ(Files().filter(QStringLiteral(".recovery")).size(), 1);
    const QString left = Files().filter(QStringLiteral(".recovery")).first();
    const QByteArray leftBytes = Read(left);

    RecoverySession session(Folder());
    dialogs.answer = platform::Answer::Yes;
    EXPECT_TRUE(session.offerLeftRecoveries());
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions.first().endsWith(QStringLiteral("復元しますか？")));

    const WorkSnapshot now = CaptureWork();
    EXPECT_TRUE(now.banks == expected.banks);
    EXPECT_EQ(now.palette, expected.palette);
    EXPECT_TRUE(now.savedBanks == expected.savedBanks);
    EXPECT_EQ(now.savedPalette, expected.savedPalette);
    EXPECT_TRUE(BankUnsaved(1) && BankUnsaved(6) && PaletteUnsaved());
    EXPECT_FALSE(BankUnsaved(0));
    const std::uint32_t shown = ColorTable[CanvasPixel(editor.canvas, 5, 5)];
    EXPECT_EQ(WindowPixel({8 + 2 * 5, 136 + 2 * 5}), (shown & 0xFF) << 16 | (shown & 0xFF00) | (shown >> 16 & 0xFF))
        << "the overview shows the restored bank";

    // The left copy gave way to this session's own, which holds the same work.
    EXPECT_FALSE(Files().contains(left));
    EXPECT_EQ(Read(QFileInfo(session.recoveryPath()).fileName()), leftBytes);
    session.endCleanly();
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
}

TEST_F(Recovery, ARefusedCopyIsKeptUnderADatedNameAndNotOfferedAgain)
{
    KilledSession(42);
    const QString left = Files().filter(QStringLiteral(".recovery")).first();
    const QByteArray leftBytes = Read(left);
    const std::vector<std::uint8_t> before(editor.canvas, editor.canvas + kCanvasBytes);

    RecoverySession session(Folder());
    dialogs.answer = platform::Answer::No;
    EXPECT_FALSE(session.offerLeftRecoveries());
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), editor.canvas));
    ASSERT_EQ(Files().size(), 1) << "the killed session's lock file goes";
    EXPECT_TRUE(Files().first().startsWith(QStringLiteral("refused-")));
    EXPECT_EQ(Read(Files().first()), leftBytes);

    dialogs.questions.clear();
    RecoverySession next(Folder());
    EXPECT_FALSE(next.offerLeftRecoveries());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(Recovery, RunningSessionsKeepTheirOwnCopiesAndACleanEndLeavesNothing)
{
    RecoverySession first(Folder());
    RecoverySession second(Folder());
    first.writeNow();
    EXPECT_TRUE(Files().isEmpty()) << "nothing unsaved, nothing written";

    Pixel(10, 10) ^= 1;
    RecordHistoryStep();
    first.writeNow();
    second.writeNow();
    EXPECT_EQ(Files().filter(QStringLiteral(".recovery")).size(), 2);
    EXPECT_FALSE(first.offerLeftRecoveries());
    EXPECT_FALSE(second.offerLeftRecoveries());
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "a running session's copy is never offered";

    // Saved again: the copy goes.
    Pixel(10, 10) ^= 1;
    RecordHistoryStep();
    first.writeNow();
    EXPECT_EQ(Files().filter(QStringLiteral(".recovery")).size(), 1);
    first.endCleanly();
    second.endCleanly();
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
}

TEST_F(Recovery, ADamagedCopyIsReportedAndSetAside)
{
    KilledSession(43);
    const QString left = Files().filter(QStringLiteral(".recovery")).first();
    QFile file(QDir(Folder()).filePath(left));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(1000);
    file.close();

    RecoverySession session(Folder());
    EXPECT_FALSE(session.offerLeftRecoveries());
    EXPECT_TRUE(dialogs.questions.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().contains(left));
    EXPECT_EQ(Files().filter(QStringLiteral("refused-")).size(), 1);
}

// The copy's timing by a clock of the test's own, polled as the program's
// timer polls: written at the first poll after each finished action, and
// while a gesture changes the work with no step, 2 s into it and every 2 s
// after; not again while nothing happens.
TEST_F(Recovery, TheCopyFollowsEachActionAndEveryTwoSecondsOfALongGesture)
{
    constexpr int kPoll = static_cast<int>(RecoverySession::kPollInterval.count());
    static_assert(RecoverySession::kPollInterval.count() * 2 <= 500, "a finished action is on the disk within 0.5 s");
    enum Event { Action, Press, Stroke, Release };
    const struct {
        const char* what;
        std::vector<std::pair<int, Event>> events;  // ms
        std::vector<int> written;                   // ms of the polls that write the copy
    } cases[] = {
        {"one action", {{1000, Action}}, {1000}},
        {"actions 200 ms apart", {{1000, Action}, {1200, Action}, {1400, Action}}, {1000, 1200, 1400}},
        {"a stroke of 5 s", {{1000, Press}, {1400, Stroke}, {4000, Stroke}, {6000, Release}}, {3000, 5000, 6000}},
        {"a held press that changes nothing", {{1000, Press}, {6000, Release}}, {}},
        {"an action, then a stroke 1 s later", {{1000, Action}, {2000, Press}, {2200, Stroke}, {5000, Release}},
         {1000, 4000, 5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHistory();
        const auto start = now;
        RecoverySession session(Folder(), clock);
        std::vector<int> written;
        for (int t = 0; t <= 9000; t += kPoll) {
            now = start + std::chrono::milliseconds(t);
            for (const auto& [at, event] : c.events) {
                if (at != t) continue;
                if (event == Action) Change();
                if (event == Press) editor.buttons = 1;
                if (event == Stroke) Pixel(20, t / 100) += 1;  // drawn, no step yet
                if (event == Release) {
                    editor.buttons = 0;
                    RecordHistoryStep();
                }
            }
            // Gone before each poll, the copy is there after it only when that poll wrote it.
            QFile::remove(session.recoveryPath());
            session.poll();
            session.waitForWriter();
            if (QFile::exists(session.recoveryPath())) written.push_back(t);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(dialogs.shown.isEmpty());
        editor.buttons = 0;
        session.endCleanly();
    }
}

// The copy written during a stroke holds the stroke as far as it has come.
TEST_F(Recovery, ACopyDuringAStrokeHoldsWhatItDrewSoFar)
{
    ResetHistory();
    RecoverySession session(Folder(), clock);
    const auto start = now;
    editor.buttons = 1;
    session.poll();
    Pixel(30, 30) = 77;
    now = start + RecoverySession::kInMotion;
    session.poll();
    session.waitForWriter();
    editor.buttons = 0;
    const std::vector<std::uint8_t> expected = EncodeRecovery(CaptureWork());
    EXPECT_EQ(Read(QFileInfo(session.recoveryPath()).fileName()),
              QByteArray(reinterpret_cast<const char*>(expected.data()), static_cast<qsizetype>(expected.size())));
    session.endCleanly();
}

// A copy that cannot be written is reported once, naming the folder; it is
// tried again, silently, while the obstacle lasts, and written as soon as it
// can be, with no further change of the work.
TEST_F(Recovery, AFailedCopyIsReportedOnceAndTriedAgainUntilItIsWritten)
{
    for (const Obstacle& obstacle : kObstacles) {
        SCOPED_TRACE(obstacle.what);
        dialogs.shown.clear();
        RecoverySession session(Folder(), clock);
        const auto start = now;
        const auto at = [&](int ms) {
            now = start + std::chrono::milliseconds(ms);
            session.poll();
            session.waitForWriter();
        };
        obstacle.make(Folder(), session.recoveryPath());
        Change();
        for (int t = 0; t <= 10000; t += 500) at(t);
        EXPECT_FALSE(QFile::exists(session.recoveryPath()));
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
        EXPECT_TRUE(dialogs.shown.first().contains(QDir::toNativeSeparators(Folder())))
            << dialogs.shown.first().toStdString();

        obstacle.lift(Folder(), session.recoveryPath());
        for (int t = 10500; t <= 12500 && !QFile::exists(session.recoveryPath()); t += 500) at(t);
        EXPECT_TRUE(QFile::exists(session.recoveryPath())) << "tried again within 2 s";
        const std::vector<std::uint8_t> work = EncodeRecovery(CaptureWork());
        EXPECT_EQ(Read(QFileInfo(session.recoveryPath()).fileName()),
                  QByteArray(reinterpret_cast<const char*>(work.data()), static_cast<qsizetype>(work.size())));
        EXPECT_EQ(dialogs.shown.size(), 1) << "reported once";
        session.endCleanly();
        EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
        ResetHistory();
    }
}

// A restored file goes only once this session's own copy holds the work: while
// that copy cannot be written, the file stays where it was, still locked
// against other programs, and the next start would find the work there.
TEST_F(Recovery, ARestoredCopyStaysUntilTheSessionsOwnCopyIsWritten)
{
    unsigned seed = 44;
    for (const Obstacle& obstacle : kObstacles) {
        SCOPED_TRACE(obstacle.what);
        for (const QString& name : Files()) QFile::remove(QDir(Folder()).filePath(name));
        dialogs.shown.clear();
        dialogs.questions.clear();
        KilledSession(seed);
        const WorkSnapshot expected = SeededWork(seed++);
        const QString left = Files().filter(QStringLiteral(".recovery")).first();
        const QByteArray leftBytes = Read(left);

        RecoverySession session(Folder(), clock);
        obstacle.make(Folder(), session.recoveryPath());
        dialogs.answer = platform::Answer::Yes;
        EXPECT_TRUE(session.offerLeftRecoveries());
        EXPECT_TRUE(CaptureWork().banks == expected.banks) << "the work is restored";
        EXPECT_EQ(Read(left), leftBytes) << "the left file stays while the session's own copy is not written";
        EXPECT_FALSE(QFile::exists(session.recoveryPath()));
        EXPECT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
        {
            RecoverySession other(Folder());
            EXPECT_FALSE(other.offerLeftRecoveries()) << "another program leaves it alone";
        }
        EXPECT_EQ(dialogs.questions.size(), 1);

        obstacle.lift(Folder(), session.recoveryPath());
        const auto start = now;
        for (int t = 0; t <= 2500 && Files().contains(left); t += 500) {
            now = start + std::chrono::milliseconds(t);
            session.poll();
            session.waitForWriter();
        }
        EXPECT_FALSE(Files().contains(left)) << "the left file gives way to the session's own copy";
        EXPECT_EQ(Read(QFileInfo(session.recoveryPath()).fileName()), leftBytes);
        EXPECT_EQ(Files().size(), 2) << Files().join(' ').toStdString();  // the session's copy and lock
        session.endCleanly();
    }
}

}  // namespace
