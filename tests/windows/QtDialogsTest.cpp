// The program's own file dialogs, run for real on the offscreen platform.

#include "FileTraps.h"
#include "Printers.h"
#include "platform/QtDialogs.h"
#include "translations/Language.h"
#include "windows/SaveWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <unistd.h>

namespace {

// What the dialog in front lists in its folder, once it has read it.
QStringList ListedFiles(QFileDialog& dialog)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return {};
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    // The model reads the folder in the background.
    if (!QTest::qWaitFor([&] { return model->rowCount(folder) > 0; }, 5000)) return {};
    QTest::qWait(200);
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex index = model->index(row, 0, folder);
        if (model->flags(index).testFlag(Qt::ItemIsEnabled)) names.append(model->fileName(index));
    }
    names.sort();
    return names;
}

TEST(QtDialogs, FileDialogsListTheirPatternWhateverTheCase)
{
    QTemporaryDir dir;
    for (const char* name : {"hero.CBB", "lower.cbb", "mixed.Cbb", "pal.GCB", "notes.txt", "hero.CBB.old", "pic.BMP"})
        ASSERT_TRUE(WriteWholeFile(dir.filePath(QString::fromUtf8(name)), "x"));
    platform::QtDialogs dialogs;
    dialogs.folder = dir.path();

    QStringList listed;
    QString filterShown;
    // Answers the file dialog once it shows and has listed its folder: the
    // dialog's model reads the folder in a thread of its own, which takes
    // longer on a busy machine.
    int waits = 0;
    std::function<void(QString)> answer = [&](const QString& typed) {
        QTimer::singleShot(50, qApp, [&, typed] {
            QFileDialog* dialog = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && qobject_cast<QFileDialog*>(window)) dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog) return answer(typed);
            listed = ListedFiles(*dialog);
            if (listed.isEmpty() && ++waits < 100) return answer(typed);
            waits = 0;
            filterShown = dialog->selectedNameFilter();
            // As the user types it into the name box.
            if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nameBox->setText(typed);
            static_cast<QDialog*>(dialog)->accept();
        });
    };

    // The open dialog takes a name that does not exist: reading reports it.
    answer(QStringLiteral("new-name"));
    EXPECT_EQ(dialogs.AskOpenFileName(QStringLiteral("*.CBB")), dir.filePath(QStringLiteral("new-name")));
    EXPECT_EQ(listed, (QStringList{"hero.CBB", "lower.cbb", "mixed.Cbb"}));

    answer(QStringLiteral("pal"));
    EXPECT_EQ(dialogs.AskSaveFileName(QStringLiteral("*.GCB")), dir.filePath(QStringLiteral("pal")));
    EXPECT_EQ(listed, QStringList{"pal.GCB"});

    const QStringList pictures{QStringLiteral("all (*.bmp;*.ico)"), QStringLiteral("bitmap (*.bmp)")};
    answer(QStringLiteral("picture"));
    EXPECT_EQ(dialogs.AskSavePictureFileName(pictures, 1), dir.filePath(QStringLiteral("picture")));
    EXPECT_EQ(filterShown, pictures[1]);
    EXPECT_EQ(listed, QStringList{"pic.BMP"});
}

// The window of kind T in front, once it shows.
template <typename T>
T* Showing()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible()) return found;
    return nullptr;
}

// Runs `act` on the file dialog once it shows; `act` ends the dialog.
void OnFileDialog(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(50, qApp, [act] {
        if (QFileDialog* dialog = Showing<QFileDialog>()) return act(*dialog);
        OnFileDialog(act);
    });
}

// A question or a message with no window active, as after a drop from
// another program, stands over the program's shown window.
TEST(QtDialogs, WithNoActiveWindowDialogsStandOverTheShownOne)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    // Another program's window takes the focus (a window of no widget).
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    platform::QtDialogs dialogs;
    const QWidget* over = nullptr;
    std::function<void()> answer = [&] {
        QMessageBox* box = Showing<QMessageBox>();
        if (!box) return QTimer::singleShot(50, qApp, answer);
        over = box->parentWidget();
        box->buttons().last()->click();
    };
    QTimer::singleShot(50, qApp, answer);
    dialogs.AskYesNo(QStringLiteral("?"));
    EXPECT_EQ(over, &window);
}

// Every entry of the picture dialog lists what its text names, chosen at the
// start or by the user, and the texts stay as they are.
TEST(QtDialogs, EveryPictureFilterEntryListsWhatItNames)
{
    QTemporaryDir dir;
    for (const char* name : {"a.bmp", "b.ico", "c.emf", "d.wmf", "E.BMP", "f.Wmf", "notes.txt", "pic.png", "x.bmp.old"})
        ASSERT_TRUE(WriteWholeFile(dir.filePath(QString::fromUtf8(name)), "x"));
    const QStringList entries = SaveWindow::PictureFilters();
    const std::vector<QStringList> wanted{
        {"E.BMP", "a.bmp", "b.ico", "c.emf", "d.wmf", "f.Wmf"},
        {"E.BMP", "a.bmp"},
        {"b.ico"},
        {"c.emf"},
        {"d.wmf", "f.Wmf"},
    };
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(wanted.size()));
    platform::QtDialogs dialogs;
    dialogs.folder = dir.path();

    QStringList shown;
    std::vector<QStringList> listed;
    QString typedAfterRoundTrip;
    OnFileDialog([&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!types || !nameBox) return dialog.reject();
        nameBox->setText(QStringLiteral("hero.bmp"));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (i > 0) QTest::keyClick(types, Qt::Key_Down);  // the next entry, as the user picks it
            shown.append(dialog.selectedNameFilter());
            listed.push_back(ListedFiles(dialog));
        }
        // Back to the first entry: a typed name takes the extension of its
        // first pattern, as with every other entry.
        for (qsizetype i = 1; i < entries.size(); ++i) QTest::keyClick(types, Qt::Key_Up);
        typedAfterRoundTrip = nameBox->text();
        dialog.reject();
    });
    EXPECT_EQ(dialogs.AskSavePictureFileName(entries, 0), QString());
    EXPECT_EQ(shown, entries);
    ASSERT_EQ(listed.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(listed[i], wanted[i]) << entries[int(i)].toStdString();
    EXPECT_EQ(typedAfterRoundTrip, QStringLiteral("hero.bmp"));
}

// Qt's own texts of the file dialog and of its replace question: Japanese
// from Qt's translation unless English is asked for.
TEST(QtDialogs, QtTextsFollowTheProgramsLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("hero.CBB")), "x"));
    const struct {
        bool english;
        QStringList texts;  // title, buttons, the labels "Look in", "File name", "Files of type"
        QString question;
        QStringList answers;
    } cases[] = {
        {false,
         {"名前を付けて保存", "保存(&S)", "キャンセル", "アドレス:", "ファイル名(&N):", "ファイルの種類:"},
         "hero.CBB は既に存在します。\n置き換えますか?",
         {"はい(&Y)", "いいえ(&N)"}},
        {true,
         {"Save As", "&Save", "Cancel", "Look in:", "File &name:", "Files of type:"},
         "hero.CBB already exists.\nDo you want to replace it?",
         {"&Yes", "&No"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english ? "English" : "Japanese");
        ASSERT_TRUE(UseEnglishTexts(c.english));
        platform::QtDialogs dialogs;
        dialogs.folder = dir.path();
        QStringList texts;
        QString question;
        QStringList answers;
        OnFileDialog([&](QFileDialog& dialog) {
            texts.append(dialog.windowTitle());
            if (auto* box = dialog.findChild<QDialogButtonBox*>())
                for (QAbstractButton* button : box->buttons()) texts.append(button->text());
            for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(label))) texts.append(found->text());
            // The replace question, answered No: the dialog stays.
            QTimer::singleShot(50, qApp, [&] {
                QMessageBox* box = Showing<QMessageBox>();
                if (!box) return;
                question = box->text();
                for (QAbstractButton* button : box->buttons()) answers.append(button->text());
                box->button(QMessageBox::No)->click();
            });
            if (auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameBox->setText(QStringLiteral("hero.CBB"));
            static_cast<QDialog&>(dialog).accept();
            dialog.reject();
        });
        EXPECT_EQ(dialogs.AskSaveFileName(QStringLiteral("*.CBB")), QString());
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(question, c.question);
        EXPECT_EQ(answers, c.answers);
    }
    UseEnglishTexts(false);
}

// A listing never reads a file: folders that hold files whose reads never end
// (FIFOs without a writer; /proc/kmsg, readable as root) list at once, the
// dialog answers input meanwhile, and it closes.
TEST(QtDialogs, FoldersWithEndlessFilesListAtOnce)
{
    QTemporaryDir dir;
    for (const char* name : {"pipe", "pipe.CBB", "pipe.bmp", "pipe.txt"})
        ASSERT_TRUE(MakeFifo(dir.filePath(QString::fromUtf8(name))));
    ASSERT_TRUE(WriteWholeFile(dir.filePath(QStringLiteral("hero.CBB")), "x"));
    const struct {
        QString folder;
        QStringList mustList;
    } cases[] = {
        {dir.path(), {"hero.CBB"}},
        {QStringLiteral("/proc"), {"kmsg", "self", "version"}},
    };
    if (::geteuid() != 0) std::cout << "not root: /proc/kmsg cannot be opened and blocks nothing\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        platform::QtDialogs dialogs;
        dialogs.folder = c.folder;
        QStringList listed;
        QString typed;
        QElapsedTimer clock;
        qint64 listedAfter = -1;
        OnFileDialog([&](QFileDialog& dialog) {
            auto* model = dialog.findChild<QFileSystemModel*>();
            const bool complete = QTest::qWaitFor(
                [&] {
                    listed.clear();
                    const QModelIndex folder = model->index(dialog.directory().absolutePath());
                    for (int row = 0; row < model->rowCount(folder); ++row)
                        listed.append(model->fileName(model->index(row, 0, folder)));
                    for (const QString& name : c.mustList)
                        if (!listed.contains(name)) return false;
                    return true;
                },
                10000);
            listedAfter = clock.elapsed();
            EXPECT_TRUE(complete);
            auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QTest::keyClicks(nameBox, QStringLiteral("ok"));
            typed = nameBox->text();
            dialog.reject();
        });
        clock.start();
        EXPECT_EQ(dialogs.AskOpenFileName(QStringLiteral("*")), QString());
        const qint64 closedAfter = clock.elapsed();
        for (const QString& name : c.mustList) EXPECT_TRUE(listed.contains(name)) << name.toStdString();
        EXPECT_EQ(typed, QStringLiteral("ok"));
        // A blocked read never ends; the bound leaves room for a busy machine.
        EXPECT_LT(listedAfter, 3000);
        EXPECT_LT(closedAfter, 3000);
    }
}

}  // namespace
