#include "engine/Preferences.h"

#include "base/CommaText.h"
#include "engine/SettingsStore.h"

namespace {

const QString section = QStringLiteral("Config");

// The keys of [Config] and what a missing key reads as.
struct Key {
    QString name;
    QString defaultValue;
};

// The interface language, "Deutsch" or "English"; read at start, written on Exit.
const Key languageKey{QStringLiteral("Language"), LanguageName::German};
// The author field's text: filled in at start and by New, written on Exit.
const Key lastAuthorKey{QStringLiteral("LastAuthor"), QString()};
// The shop categories and the store item's functions, as comma text; read at start and by the check.
const Key categoriesKey{QStringLiteral("Categories"), QString()};
const Key functionsKey{QStringLiteral("Functions"), QString()};
// "1" when Save keeps the elements the form does not show without asking; read at start, written
// when the File menu's setting is switched.
const Key keepOtherElementsKey{QStringLiteral("KeepOtherElements"), QString()};

QString read(const SettingsStore& settings, const Key& key)
{
    return settings.ReadString(section, key.name, key.defaultValue);
}

} // namespace

Preferences::Preferences(SettingsStore& settings) : m_settings(settings), m_languageName(languageKey.defaultValue) {}

void Preferences::load()
{
    m_languageName = read(m_settings, languageKey);
    m_keepOtherElements = read(m_settings, keepOtherElementsKey) == QLatin1String("1");
}

void Preferences::setLanguage(Language language)
{
    const QString name = language == Language::English ? LanguageName::English : LanguageName::German;
    if (name == m_languageName)
        return;
    m_languageName = name;
    emit languageChanged(language);
}

void Preferences::setKeepOtherElements(bool keep)
{
    if (keep != m_keepOtherElements) {
        m_keepOtherElements = keep;
        emit keepOtherElementsChanged(keep);
    }
    m_settings.WriteString(section, keepOtherElementsKey.name, keep ? QStringLiteral("1") : QStringLiteral("0"));
}

void Preferences::rememberForNextStart(const QString& author)
{
    m_settings.WriteString(section, languageKey.name, m_languageName);
    m_settings.WriteString(section, lastAuthorKey.name, author);
}

Language Preferences::storedLanguage(const SettingsStore& settings)
{
    return languageNamed(read(settings, languageKey));
}

QString Preferences::lastAuthor(const SettingsStore& settings)
{
    return read(settings, lastAuthorKey);
}

QStringList Preferences::categories(const SettingsStore& settings)
{
    return CommaText::split(read(settings, categoriesKey));
}

QStringList Preferences::functions(const SettingsStore& settings)
{
    return CommaText::split(read(settings, functionsKey));
}

QString Preferences::textLanguageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("de");
}
