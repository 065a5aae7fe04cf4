#pragma once
// The four windows of the program, created in the order main, load, save,
// bank copy, and alive until the program ends.

#include <memory>

class QObject;
class MainWindow;
class LoadWindow;
class BankCopyWindow;
class SaveWindow;

// When the three windows that start hidden are made.
enum class HiddenWindows {
    Now,              // with the main window
    AfterFirstPaint,  // once the main window has shown itself, or when first asked for;
                      // the rest of the preview pictures is decoded then too
};

struct ProgramWindows {
    explicit ProgramWindows(HiddenWindows when = HiddenWindows::Now);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Makes the load, save and bank copy windows, in that order, if they are
    // not made yet.
    void makeHiddenWindows();

    // Destroyed in reverse order: the main window last.
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<LoadWindow> load;
    std::unique_ptr<SaveWindow> save;
    std::unique_ptr<BankCopyWindow> bankCopy;

private:
    std::unique_ptr<QObject> firstPaintWatch_;
};

// Makes the hidden windows of the live ProgramWindows now if they are not made
// yet; the main window calls it before it hands over to one of them.
void MakeHiddenWindowsNow();
