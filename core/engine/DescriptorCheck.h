#pragma once

#include "base/Language.h"
#include "descriptor/FieldTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DataFolder;
class ModTexts;
class SettingsStore;
class XmlDocument;
struct OpenedDescriptor;

// The check of the descriptor against what LS15 needs: the form's values as Save writes them, the
// document element Save keeps, the files the descriptor names beside it and the mod folder's name.
// One table of rules holds every rule with its id, severity, the element it concerns and its
// message in both languages; docs/data-sources.md names the source of each.
namespace DescriptorCheck {

// Info is for what may well be meant, and never counts against a mod.
enum class Severity { Error, Warning, Info };

struct Rule {
    const char* id;
    Severity severity;
    const char* path;                        // the element or attribute the rule concerns, such as "/modDesc/title/de"
    std::optional<FieldTable::Member> field; // the form's field that holds it, if one does
    const char* german;                      // the message; "%1" stands for the value concerned
    const char* english;                     // the same in English
};

// Every rule, in the order findings are given.
const std::vector<Rule>& rules();
// The rule of `id`, which must be one of the table's.
const Rule& rule(const char* id);

// One rule a descriptor breaks, with the value that breaks it.
struct Finding {
    const Rule* rule = nullptr;
    QString value;
    // Where the finding lies when the rule names no one place: its path from the document element
    // ("title/de"), and its line in the opened file (0 when not known).
    QString place;
    qsizetype line = 0;

    QString id() const { return QString::fromLatin1(rule->id); }
    Severity severity() const { return rule->severity; }
    QString path() const;
    // The message in English, or in German for any other language, the value in place of "%1",
    // the line behind it.
    QString message(Language language) const;
};

// "error", "warning" or "info".
QString severityName(Severity severity);

// Whether the game takes `name` as a mod's name: that of its folder, or of its archive without ".zip".
bool isValidModName(const QString& name);

// The names the game knows, as the data folder lists them: the shop categories and functions of
// the settings file, the brand images of the brand list, and the form's fixed fill types. They are
// read afresh, so names the form's lists took from an opened descriptor do not count.
struct KnownNames {
    QStringList categories;
    QStringList functions;
    QStringList brandImages;
    QStringList fillTypes;
};

// Throws Error when the brand list cannot be read.
KnownNames knownNames(const SettingsStore& settings, const DataFolder& data);

// The findings for the form `fields` on `document`, in the order of the rules. Files are looked
// for beside `descriptorPath`, and its folder is the mod folder; with no path (a descriptor not
// yet saved) neither is checked. A document that is not loaded gives the one finding
// "document-unreadable". With `opened`, what Open read of the file, the findings of readNotes()
// are among them, and the rules leave alone what Save writes back as read: a field whose element
// holds markup, and a store item given by attributes. With `texts`, the mod's texts in every
// language, the rules on languages, l10n keys and prefix files look at them.
QList<Finding> check(const DescriptorFields& fields, const XmlDocument& document, const QString& descriptorPath,
                     const KnownNames& known, const OpenedDescriptor* opened = nullptr,
                     const ModTexts* texts = nullptr);

// What the form shows otherwise than the opened file has it, one warning each: a text read in
// parts, markup kept where a text belongs, a store item given by attributes; with path and line.
QList<Finding> readNotes(const OpenedDescriptor& opened);

// The findings of the rules that read no file: check() for a descriptor not yet saved, which looks
// neither at the mod's files nor at its folder's name.
QList<Finding> checkForm(const DescriptorFields& fields, const XmlDocument& document, const KnownNames& known,
                         const OpenedDescriptor* opened = nullptr, const ModTexts* texts = nullptr);

// Whether the rule looks at the mod's files or at its folder's name, which checkForm() leaves out.
bool looksAtModFiles(const Rule& rule);

// `formFindings` (of checkForm()) with the findings of the rules that look at the mod's files taken
// from `fullFindings` (of an earlier check()), in the order of the rules.
QList<Finding> withFileFindingsOf(const QList<Finding>& formFindings, const QList<Finding>& fullFindings);

} // namespace DescriptorCheck
