#pragma once
// The save window: writes a bank and the palette as CBB and GCB files, or all
// eight banks as a bitmap, and shows them as a preview.

#include "platform/Form.h"
#include "windows/BankFiles.h"

#include <QStringList>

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

    void FormPaint();
    void Button1Click();  // SAVE

    // The entries of the picture save dialog, in order.
    static QStringList PictureFilters();

protected:
    void formPaint() override { FormPaint(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void exportBitmap();
    void saveCbbAndGcb(BankFileKind kind, int bank);

    std::unique_ptr<Ui::TForm4> ui_;
};

extern TForm4* Form4;
