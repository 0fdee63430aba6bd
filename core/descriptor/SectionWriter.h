#pragma once

class ModTexts;
class XmlDocument;
class XmlNode;

namespace Extra {

// Appends the descriptor's l10n section to `parent` from `texts`: while no text of the section
// changed, `loaded` (the section of the opened descriptor) as read; else `loaded` with each text
// the user did not change as read, each changed one written anew (its languages as read but the
// changed ones, then new languages), the texts taken out left out, and the new ones behind.
// Elements of the section that are no text (a stray language, a comment) stay where they were.
// With a null `loaded`, a new section of the texts kept in it.
void appendSection(XmlDocument& document, XmlNode parent, XmlNode loaded, const ModTexts& texts);

} // namespace Extra
