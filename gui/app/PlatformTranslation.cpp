#include "app/PlatformTranslation.h"

#include "lang/TextCatalogue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <mutex>

namespace {

const QString catalogueName = QStringLiteral("qtbase_de");

// Qt's German texts, read from Qt's catalogue when Qt first asks for one of them: until then (a
// file dialog, a message box or a context menu) the catalogue need not be in memory.
class GermanQtTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        // Qt asks for this whenever a translator comes in, to set the layout direction. German
        // reads left to right, which is what any answer but "RTL" means, so it needs no catalogue.
        if (qstrcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
            return {};
        // Qt asks from other threads too, such as the file dialog's folder reader.
        std::call_once(m_read, [this] {
            (void)m_catalogue.load(catalogueName, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        });
        return m_catalogue.translate(context, sourceText, disambiguation, n);
    }

    // Not empty, so that installing it tells the windows to take the language's texts.
    bool isEmpty() const override { return false; }

private:
    mutable std::once_flag m_read;
    mutable QTranslator m_catalogue;
};

// The one translator of Qt's German texts, owned by the application; made when first needed.
QPointer<QTranslator> germanQtTexts;

bool catalogueIsReadable()
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/") + catalogueName +
                         QStringLiteral(".qm");
    return QFileInfo(file).isReadable();
}

QTranslator* loadedGermanQtTexts()
{
    if (!germanQtTexts && catalogueIsReadable())
        germanQtTexts = new GermanQtTexts(QCoreApplication::instance());
    return germanQtTexts;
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
