#pragma once
// The four windows of the program, created in the order main, load, save,
// bank copy, and alive until the program ends.

#include <memory>

class TForm1;
class TForm2;
class TForm3;
class TForm4;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Destroyed in reverse order: the main window last.
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm3> form3;
};
