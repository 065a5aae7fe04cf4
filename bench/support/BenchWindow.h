#pragma once
// The real main window for benchmarks: built once, in an empty folder, with
// random pixels in all eight banks and the preview timer stopped.

#include "app/ProgramWindows.h"
#include "app/MainWindow.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace bench {

inline MainWindow& MainWindow()
{
    static QTemporaryDir dir;
    static std::unique_ptr<ProgramWindows> windows = [] {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        auto made = std::make_unique<ProgramWindows>();
        QDir::setCurrent(previous);
        made->main->previewTimer.stop();
        std::mt19937 random(3);
        for (int y = 0; y < kBankAreaHeight; ++y)
            for (int x = 0; x < kBankAreaWidth; ++x)
                CanvasPixel(editor.canvas, x, y) = static_cast<std::uint8_t>(random());
        return made;
    }();
    return *windows->main;
}

}  // namespace bench
