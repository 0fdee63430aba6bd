#pragma once

#include <QString>

// The section [Config] of the settings file and its keys: the program's own settings, beside the
// sections of the interface texts.
namespace ConfigKeys {

inline const QString Section = QStringLiteral("Config");

// The interface language, "Deutsch" or "English"; read at start, written on Exit.
inline const QString Language = QStringLiteral("Language");
// The author field's text: filled in at start and by New, written on Exit.
inline const QString LastAuthor = QStringLiteral("LastAuthor");
// The shop categories and the store item's functions, as comma text; read at start only.
inline const QString Categories = QStringLiteral("Categories");
inline const QString Functions = QStringLiteral("Functions");
// "1" when Save keeps the elements the form does not show without asking; read at start, written
// when the File menu's setting is switched.
inline const QString KeepOtherElements = QStringLiteral("KeepOtherElements");

} // namespace ConfigKeys
