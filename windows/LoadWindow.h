#pragma once
// The load window: reads CBB and GCB files into a bank and the palette, and
// shows all eight banks as a preview.

#include "platform/Form.h"

#include <memory>

namespace Ui {
class LoadWindow;
}

class LoadWindow : public platform::Form {
    Q_OBJECT

public:
    explicit LoadWindow(QWidget* parent = nullptr);
    ~LoadWindow() override;

    Ui::LoadWindow& ui() { return *ui_; }

    void paintWindow();
    void fileKindChosen();  // FileType
    void loadClicked();      // ＬＯＡＤ!!!

protected:
    void formPaint() override { paintWindow(); }
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::LoadWindow> ui_;
};

extern LoadWindow* loadWindow;
