#pragma once
// The save window: writes a bank and the palette as CBB and GCB files, or all banks as a bitmap.

#include "Form.h"

#include <memory>

namespace Ui {
class TForm4;
}

class TForm4 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    Ui::TForm4& ui() { return *ui_; }

private:
    std::unique_ptr<Ui::TForm4> ui_;
};

extern TForm4* Form4;
