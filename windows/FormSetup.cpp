#include "FormSetup.h"

#include <QLabel>

QFont FormFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

void GrowLabelsToFit(QWidget& form)
{
    for (QLabel* label : form.findChildren<QLabel*>()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (needed > label->width()) label->resize(needed, label->height());
    }
}
