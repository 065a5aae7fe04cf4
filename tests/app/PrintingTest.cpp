#include "MainWindowFixture.h"
#include "Printing.h"

#include <QFileInfo>
#include <QPrinter>

namespace {

class Printing : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
        form().Timer2.stop();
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
    pointer->click(Qt::LeftButton, At(ui().Label1));
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].startsWith(QStringLiteral("印刷方向は縦にしますか？")));
    EXPECT_EQ(dialogs.lastQuestionAt, QPoint(40 + 252, 30 + 440 - 100));
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    dialogs.answer = platform::Answer::No;
    pointer->click(Qt::LeftButton, At(ui().Label1));
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(Printed());
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("画面イメージを印刷しました。")});

    dialogs.answer = platform::Answer::Yes;
    pointer->click(Qt::LeftButton, At(ui().Label1));
    EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(Printing, FailureIsReportedWithoutTheConfirmation)
{
    ProgramPrinter().setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/page.pdf")));
    dialogs.answer = platform::Answer::Yes;
    pointer->click(Qt::LeftButton, At(ui().Label1));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_NE(dialogs.shown[0], QStringLiteral("画面イメージを印刷しました。"));
}

}  // namespace
