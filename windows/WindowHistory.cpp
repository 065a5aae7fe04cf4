#include "windows/WindowHistory.h"

#include "editing/Editing.h"
#include "platform/Application.h"
#include "views/MainWindowParts.h"
#include "work/EditorState.h"
#include "work/History.h"

#include <QKeySequence>
#include <QShortcut>
#include <QSlider>
#include <QWidget>

#include <algorithm>

namespace {

// Whether a gesture goes on, so the action it belongs to has not ended.
bool GestureUnderWay()
{
    // editor.buttons: held on the main window's panes; heldButton: on a bank
    // copy pane. A slider's value changes all through its drag.
    if (editor.buttons != 0 || editor.heldButton != -1) return true;
    return std::any_of(mainWindowParts.trackBars.begin(), mainWindowParts.trackBars.end(),
                       [](const QSlider* bar) { return bar && bar->isSliderDown(); });
}

// The end of every handler: what the action changed is one step.
void EndUserAction()
{
    if (!GestureUnderWay()) RecordHistoryStep();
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
