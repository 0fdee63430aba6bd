#include "engine/DocumentCommands.h"

#include "base/CommaText.h"
#include "base/Error.h"
#include "descriptor/DescriptorReader.h"
#include "descriptor/DescriptorWriter.h"
#include "engine/BrandList.h"
#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"

#include <QFileInfo>
#include <QSaveFile>

namespace DocumentCommands {

namespace {

const QString configSection = QStringLiteral("Config");

QString lastAuthor(const SettingsStore& settings)
{
    return settings.ReadString(configSection, QStringLiteral("LastAuthor"), QString());
}

void emptyTextFields(DescriptorFields& fields)
{
    for (EditField* field : {&fields.AdvEdit2, &fields.AdvEdit3, &fields.AdvEdit4, &fields.AdvEdit5, &fields.AdvEdit6,
                             &fields.AdvEdit7, &fields.AdvEdit8, &fields.AdvEdit9, &fields.AdvEdit10, &fields.AdvEdit11,
                             &fields.AdvEdit12, &fields.AdvEdit13, &fields.AdvEdit14, &fields.AdvEdit15,
                             &fields.AdvEdit16, &fields.AdvEdit17, &fields.AdvEdit18})
        field->setText(QString());
}

QString withoutTrailingBlanks(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).unicode() <= 32)
        --end;
    return line.left(end);
}

bool isFileLoadedFrom(const Workspace& workspace, const QString& path)
{
    const QFileInfo loaded(workspace.document.FileName());
    const QFileInfo target(path);
    return loaded.exists() && target.exists() ? loaded.canonicalFilePath() == target.canonicalFilePath()
                                              : loaded.absoluteFilePath() == target.absoluteFilePath();
}

// A file that a save would replace, loaded to compare with or keep from. False when there is none,
// or it does not load as XML: nothing of it can be kept, and it is replaced as any other file.
bool loadTarget(XmlDocument& target, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        target.LoadFromFile(path);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

void fillAtStart(Workspace& workspace, const SettingsStore& settings, const DataFolder& data)
{
    DescriptorFields& fields = workspace.fields;
    fields.ComboBox1.setItems(readBrandList(data.brandList()));
    fields.ComboBox2.setItems(CommaText::split(settings.ReadString(configSection, "Categories", QString())));
    fields.ListBox1.setItems(CommaText::split(settings.ReadString(configSection, "Functions", QString())));
    fields.AdvEdit1.setText(lastAuthor(settings));
    workspace.document.LoadFromFile(data.templateDescriptor());
    workspace.currentFileName.clear();
}

void New(Workspace& workspace, const SettingsStore& settings, const DataFolder& data)
{
    workspace.currentFileName.clear();
    workspace.readerError.clear();
    workspace.document.clear();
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
    try {
        Extra::readDescriptor(path, workspace.fields, workspace.document, workspace.currentFileName);
    } catch (const Error& error) {
        if (workspace.document.isLoaded())
            workspace.readerError = error.message();
        throw;
    }
}

QStringList writeDescriptor(Workspace& workspace, Extra::OtherElements mode)
{
    return Extra::writeDescriptor(workspace.fields, workspace.document, workspace.descriptorLines, mode);
}

void SaveTo(Workspace& workspace, const QString& path, Extra::OtherElements mode)
{
    XmlDocument target;
    if (mode == Extra::OtherElements::Keep && !isFileLoadedFrom(workspace, path) && loadTarget(target, path))
        Extra::writeDescriptor(workspace.fields, workspace.document, workspace.descriptorLines, mode,
                               target.DocumentElement());
    else
        writeDescriptor(workspace, mode);
    writeSavedFile(workspace.descriptorLines, path);
}

QStringList elementsSaveWouldRemove(const Workspace& workspace, const QString& path)
{
    XmlDocument target;
    if (!workspace.document.isLoaded() || !loadTarget(target, path))
        return {};
    return Extra::elementsLeftOut(workspace.fields, target.DocumentElement());
}

QByteArray savedFileBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += withoutTrailingBlanks(line).toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

void writeSavedFile(const QStringList& lines, const QString& path)
{
    QSaveFile file(path);
    const QByteArray bytes = savedFileBytes(lines);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(path, file.errorString()));
}

} // namespace DocumentCommands
