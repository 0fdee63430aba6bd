#include "descriptor/ModTexts.h"

#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"

#include <algorithm>

namespace GameLanguages {

const QStringList& codes()
{
    static const QStringList list{"en", "de", "fr", "es", "it", "pl", "cz", "hu", "nl",
                                  "ru", "jp", "pt", "cs", "ct", "br", "tr", "ro", "kr"};
    return list;
}

int rank(const QString& code)
{
    const qsizetype index = codes().indexOf(code);
    return index >= 0 ? int(index) : int(codes().size());
}

} // namespace GameLanguages

namespace {

const LanguageText* find(const QList<LanguageText>& texts, const QString& language)
{
    const auto found =
        std::find_if(texts.cbegin(), texts.cend(), [&](const LanguageText& text) { return text.language == language; });
    return found == texts.cend() ? nullptr : &*found;
}

bool allUnchanged(const QList<LanguageText>& texts)
{
    return std::all_of(texts.cbegin(), texts.cend(), [](const LanguageText& text) { return text.unchanged(); });
}

} // namespace

bool L10nText::unchanged() const
{
    return read && allUnchanged(texts);
}

ModTexts::ModTexts(DescriptorFields& fields) : m_fields(fields) {}

void ModTexts::clear()
{
    m_title.clear();
    m_description.clear();
    m_storeItemNames.clear();
    m_l10n.clear();
    m_keys.clear();
    m_removed.clear();
    m_addedLanguages.clear();
    m_hasSection = false;
    m_prefix.clear();
    m_prefixProblems.clear();
    changed();
    emit tableChanged();
}

QList<ModTexts::Row> ModTexts::rows() const
{
    QList<Row> rows{{Kind::Title, 0}, {Kind::Description, 0}};
    const qsizetype storeItems = std::max(m_storeItemNames.size(), qsizetype(m_fields.shopEnabled.isChecked() ? 1 : 0));
    for (int item = 0; item < storeItems; ++item)
        rows.append({Kind::StoreItemName, item});
    for (int index = 0; index < m_l10n.size(); ++index)
        rows.append({Kind::L10n, index});
    return rows;
}

QString ModTexts::rowName(const Row& row) const
{
    switch (row.kind) {
    case Kind::Title:
        return QStringLiteral("title");
    case Kind::Description:
        return QStringLiteral("description");
    case Kind::StoreItemName:
        return row.index == 0 ? QStringLiteral("storeItemName")
                              : QStringLiteral("storeItemName[%1]").arg(row.index + 1);
    case Kind::L10n:
        return m_l10n.value(row.index).key;
    }
    return {};
}

EditField* ModTexts::fieldOf(const Row& row, const QString& language) const
{
    const bool german = language == QLatin1String(DescriptorFormat::German);
    if (!german && language != QLatin1String(DescriptorFormat::English))
        return nullptr;
    switch (row.kind) {
    case Kind::Title:
        return german ? &m_fields.titleDe : &m_fields.titleEn;
    case Kind::Description:
        return german ? &m_fields.descriptionDe : &m_fields.descriptionEn;
    case Kind::StoreItemName:
        if (row.index == 0)
            return german ? &m_fields.shopNameDe : &m_fields.shopNameEn;
        return nullptr;
    case Kind::L10n:
        return nullptr;
    }
    return nullptr;
}

QList<LanguageText>* ModTexts::languagesOf(const Row& row)
{
    return const_cast<QList<LanguageText>*>(std::as_const(*this).languagesOf(row));
}

const QList<LanguageText>* ModTexts::languagesOf(const Row& row) const
{
    switch (row.kind) {
    case Kind::Title:
        return &m_title;
    case Kind::Description:
        return &m_description;
    case Kind::StoreItemName:
        return row.index < m_storeItemNames.size() ? &m_storeItemNames.at(row.index) : nullptr;
    case Kind::L10n:
        return row.index < m_l10n.size() ? &m_l10n.at(row.index).texts : nullptr;
    }
    return nullptr;
}

QString ModTexts::text(const Row& row, const QString& language) const
{
    if (const EditField* field = fieldOf(row, language))
        return field->text();
    const QList<LanguageText>* texts = languagesOf(row);
    const LanguageText* found = texts ? find(*texts, language) : nullptr;
    return found ? found->text : QString();
}

bool ModTexts::isEditable(const Row& row) const
{
    return row.kind != Kind::StoreItemName || row.index == 0;
}

// A new language goes behind those read, among the new ones in the order of the code list.
void ModTexts::setIn(QList<LanguageText>& texts, const QString& language, const QString& text)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts.at(i).language != language)
            continue;
        if (text.isEmpty() && !texts.at(i).asRead)
            texts.removeAt(i);
        else
            texts[i].text = text;
        return;
    }
    if (text.isEmpty())
        return;
    qsizetype at = texts.size();
    while (at > 0 && !texts.at(at - 1).asRead &&
           GameLanguages::rank(texts.at(at - 1).language) > GameLanguages::rank(language))
        --at;
    texts.insert(at, LanguageText{language, text, std::nullopt});
}

void ModTexts::setText(const Row& row, const QString& language, const QString& text)
{
    if (!isEditable(row) || language.isEmpty())
        return;
    if (EditField* field = fieldOf(row, language)) {
        field->setText(text);
        changed();
        return;
    }
    if (row.kind == Kind::StoreItemName && m_storeItemNames.isEmpty())
        m_storeItemNames.append(QList<LanguageText>());
    QList<LanguageText>* texts = languagesOf(row);
    if (!texts)
        return;
    const bool newLanguage = !languages().contains(language);
    setIn(*texts, language, text);
    changed();
    if (newLanguage)
        emit tableChanged();
}

QStringList ModTexts::languages() const
{
    QStringList found = m_addedLanguages;
    const auto add = [&](const QList<LanguageText>& texts) {
        for (const LanguageText& text : texts) {
            if (!text.text.isEmpty() && !found.contains(text.language))
                found << text.language;
        }
    };
    for (const Row& row : rows()) {
        for (const char* language : {DescriptorFormat::German, DescriptorFormat::English}) {
            const QString code = QString::fromLatin1(language);
            if (const EditField* field = fieldOf(row, code); field && !field->isEmpty() && !found.contains(code))
                found << code;
        }
        if (const QList<LanguageText>* texts = languagesOf(row))
            add(*texts);
    }
    std::stable_sort(found.begin(), found.end(), [](const QString& one, const QString& other) {
        return GameLanguages::rank(one) < GameLanguages::rank(other);
    });
    return found;
}

void ModTexts::addLanguage(const QString& language)
{
    if (language.isEmpty() || languages().contains(language))
        return;
    m_addedLanguages << language;
    emit tableChanged();
}

bool ModTexts::addKey(const QString& key)
{
    if (key.isEmpty() || m_keys.contains(key))
        return false;
    L10nText added{key, {}, false, false};
    // Where the mod keeps its texts: its section when it has one, else its prefix files.
    if (m_hasSection || m_prefix.isEmpty())
        added.inSection = true;
    else
        added.inPrefixFiles = true;
    m_keys.insert(key, int(m_l10n.size()));
    m_l10n.append(added);
    changed();
    emit tableChanged();
    return true;
}

void ModTexts::removeKey(const QString& key)
{
    const auto found = m_keys.constFind(key);
    if (found == m_keys.cend())
        return;
    const L10nText removed = m_l10n.takeAt(*found);
    if (removed.read)
        m_removed.append(removed);
    m_keys.clear();
    for (int index = 0; index < m_l10n.size(); ++index)
        m_keys.insert(m_l10n.at(index).key, index);
    changed();
    emit tableChanged();
}

std::optional<ModTexts::Row> ModTexts::rowOfKey(const QString& key) const
{
    const auto found = m_keys.constFind(key);
    if (found == m_keys.cend())
        return std::nullopt;
    return Row{Kind::L10n, *found};
}

void ModTexts::addRead(const Row& row, const QString& language, const QString& text)
{
    if (!takesRead(row, language))
        return;
    if (row.kind == Kind::StoreItemName) {
        while (m_storeItemNames.size() <= row.index)
            m_storeItemNames.append(QList<LanguageText>());
    }
    languagesOf(row)->append(LanguageText{language, text, text});
}

bool ModTexts::takesRead(const Row& row, const QString& language) const
{
    if (row.kind == Kind::L10n || fieldOf(row, language))
        return false;
    const QList<LanguageText>* texts = languagesOf(row);
    return !texts || !find(*texts, language);
}

void ModTexts::addReadL10n(const QString& key, const QString& language, const QString& text, bool fromPrefixFile)
{
    const Row row = addReadL10nKey(key, fromPrefixFile);
    addReadL10nText(row, language, text);
}

ModTexts::Row ModTexts::addReadL10nKey(const QString& key, bool fromPrefixFile, qsizetype languages)
{
    // One look-up, which adds the key when it is new.
    const qsizetype known = m_keys.size();
    int& index = m_keys[key];
    if (m_keys.size() != known) {
        index = int(m_l10n.size());
        L10nText& added = m_l10n.emplaceBack(L10nText{key, {}, false, false});
        if (languages > 0)
            added.texts.reserve(languages);
    }
    L10nText& held = m_l10n[index];
    held.read = true;
    (fromPrefixFile ? held.inPrefixFiles : held.inSection) = true;
    return Row{Kind::L10n, index};
}

bool ModTexts::takesReadL10n(const Row& row, const QString& language) const
{
    // The section's text is shown where both places hold one. A text without a language keeps its key.
    return row.kind == Kind::L10n && row.index < m_l10n.size() && !language.isEmpty() &&
           !find(m_l10n.at(row.index).texts, language);
}

void ModTexts::addReadL10nText(const Row& row, const QString& language, const QString& text)
{
    if (takesReadL10n(row, language))
        m_l10n[row.index].texts.append(LanguageText{language, text, text});
}

const QList<LanguageText>* ModTexts::otherLanguages(const Row& row) const
{
    if (row.kind == Kind::L10n)
        return nullptr;
    static const QList<LanguageText> none;
    const QList<LanguageText>* texts = languagesOf(row);
    return texts ? texts : &none;
}

bool ModTexts::otherLanguagesUnchanged(const Row& row) const
{
    const QList<LanguageText>* texts = otherLanguages(row);
    return !texts || allUnchanged(*texts);
}

bool ModTexts::knowsLanguage(const Row& row, const QString& language) const
{
    const QList<LanguageText>* texts = otherLanguages(row);
    return texts && find(*texts, language);
}

const L10nText* ModTexts::l10nText(const QString& key) const
{
    const auto found = m_keys.constFind(key);
    return found == m_keys.cend() ? nullptr : &m_l10n.at(*found);
}

bool ModTexts::sectionUnchanged() const
{
    const bool removedAny =
        std::any_of(m_removed.cbegin(), m_removed.cend(), [](const L10nText& text) { return text.inSection; });
    return !removedAny && std::all_of(m_l10n.cbegin(), m_l10n.cend(),
                                      [](const L10nText& text) { return !text.inSection || text.unchanged(); });
}

bool ModTexts::hasNewSectionTexts() const
{
    return std::any_of(m_l10n.cbegin(), m_l10n.cend(),
                       [](const L10nText& text) { return text.inSection && !text.read; });
}

void ModTexts::changed()
{
    ++m_revision;
    emit textChanged();
}
