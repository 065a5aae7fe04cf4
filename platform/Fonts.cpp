#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <future>

namespace platform {

namespace {

// The font configuration while StartReadingFontConfiguration reads it.
std::future<void> pendingConfiguration;
// The installed families while a FontListLoader reads them.
std::future<QStringList> pendingFamilies;

const QStringList& InstalledFamilies()
{
    static const QStringList installed = pendingFamilies.valid() ? pendingFamilies.get() : QFontDatabase::families();
    return installed;
}

bool NamesOwnFamily(const QWidget& control)
{
    return control.font().resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved);
}

void SetMerging(QWidget& control, bool merging)
{
    QFont font = control.font();
    font.setStyleStrategy(merging ? QFont::PreferDefault : QFont::NoFontMerging);
    control.setFont(font);
}

}  // namespace

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("VL Gothic")});
}

void StartReadingFontConfiguration()
{
    // Qt's font list begins with FcInit, which then finds the configuration
    // loaded; the list waits for this read rather than starting a second.
    pendingConfiguration = std::async(std::launch::async, [] { FcInit(); });
}

// Reading the installed fonts loads the whole font configuration, the largest
// single cost of starting; nothing else the windows do before their first
// measuring of text needs it.
FontListLoader::FontListLoader()
{
    pendingFamilies = std::async(std::launch::async, [] {
        if (pendingConfiguration.valid()) pendingConfiguration.wait();
        return QFontDatabase::families();
    });
}

FontListLoader::~FontListLoader()
{
    if (pendingFamilies.valid()) pendingFamilies.wait();
}

bool IsInstalled(const QString& family)
{
    return InstalledFamilies().contains(family, Qt::CaseInsensitive);
}

QFont WithSubstitutes(const QFont& font)
{
    const QStringList named = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    // The windows ask for the same few fonts many times over.
    static QHash<QStringList, QStringList> withSubstitutes;
    auto it = withSubstitutes.constFind(named);
    if (it == withSubstitutes.constEnd()) {
        // The substitutes come before the designed name, which is not
        // installed: looking it up first costs a fallback search for every
        // font the windows use.
        QStringList families;
        for (const QString& family : named) {
            const QStringList candidates = QFont::substitutes(family) << family;
            for (const QString& name : candidates)
                if (!families.contains(name)) families.append(name);
        }
        it = withSubstitutes.insert(named, families);
    }
    QFont result = font;
    result.setFamilies(*it);
    // With merging on, Qt would search the fallback fonts for every font and
    // size as soon as it is loaded.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

void ApplyFontSubstitutes(QWidget& window)
{
    window.setFont(WithSubstitutes(window.font()));
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (NamesOwnFamily(*child)) child->setFont(WithSubstitutes(child->font()));
        if (qobject_cast<QLineEdit*>(child)) SetMerging(*child, true);
    }
}

void ConfirmFontSubstitutes(QWidget& window)
{
    const auto lacksSubstitute = [](const QWidget& control) {
        return (control.font().styleStrategy() & QFont::NoFontMerging) && !IsInstalled(control.font().families().value(0));
    };
    if (lacksSubstitute(window)) SetMerging(window, true);
    for (QWidget* child : window.findChildren<QWidget*>())
        if (NamesOwnFamily(*child) && lacksSubstitute(*child)) SetMerging(*child, true);
}

}  // namespace platform
