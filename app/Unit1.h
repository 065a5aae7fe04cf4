#pragma once
// The main window: the panes, the palette column, the tool and command labels,
// and the hand-over to the load, save and bank copy windows.

#include "platform/Form.h"

#include <QTimer>

#include <memory>

namespace Ui {
class TForm1;
}

// The version suffix that construction appends to the caption.
inline constexpr const char* kVersionSuffix = "   Version 0.14  [ Mar 31 2000 ]";

class TForm1 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1& ui() { return *ui_; }
    // True when construction could not set the editor up and the program ends.
    bool startupFailed() const { return startupFailed_; }

    QTimer Timer1;  // colour blink
    QTimer Timer2;  // preview frames

    void FormActivate();
    void FormPaint();
    void FormDestroy();
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void FormMouseMove(int x, int y);
    void FormMouseUp(Qt::MouseButton button, int x, int y);

    void Label9Click();   // LOAD
    void Label10Click();  // SAVE
    void com3Click();     // COPY
    void GoHPClick();     // support link
    void Label29Click();  // UNDO
    void Label1Click();   // PRINT

    void bank0MouseDown(QObject* sender);     // BANK0 .. BANK7
    void Label40MouseDown(QObject* sender);   // zoom ×１ ×２ ×４
    void Label28MouseDown();                  // LINE On/Off over the overview pane
    void Label41MouseDown();                  // LINE On/Off over the zoom pane
    void tool1MouseDown(QObject* sender);     // DOT .. SHIFT
    void Label11MouseDown(QObject* sender);   // palette blocks 0 .. F
    void Image3MouseDown(Qt::MouseButton button, int y);  // palette strip
    void TrackBar1Change(QObject* sender);    // R, G, B sliders
    void Timer1Timer();                       // blink of a colour picked with the right button
    void Timer2Timer();                       // the preview animation
    void Button1Click();                      // END of the FLIP and SHIFT panels
    void Button2Click(QObject* sender);       // SHIFT by one pixel, each direction
    void Button7Click();                      // FLIP left-right
    void Button9Click();                      // FLIP top-bottom

protected:
    void formPaint() override { FormPaint(); }
    void formActivate() override { FormActivate(); }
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
    void writeBackByKey();

    std::unique_ptr<Ui::TForm1> ui_;
    bool startupFailed_ = false;
};

// The bank a file dropped at client point `at` goes to: the bank of a BANK
// label under it, else the current bank (which the overview pane shows).
int DropBank(const QPoint& at);

// The question before closing with unsaved work, naming what is unsaved
// ("BANK0, BANK3 とパレット"); empty when nothing is unsaved.
QString UnsavedWorkQuestion();

// The support page address: the setting "supportUrl", or our default.
QString SupportPageAddress();
// Whether the shell may be asked to open `address`: only http and https.
bool IsOpenableSupportAddress(const QString& address);
