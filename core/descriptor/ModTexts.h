#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct DescriptorFields;
class EditField;

namespace GameLanguages {

// The language codes the game knows, in the order its log lists them:
// en de fr es it pl cz hu nl ru jp pt cs ct br tr ro kr.
const QStringList& codes();

// The code's place in codes(); codes the game does not know come after them all.
int rank(const QString& code);

} // namespace GameLanguages

// The hashes of ModTexts' index of the l10n keys: a fast one, seeded for the process, and Qt's
// seeded SipHash, which the index goes over to for good when a new key lands farther than
// farFromPlace from its place, as the keys of a file made to collide under the fast hash would.
// A good hash keeps every key far nearer in a table at most half full that fits in memory.
namespace L10nKeyHash {

quint32 fast(QByteArrayView key);
quint32 strong(QByteArrayView key);
inline constexpr size_t farFromPlace = 64;

} // namespace L10nKeyHash

// One text of the mod in one language.
struct LanguageText {
    QString language;
    QString text;
    std::optional<QString> asRead; // as the opened file had it; none for a text the user added

    bool unchanged() const { return asRead && *asRead == text; }
};

class ModTexts;

// An l10n text of the table, as the writers of the section and of the prefix files read it: a
// handle that is valid while the table is unchanged. Its texts are made when asked for.
class L10nText {
public:
    QString key() const;
    // The section's languages in its order, then those of the prefix files.
    QList<LanguageText> texts() const;
    std::optional<LanguageText> text(const QString& language) const;
    bool inSection() const;     // the descriptor's own l10n section holds it
    bool inPrefixFiles() const; // the files <prefix>_<language>.xml hold it
    bool read() const;          // the opened mod had it
    // Read, and every language as read.
    bool unchanged() const;

private:
    friend class ModTexts;
    L10nText(const ModTexts& table, qsizetype index, bool removed) : m_table(&table), m_index(index), m_removed(removed)
    {
    }

    const ModTexts* m_table;
    qsizetype m_index;
    bool m_removed;
};

// Every text of a mod in every language: the title, the description, each store item's name and
// each l10n text. German and English of the title, the description and the first store item's name
// are the form's fields, so a change in either shows in the other; every other language is held
// here. The reader fills it, the writer and the prefix files' save read it, the languages window
// and the command-line tool show and change it. A mod may have many thousand l10n texts: as read,
// each stays the UTF-8 of the file it came from, whose bytes the table keeps, and becomes a QString
// only when asked for; their keys are found by an index of their bytes.
class ModTexts : public QObject {
    Q_OBJECT
public:
    enum class Kind { Title, Description, StoreItemName, L10n };
    // A row of the table: `index` is the store item (from 0) or the l10n text's position.
    struct Row {
        Kind kind = Kind::Title;
        int index = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit ModTexts(DescriptorFields& fields);

    // Holds no text but the fields': after New, and before reading.
    void clear();

    // The rows: the title, the description, each store item's name (the first while the shop
    // section is on), then each l10n text in the order read or added.
    QList<Row> rows() const;
    // The rows before the l10n texts: the title, the description and the store items' names.
    QList<Row> fieldRows() const;
    // How the tool and the tests name a row: "title", "description", "storeItemName",
    // "storeItemName[2]", or the l10n key.
    QString rowName(const Row& row) const;
    // The text of the row in `language`; empty when it has none.
    QString text(const Row& row, const QString& language) const;
    // The form's field that holds the row's text in `language`: German and English of the title,
    // the description and the first store item's name; null for a text held here.
    const EditField* field(const Row& row, const QString& language) const { return fieldOf(row, language); }
    // The further store items' names are shown only: the form edits the first store item alone.
    bool isEditable(const Row& row) const;
    // Sets the row's text in `language`; the empty text takes the language out of the row.
    void setText(const Row& row, const QString& language, const QString& text);

    // The languages of the table: every language a text has, and those added as columns, in the
    // order of GameLanguages::codes(), codes the game does not know behind them.
    QStringList languages() const;
    void addLanguage(const QString& language);

    // Adds an l10n text with no language yet, where the mod keeps its texts: its section when it has
    // one, else its prefix files. False when the key is taken or empty.
    bool addKey(const QString& key);
    // Takes the l10n text out of every place that holds it.
    void removeKey(const QString& key);
    std::optional<Row> rowOfKey(const QString& key) const;

    // What the reader found. `language` texts in the order of the file.
    void addRead(const Row& row, const QString& language, const QString& text);
    // Whether addRead() keeps a text of `language` for the row: not for German and English where
    // the form's fields hold them, and not a second text of one language, of which the game takes
    // the first. A reader asks before it makes the text.
    bool takesRead(const Row& row, const QString& language) const;
    // An l10n text read from the section or, with `fromPrefixFile`, from the prefix file of
    // `language`; an empty `language` records the key alone, for a text that has none. The key and
    // the text are as a file holds them, valid UTF-16.
    void addReadL10n(const QString& key, const QString& language, const QString& text, bool fromPrefixFile);
    // The same in steps, for a reader of many texts, in UTF-8 as a loaded file holds them: the key
    // once, which gives its row, then each language of it, named by languageId(). As with
    // takesRead(), takesReadL10n() tells whether the row keeps a text of `language` (the first of
    // each language is kept). A text that lies in the bytes last given to holdBytes(), ended by a
    // NUL as the loaded tree's texts are, is kept where it lies and converted only when asked for;
    // any other is copied.
    enum class LanguageId : qint32 {};
    LanguageId languageId(const QString& language);
    void holdBytes(const QByteArray& bytes) { m_heldBytes.append(bytes); }
    Row addReadL10nKey(QByteArrayView key, bool fromPrefixFile);
    bool takesReadL10n(const Row& row, LanguageId language) const
    {
        // Asked for each text read: the common case, a row as read and one of the first languages,
        // is a look at a bit.
        const L10nRow* held = l10nRowOf(row);
        if (held && held->edited < 0 && quint32(language) < readLanguageBits)
            return (held->readLanguages & (1u << quint32(language))) == 0;
        return held && takesAnotherReadL10n(*held, language);
    }
    void addReadL10nText(const Row& row, LanguageId language, QByteArrayView text);
    // The same for a text up to a NUL, as a loaded document holds one: not measured where it lies
    // in the bytes last held.
    void addReadL10nTextEndedByNul(const Row& row, LanguageId language, const char* text);
    // A reader that can guess how many more l10n keys and texts are to come says so first, so that
    // the table makes room for their rows and texts once rather than growing again and again.
    void expectReadL10n(qsizetype keys, qsizetype texts);
    // Reading is done: whoever shows the table shows what was read.
    void finishReading() { emit tableChanged(); }
    // The descriptor has an l10n section (also an empty one); its prefix files are named `prefix`.
    void setHasSection(bool has) { m_hasSection = has; }
    bool hasSection() const { return m_hasSection; }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    const QString& prefix() const { return m_prefix; }
    // Why prefix files were not read (a prefix that leads outside the mod, a file that does not
    // load), one message each, in the interface's message language.
    void addPrefixProblem(const QString& problem) { m_prefixProblems << problem; }
    const QStringList& prefixProblems() const { return m_prefixProblems; }

    // For the writer: the languages of a title, description or store item name beside German and
    // English, in the order Save writes them (the file's, then new ones in the order of the code
    // list), emptied ones included; null for an l10n row.
    const QList<LanguageText>* otherLanguages(const Row& row) const;
    // Whether the row's further languages are as read.
    bool otherLanguagesUnchanged(const Row& row) const;
    // Whether the row has a text in `language` beside German and English, as read or set.
    bool knowsLanguage(const Row& row, const QString& language) const;

    // For a writer of many l10n texts, in the UTF-8 they were read in, without making QStrings of
    // them: the key of an l10n row, none for one given that is not valid UTF-16 (rowName() gives
    // it); whether the row's texts are as read and held so, which readUtf8() then gives (else
    // text() does); the id of a language that texts were read in, none for another; and the row's
    // text in that language, empty where it has none.
    std::optional<QByteArrayView> keyUtf8(const Row& row) const;
    bool holdsReadTexts(const Row& row) const;
    std::optional<LanguageId> readLanguageId(const QString& language) const;
    QByteArrayView readUtf8(const Row& row, LanguageId language) const;

    // The l10n texts in the order of their rows.
    qsizetype l10nCount() const { return qsizetype(m_l10n.size()); }
    L10nText l10nTextAt(qsizetype index) const { return L10nText(*this, index, false); }
    std::optional<L10nText> l10nText(const QString& key) const;
    // The l10n texts read that were taken out, each with the places that held it.
    QList<L10nText> removedL10nTexts() const;
    // Whether the descriptor's l10n section is as read: no text of it changed, added or taken out.
    bool sectionUnchanged() const;
    // Whether texts were added to the section.
    bool hasNewSectionTexts() const;

    // Counts every change, so that whoever saved can tell a changed table.
    quint64 revision() const { return m_revision; }

signals:
    // A text changed.
    void textChanged();
    // Rows or columns came or went.
    void tableChanged();

private:
    friend class L10nText;

    static constexpr quint32 readLanguageBits = 32;
    // A text of an l10n row as read: its UTF-8 up to a NUL, in bytes the table holds, and the next
    // text of the row.
    struct ReadText {
        const char* text = nullptr;
        LanguageId language{};
        qint32 next = -1;
    };
    // An l10n text. Its texts are those read, in m_readTexts, until one of them is set: from then
    // on they are all in m_editedTexts.
    struct L10nRow {
        const char* key = nullptr; // keyBytes(), in bytes the table holds
        qint32 keySize = 0;
        qint32 firstRead = -1;
        qint32 lastRead = -1;
        qint32 edited = -1;
        // Of the languages with the first ids, those it has as read, one bit each, so that a reader
        // sees without a walk over its texts that one is new.
        quint32 readLanguages = 0;
        static_assert(sizeof(readLanguages) * 8 == readLanguageBits);
        bool inSection = false;
        bool inPrefixFiles = false;
        bool read = false;
    };
    bool takesAnotherReadL10n(const L10nRow& row, LanguageId language) const;
    // A place of the index of the keys: a row, and the hash of its key; -1 for a free place.
    struct KeySlot {
        quint32 hash = 0;
        qint32 row = -1;
    };

    EditField* fieldOf(const Row& row, const QString& language) const;
    // The texts of a title, description or store item name row; null for an l10n row.
    QList<LanguageText>* languagesOf(const Row& row);
    const QList<LanguageText>* languagesOf(const Row& row) const;
    static void setIn(QList<LanguageText>& texts, const QString& language, const QString& text);
    void changed();

    const L10nRow* l10nRowOf(const Row& row) const
    {
        const bool held = row.kind == Kind::L10n && row.index >= 0 && size_t(row.index) < m_l10n.size();
        return held ? &m_l10n[size_t(row.index)] : nullptr;
    }
    const L10nRow& rowAt(const L10nText& text) const;
    static QByteArrayView keyOf(const L10nRow& row) { return QByteArrayView(row.key, row.keySize); }
    QString textOf(const ReadText& text) const;
    const ReadText* readTextOf(const L10nRow& row, LanguageId language) const;
    QList<LanguageText> textsOf(const L10nRow& row) const;
    std::optional<LanguageText> textOf(const L10nRow& row, const QString& language) const;
    bool unchanged(const L10nRow& row) const;
    // The row's texts as a list that setText() changes, made from those read the first time.
    QList<LanguageText>& editedTextsOf(L10nRow& row);
    // The bytes as the table holds them, up to a NUL: where they lie when they lie in the bytes
    // last held and end there with a NUL, else a copy of them.
    const char* kept(QByteArrayView bytes);
    bool liesInHeldBytes(const char* text) const;
    void addReadText(L10nRow& row, LanguageId language, const char* kept);

    // The index of the keys: open addressing over their hashes, at most half full. The hash is
    // L10nKeyHash's fast one until a new key lands far from its place, then its strong one, so that
    // a file whose keys collide costs one more pass over the keys so far.
    quint32 hashOf(QByteArrayView key) const;
    void hashKeysAgain();
    qsizetype rowOfKeyBytes(QByteArrayView key) const;
    // The row of the key, a new one with nothing set when the key is new.
    qint32 rowOfOrAdd(QByteArrayView key);
    size_t slotOf(QByteArrayView key, quint32 hash) const;
    // Places the keys again in `places` places, leaving out the row `removed`, whose followers move
    // up by one.
    void placeKeys(size_t places, qint32 removed = -1);

    DescriptorFields& m_fields;
    QList<LanguageText> m_title;       // beside German and English
    QList<LanguageText> m_description; // beside German and English
    // The first store item's beside German and English, every language of the others.
    QList<QList<LanguageText>> m_storeItemNames;
    std::vector<L10nRow> m_l10n;
    std::vector<L10nRow> m_removed;
    std::vector<ReadText> m_readTexts;
    QList<QList<LanguageText>> m_editedTexts;
    // What the keys and the texts read lie in: the loaded files' bytes, and copies of others.
    QList<QByteArray> m_heldBytes;
    QList<QByteArray> m_copiedBytes;
    std::vector<KeySlot> m_keySlots;
    bool m_strongHash = false;
    QStringList m_languageNames; // by LanguageId
    QHash<QString, LanguageId> m_languageIds;
    QStringList m_addedLanguages;
    bool m_hasSection = false;
    QString m_prefix;
    QStringList m_prefixProblems;
    quint64 m_revision = 0;
};
