#include "app/Recovery.h"

#include "editing/Editing.h"
#include "incoming/IncomingFiles.h"
#include "platform/FileIo.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/StateFolder.h"
#include "platform/Messages.h"
#include "work/RecoveryFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSessionPattern = QStringLiteral("session-*.recovery");
// Sessions made by this process, so that two in one process have names apart.
int sessionsMade = 0;

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Opens and locks the lock file of a recovery file; -1 when it is held by a
// running program. A missing lock file is taken as let go.
int TakeLeftLock(const QString& lockPath, bool& missing)
{
    const int fd = ::open(Native(lockPath).c_str(), O_RDWR | O_CLOEXEC);
    missing = fd < 0;
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Moves a recovery file out of the way of later starts, under a dated name,
// which it returns.
QString SetAside(const QString& folder, const QString& path)
{
    const QString dated = QStringLiteral("refused-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = QDir(folder).filePath(dated + QStringLiteral(".recovery"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(dated + QStringLiteral("-%1.recovery").arg(n));
    return QFile::rename(path, target) ? target : path;
}

}  // namespace

QString RecoveryFolder()
{
    return QFile::decodeName(QByteArray::fromStdString(files::StateFolder()));
}

RecoveryWriter::RecoveryWriter() : thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RecoveryWriter::write(std::string path, WorkSnapshot work)
{
    submit({std::move(path), std::move(work)});
}

void RecoveryWriter::remove(std::string path)
{
    submit({std::move(path), std::nullopt});
}

void RecoveryWriter::submit(Request request)
{
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(request);
    }
    changed_.notify_all();
}

void RecoveryWriter::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !busy_; });
}

RecoveryWriter::Outcome RecoveryWriter::outcome()
{
    const std::lock_guard lock(mutex_);
    return outcome_;
}

void RecoveryWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // Whatever waits is still done before the thread ends.
        if (!pending_) return;
        Request request = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        std::string error;
        if (request.work) {
            // Through a temporary flushed to the disk and renamed: after a
            // power cut either the old copy or the new one is there, whole.
            const std::vector<std::uint8_t> bytes = EncodeRecovery(*request.work);
            const files::FileToWrite file{request.path, bytes};
            if (const auto failure = files::WriteFilesAtomic(std::span(&file, 1)))
                error = failure->step + ": " + std::strerror(failure->error);
        } else if (::unlink(request.path.c_str()) != 0 && errno != ENOENT) {
            error = std::strerror(errno);
        }
        if (!error.empty()) std::fprintf(stderr, "pixoria: recovery file %s: %s\n", request.path.c_str(), error.c_str());
        lock.lock();
        if (request.work) {
            ++outcome_.writes;
            outcome_.error = error;
        }
        busy_ = false;
        changed_.notify_all();
    }
}

RecoverySession::RecoverySession(QString folder, Clock clock)
    : folder_(std::move(folder)),
      clock_(std::move(clock)),
      stem_(QStringLiteral("session-%1-%2-%3")
                .arg(QCoreApplication::applicationPid())
                .arg(QDateTime::currentMSecsSinceEpoch())
                .arg(++sessionsMade)),
      writtenSerial_(WorkSerial())
{
    timer_.setInterval(kPollInterval);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

RecoverySession::~RecoverySession()
{
    timer_.stop();
    writer_.wait();
    // Without a clean end the copy stays for the next start, and so does a
    // restored file not yet replaced by it; the locks go with the descriptors.
    if (lockFd_ >= 0) ::close(lockFd_);
    if (leftLockFd_ >= 0) ::close(leftLockFd_);
}

void RecoverySession::endCleanly()
{
    timer_.stop();
    writer_.wait();
    if (written_) ::unlink(Native(recoveryPath()).c_str());
    written_ = false;
    // The work restored from it ends here as well, by the user's choice.
    removeLeftCopy();
    if (lockFd_ >= 0) {
        ::unlink(Native(QDir(folder_).filePath(stem_ + QStringLiteral(".lock"))).c_str());
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

QString RecoverySession::recoveryPath() const
{
    return QDir(folder_).filePath(stem_ + QStringLiteral(".recovery"));
}

bool RecoverySession::takeLock(QString& reason)
{
    if (lockFd_ >= 0) return true;
    if (!QDir().mkpath(folder_)) {
        std::fprintf(stderr, "pixoria: cannot make the recovery folder %s\n", Native(folder_).c_str());
        reason = tr("フォルダを作れません");
        return false;
    }
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::string lockPath = Native(QDir(folder_).filePath(stem_ + QStringLiteral(".lock")));
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        std::fprintf(stderr, "pixoria: cannot lock %s: %s\n", lockPath.c_str(), std::strerror(error));
        reason = QStringLiteral("lock: ") + QString::fromLocal8Bit(std::strerror(error));
        if (fd >= 0) ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void RecoverySession::failed(const QString& reason)
{
    // Tried again once kRetry has passed, whatever the work does meanwhile.
    unwritten_ = true;
    retryAt_ = clock_() + kRetry;
    // Once until a copy is written again: the retries are silent. Marked
    // before the message, whose loop may poll again.
    if (failureShown_) return;
    failureShown_ = true;
    platform::ShowMessage(tr("作業の復元用のファイルを %1 に書き込めません（%2）。\n書き込めるまで繰り返し試みます。")
                              .arg(QDir::toNativeSeparators(folder_), reason));
}

void RecoverySession::takeOutcome()
{
    const RecoveryWriter::Outcome outcome = writer_.outcome();
    if (outcome.writes == writesSeen_) return;
    writesSeen_ = outcome.writes;
    if (!outcome.error.empty()) {
        failed(QString::fromLocal8Bit(outcome.error.c_str()));
        return;
    }
    failureShown_ = false;
    removeLeftCopy();
}

void RecoverySession::removeLeftCopy()
{
    if (!leftCopy_.isEmpty()) QFile::remove(leftCopy_);
    leftCopy_.clear();
    if (leftLockFd_ >= 0) {
        ::unlink(Native(leftLock_).c_str());
        ::close(leftLockFd_);
        leftLockFd_ = -1;
    }
}

void RecoverySession::waitForWriter()
{
    writer_.wait();
    takeOutcome();
}

void RecoverySession::poll()
{
    takeOutcome();
    const auto now = clock_();
    // A stroke, a held slider: the work changes with no step until it ends.
    const bool moving = WorkInMotion();
    if (moving && !inMotion_) motionSince_ = now;
    inMotion_ = moving;
    if (now < retryAt_) return;
    const bool finished = WorkSerial() != writtenSerial_ || unwritten_;
    const bool longMotion = moving && now - std::max(motionSince_, askedAt_) >= kInMotion;
    if (finished || longMotion) submit();
}

void RecoverySession::submit()
{
    writtenSerial_ = WorkSerial();
    askedAt_ = clock_();
    unwritten_ = false;
    if (AnythingUnsaved()) {
        QString reason;
        if (!takeLock(reason)) {
            failed(reason);
            return;
        }
        writer_.write(Native(recoveryPath()), CaptureWork());
        written_ = true;
        return;
    }
    if (written_) {
        writer_.remove(Native(recoveryPath()));
        written_ = false;
    }
    // Everything saved: a restored file holds nothing more either.
    removeLeftCopy();
}

bool RecoverySession::writeNow()
{
    submit();
    waitForWriter();
    return !unwritten_;
}

bool RecoverySession::offerLeftRecoveries()
{
    const QFileInfoList found =
        QDir(folder_).entryInfoList({kSessionPattern}, QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo& file : found) {
        const QString stem = file.completeBaseName();
        if (stem == stem_) continue;
        const QString lockPath = QDir(folder_).filePath(stem + QStringLiteral(".lock"));
        bool lockMissing = false;
        const int lockFd = TakeLeftLock(lockPath, lockMissing);
        if (lockFd < 0 && !lockMissing) continue;  // its program runs

        // Read, asked about and restored as any recovery copy that is opened.
        const IncomingFile left = ReadIncomingFile(file.filePath(), IncomingKind::Any, 0);
        if (left.ok() && TakeIncomingFiles(std::span(&left, 1))) {
            // The restored work is this session's to keep safe from now on.
            // The left file, still locked, goes only once this session's own
            // copy is on the disk, so that the work is on the disk all along;
            // should this program die first, the next start offers it again.
            leftCopy_ = file.filePath();
            leftLock_ = lockPath;
            leftLockFd_ = lockFd;
            writeNow();
            return true;
        }
        const QString kept = QDir::toNativeSeparators(SetAside(folder_, file.filePath()));
        if (!left.ok())
            platform::ShowMessage(tr("復元用のファイル %1 を読み込めません。\n別の名前で残します。")
                                      .arg(QDir::toNativeSeparators(file.filePath())) +
                                  QLatin1Char('\n') + kept);
        else
            platform::ShowMessage(
                tr("復元しなかった作業は次のファイルに残してあります。開くかドロップすると、いつでも復元できます。\n%1").arg(kept));
        if (lockFd >= 0) {
            ::unlink(Native(lockPath).c_str());
            ::close(lockFd);
        }
    }
    return false;
}
