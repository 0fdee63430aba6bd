#include "descriptor/SectionWriter.h"

#include "descriptor/DescriptorFormat.h"
#include "descriptor/ModTexts.h"
#include "xml/XmlDocument.h"

#include <QSet>
#include <algorithm>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

std::optional<QString> keyOf(XmlNode node)
{
    if (!node.isElement() || node.utf8Name() != std::string_view(F::L10nText))
        return std::nullopt;
    return node.attribute(QString::fromLatin1(F::L10nName));
}

const LanguageText* find(const L10nText& text, const QString& language)
{
    const auto found = std::find_if(text.texts.cbegin(), text.texts.cend(),
                                    [&](const LanguageText& held) { return held.language == language; });
    return found == text.texts.cend() ? nullptr : &*found;
}

void appendLanguage(XmlNode element, const LanguageText& text)
{
    element.AddChild(text.language).setText(text.text);
}

XmlNode appendTextElement(XmlNode section, const QString& key)
{
    XmlNode element = section.AddChild(QString::fromLatin1(F::L10nText));
    element.setAttribute(QString::fromLatin1(F::L10nName), key);
    return element;
}

// A changed text: its languages as read but the changed ones, then the new ones.
void appendChangedText(XmlDocument& document, XmlNode section, XmlNode loaded, const L10nText& text)
{
    XmlNode element = section.AddChild(QString::fromLatin1(F::L10nText));
    for (const auto& [name, value] : loaded.attributes())
        element.appendAttribute(name, value);
    QSet<QString> seen;
    for (XmlNode child = loaded.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString language = child.isElement() && child.joinedText() ? child.nodeName() : QString();
        const LanguageText* held = language.isEmpty() || seen.contains(language) ? nullptr : find(text, language);
        seen.insert(language);
        if (!held || held->unchanged())
            document.appendKept(element, child);
        else if (!held->text.isEmpty())
            appendLanguage(element, *held);
    }
    for (const LanguageText& held : text.texts) {
        if (!seen.contains(held.language) && !held.unchanged() && !held.text.isEmpty())
            appendLanguage(element, held);
    }
}

bool wasTakenOut(const ModTexts& texts, const QString& key)
{
    const QList<L10nText>& removed = texts.removedL10nTexts();
    return std::any_of(removed.cbegin(), removed.cend(),
                       [&](const L10nText& text) { return text.inSection && text.key == key; });
}

} // namespace

void appendSection(XmlDocument& document, XmlNode parent, XmlNode loaded, const ModTexts& texts)
{
    if (!loaded.isNull() && texts.sectionUnchanged()) {
        document.appendKept(parent, loaded);
        return;
    }
    XmlNode section = parent.AddChild(QString::fromLatin1(F::L10n));
    QSet<QString> written;
    if (!loaded.isNull()) {
        for (const auto& [name, value] : loaded.attributes())
            section.appendAttribute(name, value);
        for (XmlNode child = loaded.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const std::optional<QString> key = keyOf(child);
            const L10nText* text = key && !written.contains(*key) ? texts.l10nText(*key) : nullptr;
            if (key && !written.contains(*key) && wasTakenOut(texts, *key)) {
                written.insert(*key);
                continue;
            }
            if (!text || !text->inSection) {
                document.appendKept(section, child);
                continue;
            }
            written.insert(*key);
            if (text->unchanged())
                document.appendKept(section, child);
            else
                appendChangedText(document, section, child, *text);
        }
    }
    for (const L10nText& text : texts.l10nTexts()) {
        if (!text.inSection || written.contains(text.key))
            continue;
        XmlNode element = appendTextElement(section, text.key);
        for (const LanguageText& held : text.texts) {
            if (!held.text.isEmpty())
                appendLanguage(element, held);
        }
    }
}

} // namespace Extra
