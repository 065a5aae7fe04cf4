#pragma once
// Building a form from its definition: the form font, the generated controls,
// the client size and the border.

#include "platform/Fonts.h"
#include "platform/Form.h"

#include <QFont>

enum class FormBorder { Single, Tool, Resizable };

// The form font: "ＭＳ Ｐゴシック", 12 pixels high. Controls inherit it unless
// their definition gives their own.
QFont FormFont();

// Labels size themselves to their captions, as designed labels do: a caption
// wider in the substitute font than in the designed one is not cut off. The
// fonts are confirmed first (platform::ConfirmFontSubstitutes).
void GrowLabelsToFit(QWidget& form);

// The same for a window that starts hidden, done when the window is first
// polished (shown, grabbed or rendered): measuring captions loads every font
// and size the window uses, which a window nobody opens need not pay for at
// start-up. Each label is measured with the caption and width it has now; a
// label the program resizes or renames before then keeps what it was given.
void GrowLabelsToFitWhenPolished(QWidget& form);

enum class LabelFit {
    WhenPolished,
    ByForm,  // the form calls GrowLabelsToFit itself, once its other work is done
};

template <typename UiClass>
void SetUpForm(platform::Form& form, UiClass& ui, QSize client, FormBorder border, LabelFit fit)
{
    // The substitutes go in before the controls are made: a control that
    // measures its caption as it is made (a group box) then loads the
    // installed font rather than looking for the designed one.
    form.setFont(platform::WithSubstitutes(FormFont()));
    ui.setupUi(&form);
    platform::ApplyFontSubstitutes(form);
    if (fit == LabelFit::WhenPolished) GrowLabelsToFitWhenPolished(form);
    if (border == FormBorder::Tool) form.setWindowFlag(Qt::Tool, true);
    form.setClientSize(client, border != FormBorder::Resizable);
}
