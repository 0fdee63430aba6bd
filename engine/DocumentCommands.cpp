/*
 * Carries out the document commands on one Workspace shared by the form, the descriptor document
 * and the file name. Opening starts by resetting everything as New does, then lets the descriptor
 * reader fill it. Saving runs the other way: the descriptor writer turns fields and document into
 * lines, which become bytes, pass a size check and go to disk. Failures leave as exceptions.
 */
#include "engine/DocumentCommands.h"

#include "base/AtomicFileWrite.h"
#include "base/CommaText.h"
#include "base/Error.h"
#include "descriptor/DescriptorReader.h"
#include "descriptor/DescriptorWriter.h"
#include "descriptor/FieldTable.h"
#include "engine/BrandList.h"
#include "engine/ConfigKeys.h"
#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"

#include <QLocale>

namespace DocumentCommands {

namespace {

QString lastAuthor(const SettingsStore& settings)
{
    return settings.ReadString(ConfigKeys::Section, ConfigKeys::LastAuthor, QString());
}

// Every edit field but the author's, which New fills with the last author.
void emptyTextFields(DescriptorFields& fields)
{
    for (const FieldTable::Field& field : FieldTable::fields()) {
        // get_if gives null for fields of another kind, so combo boxes, lists, switches and radio
        // buttons pass through untouched; New resets those it needs itself.
        const auto* member = std::get_if<EditField DescriptorFields::*>(&field.member);
        if (member && *member != &DescriptorFields::AdvEdit1)
            (fields.**member).setText(QString());
    }
}

QString withoutTrailingBlanks(const QString& line)
{
    qsizetype end = line.size();
    // Code 32 is the space, so tabs and other control characters go too, while a no-break space
    // (160) stays. A line of "ab", space, tab shrinks from 4 to 2 characters; a wholly blank one
    // becomes empty.
    while (end > 0 && line.at(end - 1).unicode() <= 32)
        --end;
    return line.left(end);
}

// A descriptor larger than Open reads could not be opened again, by this program or by its author:
// such a save is refused before anything is written.
void refuseWhatCannotBeReopened(const QByteArray& bytes)
{
    // The limit counts encoded bytes, line ends included; a file of exactly maxFileSize still
    // passes.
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
    AtomicFileWrite::removeStrayTemporaryFiles(settings.FileName());
    DescriptorFields& fields = workspace.fields;
    // A brand list that cannot be read throws here, before the other lists, the author and the
    // template are set.
    fields.ComboBox1.setItems(readBrandList(data.brandList()));
    fields.ComboBox2.setItems(
        CommaText::split(settings.ReadString(ConfigKeys::Section, ConfigKeys::Categories, QString())));
    fields.ListBox1.setItems(
        CommaText::split(settings.ReadString(ConfigKeys::Section, ConfigKeys::Functions, QString())));
    fields.AdvEdit1.setText(lastAuthor(settings));
    workspace.document.LoadFromFile(data.templateDescriptor());
    workspace.currentFileName.clear();
}

void New(Workspace& workspace, const SettingsStore& settings, const DataFolder& data)
{
    workspace.currentFileName.clear();
    workspace.document.clear();
    // Loaded before any field changes, so a throw here costs the file name and the old document
    // but not the form's contents.
    workspace.document.LoadFromFile(data.templateDescriptor());

    DescriptorFields& fields = workspace.fields;
    fields.AdvEdit1.setText(lastAuthor(settings));
    emptyTextFields(fields);
    fields.RadioButton2.setChecked(true);
    fields.ListBox1.clearSelection();
    fields.ListBox2.clearSelection();
    fields.ComboBox1.setText(QString());
    fields.ComboBox2.setText(QString());
}

void Open(Workspace& workspace, const SettingsStore& settings, const DataFolder& data, const QString& path)
{
    New(workspace, settings, data);
    // If the reader throws, the earlier form contents are already gone, because New has run.
    Extra::readDescriptor(path, workspace.fields, workspace.document, workspace.currentFileName);
}

void SaveTo(Workspace& workspace, const QString& path)
{
    Extra::writeDescriptor(workspace.fields, workspace.document, workspace.descriptorLines);
    writeSavedFile(workspace.descriptorLines, path);
}

QByteArray savedFileBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += withoutTrailingBlanks(line).toUtf8();
        bytes += "\r\n";
    }
    refuseWhatCannotBeReopened(bytes);
    return bytes;
}

void writeSavedFile(const QStringList& lines, const QString& path)
{
    // The bytes are built before writeFile() is entered, so a size error leaves the target
    // untouched. A returned reason means failure, an empty optional success.
    if (const std::optional<QString> reason = AtomicFileWrite::writeFile(path, savedFileBytes(lines)))
        throw Error(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(path, *reason));
}

} // namespace DocumentCommands
