#pragma once

#include "base/Language.h"
#include "base/TextLines.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorWriter.h"
#include "descriptor/FieldValues.h"
#include "descriptor/ModTexts.h"
#include "descriptor/OpenedDescriptor.h"
#include "engine/DescriptorLocation.h"
#include "engine/FileStamp.h"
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
    // Every text of the mod in every language; German and English are the fields'.
    ModTexts texts{fields};
    XmlDocument document;
    QString currentFileName;
    TextLines::Utf8Lines descriptorLines;
    // What the reader recorded of the descriptor last opened; nothing after New.
    OpenedDescriptor opened;
    // The interface language, in which texts the file gives in several languages are shown
    // (German for a language the program does not know).
    Language shownLanguage = Language::German;
    // The form's values and the current file as the last New, Open, Save or Save As left them
    // (markUnchanged(), saveTo()): the form is changed while a field differs from these values,
    // and the file was changed on disk while it differs from its stamp.
    FieldValues savedValues;
    quint64 savedTextsRevision = 0;
    FileStamp currentFileStamp;
    // Set when a save wrote the current file without what the opened descriptor held beyond the
    // form: the descriptor is then the form alone, and no later save asks about that or brings it
    // back. Cleared by markUnchanged().
    bool otherElementsRemoved = false;
};

namespace DocumentCommands {

// At start, first removes what interrupted writes left beside the settings file, then fills the
// form from the data folder: the brand list, the categories and functions from the settings file,
// the last author, and the template descriptor; the current file name is then empty. An error ends
// the filling at the failing step.
void fillAtStart(Workspace& workspace, const SettingsStore& settings, const DataFolder& data);

// New: the current file name and the document become empty, the template descriptor is loaded,
// the author is the last author, every other field is emptied (the whole-number fields hold "0"),
// "Nein" is selected and no list item is; both switches, the list items and the descriptor text
// stay as they are. When the template does not load, Error is thrown and the fields stay as they
// were.
void newDescriptor(Workspace& workspace, const SettingsStore& settings, const DataFolder& data);

// The same with the last author given instead of read from the settings.
void newDescriptor(Workspace& workspace, const QString& lastAuthor, const DataFolder& data);

// Open: New, then the descriptor reader on `path`, a descriptor file or a mod archive (".zip"),
// whose descriptor at the root is read, recording in the workspace's `opened` what it read; then
// the mod's texts in every language, from the descriptor and from the prefix files it names. When
// the file cannot be opened, the form is left as New leaves it, with no current file, so that
// nothing is ever saved over the file that failed, and the error is thrown on.
void openDescriptor(Workspace& workspace, const SettingsStore& settings, const DataFolder& data, const QString& path);

// Shows the texts the opened file gives in several languages (functions) in `language`, from now
// on: English, or German for any other language.
void showTextsIn(Workspace& workspace, Language language);
// After New or Open: the form as it is now counts as unchanged, the current file's stamp is taken,
// and the descriptor holds again what it was loaded with.
void markUnchanged(Workspace& workspace);

// Whether a field differs from what the last New, Open, Save or Save As left.
bool isChanged(const Workspace& workspace);

// Whether the current file's size, time of last change or content differ from when it was last
// opened or saved, or it is gone; false when there is no current file.
bool changedOnDisk(const Workspace& workspace);

// Makes the descriptor at `path`, when there is one that loads as XML, the document the form is
// saved onto: its document element with its attributes, the nodes around it and what it holds
// beyond the form. The fields stay; nothing changes when there is no such file. This is how the
// command-line tool's save writes a form over a file.
void takeDocumentOf(Workspace& workspace, const QString& path);

// Runs the descriptor writer as Save does, so that the descriptor lines are what Save writes, and
// returns the paths of what it removed of the opened descriptor (none when keeping). Once a save
// removed that from the current file, the writer removes it whatever `mode` says.
QStringList updateDescriptorLines(Workspace& workspace, Extra::OtherElements mode);

// Save and Save As: updateDescriptorLines(), then the lines written to `path` by writeSavedFile(),
// together with the prefix files whose texts changed (PrefixFiles::changedFiles(), into the same
// archive for a mod archive, else each beside the descriptor by the same atomic write). What
// is written is the opened descriptor, whichever file `path` is: a file replaced keeps nothing of
// its own. The current file name does not change; the form then counts as unchanged, and a save to
// the current file takes its new stamp.
void saveTo(Workspace& workspace, const QString& path, Extra::OtherElements mode = Extra::OtherElements::Remove);

// What the opened descriptor holds beyond the form, which a save without keeping removes, by path
// (Extra::elementsLeftOut). None when no descriptor is loaded to save, or a save removed it already.
QStringList elementsSaveWouldRemove(const Workspace& workspace);

// The current file as the preview names it: its path, or for a mod archive the archive's path
// and the descriptor's name inside it ("…/FS15_Name.zip › modDesc.xml"); empty when there is none.
QString location(const Workspace& workspace);

// The saved file's bytes for the descriptor's lines: each line without its trailing blanks and
// control characters and followed by CR LF, the last one too, in UTF-8 without byte-order mark.
// Throws Error when they would be more than XmlDocument::maxFileSize bytes, a file Open refuses.
QByteArray savedFileBytes(const TextLines::Utf8Lines& lines);

// The same for lines given one by one, as the preview shows them.
QByteArray savedFileBytes(const QStringList& lines);

// How many bytes savedFileBytes() gives for `lines`, counted without making them, and also for
// lines too long to be saved.
qsizetype savedFileSize(const QStringList& lines);

// Writes `lines` where the descriptor lives (`where`) as savedFileBytes() gives them, through
// AtomicFileWrite::writeFile(): a failed save leaves the file that was there whole, a target that is no regular file is
// refused. A mod archive (".zip") takes them as its descriptor, every other entry kept as it was
// (ModArchive::replaceDescriptorEntry).
// Throws the Error of savedFileBytes() before anything is written, and Error "Datei "<path>" kann
// nicht erstellt werden. <reason>" (the reason in German) when the file cannot be written.
void writeSavedFile(const TextLines::Utf8Lines& lines, const DescriptorLocation& where);

} // namespace DocumentCommands
