/*
 * Checks that the interface switches between its Japanese and English texts as asked and that the
 * English translation is complete. Some tests call the decision functions directly, one builds the
 * windows in both languages and compares them text by text, and the last two need no window: they
 * scan the translation file and the program's sources, found through paths given as macros.
 * Settings path, PIXORIA_LANG, default locale and active texts are process-wide, so the
 * Translation fixture sets or resets them around each test. The window tests choose the language
 * before calling Start().
 */
#include "translations/Language.h"
#include "MainWindowFixture.h"
#include "windows/LoadWindow.h"
#include "windows/BankCopyWindow.h"
#include "windows/SaveWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamReader>

namespace {

// Kana, CJK punctuation and ideographs, full-width forms: what marks a text as Japanese.
bool HasJapanese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One character is enough: "×４" counts through its full-width digit U+FF14, though ×
        // itself (U+00D7) lies outside the ranges. The test sees UTF-16 units, so ideographs
        // beyond U+FFFF, stored as surrogates, do not count.
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
    }
    return false;
}

struct Text {
    QString where;
    QString text;
    QRect geometry;
    int advance = 0;  // the text's width in its font
};

// Every text a window shows: its caption and those of its labels, buttons and group boxes.
std::vector<Text> TextsOf(QWidget& window)
{
    // The caption has no control of its own. Its null rectangle makes the geometry comparisons
    // hold trivially and skips the width check.
    std::vector<Text> texts{{window.objectName() + QStringLiteral(" caption"), window.windowTitle(), {}, 0}};
    // The search is recursive and follows the object tree, so two windows built the same way give
    // lists that can be compared index by index.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child)) text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(child)) text = group->title();
        else continue;
        // Ampersands mark a shortcut letter and take no width of their own, so "&Load" is measured
        // as "Load".
        texts.push_back({window.objectName() + QLatin1Char('.') + child->objectName(), text, child->geometry(),
                         child->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')))});
    }
    return texts;
}

class Translation : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(config.isValid());
        // Must come before the tests create a QSettings, because objects that already exist keep
        // their old path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Pixoria"));
        // An inherited value would win over the setting a test stores.
        qunsetenv("PIXORIA_LANG");
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        UseEnglishTexts(false);
        qunsetenv("PIXORIA_LANG");
        QLocale::setDefault(QLocale::c());
    }

    // The order is fixed because the comparison of both languages pairs the windows by index. The
    // pointers are borrowed from `windows` and dangle once it is reset.
    std::vector<QWidget*> Windows()
    {
        return {windows->main.get(), windows->load.get(), windows->save.get(), windows->bankCopy.get()};
    }

    QTemporaryDir config;
};

TEST(LanguageRequest, OnlyAnExplicitEnglishCounts)
{
    // Case and surrounding blanks are ignored, but the whole word has to match: "en_US" is not a
    // request. A value other than English in the environment still overrides the setting.
    const struct {
        const char* environment;
        const char* setting;
        bool english;
    } cases[] = {
        {"", "", false},      {"en", "", true},    {"", "en", true},  {"EN", "", true},
        {"ja", "en", false},  // the environment wins over the setting
        {"en", "ja", true},   {"", "en_US", false}, {"de", "", false}, {" en ", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestsEnglish(QString::fromLatin1(c.environment), QString::fromLatin1(c.setting)), c.english)
            << "'" << c.environment << "' '" << c.setting << "'";
}

TEST_F(Translation, WithoutARequestTheTextsStayJapaneseWhateverTheLocale)
{
    // Both the environment's and Qt's own idea of the locale are English here, so a choice that
    // followed either would show.
    qputenv("LANG", "en_US.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_FALSE(EnglishRequested());
    ASSERT_TRUE(UseEnglishTexts(EnglishRequested()));
    Start();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Pixoria for Windows   フリーソフト   Version 0.14  [ Mar 31 2000 ]"));
    EXPECT_TRUE(ui().supportLabel->text().startsWith(QStringLiteral("サポート ")));
    EXPECT_EQ(ui().zoom4Label->text(), QStringLiteral("×４"));
}

TEST_F(Translation, TheSettingAndTheEnvironmentAskForEnglish)
{
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("en"));
    EXPECT_TRUE(EnglishRequested());
    qputenv("PIXORIA_LANG", "ja");
    EXPECT_FALSE(EnglishRequested());
    // With the setting gone, the last expectation can only be met by the environment.
    QSettings().remove(QStringLiteral("language"));
    qputenv("PIXORIA_LANG", "en");
    EXPECT_TRUE(EnglishRequested());
}

TEST_F(Translation, EveryTextOfTheWindowsIsEnglishAndKeepsItsPlace)
{
    Start();
    std::vector<std::vector<Text>> japanese;
    // TextsOf copies strings and rectangles, so this baseline outlives the windows it was read
    // from.
    for (QWidget* window : Windows()) japanese.push_back(TextsOf(*window));
    EXPECT_TRUE(HasJapanese(form().windowTitle()));

    // The Japanese windows go and the stores are reset before the switch, so that Start() builds a
    // second set from the same starting state.
    windows.reset();
    ResetEditorStores();
    ASSERT_TRUE(UseEnglishTexts(true));
    Start();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Pixoria for Windows   Freeware   Version 0.14  [ Mar 31 2000 ]"));
    EXPECT_TRUE(ui().supportLabel->text().startsWith(QStringLiteral("Help ")));
    const std::vector<QWidget*> all = Windows();
    for (std::size_t w = 0; w < all.size(); ++w) {
        const std::vector<Text> english = TextsOf(*all[w]);
        // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(english.size(), japanese[w].size());
        for (std::size_t i = 0; i < english.size(); ++i) {
            const Text& en = english[i];
            const Text& ja = japanese[w][i];
            SCOPED_TRACE(en.where.toStdString() + ": " + en.text.toStdString());
            EXPECT_FALSE(HasJapanese(en.text));
            // Layouts keep their places: a longer English text gets a shorter
            // wording, never a wider control.
            EXPECT_EQ(en.geometry.topLeft(), ja.geometry.topLeft());
            EXPECT_EQ(en.geometry.height(), ja.geometry.height());
            EXPECT_LE(en.geometry.width(), ja.geometry.width());
            if (!en.geometry.isEmpty()) {
                // English may overrun its control only as far as the Japanese did: in a control 60
                // wide with a Japanese text of 70, up to 70 passes; with one of 50, the limit is
                // 60.
                EXPECT_LE(en.advance, std::max(en.geometry.width(), ja.advance));
            }
        }
    }
}

// Runs lupdate over the program's sources into a copy of the translation and
// reads back every text that has no finished English translation.
TEST(TranslationFile, EveryTextOfTheProgramHasAnEnglishTranslation)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString ts = scratch.filePath(QStringLiteral("pixoria_en.ts"));
    // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
    // unchanged.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIXORIA_TRANSLATION_TS), ts));
    QProcess lupdate;
    lupdate.start(QStringLiteral(PIXORIA_LUPDATE),
                  {QStringLiteral("-source-language"), QStringLiteral("ja"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                   QStringLiteral("@") + QStringLiteral(PIXORIA_TEXT_SOURCE_LIST), QStringLiteral("-ts"), ts});
    // Also false when the program could not be started, not only after the two minutes.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context, source;
    QStringList untranslated;
    int messages = 0;
    // In a .ts file a context's name precedes its messages and each source precedes its
    // translation, so `context` and `source` hold the matching values when a translation is
    // reached.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
            ++messages;
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute is read first because readElementText() moves the reader past the
            // start tag. Both conditions count: lupdate can fill in a guess from a similar text,
            // which is not empty but still marked unfinished.
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            if (xml.readElementText().isEmpty() || unfinished) untranslated.append(context + QStringLiteral(": ") + source);
        }
    }
    // The loop also ends on malformed XML, which would otherwise pass as a short file.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Keeps a run that found hardly any texts from passing with nothing to complain about.
    EXPECT_GT(messages, 50);
    EXPECT_TRUE(untranslated.isEmpty())
        << "texts without English (build the target update_translations and translate them in "
           "translations/pixoria_en.ts):\n"
        << untranslated.join(QLatin1Char('\n')).toStdString();
}

// A Japanese text written without the translation call never reaches the
// translation: every Japanese string literal of the program's C++ sources
// stands in a tr(), translate() or QT_TRANSLATE_NOOP() statement. Font family
// names are names, not texts.
TEST(TranslationFile, NoJapaneseTextBypassesTheTranslation)
{
    QFile list(QStringLiteral(PIXORIA_TEXT_SOURCE_LIST));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    // A backslash takes the next character with it, so an escaped quote does not end the literal.
    const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\\n]|\\.)*")"));
    // The word boundary keeps names that merely end in tr, such as str(, from counting as the
    // call.
    const QRegularExpression translated(QStringLiteral(R"(\btr\s*\(|\btranslate\s*\(|QT_TR_NOOP|QT_TRANSLATE_NOOP)"));
    QStringList bypassing;
    int files = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.endsWith(QLatin1String(".cpp")) && !path.endsWith(QLatin1String(".h"))) continue;
        QFile source(path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString code = QString::fromUtf8(source.readAll());
        for (auto it = literal.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!HasJapanese(m.captured()) || m.captured().contains(QStringLiteral("ゴシック"))) continue;
            // On the first line lastIndexOf gives -1, and adding 1 makes that the start of the
            // file.
            const qsizetype lineStart = code.lastIndexOf(QLatin1Char('\n'), m.capturedStart()) + 1;
            if (code.mid(lineStart, m.capturedStart() - lineStart).contains(QLatin1String("//"))) continue;
            // The statement the literal stands in, back to the previous ; { or }.
            qsizetype start = m.capturedStart();
            while (start > 0 && !QStringLiteral(";{}").contains(code[start - 1])) --start;
            // Only the part ahead of the literal is searched: for `label->setText(tr("…"))` that
            // is `label->setText(tr(`, which matches. A call later in the same statement does not
            // excuse the literal.
            if (!translated.match(code.mid(start, m.capturedStart() - start)).hasMatch()) {
                const int lineNumber = static_cast<int>(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
                bypassing.append(QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(m.captured()));
            }
        }
    }
    EXPECT_GT(files, 20);
    EXPECT_TRUE(bypassing.isEmpty()) << bypassing.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
