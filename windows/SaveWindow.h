#pragma once
// The save window: writes a bank and the palette as CBB and GCB files, or all
// eight banks as a bitmap, and shows them as a preview.

#include "platform/Form.h"
#include "windows/BankFiles.h"

#include <QStringList>

#include <memory>

namespace Ui {
class SaveWindow;
}

class SaveWindow : public platform::Form {
    Q_OBJECT

public:
    explicit SaveWindow(QWidget* parent = nullptr);
    ~SaveWindow() override;

    Ui::SaveWindow& ui() { return *ui_; }

    void paintWindow();
    void saveClicked();  // SAVE

    // The entries of the picture save dialog, in order.
    static QStringList PictureFilters();

protected:
    void formPaint() override { paintWindow(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void exportBitmap();
    void saveCbbAndGcb(BankFileKind kind, int bank);

    std::unique_ptr<Ui::SaveWindow> ui_;
};

extern SaveWindow* saveWindow;
