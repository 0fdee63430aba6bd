// Opens arbitrary bytes as a descriptor, as Open does, and writes the result back as Save does.
// What the writer produced must open again without an error and be written back to the same bytes,
// and it must give the same fields, as far as a save keeps them.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorReader.h"
#include "descriptor/DescriptorWriter.h"
#include "descriptor/OpenedDescriptor.h"
#include "engine/BrandList.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/Preferences.h"
#include "engine/SettingsStore.h"
#include "xml/XmlDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <optional>

namespace {

struct ListItems {
    QStringList brands;
    QStringList categories;
    QStringList functions;
};

// The lists of the shipped data folder, read once, so that the reader can select functions.
const ListItems& listItems()
{
    static const ListItems items = [] {
        const QString data = QStringLiteral(FURROWQUILL_DATA_DIR);
        const SettingsStore settings(data + "/Config.ini");
        return ListItems{readBrandList(data + "/Brands.txt"), Preferences::categories(settings),
                         Preferences::functions(settings)};
    }();
    return items;
}

void fillLists(DescriptorFields& fields)
{
    fields.brandImage.setItems(listItems().brands);
    fields.category.setItems(listItems().categories);
    fields.functions.setItems(listItems().functions);
}

struct Written {
    QByteArray bytes;
    QByteArray json;
    bool readCompletely = false;
};

// Open and then Save, or nothing when the file does not load.
std::optional<Written> openAndSave(const QByteArray& bytes)
{
    static const QString path = FuzzSupport::scratchFile("modDesc.xml");
    FuzzSupport::writeFile(path, bytes);
    DescriptorFields fields;
    fillLists(fields);
    XmlDocument document;
    QString currentFileName;
    Written written;
    OpenedDescriptor opened;
    try {
        Extra::readDescriptor(path, fields, document, currentFileName, opened, QStringLiteral("de"));
        written.readCompletely = true;
    } catch (const Error&) {
        // Only a file that does not load stops the reader.
    }
    if (!document.isLoaded())
        return std::nullopt;
    TextLines::Utf8Lines lines;
    try {
        // As Save writes it: what the form shows otherwise than the file goes back as it was.
        Extra::buildDescriptor(fields, document, lines, Extra::OtherElements::Remove, &opened);
    } catch (const Error& error) {
        FuzzSupport::failExpectation("a loaded descriptor cannot be written", bytes, error.message().toUtf8());
    }
    written.bytes = DocumentCommands::savedFileBytes(lines);
    written.json = FormJson::toJson(fields);
    return written;
}

// The fields' JSON as a save keeps them: the saved file's lines lose their trailing blanks, so a
// text loses the blanks and tabs right before each of its line breaks.
QJsonObject asSaved(const QByteArray& json)
{
    static const QRegularExpression blanksBeforeLineBreak(QStringLiteral("[ \\t]+\\n"));
    const auto asSavedText = [](const QJsonValue& value) {
        return QJsonValue(value.toString().replace(blanksBeforeLineBreak, QStringLiteral("\n")));
    };
    QJsonObject fields = QJsonDocument::fromJson(json).object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.value().isString()) {
            it.value() = asSavedText(it.value());
        } else if (it.value().isArray()) {
            // The selected functions are texts of the descriptor too.
            QJsonArray items = it.value().toArray();
            for (auto item = items.begin(); item != items.end(); ++item)
                *item = asSavedText(*item);
            it.value() = items;
        }
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Written> first = openAndSave(FuzzSupport::bytesOf(data, size));
    if (!first)
        return 0;
    const std::optional<Written> second = openAndSave(first->bytes);
    if (!second)
        FuzzSupport::failExpectation("the written descriptor does not open", first->bytes);
    if (!second->readCompletely)
        FuzzSupport::failExpectation("the written descriptor does not read without an error", first->bytes);
    if (second->bytes != first->bytes)
        FuzzSupport::failExpectation("writing the written descriptor again changes it", first->bytes, second->bytes);
    if (QJsonDocument::fromJson(second->json).object() != asSaved(first->json))
        FuzzSupport::failExpectation("the written descriptor gives other fields", first->json, second->json);
    return 0;
}
