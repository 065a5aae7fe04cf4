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
    // An installed substitute comes before the designed name, which is not
    // installed: looking the designed name up first costs a fallback search
    // for every font the windows use.
    QStringList families;
    for (const QString& family : named) {
        for (const QString& substitute : QFont::substitutes(family))
            if (!families.contains(substitute)) families.append(substitute);
        if (!families.contains(family)) families.append(family);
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
