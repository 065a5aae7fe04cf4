#pragma once
// Building a form from its definition: the form font, the generated controls,
// the client size and the border.

#include "Fonts.h"
#include "Form.h"

#include <QFont>

enum class FormBorder { Single, Tool, Resizable };

// The form font: "ＭＳ Ｐゴシック", 12 pixels high. Controls inherit it unless
// their definition gives their own.
QFont FormFont();

// Labels size themselves to their captions, as designed labels do: a caption
// wider in the substitute font than in the designed one is not cut off.
void GrowLabelsToFit(QWidget& form);

template <typename UiClass>
void SetUpForm(platform::Form& form, UiClass& ui, QSize client, FormBorder border)
{
    form.setFont(FormFont());
    ui.setupUi(&form);
    platform::ApplyFontSubstitutes(form);
    GrowLabelsToFit(form);
    if (border == FormBorder::Tool) form.setWindowFlag(Qt::Tool, true);
    form.setClientSize(client, border != FormBorder::Resizable);
}
