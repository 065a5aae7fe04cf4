#pragma once
// The bank copy window: two banks side by side at twice their size, the
// source pane (the main window's bank) on the left and the target pane on the
// right. A right drag in either pane copies the tiles under it into the
// window's own block; a left press pastes the block on the tile under the
// pointer, and every move with the left button held pastes it again.

#include "formats/BankSheet.h"
#include "platform/Form.h"

#include <QMargins>

#include <array>
#include <memory>

namespace Ui {
class BankCopyWindow;
}

namespace platform {
class ClickLabel;
class ImageControl;
}

class BankCopyWindow : public platform::Form {
    Q_OBJECT

public:
    explicit BankCopyWindow(QWidget* parent = nullptr);
    ~BankCopyWindow() override;

    Ui::BankCopyWindow& ui() { return *ui_; }
    // The window that EDIT returns to.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    void activated();
    // Shared by both panes; `sender` is the pane, x and y pane coordinates.
    void panePressed(QObject* sender, Qt::MouseButton button, int x, int y);
    void paneMoved(QObject* sender, int x, int y);
    void paneReleased(QObject* sender, Qt::MouseButton button, int x, int y);
    void sourceBankPressed(QObject* sender);   // source bank labels
    void targetBankPressed(QObject* sender);  // target bank labels
    void editClicked();                       // EDIT

    // Paints the pane's bank at twice its size with the tile grid over it.
    void PaintCopyPane(platform::ImageControl* pane);
    void HighlightSourceBank();
    void HighlightTargetBank();

protected:
    void formActivate() override { activated(); }
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void wireEvents();
    // 0 for the source pane, 1 for the target pane, -1 for anything else.
    int paneIndex(const QObject* sender) const;
    void showFrames(platform::ImageControl* pane, int x, int y);
    void fitOuterSize();

    std::unique_ptr<Ui::BankCopyWindow> ui_;
    QWidget* mainWindow_ = nullptr;
    QMargins fittedFrame_;  // the frame the window's size was last fitted to
    std::array<platform::ClickLabel*, formats::kBankCount> sourceLabels_{};  // sourceBank0 .. sourceBank7
    std::array<platform::ClickLabel*, formats::kBankCount> targetLabels_{};  // targetBank0 .. targetBank7
};

extern BankCopyWindow* bankCopyWindow;
