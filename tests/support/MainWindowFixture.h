#pragma once
// Builds the program's four windows in a temporary working directory, with a
// scripted dialog responder, and drives the main window with a real pointer.

#include "platform/Messages.h"
#include "platform/PointerDriver.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "StoreReset.h"
#include "app/ProgramWindows.h"
#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEditorStores();
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }

    void TearDown() override
    {
        pointer.reset();
        windows.reset();
        QDir::setCurrent(previousDir);
        ResetEditorStores();
    }

    // Writes a file into the working directory the program starts from.
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Creates the windows as the program does and shows the main window.
    void Start(HiddenWindows when = HiddenWindows::Now)
    {
        windows = std::make_unique<ProgramWindows>(when);
        form().move(100, 80);
        form().show();
        pointer = std::make_unique<platform::PointerDriver>(form());
    }

    MainWindow& form() { return *windows->main; }
    Ui::MainWindow& ui() { return windows->main->ui(); }

    // The colour the window shows at client position `at`.
    QRgb WindowPixel(QPoint at) { return form().canvas().pixel(at) & 0xFFFFFFu; }

    // A label's client position inside the main window, a little inside it.
    QPoint At(const QWidget* control, QPoint offset = {2, 2})
    {
        return control->mapTo(&form(), offset);
    }

    std::uint8_t& Pixel(int x, int y) { return CanvasPixel(editor.canvas, x, y); }

    QTemporaryDir dir;
    QString previousDir;
    platform::ScriptedResponder dialogs;
    platform::ResponderScope useScriptedDialogs{&dialogs};
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<platform::PointerDriver> pointer;
};
