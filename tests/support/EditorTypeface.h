#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

// Whether `font` asks for the preview editor's typeface: Courier New where it is installed, else
// the desktop's fixed-width font, with the typewriter style hint. This is what the program asks
// for; which face the machine then matches to it (QFontInfo) is the machine's, and a test must not
// depend on it: on some machines "monospace" resolves to a face that Qt reports as proportional.
inline bool asksForEditorTypeface(const QFont& font)
{
    const QString courierNew = QStringLiteral("Courier New");
    const QString family = QFontDatabase::hasFamily(courierNew)
                               ? courierNew
                               : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return font.family() == family && font.styleHint() == QFont::TypeWriter;
}
