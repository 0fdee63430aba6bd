#include "descriptor/TextsReader.h"

#include "descriptor/DescriptorFormat.h"
#include "descriptor/ModTexts.h"
#include "xml/XmlDocument.h"

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode child(XmlNode parent, const char* name)
{
    return parent.childNamed(name);
}

void readLanguages(XmlNode element, const ModTexts::Row& row, ModTexts& texts)
{
    for (XmlNode language = element.firstChild(); !language.isNull(); language = language.nextSibling()) {
        if (!language.isElement())
            continue;
        if (const std::optional<QString> text = language.joinedText())
            texts.addRead(row, language.nodeName(), *text);
    }
}

void readStoreItemNames(XmlNode storeItems, ModTexts& texts)
{
    int item = 0;
    for (XmlNode storeItem = storeItems.firstChild(); !storeItem.isNull(); storeItem = storeItem.nextSibling()) {
        if (!storeItem.isElement() || storeItem.utf8Name() != std::string_view(F::StoreItem))
            continue;
        const ModTexts::Row row{ModTexts::Kind::StoreItemName, item++};
        const XmlNode name = child(storeItem, F::Name);
        if (name.isNull())
            continue;
        // A name given as one text is every language's; the first store item's is in the fields.
        if (const std::optional<QString> text = name.joinedText()) {
            texts.addRead(row, QString::fromLatin1(F::German), *text);
            texts.addRead(row, QString::fromLatin1(F::English), *text);
        } else {
            readLanguages(name, row, texts);
        }
    }
}

void readSection(XmlNode l10n, ModTexts& texts)
{
    for (XmlNode text = l10n.firstChild(); !text.isNull(); text = text.nextSibling()) {
        if (!text.isElement() || text.utf8Name() != std::string_view(F::L10nText))
            continue;
        const std::optional<QString> key = text.attribute(QString::fromLatin1(F::L10nName));
        if (!key || key->isEmpty())
            continue;
        texts.addReadL10n(*key, {}, {}, false);
        for (XmlNode language = text.firstChild(); !language.isNull(); language = language.nextSibling()) {
            if (!language.isElement())
                continue;
            if (const std::optional<QString> value = language.joinedText())
                texts.addReadL10n(*key, language.nodeName(), *value, false);
        }
    }
}

} // namespace

void readTexts(const XmlDocument& document, ModTexts& texts)
{
    const XmlNode root = document.loadedDocumentElement();
    if (root.isNull())
        return;
    readLanguages(child(root, F::Title), {ModTexts::Kind::Title, 0}, texts);
    readLanguages(child(root, F::Description), {ModTexts::Kind::Description, 0}, texts);
    readStoreItemNames(child(root, F::StoreItems), texts);
    const XmlNode l10n = child(root, F::L10n);
    if (l10n.isNull())
        return;
    const std::optional<QString> prefix = l10n.attribute(QString::fromLatin1(F::FilenamePrefix));
    if (prefix)
        texts.setPrefix(*prefix);
    readSection(l10n, texts);
    // An l10n element that only names the prefix files is no section to keep texts in.
    texts.setHasSection(!prefix || !texts.l10nTexts().isEmpty());
}

} // namespace Extra
