#include "translations/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <memory>

bool RequestsEnglish(const QString& environment, const QString& setting)
{
    const QString request = (environment.isEmpty() ? setting : environment).trimmed();
    return request.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0;
}

bool EnglishRequested()
{
    return RequestsEnglish(qEnvironmentVariable("PIXORIA_LANG"),
                           QSettings().value(QStringLiteral("language")).toString());
}

namespace {

// Replaces the translator in `slot` by one loaded from `file`, or removes it
// when `file` is empty. False when the file could not be loaded.
bool Install(QTranslator*& slot, const QString& file)
{
    if (slot) {
        QCoreApplication::removeTranslator(slot);
        delete slot;
        slot = nullptr;
    }
    if (file.isEmpty()) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) return false;
    slot = translator.release();
    QCoreApplication::installTranslator(slot);
    return true;
}

}  // namespace

bool UseEnglishTexts(bool english)
{
    // The program's texts are Japanese in the sources and English from our
    // translation; Qt's own texts (file dialogs, standard buttons) are English
    // in Qt and Japanese from Qt's translation.
    static QTranslator* program = nullptr;
    static QTranslator* qt = nullptr;
    const QString qtJapanese =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    const bool programLoaded = Install(program, english ? QStringLiteral(":/i18n/pixoria_en.qm") : QString());
    const bool qtLoaded = Install(qt, english ? QString() : qtJapanese);
    return programLoaded && qtLoaded;
}
