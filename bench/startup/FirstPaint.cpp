// Starts either the real program's windows or a bare window of the same size,
// and prints the wall-clock time in nanoseconds at which the window got its
// first paint; the caller subtracts the time at which it started the process.
//
// Usage: first_paint pixoria|bare   (run in the folder with the sample files)

#include "Application.h"
#include "Fonts.h"
#include "Unit1.h"
#include "Windows.h"

#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

class FirstPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    platform::Application app(argc, argv);
    FirstPaintWatch watch;
    if (bare) {
        QWidget window;
        window.setFixedSize(632, 453);
        window.installEventFilter(&watch);
        window.show();
        return QApplication::exec();
    }
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    platform::RegisterFontSubstitutes();
    ProgramWindows windows;
    windows.form1->installEventFilter(&watch);
    windows.form1->show();
    return QApplication::exec();
}
