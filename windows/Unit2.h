#pragma once
// The load window: reads CBB and GCB files into a bank and the palette, and
// shows all eight banks as a preview.

#include "platform/Form.h"

#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    Ui::TForm2& ui() { return *ui_; }

    void FormPaint();
    void RadioGroup1Click();  // FileType
    void Button1Click();      // ＬＯＡＤ!!!

protected:
    void formPaint() override { FormPaint(); }
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> ui_;
};

extern TForm2* Form2;
