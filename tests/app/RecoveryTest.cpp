// The recovery copy: written by one program, killed with SIGKILL, offered and
// restored by the next; refused copies kept; running sessions left alone.
#include "MainWindowFixture.h"
#include "Recovery.h"
#include "RecoveryFormat.h"
#include "RecoveryWork.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Recovery : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().Timer2.stop();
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

    QTemporaryDir state;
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

}  // namespace
