#include "platform/QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

QString Translated(const char* text)
{
    return QCoreApplication::translate("QtDialogs", text);
}

// The window a dialog stands over: the active one, or else the program's
// shown window, as after a drop from another program (the drag source is
// active then) or at the start before the window takes the focus.
QWidget* DialogParent()
{
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Tool) && !qobject_cast<QDialog*>(window))
            return window;
    }
    return nullptr;
}

// Icons and types of the listed files from their names alone. Qt's own
// provider reads a file's first bytes to tell its type, and a read that never
// ends (/proc/kmsg, a device) stalls the listing and then the program, which
// waits for the listing's thread when the dialog closes. The icons are made
// here, on the GUI thread, as the listing asks for them on its own thread.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider()
        : folder_(QFileIconProvider::icon(Folder)), file_(QFileIconProvider::icon(File)),
          drive_(QFileIconProvider::icon(Drive))
    {
    }

    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Folder: return folder_;
        case File: return file_;
        case Drive: return drive_;
        default: return QFileIconProvider::icon(type);
        }
    }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return drive_;
        return info.isDir() ? folder_ : file_;
    }

    QString type(const QFileInfo& info) const override
    {
        // A folder has no content to read; Qt names it as usual.
        if (info.isDir()) return QFileIconProvider::type(info);
        const QMimeType byName = names_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return byName.comment().isEmpty() ? byName.name() : byName.comment();
    }

private:
    QIcon folder_;
    QIcon file_;
    QIcon drive_;
    QMimeDatabase names_;
};

// The patterns of a filter entry "text (patterns)" split at `separators`.
QStringList EntryPatterns(const QString& entry, const QRegularExpression& separators)
{
    static const QRegularExpression list(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = list.match(entry);
    return (match.hasMatch() ? match.captured(1) : entry).split(separators, Qt::SkipEmptyParts);
}

// Qt reads an entry's patterns as separated by spaces only, so an entry
// whose text separates them by semicolons would list nothing. Each time an
// entry comes into force (chosen at the start or by the user), its patterns
// go to the list as they are meant; the text shown stays as it is.
void ListEntryAsMeant(QFileDialog& dialog, const QString& entry)
{
    static const QRegularExpression spaces(QStringLiteral(" +"));
    static const QRegularExpression spacesOrSemicolons(QStringLiteral("[ ;]+"));
    const QStringList meant = EntryPatterns(entry, spacesOrSemicolons);
    const QStringList spaced = EntryPatterns(entry, spaces);
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters(meant);
    // On a save, Qt gives a typed name the extension of the entry's first
    // pattern as it reads it ("*.bmp;*.ico" gives "ico"); the first pattern
    // as meant gives it.
    if (dialog.acceptMode() != QFileDialog::AcceptSave || meant.isEmpty() || spaced.isEmpty()) return;
    const QString qtSuffix = QFileInfo(spaced.first()).suffix();
    const QString meantSuffix = QFileInfo(meant.first()).suffix();
    auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameBox || qtSuffix == meantSuffix || meantSuffix.contains(QLatin1Char('*'))) return;
    const QString typed = nameBox->text();
    if (typed.endsWith(QLatin1Char('.') + qtSuffix))
        nameBox->setText(typed.left(typed.size() - qtSuffix.size()) + meantSuffix);
}

// Qt's own file dialog rather than the desktop's: its list matches the
// patterns whatever the case of a file's extension, and it behaves the same
// on every desktop.
QString RunFileDialog(QString& folder, QFileDialog::AcceptMode mode, const QStringList& filters, int selected)
{
    NameOnlyIconProvider icons;  // outlives the dialog and its listing thread
    QFileDialog dialog(DialogParent());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    // A name typed in the open dialog need not exist: reading it reports that.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(filters);
    if (selected >= 0 && selected < filters.size()) dialog.selectNameFilter(filters[selected]);
    ListEntryAsMeant(dialog, dialog.selectedNameFilter());
    // Emitted once Qt has put the chosen entry's patterns in force.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& entry) { ListEntryAsMeant(dialog, entry); });
    dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    folder = QFileInfo(files.first()).absolutePath();
    return files.first();
}

// The program's messages break their lines themselves. Qt wraps a message
// wider than about 500 pixels wherever Japanese text allows, which is between
// any two characters, also inside a word or a date. So a message whose lines
// fit the screen keeps its lines as they are; only a longer one (a very long
// file name) is left to Qt's wrapping.
void KeepLinesAsWritten(QMessageBox& box, const QString& text)
{
    const QFontMetrics metrics(box.font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen = box.screen();
    const int room = screen ? screen->availableGeometry().width() - 160 : 800;
    if (widest > room) return;
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

}  // namespace

void QtDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    DialogParent());
    KeepLinesAsWritten(box, text);
    // Names and addresses in a message can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

Answer QtDialogs::AskYesNoCancel(const QString& text, const QString& caption, QPoint topLeft)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, DialogParent());
    QPushButton* yes = box.addButton(QCoreApplication::translate("QtDialogs", "はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QCoreApplication::translate("QtDialogs", "いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QCoreApplication::translate("QtDialogs", "キャンセル"), QMessageBox::RejectRole);
    KeepLinesAsWritten(box, text);
    box.setEscapeButton(cancel);
    box.move(topLeft);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

int QtDialogs::AskChoice(const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    DialogParent());
    QList<QPushButton*> pushed;
    for (const QString& label : buttons) pushed.append(box.addButton(label, QMessageBox::ActionRole));
    if (!pushed.isEmpty()) {
        box.setDefaultButton(pushed.back());
        box.setEscapeButton(pushed.back());
    }
    KeepLinesAsWritten(box, text);
    box.exec();
    return static_cast<int>(pushed.indexOf(static_cast<QPushButton*>(box.clickedButton())));
}

bool QtDialogs::AskYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    DialogParent());
    QPushButton* yes = box.addButton(Translated(QT_TRANSLATE_NOOP("QtDialogs", "はい(&Y)")), QMessageBox::YesRole);
    QPushButton* no = box.addButton(Translated(QT_TRANSLATE_NOOP("QtDialogs", "いいえ(&N)")), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    KeepLinesAsWritten(box, text);
    box.exec();
    return box.clickedButton() == yes;
}

QString QtDialogs::AskOpenFileName(const QString& filter)
{
    return RunFileDialog(folder, QFileDialog::AcceptOpen, {filter}, 0);
}

QString QtDialogs::AskOpenFileNameIn(const QStringList& filters, const QString& start)
{
    if (!start.isEmpty()) folder = start;
    return RunFileDialog(folder, QFileDialog::AcceptOpen, filters, 0);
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
