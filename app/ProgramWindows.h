#pragma once
// The four windows of the program, created in the order main, load, save,
// bank copy, and alive until the program ends.

#include <memory>

class QObject;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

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
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm3> form3;

private:
    std::unique_ptr<QObject> firstPaintWatch_;
};

// Makes the hidden windows of the live ProgramWindows now if they are not made
// yet; the main window calls it before it hands over to one of them.
void MakeHiddenWindowsNow();
