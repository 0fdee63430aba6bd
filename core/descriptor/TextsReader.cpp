#include "descriptor/TextsReader.h"

#include "descriptor/DescriptorFormat.h"
#include "descriptor/ModTexts.h"
#include "xml/XmlDocument.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode child(XmlNode parent, const char* name)
{
    return parent.childNamed(name);
}

// Whether the element is named `name`. Names are short: compared where they stand, byte by byte,
// without a call for each.
bool isNamed(XmlNode element, const char* name)
{
    const char* held = element.utf8Name().data();
    while (*held != 0 && *held == *name) {
        ++held;
        ++name;
    }
    return *held == *name;
}

// The languages of the table by their names as the document holds them, looked up once for each
// name: a section of many texts names the same few languages again and again.
class LanguageIds {
public:
    explicit LanguageIds(ModTexts& texts) : m_texts(texts) {}

    ModTexts::LanguageId of(XmlNode language)
    {
        for (const auto& [name, id] : m_known) {
            if (isNamed(language, name))
                return id;
        }
        const ModTexts::LanguageId id = m_texts.languageId(language.nodeName());
        // Only a hostile file names many languages; past these each is looked up by its text.
        constexpr size_t kept = 32;
        if (m_known.size() < kept)
            m_known.emplace_back(language.utf8Name().data(), id);
        return id;
    }

private:
    ModTexts& m_texts;
    // Each name where the document holds it, valid while it is read.
    std::vector<std::pair<const char*, ModTexts::LanguageId>> m_known;
};

// The row's texts are made only where it keeps them: German and English of the title and the
// description are the form's fields, which the descriptor's reader filled, and the description
// may be long.
void readLanguages(XmlNode element, const ModTexts::Row& row, ModTexts& texts)
{
    for (XmlNode language = element.firstChild(); !language.isNull(); language = language.nextSibling()) {
        if (!language.isElement())
            continue;
        const QString code = language.nodeName();
        if (!texts.takesRead(row, code))
            continue;
        if (const std::optional<QString> text = language.joinedText())
            texts.addRead(row, code, *text);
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

// Where the next element after the l10n section begins; null where none does.
const char* nextElementName(XmlNode l10n)
{
    for (XmlNode next = l10n.nextSibling(); !next.isNull(); next = next.nextSibling()) {
        if (next.isElement())
            return next.utf8Name().data();
    }
    return nullptr;
}

// A section of many texts is read in one go: after its first texts, the reader guesses from the
// bytes they took how many follow, up to where the next element begins or the document ends, and
// the table makes room for them once. Only names that lie in the loaded bytes count, so that the
// guess is never larger than those bytes allow.
class SectionGuess {
public:
    SectionGuess(XmlNode l10n, const QByteArray& bytes)
        : m_bytes(bytes.constData()), m_bytesEnd(bytes.constData() + bytes.size()), m_end(m_bytesEnd)
    {
        if (const char* next = nextElementName(l10n); next && inBytes(next))
            m_end = next;
    }

    // Counts a text whose element is `text`; guesses once enough were seen.
    void count(XmlNode text, ModTexts& texts)
    {
        if (m_texts == sample)
            guessRest(text.utf8Name().data(), texts);
        if (m_texts++ == 0)
            m_first = text.utf8Name().data();
    }
    void countLanguage() { ++m_languages; }

private:
    static constexpr qsizetype sample = 64;

    bool inBytes(const char* at) const
    {
        const std::less_equal<const char*> notAfter;
        return notAfter(m_bytes, at) && notAfter(at, m_bytesEnd);
    }

    void guessRest(const char* at, ModTexts& texts) const
    {
        const std::less<const char*> before;
        if (!inBytes(m_first) || !inBytes(at) || !before(m_first, at) || before(m_end, at))
            return;
        // A little over the guess, so that a section whose later texts are a little shorter does
        // not make the table grow to twice its size after all.
        const double rest = 1.1 * double(m_end - at) / double(at - m_first);
        texts.expectReadL10n(qsizetype(rest * double(m_texts)), qsizetype(rest * double(m_languages)));
    }

    const char* m_bytes;
    const char* m_bytesEnd;
    const char* m_end;
    const char* m_first = nullptr;
    qsizetype m_texts = 0;
    qsizetype m_languages = 0;
};

void readSection(XmlNode l10n, const QByteArray& bytes, ModTexts& texts)
{
    LanguageIds languageIds(texts);
    SectionGuess guess(l10n, bytes);
    QByteArray joined;
    for (XmlNode text = l10n.firstChild(); !text.isNull(); text = text.nextSibling()) {
        if (!text.isElement() || !isNamed(text, F::L10nText))
            continue;
        guess.count(text, texts);
        const std::optional<QByteArrayView> key = text.utf8Attribute(F::L10nName);
        if (!key || key->isEmpty())
            continue;
        const ModTexts::Row row = texts.addReadL10nKey(*key, false);
        for (XmlNode language = text.firstChild(); !language.isNull(); language = language.nextSibling()) {
            if (!language.isElement())
                continue;
            guess.countLanguage();
            const ModTexts::LanguageId code = languageIds.of(language);
            if (!texts.takesReadL10n(row, code))
                continue;
            if (const char* only = language.utf8OnlyText())
                texts.addReadL10nTextEndedByNul(row, code, only);
            else if (const std::optional<QByteArrayView> value = language.utf8JoinedText(joined))
                texts.addReadL10nText(row, code, *value);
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
    const std::optional<QString> prefix = l10n.attribute(F::FilenamePrefix);
    if (prefix)
        texts.setPrefix(*prefix);
    texts.holdBytes(document.loadedBytes());
    readSection(l10n, document.loadedBytes(), texts);
    // An l10n element that only names the prefix files is no section to keep texts in.
    texts.setHasSection(!prefix || texts.l10nCount() > 0);
}

} // namespace Extra
