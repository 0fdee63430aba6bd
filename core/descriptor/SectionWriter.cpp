/*
 * Rebuilds the l10n section in two passes: over the loaded children, which are copied, rewritten
 * or left out in their old order, then over the table for section texts not yet met. The set of
 * written keys links the passes, so that no text handled in the first is appended again in the
 * second.
 */
#include "descriptor/SectionWriter.h"

#include "descriptor/DescriptorFormat.h"
#include "descriptor/ModTexts.h"
#include "xml/XmlDocument.h"

#include <QSet>
#include <algorithm>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

// Null for a node that is no text element and for a text without a name alike; the caller then
// copies either as read.
std::optional<QString> keyOf(XmlNode node)
{
    if (!node.isElement() || node.utf8Name() != std::string_view(F::L10nText))
        return std::nullopt;
    return node.attribute(QString::fromLatin1(F::L10nName));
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
    // All attributes are copied, not just the name, so that any others on the element survive the
    // change.
    for (const auto& [name, value] : loaded.attributes())
        element.appendAttribute(name, value);
    QSet<QString> seen;
    for (XmlNode child = loaded.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString language = child.isElement() && child.joinedText() ? child.nodeName() : QString();
        // Comments, markup and a repeated language get no held text here, so the next step copies
        // them as read: of two "de" children only the first can take the changed text.
        const std::optional<LanguageText> held =
            language.isEmpty() || seen.contains(language) ? std::nullopt : text.text(language);
        seen.insert(language);
        if (!held || held->unchanged())
            document.appendKept(element, child);
        else if (!held->text.isEmpty())
            appendLanguage(element, *held);
    }
    for (const LanguageText& held : text.texts()) {
        if (!seen.contains(held.language) && !held.unchanged() && !held.text.isEmpty())
            appendLanguage(element, held);
    }
}

bool wasTakenOut(const QList<L10nText>& removed, const QString& key)
{
    // A removed text from outside the section must not drop an element that merely shares its key.
    return std::any_of(removed.cbegin(), removed.cend(),
                       [&](const L10nText& text) { return text.inSection() && text.key() == key; });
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
        const QList<L10nText> removed = texts.removedL10nTexts();
        for (const auto& [name, value] : loaded.attributes())
            section.appendAttribute(name, value);
        for (XmlNode child = loaded.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const std::optional<QString> key = keyOf(child);
            // Only the first element of a key is matched with the table; a later duplicate gets no
            // text and is kept as read.
            const std::optional<L10nText> text = key && !written.contains(*key) ? texts.l10nText(*key) : std::nullopt;
            if (key && !written.contains(*key) && wasTakenOut(removed, *key)) {
                written.insert(*key);
                continue;
            }
            if (!text || !text->inSection()) {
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
    // Loaded keys A, B and table order C, B, A give A, B, C. Without a loaded section nothing is
    // written yet, so each section text is made here, in table order.
    for (qsizetype index = 0; index < texts.l10nCount(); ++index) {
        const L10nText text = texts.l10nTextAt(index);
        if (!text.inSection())
            continue;
        const QString key = text.key();
        if (written.contains(key))
            continue;
        XmlNode element = appendTextElement(section, key);
        for (const LanguageText& held : text.texts()) {
            if (!held.text.isEmpty())
                appendLanguage(element, held);
        }
    }
}

} // namespace Extra
