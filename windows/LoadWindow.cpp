#include "windows/LoadWindow.h"

#include "formats/BankSheet.h"
#include "incoming/IncomingFiles.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "views/BlitPicture.h"
#include "windows/BankFiles.h"
#include "windows/FormSetup.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "ui_LoadWindow.h"

#include <QCloseEvent>

#include <algorithm>
#include <vector>

LoadWindow* loadWindow = nullptr;

LoadWindow::LoadWindow(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::LoadWindow>())
{
    SetUpForm(*this, *ui_, QSize(632, 453), FormBorder::Tool, LabelFit::WhenPolished);
    ui_->preview->makePicture();
    // The main window is hidden while this one is up, so this one must count
    // as an open window: Qt gives tool windows no say on whether the program
    // goes on, and would end it when a message box over this one closes.
    setAttribute(Qt::WA_QuitOnClose, true);
    using platform::Reported;
    connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->fileKindGroup, &RadioGroup::itemChosen, this, Reported([this] { fileKindChosen(); }));
    connect(ui_->loadButton, &QPushButton::clicked, this, Reported([this] { loadClicked(); }));
}

LoadWindow::~LoadWindow() = default;

// Closing only hides the window: the main window, hidden meanwhile, comes
// back, and Qt does not end the program as if its last window had closed.
void LoadWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

// All eight banks at 1:1.
void LoadWindow::paintWindow()
{
    if (!editor.canvas) return;
    BlitPicture(ui_->preview->picture(), {0, 0, 512, 256}, {0, 0, 512, 256});
    ui_->preview->update();
}

void LoadWindow::fileKindChosen()
{
    if (static_cast<BankFileKind>(ui_->fileKindGroup->itemIndex()) != BankFileKind::Bitmap) return;
    platform::ShowMessage(tr("ただいま開発中の機能で対応できません。"));
    ui_->fileKindGroup->setItemIndex(static_cast<int>(BankFileKind::CbbAndGcb));
}

void LoadWindow::loadClicked()
{
    const int bank = std::clamp(ui_->bankGroup->itemIndex(), 0, formats::kBankCount - 1);
    const auto kind = static_cast<BankFileKind>(ui_->fileKindGroup->itemIndex());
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
    paintWindow();
}
