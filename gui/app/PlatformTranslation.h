#pragma once

#include <QString>

// Qt's own texts in the interface language: the file dialogs, the message boxes' buttons and the
// edit fields' context menus. Qt writes them in English; German comes from Qt's catalogue
// qtbase_de.qm in Qt's translations folder (Debian's qt6-translations-l10n).
namespace PlatformTranslation {

// Makes Qt's texts speak `language`: German for "Deutsch", Qt's English for any other text. Returns
// false when the German catalogue is missing or cannot be read; Qt's texts are English then. The
// catalogue itself is read when Qt first asks for one of its texts. Needs a QCoreApplication; what
// is shown already follows at once.
bool use(const QString& language);

} // namespace PlatformTranslation
