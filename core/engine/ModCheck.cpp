/*
 * Checks one mod, a folder or a zip archive, and collects findings worded in German and English,
 * some with a fix. checkMod opens the contents, checks the entry names, finds the descriptor and
 * hands it to checkDescriptor, which reads it and looks up the files it names. These steps share
 * one Run, which gathers the findings, the files already named and the pictures already read. The
 * search for unreferenced files comes last, because it needs the names the earlier steps recorded.
 * findDuplicates then works on finished reports, comparing the titles, authors and names in them.
 */
#include "engine/ModCheck.h"

#include "engine/Preferences.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorReader.h"
#include "descriptor/TextsReader.h"
#include "engine/DescriptorLocation.h"
#include "engine/DocumentCommands.h"
#include "engine/ModArchive.h"
#include "engine/ModContents.h"
#include "engine/PictureHeader.h"
#include "engine/PrefixFiles.h"
#include "xml/XmlDocument.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <string_view>
#include <vector>

namespace ModCheck {

namespace {

constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
constexpr auto I = Severity::Info;

// Each row is id, severity, German text, English text. finding() fills both texts from one list of
// values, so both languages must use the same markers with the same meaning: %1 in "file-missing"
// is the file and %2 the place that names it, in either language. The ids must stay unique, since
// rule() takes the first match.
const std::vector<Rule> ruleTable = {
    {"mod-unreadable", E, "Der Mod kann nicht gelesen werden: %1", "The mod cannot be read: %1"},
    {"archive-too-deep", E,
     "Das Archiv enthält „%1“ statt „modDesc.xml“ auf oberster Ebene: Der Modordner wurde eine Ebene zu tief gepackt.",
     "The archive holds \"%1\" instead of \"modDesc.xml\" at its root: the mod folder was zipped one level too deep."},
    {"archive-no-descriptor", E, "Das Archiv enthält keine „modDesc.xml“; LS15 lädt es nicht als Mod.",
     "The archive holds no \"modDesc.xml\"; LS15 does not load it as a mod."},
    {"file-missing", E, "Die Datei „%1“, die %2 nennt, fehlt im Mod.",
     "The file \"%1\" that %2 names is missing from the mod."},
    {"file-case", W,
     "Die Datei „%1“, die %2 nennt, liegt im Mod nur als „%3“ vor; im Archiv findet das Spiel sie nicht.",
     "The file \"%1\" that %2 names is in the mod only as \"%3\"; inside an archive the game does not find it."},
    {"picture-content", E, "„%1“ ist kein Bild der Art, die sein Name sagt (%2).",
     "\"%1\" is not a picture of the kind its name says (%2)."},
    {"picture-truncated", E, "Das Bild „%1“ ist abgeschnitten: Die Datei endet vor seinen Daten.",
     "The picture \"%1\" is truncated: the file ends before its data."},
    {"dds-size", E, "Das DDS-Bild „%1“ ist %2 Pixel groß; Breite und Höhe müssen Zweierpotenzen sein.",
     "The DDS picture \"%1\" is %2 pixels; its width and height must be powers of two."},
    {"dds-format", W,
     "Das DDS-Bild „%1“ ist als „%2“ gespeichert; LS15 liest DXT1, DXT3, DXT5 und unkomprimierte Bilder.",
     "The DDS picture \"%1\" is stored as \"%2\"; LS15 reads DXT1, DXT3, DXT5 and uncompressed pictures."},
    {"picture-size", I, "Das Bild „%1“ ist %2 Pixel groß; Icons und Shop-Bilder von LS15 sind 256 × 256.",
     "The picture \"%1\" is %2 pixels; LS15 icons and store pictures are 256 × 256."},
    {"picture-png", I, "„%1“ liegt nur als PNG vor; veröffentlichte LS15-Mods bringen ihre Bilder meist als DDS mit.",
     "\"%1\" is there only as PNG; published LS15 mods mostly ship their pictures as DDS."},
    {"archive-nested-zip", W, "Das Archiv enthält das Archiv „%1“; LS15 lädt keinen Mod aus einem Archiv im Archiv.",
     "The archive holds the archive \"%1\"; LS15 loads no mod from an archive inside an archive."},
    {"entries-differ-in-case", E, "„%1“ und „%2“ unterscheiden sich nur in der Groß- und Kleinschreibung.",
     "\"%1\" and \"%2\" differ only in letter case."},
    {"server-txt-files", W, "Der Mod enthält %1 TXT-Dateien; der Dedicated Server von LS15 warnt bei mehr als 2.",
     "The mod holds %1 TXT files; the LS15 dedicated server warns about more than 2."},
    {"file-unreferenced", I, "Keine Datei des Mods nennt „%1“.", "No file of the mod names \"%1\"."},
    {"mod-duplicate", W, "Der Mod ist derselbe wie „%1“ (%2).", "The mod is the same as \"%1\" (%2)."},
};

const Rule& rule(const char* id)
{
    const auto found =
        std::find_if(ruleTable.begin(), ruleTable.end(), [id](const Rule& r) { return qstrcmp(r.id, id) == 0; });
    // Every id named below is one of the table's; a misspelt one is a programming error.
    if (found == ruleTable.end())
        qFatal("ModCheck: no rule %s", id);
    // qFatal ends the program, so the iterator points at a row here. The reference is into the
    // constant table and stays valid while the program runs.
    return *found;
}

// Builds a finding without a position or a fix. Line and column 0 mean "no position"; Run::add
// fills them in when it is given a reference, and callers set a fix on the result themselves.
Finding finding(const char* id, const QString& file, const QStringList& values = {})
{
    const Rule& r = rule(id);
    QString german = QString::fromUtf8(r.german);
    QString english = QString::fromUtf8(r.english);
    // Every arg() call fills the lowest-numbered marker still in the text, so the values must come
    // in the order of their numbers: for "file-case" the name given, the place that gives it, then
    // the name in the mod.
    for (const QString& value : values) {
        // The values come from the mod: quoted as messages quote file content.
        german = german.arg(MessageText::excerpt(value));
        english = english.arg(MessageText::excerpt(value));
    }
    return {QString::fromLatin1(r.id), r.severity, file, 0, 0, german, english, std::nullopt};
}

const QString descriptorName = QStringLiteral("modDesc.xml");
// The most of one file the check reads: a descriptor, a script or XML file it looks for names in,
// a picture it reads whole.
constexpr qint64 maximumRead = 16 * 1024 * 1024;

// A file the descriptor names, where it names it.
struct Reference {
    QString name;
    // For example "image@active" for an attribute or "iconFilename" for an element's text; it
    // becomes %2 of "file-missing" and "file-case".
    QString what; // the element or attribute, as messages name it
    qsizetype line = 0;
    qsizetype column = 0;
    // Decides how much is checked: File asks only whether the file is there, Picture also looks at
    // its content, and StorePicture expects 256 × 256 pixels as well. The two picture kinds also
    // let a .dds stand in for a name given as .png.
    enum class Kind { File, Picture, StorePicture } kind = Kind::File;
};

// A name with a leading "$" points into the game or a downloadable pack, not into the mod.
bool isModFile(const QString& name)
{
    // A name that fails here never becomes a Reference, so it is not reported as missing. That
    // covers a blank value and an absolute path, as well as "$data/store/x.dds".
    return !name.trimmed().isEmpty() && !name.startsWith(u'$') && !QFileInfo(name).isAbsolute();
}

bool named(const XmlNode& node, const char* name)
{
    return node.isElement() && node.utf8Name() == name;
}

QList<XmlNode> children(const XmlNode& parent, const char* name)
{
    // Direct children only, in document order. The list is empty when there are none, so loops
    // over it simply do not run, but first() needs a check beforehand.
    QList<XmlNode> found;
    for (XmlNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (named(child, name))
            found << child;
    }
    return found;
}

// The files the descriptor names, in the order of its elements.
class ReferenceCollector {
public:
    explicit ReferenceCollector(const XmlDocument& document) : m_document(document) {}

    void attribute(const XmlNode& element, const char* name, const QString& what, Reference::Kind kind)
    {
        // An attribute's value is taken as written, blanks included, whereas text() trims what it
        // reads, because an element's text often stands on a line of its own between its tags.
        if (const auto value = element.attribute(QString::fromLatin1(name)); value && isModFile(*value))
            add(*value, what, element, kind);
    }
    void text(const XmlNode& element, const QString& what, Reference::Kind kind)
    {
        if (const auto value = element.joinedText(); value && isModFile(value->trimmed()))
            add(value->trimmed(), what, element, kind);
    }

    QList<Reference> found;

private:
    void add(const QString& name, const QString& what, const XmlNode& element, Reference::Kind kind)
    {
        // The position is that of the element, also for a name in one of its attributes, so
        // "image@active" and "image@brand" of one image share a line and column.
        found.append({name, what, m_document.lineOf(element), m_document.columnOf(element), kind});
    }
    // Held by reference: the document must outlive the collector. The references it returns hold
    // their own names and positions.
    const XmlDocument& m_document;
};

// Walks the known sections one by one. Repeated sections and items are all visited, and a file
// named twice gives two references, so that a problem is reported at each place. To have a further
// element's files checked, add it here; otherwise its files count as named only if their names
// turn up as words in checkUnreferenced.
QList<Reference> referencesOf(const XmlDocument& document)
{
    using K = Reference::Kind;
    ReferenceCollector collect(document);
    const XmlNode root = document.DocumentElement();
    for (const XmlNode& icon : children(root, "iconFilename"))
        collect.text(icon, QStringLiteral("iconFilename"), K::StorePicture);
    for (const XmlNode& items : children(root, "storeItems")) {
        for (const XmlNode& item : children(items, "storeItem")) {
            for (const XmlNode& image : children(item, "image")) {
                collect.attribute(image, "active", QStringLiteral("image@active"), K::StorePicture);
                collect.attribute(image, "brand", QStringLiteral("image@brand"), K::Picture);
            }
            collect.attribute(item, "xmlFilename", QStringLiteral("storeItem@xmlFilename"), K::File);
            for (const XmlNode& xml : children(item, "xmlFilename"))
                collect.text(xml, QStringLiteral("xmlFilename"), K::File);
        }
    }
    for (const XmlNode& sources : children(root, "extraSourceFiles")) {
        for (const XmlNode& source : children(sources, "sourceFile"))
            collect.attribute(source, "filename", QStringLiteral("sourceFile@filename"), K::File);
    }
    for (const XmlNode& specializations : children(root, "specializations")) {
        for (const XmlNode& specialization : children(specializations, "specialization"))
            collect.attribute(specialization, "filename", QStringLiteral("specialization@filename"), K::File);
    }
    for (const XmlNode& types : children(root, "vehicleTypes")) {
        for (const XmlNode& type : children(types, "type"))
            collect.attribute(type, "filename", QStringLiteral("type@filename"), K::File);
    }
    for (const XmlNode& maps : children(root, "maps")) {
        for (const XmlNode& map : children(maps, "map")) {
            collect.attribute(map, "filename", QStringLiteral("map@filename"), K::File);
            collect.attribute(map, "defaultVehiclesXMLFilename", QStringLiteral("map@defaultVehiclesXMLFilename"),
                              K::File);
            for (const XmlNode& icon : children(map, "iconFilename"))
                collect.text(icon, QStringLiteral("map/iconFilename"), K::Picture);
        }
    }
    return collect.found;
}

bool hasSuffix(const QString& name, const char* suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

QString sizeText(const PictureHeader::Picture& picture)
{
    return QStringLiteral("%1 × %2").arg(picture.width).arg(picture.height);
}

// What the mod check gathers while it runs.
struct Run {
    // Held by reference: the contents must outlive the run, which is why checkMod declares them
    // first.
    const ModContents& mod;
    // The descriptor's name as the mod spells it. It stays empty until checkMod has found one, so
    // findings made before that carry no file.
    QString descriptorFile;
    QList<Finding> findings;
    QSet<QString> namedFiles; // the files the descriptor names, as the mod spells them
    // The pictures read so far, by name: the icon is often the store item's picture too.
    QHash<QString, PictureHeader::Picture> pictures;

    void add(Finding found, const Reference* where = nullptr)
    {
        // A given position replaces the one already in the finding; without one, the finding keeps
        // its own.
        if (where) {
            found.line = where->line;
            found.column = where->column;
        }
        findings.append(std::move(found));
    }
};

// Adds the findings on a picture's content, from the gravest down. A wrong kind or a truncated
// file ends the check, so one broken file does not also draw remarks on its size or format. An
// Error from reading the file is not caught here: it goes up to checkMod, which marks the mod
// unusable.
void checkPicture(Run& run, const QString& file, const Reference& reference)
{
    using PictureHeader::Kind;
    auto known = run.pictures.constFind(file);
    // The picture is read once per file, but judged for every reference to it, since each has its
    // own position and kind. The full size is passed along with the bytes, because the read stops
    // at maximumRead and the bytes alone would not tell how long the file is.
    if (known == run.pictures.constEnd())
        known = run.pictures.insert(file, PictureHeader::read(run.mod.read(file, maximumRead), run.mod.sizeOf(file)));
    // Points into the hash, which is safe to hold only because nothing more is inserted during
    // this call; an insert could move the values.
    const PictureHeader::Picture& picture = *known;
    const Kind expected = hasSuffix(file, ".dds") ? Kind::Dds : hasSuffix(file, ".png") ? Kind::Png : Kind::Other;
    // A name with another ending, such as "icon.jpg", promises no kind that could be compared, so
    // its content is not judged.
    if (expected == Kind::Other)
        return;
    if (picture.kind != expected) {
        const QString found = picture.kind == Kind::Dds   ? QStringLiteral("DDS")
                              : picture.kind == Kind::Png ? QStringLiteral("PNG")
                                                          : QStringLiteral("?");
        Finding f = finding("picture-content", run.descriptorFile, {file, found});
        run.add(f, &reference);
        return;
    }
    if (picture.truncated) {
        run.add(finding("picture-truncated", run.descriptorFile, {file}), &reference);
        return;
    }
    if (picture.kind == Kind::Dds) {
        if (!PictureHeader::isPowerOfTwo(picture.width) || !PictureHeader::isPowerOfTwo(picture.height))
            run.add(finding("dds-size", run.descriptorFile, {file, sizeText(picture)}), &reference);
        if (picture.compression == PictureHeader::Compression::Other)
            run.add(finding("dds-format", run.descriptorFile, {file, picture.fourCc}), &reference);
    } else {
        run.add(finding("picture-png", run.descriptorFile, {file}), &reference);
    }
    // Applies to DDS and PNG alike and comes on top of the findings above: a store picture of 300
    // × 256 as DDS gives both "dds-size" and "picture-size", one of 512 × 256 only "picture-size".
    if (reference.kind == Reference::Kind::StorePicture && (picture.width != 256 || picture.height != 256))
        run.add(finding("picture-size", run.descriptorFile, {file, sizeText(picture)}), &reference);
}

// The file a reference names, with the rule that the game loads the .dds beside a name given as .png.
ModContents::Match resolve(const ModContents& mod, const Reference& reference)
{
    ModContents::Match match = mod.find(reference.name);
    // Only pictures have the .dds rule; a File reference is looked up by its own name alone.
    if (reference.kind == Reference::Kind::File || !hasSuffix(reference.name, ".png"))
        return match;
    const ModContents::Match dds = mod.find(reference.name.chopped(4) + QStringLiteral(".dds"));
    // An exact .dds wins over any .png. Without a .png the .dds result stands, even if it is in
    // another case or missing too. Otherwise the .png is used: with "store.png" and "Store.dds" in
    // the mod, a reference to "store.png" gives the .png, as the .dds differs in case.
    return dds.presence == ModContents::Presence::Exact || match.presence == ModContents::Presence::Missing ? dds
                                                                                                            : match;
}

void checkReference(Run& run, const Reference& reference)
{
    const ModContents::Match match = resolve(run.mod, reference);
    if (match.presence == ModContents::Presence::Missing) {
        run.add(finding("file-missing", run.descriptorFile, {reference.name, reference.what}), &reference);
        return;
    }
    // Recorded before the letter case is looked at, so that a file found only in another spelling
    // gets its "file-case" finding and is not also reported as unreferenced.
    run.namedFiles.insert(match.name);
    if (match.presence == ModContents::Presence::OtherCase) {
        Finding f = finding("file-case", run.descriptorFile, {reference.name, reference.what, match.name});
        // The name as the mod spells it, with the ending the descriptor gave.
        const QString to =
            match.name.chopped(QFileInfo(match.name).suffix().size()) + QFileInfo(reference.name).suffix();
        // If the descriptor says "Store.png" and the mod holds "store.dds", chopping the three
        // letters of "dds" leaves "store." and the reference adds "png". The new value is
        // "store.png", which resolve() then matches to the .dds exactly.
        f.fix = Fix{Fix::Kind::ReplaceValue, run.descriptorFile, reference.line, reference.name, to};
        run.add(f, &reference);
        return;
    }
    if (reference.kind != Reference::Kind::File)
        checkPicture(run, match.name, reference);
}

// An empty text file of the prefix form, as a mod without texts in that language would ship it.
const QString emptyTextFile = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n<l10n>\n\t<texts>\n\t</texts>\n</l10n>\n");

// Handles the language files the descriptor names only by their common start. Each l10n element
// with a prefix is checked by itself, and one with a missing or blank prefix is passed over.
void checkTextFiles(Run& run, const XmlDocument& document)
{
    for (const XmlNode& l10n : children(document.DocumentElement(), "l10n")) {
        const auto prefix = l10n.attribute(QStringLiteral("filenamePrefix"));
        if (!prefix || prefix->trimmed().isEmpty())
            continue;
        const Reference where{*prefix, QStringLiteral("l10n@filenamePrefix"), document.lineOf(l10n),
                              document.columnOf(l10n)};
        // Every language's file counts as named, whether the check asks for it or not.
        const QString start = (*prefix + u'_').toLower();
        // With the prefix "l10n/text", "l10n/text_en.xml" and "l10n/Text_fr.xml" both count as
        // named, since both sides are compared in lower case. Without this, checkUnreferenced
        // would report them, as the descriptor holds no full file name.
        for (const QString& file : run.mod.files()) {
            if (file.toLower().startsWith(start) && hasSuffix(file, ".xml"))
                run.namedFiles.insert(file);
        }
        for (const char* language : {"en", "de"}) {
            const QString name = *prefix + u'_' + QLatin1String(language) + QStringLiteral(".xml");
            const ModContents::Match match = run.mod.find(name);
            if (match.presence == ModContents::Presence::Exact)
                continue;
            if (match.presence == ModContents::Presence::OtherCase) {
                checkReference(run, {name, QStringLiteral("l10n@filenamePrefix"), where.line, where.column});
                continue;
            }
            // The descriptor check's rule: a descriptor checked alone gives the same finding.
            const bool english = qstrcmp(language, "en") == 0;
            const DescriptorCheck::Rule& missing =
                DescriptorCheck::rule(english ? "l10n-en-missing" : "l10n-de-missing");
            // The position set here is replaced by that of the l10n element when the finding is
            // added below.
            Finding f = fromDescriptorFinding({&missing, name, {}, 0}, document, run.descriptorFile);
            // Only the German file comes with a fix, which creates it without texts; a missing
            // English file is reported with no fix.
            if (!english)
                f.fix = Fix{Fix::Kind::CreateFile, name, 0, QString(), emptyTextFile};
            run.add(f, &where);
        }
    }
}

// Looks at names alone, so it also works for a mod without a descriptor. Its findings carry no
// file, as they concern the mod as a whole.
void checkEntries(Run& run)
{
    const QStringList entries = run.mod.entries();
    QHash<QString, QString> folded;
    int textFiles = 0;
    for (const QString& entry : entries) {
        if (run.mod.isArchive() && hasSuffix(entry, ".zip"))
            run.add(finding("archive-nested-zip", QString(), {entry}));
        const QString key = entry.toLower();
        // The first spelling stays in the hash and later ones are compared with it: "a.dds",
        // "A.dds" and "A.DDS" give two findings, both naming "a.dds" first.
        if (const auto other = folded.constFind(key); other != folded.constEnd())
            run.add(finding("entries-differ-in-case", QString(), {*other, entry}));
        else
            folded.insert(key, entry);
        // The bool adds 1 or 0. Three files are the fewest that give the finding, in step with the
        // "more than 2" of its text.
        textFiles += hasSuffix(entry, ".txt");
    }
    if (textFiles > 2)
        run.add(finding("server-txt-files", QString(), {QString::number(textFiles)}));
}

// The patterns of .furrowquill-ignore, one a line ("#" starts a comment), wildcards as the shell's.
QList<QRegularExpression> ignoredPatterns(const ModContents& mod)
{
    QList<QRegularExpression> patterns;
    const QString name = QStringLiteral(".furrowquill-ignore");
    // The file is optional, and only its exact spelling counts; without it the list is empty and
    // nothing is ignored.
    if (mod.find(name).presence != ModContents::Presence::Exact)
        return patterns;
    for (const QByteArray& line : mod.read(name, maximumRead).split('\n')) {
        // Trimming also takes off the "\r" that a file with Windows line ends leaves after the
        // split at "\n".
        const QString pattern = QString::fromUtf8(line).trimmed();
        if (!pattern.isEmpty() && !pattern.startsWith(u'#'))
            patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                               pattern, QRegularExpression::UnanchoredWildcardConversion),
                                           QRegularExpression::CaseInsensitiveOption);
    }
    return patterns;
}

// Whether a byte may be part of a file name of a mod: an ASCII letter or digit, "_", "." or "-".
bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// The words of the mod's texts that may be file names: the runs of name bytes between quotes,
// blanks, slashes and the other characters no file name of a mod uses; in lower case. Every byte of
// a character beyond ASCII, and of a broken one, separates words. The words are views into the
// texts, which are kept in lower case.
class NameWords {
public:
    void add(QByteArray text)
    {
        // The text is stored before any view into it is taken. A growing list may move the
        // QByteArray objects, but not the characters they point to, so views taken earlier stay
        // valid. The stored texts must not be changed afterwards, as that would leave the views
        // dangling.
        m_texts.append(std::move(text).toLower());
        const QByteArray& kept = m_texts.last();
        const char* at = kept.constData();
        const char* const end = at + kept.size();
        // From active="Store/Icon_1.dds" this takes the words "active", "store" and "icon_1.dds".
        // The slash separates words, so a file is found by its name whatever folder the text puts
        // before it.
        while (at != end) {
            if (!isNameByte(*at)) {
                ++at;
                continue;
            }
            const char* const start = at;
            while (at != end && isNameByte(*at))
                ++at;
            m_words.emplace_back(start, size_t(at - start));
        }
    }

    // Ready for contains(), once every text is added.
    void sort() { std::sort(m_words.begin(), m_words.end()); }

    // Whether `word`, in lower case, is one of the words.
    bool contains(QByteArrayView word) const
    {
        // A binary search, right only after sort(); a word added later could be missed.
        return std::binary_search(m_words.begin(), m_words.end(), std::string_view(word.data(), size_t(word.size())));
    }

private:
    QList<QByteArray> m_texts;
    std::vector<std::string_view> m_words;
};

// The files no file of the mod names, info only: scripts also build names at run time. A file
// counts as named when its name (without folders) appears as a word in the descriptor or in any
// XML, i3d or Lua file of the mod; a .dds when its .png name does; an .i3d.shapes when its .i3d is
// there; and whatever .furrowquill-ignore lists.
void checkUnreferenced(Run& run, const QByteArray& descriptor)
{
    // Two passes: first the words of all texts are gathered and sorted, then every file is looked
    // up among them. A large mod thus costs one look-up or two per file, not a search through each
    // text.
    NameWords words;
    words.add(descriptor);
    for (const QString& file : run.mod.files()) {
        // The descriptor's words are already in from the bytes passed by the caller, so it is not
        // read again. Of a file longer than maximumRead, only names within that first part count.
        if (file != run.descriptorFile &&
            (hasSuffix(file, ".xml") || hasSuffix(file, ".lua") || hasSuffix(file, ".i3d")))
            words.add(run.mod.read(file, maximumRead));
    }
    words.sort();
    const QList<QRegularExpression> ignored = ignoredPatterns(run.mod);
    for (const QString& file : run.mod.files()) {
        if (file == run.descriptorFile || file == QLatin1String(".furrowquill-ignore") || run.namedFiles.contains(file))
            continue;
        // The words are ASCII: a name beyond it is found only when lower case makes it ASCII.
        const QByteArray base = QFileInfo(file).fileName().toLower().toUtf8();
        if (words.contains(base))
            continue;
        // "body.dds" also counts as named where a text says "body.png", the same rule that
        // resolve() applies to the descriptor's pictures.
        if (base.endsWith(".dds") && words.contains(base.chopped(4) + ".png"))
            continue;
        // Taking the seven characters of ".shapes" off "tractor.i3d.shapes" leaves "tractor.i3d",
        // which is looked up with its folder; a different spelling of it is enough.
        if (base.endsWith(".i3d.shapes") && run.mod.find(file.chopped(7)).presence != ModContents::Presence::Missing)
            continue;
        if (std::any_of(ignored.begin(), ignored.end(),
                        [&file](const QRegularExpression& pattern) { return pattern.match(file).hasMatch(); }))
            continue;
        run.add(finding("file-unreferenced", file, {file}));
    }
}

QString textOf(const XmlNode& parent, const char* name)
{
    // The first child of that name that has text decides; without one the result is an empty
    // string, which callers treat as "not given".
    for (const XmlNode& child : children(parent, name)) {
        if (const auto text = child.joinedText())
            return text->trimmed();
    }
    return {};
}

// Fills in what findDuplicates compares. The title is the English one, or the German one if that
// is empty. It runs only once the descriptor has been read, so the title of an unreadable mod
// stays empty and cannot match another.
void readIdentity(ModReport& report, const XmlDocument& document)
{
    const XmlNode root = document.DocumentElement();
    report.author = textOf(root, "author");
    report.version = textOf(root, "version");
    for (const XmlNode& title : children(root, "title")) {
        report.title = textOf(title, "en");
        if (report.title.isEmpty())
            report.title = textOf(title, "de");
    }
}

// The descriptor in an archive packed one level too deep: "FS15_X/modDesc.xml".
QString descriptorOneLevelDown(const ModContents& mod)
{
    for (const QString& file : mod.files()) {
        const QStringList parts = file.split(u'/');
        // Exactly two parts: "FS15_X/modDesc.xml" is found, "a/b/modDesc.xml" is not. The first
        // hit in the mod's order is returned, or an empty string.
        if (parts.size() == 2 && parts.at(1).compare(descriptorName, Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

// Reads the descriptor into a workspace of its own, runs the descriptor's rules on it, then checks
// the files it names against the mod. A descriptor that cannot be read ends the check early, with
// the findings on the entries kept.
void checkDescriptor(ModReport& report, Run& run, const Context& context, const QString& lastAuthor)
{
    // One byte more than the limit: a descriptor that is too long still exceeds the limit after
    // the cut, instead of passing for one that just fits.
    const QByteArray bytes = run.mod.read(run.descriptorFile, XmlDocument::maxFileSize + 1);
    Workspace workspace;
    DocumentCommands::newDescriptor(workspace, lastAuthor, context.data);
    try {
        Extra::readDescriptorBytes(run.mod.displayName(run.descriptorFile), bytes,
                                   run.mod.displayName(run.descriptorFile), workspace.fields, workspace.document,
                                   workspace.currentFileName, workspace.opened,
                                   Preferences::textLanguageCode(workspace.shownLanguage));
    } catch (const Error& error) {
        report.unusable = true;
        run.add(finding("mod-unreadable", run.descriptorFile, {error.message()}));
        return;
    }
    readIdentity(report, workspace.document);
    Extra::readTexts(workspace.document, workspace.texts);
    // An archive is located by its own path, a folder by the path of the descriptor within it.
    // This must come before checkForm, which is given the texts.
    PrefixFiles::read(
        DescriptorLocation::of(run.mod.isArchive() ? report.path : report.path + u'/' + run.descriptorFile),
        workspace.texts);
    // The descriptor's rules on the mod's files are the check's own below, each found once.
    for (const DescriptorCheck::Finding& found : DescriptorCheck::checkForm(
             workspace.fields, workspace.document, context.known, &workspace.opened, &workspace.texts))
        run.add(fromDescriptorFinding(found, workspace.document, run.descriptorFile));
    if (!DescriptorCheck::isValidModName(report.name)) {
        run.add(fromDescriptorFinding({&DescriptorCheck::rule("mod-folder-name"), report.name, {}, 0},
                                      workspace.document, QString()));
        // This finding is about the name of the folder or archive, so the position in the
        // descriptor that fromDescriptorFinding set is cleared. It relies on the finding having
        // just been appended as the last one.
        run.findings.last().line = run.findings.last().column = 0;
    }
    // The order matters: the references and the text files fill namedFiles, which
    // checkUnreferenced reads. Run earlier, it would report files that are in fact named.
    for (const Reference& reference : referencesOf(workspace.document))
        checkReference(run, reference);
    checkTextFiles(run, workspace.document);
    checkUnreferenced(run, bytes);
}

} // namespace

const std::vector<Rule>& rules()
{
    return ruleTable;
}

Finding fromDescriptorFinding(const DescriptorCheck::Finding& found, const XmlDocument& document,
                              const QString& descriptorFile)
{
    Finding result{found.id(),
                   found.severity(),
                   descriptorFile,
                   0,
                   0,
                   found.message(Language::German),
                   found.message(Language::English),
                   std::nullopt};
    // The deepest element of the finding's path that the document holds.
    XmlNode element = document.DocumentElement();
    const QStringList parts = found.path().split(u'/', Qt::SkipEmptyParts);
    // Starts at 1 because the root is already at hand, and stops at an attribute or at the first
    // element that is missing. For "modDesc/title/fr" without an "fr" element, the finding points
    // at the title. Of several elements with one name, the first is taken.
    for (qsizetype i = 1; i < parts.size() && !element.isNull() && !parts.at(i).startsWith(u'@'); ++i) {
        const QList<XmlNode> next = children(element, parts.at(i).toUtf8().constData());
        if (next.isEmpty())
            break;
        element = next.first();
    }
    if (!element.isNull()) {
        result.line = found.line > 0 ? found.line : document.lineOf(element);
        result.column = found.line > 0 && found.line != document.lineOf(element) ? 0 : document.columnOf(element);
    }
    if (found.id() == QLatin1String("desc-version-unsupported")) {
        // The nearest version LS15 takes.
        const int version = found.value.trimmed().toInt();
        // "31" becomes "25" and "12" becomes "20". Text that is not a number reads as 0 and so
        // also gives "20".
        const QString to = version > 25 ? QStringLiteral("25") : QStringLiteral("20");
        result.fix = Fix{Fix::Kind::ReplaceValue, descriptorFile, result.line, found.value, to};
    }
    return result;
}

// Takes the last author from the settings. The overload below gets it ready-made, so that a caller
// with many mods can look it up once.
ModReport checkMod(const QString& path, const Context& context)
{
    return checkMod(path, context, Preferences::lastAuthor(context.settings));
}

ModReport checkMod(const QString& path, const Context& context, const QString& lastAuthor)
{
    ModReport report;
    report.path = path;
    const bool archive = ModArchive::isArchivePath(path);
    // Only the last ending is taken off an archive: "FS15_X.1.zip" is "FS15_X.1". A folder keeps
    // its full name, dots included. Its path must not end in a slash, as the name would then be
    // empty.
    report.name = archive ? QFileInfo(path).completeBaseName() : QFileInfo(path).fileName();
    std::optional<ModContents> contents;
    try {
        // Built inside the try but kept in the optional, because the contents are needed after it.
        // If opening fails, the report holds that one finding and no check runs.
        contents.emplace(archive ? ModContents::ofArchive(path) : ModContents::ofFolder(path));
    } catch (const Error& error) {
        report.unusable = true;
        report.findings.append(finding("mod-unreadable", QString(), {error.message()}));
        return report;
    }
    Run run{*contents, QString(), {}, {}, {}};
    try {
        checkEntries(run);
        const ModContents::Match descriptor = contents->find(descriptorName);
        // A descriptor in another letter case is still checked; the rules for a missing one apply
        // only when no spelling of it is there.
        if (descriptor.presence != ModContents::Presence::Missing) {
            run.descriptorFile = descriptor.name;
            checkDescriptor(report, run, context, lastAuthor);
        } else if (const QString deeper = descriptorOneLevelDown(*contents); !deeper.isEmpty()) {
            run.add(finding("archive-too-deep", QString(), {deeper}));
        } else {
            run.add(finding("archive-no-descriptor", QString()));
        }
    } catch (const Error& error) {
        // Reached when reading an entry fails partway. The run lives outside the try, so the
        // findings made up to then are kept and this one is added after them.
        report.unusable = true;
        run.add(finding("mod-unreadable", QString(), {error.message()}));
    }
    report.findings = run.findings;
    return report;
}

namespace {

// A mod's name without a version at its end: "FS15_X_v2", "FS15_X_1_2", "FS15_X (1)" are "FS15_X".
QString nameWithoutVersion(const QString& name)
{
    // Takes off one or more version parts at the end, with the blanks, "_" or "-" before them. No
    // separator is needed, so "FS15_Trailer2" gives "fs15_trailer", while the 15 stays because it
    // is not at the end. A name made up of digits alone gives an empty string, which
    // findDuplicates leaves out.
    static const QRegularExpression version(QStringLiteral("([ _-]*(\\(\\d+\\)|[vV]?\\d+([._]\\d+)*))+$"));
    return QString(name).remove(version).toLower();
}

} // namespace

void findDuplicates(QList<ModReport>& mods)
{
    // The first mod of each title and author, and of each name's base: a mod's earlier copy is the
    // first of the two, so that each mod is compared with the earlier ones by one look-up each.
    QHash<std::pair<QString, QString>, qsizetype> firstOfTitle;
    QHash<QString, qsizetype> firstOfBase;
    for (qsizetype index = 0; index < mods.size(); ++index) {
        // Stays valid through the loop body, since findings are appended to the mod but nothing is
        // added to the list itself.
        ModReport& mod = mods[index];
        const std::pair<QString, QString> title{mod.title, mod.author};
        const QString base = nameWithoutVersion(mod.name);
        const auto sameTitle = mod.title.isEmpty() ? firstOfTitle.constEnd() : firstOfTitle.constFind(title);
        const auto sameBase = base.isEmpty() ? firstOfBase.constEnd() : firstOfBase.constFind(base);
        // mods.size() stands for "no earlier mod": it is greater than any index, so std::min below
        // picks a real match if there is one.
        const qsizetype byTitle = sameTitle == firstOfTitle.constEnd() ? mods.size() : *sameTitle;
        const qsizetype byBase = sameBase == firstOfBase.constEnd() ? mods.size() : *sameBase;
        if (const qsizetype earlier = std::min(byTitle, byBase); earlier < mods.size()) {
            const ModReport& other = mods.at(earlier);
            // A title match is named by title and author, also when the base name leads to the
            // same mod; otherwise the other mod's name shows why the two were paired.
            const QString how =
                earlier == byTitle ? QStringLiteral("%1, %2").arg(other.title, other.author) : other.name;
            mod.findings.append(finding("mod-duplicate", QString(), {other.path, how}));
        }
        // Only the first mod of a title or base is entered. With "FS15_X", "FS15_X_v2" and "FS15_X
        // (1)" in this order, the second and third are both reported as the same as the first, not
        // as each other, and the first gets no finding.
        if (!mod.title.isEmpty() && byTitle == mods.size())
            firstOfTitle.insert(title, index);
        if (!base.isEmpty() && byBase == mods.size())
            firstOfBase.insert(base, index);
    }
}

} // namespace ModCheck
