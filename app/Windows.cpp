/*
 * Builds the four windows and publishes three of them through raw pointers, set only once all four
 * exist.
 */
#include "Windows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

ProgramWindows::ProgramWindows()
    : form1(std::make_unique<TForm1>()),
      form2(std::make_unique<TForm2>()),
      form4(std::make_unique<TForm4>()),
      form3(std::make_unique<TForm3>())
{
    Form2 = form2.get();
    Form4 = form4.get();
    Form3 = form3.get();
    Form3->setMainWindow(form1.get());
}

ProgramWindows::~ProgramWindows()
{
    // This body runs before the members are destroyed, so none of these pointers outlives its
    // window.
    Form3 = nullptr;
    Form4 = nullptr;
    Form2 = nullptr;
}
