#pragma once

#include "engine/ModArchive.h"

#include <QList>
#include <QString>
#include <optional>

class DescriptorLocation;
class ModTexts;

// The mod's text files <prefix>_<language>.xml, which <l10n filenamePrefix="prefix"/> names, beside
// the descriptor in its folder or at their place inside the same archive. They are read and written
// only inside the mod: a prefix with "..", an absolute path, or a file that is a link leading out of
// the mod's folder is refused.
namespace PrefixFiles {

// Why the prefix cannot name files inside the mod, or nothing.
std::optional<QString> refusal(const QString& prefix);

// Reads every prefix file of `texts.prefix()` where the descriptor lives into `texts`; a refused
// prefix or a file that does not load is recorded in texts.prefixProblems() and reading goes on.
void read(const DescriptorLocation& where, ModTexts& texts);

// The prefix files a save to `target` writes, by their names inside the mod ("modDesc_l10n_en.xml"),
// with their new bytes: those whose texts the user changed, added or took out, and for a save to
// another place than `opened` (empty after New) every prefix file read there. A file whose texts
// stay as they were is not among them. Each is built on the file where it lies now, of which only
// the changed texts change.
QList<ModArchive::DescriptorEntry> changedFiles(const ModTexts& texts, const DescriptorLocation& target,
                                                const QString& opened);

// Writes the files beside the descriptor file `target`, each as AtomicFileWrite writes a file.
// Throws Error as the descriptor's save does.
void writeBeside(const DescriptorLocation& target, const QList<ModArchive::DescriptorEntry>& files);

} // namespace PrefixFiles
