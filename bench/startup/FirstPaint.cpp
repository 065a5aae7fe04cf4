// One start of either the real program's windows or the floor they are
// measured against: a bare Qt window of the same size that shows Japanese
// text in the same two IPA fonts. Prints three lines: the wall-clock time in
// nanoseconds at which the window got its first paint (it is mapped then),
// the resident memory in kB at that moment, and the resident memory two
// seconds after `startNs`, the time at which the caller started the process;
// then ends.
//
// Usage: first_paint pixoria|floor startNs

#include "app/ProgramWindows.h"
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/Fonts.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Called once, at the first paint; a profiler can dump its figures after it
// (valgrind --tool=callgrind --dump-after='*FirstPaintReached*').
[[gnu::noinline]] void FirstPaintReached()
{
    const long long now = NowNs();
    std::printf("%lld\n%ld\n", now, ResidentKb());
    std::fflush(stdout);
}

class FirstPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            FirstPaintReached();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

// Reports the resident memory at `startNs` + 2 s and ends the run.
void ReportMemoryLater(long long startNs)
{
    const long long dueMs = (startNs + 2'000'000'000LL - NowNs()) / 1'000'000;
    QTimer::singleShot(static_cast<int>(std::max(0LL, dueMs)), [] {
        std::printf("%ld\n", ResidentKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

// The floor: the window a program like ours cannot start faster than.
class FloorWindow : public QWidget {
public:
    FloorWindow()
    {
        setFixedSize(632, 453);
        setWindowTitle(QStringLiteral("Pixoria for Windows   フリーソフト"));
        auto* proportional = new QLabel(QStringLiteral("印刷方向は縦にしますか？ サポート"), this);
        proportional->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
        proportional->move(8, 8);
        auto* fixed = new QLabel(QStringLiteral("画面イメージを印刷しました。 00 7F"), this);
        fixed->setFont(QFont(QStringLiteral("IPAGothic"), 9));
        fixed->move(8, 32);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const bool floor = argc > 1 && std::strcmp(argv[1], "floor") == 0;
    const long long startNs = argc > 2 ? std::stoll(argv[2]) : NowNs();
    // As the program starts (app/main.cpp).
    if (!floor) platform::StartReadingFontConfiguration();
    platform::Application app(argc, argv);
    FirstPaintWatch watch;
    ReportMemoryLater(startNs);
    if (floor) {
        FloorWindow window;
        window.installEventFilter(&watch);
        window.show();
        return QApplication::exec();
    }
    const platform::FontListLoader fonts;
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    platform::RegisterFontSubstitutes();
    ProgramWindows windows(HiddenWindows::AfterFirstPaint);
    windows.main->installEventFilter(&watch);
    windows.main->show();
    return QApplication::exec();
}
