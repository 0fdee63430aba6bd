#pragma once

#include "engine/ModCheck.h"

#include <QByteArray>
#include <QString>
#include <memory>

class DataFolder;
class SettingsStore;
struct Workspace;

// A finding's fix, made ready before it is made: the file it changes with its bytes before and
// after, shown as a diff, and made only when apply() is called. A change of the descriptor goes
// through the normal save (DocumentCommands::saveTo, keeping what the form does not show, written
// atomically, into the archive for a mod archive); a file created goes through AtomicFileWrite.
class ModFix {
public:
    // The fix of the mod at `modPath` (a folder or a mod archive), read from the mod as it is now.
    // Throws Error when the mod cannot be read or the fix no longer fits it.
    ModFix(const QString& modPath, const ModCheck::Fix& fix, const SettingsStore& settings, const DataFolder& data);
    ~ModFix();
    ModFix(const ModFix&) = delete;
    ModFix& operator=(const ModFix&) = delete;

    // The file written: the descriptor, the archive that holds it, or the file created.
    const QString& target() const { return m_target; }
    const QByteArray& before() const { return m_before; } // empty for a file created
    const QByteArray& after() const { return m_after; }
    // The change as a unified diff of the file, named as the mod names it.
    QString diff() const;

    // Makes the change. Throws Error when it cannot be written; the file then stays as it was.
    void apply();

private:
    ModCheck::Fix m_fix;
    QString m_target;
    QString m_shownName;
    QByteArray m_before;
    QByteArray m_after;
    std::unique_ptr<Workspace> m_workspace; // the descriptor opened and changed; none for a file created
};

// `before` and `after` as a unified diff with three lines of context, the file named `name`
// ("/dev/null" for a file that is not there before). The lines that differ are those between the
// longest common start and end: one hunk, exact though not always the shortest.
QString unifiedDiff(const QString& name, const QByteArray& before, const QByteArray& after);
