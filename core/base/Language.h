#pragma once

#include <QString>

// The interface language. The settings file names it by the name of the section that holds its
// texts; a file may name another one, which the program then shows as it stands without changing
// any text.
enum class Language { German, English, Unrecognised };

namespace LanguageName {
inline const QString German = QStringLiteral("Deutsch");
inline const QString English = QStringLiteral("English");
} // namespace LanguageName

// The language of a section name: Unrecognised for any name but "Deutsch" and "English".
inline Language languageNamed(const QString& name)
{
    if (name == LanguageName::German)
        return Language::German;
    if (name == LanguageName::English)
        return Language::English;
    return Language::Unrecognised;
}
