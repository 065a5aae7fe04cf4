#include "Fonts.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace platform {

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("VL Gothic")});
}

QFont WithSubstitutes(const QFont& font)
{
    const QStringList named = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    QStringList families;
    for (const QString& family : named) {
        if (!families.contains(family)) families.append(family);
        for (const QString& substitute : QFont::substitutes(family))
            if (!families.contains(substitute)) families.append(substitute);
    }
    QFont result = font;
    result.setFamilies(families);
    return result;
}

void ApplyFontSubstitutes(QWidget& window)
{
    window.setFont(WithSubstitutes(window.font()));
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->font().resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved)) child->setFont(WithSubstitutes(child->font()));
    }
}

}  // namespace platform
