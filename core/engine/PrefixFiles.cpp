/*
 * Reads a mod's language files into the table of texts and works out the new bytes of those a save
 * has to write. ModFiles hides whether the files lie in a folder or in an archive. On reading,
 * each file is parsed and its keys go into ModTexts; on saving, the user's changes are gathered by
 * language, compared with the file as it lies there now, and merged into it only where they make a
 * difference. changedFiles() only returns bytes; writeBeside() puts such a list on disk beside a
 * descriptor that is a file of its own.
 */
#include "engine/PrefixFiles.h"

#include "base/AtomicFileWrite.h"
#include "base/Error.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorFormat.h"
#include "descriptor/ModTexts.h"
#include "engine/DescriptorLocation.h"
#include "engine/DocumentCommands.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace PrefixFiles {
namespace F = DescriptorFormat;

namespace {

// The texts of one prefix file: its keys and texts in the file's order, the first of each key.
using FileTexts = QList<std::pair<QString, QString>>;

// One change of a prefix file: the key's new text, or none to take the key out.
using Edits = QList<std::pair<QString, std::optional<QString>>>;

XmlNode child(XmlNode parent, const char* name)
{
    return parent.childNamed(name);
}

// F::PrefixText names both the element and its attribute that holds the text, so the same constant
// is used below for either.
bool isTextElement(XmlNode node)
{
    return node.isElement() && node.utf8Name() == std::string_view(F::PrefixText);
}

// The mod's files where the descriptor lives: its folder, or the archive's entries.
class ModFiles {
public:
    // An archive is opened only when it already exists. For a save to a new archive m_archive
    // stays empty, filesOf() then finds no names and read() gives nothing, so the language files
    // are built as new ones.
    explicit ModFiles(const DescriptorLocation& where) : m_where(where)
    {
        if (where.isArchiveEntry() && QFileInfo(where.path()).isFile())
            m_archive.emplace(where.path());
    }

    // The names of the files of the prefix, each with its language.
    QList<std::pair<QString, QString>> filesOf(const QString& prefix) const
    {
        // With the prefix "texts/l10n", base is "l10n_" and folder is "texts/"; a prefix without a
        // folder has the path ".", which becomes an empty folder so that the names match those of
        // archive entries.
        const QString base = QFileInfo(prefix).fileName() + u'_';
        const QString folder = QFileInfo(prefix).path() == u'.' ? QString() : QFileInfo(prefix).path() + u'/';
        QStringList names;
        if (m_archive) {
            names = m_archive->names();
        } else if (!m_where.isArchiveEntry()) {
            for (const QString& name :
                 QDir(root() + u'/' + folder).entryList({base + QStringLiteral("*.xml")}, QDir::Files))
                names << folder + name;
        }
        QList<std::pair<QString, QString>> files;
        for (const QString& name : names) {
            // Folder listings and archive names pass the same case-sensitive test here, as QDir's
            // own name filter ignores case by default.
            if (!name.startsWith(folder + base) || !name.endsWith(QLatin1String(".xml")))
                continue;
            // "texts/l10n_en.xml" loses the 11 characters of "texts/l10n_" and then the 4 of
            // ".xml", which leaves "en". An empty rest names no language, and one with a slash
            // belongs to a file in a deeper folder of the archive.
            const QString language = name.mid(folder.size() + base.size()).chopped(4);
            if (!language.isEmpty() && !language.contains(u'/'))
                files.append({name, language});
        }
        return files;
    }

    // The file's bytes, or nothing when the mod has no such file. Throws Error for one that is
    // refused or leads out of the mod's folder.
    std::optional<QByteArray> read(const QString& name) const
    {
        if (m_archive) {
            const qsizetype index = m_archive->names().indexOf(name);
            if (index < 0)
                return std::nullopt;
            return m_archive->read(index, FileRead::maxFileSize);
        }
        if (m_where.isArchiveEntry())
            return std::nullopt;
        const QString path = root() + u'/' + name;
        if (!QFileInfo::exists(path))
            return std::nullopt;
        // Both paths are made canonical so that links are resolved before they are compared. The
        // slash at the end matters: without it a neighbouring folder "ModB" would pass as lying
        // inside "Mod".
        const QString inside = QFileInfo(root()).canonicalFilePath() + u'/';
        if (!QFileInfo(path).canonicalFilePath().startsWith(inside))
            throw Error(QStringLiteral("Die Sprachdatei \"%1\" ist eine Verknüpfung, die aus dem Ordner des Mods "
                                       "hinausführt; sie wird weder gelesen noch geschrieben.")
                            .arg(MessageText::fileName(path)));
        return FileRead::readFile(path);
    }

    QString root() const { return QFileInfo(m_where.path()).absolutePath(); }

private:
    DescriptorLocation m_where;
    std::optional<ModArchive::Reader> m_archive;
};

// Gives the texts as changedFiles() compares them with the edits. Elements without a key are left
// out, since no edit can address them, and a missing text attribute reads as an empty text.
FileTexts textsOf(const XmlDocument& document)
{
    FileTexts texts;
    const XmlNode list = child(document.DocumentElement(), F::PrefixTexts);
    for (XmlNode text = list.isNull() ? XmlNode() : list.firstChild(); !text.isNull(); text = text.nextSibling()) {
        if (!isTextElement(text))
            continue;
        const std::optional<QString> key = text.attribute(QString::fromLatin1(F::L10nName));
        if (key && !key->isEmpty())
            texts.append({*key, text.attribute(QString::fromLatin1(F::PrefixText)).value_or(QString())});
    }
    return texts;
}

// The file's texts into the table, in the UTF-8 the file holds them in; the first of each key counts.
void readFileTexts(const XmlDocument& document, ModTexts::LanguageId language, ModTexts& texts)
{
    const XmlNode list = child(document.DocumentElement(), F::PrefixTexts);
    for (XmlNode text = list.isNull() ? XmlNode() : list.firstChild(); !text.isNull(); text = text.nextSibling()) {
        if (!isTextElement(text))
            continue;
        const std::optional<QByteArrayView> key = text.utf8Attribute(F::L10nName);
        if (!key || key->isEmpty())
            continue;
        const ModTexts::Row row = texts.addReadL10nKey(*key, true);
        texts.addReadL10nText(row, language, text.utf8Attribute(F::PrefixText).value_or(QByteArrayView()));
    }
}

// Whether the edits change the file's texts.
bool changes(const FileTexts& texts, const Edits& edits)
{
    QHash<QString, QString> held;
    for (const auto& [key, text] : texts)
        held.insert(key, text);
    for (const auto& [key, text] : edits) {
        const auto found = held.constFind(key);
        // A new text counts when the key is missing or holds another text; a removal counts only
        // when the key is there. Taking out a key that this language's file never had therefore
        // does not cause the file to be written.
        if (text ? (found == held.cend() || *found != *text) : found != held.cend())
            return true;
    }
    return false;
}

void appendText(XmlNode texts, const QString& key, const QString& text)
{
    XmlNode element = texts.AddChild(QString::fromLatin1(F::PrefixText));
    element.setAttribute(QString::fromLatin1(F::L10nName), key);
    element.setAttribute(QString::fromLatin1(F::PrefixText), text);
}

// The texts element rebuilt: each text as read but those the edits change, then the new ones.
void rebuildTexts(XmlDocument& document, XmlNode written, XmlNode loaded, const Edits& edits)
{
    // Holds the edits not yet applied. The loop takes each out once its element is met, so what is
    // left afterwards are the keys the file does not have.
    QHash<QString, std::optional<QString>> pending;
    for (const auto& [key, text] : edits)
        pending.insert(key, text);
    for (XmlNode node = loaded.isNull() ? XmlNode() : loaded.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const std::optional<QString> key =
            isTextElement(node) ? node.attribute(QString::fromLatin1(F::L10nName)) : std::nullopt;
        const auto edit = key ? pending.constFind(*key) : pending.cend();
        // Comments, other elements and texts without a key or without an edit end up here and are
        // carried over, which keeps the rest of the file as it was.
        if (edit == pending.cend()) {
            document.appendKept(written, node);
            continue;
        }
        if (*edit) {
            XmlNode element = written.AddChild(QString::fromLatin1(F::PrefixText));
            // The attributes are written again in their old order, with only the text replaced, so
            // that further attributes of the element survive the edit.
            for (const auto& [name, value] : node.attributes())
                element.appendAttribute(name, name == QLatin1String(F::PrefixText) ? **edit : value);
            // An element that had a key but no text attribute gets one here; the loop above would
            // have found nothing to replace and the new text would be lost.
            if (!node.attribute(QString::fromLatin1(F::PrefixText)))
                element.appendAttribute(QString::fromLatin1(F::PrefixText), **edit);
        }
        // Runs for a removal too, where no element was written. It must come after the last use of
        // `edit`, which points into `pending`.
        pending.remove(*key);
    }
    for (const auto& [key, text] : edits) {
        // The edits are walked in their own order rather than that of the hash, so new texts are
        // appended in a stable order. A removal of a key not in the file has no text and adds
        // nothing.
        if (pending.contains(key) && text)
            appendText(written, key, *text);
    }
}

// The file's new bytes: `base` (a new file when none) with the edits.
QByteArray edited(const std::optional<QByteArray>& base, const QString& name, const Edits& edits)
{
    XmlDocument document;
    document.loadFromBytes(base.value_or(QByteArrayLiteral("<l10n/>")), name);
    if (!base)
        document.setDeclaration(F::XmlVersion, F::XmlEncoding, F::XmlStandalone);
    XmlNode root = document.beginRebuild();
    const XmlNode loaded = document.loadedDocumentElement();
    bool rebuilt = false;
    for (XmlNode node = loaded.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Only the first texts element takes the edits. A second one is kept as it is, as
        // otherwise the new texts would be added twice.
        if (!rebuilt && node.isElement() && node.utf8Name() == std::string_view(F::PrefixTexts)) {
            XmlNode texts = root.AddChild(QString::fromLatin1(F::PrefixTexts));
            for (const auto& [attribute, value] : node.attributes())
                texts.appendAttribute(attribute, value);
            rebuildTexts(document, texts, node, edits);
            rebuilt = true;
        } else {
            document.appendKept(root, node);
        }
    }
    // Reached for a new file, whose starting root is empty, and for an existing file without a
    // texts element: the element is added at the end and filled with the new texts alone.
    if (!rebuilt)
        rebuildTexts(document, root.AddChild(QString::fromLatin1(F::PrefixTexts)), {}, edits);
    return DocumentCommands::savedFileBytes(document.XML());
}

QString fileName(const QString& prefix, const QString& language)
{
    return prefix + u'_' + language + QStringLiteral(".xml");
}

// What the user changed of the prefix files' texts, by language.
QHash<QString, Edits> editsOf(const ModTexts& texts)
{
    QHash<QString, Edits> edits;
    for (qsizetype index = 0; index < texts.l10nCount(); ++index) {
        // A text as read has nothing to change; only one changed or added is made into texts.
        const L10nText text = texts.l10nTextAt(index);
        if (!text.inPrefixFiles() || text.unchanged())
            continue;
        const QString key = text.key();
        for (const LanguageText& language : text.texts()) {
            // Edits are made only for the languages that changed, so the files of the others are
            // not touched. A text the user emptied becomes a removal of its key from that
            // language's file.
            if (!language.unchanged())
                edits[language.language].append(
                    {key, language.text.isEmpty() ? std::nullopt : std::optional<QString>(language.text)});
        }
    }
    for (const L10nText& removed : texts.removedL10nTexts()) {
        if (!removed.inPrefixFiles())
            continue;
        const QString key = removed.key();
        for (const LanguageText& language : removed.texts())
            edits[language.language].append({key, std::nullopt});
    }
    return edits;
}

} // namespace

std::optional<QString> refusal(const QString& prefix)
{
    // Backslashes count as separators as well, so "..\other" is refused like "../other". Only a
    // whole part ".." climbs: "my..texts" is accepted. An empty prefix is refused too, but read()
    // and changedFiles() return before they ask.
    const QString plain = QString(prefix).replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const bool absolute = plain.startsWith(u'/') || drive.match(plain).hasMatch();
    const bool climbs = plain.split(u'/').contains(QStringLiteral(".."));
    if (!absolute && !climbs && !plain.isEmpty())
        return std::nullopt;
    return QStringLiteral("Die Sprachdateien \"%1\" liegen nicht im Mod (ein absoluter Pfad oder \"..\"); sie "
                          "werden weder gelesen noch geschrieben.")
        .arg(prefix);
}

void read(const DescriptorLocation& where, ModTexts& texts)
{
    const QString& prefix = texts.prefix();
    if (prefix.isEmpty())
        return;
    if (const std::optional<QString> refused = refusal(prefix)) {
        texts.addPrefixProblem(*refused);
        return;
    }
    try {
        const ModFiles files(where);
        for (const auto& [name, language] : files.filesOf(prefix)) {
            // Caught for each file, so that one broken file is recorded and the others are still
            // read. The outer catch takes what fails before that, such as opening the archive.
            try {
                const std::optional<QByteArray> bytes = files.read(name);
                if (!bytes)
                    continue;
                XmlDocument document;
                document.loadFromBytes(*bytes, name);
                // The document lives for one turn of the loop, and the keys and texts are passed
                // on as views, so its bytes are given to `texts` before any of them is added.
                texts.holdBytes(document.loadedBytes());
                readFileTexts(document, texts.languageId(language), texts);
            } catch (const Error& error) {
                texts.addPrefixProblem(error.message());
            }
        }
    } catch (const Error& error) {
        texts.addPrefixProblem(error.message());
    }
}

QList<ModArchive::DescriptorEntry> changedFiles(const ModTexts& texts, const DescriptorLocation& target,
                                                const QString& opened)
{
    const QString& prefix = texts.prefix();
    if (prefix.isEmpty() || refusal(prefix))
        return {};
    QHash<QString, Edits> edits = editsOf(texts);
    const ModFiles there(target);
    const bool elsewhere =
        !opened.isEmpty() && QFileInfo(opened).absoluteFilePath() != QFileInfo(target.path()).absoluteFilePath();
    std::optional<ModFiles> source;
    if (elsewhere) {
        source.emplace(DescriptorLocation::of(opened));
        for (const auto& [name, language] : source->filesOf(prefix))
            edits[language];
    }
    QStringList languages = edits.keys();
    // The keys of a QHash come in no fixed order. Sorting by rank, and by name within a rank,
    // gives the same list of files for the same changes.
    std::sort(languages.begin(), languages.end(), [](const QString& one, const QString& other) {
        return GameLanguages::rank(one) < GameLanguages::rank(other) ||
               (GameLanguages::rank(one) == GameLanguages::rank(other) && one < other);
    });
    QList<ModArchive::DescriptorEntry> files;
    for (const QString& language : languages) {
        const QString name = fileName(prefix, language);
        std::optional<QByteArray> base = there.read(name);
        // A file already at the target is the base before one from the opened place. `copied` is
        // true only when the target has none and the source gave one.
        const bool copied = !base && source && (base = source->read(name));
        const Edits& languageEdits = edits.value(language);
        FileTexts held;
        if (base) {
            XmlDocument document;
            document.loadFromBytes(*base, name);
            held = textsOf(document);
        }
        if (!changes(held, languageEdits)) {
            // Saved from one folder to an empty one with only German changed, the English file
            // goes over here byte for byte, while the German one is rebuilt below from the
            // source's copy. A file already at the target that needs no change is left out.
            if (copied)
                files.append({name, *base});
            continue;
        }
        files.append({name, edited(base, name, languageEdits)});
    }
    return files;
}

// Stops with an Error at the first file that fails; files written before it stay written.
void writeBeside(const DescriptorLocation& target, const QList<ModArchive::DescriptorEntry>& files)
{
    const QString root = QFileInfo(target.path()).absolutePath();
    // The slash is added to both sides of the comparison, so that the mod's folder itself passes
    // and a folder whose name merely begins the same does not.
    const QString inside = QFileInfo(root).canonicalFilePath() + u'/';
    for (const ModArchive::DescriptorEntry& file : files) {
        const QString path = root + u'/' + file.entryName;
        // A folder of the prefix that is a link out of the mod takes no file.
        if (!(QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() + u'/').startsWith(inside))
            throw Error(QStringLiteral("Datei \"%1\" wird nicht geschrieben: Ihr Ordner führt aus dem Ordner des "
                                       "Mods hinaus.")
                            .arg(MessageText::fileName(path)));
        if (const std::optional<QString> reason = AtomicFileWrite::writeFile(path, file.bytes))
            throw Error(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2")
                            .arg(MessageText::fileName(path), *reason));
    }
}

} // namespace PrefixFiles
