/*
 * Checks a mod descriptor for Landwirtschafts-Simulator 15 (LS15) against a fixed table of rules
 * and returns the broken ones as findings with German and English messages. The main check works
 * from the form's fields, the XML document and, when there is a path, the mod's folder or archive.
 * Small check functions add findings by rule id to one collector, which drops those on fields kept
 * as read and at the end sorts the rest into table order. A form-only check runs the same code
 * without a path, and its result can be merged with the file findings of a full check.
 */
#include "engine/DescriptorCheck.h"

#include "base/MessageText.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldTable.h"
#include "descriptor/ModTexts.h"
#include "descriptor/OpenedDescriptor.h"
#include "engine/BrandList.h"
#include "engine/DataFolder.h"
#include "engine/DescriptorLocation.h"
#include "engine/ModArchive.h"
#include "engine/Preferences.h"
#include "engine/PrefixFiles.h"
#include "engine/SettingsStore.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace DescriptorCheck {

namespace {

constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
using D = DescriptorFields;

// The shop's paths, all under the one store item the form writes.
#define STORE_ITEM "/modDesc/storeItems/storeItem/"

// Each row holds id, severity, path, the form field concerned, German text and English text. The
// row order is the order in which findings are reported, so moving a row moves its findings. A row
// with nullopt as its field is reported even when fields are kept as read. "%1" in a text is
// replaced by the finding's value. The ids are repeated as plain strings in the check functions
// and in looksAtModFiles, so renaming one means changing it there too.
const std::vector<Rule> ruleTable = {
    {"document-unreadable", E, "/modDesc", std::nullopt, "Es ist keine Modbeschreibung geladen.",
     "No mod description is loaded."},
    {"document-element", E, "/modDesc", std::nullopt, "Das Dokumentelement ist „%1“; LS15 liest nur „modDesc“.",
     "The document element is \"%1\"; LS15 reads only \"modDesc\"."},
    {"desc-version-missing", E, "/modDesc/@descVersion", std::nullopt,
     "„modDesc“ hat kein Attribut „descVersion“; LS15 lädt den Mod nicht.",
     "\"modDesc\" has no attribute \"descVersion\"; LS15 does not load the mod."},
    {"desc-version-unsupported", E, "/modDesc/@descVersion", std::nullopt,
     "LS15 nimmt descVersion „%1“ nicht an, nur 20 bis 25.", "LS15 does not accept descVersion \"%1\", only 20 to 25."},
    {"author-empty", E, "/modDesc/author", &D::author, "Der Autor fehlt.", "The author is missing."},
    {"version-empty", E, "/modDesc/version", &D::version, "Die Version fehlt.", "The version is missing."},
    {"title-de-empty", W, "/modDesc/title/de", &D::titleDe, "Der deutsche Titel fehlt; das Spiel zeigt den englischen.",
     "The German title is missing; the game shows the English one."},
    {"title-en-empty", E, "/modDesc/title/en", &D::titleEn, "Der englische Titel fehlt.",
     "The English title is missing."},
    {"description-de-empty", W, "/modDesc/description/de", &D::descriptionDe,
     "Die deutsche Beschreibung fehlt; das Spiel zeigt die englische.",
     "The German description is missing; the game shows the English one."},
    {"description-en-empty", E, "/modDesc/description/en", &D::descriptionEn, "Die englische Beschreibung fehlt.",
     "The English description is missing."},
    {"language-duplicate", E, "/modDesc", std::nullopt,
     "„%1“ steht mehrfach in der Modbeschreibung; das Spiel nimmt nur einen dieser Texte.",
     "\"%1\" is given more than once in the descriptor; the game takes only one of these texts."},
    {"language-incomplete", W, "/modDesc", std::nullopt,
     "Eine Sprache, in der andere Texte stehen, fehlt diesen Texten (Sprache: Texte): „%1“.",
     "A language other texts are given in is missing from these texts (language: texts): \"%1\"."},
    {"text-untranslated", W, "/modDesc", std::nullopt,
     "Der Text steht in diesen Sprachen Wort für Wort wie im Englischen, ist also vielleicht nicht übersetzt "
     "(Text: Sprachen): „%1“.",
     "The text is word for word the English one in these languages, so perhaps it is not translated "
     "(text: languages): \"%1\"."},
    {"icon-empty", E, "/modDesc/iconFilename", &D::iconFilename, "Das Icon fehlt.", "The icon is missing."},
    {"icon-missing", E, "/modDesc/iconFilename", &D::iconFilename, "Die Icon-Datei „%1“ liegt nicht im Modordner.",
     "The icon file \"%1\" is not in the mod folder."},
    {"icon-case", W, "/modDesc/iconFilename", &D::iconFilename,
     "Die Icon-Datei „%1“ liegt im Modordner nur in anderer Groß- und Kleinschreibung.",
     "The icon file \"%1\" is in the mod folder only in other letter case."},
    {"store-item-empty", W, "/modDesc/storeItems/storeItem", &D::shopEnabled,
     "Der Shop ist an, der Shop-Artikel aber leer; für einen Mod ohne Shop-Artikel den Shop ausschalten.",
     "The shop is on but the store item is empty; turn the shop off for a mod without a store item."},
    {"store-xml-empty", E, STORE_ITEM "xmlFilename", &D::xmlFilename, "Der Shop-Artikel nennt keine XML-Datei.",
     "The store item names no XML file."},
    {"store-xml-missing", E, STORE_ITEM "xmlFilename", &D::xmlFilename, "Die XML-Datei „%1“ liegt nicht im Modordner.",
     "The XML file \"%1\" is not in the mod folder."},
    {"store-xml-case", W, STORE_ITEM "xmlFilename", &D::xmlFilename,
     "Die XML-Datei „%1“ liegt im Modordner nur in anderer Groß- und Kleinschreibung.",
     "The XML file \"%1\" is in the mod folder only in other letter case."},
    {"brand-image-unknown", E, STORE_ITEM "image/@brand", &D::brandImage,
     "Das Herstellerbild „%1“ ist keines der Bilder des Spiels.", "The brand image \"%1\" is not one of the game's."},
    {"brand-image-missing", E, STORE_ITEM "image/@brand", &D::brandImage,
     "Das Herstellerbild „%1“ liegt nicht im Modordner.", "The brand image \"%1\" is not in the mod folder."},
    {"brand-image-case", W, STORE_ITEM "image/@brand", &D::brandImage,
     "Das Herstellerbild „%1“ liegt im Modordner nur in anderer Groß- und Kleinschreibung.",
     "The brand image \"%1\" is in the mod folder only in other letter case."},
    {"rotation-invalid", E, STORE_ITEM "rotation", &D::rotation,
     "Die Rotation „%1“ ist keine ganze Zahl von 0 bis 359.",
     "The rotation \"%1\" is not a whole number from 0 to 359."},
    {"price-invalid", E, STORE_ITEM "price", &D::price, "Der Preis „%1“ ist keine ganze Zahl ab 0.",
     "The price \"%1\" is not a whole number of 0 or more."},
    {"daily-upkeep-invalid", E, STORE_ITEM "dailyUpkeep", &D::dailyUpkeep,
     "Die täglichen Kosten „%1“ sind keine ganze Zahl ab 0.",
     "The daily upkeep \"%1\" is not a whole number of 0 or more."},
    {"category-empty", W, STORE_ITEM "category", &D::category, "Der Shop-Artikel nennt keine Kategorie.",
     "The store item names no category."},
    {"category-unknown", W, STORE_ITEM "category", &D::category,
     "Das Spiel kennt die Kategorie „%1“ nicht; nur ein Mod kann sie hinzufügen.",
     "The game does not know the category \"%1\"; only a mod can add it."},
    {"fill-type-unknown", W, STORE_ITEM "specs/fillTypes", &D::fillTypes,
     "Das Spiel kennt die Fruchtart „%1“ nicht; nur ein Mod kann sie hinzufügen.",
     "The game does not know the fill type \"%1\"; only a mod can add it."},
    {"l10n-key-unknown", W, "/modDesc/storeItems/storeItem", std::nullopt,
     "Der Text „%1“ steht weder im l10n des Mods noch in der Liste des Spiels.",
     "The text \"%1\" is defined neither in the mod's l10n nor in the game's list."},
    {"l10n-en-missing", E, "/modDesc/l10n", std::nullopt, "Die englische Textdatei „%1“ (filenamePrefix) fehlt im Mod.",
     "The English text file \"%1\" (filenamePrefix) is missing from the mod."},
    {"l10n-de-missing", W, "/modDesc/l10n", std::nullopt, "Die deutsche Textdatei „%1“ (filenamePrefix) fehlt im Mod.",
     "The German text file \"%1\" (filenamePrefix) is missing from the mod."},
    {"read-in-parts", W, "/modDesc", std::nullopt,
     "„%1“ besteht aus Teilen (Text, CDATA-Abschnitte, Kommentare): Das Formular zeigt sie zusammen, und "
     "Speichern schreibt das Element so zurück, wie es war, solange das Feld nicht geändert wird.",
     "\"%1\" is made of parts (text, CDATA sections, comments): the form shows them joined, and Save writes the "
     "element back as it was while the field is not changed."},
    {"kept-as-read", W, "/modDesc", std::nullopt,
     "„%1“ enthält Elemente, wo das Formular einen Text erwartet: Das Feld bleibt leer und gesperrt, und "
     "Speichern schreibt das Element so zurück, wie es war.",
     "\"%1\" holds elements where the form expects a text: the field stays empty and locked, and Save writes "
     "the element back as it was."},
    {"store-item-kept", W, "/modDesc", std::nullopt,
     "„%1“ ist in Attributen angegeben, wie spätere Ausgaben des Spiels es schreiben: Der Shop-Bereich ist "
     "gesperrt, und Speichern schreibt den Shop-Artikel so zurück, wie er war.",
     "\"%1\" is given in attributes, as later editions of the game write it: the shop section is locked, and "
     "Save writes the store item back as it was."},
    {"mod-folder-name", E, "/modDesc", std::nullopt,
     "Der Modordner „%1“ ist kein gültiger Modname (nur A–Z, a–z, 0–9, _; keine Ziffer vorn).",
     "The mod folder \"%1\" is not a valid mod name (only A-Z, a-z, 0-9, _; no digit first)."},
};

#undef STORE_ITEM

} // namespace

// Searches the table by comparing the id's characters, not its address. The result refers to the
// row itself, so its address stays valid while the program runs; findings store that address and
// are sorted by it.
const Rule& rule(const char* id)
{
    const auto found =
        std::find_if(ruleTable.begin(), ruleTable.end(), [id](const Rule& r) { return qstrcmp(r.id, id) == 0; });
    // Every id named is one of the table's; a misspelt one is a programming error.
    if (found == ruleTable.end())
        qFatal("DescriptorCheck: no rule %s", id);
    // Reached only with a valid row, since qFatal ends the program.
    return *found;
}

namespace {

// The findings as they are made; they are put in the order of the rules at the end. A rule on a
// field that Save writes back as the file had it (`kept`) finds nothing.
class Findings {
public:
    // Without an opened descriptor no field counts as kept, so every finding added by id is taken.
    explicit Findings(const OpenedDescriptor* opened = nullptr) : m_opened(opened) {}

    // A `line` of 0 means that no line is known, and an empty `place` that the rule's own path is
    // exact enough; Finding::message and Finding::path read them that way.
    void add(const char* id, const QString& value = {}, const QString& place = {}, qsizetype line = 0)
    {
        const Rule& found = rule(id);
        // The filter sits here so that the check functions need not ask about kept fields
        // themselves. A locked field that is left empty in the form, for instance, then does not
        // bring up "title-en-empty".
        if (!concernsKeptField(found))
            m_found.append({.rule = &found, .value = value, .place = place, .line = line});
    }
    // Takes a finished finding without the kept-field filter. Its `rule` must point into the rule
    // table, or the sorting by address has no meaning.
    void add(const Finding& finding) { m_found.append(finding); }

    QList<Finding> inRuleOrder() const
    {
        // Sorts a copy, so the findings stay in the order they were added. The sort is stable: two
        // findings of one rule, such as two unknown fill types, keep the order in which they were
        // found.
        QList<Finding> sorted = m_found;
        // The rules lie in one table, so their addresses follow the table's order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Finding& a, const Finding& b) { return a.rule < b.rule; });
        return sorted;
    }

private:
    // False for a rule without a field, whatever the opened descriptor says.
    bool concernsKeptField(const Rule& rule) const { return m_opened && rule.field && m_opened->isKept(*rule.field); }

    // Not owned, may be null; the opened descriptor must outlive this object.
    const OpenedDescriptor* m_opened;
    QList<Finding> m_found;
};

// Accepts ASCII digits only: a sign, a blank, a decimal point or a digit of another script makes
// it false, and so does an empty text. An empty price is therefore reported as invalid.
bool isDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Digits only (leading zeros allowed), of a value from 0 to `highest`.
bool isWholeNumberUpTo(const QString& text, qint64 highest)
{
    if (!isDigits(text))
        return false;
    // Skips leading zeros but always leaves the last character, so "007" becomes "7" and "000"
    // becomes "0" rather than an empty text.
    qsizetype start = 0;
    while (start < text.size() - 1 && text.at(start) == u'0')
        ++start;
    // With 359 as the highest value, "1000" is refused by its four digits alone, "360" passes the
    // length test and is refused by its value, and "0359" is accepted as "359".
    const QString significant = text.sliced(start);
    // Too many digits for any value in range, and too many to convert safely.
    if (significant.size() > QString::number(highest).size())
        return false;
    // The length test above has already limited the text to as many digits as `highest` has, so
    // for the limits used here the conversion cannot overflow.
    return significant.toLongLong() <= highest;
}

// Reads the XML document itself, not the form. The version is tested even when the root element
// has the wrong name, so both findings can appear together.
void checkDocumentElement(const XmlDocument& document, Findings& findings)
{
    const XmlNode root = document.DocumentElement();
    if (root.nodeName() != QLatin1String("modDesc"))
        findings.add("document-element", root.nodeName());
    // A missing attribute and an unusable value are separate rules. Blanks around the number are
    // allowed, so " 22 " passes. A number too large for an int makes toInt() give 0, which falls
    // below 20 and is reported as unsupported. The finding quotes the attribute untrimmed.
    const auto version = root.attribute(QStringLiteral("descVersion"));
    if (!version)
        findings.add("desc-version-missing");
    else if (const QString number = version->trimmed(); !isDigits(number) || number.toInt() < 20 || number.toInt() > 25)
        findings.add("desc-version-unsupported", *version);
}

// A text of white space only counts as empty. No value is passed, because the texts of these rules
// have no "%1".
void checkNotEmpty(const EditField& field, const char* id, Findings& findings)
{
    if (field.text().trimmed().isEmpty())
        findings.add(id);
}

// These fields are tested whether the shop is on or off and whether or not the descriptor has a
// path. How serious a missing text is comes from the table: a missing German title is a warning, a
// missing English one an error.
void checkTexts(const DescriptorFields& fields, Findings& findings)
{
    checkNotEmpty(fields.author, "author-empty", findings);
    checkNotEmpty(fields.version, "version-empty", findings);
    checkNotEmpty(fields.titleDe, "title-de-empty", findings);
    checkNotEmpty(fields.titleEn, "title-en-empty", findings);
    checkNotEmpty(fields.descriptionDe, "description-de-empty", findings);
    checkNotEmpty(fields.descriptionEn, "description-en-empty", findings);
    checkNotEmpty(fields.iconFilename, "icon-empty", findings);
}

// OtherCase means that the name is found only when letter case is ignored. checkModFile gives it a
// rule of its own, apart from the one for Missing.
enum class Presence { Exact, OtherCase, Missing };

// Whether `relativePath` names a file under `folder`, each part of the path compared with the
// folder's entries, so that the answer is the same on file systems that ignore case and on those
// that do not.
Presence presenceInFolder(const QString& folder, const QString& relativePath)
{
    // Grows by one part per step and holds the names as they are spelt on disk, not as the
    // descriptor gives them.
    QString current = folder;
    // Once one part differs in case, the whole path can be no better than OtherCase, even if all
    // later parts match exactly.
    bool exact = true;
    // Backslashes count as separators, and empty parts are dropped: "textures\\icon.dds" and
    // "textures//icon.dds" both give "textures" and "icon.dds".
    const QStringList parts = QString(relativePath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // These two are not looked up, since they name a step in the path rather than an entry to
        // compare.
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            current += u'/' + part;
            continue;
        }
        // The last part has to be a file and each part before it a folder, so a folder called
        // "icon.dds" does not satisfy a path to a file of that name. Hidden and system entries are
        // listed too, so a file with such an attribute is not reported as missing.
        const bool last = i == parts.size() - 1;
        const QStringList entries =
            QDir(current).entryList((last ? QDir::Files : QDir::Dirs) | QDir::Hidden | QDir::System);
        // The exact name is tried first. Where a folder holds both "Icon.dds" and "icon.dds", the
        // one the descriptor names is taken and no case finding arises.
        if (entries.contains(part)) {
            current += u'/' + part;
            continue;
        }
        const auto sameButCase = std::find_if(entries.begin(), entries.end(), [&part](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (sameButCase == entries.end())
            return Presence::Missing;
        exact = false;
        // Goes on with the name found on disk; with the descriptor's spelling, the next listing
        // would fail on a file system that tells case apart. For "Textures/icon.dds" with a folder
        // "textures", the search continues in "textures" and ends as OtherCase.
        current += u'/' + *sameButCase;
    }
    // An empty path, or one of separators only, names no file.
    if (parts.isEmpty())
        return Presence::Missing;
    return exact ? Presence::Exact : Presence::OtherCase;
}

// Whether `relativePath` names one of an archive's entries, exactly or only in other letter case.
Presence presenceInArchive(const QStringList& entries, const QString& relativePath)
{
    // Brings the path into the form it is compared in, parts joined by single slashes:
    // ".\\xml//plough.xml" becomes "xml/plough.xml". An archive has no folders to walk through
    // here, so the whole name is compared at once.
    QStringList parts;
    for (const QString& part : QString(relativePath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return Presence::Missing; // outside the archive
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return Presence::Missing;
    const QString name = parts.join(u'/');
    if (entries.contains(name))
        return Presence::Exact;
    // Reached only when no entry matches exactly, so a match here differs in letter case alone.
    return entries.contains(name, Qt::CaseInsensitive) ? Presence::OtherCase : Presence::Missing;
}

// Where the mod's files are: the folder beside a descriptor file, or the entries of the mod
// archive that holds the descriptor. Empty for a descriptor not yet saved.
struct ModFiles {
    QString name; // the mod's name: its folder's, or its archive's without ".zip"
    // Absolute path of the folder the descriptor lies in; stays empty for an archive.
    QString folder;
    // Set only for an archive. Whether it is set, not whether `folder` is empty, decides in
    // presenceOf where files are looked up.
    std::optional<QStringList> archiveEntries;

    // Both parts are needed. An archive has a name but no folder, and a descriptor directly in a
    // root folder has a folder path whose last part, the name, is empty.
    bool isEmpty() const { return name.isEmpty() && folder.isEmpty(); }
};

// For "/mods/Plough/modDesc.xml" the name is "Plough" and the folder "/mods/Plough". For an
// archive the name is cut at the last dot only, so "My.Mod.zip" gives "My.Mod", which the rule on
// mod names then rejects for its dot.
ModFiles modFilesOf(const QString& descriptorPath)
{
    if (descriptorPath.isEmpty())
        return {};
    const QFileInfo file(descriptorPath);
    if (DescriptorLocation::of(descriptorPath).isArchiveEntry())
        return {file.completeBaseName(), {}, ModArchive::entryNames(descriptorPath)};
    return {QFileInfo(file.absolutePath()).fileName(), file.absolutePath(), std::nullopt};
}

Presence presenceOf(const ModFiles& mod, const QString& relativePath)
{
    return mod.archiveEntries ? presenceInArchive(*mod.archiveEntries, relativePath)
                              : presenceInFolder(mod.folder, relativePath);
}

// The game loads the .dds picture of a name given as .png, so either file serves.
Presence pictureOrItsDds(const ModFiles& mod, const QString& relativePath)
{
    // The .dds is looked for only when the .png is missing altogether; a .png in other letter case
    // already settles the answer. "icon.png" loses its last four characters and becomes
    // "icon.dds". The caller still reports the name as the descriptor gives it.
    const Presence presence = presenceOf(mod, relativePath);
    if (presence != Presence::Missing || !relativePath.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return presence;
    return presenceOf(mod, relativePath.chopped(4) + QStringLiteral(".dds"));
}

// A name with a leading "$" points into the game or a downloadable pack, not into the mod.
bool isModFile(const QString& name)
{
    // Absolute paths are left out as well, because they cannot be joined to the mod's folder.
    return !name.startsWith(u'$') && !QDir::isAbsolutePath(name);
}

// Turns a lookup result into at most one finding; Exact adds nothing. The two ids let the icon,
// the store XML and the brand image share this step.
void checkModFile(const QString& name, Presence presence, const char* missingId, const char* caseId, Findings& findings)
{
    if (presence == Presence::Missing)
        findings.add(missingId, name);
    else if (presence == Presence::OtherCase)
        findings.add(caseId, name);
}

// Must be called only with mod files at hand, which check() makes sure of; with an empty `mod` the
// lookup would have no folder to start from. An empty icon name is left to checkTexts, so it is
// not reported twice.
void checkIcon(const DescriptorFields& fields, const ModFiles& mod, Findings& findings)
{
    const QString& icon = fields.iconFilename.text();
    if (icon.trimmed().isEmpty() || !isModFile(icon))
        return;
    checkModFile(icon, pictureOrItsDds(mod, icon), "icon-missing", "icon-case", findings);
}

void checkStoreXml(const DescriptorFields& fields, const ModFiles& mod, Findings& findings)
{
    const QString& xml = fields.xmlFilename.text();
    // Reported even without a path, as it needs no file. Only the lookup below depends on the
    // mod's files.
    if (xml.trimmed().isEmpty()) {
        findings.add("store-xml-empty");
        return;
    }
    if (!mod.isEmpty() && isModFile(xml))
        checkModFile(xml, presenceOf(mod, xml), "store-xml-missing", "store-xml-case", findings);
}

void checkBrandImage(const DescriptorFields& fields, const ModFiles& mod, const KnownNames& known, Findings& findings)
{
    const QString& image = fields.brandImage.text();
    // A brand image is optional: none given is no finding.
    if (image.trimmed().isEmpty())
        return;
    // Names under "$data/" are compared with the known list, which works without a path as well.
    // Any other name with a leading "$" gets past both this branch and the one below and brings no
    // finding.
    if (image.startsWith(QLatin1String("$data/"), Qt::CaseInsensitive)) {
        // Windows finds the game's files whatever the letter case.
        if (!known.brandImages.contains(image, Qt::CaseInsensitive))
            findings.add("brand-image-unknown", image);
        return;
    }
    if (!mod.isEmpty() && isModFile(image))
        checkModFile(image, pictureOrItsDds(mod, image), "brand-image-missing", "brand-image-case", findings);
}

// Empty texts, signs and fractions fail here too. Price and upkeep may go up to the largest 32-bit
// signed integer, 2147483647; "2147483648" has as many digits but is refused by its value.
void checkNumbers(const DescriptorFields& fields, Findings& findings)
{
    if (!isWholeNumberUpTo(fields.rotation.text(), 359))
        findings.add("rotation-invalid", fields.rotation.text());
    if (!isWholeNumberUpTo(fields.price.text(), std::numeric_limits<qint32>::max()))
        findings.add("price-invalid", fields.price.text());
    if (!isWholeNumberUpTo(fields.dailyUpkeep.text(), std::numeric_limits<qint32>::max()))
        findings.add("daily-upkeep-invalid", fields.dailyUpkeep.text());
}

void checkNames(const DescriptorFields& fields, const KnownNames& known, Findings& findings)
{
    // Trimming only decides whether a category is given. The lookup takes the text as it stands,
    // so a blank before or after a known name still counts towards the comparison.
    const QString& category = fields.category.text();
    if (category.trimmed().isEmpty())
        findings.add("category-empty");
    else if (!known.categories.contains(category))
        findings.add("category-unknown", category);
    // One finding for each selected fill type that is not known, in the order of the selection.
    for (const QString& fillType : fields.fillTypes.selectedItems()) {
        if (!known.fillTypes.contains(fillType))
            findings.add("fill-type-unknown", fillType);
    }
}

// A text given as "$l10n_KEY" is looked up by its key: in the mod's own l10n texts, else in the
// texts of the game, whose keys are the functions of the settings file.
void checkL10nKey(const QString& text, const QString& place, const ModTexts* texts, const KnownNames& known,
                  Findings& findings)
{
    static const QString marker = QStringLiteral("$l10n_");
    // A text without the marker is plain wording and needs no key. The game's list is searched
    // with the marker in place, the mod's own texts without it: "$l10n_plough" is looked up there
    // as "plough".
    if (!text.startsWith(marker) || known.functions.contains(text))
        return;
    if (texts && texts->l10nText(text.sliced(marker.size())))
        return;
    // `place` is added to the rule's path, so the finding points to the name or the function
    // within the store item.
    findings.add("l10n-key-unknown", text, place);
}

void checkL10nKeys(const DescriptorFields& fields, const ModTexts* texts, const KnownNames& known, Findings& findings)
{
    // With `texts`, the names in all languages are gathered, each only once, so a key shared by
    // several languages gives one finding. Without them, only the form's German and English names
    // are at hand. Empty names may be in the list; they lack the marker and pass.
    QStringList names;
    if (texts) {
        for (const ModTexts::Row& row : texts->rows()) {
            if (row.kind != ModTexts::Kind::StoreItemName)
                continue;
            for (const QString& language : texts->languages()) {
                if (const QString name = texts->text(row, language); !names.contains(name))
                    names << name;
            }
        }
    } else {
        names << fields.shopNameDe.text() << fields.shopNameEn.text();
    }
    for (const QString& name : names)
        checkL10nKey(name, QStringLiteral("name"), texts, known, findings);
    for (const QString& function : fields.functions.selectedItems())
        checkL10nKey(function, QStringLiteral("functions/function"), texts, known, findings);
}

// Nothing of the shop section filled in: the numbers as New leaves them, no text, nothing selected.
bool isStoreItemEmpty(const DescriptorFields& fields)
{
    // Compared as text with "0", so an empty number or "00" counts as filled in and goes on to the
    // other shop checks.
    for (const EditField* number : {&fields.rotation, &fields.price, &fields.dailyUpkeep}) {
        if (number->text() != QLatin1String("0"))
            return false;
    }
    for (const EditField* text : {&fields.shopNameDe, &fields.shopNameEn, &fields.xmlFilename, &fields.brand,
                                  &fields.capacity, &fields.combination, &fields.power, &fields.workingWidth}) {
        if (!text->text().isEmpty())
            return false;
    }
    return fields.brandImage.text().isEmpty() && fields.category.text().isEmpty() &&
           fields.functions.selectedItems().isEmpty() && fields.fillTypes.selectedItems().isEmpty();
}

void checkShop(const DescriptorFields& fields, const ModFiles& mod, const KnownNames& known, const ModTexts* texts,
               Findings& findings)
{
    // One finding says it all: each rule of the shop would otherwise repeat it.
    if (isStoreItemEmpty(fields)) {
        findings.add("store-item-empty");
        return;
    }
    checkStoreXml(fields, mod, findings);
    checkBrandImage(fields, mod, known, findings);
    checkNumbers(fields, findings);
    checkNames(fields, known, findings);
    checkL10nKeys(fields, texts, known, findings);
}

// The language children of `element` that come again after the first, which the game passes over.
void checkDuplicateLanguages(const XmlDocument& document, const XmlNode& element, const QString& place,
                             Findings& findings)
{
    // Starts empty for each element, so the same language in two different l10n texts is no
    // duplicate.
    QStringList seen;
    for (XmlNode language = element.firstChild(); !language.isNull(); language = language.nextSibling()) {
        if (!language.isElement())
            continue;
        const QString name = language.nodeName();
        // Each repetition gives its own finding: "de" three times gives two. The line is that of
        // the repeated element, not of the first one.
        if (seen.contains(name))
            findings.add("language-duplicate", place + u'/' + name, place + u'/' + name, document.lineOf(language));
        seen << name;
    }
}

// Walks the document as loaded, because a field of the form holds a single text and cannot show a
// repetition. Titles and descriptions hold languages directly; for shop names and l10n texts the
// languages lie deeper, so the walk goes down to each "name" or "text" first.
void checkDuplicateLanguages(const XmlDocument& document, Findings& findings)
{
    const XmlNode root = document.loadedDocumentElement();
    for (XmlNode element = root.firstChild(); !element.isNull(); element = element.nextSibling()) {
        const QString name = element.nodeName();
        if (name == QLatin1String("title") || name == QLatin1String("description")) {
            checkDuplicateLanguages(document, element, name, findings);
        } else if (name == QLatin1String("storeItems")) {
            for (XmlNode item = element.firstChild(); !item.isNull(); item = item.nextSibling()) {
                if (item.nodeName() != QLatin1String("storeItem"))
                    continue;
                for (XmlNode child = item.firstChild(); !child.isNull(); child = child.nextSibling()) {
                    if (child.nodeName() == QLatin1String("name"))
                        checkDuplicateLanguages(document, child, QStringLiteral("storeItems/storeItem/name"), findings);
                }
            }
        } else if (name == QLatin1String("l10n")) {
            for (XmlNode text = element.firstChild(); !text.isNull(); text = text.nextSibling()) {
                if (text.nodeName() == QLatin1String("text"))
                    checkDuplicateLanguages(document, text, QStringLiteral("l10n/text"), findings);
            }
        }
    }
}

bool isTitleOrDescription(const ModTexts::Row& row)
{
    return row.kind == ModTexts::Kind::Title || row.kind == ModTexts::Kind::Description;
}

// The texts that lack a language other texts are given in, one finding per language. German and
// English of the title and the description have rules of their own.
void checkIncompleteLanguages(const ModTexts& texts, Findings& findings)
{
    const QList<ModTexts::Row> rows = texts.rows();
    const QStringList languages = texts.languages();
    for (const QString& language : languages) {
        // Without this exception a missing German title would be reported twice, here and as
        // "title-de-empty". Shop names and l10n texts have no such rule, so "de" and "en" are
        // still examined for them.
        const bool ownRule = language == QLatin1String("de") || language == QLatin1String("en");
        QStringList lacking;
        // A language in which no text is given at all is no gap and brings no finding; that is
        // known only after all rows have been seen.
        bool used = false;
        for (const ModTexts::Row& row : rows) {
            // A row that is empty in every language does not lack this one in particular, so it is
            // left out.
            const bool hasAny = std::any_of(languages.begin(), languages.end(),
                                            [&](const QString& other) { return !texts.text(row, other).isEmpty(); });
            if (!texts.text(row, language).isEmpty())
                used = true;
            else if (hasAny && !(ownRule && isTitleOrDescription(row)))
                lacking << texts.rowName(row);
        }
        // With French given for the title but not for the description, the single finding for "fr"
        // lists the description. Several gaps in one language are joined by commas.
        if (used && !lacking.isEmpty())
            findings.add("language-incomplete", language + QStringLiteral(": ") + lacking.join(QStringLiteral(", ")));
    }
}

// Whether `text` holds more than `count` words, parted by ASCII white space: the blank, tab, line
// breaks, vertical tab and form feed, the characters "\s" stands for in a regular expression.
bool hasMoreWordsThan(QStringView text, int count)
{
    // Counts the beginnings of words, so several blanks in a row part two words only once. With a
    // count of 3, "a b c" gives false and "a b c d" gives true at the "d", without reading
    // further.
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = c == u' ' || (c >= u'\t' && c <= u'\r');
        if (!blank && !inWord && ++words > count)
            return true;
        inWord = !blank;
    }
    return false;
}

// Descriptions and l10n texts of more than three words that another language gives as the English
// text; titles and shop names are often proper names, the same in every language.
void checkUntranslated(const ModTexts& texts, Findings& findings)
{
    const QString english = QStringLiteral("en");
    for (const ModTexts::Row& row : texts.rows()) {
        if (row.kind != ModTexts::Kind::Description && row.kind != ModTexts::Kind::L10n)
            continue;
        const QString original = texts.text(row, english);
        // Also leaves out rows without an English text. Below, the original is therefore never
        // empty, and a missing translation cannot pass for an equal one.
        if (!hasMoreWordsThan(original, 3))
            continue;
        QStringList same;
        for (const QString& language : texts.languages()) {
            // The comparison is exact: a difference in letter case or in one blank is enough for
            // the text to count as translated.
            if (language != english && texts.text(row, language) == original)
                same << language;
        }
        if (!same.isEmpty())
            findings.add("text-untranslated",
                         texts.rowName(row) + QStringLiteral(": ") + same.join(QStringLiteral(", ")));
    }
}

// The prefix files the game needs: English, the fallback, and German.
void checkPrefixFiles(const ModTexts& texts, const ModFiles& mod, Findings& findings)
{
    const QString& prefix = texts.prefix();
    // Without a prefix no such files are expected, and a prefix that PrefixFiles refuses is not
    // used to build file names.
    if (prefix.trimmed().isEmpty() || PrefixFiles::refusal(prefix))
        return;
    // The prefix "l10n/text" leads to "l10n/text_en.xml" and "l10n/text_de.xml". Only a missing
    // file is reported; there is no rule for one in other letter case.
    for (const auto& [language, id] : {std::pair{"en", "l10n-en-missing"}, std::pair{"de", "l10n-de-missing"}}) {
        const QString name = prefix + u'_' + QLatin1String(language) + QStringLiteral(".xml");
        if (presenceOf(mod, name) == Presence::Missing)
            findings.add(id, name);
    }
}

// The name is the folder's or, for an archive, the file name without its ending; both have to meet
// the same pattern.
void checkModFolderName(const ModFiles& mod, Findings& findings)
{
    if (!isValidModName(mod.name))
        findings.add("mod-folder-name", mod.name);
}

} // namespace

// Hands out the table itself, so the `rule` pointers of findings point to elements of this vector.
const std::vector<Rule>& rules()
{
    return ruleTable;
}

// A place is relative to the rule's path: "/modDesc" and "title/de" give "/modDesc/title/de". Rule
// paths must therefore not end in a slash.
QString Finding::path() const
{
    const QString rulePath = QString::fromLatin1(rule->path);
    return place.isEmpty() ? rulePath : rulePath + u'/' + place;
}

QString Finding::message(Language language) const
{
    const bool inEnglish = language == Language::English;
    // The table's texts are UTF-8, as the umlauts and quotation marks in the German ones require.
    QString text = QString::fromUtf8(inEnglish ? rule->english : rule->german);
    // The value comes from the descriptor: quoted as messages quote file content.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(MessageText::excerpt(value));
    // The line is put into a text of its own before it is appended, so a "%1" within the quoted
    // value cannot be taken for the place of the line number.
    if (line > 0)
        text += (inEnglish ? QStringLiteral(" (line %1)") : QStringLiteral(" (Zeile %1)")).arg(line);
    return text;
}

// Turns what was noted on opening into findings of the table's rules. Any kind other than the two
// named becomes "store-item-kept", so a new kind of note needs a branch here.
QList<Finding> readNotes(const OpenedDescriptor& opened)
{
    QList<Finding> notes;
    for (const OpenedDescriptor::Note& note : opened.notes) {
        const char* id = note.kind == OpenedDescriptor::Note::Kind::ReadInParts  ? "read-in-parts"
                         : note.kind == OpenedDescriptor::Note::Kind::KeptAsRead ? "kept-as-read"
                                                                                 : "store-item-kept";
        // The path serves twice: as the value quoted in the message and as the place added to
        // "/modDesc".
        notes.append({&rule(id), note.path, note.path, note.line});
    }
    return notes;
}

// Info leaves the switch and shares the last return with any value outside the enum, so a text
// always comes back.
QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Info:
        break;
    }
    return QStringLiteral("info");
}

// An empty name fails, since the first character is required. "FS15_Plough" passes; "15_Plough"
// fails for its leading digit and "My-Mod" for its hyphen. The expression is static, so it is
// built once.
bool isValidModName(const QString& name)
{
    static const QRegularExpression modName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return modName.match(name).hasMatch();
}

// Gathers the names the checks compare with: categories and functions from the settings, brand
// images from the data folder's list, fill types from the form's own. The result is a snapshot, so
// a later change of the settings needs a new call.
KnownNames knownNames(const SettingsStore& settings, const DataFolder& data)
{
    KnownNames known;
    known.categories = Preferences::categories(settings);
    known.functions = Preferences::functions(settings);
    known.brandImages = readBrandList(data.brandList());
    known.fillTypes = DescriptorFields::knownFillTypes();
    return known;
}

// `opened` and `texts` may be null: then no field counts as kept and no notes are added, or the
// checks of all languages and prefix files are left out. The order of the calls matters only among
// findings of one rule, because the result is sorted.
QList<Finding> check(const DescriptorFields& fields, const XmlDocument& document, const QString& descriptorPath,
                     const KnownNames& known, const OpenedDescriptor* opened, const ModTexts* texts)
{
    Findings findings(opened);
    // Without a loaded document every further finding would only follow from this one, so it
    // stands alone.
    if (!document.isLoaded()) {
        findings.add("document-unreadable");
        return findings.inRuleOrder();
    }
    const ModFiles mod = modFilesOf(descriptorPath);
    checkDocumentElement(document, findings);
    checkTexts(fields, findings);
    checkDuplicateLanguages(document, findings);
    if (texts) {
        checkIncompleteLanguages(*texts, findings);
        checkUntranslated(*texts, findings);
    }
    // An empty `mod` means there is nowhere to look; without this test every icon would be
    // reported as missing.
    if (!mod.isEmpty())
        checkIcon(fields, mod, findings);
    // A store item given by attributes is written back as it was; the form holds none of it.
    if (fields.shopEnabled.isChecked() && !(opened && opened->storeItemKept))
        checkShop(fields, mod, known, texts, findings);
    if (texts && !mod.isEmpty())
        checkPrefixFiles(*texts, mod, findings);
    if (!mod.isEmpty())
        checkModFolderName(mod, findings);
    // The notes come ready made and go in unfiltered; their rules name no field, so they appear
    // although they are about kept content.
    if (opened) {
        for (const Finding& note : readNotes(*opened))
            findings.add(note);
    }
    return findings.inRuleOrder();
}

// Gives the findings that depend on the form and the document alone. Those that need the mod's
// files can be added from an earlier full check with withFileFindingsOf.
QList<Finding> checkForm(const DescriptorFields& fields, const XmlDocument& document, const KnownNames& known,
                         const OpenedDescriptor* opened, const ModTexts* texts)
{
    // Without a path no rule looks for a file or at the mod folder.
    return check(fields, document, QString(), known, opened, texts);
}

// Has to name exactly the rules that check() can raise only when it has a path. A new rule of that
// kind must be added here, or withFileFindingsOf drops its findings. "brand-image-unknown" is
// absent because it needs only the known names.
bool looksAtModFiles(const Rule& rule)
{
    static const QStringList ids{
        QStringLiteral("icon-missing"),    QStringLiteral("icon-case"),           QStringLiteral("store-xml-missing"),
        QStringLiteral("store-xml-case"),  QStringLiteral("brand-image-missing"), QStringLiteral("brand-image-case"),
        QStringLiteral("l10n-en-missing"), QStringLiteral("l10n-de-missing"),     QStringLiteral("mod-folder-name")};
    return ids.contains(QLatin1String(rule.id));
}

// Takes all of the form findings and, from the full check, only those about files. If the first
// list comes from checkForm, it holds no file findings, so nothing appears twice. The file
// findings are as old as the full check they come from.
QList<Finding> withFileFindingsOf(const QList<Finding>& formFindings, const QList<Finding>& fullFindings)
{
    Findings findings;
    for (const Finding& finding : formFindings)
        findings.add(finding);
    for (const Finding& finding : fullFindings) {
        if (looksAtModFiles(*finding.rule))
            findings.add(finding);
    }
    // Sorting again puts the file findings back among the others, where the table has them,
    // instead of at the end.
    return findings.inRuleOrder();
}

} // namespace DescriptorCheck
