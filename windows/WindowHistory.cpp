#include "windows/WindowHistory.h"

#include "editing/Editing.h"
#include "platform/Application.h"
#include "work/History.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// The end of every handler: what the action changed is one step, unless a
// gesture goes on, whose release ends the action.
void EndUserAction()
{
    if (!WorkInMotion()) RecordHistoryStep();
}

}  // namespace

void AddWindowHistory(QWidget& window, std::function<void()> shown)
{
    platform::SetHandlerEpilogue(&EndUserAction);
    auto add = [&window, shown](QKeySequence keys, bool (*step)()) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, platform::Reported([shown, step] {
                             if (step() && shown) shown();
                         }));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), &StepBackOneChange);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), &StepForwardOneChange);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &StepForwardOneChange);
}
