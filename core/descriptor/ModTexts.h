#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

struct DescriptorFields;
class EditField;

namespace GameLanguages {

// The language codes the game knows, in the order its log lists them:
// en de fr es it pl cz hu nl ru jp pt cs ct br tr ro kr.
const QStringList& codes();

// The code's place in codes(); codes the game does not know come after them all.
int rank(const QString& code);

} // namespace GameLanguages

// One text of the mod in one language.
struct LanguageText {
    QString language;
    QString text;
    std::optional<QString> asRead; // as the opened file had it; none for a text the user added

    bool unchanged() const { return asRead && *asRead == text; }
};

// A text of the descriptor's l10n section or of its prefix files, by key, in every language it has.
struct L10nText {
    QString key;
    QList<LanguageText> texts;  // the section's languages in its order, then those of the prefix files
    bool inSection = false;     // the descriptor's own l10n section holds it
    bool inPrefixFiles = false; // the files <prefix>_<language>.xml hold it
    bool read = false;          // the opened mod had it

    // Read, and every language as read.
    bool unchanged() const;
};

// Every text of a mod in every language: the title, the description, each store item's name and
// each l10n text. German and English of the title, the description and the first store item's name
// are the form's fields, so a change in either shows in the other; every other language is held
// here. The reader fills it, the writer and the prefix files' save read it, the languages window
// and the command-line tool show and change it.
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
    // `language`; an empty `language` records the key alone, for a text that has none.
    void addReadL10n(const QString& key, const QString& language, const QString& text, bool fromPrefixFile);
    // The same in steps, for a reader of many texts: the key once, which gives its row, then each
    // language of it. As with takesRead(), takesReadL10n() tells whether the row keeps a text of
    // `language` (the first of each language is kept). `languages` is how many the reader may add
    // to a new row, which makes room for them at once.
    Row addReadL10nKey(const QString& key, bool fromPrefixFile, qsizetype languages = 0);
    bool takesReadL10n(const Row& row, const QString& language) const;
    void addReadL10nText(const Row& row, const QString& language, const QString& text);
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

    const QList<L10nText>& l10nTexts() const { return m_l10n; }
    const L10nText* l10nText(const QString& key) const;
    // The l10n texts read that were taken out, each with the places that held it.
    const QList<L10nText>& removedL10nTexts() const { return m_removed; }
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
    EditField* fieldOf(const Row& row, const QString& language) const;
    QList<LanguageText>* languagesOf(const Row& row);
    const QList<LanguageText>* languagesOf(const Row& row) const;
    static void setIn(QList<LanguageText>& texts, const QString& language, const QString& text);
    void changed();

    DescriptorFields& m_fields;
    QList<LanguageText> m_title;       // beside German and English
    QList<LanguageText> m_description; // beside German and English
    // The first store item's beside German and English, every language of the others.
    QList<QList<LanguageText>> m_storeItemNames;
    QList<L10nText> m_l10n;
    QHash<QString, int> m_keys;
    QList<L10nText> m_removed;
    QStringList m_addedLanguages;
    bool m_hasSection = false;
    QString m_prefix;
    QStringList m_prefixProblems;
    quint64 m_revision = 0;
};
