#include "windows/SaveWindow.h"

#include "formats/BankSheet.h"
#include "platform/Application.h"
#include "platform/FileIo.h"
#include "platform/Messages.h"
#include "views/BlitPicture.h"
#include "windows/BankFiles.h"
#include "windows/FormSetup.h"
#include "work/EditorState.h"
#include "ui_SaveWindow.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

SaveWindow* saveWindow = nullptr;

SaveWindow::SaveWindow(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::SaveWindow>())
{
    SetUpForm(*this, *ui_, QSize(624, 453), FormBorder::Tool, LabelFit::WhenPolished);
    ui_->preview->makePicture();
    // The main window is hidden while this one is up, so this one must count
    // as an open window: Qt gives tool windows no say on whether the program
    // goes on, and would end it when a message box over this one closes.
    setAttribute(Qt::WA_QuitOnClose, true);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->saveButton, &QPushButton::clicked, this, platform::Reported([this] { saveClicked(); }));
}

SaveWindow::~SaveWindow() = default;

// Closing only hides the window: the main window, hidden meanwhile, comes
// back, and Qt does not end the program as if its last window had closed.
void SaveWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

QStringList SaveWindow::PictureFilters()
{
    return {tr("すべてのファイル (*.bmp;*.ico;*.emf;*.wmf)"), tr("ビットマップ (*.bmp)"), tr("アイコン (*.ico)"),
            tr("エンハンス メタファイル (*.emf)"), tr("メタファイル (*.wmf)")};
}

// All eight banks at 1:1: what the bitmap export writes.
void SaveWindow::paintWindow()
{
    if (!editor.canvas) return;
    BlitPicture(ui_->preview->picture(), {0, 0, 512, 256}, {0, 0, 512, 256});
    ui_->preview->update();
}

void SaveWindow::saveClicked()
{
    const int bank = std::clamp(ui_->bankGroup->itemIndex(), 0, formats::kBankCount - 1);
    const auto kind = static_cast<BankFileKind>(ui_->fileKindGroup->itemIndex());
    if (kind == BankFileKind::Bitmap) {
        exportBitmap();
    } else {
        saveCbbAndGcb(kind, bank);
    }
    ui_->preview->update();
}

namespace {

// Of the files that will be written, those that exist although the dialog
// did not ask about them (hero typed, hero.CBB written; hero.CBB typed,
// hero.cbb written). One question names them all; false when the user keeps
// them.
bool MayReplaceUnaskedFiles(const QStringList& targets, const QString& chosen)
{
    QStringList unasked;
    for (const QString& target : targets)
        if (!platform::SameFile(target, chosen) && QFileInfo::exists(target)) unasked.append(QFileInfo(target).fileName());
    if (unasked.isEmpty()) return true;
    return platform::Dialogs().AskYesNo(
        QCoreApplication::translate("SaveWindow", "次のファイルは既に存在します。\n%1\n置き換えますか？")
            .arg(unasked.join(QLatin1Char('\n'))));
}

// One line a file that was written in place, as its folder takes no
// temporary file: the save is complete, only not through a new file.
void ReportWrittenInPlace(const QStringList& names)
{
    QStringList lines;
    for (const QString& name : names)
        lines.append(QCoreApplication::translate("SaveWindow", "%1 は、フォルダに一時ファイルを作れないため、直接書き込みました。")
                         .arg(QDir::toNativeSeparators(name)));
    if (!lines.isEmpty()) platform::ShowMessage(lines.join(QLatin1Char('\n')));
}

}  // namespace

void SaveWindow::saveCbbAndGcb(BankFileKind kind, int bank)
{
    const QString chosen = platform::Dialogs().AskSaveFileName(kind == BankFileKind::GcbOnly ? QStringLiteral("*.GCB")
                                                                                            : QStringLiteral("*.CBB"));
    if (chosen.isEmpty()) return;
    const bool tiles = TakesBank(kind);
    const bool palette = TakesPalette(kind);
    // An existing hero.cbb is written as itself when hero.CBB is derived.
    const QString cbbName = SaveTargetName(ReplaceExtension(chosen, QStringLiteral(".CBB")));
    const QString gcbName = SaveTargetName(ReplaceExtension(chosen, QStringLiteral(".GCB")));

    // A derived name that exists and was not the one chosen in the dialog is
    // asked about (once for a pair); No keeps it and skips writing it.
    QStringList targets;
    if (tiles) targets.append(cbbName);
    if (palette) targets.append(gcbName);
    const bool replace = MayReplaceUnaskedFiles(targets, chosen);
    auto skipped = [&](const QString& name) {
        return !replace && !platform::SameFile(name, chosen) && QFileInfo::exists(name);
    };

    // Both files or neither: a failure leaves each as it was. Each file not
    // written has its message, the bank's first, whichever of them failed.
    const QString cbbTarget = tiles && !skipped(cbbName) ? cbbName : QString();
    const QString gcbTarget = palette && !skipped(gcbName) ? gcbName : QString();
    if (cbbTarget.isEmpty() && gcbTarget.isEmpty()) return;
    const SaveOutcome outcome = SaveBankAndPalette(cbbTarget, bank, gcbTarget);
    if (!outcome.ok()) {
        if (!cbbTarget.isEmpty()) platform::ShowMessage(tr("ＣＢＢのセーブに失敗しました。"));
        if (!gcbTarget.isEmpty()) platform::ShowMessage(tr("ＧＣＢのセーブに失敗しました。"));
        return;
    }
    ReportWrittenInPlace(outcome.writtenInPlace);
}

void SaveWindow::exportBitmap()
{
    platform::ShowMessage(tr("現時点ではＢＭＰのＬＯＡＤに対応していない為\n"
                             "再編集を要する場合にはＣＢＢ＋ＧＣＢ形式でも\n"
                             "ＳＡＶＥを行って下さい。"));
    // The entry that lists what the preset pattern *.BMP lists comes first in view.
    const QString chosen = platform::Dialogs().AskSavePictureFileName(PictureFilters(), 1);
    if (chosen.isEmpty()) return;
    const QString name = SaveTargetName(ReplaceExtension(chosen, QStringLiteral(".BMP")));
    if (!MayReplaceUnaskedFiles({name}, chosen)) return;

    // The preview is painted afresh so that a blink step caught by an earlier
    // paint does not end up in the file. Whatever entry was picked, the file
    // is a 24-bit Windows bitmap.
    paintWindow();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    if (!ui_->preview->picture().save(&buffer, "BMP")) {
        reason = tr("ビットマップを作成できません。");
    } else if (const platform::SaveResult saved = platform::WriteFilesAtomic({{name, bytes}}); !saved.ok()) {
        reason = saved.error.isEmpty() ? tr("書き込みに失敗しました。") : saved.error;
    } else {
        ReportWrittenInPlace(saved.writtenInPlace);
        platform::ShowMessage(tr("ＢＭＰ形式でのセーブを完了しました。"));
        return;
    }
    // No message of this window's own: the program's error report shows it.
    throw std::runtime_error(
        tr("ファイル %1 を保存できません。\n%2").arg(QDir::toNativeSeparators(name), reason).toStdString());
}
