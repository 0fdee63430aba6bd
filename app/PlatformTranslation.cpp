#include "app/PlatformTranslation.h"

#include "lang/TextCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// The one translator of Qt's German texts, owned by the application; loaded when first needed.
QPointer<QTranslator> germanQtTexts;

QTranslator* loadedGermanQtTexts()
{
    if (germanQtTexts)
        return germanQtTexts;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    germanQtTexts = translator;
    return translator;
}

} // namespace

bool PlatformTranslation::use(const QString& language)
{
    // Qt keeps a translator as often as it is installed, so it is taken out before it goes in.
    if (germanQtTexts)
        QCoreApplication::removeTranslator(germanQtTexts);
    if (language != TextCatalogue::German)
        return true;
    QTranslator* german = loadedGermanQtTexts();
    return german && QCoreApplication::installTranslator(german);
}
