// Where outputs go: every kind of target as tools people script with
// handle it, several outputs all or none (also when a later rename or
// standard output fails, or a signal ends the program), and temporaries that
// never outlive the write.

#include "formats/CbbFormat.h"
#include "ConvertFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

bool IsRoot()
{
    return ::geteuid() == 0;
}

struct Kind {
    mode_t type = 0;
    ino_t inode = 0;
};

Kind KindOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {info.st_mode & S_IFMT, info.st_ino};
}

// Reads a descriptor to its end on a thread of its own, so a writer that
// blocks until it is read can finish.
class Reader {
public:
    explicit Reader(std::function<int()> open)
        : thread_([this, open] {
              const int fd = open();
              std::uint8_t chunk[4096];
              for (ssize_t got; fd >= 0 && (got = ::read(fd, chunk, sizeof chunk)) > 0;)
                  bytes_.insert(bytes_.end(), chunk, chunk + got);
              if (fd >= 0) ::close(fd);
          })
    {
    }
    Bytes All()
    {
        if (thread_.joinable()) thread_.join();
        return bytes_;
    }
    ~Reader()
    {
        if (thread_.joinable()) thread_.join();
    }

private:
    Bytes bytes_;
    std::thread thread_;
};

class OutputTargets : public ConvertFixture {
public:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        std::mt19937 random(31);
        Write("in.cbb", RandomBytes(random, kCbbFileBytes));
        Write("in.gcb", GcbBytes(RandomFifteenBitColours(random, 256)));
        ASSERT_EQ(Convert({"to-png", "in.cbb", "in.gcb", "expected.png"}).status, 0);
        png = Read("expected.png");
        ASSERT_FALSE(png.empty());
    }

    // The converter as a shell runs it, with standard output on `output`.
    ConverterRun Run(std::vector<std::string> args, int output = 1) const
    {
        for (std::string& a : args)
            if (a.find('.') != std::string::npos && a[0] != '/' && a[0] != '-') a = Path(a);
        std::ostringstream out, err;
        ConverterRun run;
        run.status = convert::RunConverter(args, out, err, {-1, output});
        run.err = err.str();
        return run;
    }

    // No temporary of a write is left in the folder.
    void ExpectNoTemporaries()
    {
        for (const QString& entry : Entries()) EXPECT_FALSE(entry.startsWith(QStringLiteral(".pixoria-"))) << entry.toStdString();
    }

    Bytes png;
};

// Each kind of target: the status, what kind of file is there afterwards,
// and the bytes that reached it.
TEST_F(OutputTargets, EachKindIsWrittenAsToolsDo)
{
    struct Case {
        const char* what;
        std::function<std::string(OutputTargets&)> make;    // makes the target, gives its name
        std::function<void(OutputTargets&, const std::string&, mode_t)> check;
        const char* skip = nullptr;  // why it cannot run here
    };
    std::unique_ptr<Reader> reader;
    int pipeEnds[2] = {-1, -1};
    int sockets[2] = {-1, -1};
    const auto sameKind = [](mode_t type) {
        return [type](OutputTargets&, const std::string& name, mode_t before) {
            EXPECT_EQ(KindOf(name).type, type);
            EXPECT_EQ(before, type);
        };
    };
    const Case cases[] = {
        {"an existing regular file",
         [](OutputTargets& t) {
             t.Write("old.png", "old");
             return t.Path("old.png");
         },
         [](OutputTargets& t, const std::string& name, mode_t) {
             EXPECT_EQ(KindOf(name).type, S_IFREG);
             EXPECT_EQ(t.Read("old.png"), t.png);
         }},
        {"a FIFO with a reader",
         [&reader](OutputTargets& t) {
             const std::string name = t.Path("fifo.png");
             EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
             reader = std::make_unique<Reader>([name] { return ::open(name.c_str(), O_RDONLY); });
             return name;
         },
         [&reader](OutputTargets& t, const std::string& name, mode_t) {
             EXPECT_EQ(KindOf(name).type, S_IFIFO);
             EXPECT_EQ(reader->All(), t.png);
         }},
        {"/dev/null", [](OutputTargets&) { return std::string("/dev/null"); }, sameKind(S_IFCHR)},
        {"a character device made with mknod",
         [](OutputTargets& t) {
             const std::string name = t.Path("null.png");
             EXPECT_EQ(::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
             return name;
         },
         sameKind(S_IFCHR), IsRoot() ? nullptr : "mknod of a device needs root"},
        {"/dev/fd/N of a pipe",
         [&reader, &pipeEnds](OutputTargets&) {
             EXPECT_EQ(::pipe(pipeEnds), 0);
             const int readEnd = pipeEnds[0];
             reader = std::make_unique<Reader>([readEnd] { return readEnd; });
             return "/dev/fd/" + std::to_string(pipeEnds[1]);
         },
         [&reader, &pipeEnds](OutputTargets& t, const std::string&, mode_t) {
             ::close(pipeEnds[1]);
             EXPECT_EQ(reader->All(), t.png);
         }},
        {"/proc/self/fd/N of a socket",
         [&reader, &sockets](OutputTargets&) {
             EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
             const int readEnd = sockets[0];
             reader = std::make_unique<Reader>([readEnd] { return readEnd; });
             return "/proc/self/fd/" + std::to_string(sockets[1]);
         },
         [&reader, &sockets](OutputTargets& t, const std::string&, mode_t) {
             ::close(sockets[1]);
             EXPECT_EQ(reader->All(), t.png);
         }},
        {"/dev/fd/N of a regular file",
         [](OutputTargets& t) {
             t.Write("opened.png", std::string(50000, 'x'));  // longer than what is written
             return "/dev/fd/" + std::to_string(::open(t.Path("opened.png").c_str(), O_WRONLY));
         },
         [](OutputTargets& t, const std::string& name, mode_t) {
             ::close(std::stoi(name.substr(8)));
             EXPECT_EQ(t.Read("opened.png"), t.png);
         }},
        {"a symbolic link to a regular file",
         [](OutputTargets& t) {
             t.Write("target.png", "old");
             EXPECT_EQ(::symlink("target.png", t.Path("link.png").c_str()), 0);
             return t.Path("link.png");
         },
         [](OutputTargets& t, const std::string& name, mode_t) {
             EXPECT_EQ(KindOf(name).type, S_IFLNK);
             EXPECT_EQ(t.Read("target.png"), t.png);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.skip) {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << c.skip << "\n";
            continue;
        }
        const std::string name = c.make(*this);
        struct stat before {};
        ::stat(name.c_str(), &before);
        const ConverterRun run = Run({"to-png", "in.cbb", "in.gcb", name});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        c.check(*this, name, before.st_mode & S_IFMT);
        reader.reset();
        ExpectNoTemporaries();
    }
}

// Names of up to 255 bytes, all the file system takes, can be outputs.
TEST_F(OutputTargets, AnyNameTheFileSystemTakes)
{
    for (const std::size_t length : {249u, 254u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".png";
        const ConverterRun run = Run({"to-png", "in.cbb", "in.gcb", name});
        EXPECT_EQ(run.status, 0) << length << ": " << run.err;
        EXPECT_EQ(Read(name), png) << length;
    }
    ExpectNoTemporaries();
}

// A second output that cannot be replaced, or standard output that fails,
// leaves every named output as it was, byte for byte.
TEST_F(OutputTargets, SeveralOutputsAllOrNothing)
{
    Write("in.png", png);
    const Bytes oldBank(kCbbFileBytes, 0x11), oldPalette(kGcbFileBytes, 0x22), other(kGcbFileBytes, 0x33);
    const auto reset = [&] {
        Write("a.cbb", oldBank);
        Write("b.gcb", oldPalette);
        Write("other.gcb", other);
    };
    const auto expectOld = [&] {
        EXPECT_EQ(Read("a.cbb"), oldBank);
        EXPECT_EQ(Read("b.gcb"), oldPalette);
        ExpectNoTemporaries();
    };

    // The second file cannot be replaced: mounted over (root), or read-only.
    reset();
    bool mounted = false;
    if (IsRoot()) mounted = ::mount(Path("other.gcb").c_str(), Path("b.gcb").c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!mounted) {
        ASSERT_EQ(::chmod(Path("b.gcb").c_str(), 0444), 0);
    }
    {
        const ConverterRun run = Run({"from-png", "in.png", "a.cbb", "b.gcb"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(Path("b.gcb") + ": "), std::string::npos) << run.err;
    }
    if (mounted) {
        EXPECT_EQ(Read("b.gcb"), other);  // the mounted file, unchanged
        ASSERT_EQ(::umount2(Path("b.gcb").c_str(), MNT_DETACH), 0);
    } else {
        std::cout << "[ SKIPPED  ] a bind-mounted second output (needs root); a read-only one instead\n";
        ::chmod(Path("b.gcb").c_str(), 0644);
    }
    expectOld();

    // Standard output closed, or on a full device.
    const struct {
        const char* what;
        int fd;
    } outputs[] = {{"closed", 1000}, {"full", ::open("/dev/full", O_WRONLY)}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.what);
        reset();
        const ConverterRun piped = Run({"from-png", "in.png", "a.cbb", "-"}, o.fd);
        EXPECT_EQ(piped.status, 1);
        EXPECT_NE(piped.err.find("standard output: byte 0: "), std::string::npos) << piped.err;
        expectOld();
        // A new file goes again.
        EXPECT_EQ(Run({"from-png", "in.png", "fresh.cbb", "-"}, o.fd).status, 1);
        EXPECT_FALSE(Exists("fresh.cbb"));
    }
    ::close(outputs[1].fd);
}

// A writable file in a folder that takes no temporary is written in place,
// with one line saying so; as root, another user's file stays theirs.
TEST_F(OutputTargets, FilesThatCannotBeReplacedAreWrittenInPlaceOrKeepTheirOwner)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    Write("locked/out.png", "old");
    const Kind before = KindOf(Path("locked/out.png"));
    ASSERT_EQ(::chmod(Path("locked/out.png").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    for (const char* name : {"in.cbb", "in.gcb"}) ASSERT_EQ(::chmod(Path(name).c_str(), 0644), 0);

    // As a user who may not write the folder: a child process that drops root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (IsRoot() && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        std::ostringstream out, err;
        const int status = convert::RunConverter(
            std::vector<std::string>{"to-png", Path("in.cbb"), Path("in.gcb"), Path("locked/out.png")}, out, err);
        const std::string expected = "pixoria-convert: " + Path("locked/out.png") +
                                     ": written in place: its folder takes no temporary file\n";
        ::_exit(status == 0 && err.str() == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read("locked/out.png"), png);
    EXPECT_EQ(KindOf(Path("locked/out.png")).inode, before.inode);
    ::chmod(Path("locked").c_str(), 0755);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("locked"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.png")});

    if (!IsRoot()) GTEST_SKIP() << "replacing another user's file needs root";
    Write("theirs.png", "old");
    ASSERT_EQ(::chown(Path("theirs.png").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Path("theirs.png").c_str(), 0640), 0);
    ASSERT_EQ(Run({"to-png", "in.cbb", "in.gcb", "theirs.png"}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(Path("theirs.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Read("theirs.png"), png);
}

// A signal while a write waits (for a FIFO's reader to open it, or to read
// it) ends the program as it would, with no temporary left and every file
// as it was, also the ones already replaced.
TEST_F(OutputTargets, SignalDuringASlowWriteLeavesNothingBehind)
{
    ASSERT_EQ(Convert({"sheet", "in.gcb", "in.cbb", "in.cbb", "sheet.png"}).status, 0);
    const Bytes oldPalette(kGcbFileBytes, 0x22), oldBank(kCbbFileBytes, 0x11);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        for (const bool reading : {false, true}) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << (reading ? ", the FIFO opened but not read"
                                                                                 : ", the FIFO not opened"));
            Write("p.gcb", oldPalette);
            Write("b0.cbb", oldBank);
            QFile::remove(QString::fromStdString(Path("b1.cbb")));
            ASSERT_EQ(::mkfifo(Path("b1.cbb").c_str(), 0600), 0);
            // A reader that takes nothing: the writer fills a small pipe and
            // waits, with the other two files already replaced.
            const int reader = reading ? ::open(Path("b1.cbb").c_str(), O_RDWR | O_NONBLOCK) : -1;
            if (reading) {
                ASSERT_GE(reader, 0);
                ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // An insert run in this process earlier holds these signals
                // for good, as the program does just before it exits; the
                // child starts with none held, as a fresh program does.
                sigset_t none;
                sigemptyset(&none);
                ::sigprocmask(SIG_SETMASK, &none, nullptr);
                std::ostringstream out, err;
                ::_exit(convert::RunConverter(
                    std::vector<std::string>{"unsheet", Path("sheet.png"), Path("p.gcb"), Path("b0.cbb"), Path("b1.cbb")}, out,
                    err));
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            const auto waitFor = [&](const std::function<bool()>& done) {
                while (!done() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return done();
            };
            if (reading) {
                EXPECT_TRUE(waitFor([&] { return Read("p.gcb") != oldPalette; }));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } else {
                EXPECT_TRUE(waitFor([&] {
                    const QStringList entries = Entries();
                    return std::any_of(entries.begin(), entries.end(),
                                       [](const QString& e) { return e.startsWith(QStringLiteral(".pixoria-")); });
                }));
            }
            ASSERT_EQ(::kill(child, signal), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (reader >= 0) ::close(reader);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(Read("p.gcb"), oldPalette);
            EXPECT_EQ(Read("b0.cbb"), oldBank);
            EXPECT_EQ(KindOf(Path("b1.cbb")).type, S_IFIFO);
            ExpectNoTemporaries();
        }
    }
}

}  // namespace
