#include "app/Printing.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <memory>
#include <stdexcept>

QPrinter& ProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("Printing", text);
}

// Why `printer` could not print, as far as can be told: Qt reports only that
// it failed. Empty when nothing more is known.
QString WhyPrintingFailed(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty()) {
        const QFileInfo target(printer.outputFileName());
        if (!target.absoluteDir().exists())
            return Text(QT_TRANSLATE_NOOP("Printing", "出力先のフォルダ %1 がありません。")).arg(target.absolutePath());
        return Text(QT_TRANSLATE_NOOP("Printing", "出力先 %1 に書き込めません。")).arg(target.absoluteFilePath());
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return Text(QT_TRANSLATE_NOOP("Printing", "プリンターが設定されていません。"));
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    if (info.isNull()) return Text(QT_TRANSLATE_NOOP("Printing", "プリンター「%1」が見つかりません。")).arg(printer.printerName());
    if (info.state() == QPrinter::Aborted || info.state() == QPrinter::Error)
        return Text(QT_TRANSLATE_NOOP("Printing", "プリンター「%1」は停止しています。")).arg(printer.printerName());
    return Text(QT_TRANSLATE_NOOP("Printing", "印刷の待ち行列が受け付けませんでした（%1）。")).arg(printer.printerName());
}

// The described failure text, then the reason on a line of its own.
[[noreturn]] void Fail(const QString& text, const QPrinter& printer)
{
    const QString why = WhyPrintingFailed(printer);
    throw std::runtime_error((why.isEmpty() ? text : text + QLatin1Char('\n') + why).toStdString());
}

}  // namespace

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
    if (!painter.begin(&printer)) Fail(Text(QT_TRANSLATE_NOOP("Printing", "印刷を開始できませんでした。")), printer);
    // Keep the screen size, in whole printer pixels; the window's size is in
    // client pixels, also when the screen is scaled.
    const QSize printed =
        PrintedSize(image.deviceIndependentSize().toSize(), printer.logicalDpiX(), printer.logicalDpiY());
    // Lossless: a pixel picture must not come out with JPEG's blur.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRect(QPoint(0, 0), printed), image);
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        Fail(Text(QT_TRANSLATE_NOOP("Printing", "印刷できませんでした。")), printer);
    platform::ShowMessage(QCoreApplication::translate("Printing", "画面イメージを印刷しました。"));
}
