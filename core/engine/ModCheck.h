#pragma once

#include "base/Language.h"

#include "engine/DescriptorCheck.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DataFolder;
class SettingsStore;

// The check of a whole mod, a folder or a mod archive, as the game will load it: the descriptor's
// own rules (DescriptorCheck), every file the descriptor names found with its exact letter case,
// the pictures read, and the archive itself. One table holds the rules beyond the descriptor's,
// each with its id, severity and message in both languages; docs/data-sources.md names the source
// of each.
namespace ModCheck {

using DescriptorCheck::Severity;

struct Rule {
    const char* id;
    Severity severity;
    const char* german;  // "%1", "%2" stand for the values concerned
    const char* english; // the same in English
};

// The rules beyond the descriptor's, in the order of the table.
const std::vector<Rule>& rules();

// The one change that mends a finding, as data. ReplaceValue: in `file`, on `line`, the attribute
// value or text `from` becomes `to`. CreateFile: `file` is created holding `to`.
struct Fix {
    enum class Kind { ReplaceValue, CreateFile };
    Kind kind = Kind::ReplaceValue;
    QString file;
    qsizetype line = 0;
    QString from;
    QString to;
};

struct Finding {
    QString id;
    Severity severity = Severity::Error;
    QString file; // relative to the mod; empty for the mod (its folder or archive) itself
    qsizetype line = 0;
    qsizetype column = 0;
    QString german;
    QString english;
    std::optional<Fix> fix;

    const QString& message(Language language) const { return language == Language::English ? english : german; }
};

// One mod and what its check found.
struct ModReport {
    QString path;  // the mod's folder or archive
    QString name;  // the folder's name, or the archive's without ".zip"
    QString title; // English, else German
    QString author;
    QString version;
    // The mod could not be read at all: no archive, no descriptor that is XML.
    bool unusable = false;
    QList<Finding> findings;
};

struct Context {
    const SettingsStore& settings;
    const DataFolder& data;
    DescriptorCheck::KnownNames known;
};

// Checks the mod at `path`: a folder holding modDesc.xml, or a mod archive (".zip").
ModReport checkMod(const QString& path, const Context& context);

// The same with the last author given, as New takes it from the settings: the check of a mods
// folder reads it once, and checks its mods on threads that read nothing of the settings.
ModReport checkMod(const QString& path, const Context& context, const QString& lastAuthor);

// Adds to each mod that is another's copy or another version of it (the same title and author, or
// the same name but for a version at its end) a finding naming the other.
void findDuplicates(QList<ModReport>& mods);

// The descriptor finding as a mod finding, with the line and column of the element it concerns.
Finding fromDescriptorFinding(const DescriptorCheck::Finding& finding, const XmlDocument& document,
                              const QString& descriptorFile);

} // namespace ModCheck
