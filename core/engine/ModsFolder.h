#pragma once

#include "engine/ModCheck.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A mods folder as the game's mods folder holds them: the mods found at or under the paths given,
// and the check of them all, for the command-line tool and the mods folder window alike.
namespace ModsFolder {

struct Found {
    QStringList mods;     // folders holding modDesc.xml, and archives
    QStringList unusable; // paths given that are neither, with why, one message each
};

// The mods at or under `paths`: a folder with a modDesc.xml is a mod; any other folder is a mods
// folder, whose archives and mod folders are taken and whose other folders are looked into; a
// folder reached twice (by a link, or given twice) is taken once.
Found findMods(const QStringList& paths);

// Runs after each mod checked, with how many are checked so far; false stops the check there.
using Progress = std::function<bool(qsizetype checked)>;

// Each of `mods` checked (ModCheck::checkMod), then the copies among them marked
// (ModCheck::findDuplicates). Stopped by `progress`, it gives the mods checked until then. The mods
// are checked on as many threads as the process has cores; `progress` runs on the calling thread,
// in the mods' order.
QList<ModCheck::ModReport> checkAll(const QStringList& mods, const ModCheck::Context& context,
                                    const Progress& progress = {});

} // namespace ModsFolder
