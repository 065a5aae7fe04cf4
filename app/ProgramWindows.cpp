#include "app/ProgramWindows.h"

#include "app/Unit1.h"
#include "views/Preview.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"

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

ProgramWindows::ProgramWindows(HiddenWindows when) : form1(std::make_unique<TForm1>())
{
    liveWindows = this;
    if (when == HiddenWindows::Now) {
        FinishPreviewPictures();
        makeHiddenWindows();
    } else {
        firstPaintWatch_ = std::make_unique<AfterFirstPaint>(*form1, *this);
    }
}

void ProgramWindows::makeHiddenWindows()
{
    if (form2) return;
    form2 = std::make_unique<TForm2>();
    form4 = std::make_unique<TForm4>();
    form3 = std::make_unique<TForm3>();
    Form2 = form2.get();
    Form4 = form4.get();
    Form3 = form3.get();
    Form3->setMainWindow(form1.get());
}

ProgramWindows::~ProgramWindows()
{
    firstPaintWatch_.reset();
    Form3 = nullptr;
    Form4 = nullptr;
    Form2 = nullptr;
    if (liveWindows == this) liveWindows = nullptr;
}

void MakeHiddenWindowsNow()
{
    if (liveWindows) liveWindows->makeHiddenWindows();
}
