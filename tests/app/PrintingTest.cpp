#include "MainWindowFixture.h"
#include "app/Printing.h"
#include "views/Panes.h"
#include "Facilities.h"

#include <QFileInfo>
#include <QPrinter>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cstdio>

namespace {

class Printing : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().previewTimer.stop();
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        ProgramPrinter().setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
        ProgramPrinter().setResolution(600);
    }

    bool Printed() { return QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).size() > 0; }
};

TEST_F(Printing, AnswerChoosesTheOrientationAndCancelPrintsNothing)
{
    form().move(40, 30);
    dialogs.answer = platform::Answer::Cancel;
    pointer->click(Qt::LeftButton, At(ui().printLabel));
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].startsWith(QStringLiteral("印刷方向は縦にしますか？")));
    EXPECT_EQ(dialogs.lastQuestionAt, QPoint(40 + 252, 30 + 440 - 100));
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    dialogs.answer = platform::Answer::No;
    pointer->click(Qt::LeftButton, At(ui().printLabel));
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(Printed());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("画面イメージを印刷しました。")});

    dialogs.answer = platform::Answer::Yes;
    pointer->click(Qt::LeftButton, At(ui().printLabel));
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(Printing, FailureIsReportedWithoutTheConfirmation)
{
    ProgramPrinter().setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/page.pdf")));
    dialogs.answer = platform::Answer::Yes;
    pointer->click(Qt::LeftButton, At(ui().printLabel));
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The failure, then why.
    EXPECT_EQ(dialogs.shown[0], QStringLiteral("印刷を開始できませんでした。\n出力先のフォルダ %1 がありません。")
                                    .arg(dir.filePath(QStringLiteral("no/such/folder"))));
}

}  // namespace

namespace {

// Runs one of poppler's tools and gives its output, or an empty string.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct PrintedPage {
    int pages = 0;
    bool portraitPaper = false;
    QRect image;    // where the printed window lies on the page, 600 dpi pixels
    QImage pixels;  // that part of the page at 600 dpi
    // Landscape may also come as portrait paper with the picture turned a
    // quarter: the window then stands taller than wide.
    bool turned() const { return image.height() > image.width(); }
    bool portrait() const { return portraitPaper != turned(); }
};

// Reads a printed PDF back: page count and orientation from pdfinfo, the
// window's place from a render of the first page at 600 dpi.
PrintedPage ReadBack(const QString& pdf, const QString& work)
{
    PrintedPage page;
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    page.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    const int rotation = QRegularExpression(QStringLiteral("Page rot:\\s+(\\d+)")).match(info).captured(1).toInt();
    page.portraitPaper = (size.captured(2).toDouble() > size.captured(1).toDouble()) == (rotation % 180 == 0);

    const QStringList sharp{QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-aa"), QStringLiteral("no"),
                            QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"),
                            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                            QStringLiteral("-singlefile")};
    RunTool(QStringLiteral("pdftoppm"), QStringList(sharp) << QStringLiteral("-gray") << pdf << work + "/gray");
    // A page at 600 dpi is larger than image readers take by default.
    QImageReader::setAllocationLimit(0);
    const QImage gray(work + "/gray.pgm");
    // The window's image is the part of the page that is not white paper.
    int left = gray.width(), top = gray.height(), right = -1, bottom = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (row[x] == 255) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return page;
    page.image = QRect(QPoint(left, top), QPoint(right, bottom));
    RunTool(QStringLiteral("pdftoppm"),
            QStringList(sharp) << QStringLiteral("-x") << QString::number(left) << QStringLiteral("-y")
                               << QString::number(top) << QStringLiteral("-W") << QString::number(page.image.width())
                               << QStringLiteral("-H") << QString::number(page.image.height()) << pdf
                               << work + "/colour");
    page.pixels = QImage(work + "/colour.ppm");
    return page;
}

// PRINT as a user prints: the default printer of the system, a real CUPS
// queue whose PDF printer writes into the folder PIXORIA_PRINT_QUEUE_OUT
// (tests/app/print_queue.sh sets one up). Without that queue the page goes to
// QPrinter's own PDF output at 600 dpi.
class PrintQueue : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const char* tool : {"pdfinfo", "pdftoppm"})
            PIXORIA_REQUIRE_FACILITY(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                                     tool << " (poppler-utils) is missing");
        queueOut = qEnvironmentVariable("PIXORIA_PRINT_QUEUE_OUT");
        Start();
        form().previewTimer.stop();
        if (queueOut.isEmpty()) {
            std::printf("No print queue given: printing to QPrinter's PDF output\n");
            ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        } else {
            std::printf("Printing through the CUPS queue %s\n", qPrintable(ProgramPrinter().printerName()));
        }
        // Qt sends the queue a page description at 1200 dpi unless told
        // otherwise; a printer of 600 dpi, as the queue's printer is set up.
        ProgramPrinter().setResolution(600);
    }

    // Prints with `answer` to the question and gives the PDF that came out.
    QString PrintWith(platform::Answer answer)
    {
        const QString pdf = dir.filePath(QStringLiteral("page-%1.pdf").arg(++prints));
        if (queueOut.isEmpty()) ProgramPrinter().setOutputFileName(pdf);
        dialogs.answer = answer;
        pointer->click(Qt::LeftButton, At(ui().printLabel));
        if (queueOut.isEmpty()) return pdf;
        // The queue's printer writes its file when the job is done.
        QDir out(queueOut);
        for (int waited = 0; waited < 120000; waited += 200) {
            const QStringList done = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
            if (!done.isEmpty() && RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty()) {
                QFile::rename(out.filePath(done.first()), pdf);
                return pdf;
            }
            QTest::qWait(200);
        }
        return {};
    }

    QString queueOut;
    int prints = 0;
};

TEST(PrintedSize, WholePrinterPixelsRoundedToTheNearest)
{
    const struct {
        int dpiX, dpiY;
        QSize size;
    } cases[] = {{600, 600, {3950, 2831}}, {300, 300, {1975, 1416}}, {1200, 600, {7900, 2831}}, {96, 96, {632, 453}},
                 {360, 180, {2370, 849}}};
    for (const auto& c : cases) EXPECT_EQ(PrintedSize({632, 453}, c.dpiX, c.dpiY), c.size) << c.dpiX << "x" << c.dpiY;
}

TEST_F(PrintQueue, OnePageWithTheWindowAtItsScreenSizeInEitherOrientation)
{
    // Something to see in both panes and the strip.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) Pixel(x, y) = static_cast<std::uint8_t>((x / 3 + y / 5) % 16);
    pointer->click(Qt::LeftButton, At(ui().paletteBlock8));  // block 8
    RepaintPanes();
    const QImage window = form().grab().toImage();
    // The window shows the preview in its box; the page shows the box's blank picture.
    const QRect box = ui().previewBox->geometry();
    ASSERT_NE(window.pixel(box.center()) & 0xFFFFFF, 0xFFFFFFu);

    const struct {
        platform::Answer answer;
        bool portrait;
    } cases[] = {{platform::Answer::Yes, true}, {platform::Answer::No, false}, {platform::Answer::Yes, true}};
    for (const auto& c : cases) {
        const QString pdf = PrintWith(c.answer);
        ASSERT_FALSE(pdf.isEmpty()) << "the print job did not finish";
        const PrintedPage page = ReadBack(pdf, dir.path());
        EXPECT_EQ(page.pages, 1);
        EXPECT_EQ(page.portrait(), c.portrait);
        // 3950 x 2831 printer pixels; where the page's margin falls between
        // two pixels of the render, the edges may each take one more.
        const QSize expected = PrintedSize(form().size(), 600, 600);
        EXPECT_EQ(expected, QSize(3950, 2831));
        const QSize upright = page.turned() ? page.image.size().transposed() : page.image.size();
        EXPECT_GE(upright.width(), expected.width());
        EXPECT_LE(upright.width(), expected.width() + 1);
        EXPECT_GE(upright.height(), expected.height());
        EXPECT_LE(upright.height(), expected.height() + 1);
        ASSERT_EQ(page.pixels.size(), page.image.size());
        // Each window pixel is a 6.25-pixel square on the page: read its middle,
        // with the picture turned either way when it came turned.
        const auto pixelsTurned = [&](int degrees) {
            return page.turned() ? page.pixels.transformed(QTransform().rotate(degrees)) : page.pixels;
        };
        auto printedAt = [](const QImage& pixels, QPoint p) {
            return pixels.pixel(static_cast<int>((p.x() + 0.5) * 6.25), static_cast<int>((p.y() + 0.5) * 6.25)) &
                   0xFFFFFF;
        };
        // Pane and strip pixels that differ from the window's.
        auto differing = [&](const QImage& pixels) {
            QStringList where;
            for (const QRect area : {ui().overviewPane->geometry(), ui().zoomPane->geometry(), ui().paletteStrip->geometry()})
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        if (printedAt(pixels, {x, y}) != (window.pixel(x, y) & 0xFFFFFF))
                            where << QStringLiteral("%1,%2").arg(x).arg(y);
            return where;
        };
        QImage pixels = pixelsTurned(90);
        QStringList wrong = differing(pixels);
        if (page.turned() && !wrong.isEmpty()) {
            pixels = pixelsTurned(-90);
            wrong = differing(pixels);
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " pixels differ, first " << qPrintable(wrong.value(0));
        for (QPoint p : {box.topLeft(), box.center(), box.bottomRight()}) EXPECT_EQ(printedAt(pixels, p), 0xFFFFFFu);
    }
    EXPECT_EQ(dialogs.shown.size(), 3);
}

}  // namespace
