// The form fonts: designed names kept, installed substitutes used without
// merging, merging kept where text comes from outside or nothing substitutes.

#include "platform/Fonts.h"
#include "windows/FormSetup.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Without NoFontMerging, Qt may take a glyph the font lacks from another installed font; with the
// bit set it may not.
bool Merges(const QWidget& control)
{
    return !(control.font().styleStrategy() & QFont::NoFontMerging);
}

// Ignores case. The expected name is read as Latin-1, so the Japanese family names are checked
// with contains() instead.
bool SameFamily(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The label gets a family of its own, so it does not simply inherit the form's; the form owns and
// deletes it.
QLabel* LabelNaming(QWidget& form, const QString& family)
{
    auto* label = new QLabel(QStringLiteral("画面イメージ"), &form);
    QFont font;
    font.setFamilies({family});
    label->setFont(font);
    return label;
}

TEST(FormFonts, InstalledSubstitutesStandInWithoutMergingAndTheRestMerge)
{
    // Without this font the expectations on the substitutes below could not hold, so the test
    // stops here.
    ASSERT_TRUE(platform::IsInstalled(QStringLiteral("IPAGothic")));
    QWidget form;
    form.setFont(platform::WithSubstitutes(FormFont()));
    QLabel* fixed = LabelNaming(form, QStringLiteral("ＭＳ ゴシック"));
    QLabel* unknown = LabelNaming(form, QStringLiteral("No Such Family Pixoria"));
    auto* plain = new QLabel(QStringLiteral("印刷"), &form);
    auto* field = new QLineEdit(&form);
    // Both calls get only the form, so the children have to exist by now.
    platform::ApplyFontSubstitutes(form);
    platform::ConfirmFontSubstitutes(form);

    // The substitute leads the family list, while the designed name stays in it.
    EXPECT_TRUE(SameFamily(form.font().families().value(0), "IPAPGothic"));
    EXPECT_TRUE(form.font().families().contains(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_TRUE(SameFamily(fixed->font().families().value(0), "IPAGothic"));
    EXPECT_TRUE(fixed->font().families().contains(QStringLiteral("ＭＳ ゴシック")));
    EXPECT_FALSE(Merges(form));
    EXPECT_FALSE(Merges(*plain));
    EXPECT_FALSE(Merges(*fixed));
    // A line edit holds typed text, so it merges even though its form does not.
    EXPECT_TRUE(Merges(*field));
    EXPECT_TRUE(Merges(*unknown));
    // The stand-ins draw the captions in the IPA fonts themselves.
    EXPECT_TRUE(SameFamily(QFontInfo(plain->font()).family(), "IPAPGothic"));
    EXPECT_TRUE(SameFamily(QFontInfo(fixed->font()).family(), "IPAGothic"));
}

TEST(FormFonts, AFormWithoutInstalledSubstituteMergesOtherFonts)
{
    QWidget form;
    QFont designed(QStringLiteral("No Such Family Pixoria"));
    form.setFont(platform::WithSubstitutes(designed));
    auto* caption = new QLabel(QStringLiteral("画面イメージを印刷しました。"), &form);
    platform::ApplyFontSubstitutes(form);
    platform::ConfirmFontSubstitutes(form);
    EXPECT_TRUE(Merges(form));
    EXPECT_TRUE(Merges(*caption));
    // Every character of the caption has a glyph from some installed font.
    const QFontMetrics metrics(caption->font());
    // inFontUcs4 takes a whole code point; one QChar is enough because no character of this
    // caption needs a surrogate pair.
    for (const QChar c : caption->text()) EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << int{c.unicode()};
}

}  // namespace
