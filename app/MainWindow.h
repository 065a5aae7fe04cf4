#pragma once
// The main window: the panes, the palette column, the tool and command labels,
// and the hand-over to the load, save and bank copy windows.

#include "platform/Form.h"

#include <QTimer>

#include <memory>

namespace Ui {
class MainWindow;
}

// The version suffix that construction appends to the caption.
inline constexpr const char* kVersionSuffix = "   Version 0.14  [ Mar 31 2000 ]";

// The setting that keeps extended mode on or off between runs (Ctrl+Shift+E).
inline constexpr const char* kExtendedModeSetting = "extendedMode";

class MainWindow : public platform::Form {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow& ui() { return *ui_; }
    // True when construction could not set the editor up and the program ends.
    bool startupFailed() const { return startupFailed_; }

    QTimer blinkTimer;  // colour blink
    QTimer previewTimer;  // preview frames

    // Extended mode on or off (Ctrl+Shift+E, the setting, --extended).
    void setExtendedMode(bool on);

    void activated();
    void paintWindow();
    void tearDown();
    void pointerPressed(Qt::MouseButton button, int x, int y);
    void pointerMoved(int x, int y);
    void pointerReleased(Qt::MouseButton button, int x, int y);

    void loadClicked();   // LOAD
    void saveClicked();  // SAVE
    void copyClicked();     // COPY
    void supportClicked();     // support link
    void undoClicked();  // UNDO
    void printClicked();   // PRINT

    void bankLabelPressed(QObject* sender);     // BANK0 .. BANK7
    void zoomLabelPressed(QObject* sender);   // zoom ×１ ×２ ×４
    void overviewGridToggled();                  // LINE On/Off over the overview pane
    void zoomGridToggled();                  // LINE On/Off over the zoom pane
    void toolLabelPressed(QObject* sender);     // DOT .. SHIFT
    void paletteBlockPressed(QObject* sender);   // palette blocks 0 .. F
    void paletteStripPressed(Qt::MouseButton button, int y);  // palette strip
    void sliderChanged(QObject* sender);    // R, G, B sliders
    void blinkTick();                       // blink of a colour picked with the right button
    void previewTick();                       // the preview animation
    void panelEndClicked();                      // END of the FLIP and SHIFT panels
    void shiftClicked(QObject* sender);       // SHIFT by one pixel, each direction
    void flipLeftRight();                      // FLIP left-right
    void flipTopBottom();                      // FLIP top-bottom

protected:
    void formPaint() override { paintWindow(); }
    void formActivate() override { activated(); }
    void formMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) override;
    void formMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) override;
    void formMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) override;
    // With unsaved work the user is asked first; No keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // Files dropped from a file manager are opened (OpenFiles).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void wireEvents();
    void addShortcuts();
    void fillMainWindowParts();
    void loadSampleFiles();
    void fitCaptions();
    void handOverTo(platform::Form* other);
    void requestEnd();
    void closeByKey();
    void openTilesByKey();
    void openMap();
    void writeBackByKey();
    void toggleExtendedMode();
    void previousBankRow();
    void nextBankRow();

    std::unique_ptr<Ui::MainWindow> ui_;
    bool startupFailed_ = false;
};

// The bank a file dropped at client point `at` goes to: the bank of a BANK
// label under it, else the current bank (which the overview pane shows).
int DropBank(const QPoint& at);

// The question before closing with unsaved work, naming what is unsaved
// ("BANK0, BANK3, MAP とパレット"); empty when nothing is unsaved.
QString UnsavedWorkQuestion();

// The support page address: the setting "supportUrl", or our default.
QString SupportPageAddress();
// Whether the shell may be asked to open `address`: only http and https.
bool IsOpenableSupportAddress(const QString& address);
