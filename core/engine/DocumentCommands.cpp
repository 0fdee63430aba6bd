#include "engine/DocumentCommands.h"

#include "base/AtomicFileWrite.h"
#include "base/Error.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorReader.h"
#include "descriptor/DescriptorWriter.h"
#include "descriptor/FieldTable.h"
#include "descriptor/OpenedDescriptor.h"
#include "descriptor/TextsReader.h"
#include "engine/BrandList.h"
#include "engine/DataFolder.h"
#include "engine/ModArchive.h"
#include "engine/Preferences.h"
#include "engine/PrefixFiles.h"
#include "engine/SettingsStore.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>

#include <cstring>

namespace DocumentCommands {

namespace {

// Every edit field but the author's, which New fills with the last author.
void emptyTextFields(DescriptorFields& fields)
{
    for (const FieldTable::Field& field : FieldTable::fields()) {
        const auto* member = std::get_if<EditField DescriptorFields::*>(&field.member);
        if (member && *member != &DescriptorFields::author)
            (fields.**member).setText(QString());
    }
}

// Ends the line of the saved file written from `start` to `end`: its trailing blanks and control
// characters go, CR LF follows. Every byte up to 32 is a character of its own in UTF-8, never part
// of a longer one.
char* endSavedLine(char* start, char* end)
{
    while (end > start && static_cast<unsigned char>(end[-1]) <= 32)
        --end;
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

// Whether the two paths name one file: compared as the file system resolves them where both exist.
bool isSameFile(const QString& path, const QString& other)
{
    if (path.isEmpty() || other.isEmpty())
        return false;
    const QFileInfo one(path);
    const QFileInfo two(other);
    return one.exists() && two.exists() ? one.canonicalFilePath() == two.canonicalFilePath()
                                        : one.absoluteFilePath() == two.absoluteFilePath();
}

// Loads the descriptor where it lives: the file itself, or the descriptor inside a mod archive.
void loadDescriptor(XmlDocument& document, const DescriptorLocation& where)
{
    if (!where.isArchiveEntry()) {
        document.LoadFromFile(where.path());
        return;
    }
    const ModArchive::DescriptorEntry entry = ModArchive::readDescriptor(where.path());
    document.loadFromBytes(entry.bytes, ModArchive::displayName(where.path(), entry.entryName));
}

// A file that a save would replace, loaded to keep from. False when there is none,
// or it does not load as XML: nothing of it can be kept, and it is replaced as any other file.
bool loadTarget(XmlDocument& target, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        loadDescriptor(target, DescriptorLocation::of(path));
        return true;
    } catch (const Error&) {
        return false;
    }
}

// A descriptor larger than Open reads could not be opened again, by this program or by its author:
// such a save is refused before anything is written.
void refuseWhatCannotBeReopened(const QByteArray& bytes)
{
    if (bytes.size() <= XmlDocument::maxFileSize)
        return;
    const QLocale german(QLocale::German);
    throw Error(
        QStringLiteral("Der Deskriptor wird nicht gespeichert: Mit %1 Bytes wäre die Datei größer als %2 MiB "
                       "und ließe sich nicht wieder öffnen. Kürzen Sie die langen Texte.")
            .arg(german.toString(qlonglong(bytes.size())), QString::number(XmlDocument::maxFileSize / (1024 * 1024))));
}

} // namespace

void fillAtStart(Workspace& workspace, const SettingsStore& settings, const DataFolder& data)
{
    settings.removeLeftoversOfInterruptedWrites();
    DescriptorFields& fields = workspace.fields;
    fields.brandImage.setItems(readBrandList(data.brandList()));
    fields.category.setItems(Preferences::categories(settings));
    fields.functions.setItems(Preferences::functions(settings));
    fields.author.setText(Preferences::lastAuthor(settings));
    workspace.document.loadFromBytes(data.templateBytes(), data.templateDescriptor());
    workspace.currentFileName.clear();
}

void newDescriptor(Workspace& workspace, const SettingsStore& settings, const DataFolder& data)
{
    newDescriptor(workspace, Preferences::lastAuthor(settings), data);
}

void newDescriptor(Workspace& workspace, const QString& lastAuthor, const DataFolder& data)
{
    workspace.currentFileName.clear();
    workspace.opened = OpenedDescriptor();
    workspace.texts.clear();
    // The functions read from the last file share its bytes, which go with it.
    workspace.fields.functions.keepOwnCopies();
    workspace.document.clear();
    workspace.document.loadFromBytes(data.templateBytes(), data.templateDescriptor());

    DescriptorFields& fields = workspace.fields;
    fields.author.setText(lastAuthor);
    emptyTextFields(fields);
    fields.multiplayerNo.setChecked(true);
    fields.functions.clearSelection();
    fields.fillTypes.clearSelection();
    fields.brandImage.setText(QString());
    fields.category.setText(QString());
}

void openDescriptor(Workspace& workspace, const SettingsStore& settings, const DataFolder& data, const QString& path)
{
    newDescriptor(workspace, settings, data);
    const DescriptorLocation where = DescriptorLocation::of(path);
    try {
        if (where.isArchiveEntry()) {
            const ModArchive::DescriptorEntry entry = ModArchive::readDescriptor(path);
            Extra::readDescriptorBytes(path, entry.bytes, ModArchive::displayName(path, entry.entryName),
                                       workspace.fields, workspace.document, workspace.currentFileName,
                                       workspace.opened, Preferences::textLanguageCode(workspace.shownLanguage));
        } else {
            Extra::readDescriptor(path, workspace.fields, workspace.document, workspace.currentFileName,
                                  workspace.opened, Preferences::textLanguageCode(workspace.shownLanguage));
        }
        Extra::readTexts(workspace.document, workspace.texts);
        PrefixFiles::read(where, workspace.texts);
        workspace.texts.finishReading();
    } catch (const Error&) {
        // Whatever was read goes, and the form is a new one again.
        newDescriptor(workspace, settings, data);
        throw;
    }
}

void showTextsIn(Workspace& workspace, Language language)
{
    workspace.shownLanguage = language;
    Extra::showFunctionsIn(workspace.fields.functions, workspace.opened, Preferences::textLanguageCode(language));
}

void markUnchanged(Workspace& workspace)
{
    workspace.savedValues = FieldValues::of(workspace.fields);
    workspace.savedTextsRevision = workspace.texts.revision();
    workspace.currentFileStamp = FileStamp::of(workspace.currentFileName);
    workspace.otherElementsRemoved = false;
}

bool isChanged(const Workspace& workspace)
{
    return !workspace.savedValues.allUnchanged(workspace.fields) ||
           workspace.texts.revision() != workspace.savedTextsRevision;
}

bool changedOnDisk(const Workspace& workspace)
{
    return !workspace.currentFileName.isEmpty() &&
           FileStamp::of(workspace.currentFileName) != workspace.currentFileStamp;
}

void takeDocumentOf(Workspace& workspace, const QString& path)
{
    // Tried apart first, so that a file that does not load leaves the document as it was.
    XmlDocument target;
    if (!loadTarget(target, path))
        return;
    workspace.document.clear();
    loadDescriptor(workspace.document, DescriptorLocation::of(path));
}

QStringList updateDescriptorLines(Workspace& workspace, Extra::OtherElements mode)
{
    if (workspace.otherElementsRemoved)
        mode = Extra::OtherElements::Remove;
    return Extra::buildDescriptor(workspace.fields, workspace.document, workspace.descriptorLines, mode,
                                  &workspace.opened, &workspace.texts);
}

void saveTo(Workspace& workspace, const QString& path, Extra::OtherElements mode)
{
    const bool removes = !updateDescriptorLines(workspace, mode).isEmpty();
    const DescriptorLocation where = DescriptorLocation::of(path);
    const QList<ModArchive::DescriptorEntry> textFiles =
        PrefixFiles::changedFiles(workspace.texts, where, workspace.currentFileName);
    if (where.isArchiveEntry()) {
        ModArchive::replaceDescriptorEntry(path, savedFileBytes(workspace.descriptorLines), textFiles);
    } else {
        writeSavedFile(workspace.descriptorLines, where);
        PrefixFiles::writeBeside(where, textFiles);
    }
    workspace.savedValues = FieldValues::of(workspace.fields);
    workspace.savedTextsRevision = workspace.texts.revision();
    if (isSameFile(path, workspace.currentFileName)) {
        workspace.currentFileStamp = FileStamp::of(path);
        workspace.otherElementsRemoved = workspace.otherElementsRemoved || removes;
    }
}

QStringList elementsSaveWouldRemove(const Workspace& workspace)
{
    if (!workspace.document.isLoaded() || workspace.otherElementsRemoved)
        return {};
    return Extra::elementsLeftOut(workspace.fields, workspace.document.loadedDocumentElement(), &workspace.opened,
                                  &workspace.texts);
}

QString location(const Workspace& workspace)
{
    const QString& file = workspace.currentFileName;
    if (!DescriptorLocation::of(file).isArchiveEntry())
        return file;
    // The descriptor's name as the archive spells it, when it was read.
    if (ModArchive::containingFile(workspace.document.fileName()) == file)
        return workspace.document.fileName();
    return ModArchive::displayName(file, ModArchive::descriptorName);
}

QByteArray savedFileBytes(const TextLines::Utf8Lines& lines)
{
    const QByteArray& text = lines.utf8();
    if (lines.form() == TextLines::Utf8Lines::Form::TrimmedCrLf) {
        refuseWhatCannotBeReopened(text);
        return text;
    }
    // Written straight into one buffer, large enough for the text with each byte a line break.
    QByteArray bytes(2 * text.size() + 2, Qt::Uninitialized);
    char* end = bytes.data();
    TextLines::forEachLine(text, [&](qsizetype start, qsizetype lineEnd) {
        std::memcpy(end, text.constData() + start, size_t(lineEnd - start));
        end = endSavedLine(end, end + (lineEnd - start));
    });
    bytes.truncate(end - bytes.constData());
    refuseWhatCannotBeReopened(bytes);
    return bytes;
}

QByteArray savedFileBytes(const QStringList& lines)
{
    // Encoded straight into one buffer, large enough for the longest UTF-8 the lines can have.
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest += 3 * line.size() + 2;
    QByteArray bytes(longest, Qt::Uninitialized);
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char* end = bytes.data();
    for (const QString& line : lines) {
        char* start = end;
        end = endSavedLine(start, utf8.appendToBuffer(start, line));
    }
    bytes.truncate(end - bytes.constData());
    refuseWhatCannotBeReopened(bytes);
    return bytes;
}

qsizetype savedFileSize(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).unicode() <= 32)
            --end;
        for (qsizetype i = 0; i < end; ++i) {
            const char16_t unit = line.at(i).unicode();
            if (unit < 0x80)
                size += 1;
            else if (unit < 0x800)
                size += 2;
            else if (QChar::isHighSurrogate(unit) && i + 1 < end && QChar::isLowSurrogate(line.at(i + 1).unicode())) {
                size += 4;
                ++i;
            } else {
                size += 3; // a lone surrogate is written as U+FFFD, three bytes as well
            }
        }
        size += 2; // CR LF
    }
    return size;
}

void writeSavedFile(const TextLines::Utf8Lines& lines, const DescriptorLocation& where)
{
    const QString& path = where.path();
    if (where.isArchiveEntry()) {
        ModArchive::replaceDescriptorEntry(path, savedFileBytes(lines));
        return;
    }
    if (const std::optional<QString> reason = AtomicFileWrite::writeFile(path, savedFileBytes(lines)))
        throw Error(
            QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(MessageText::fileName(path), *reason));
}

} // namespace DocumentCommands
