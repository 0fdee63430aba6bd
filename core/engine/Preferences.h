#pragma once

#include "base/Language.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SettingsStore;

// The program's own settings, the section [Config] of the settings file, as typed values. The table
// of its keys and their defaults is in Preferences.cpp. The language and whether Save keeps what
// the form does not show are the session's state, which the windows show and change through this
// class; the other keys are read where they are needed, from the file as it is then.
class Preferences : public QObject {
    Q_OBJECT
public:
    explicit Preferences(SettingsStore& settings);

    // Reads the stored language and the keeping setting, as the program does at start.
    void load();

    Language language() const { return languageNamed(m_languageName); }
    bool inEnglish() const { return language() == Language::English; }
    // The language as the settings file names it, which is also the name of the section of its
    // texts: "Deutsch", "English" or whatever the file gave.
    const QString& languageName() const { return m_languageName; }
    // Chooses German or English for the rest of the session; written on Exit.
    void setLanguage(Language language);

    // Whether Save keeps the elements the form does not show without asking.
    bool keepOtherElements() const { return m_keepOtherElements; }
    // Takes the setting at once, then writes it (Error when the file cannot be written).
    void setKeepOtherElements(bool keep);

    // Writes the language and `author` as the last author, for the next start (Exit).
    void rememberForNextStart(const QString& author);

    // The stored values that are read afresh each time.
    static Language storedLanguage(const SettingsStore& settings);
    static QString lastAuthor(const SettingsStore& settings);
    static QStringList categories(const SettingsStore& settings);
    static QStringList functions(const SettingsStore& settings);

    // The code of the language in which texts a file gives in several languages are shown: "en"
    // for English, "de" otherwise.
    static QString textLanguageCode(Language language);

signals:
    void languageChanged(Language language);
    void keepOtherElementsChanged(bool keep);

private:
    SettingsStore& m_settings;
    QString m_languageName;
    bool m_keepOtherElements = false;
};
