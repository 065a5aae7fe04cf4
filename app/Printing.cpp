#include "Printing.h"

#include "Messages.h"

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
        QStringLiteral("印刷方向は縦にしますか？\n(はい)    縦に印刷\n(いいえ)  横に印刷\n(ｷｬﾝｾﾙ) 印刷しない"),
        QStringLiteral("確認"), QPoint(window.x() + labelPos.x(), window.y() + labelPos.y() - 100));
    if (answer == platform::Answer::Cancel) return;
    QPrinter& printer = ProgramPrinter();
    printer.setPageOrientation(answer == platform::Answer::Yes ? QPageLayout::Portrait : QPageLayout::Landscape);

    // The window draws itself, children and paint handler included.
    const QPixmap image = window.grab(QRect(QPoint(0, 0), window.size()));
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("印刷を開始できませんでした。");
    // Keep the screen size: printer dots per inch over the window's 96.
    const double sx = printer.logicalDpiX() / 96.0;
    const double sy = printer.logicalDpiY() / 96.0;
    painter.drawPixmap(QRectF(0, 0, image.width() * sx, image.height() * sy), image, QRectF(image.rect()));
    painter.end();
    platform::ShowMessage(QStringLiteral("画面イメージを印刷しました。"));
}
