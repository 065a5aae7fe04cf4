#pragma once
// The keys of the history of changes on a window: Ctrl+Z one step back,
// Ctrl+Y and Ctrl+Shift+Z one step forward. They act only while the window
// is the active one, so never while a message or another window is up.

#include <functional>

class QWidget;

// `shown` runs after a step was taken, to show it in the window's own panes.
void AddHistoryShortcuts(QWidget& window, std::function<void()> shown = {});
