#pragma once
// PRINT: one page with the image of the main window's client area.

#include <QPoint>
#include <QSize>
#include <QString>

class QImage;
class QPrinter;
class QWidget;

// Asks for the orientation next to the PRINT label at `labelPos`, prints the
// window at its screen size on the default printer and confirms. The preview
// box `previewBox` is drawn on the screen only: the page shows the box's own
// picture there.
void PrintMainWindow(QWidget& window, QPoint labelPos, const QWidget& previewBox, const QImage& previewPicture);

// The printer object of the run, made on first use; it keeps its orientation
// between prints.
QPrinter& ProgramPrinter();

// The window's image at `windowDpi` dots per inch kept at its size on a page
// of `printerDpi`: whole printer pixels, each side rounded to the nearest.
QSize PrintedSize(QSize window, int printerDpiX, int printerDpiY, int windowDpi = 96);
