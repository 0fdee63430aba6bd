#pragma once

#include "descriptor/DescriptorFields.h"
#include "xml/XmlDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataFolder;
class SettingsStore;

// What the document commands work on: the form's fields, the descriptor document they are built
// on, the current file name (empty when the descriptor has no file) and the descriptor's text as
// the writer last produced it, which is what Save writes.
struct Workspace {
    DescriptorFields fields;
    XmlDocument document;
    QString currentFileName;
    QStringList descriptorLines;
};

namespace DocumentCommands {

// At start, first removes what interrupted writes left beside the settings file (see
// AtomicFileWrite::removeStrayTemporaryFiles), then fills the form from the data folder: the brand
// list, the categories and functions from the settings file, the last author, and the template
// descriptor; the current file name is then empty. An error ends the filling at the failing step.
void fillAtStart(Workspace& workspace, const SettingsStore& settings, const DataFolder& data);

// New: the current file name and the document become empty, the template descriptor is loaded,
// the author is the last author, every other field is emptied (the whole-number fields hold "0"),
// "Nein" is selected and no list item is; both switches, the list items and the descriptor text
// stay as they are. When the template does not load, Error is thrown and the fields stay as they
// were.
void New(Workspace& workspace, const SettingsStore& settings, const DataFolder& data);

// Open: New, then the descriptor reader on `path`.
void Open(Workspace& workspace, const SettingsStore& settings, const DataFolder& data, const QString& path);

// Runs the descriptor writer and writes the descriptor to `path`. The current file name does not
// change.
void SaveTo(Workspace& workspace, const QString& path);

// The saved file's bytes for the descriptor's lines: each line without its trailing blanks and
// control characters and followed by CR LF, the last one too, in UTF-8 without byte-order mark.
// Throws Error when they would be more than XmlDocument::maxFileSize bytes, a file Open refuses.
QByteArray savedFileBytes(const QStringList& lines);

// Writes `lines` to `path` as savedFileBytes() gives them, through AtomicFileWrite::writeFile(): a
// failed save leaves the file that was there whole, a target that is no regular file is refused.
// Throws the Error of savedFileBytes() before anything is written, and Error "Datei "<path>" kann
// nicht erstellt werden. <reason>" (the reason in German) when the file cannot be written.
void writeSavedFile(const QStringList& lines, const QString& path);

} // namespace DocumentCommands
