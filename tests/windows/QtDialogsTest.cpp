// The program's own file dialogs, run for real on the offscreen platform.

#include "FileTraps.h"
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
