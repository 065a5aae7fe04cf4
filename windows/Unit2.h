#pragma once
// The load window: reads CBB and GCB files into a bank and the palette.

#include "Form.h"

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

private:
    std::unique_ptr<Ui::TForm2> ui_;
};

extern TForm2* Form2;
