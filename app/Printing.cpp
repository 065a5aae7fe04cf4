#include "Printing.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <memory>
#include <stdexcept>

QPrinter& ProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void PrintMainWindow(QWidget& window, QPoint labelPos)
{
    const platform::Answer answer = platform::Dialogs().AskYesNoCancel(
        QCoreApplication::translate("Printing",
                                    "印刷方向は縦にしますか？\n(はい)    縦に印刷\n(いいえ)  横に印刷\n(ｷｬﾝｾﾙ) 印刷しない"),
        QCoreApplication::translate("Printing", "確認"), QPoint(window.x() + labelPos.x(), window.y() + labelPos.y() - 100));
    if (answer == platform::Answer::Cancel) return;
    QPrinter& printer = ProgramPrinter();
    printer.setPageOrientation(answer == platform::Answer::Yes ? QPageLayout::Portrait : QPageLayout::Landscape);

    // The window draws itself, children and paint handler included.
    const QPixmap image = window.grab(QRect(QPoint(0, 0), window.size()));
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error(QCoreApplication::translate("Printing", "印刷を開始できませんでした。").toStdString());
    // Keep the screen size: printer dots per inch over the window's 96.
    const double sx = printer.logicalDpiX() / 96.0;
    const double sy = printer.logicalDpiY() / 96.0;
    // The window's size in client pixels, also when the screen is scaled.
    const QSizeF size = image.deviceIndependentSize();
    painter.drawPixmap(QRectF(0, 0, size.width() * sx, size.height() * sy), image, QRectF(image.rect()));
    painter.end();
    platform::ShowMessage(QCoreApplication::translate("Printing", "画面イメージを印刷しました。"));
}
