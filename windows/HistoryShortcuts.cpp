/*
 * Binds the undo and redo keys to a window; each key takes one step through the history and then
 * lets the caller refresh its panes.
 */
#include "HistoryShortcuts.h"

#include "Application.h"
#include "Editing.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void AddHistoryShortcuts(QWidget& window, std::function<void()> shown)
{
    auto add = [&window, shown](QKeySequence keys, bool (*step)()) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, platform::Reported([shown, step] {
                             // `shown` may be empty, and a step that returns false causes no
                             // refresh.
                             if (step() && shown) shown();
                         }));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), &StepBackOneChange);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), &StepForwardOneChange);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &StepForwardOneChange);
}
