#include "app/ProgramWindows.h"

#include "app/MainWindow.h"
#include "views/Preview.h"
#include "windows/LoadWindow.h"
#include "windows/BankCopyWindow.h"
#include "windows/SaveWindow.h"

#include <QEvent>
#include <QTimer>

namespace {

ProgramWindows* liveWindows = nullptr;

// Makes the hidden windows, and decodes the rest of the preview pictures, on
// the turn of the event loop after the main window's first paint, so that
// their cost does not delay the main window.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QObject& watched, ProgramWindows& windows) : windows_(windows) { watched.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                FinishPreviewPictures();
                windows_.makeHiddenWindows();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ProgramWindows& windows_;
};

}  // namespace

ProgramWindows::ProgramWindows(HiddenWindows when) : main(std::make_unique<MainWindow>())
{
    liveWindows = this;
    if (when == HiddenWindows::Now) {
        FinishPreviewPictures();
        makeHiddenWindows();
    } else {
        firstPaintWatch_ = std::make_unique<AfterFirstPaint>(*main, *this);
    }
}

void ProgramWindows::makeHiddenWindows()
{
    if (load) return;
    load = std::make_unique<LoadWindow>();
    save = std::make_unique<SaveWindow>();
    bankCopy = std::make_unique<BankCopyWindow>();
    loadWindow = load.get();
    saveWindow = save.get();
    bankCopyWindow = bankCopy.get();
    bankCopyWindow->setMainWindow(main.get());
}

ProgramWindows::~ProgramWindows()
{
    firstPaintWatch_.reset();
    bankCopyWindow = nullptr;
    saveWindow = nullptr;
    loadWindow = nullptr;
    if (liveWindows == this) liveWindows = nullptr;
}

void MakeHiddenWindowsNow()
{
    if (liveWindows) liveWindows->makeHiddenWindows();
}
