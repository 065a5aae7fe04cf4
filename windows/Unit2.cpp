#include "windows/Unit2.h"

#include "formats/BankSheet.h"
#include "incoming/IncomingFiles.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "views/BlitPicture.h"
#include "windows/BankFiles.h"
#include "windows/FormSetup.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "ui_Unit2.h"

#include <QCloseEvent>

#include <algorithm>
#include <vector>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::TForm2>())
{
    SetUpForm(*this, *ui_, QSize(632, 453), FormBorder::Tool, LabelFit::WhenPolished);
    ui_->Image1->makePicture();
    // The main window is hidden while this one is up, so this one must count
    // as an open window: Qt gives tool windows no say on whether the program
    // goes on, and would end it when a message box over this one closes.
    setAttribute(Qt::WA_QuitOnClose, true);
    using platform::Reported;
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->RadioGroup1, &RadioGroup::itemChosen, this, Reported([this] { RadioGroup1Click(); }));
    connect(ui_->Button1, &QPushButton::clicked, this, Reported([this] { Button1Click(); }));
}

TForm2::~TForm2() = default;

// Closing only hides the window: the main window, hidden meanwhile, comes
// back, and Qt does not end the program as if its last window had closed.
void TForm2::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

// All eight banks at 1:1.
void TForm2::FormPaint()
{
    if (!editor.canvas) return;
    BlitPicture(ui_->Image1->picture(), {0, 0, 512, 256}, {0, 0, 512, 256});
    ui_->Image1->update();
}

void TForm2::RadioGroup1Click()
{
    if (static_cast<BankFileKind>(ui_->RadioGroup1->itemIndex()) != BankFileKind::Bitmap) return;
    platform::ShowMessage(tr("ただいま開発中の機能で対応できません。"));
    ui_->RadioGroup1->setItemIndex(static_cast<int>(BankFileKind::CbbAndGcb));
}

void TForm2::Button1Click()
{
    const int bank = std::clamp(ui_->RadioGroup2->itemIndex(), 0, formats::kBankCount - 1);
    const auto kind = static_cast<BankFileKind>(ui_->RadioGroup1->itemIndex());
    const QString chosen = platform::Dialogs().AskOpenFileName(kind == BankFileKind::GcbOnly ? QStringLiteral("*.GCB")
                                                                                            : QStringLiteral("*.CBB"));
    if (!chosen.isEmpty()) {
        // Tiles before the palette; a failure of the tiles does not stop the
        // palette. Each failure has its message: the headline of its kind,
        // then the file's name and why it could not be read.
        std::vector<IncomingFile> files;
        QString name = chosen;
        if (TakesBank(kind)) {
            name = ReplaceExtension(chosen, QStringLiteral(".CBB"));
            files.push_back(ReadIncomingFile(name, IncomingKind::Bank, bank));
            if (!files.back().ok()) platform::ShowMessage(IncomingReport(std::span(&files.back(), 1)));
        }
        if (TakesPalette(kind)) {
            name = ReplaceExtension(name, QStringLiteral(".GCB"));
            files.push_back(ReadIncomingFile(name, IncomingKind::Palette, 0));
            if (!files.back().ok()) platform::ShowMessage(IncomingReport(std::span(&files.back(), 1)));
        }
        // The tiles and the palette of one load: one question, one step of the history.
        TakeIncomingFiles(files);
    }
    // Cancelled or not, the preview shows what the banks hold now.
    FormPaint();
}
