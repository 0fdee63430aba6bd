#include "descriptor/DescriptorWriter.h"

#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"
#include "xml/XmlDocument.h"

#include <algorithm>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode appendText(XmlNode parent, const char* name, const QString& text)
{
    XmlNode element = parent.AddChild(QString::fromLatin1(name));
    element.setText(text);
    return element;
}

void appendLanguagePair(XmlNode parent, const char* name, const EditField& german, const EditField& english)
{
    XmlNode pair = parent.AddChild(QString::fromLatin1(name));
    appendText(pair, F::German, german.text());
    appendText(pair, F::English, english.text());
}

void appendOptionalText(XmlNode parent, const char* name, const EditField& field)
{
    if (!field.text().isEmpty())
        appendText(parent, name, field.text());
}

// A fill type as the reader takes it back. The reader turns blanks into commas and splits the text
// as comma text, so a name it took from a quoted item, holding commas, quotes or control
// characters, is written in double quotes with its quotes doubled.
QString fillTypeName(QString name)
{
    const bool plain =
        std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= 32 || c == u',' || c == u'"'; });
    if (plain)
        return name;
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The selected fill types in list order, one blank between two names and none at either end.
QString fillTypeText(const ListField& fillTypes)
{
    QStringList names;
    for (const QString& name : fillTypes.selectedItems())
        names << fillTypeName(name);
    return names.join(u' ');
}

void appendSpecializations(XmlNode storeItem, const DescriptorFields& fields)
{
    XmlNode specs = storeItem.AddChild(F::Specs);
    if (!fields.AdvEdit15.text().isEmpty()) {
        XmlNode capacity = specs.AddChild(F::Capacity);
        capacity.setAttribute(F::Unit, F::LiterUnit);
        capacity.setText(fields.AdvEdit15.text());
    }
    appendOptionalText(specs, F::Combination, fields.AdvEdit16);
    if (!fields.ListBox2.selectedItems().isEmpty())
        appendText(specs, F::FillTypes, fillTypeText(fields.ListBox2));
    appendOptionalText(specs, fields.CheckBox2.isChecked() ? F::NeededPower : F::Power, fields.AdvEdit17);
    appendOptionalText(specs, F::WorkingWidth, fields.AdvEdit18);
}

void appendFunctions(XmlNode storeItem, const ListField& functions)
{
    XmlNode list = storeItem.AddChild(F::Functions);
    for (const QString& function : functions.selectedItems())
        appendText(list, F::Function, function);
}

void appendStoreItem(XmlNode root, const DescriptorFields& fields)
{
    root.AddChild(F::StoreItems);
    XmlNode storeItems = root.ChildNodes().FindNode(F::StoreItems);
    storeItems.AddChild(F::StoreItem);
    XmlNode storeItem = storeItems.ChildNodes().FindNode(F::StoreItem);

    appendLanguagePair(storeItem, F::Name, fields.AdvEdit8, fields.AdvEdit9);
    appendText(storeItem, F::Rotation, fields.AdvEdit10.text());
    XmlNode image = storeItem.AddChild(F::Image);
    image.setAttribute(F::Active, fields.AdvEdit7.text());
    image.setAttribute(F::Brand, fields.ComboBox1.text());
    appendText(storeItem, F::Price, fields.AdvEdit11.text());
    appendText(storeItem, F::DailyUpkeep, fields.AdvEdit12.text());
    appendText(storeItem, F::XmlFilename, fields.AdvEdit13.text());
    appendText(storeItem, F::Brand, fields.AdvEdit14.text());
    appendText(storeItem, F::Category, fields.ComboBox2.text());
    appendSpecializations(storeItem, fields);
    appendFunctions(storeItem, fields.ListBox1);
}

} // namespace

void writeDescriptor(const DescriptorFields& fields, XmlDocument& document, QStringList& previewLines)
{
    if (!document.isLoaded())
        throw Error(QStringLiteral("Es ist kein Deskriptor geladen, auf dem die Datei aufgebaut werden "
                                   "könnte. Wählen Sie \"Neu\" oder öffnen Sie eine andere Datei."));

    document.setDeclaration(F::XmlVersion, F::XmlEncoding, F::XmlStandalone);
    XmlNode root = document.DocumentElement();
    root.ChildNodes().Clear();

    appendText(root, F::Author, fields.AdvEdit1.text());
    appendText(root, F::Version, fields.AdvEdit2.text());
    appendLanguagePair(root, F::Title, fields.AdvEdit3, fields.AdvEdit4);
    appendLanguagePair(root, F::Description, fields.AdvEdit5, fields.AdvEdit6);
    appendText(root, F::IconFilename, fields.AdvEdit7.text());
    XmlNode multiplayer = root.AddChild(F::Multiplayer);
    multiplayer.setAttribute(F::Supported, fields.RadioButton1.isChecked() ? F::True : F::False);
    if (fields.CheckBox1.isChecked())
        appendStoreItem(root, fields);

    previewLines = document.XML();
}

} // namespace Extra
