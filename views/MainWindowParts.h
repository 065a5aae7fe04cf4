#pragma once
// The controls of the main window that the pane, palette and editing routines
// draw on or colour. The main window fills this in when it is built; the
// routines act on it as on "the main window".

#include "formats/BankSheet.h"
#include "work/EditorState.h"

#include <array>

class QLabel;
class QPushButton;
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
    platform::ImageControl* zoomPane = nullptr;    // place of the zoom pane
    platform::ImageControl* overviewPane = nullptr;    // place of the overview pane
    platform::ImageControl* paletteStrip = nullptr;    // palette strip
    platform::ImageControl* overviewBuffer = nullptr;  // off-screen overview pane
    platform::ImageControl* zoomBuffer = nullptr; // off-screen zoom pane
    std::array<platform::ClickLabel*, 3> zoomLabels{};     // zoom1Label, zoom2Label, zoom4Label
    std::array<platform::ClickLabel*, kToolCount> toolLabels{};  // the labels of the tool table's rows
    std::array<platform::ClickLabel*, 4> commandLabels{};  // editLabel, animeLabel, copyLabel, mapLabel
    std::array<platform::ClickLabel*, formats::kBankCount> bankLabels{};     // bankLabel0 .. bankLabel7
    std::array<platform::ClickLabel*, 16> blockLabels{};   // paletteBlock0 .. paletteBlockF
    std::array<QSlider*, 3> trackBars{};                   // red, green, blue
    std::array<QLabel*, 3> trackReadouts{};                // redValue, greenValue, blueValue
    QLabel* pointerX = nullptr;
    QLabel* pointerY = nullptr;
    QLabel* pixelValue = nullptr;
    QTimer* blinkTimer = nullptr;
    QWidget* shiftPanel = nullptr;  // SHIFT buttons
    QWidget* flipPanel = nullptr;  // FLIP buttons
    // The panels of extended mode, built beside the form (app/ExtendedPanels).
    QWidget* rotatePanel = nullptr;
    std::array<QPushButton*, 2> quarterTurnButtons{};  // left, right
    QLabel* turnHint = nullptr;                        // why quarter turns are off
    QWidget* palettePanel = nullptr;
    std::array<QPushButton*, 2> recolourButtons{};     // replace, swap
    std::array<QLabel*, 2> paletteChoiceReadouts{};    // A, B: the entry in hex
    std::array<QLabel*, 2> paletteChoiceSwatches{};    // A, B: the entry's colour
    QLabel* bankRowLabel = nullptr;                    // the current bank's palette row
};

extern MainWindowParts mainWindowParts;
