#include "Unit2.h"

#include "FormSetup.h"
#include "ui_Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : platform::Form(parent), ui_(std::make_unique<Ui::TForm2>())
{
    SetUpForm(*this, *ui_, QSize(632, 453), FormBorder::Tool);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

TForm2::~TForm2() = default;
