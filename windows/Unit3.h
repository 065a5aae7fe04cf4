#pragma once
// The bank copy window: copies tile-aligned blocks from bank to bank.

#include "Form.h"

#include <memory>

namespace Ui {
class TForm3;
}

class TForm3 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    Ui::TForm3& ui() { return *ui_; }
    // The window that EDIT returns to.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    void com1Click();

private:
    std::unique_ptr<Ui::TForm3> ui_;
    QWidget* mainWindow_ = nullptr;
};

extern TForm3* Form3;
