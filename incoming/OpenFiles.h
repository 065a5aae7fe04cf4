#pragma once
// Files opened from outside the load window: named on the command line or
// dropped on the main window, each taken by what it is (IncomingFiles.h).

#include <QStringList>

// Opens the files in order; banks are taken one a file from `firstBank` on
// (a sheet takes all eight). Asks before unsaved work is replaced, reports
// every refusal in one message, records the whole as one step of the history
// and shows the result. Returns the number of files opened.
int OpenFiles(const QStringList& paths, int firstBank);
