#include "QtDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QString Translated(const char* text)
{
    return QCoreApplication::translate("QtDialogs", text);
}

// Qt's own file dialog rather than the desktop's: its list matches the
// patterns whatever the case of a file's extension, and it behaves the same
// on every desktop.
QString RunFileDialog(QString& folder, QFileDialog::AcceptMode mode, const QStringList& filters, int selected)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    // A name typed in the open dialog need not exist: reading it reports that.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(filters);
    if (selected >= 0 && selected < filters.size()) dialog.selectNameFilter(filters[selected]);
    dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    folder = QFileInfo(files.first()).absolutePath();
    return files.first();
}

}  // namespace

void QtDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // Names and addresses in a message can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

Answer QtDialogs::AskYesNoCancel(const QString& text, const QString& caption, QPoint topLeft)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* yes = box.addButton(QCoreApplication::translate("QtDialogs", "はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QCoreApplication::translate("QtDialogs", "いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QCoreApplication::translate("QtDialogs", "キャンセル"), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    box.move(topLeft);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

bool QtDialogs::AskYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(Translated(QT_TRANSLATE_NOOP("QtDialogs", "はい(&Y)")), QMessageBox::YesRole);
    QPushButton* no = box.addButton(Translated(QT_TRANSLATE_NOOP("QtDialogs", "いいえ(&N)")), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QString QtDialogs::AskOpenFileName(const QString& filter)
{
    return RunFileDialog(folder, QFileDialog::AcceptOpen, {filter}, 0);
}

QString QtDialogs::AskSaveFileName(const QString& filter)
{
    return RunFileDialog(folder, QFileDialog::AcceptSave, {filter}, 0);
}

QString QtDialogs::AskSavePictureFileName(const QStringList& filters, int selected)
{
    return RunFileDialog(folder, QFileDialog::AcceptSave, filters, selected);
}

}  // namespace platform
