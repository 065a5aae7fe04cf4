#include "Language.h"

#include <QCoreApplication>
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

bool UseEnglishTexts(bool english)
{
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (!english) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/pixoria_en.qm"))) return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}
