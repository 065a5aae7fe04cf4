#include "Printing.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QImage>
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

QSize PrintedSize(QSize window, int printerDpiX, int printerDpiY, int windowDpi)
{
    return {qRound(window.width() * static_cast<double>(printerDpiX) / windowDpi),
            qRound(window.height() * static_cast<double>(printerDpiY) / windowDpi)};
}

void PrintMainWindow(QWidget& window, QPoint labelPos, const QWidget& previewBox, const QImage& previewPicture)
{
    const platform::Answer answer = platform::Dialogs().AskYesNoCancel(
        QCoreApplication::translate("Printing",
                                    "印刷方向は縦にしますか？\n(はい)    縦に印刷\n(いいえ)  横に印刷\n(ｷｬﾝｾﾙ) 印刷しない"),
        QCoreApplication::translate("Printing", "確認"), QPoint(window.x() + labelPos.x(), window.y() + labelPos.y() - 100));
    if (answer == platform::Answer::Cancel) return;
    QPrinter& printer = ProgramPrinter();
    printer.setPageOrientation(answer == platform::Answer::Yes ? QPageLayout::Portrait : QPageLayout::Landscape);

    // The window draws itself, children and paint handler included.
    QImage image = window.grab(QRect(QPoint(0, 0), window.size())).toImage();
    // The animation reaches the screen only; in the image the box shows the
    // picture it was given.
    QPainter box(&image);
    box.drawImage(previewBox.geometry(), previewPicture);
    box.end();

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(QCoreApplication::translate("Printing", "印刷を開始できませんでした。").toStdString());
    // Keep the screen size, in whole printer pixels; the window's size is in
    // client pixels, also when the screen is scaled.
    const QSize printed =
        PrintedSize(image.deviceIndependentSize().toSize(), printer.logicalDpiX(), printer.logicalDpiY());
    // Lossless: a pixel picture must not come out with JPEG's blur.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRect(QPoint(0, 0), printed), image);
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        throw std::runtime_error(QCoreApplication::translate("Printing", "印刷できませんでした。").toStdString());
    platform::ShowMessage(QCoreApplication::translate("Printing", "画面イメージを印刷しました。"));
}
