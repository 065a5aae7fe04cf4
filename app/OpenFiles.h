#pragma once
// Files opened from outside the load window: named on the command line or
// dropped on the main window. Each is taken by what it holds:
//   - a GCB palette: 512 bytes (or a longer file named *.gcb: its first 512);
//   - a CBB bank: 16384 bytes (or a longer file named *.cbb: its first 16384);
//   - an indexed PNG of 128x128: a bank and the palette;
//   - an indexed PNG of 512x256 in the editor's layout: all eight banks and
//     the palette.
// Anything else (a BMP, a text file, a PNG of other colours or sizes) is
// refused with the load window's message for its kind and, on a line of its
// own, the file's name and the reason; a refused file changes nothing.

#include <QString>
#include <QStringList>

// Opens the files in order; banks are taken one a file from `firstBank` on
// (a sheet takes all eight). Reports each failure, records the whole as one
// step of the history, and shows the result. Returns the number of files opened.
int OpenFiles(const QStringList& paths, int firstBank);
