/*
 * Keeps a mod's texts in two forms: what was read stays as raw UTF-8, chained per row through
 * m_readTexts, and the first edit of an l10n row copies its chain into a list that replaces it
 * from then on. A reader hands over the file with holdBytes(), adds a key and then its texts, and
 * ends with finishReading(); rows and texts point into those bytes, so both go together in
 * clear(). Keys are found through a linear-probing hash table that stores row indexes, so taking
 * out a row renumbers it. Setting a text and adding or removing a key raise the revision, while
 * the reading methods leave it alone.
 */
#include "descriptor/ModTexts.h"

#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"
#include "xml/XmlCharacters.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace L10nKeyHash {

// A word of the key at a time, each mixed in by a multiplication, then the whole by the finaliser
// of MurmurHash3, whose low bits the index takes.
quint32 fast(QByteArrayView key)
{
    constexpr quint64 factor = 0x9E3779B97F4A7C15;
    // The size goes in first because the tail below drops leading zero bytes: a one-byte key 0x61
    // and a two-byte key 0x00 0x61 both give a rest of 0x61 and differ only here.
    quint64 hash = quint64(QHashSeed::globalSeed()) ^ (quint64(key.size()) * factor);
    const char* at = key.data();
    const char* const end = at + key.size();
    for (; end - at >= qsizetype(sizeof(quint64)); at += sizeof(quint64)) {
        quint64 word = 0;
        // Copied rather than read through a cast pointer, since a key may begin at any address in
        // a file's bytes.
        std::memcpy(&word, at, sizeof word);
        hash = (hash ^ word) * factor;
        hash ^= hash >> 29;
    }
    // The up to seven bytes left over are packed into one word: an 11-byte key takes one round of
    // the loop above and leaves three bytes here.
    quint64 rest = 0;
    for (; at < end; ++at)
        rest = (rest << 8) | static_cast<unsigned char>(*at);
    hash = (hash ^ rest) * factor;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCD;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53;
    hash ^= hash >> 33;
    return quint32(hash);
}

quint32 strong(QByteArrayView key)
{
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

} // namespace L10nKeyHash

namespace GameLanguages {

const QStringList& codes()
{
    static const QStringList list{"en", "de", "fr", "es", "it", "pl", "cz", "hu", "nl",
                                  "ru", "jp", "pt", "cs", "ct", "br", "tr", "ro", "kr"};
    return list;
}

int rank(const QString& code)
{
    // A code not in the list gives indexOf() -1 and so the rank 18, the size of the list. All such
    // codes share that rank, so a stable sort leaves them in the order they came.
    const qsizetype index = codes().indexOf(code);
    return index >= 0 ? int(index) : int(codes().size());
}

} // namespace GameLanguages

namespace {

const LanguageText* find(const QList<LanguageText>& texts, const QString& language)
{
    // The pointer leads into the list itself and holds only until the list is changed.
    const auto found =
        std::find_if(texts.cbegin(), texts.cend(), [&](const LanguageText& text) { return text.language == language; });
    return found == texts.cend() ? nullptr : &*found;
}

bool allUnchanged(const QList<LanguageText>& texts)
{
    // True for an empty list too: a row without languages has nothing that could differ.
    return std::all_of(texts.cbegin(), texts.cend(), [](const LanguageText& text) { return text.unchanged(); });
}

// A key as the index holds it: its UTF-8, as a key read from a file always is. A key given that is
// not valid UTF-16 has no UTF-8: it is held as 0xFF, which no UTF-8 holds, and its code units, so
// that no two keys share their bytes.
constexpr char notUtf8 = '\xFF';

QByteArray keyBytes(const QString& key)
{
    if (QStringView(key).isValidUtf16())
        return key.toUtf8();
    // One marker byte and two bytes for each code unit: a key of a single lone surrogate takes 3
    // bytes, and keyText() gets back (3 - 1) / 2 = 1 unit from them.
    QByteArray bytes(1 + key.size() * qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    bytes[0] = notUtf8;
    std::memcpy(bytes.data() + 1, key.utf16(), size_t(key.size()) * sizeof(char16_t));
    return bytes;
}

QString keyText(QByteArrayView bytes)
{
    // Must stay the exact reverse of keyBytes(): the first byte alone decides which of the two
    // forms is held.
    if (bytes.isEmpty() || bytes.front() != notUtf8)
        return Xml::fromUtf8(bytes.data(), bytes.size());
    QString key((bytes.size() - 1) / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(key.data(), bytes.data() + 1, size_t(key.size()) * sizeof(char16_t));
    return key;
}

bool sameBytes(QByteArrayView one, QByteArrayView other)
{
    // The sizes are compared first, so that memcmp() never reads past the shorter key.
    return one.size() == other.size() && std::memcmp(one.data(), other.data(), size_t(one.size())) == 0;
}

} // namespace

QString L10nText::key() const
{
    // A handle holds only an index and which of the two row lists it counts in, so each of these
    // methods looks the row up afresh.
    return keyText(m_table->keyOf(m_table->rowAt(*this)));
}

QList<LanguageText> L10nText::texts() const
{
    return m_table->textsOf(m_table->rowAt(*this));
}

std::optional<LanguageText> L10nText::text(const QString& language) const
{
    return m_table->textOf(m_table->rowAt(*this), language);
}

bool L10nText::inSection() const
{
    return m_table->rowAt(*this).inSection;
}

bool L10nText::inPrefixFiles() const
{
    return m_table->rowAt(*this).inPrefixFiles;
}

bool L10nText::read() const
{
    return m_table->rowAt(*this).read;
}

bool L10nText::unchanged() const
{
    return m_table->unchanged(m_table->rowAt(*this));
}

// Only a reference is kept, so the fields must outlive the table.
ModTexts::ModTexts(DescriptorFields& fields) : m_fields(fields) {}

void ModTexts::clear()
{
    m_title.clear();
    m_description.clear();
    m_storeItemNames.clear();
    // Swapped out, so that the memory of a large table goes with it.
    std::vector<L10nRow>().swap(m_l10n);
    std::vector<L10nRow>().swap(m_removed);
    std::vector<ReadText>().swap(m_readTexts);
    std::vector<KeySlot>().swap(m_keySlots);
    // With the index empty, the next file starts with the fast hash again.
    m_strongHash = false;
    m_editedTexts.clear();
    // The rows dropped above point into these bytes and the copies, so neither may be cleared
    // while rows are kept.
    m_heldBytes.clear();
    m_copiedBytes.clear();
    m_languageNames.clear();
    m_languageIds.clear();
    m_addedLanguages.clear();
    m_hasSection = false;
    m_prefix.clear();
    m_prefixProblems.clear();
    // The revision goes on counting instead of starting at 0, so a number remembered from before
    // cannot come to match the emptied table.
    changed();
    emit tableChanged();
}

QList<ModTexts::Row> ModTexts::rows() const
{
    QList<Row> rows = fieldRows();
    rows.reserve(rows.size() + qsizetype(m_l10n.size()));
    for (int index = 0; index < int(m_l10n.size()); ++index)
        rows.append({Kind::L10n, index});
    return rows;
}

QList<ModTexts::Row> ModTexts::fieldRows() const
{
    QList<Row> rows{{Kind::Title, 0}, {Kind::Description, 0}};
    // The larger of the two: with the shop on and no name held there is still one row to type
    // into, and three held items give three rows whether the shop is on or off.
    const qsizetype storeItems = std::max(m_storeItemNames.size(), qsizetype(m_fields.shopEnabled.isChecked() ? 1 : 0));
    for (int item = 0; item < storeItems; ++item)
        rows.append({Kind::StoreItemName, item});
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
        // The index counts from 0 and the name from 1, so index 1 is storeItemName[2].
        return row.index == 0 ? QStringLiteral("storeItemName")
                              : QStringLiteral("storeItemName[%1]").arg(row.index + 1);
    case Kind::L10n:
        if (const L10nRow* held = l10nRowOf(row))
            return keyText(keyOf(*held));
        return {};
    }
    return {};
}

EditField* ModTexts::fieldOf(const Row& row, const QString& language) const
{
    // Null means that the text is held in the table; callers ask here first and go on to the lists
    // only then.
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
    // The cast only takes back the const that as_const() added, as this overload runs on a table
    // that is not const.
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
        // An item no text was read for has no list yet, so callers must expect null here as well
        // as for l10n rows.
        return row.index < m_storeItemNames.size() ? &m_storeItemNames.at(row.index) : nullptr;
    case Kind::L10n:
        return nullptr;
    }
    return nullptr;
}

const ModTexts::L10nRow& ModTexts::rowAt(const L10nText& text) const
{
    // The index is not checked: a handle kept past a removal may name another row or none.
    return (text.m_removed ? m_removed : m_l10n)[size_t(text.m_index)];
}

QString ModTexts::textOf(const ReadText& text) const
{
    return Xml::fromUtf8(text.text);
}

const ModTexts::ReadText* ModTexts::readTextOf(const L10nRow& row, LanguageId language) const
{
    // The texts of one row need not lie side by side: with texts at places 0 and 5, firstRead is
    // 0, the next of 0 is 5 and the next of 5 is -1, which ends the walk.
    for (qint32 at = row.firstRead; at >= 0; at = m_readTexts[size_t(at)].next) {
        if (m_readTexts[size_t(at)].language == language)
            return &m_readTexts[size_t(at)];
    }
    return nullptr;
}

QList<LanguageText> ModTexts::textsOf(const L10nRow& row) const
{
    // Once a row is edited its chain is out of date, so the chain must not be looked at from here
    // on.
    if (row.edited >= 0)
        return m_editedTexts.at(row.edited);
    QList<LanguageText> texts;
    for (qint32 at = row.firstRead; at >= 0; at = m_readTexts[size_t(at)].next) {
        const ReadText& read = m_readTexts[size_t(at)];
        const QString text = textOf(read);
        // The same string as text and as read, so that the row counts as unchanged until setIn()
        // replaces the first of them.
        texts.append(LanguageText{m_languageNames.at(qsizetype(read.language)), text, text});
    }
    return texts;
}

std::optional<LanguageText> ModTexts::textOf(const L10nRow& row, const QString& language) const
{
    if (row.edited >= 0) {
        const LanguageText* found = find(m_editedTexts.at(row.edited), language);
        return found ? std::optional<LanguageText>(*found) : std::nullopt;
    }
    // A language that no text was read in has no id, which spares the walk over the row's texts.
    const auto id = m_languageIds.constFind(language);
    const ReadText* read = id == m_languageIds.cend() ? nullptr : readTextOf(row, *id);
    if (!read)
        return std::nullopt;
    const QString text = textOf(*read);
    return LanguageText{language, text, text};
}

bool ModTexts::unchanged(const L10nRow& row) const
{
    // A key the user added has read false and so is never unchanged, even while it has no text.
    return row.read && (row.edited < 0 || allUnchanged(m_editedTexts.at(row.edited)));
}

QList<LanguageText>& ModTexts::editedTextsOf(L10nRow& row)
{
    if (row.edited < 0) {
        // The list is made before the row's index is set, as textsOf() would otherwise look for it
        // in m_editedTexts. Lists stay there until clear(), so the index stays good in a row moved
        // to m_removed; the reference returned holds only until the next list is appended.
        m_editedTexts.append(textsOf(row));
        row.edited = int(m_editedTexts.size() - 1);
    }
    return m_editedTexts[row.edited];
}

QString ModTexts::text(const Row& row, const QString& language) const
{
    if (const EditField* field = fieldOf(row, language))
        return field->text();
    if (const L10nRow* held = l10nRowOf(row)) {
        const std::optional<LanguageText> found = textOf(*held, language);
        return found ? found->text : QString();
    }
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
        // An emptied text that was read stays in the list, so that the writer can see it was
        // emptied; one the user added leaves no trace.
        if (text.isEmpty() && !texts.at(i).asRead)
            texts.removeAt(i);
        else
            texts[i].text = text;
        return;
    }
    if (text.isEmpty())
        return;
    // Walks back over the new texts that rank higher and stops at the first one read. With en and
    // ru read and fr and it added, es (rank 3) passes it (4) and stops at fr (2), giving en, ru,
    // fr, es, it.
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
    // Only item 0 gets this far, because isEditable() has turned the others away, so a single list
    // is enough.
    if (row.kind == Kind::StoreItemName && m_storeItemNames.isEmpty())
        m_storeItemNames.append(QList<LanguageText>());
    // This call turns an l10n row from its chain to an edited list, even when the text set equals
    // the one read.
    QList<LanguageText>* texts = l10nRowOf(row) ? &editedTextsOf(m_l10n[size_t(row.index)]) : languagesOf(row);
    if (!texts)
        return;
    // Asked before the text is set, since afterwards the language would already be among those
    // found and the new column would go unannounced.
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
        // Emptied texts are passed over, so a language that has nothing else left is no longer a
        // column unless it was added as one.
        for (const LanguageText& text : texts) {
            if (!text.text.isEmpty() && !found.contains(text.language))
                found << text.language;
        }
    };
    // The texts as read name their languages by their place in m_languageNames.
    std::vector<bool> seen(size_t(m_languageNames.size()), false);
    const auto addRead = [&](const L10nRow& held) {
        for (qint32 at = held.firstRead; at >= 0; at = m_readTexts[size_t(at)].next) {
            const ReadText& read = m_readTexts[size_t(at)];
            // The bit per language keeps the string search in `found` to one for each language
            // read, instead of one for each of many thousand texts.
            if (*read.text == 0 || seen[size_t(read.language)])
                continue;
            seen[size_t(read.language)] = true;
            if (const QString& language = m_languageNames.at(qsizetype(read.language)); !found.contains(language))
                found << language;
        }
    };
    for (const Row& row : fieldRows()) {
        for (const char* language : {DescriptorFormat::German, DescriptorFormat::English}) {
            const QString code = QString::fromLatin1(language);
            if (const EditField* field = fieldOf(row, code); field && !field->isEmpty() && !found.contains(code))
                found << code;
        }
        if (const QList<LanguageText>* texts = languagesOf(row))
            add(*texts);
    }
    for (const L10nRow& held : m_l10n) {
        if (held.edited >= 0)
            add(m_editedTexts.at(held.edited));
        else
            addRead(held);
    }
    // Stable, so that unknown codes, which all rank alike, keep the order in which they were
    // found.
    std::stable_sort(found.begin(), found.end(), [](const QString& one, const QString& other) {
        return GameLanguages::rank(one) < GameLanguages::rank(other);
    });
    return found;
}

void ModTexts::addLanguage(const QString& language)
{
    // A language that already has a text is not recorded, so its column still depends on those
    // texts.
    if (language.isEmpty() || languages().contains(language))
        return;
    m_addedLanguages << language;
    emit tableChanged();
}

bool ModTexts::addKey(const QString& key)
{
    // Only the present rows are searched: a key taken out earlier can be added again. It then gets
    // a new row that does not count as read, while the old one stays in m_removed.
    if (key.isEmpty() || rowOfKey(key))
        return false;
    L10nRow& added = m_l10n[size_t(rowOfOrAdd(keyBytes(key)))];
    // Where the mod keeps its texts: its section when it has one, else its prefix files.
    added.inSection = m_hasSection || m_prefix.isEmpty();
    added.inPrefixFiles = !added.inSection;
    changed();
    emit tableChanged();
    return true;
}

void ModTexts::removeKey(const QString& key)
{
    const qsizetype index = rowOfKeyBytes(keyBytes(key));
    if (index < 0)
        return;
    // Only a row that was read is kept, for the writers to take out of its files; one added since
    // then simply goes.
    if (m_l10n[size_t(index)].read)
        m_removed.push_back(m_l10n[size_t(index)]);
    m_l10n.erase(m_l10n.begin() + index);
    // A freed slot in the middle of a run would end the search for the keys behind it, so the
    // whole index is placed again. Every later row moves up by one, and any Row or handle kept for
    // it is then out of date.
    placeKeys(m_keySlots.size(), qint32(index));
    changed();
    emit tableChanged();
}

std::optional<ModTexts::Row> ModTexts::rowOfKey(const QString& key) const
{
    const qsizetype index = rowOfKeyBytes(keyBytes(key));
    if (index < 0)
        return std::nullopt;
    return Row{Kind::L10n, int(index)};
}

void ModTexts::addRead(const Row& row, const QString& language, const QString& text)
{
    if (!takesRead(row, language))
        return;
    if (row.kind == Kind::StoreItemName) {
        // Items may come with gaps: a first text for index 2 makes three lists, the first two of
        // them empty.
        while (m_storeItemNames.size() <= row.index)
            m_storeItemNames.append(QList<LanguageText>());
    }
    // Never null here: takesRead() refuses l10n rows, and the loop above has made the store item's
    // list.
    languagesOf(row)->append(LanguageText{language, text, text});
}

bool ModTexts::takesRead(const Row& row, const QString& language) const
{
    if (row.kind == Kind::L10n || fieldOf(row, language))
        return false;
    const QList<LanguageText>* texts = languagesOf(row);
    // A store item without a list yet takes any language that no field holds.
    return !texts || !find(*texts, language);
}

void ModTexts::addReadL10n(const QString& key, const QString& language, const QString& text, bool fromPrefixFile)
{
    const Row row = addReadL10nKey(keyBytes(key), fromPrefixFile);
    // An empty language stops here, with the key recorded and its row left without a text.
    if (!language.isEmpty())
        addReadL10nText(row, languageId(language), text.toUtf8());
}

ModTexts::LanguageId ModTexts::languageId(const QString& language)
{
    const auto known = m_languageIds.constFind(language);
    if (known != m_languageIds.cend())
        return *known;
    // The id is the place in m_languageNames, the first language getting 0. Names are only
    // appended until clear(), so ids stay valid while texts refer to them.
    const auto id = LanguageId(m_languageNames.size());
    m_languageNames.append(language);
    m_languageIds.insert(language, id);
    return id;
}

// The held bytes end with a NUL, as a QByteArray does: a text that begins in them ends in them.
bool ModTexts::liesInHeldBytes(const char* text) const
{
    if (m_heldBytes.isEmpty())
        return false;
    // Only the bytes held last are looked at: a text lying in an earlier file's bytes is copied
    // instead.
    const QByteArray& last = m_heldBytes.constLast();
    // Unlike the built-in comparison, std::less_equal gives a defined order for pointers into
    // unrelated memory, which a text from elsewhere is.
    const std::less_equal<const char*> notAfter;
    return notAfter(last.constData(), text) && notAfter(text, last.constData() + last.size());
}

const char* ModTexts::kept(QByteArrayView bytes)
{
    const char* end = bytes.data() + bytes.size();
    // The byte at `end` is read only once it is known to lie in the held bytes. For the view abc
    // within abcdef that byte is d, not NUL, so the view is copied.
    if (liesInHeldBytes(bytes.data()) && liesInHeldBytes(end) && *end == 0)
        return bytes.data();
    // The list may move its QByteArrays as it grows, but their characters stay where they are, so
    // the pointer remains good.
    return m_copiedBytes.emplaceBack(bytes.toByteArray()).constData();
}

qint32 ModTexts::rowOfOrAdd(QByteArrayView key)
{
    // One look-up, which finds the place of a new key too.
    if (m_keySlots.empty())
        m_keySlots.resize(16);
    quint32 hash = hashOf(key);
    size_t slot = slotOf(key, hash);
    // The mask gives the distance from the key's own place even where the search wrapped round: in
    // 16 places, from 14 to slot 1 is (1 - 14) & 15 = 3. A table of 64 places or fewer cannot
    // reach the limit.
    if (m_keySlots[slot].row < 0 && !m_strongHash &&
        ((slot - hash) & (m_keySlots.size() - 1)) > L10nKeyHash::farFromPlace) {
        // Set first, because hashOf() chooses by it; the hash and the slot found before are void
        // afterwards and are taken again.
        m_strongHash = true;
        hashKeysAgain();
        hash = hashOf(key);
        slot = slotOf(key, hash);
    }
    if (m_keySlots[slot].row < 0) {
        // Keeps the table at most half full: the ninth key in 16 places gives 18 > 16 and doubles
        // it to 32. The free places left over are also what ends the search in slotOf().
        if (2 * (m_l10n.size() + 1) > m_keySlots.size()) {
            placeKeys(2 * m_keySlots.size());
            // The key's place was found in the smaller table; its hash still holds.
            slot = slotOf(key, hash);
        }
        L10nRow& added = m_l10n.emplace_back();
        added.key = kept(key);
        added.keySize = qint32(key.size());
        m_keySlots[slot] = {hash, qint32(m_l10n.size() - 1)};
    }
    return m_keySlots[slot].row;
}

ModTexts::Row ModTexts::addReadL10nKey(QByteArrayView key, bool fromPrefixFile)
{
    const qint32 index = rowOfOrAdd(key);
    L10nRow& held = m_l10n[size_t(index)];
    // A key met again gives the same row and the flags add up, so a text in both the section and a
    // prefix file has both set.
    held.read = true;
    (fromPrefixFile ? held.inPrefixFiles : held.inSection) = true;
    return Row{Kind::L10n, index};
}

bool ModTexts::takesAnotherReadL10n(const L10nRow& row, LanguageId language) const
{
    // The section's text is shown where both places hold one.
    if (row.edited >= 0)
        return !find(m_editedTexts.at(row.edited), m_languageNames.at(qsizetype(language)));
    // The bound also guards the shift, which is undefined for 32 and more. Id 5 looks at the bit
    // 1u << 5 = 32; ids from 32 on need the walk below.
    if (const auto id = quint32(language); id < readLanguageBits)
        return (row.readLanguages & (1u << id)) == 0;
    return !readTextOf(row, language);
}

void ModTexts::expectReadL10n(qsizetype keys, qsizetype texts)
{
    if (keys <= 0)
        return;
    // Only room is made and no row is added, so a wrong guess costs memory or some growing, not
    // content.
    m_l10n.reserve(m_l10n.size() + size_t(keys));
    m_readTexts.reserve(m_readTexts.size() + size_t(std::max<qsizetype>(texts, 0)));
    // The index grows as the keys come: filling one made at its full size at once is slower, as
    // every key then lands in a table larger than the caches, which a growing one is only late.
}

void ModTexts::addReadL10nText(const Row& row, LanguageId language, QByteArrayView text)
{
    // Also false for a row that is not in the table, which is what allows the unchecked index
    // below.
    if (!takesReadL10n(row, language))
        return;
    L10nRow& held = m_l10n[size_t(row.index)];
    // An edited row is read from its list alone, so a text that arrives later must go there and
    // not into the chain.
    if (held.edited >= 0) {
        const QString read = Xml::fromUtf8(text.data(), text.size());
        m_editedTexts[held.edited].append(LanguageText{m_languageNames.at(qsizetype(language)), read, read});
        return;
    }
    addReadText(held, language, kept(text));
}

void ModTexts::addReadL10nTextEndedByNul(const Row& row, LanguageId language, const char* text)
{
    // A text is taken as it lies only when nothing has to be converted or copied; otherwise the
    // view below measures it up to its NUL first.
    if (liesInHeldBytes(text) && takesReadL10n(row, language) && m_l10n[size_t(row.index)].edited < 0)
        addReadText(m_l10n[size_t(row.index)], language, text);
    else
        addReadL10nText(row, language, QByteArrayView(text));
}

void ModTexts::addReadText(L10nRow& row, LanguageId language, const char* kept)
{
    ReadText& added = m_readTexts.emplace_back();
    added.text = kept;
    added.language = language;
    // Texts are linked by index and not by pointer, since the vector moves them as it grows. The
    // first text sets firstRead, and a later one sets the next of the row's last, so file order is
    // kept without a walk.
    const auto at = qint32(m_readTexts.size() - 1);
    (row.lastRead >= 0 ? m_readTexts[size_t(row.lastRead)].next : row.firstRead) = at;
    row.lastRead = at;
    if (const auto id = quint32(language); id < readLanguageBits)
        row.readLanguages |= 1u << id;
}

size_t ModTexts::slotOf(QByteArrayView key, quint32 hash) const
{
    // A mask works as a remainder only for a power of two, which 16 and its doublings are.
    const size_t mask = m_keySlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const KeySlot& slot = m_keySlots[at];
        // Ends at the key or at the first free place, where a new key belongs; the caller tells
        // them apart by the row. Comparing hashes first spares most comparisons of bytes.
        if (slot.row < 0 || (slot.hash == hash && sameBytes(keyOf(m_l10n[size_t(slot.row)]), key)))
            return at;
    }
}

qsizetype ModTexts::rowOfKeyBytes(QByteArrayView key) const
{
    // A free place holds row -1, which serves as the answer for a missing key; an empty index has
    // no place to look at.
    return m_keySlots.empty() ? -1 : m_keySlots[slotOf(key, hashOf(key))].row;
}

quint32 ModTexts::hashOf(QByteArrayView key) const
{
    return m_strongHash ? L10nKeyHash::strong(key) : L10nKeyHash::fast(key);
}

void ModTexts::hashKeysAgain()
{
    for (KeySlot& slot : m_keySlots) {
        if (slot.row >= 0)
            slot.hash = hashOf(keyOf(m_l10n[size_t(slot.row)]));
    }
    // Until this has run, the new hashes stand in places chosen by the old ones, so no key may be
    // looked up in between.
    placeKeys(m_keySlots.size());
}

// The keys differ, so each goes to the first free place from its hash on; the hashes are those the
// index holds, so that no key is hashed again.
void ModTexts::placeKeys(size_t places, qint32 removed)
{
    // After the swap, `held` is the old index and m_keySlots the new, free one. `places` must be a
    // power of two and larger than the number of rows, or the search for a free place would not
    // end.
    std::vector<KeySlot> held(places);
    held.swap(m_keySlots);
    const size_t mask = places - 1;
    for (const KeySlot& slot : held) {
        if (slot.row < 0 || slot.row == removed)
            continue;
        size_t at = slot.hash & mask;
        while (m_keySlots[at].row >= 0)
            at = (at + 1) & mask;
        // With row 2 taken out, rows 3 and 4 are entered as 2 and 3, as they stand in m_l10n after
        // the erase.
        m_keySlots[at] = {slot.hash, removed >= 0 && slot.row > removed ? slot.row - 1 : slot.row};
    }
}

const QList<LanguageText>* ModTexts::otherLanguages(const Row& row) const
{
    if (row.kind == Kind::L10n)
        return nullptr;
    // Static, so that the pointer returned for a store item without a list stays valid.
    static const QList<LanguageText> none;
    const QList<LanguageText>* texts = languagesOf(row);
    return texts ? texts : &none;
}

bool ModTexts::otherLanguagesUnchanged(const Row& row) const
{
    const QList<LanguageText>* texts = otherLanguages(row);
    // An l10n row has no such list and gives true here whatever its texts are; unchanged() answers
    // for those.
    return !texts || allUnchanged(*texts);
}

bool ModTexts::knowsLanguage(const Row& row, const QString& language) const
{
    const QList<LanguageText>* texts = otherLanguages(row);
    // A text that was read and then emptied still counts, because setIn() keeps its entry.
    return texts && find(*texts, language);
}

std::optional<QByteArrayView> ModTexts::keyUtf8(const Row& row) const
{
    const L10nRow* held = l10nRowOf(row);
    if (!held)
        return std::nullopt;
    const QByteArrayView key = keyOf(*held);
    return !key.isEmpty() && key.front() == notUtf8 ? std::nullopt : std::optional<QByteArrayView>(key);
}

bool ModTexts::holdsReadTexts(const Row& row) const
{
    const L10nRow* held = l10nRowOf(row);
    // Also true for an added key that has had no text set yet: it has neither a chain nor a list.
    return held && held->edited < 0;
}

std::optional<ModTexts::LanguageId> ModTexts::readLanguageId(const QString& language) const
{
    const auto id = m_languageIds.constFind(language);
    return id == m_languageIds.cend() ? std::nullopt : std::optional<LanguageId>(*id);
}

QByteArrayView ModTexts::readUtf8(const Row& row, LanguageId language) const
{
    const L10nRow* held = l10nRowOf(row);
    // An edited row gives nothing here even if its chain still has the language, as that text may
    // be out of date.
    const ReadText* read = held && held->edited < 0 ? readTextOf(*held, language) : nullptr;
    return read ? QByteArrayView(read->text) : QByteArrayView();
}

std::optional<L10nText> ModTexts::l10nText(const QString& key) const
{
    const qsizetype index = rowOfKeyBytes(keyBytes(key));
    return index < 0 ? std::nullopt : std::optional<L10nText>(l10nTextAt(index));
}

QList<L10nText> ModTexts::removedL10nTexts() const
{
    QList<L10nText> removed;
    // The flag makes these handles count in m_removed instead of m_l10n.
    for (size_t index = 0; index < m_removed.size(); ++index)
        removed.append(L10nText(*this, qsizetype(index), true));
    return removed;
}

bool ModTexts::sectionUnchanged() const
{
    const bool removedAny =
        std::any_of(m_removed.cbegin(), m_removed.cend(), [](const L10nRow& row) { return row.inSection; });
    // Covers additions too: a new row in the section was not read, so unchanged() is false for it.
    return !removedAny && std::all_of(m_l10n.cbegin(), m_l10n.cend(),
                                      [&](const L10nRow& row) { return !row.inSection || unchanged(row); });
}

bool ModTexts::hasNewSectionTexts() const
{
    // Asks about keys only: a new language on a key that was read does not count.
    return std::any_of(m_l10n.cbegin(), m_l10n.cend(), [](const L10nRow& row) { return row.inSection && !row.read; });
}

void ModTexts::changed()
{
    // Raised before the signal, so that whoever receives it already sees the new number.
    ++m_revision;
    emit textChanged();
}
