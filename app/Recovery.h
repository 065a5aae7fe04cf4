#pragma once
// The recovery copy: soon after each finished action (a stroke let go, a
// FLIP, a slider let go, a load), and every few seconds while a long gesture
// changes the work, the whole work is written to a file of this session's own
// in the user's state folder, on a thread of its own so that drawing never
// waits for the disk. A clean end of
// the program removes it; a file left by a session that did not end cleanly
// (a crash, a kill, a power cut) is offered at the next start.
//
// Each session's files are "session-PID-MS-N.recovery" with a lock file
// "session-PID-MS-N.lock" beside it, held locked (flock) while the session runs:
// the kernel lets go of the lock when the process dies, however it dies, so a
// recovery file whose lock can be taken belongs to no running program. Two
// programs running at once never touch each other's files.

#include "work/History.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// $XDG_STATE_HOME/pixoria, else ~/.local/state/pixoria.
QString RecoveryFolder();

// Writes recovery files on a thread of its own, the newest request first:
// a request that comes while another waits replaces it.
class RecoveryWriter {
public:
    RecoveryWriter();
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Writes `work` to `path` atomically (a temporary beside it, flushed to
    // the disk, then renamed over it).
    void write(std::string path, WorkSnapshot work);
    // Removes `path`.
    void remove(std::string path);
    // Returns once every request made so far is done.
    void wait();
    // How many writes have finished, and the reason the last of them failed
    // (empty when it succeeded).
    struct Outcome {
        std::uint64_t writes = 0;
        std::string error;
    };
    Outcome outcome();

private:
    struct Request {
        std::string path;
        std::optional<WorkSnapshot> work;  // none: remove the file
    };
    void run();
    void submit(Request request);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Request> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    Outcome outcome_;
    std::thread thread_;
};

// Writes this session's recovery file as the work changes; ends cleanly by
// removing it. A copy that cannot be written (no folder, no lock, a full
// disk) is reported to the user once and tried again kRetry later, until it
// is written.
class RecoverySession : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `folder` is made when the first copy is written. `clock` tells the time
    // the copy's timing goes by; tests pass one of their own.
    explicit RecoverySession(QString folder = RecoveryFolder(), Clock clock = std::chrono::steady_clock::now);
    ~RecoverySession() override;

    // Asks about each recovery file that a session which did not end cleanly
    // left, newest first: Yes restores it (every bank, the palette, what was
    // saved of them) and stops asking; No sets it aside under a dated name.
    // Shows the work anew after a restore. A restored file is removed only
    // once this session's own copy holds the work. True when one was restored.
    bool offerLeftRecoveries();

    // Called on a timer every kPollInterval: writes the copy when an action
    // has finished since the last copy, and every kInMotion while a gesture
    // or a held slider may be changing the work; removes it when nothing is
    // unsaved any more.
    void poll();
    // Writes or removes the copy now and waits until that is done; false
    // when the copy could not be written.
    bool writeNow();
    // Returns once the writes asked for so far are done, their outcome taken
    // in (a failure reported, a retry planned).
    void waitForWriter();
    // The program ends cleanly: the copy and the lock file go, and nothing
    // more is written.
    void endCleanly();

    QString recoveryPath() const;

    // A finished action is on the disk within one interval and one write
    // (about 20 ms): well inside half a second.
    static constexpr std::chrono::milliseconds kPollInterval{200};
    // A gesture under way is written this long after it began, and again
    // each time this long after the last copy, so that a crash during a long
    // stroke loses at most this much of it.
    static constexpr std::chrono::milliseconds kInMotion{2000};
    static constexpr std::chrono::milliseconds kRetry{2000};

private:
    bool takeLock(QString& reason);
    // Asks the writer for the copy, or its removal when nothing is unsaved;
    // a copy that cannot be asked for (no folder, no lock) has failed.
    void submit();
    // A failed write: reported once, tried again kRetry from now.
    void failed(const QString& reason);
    // Takes in the writes finished since the last look: the last of them
    // failed, or put the copy on the disk (and a restored file goes).
    void takeOutcome();
    // Removes a restored file and its lock, once nothing needs it.
    void removeLeftCopy();

    QString folder_;
    Clock clock_;
    QString stem_;  // session-PID-MS-N
    int lockFd_ = -1;
    bool written_ = false;  // this session's file may exist
    std::uint64_t writtenSerial_ = 0;  // the work's serial when the copy was last asked for
    std::chrono::steady_clock::time_point askedAt_;     // when the copy was last asked for
    std::chrono::steady_clock::time_point motionSince_;  // when the gesture under way began
    bool inMotion_ = false;
    std::chrono::steady_clock::time_point retryAt_;  // no copy before this after a failure
    bool unwritten_ = false;  // a failed copy waits to be tried again
    std::uint64_t writesSeen_ = 0;
    bool failureShown_ = false;  // since the last copy that was written
    QString leftCopy_;           // a restored file that goes once this session's copy is written
    QString leftLock_;           // its lock file, held locked meanwhile
    int leftLockFd_ = -1;
    QTimer timer_;
    RecoveryWriter writer_;
};
