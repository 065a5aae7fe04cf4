#pragma once
// PRINT: one page with the image of the main window's client area.

#include <QPoint>
#include <QString>

class QPrinter;
class QWidget;

// Asks for the orientation next to the PRINT label at `labelPos`, prints the
// window at its screen size on the default printer and confirms.
void PrintMainWindow(QWidget& window, QPoint labelPos);

// The printer object of the run; it keeps its orientation between prints.
QPrinter& ProgramPrinter();
