#pragma once
// The controls of the main window that the pane, palette and editing routines
// draw on or colour. The main window fills this in when it is built; the
// routines act on it as on "the main window".

#include "formats/BankSheet.h"

#include <array>

class QLabel;
class QSlider;
class QTimer;
class QWidget;

namespace platform {
class ClickLabel;
class Form;
class ImageControl;
}

struct MainWindowParts {
    platform::Form* form = nullptr;
    platform::ImageControl* Image1 = nullptr;    // place of the zoom pane
    platform::ImageControl* Image2 = nullptr;    // place of the overview pane
    platform::ImageControl* Image3 = nullptr;    // palette strip
    platform::ImageControl* tempLeft = nullptr;  // off-screen overview pane
    platform::ImageControl* tempRight = nullptr; // off-screen zoom pane
    std::array<platform::ClickLabel*, 3> zoomLabels{};     // Label40, Label39, Label38
    std::array<platform::ClickLabel*, 9> toolLabels{};     // tool1 .. tool9
    std::array<platform::ClickLabel*, 4> commandLabels{};  // com1, com2, com3, com4
    std::array<platform::ClickLabel*, formats::kBankCount> bankLabels{};     // bank0 .. bank7
    std::array<platform::ClickLabel*, 16> blockLabels{};   // Label11 .. Label26
    std::array<QSlider*, 3> trackBars{};                   // red, green, blue
    std::array<QLabel*, 3> trackReadouts{};                // rval, gval, bval
    QLabel* posx = nullptr;
    QLabel* posy = nullptr;
    QLabel* palno = nullptr;
    QTimer* Timer1 = nullptr;
    QWidget* Panel1 = nullptr;  // SHIFT buttons
    QWidget* Panel2 = nullptr;  // FLIP buttons
};

extern MainWindowParts mainWindowParts;
