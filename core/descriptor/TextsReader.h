#pragma once

class ModTexts;
class XmlDocument;

namespace Extra {

// Reads the mod's texts beyond the form's fields from the loaded descriptor into `texts`, which
// starts empty: every language of the title, the description and each store item's name (the
// first of each language; German and English of the first store item are the fields), the l10n
// section's texts (<l10n><text name="KEY"><en>…</en></text></l10n>) and the prefix its files are
// named by (<l10n filenamePrefix="P"/>). A language child that holds markup is no text and is
// left to the writer to keep. The l10n texts stay in the document's bytes, which `texts` keeps.
void readTexts(const XmlDocument& document, ModTexts& texts);

} // namespace Extra
