#include "Unit3.h"

#include "FormSetup.h"
#include "ui_Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::TForm3>())
{
    SetUpForm(*this, *ui_, QSize(632, 453), FormBorder::Resizable);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
    canvas().fill(silver.color(QPalette::Window));
    connect(ui_->com1, &platform::ClickLabel::clicked, this, &TForm3::com1Click);
}

TForm3::~TForm3() = default;

// EDIT: back to the main window, at this window's place.
void TForm3::com1Click()
{
    hide();
    if (!mainWindow_) return;
    mainWindow_->move(pos());
    mainWindow_->show();
    mainWindow_->activateWindow();
}
