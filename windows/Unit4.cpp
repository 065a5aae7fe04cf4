/*
 * Sets up the form and lets BitBtn1 close it.
 */
#include "Unit4.h"

#include "FormSetup.h"
#include "ui_Unit4.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::TForm4>())
{
    SetUpForm(*this, *ui_, QSize(624, 453), FormBorder::Tool);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here, where Ui::TForm4 is complete, as unique_ptr's deletion needs.
TForm4::~TForm4() = default;
