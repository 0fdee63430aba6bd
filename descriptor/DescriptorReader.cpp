#include "descriptor/DescriptorReader.h"

#include "base/CommaText.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"
#include "xml/XmlDocument.h"

#include <QSet>
#include <string_view>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode child(XmlNode parent, const char* name)
{
    if (parent.isNull())
        return {};
    return parent.ChildNodes().FindNode(QString::fromLatin1(name));
}

void readText(const XmlDocument& document, XmlNode parent, const char* name, EditField& field)
{
    const XmlNode element = child(parent, name);
    if (!element.isNull())
        field.setText(document.textOf(element));
}

void readText(XmlNode parent, const char* name, ComboField& field)
{
    const XmlNode element = child(parent, name);
    if (!element.isNull())
        field.setText(element.Text());
}

void readLanguagePair(const XmlDocument& document, XmlNode parent, const char* name, EditField& german,
                      EditField& english)
{
    const XmlNode pair = child(parent, name);
    readText(document, pair, F::German, german);
    readText(document, pair, F::English, english);
}

void readMultiplayer(XmlNode root, DescriptorFields& fields)
{
    const XmlNode multiplayer = child(root, F::Multiplayer);
    if (multiplayer.isNull())
        return;
    if (multiplayer.attribute(F::Supported) == QStringLiteral("true"))
        fields.RadioButton1.setChecked(true);
    else
        fields.RadioButton2.setChecked(true);
}

// Selects names in a list as the reader finds them. A name the list lacks is one the mod uses all
// the same (its own fill type or function, or one the list does not know yet): it is added to the
// end of the list and selected, so that the next Save writes it back instead of losing it. The
// names to add go into the list together, when the selection ends, in one change of the list.
class ListSelection {
public:
    explicit ListSelection(ListField& list) : m_list(list) {}
    ListSelection(const ListSelection&) = delete;
    ListSelection& operator=(const ListSelection&) = delete;
    // Also when the reading stops at an error: what was found so far is kept.
    ~ListSelection() { addMissing(); }

    // Selects the item spelled exactly as the UTF-8 text `utf8`, and tells whether there is one: the
    // cheap first look-up, which needs no QString. A name it does not find may still name an item
    // in other letter case, or be one the list lacks: selectNamed() and selectOrAdd() tell.
    bool selectSpelled(QByteArrayView utf8)
    {
        const int index = m_list.indexOfSpelling(utf8);
        if (index < 0)
            return false;
        m_list.select(index);
        return true;
    }

    // Selects the item `name` names; nothing when the list lacks it.
    void selectNamed(const QString& name)
    {
        const int index = m_list.indexOf(name);
        if (index >= 0)
            m_list.select(index);
    }

    void selectOrAdd(const QString& name)
    {
        const int index = m_list.indexOf(name);
        if (index >= 0) {
            m_list.select(index);
            return;
        }
        const QString folded = name.toCaseFolded();
        if (!m_missingFolded.contains(folded)) {
            m_missingFolded.insert(folded);
            m_missing << name;
        }
    }

private:
    void addMissing()
    {
        const int first = m_list.addItems(m_missing);
        for (int i = 0; i < m_missing.size(); ++i)
            m_list.select(first + i);
        m_missing.clear();
    }

    ListField& m_list;
    QStringList m_missing;
    QSet<QString> m_missingFolded;
};

// The fill-type text lists names separated by blanks; any run of blanks, commas and control
// characters separates two names.
void selectFillTypes(const QString& text, ListField& fillTypes)
{
    QString separated = text;
    separated.replace(u' ', u',');
    ListSelection selection(fillTypes);
    for (const QString& name : CommaText::split(separated)) {
        if (!name.isEmpty())
            selection.selectOrAdd(name);
    }
}

bool has(XmlNode parent, const char* name)
{
    return parent.ChildNodes().IndexOf(QString::fromLatin1(name)) >= 0;
}

void readSpecializations(const XmlDocument& document, XmlNode specs, DescriptorFields& fields)
{
    if (specs.isNull())
        return;
    if (has(specs, F::Capacity))
        readText(document, specs, F::Capacity, fields.AdvEdit15);
    if (has(specs, F::Combination))
        readText(document, specs, F::Combination, fields.AdvEdit16);
    if (has(specs, F::NeededPower)) {
        readText(document, specs, F::NeededPower, fields.AdvEdit17);
        fields.CheckBox2.setChecked(true);
    }
    if (has(specs, F::Power)) {
        readText(document, specs, F::Power, fields.AdvEdit17);
        fields.CheckBox2.setChecked(false);
    }
    if (has(specs, F::WorkingWidth))
        readText(document, specs, F::WorkingWidth, fields.AdvEdit18);
    if (has(specs, F::FillTypes))
        selectFillTypes(child(specs, F::FillTypes).Text(), fields.ListBox2);
}

// Every child element of the functions element counts, whatever its name; an empty one names
// nothing. A comment or other node beside them only selects a function it names, and is never
// added as one.
void readFunctions(XmlNode functions, ListField& list)
{
    if (functions.isNull())
        return;
    ListSelection selection(list);
    for (XmlNode child = functions.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // Most names are spelled as the list spells them; only the others pay for a QString.
        if (selection.selectSpelled(child.utf8Text()))
            continue;
        const QString text = child.Text();
        if (!child.isElement())
            selection.selectNamed(text);
        else if (!text.isEmpty())
            selection.selectOrAdd(text);
    }
}

void readStoreItem(const XmlDocument& document, XmlNode root, DescriptorFields& fields)
{
    const XmlNode storeItem = child(child(root, F::StoreItems), F::StoreItem);
    if (storeItem.isNull())
        return;
    readLanguagePair(document, storeItem, F::Name, fields.AdvEdit8, fields.AdvEdit9);
    readText(document, storeItem, F::Rotation, fields.AdvEdit10);
    const XmlNode image = child(storeItem, F::Image);
    if (!image.isNull()) {
        if (const auto brandImage = image.attribute(F::Brand))
            fields.ComboBox1.setText(*brandImage);
    }
    readText(document, storeItem, F::Price, fields.AdvEdit11);
    readText(document, storeItem, F::DailyUpkeep, fields.AdvEdit12);
    readText(document, storeItem, F::XmlFilename, fields.AdvEdit13);
    readText(document, storeItem, F::Brand, fields.AdvEdit14);
    readText(storeItem, F::Category, fields.ComboBox2);
    readSpecializations(document, child(storeItem, F::Specs), fields);
    readFunctions(child(storeItem, F::Functions), fields.ListBox1);
}

void readFields(const XmlDocument& document, DescriptorFields& fields)
{
    const XmlNode root = document.DocumentElement();
    // The shop switch follows the file before anything else is read, so that Save neither invents
    // a shop item nor drops one, also when reading stops early.
    fields.CheckBox1.setChecked(!child(child(root, F::StoreItems), F::StoreItem).isNull());
    readText(document, root, F::Author, fields.AdvEdit1);
    readText(document, root, F::Version, fields.AdvEdit2);
    readLanguagePair(document, root, F::Title, fields.AdvEdit3, fields.AdvEdit4);
    readLanguagePair(document, root, F::Description, fields.AdvEdit5, fields.AdvEdit6);
    readText(document, root, F::IconFilename, fields.AdvEdit7);
    readMultiplayer(root, fields);
    readStoreItem(document, root, fields);
}

void readLoadedDocument(const XmlDocument& document, const QString& sourceName, DescriptorFields& fields)
{
    try {
        readFields(document, fields);
    } catch (const XmlNodeError& error) {
        // The message says what is wrong; the place in the file lets the author find it.
        throw Error(QStringLiteral("%1 (Datei %2, Zeile %3)")
                        .arg(error.message(), MessageText::fileName(sourceName),
                             QString::number(document.lineOf(error.node()))));
    }
}

} // namespace

void readDescriptor(const QString& path, DescriptorFields& fields, XmlDocument& document, QString& currentFileName)
{
    currentFileName = path;
    document.LoadFromFile(path);
    readLoadedDocument(document, path, fields);
}

void readDescriptorBytes(const QString& path, const QByteArray& bytes, const QString& sourceName,
                         DescriptorFields& fields, XmlDocument& document, QString& currentFileName)
{
    currentFileName = path;
    document.LoadFromBytes(bytes, sourceName);
    readLoadedDocument(document, sourceName, fields);
}

} // namespace Extra
