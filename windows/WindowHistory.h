#pragma once
// The history of changes on the windows. Each user action becomes one step
// of the history when its handler is done: every handler of the user's runs
// through platform::RunReported, whose epilogue records what changed since
// the last step, unless a gesture still goes on (a button held on a pane, a
// slider's knob dragged); the gesture's release ends the action. So no
// handler records steps itself, and none can forget to. Paints, pointer moves
// and timer ticks change no work and run without the epilogue
// (RunReportedPassive), so that no frame pays for comparing the work.
//
// The keys of the history on a window: Ctrl+Z one step back, Ctrl+Y and
// Ctrl+Shift+Z one step forward. They act only while the window is the active
// one, so never while a message or another window is up.

#include <functional>

class QWidget;

// Adds the keys to `window` and makes the end of each handler record its step
// (for the whole program, once). `shown` runs after a step was taken, to show
// it in the window's own panes.
void AddWindowHistory(QWidget& window, std::function<void()> shown = {});
