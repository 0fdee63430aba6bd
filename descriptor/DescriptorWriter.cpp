#include "descriptor/DescriptorWriter.h"

#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"
#include "xml/XmlDocument.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode appendText(XmlNode parent, const char* name, const QString& text)
{
    XmlNode element = parent.AddChild(QString::fromLatin1(name));
    element.setText(text);
    return element;
}

// A field's text as read is written as it was read, with no conversion.
void setText(XmlDocument& document, XmlNode& element, const EditField& field)
{
    if (const XmlText* asRead = field.heldXmlText())
        document.setText(element, *asRead);
    else
        element.setText(field.text());
}

void appendText(XmlDocument& document, XmlNode parent, const char* name, const EditField& field)
{
    XmlNode element = parent.AddChild(QString::fromLatin1(name));
    setText(document, element, field);
}

void appendLanguagePair(XmlDocument& document, XmlNode parent, const char* name, const EditField& german,
                        const EditField& english)
{
    XmlNode pair = parent.AddChild(QString::fromLatin1(name));
    appendText(document, pair, F::German, german);
    appendText(document, pair, F::English, english);
}

void appendOptionalText(XmlDocument& document, XmlNode parent, const char* name, const EditField& field)
{
    if (!field.isEmpty())
        appendText(document, parent, name, field);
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

void appendSpecializations(XmlDocument& document, XmlNode storeItem, const DescriptorFields& fields)
{
    XmlNode specs = storeItem.AddChild(F::Specs);
    if (!fields.AdvEdit15.isEmpty()) {
        XmlNode capacity = specs.AddChild(F::Capacity);
        capacity.setAttribute(F::Unit, F::LiterUnit);
        setText(document, capacity, fields.AdvEdit15);
    }
    appendOptionalText(document, specs, F::Combination, fields.AdvEdit16);
    if (!fields.ListBox2.selectedItems().isEmpty())
        appendText(specs, F::FillTypes, fillTypeText(fields.ListBox2));
    appendOptionalText(document, specs, fields.CheckBox2.isChecked() ? F::NeededPower : F::Power, fields.AdvEdit17);
    appendOptionalText(document, specs, F::WorkingWidth, fields.AdvEdit18);
}

void appendFunctions(XmlNode storeItem, const ListField& functions)
{
    XmlNode list = storeItem.AddChild(F::Functions);
    for (const QString& function : functions.selectedItems())
        appendText(list, F::Function, function);
}

void appendStoreItem(XmlDocument& document, XmlNode root, const DescriptorFields& fields)
{
    root.AddChild(F::StoreItems);
    XmlNode storeItems = root.ChildNodes().FindNode(F::StoreItems);
    storeItems.AddChild(F::StoreItem);
    XmlNode storeItem = storeItems.ChildNodes().FindNode(F::StoreItem);

    appendLanguagePair(document, storeItem, F::Name, fields.AdvEdit8, fields.AdvEdit9);
    appendText(document, storeItem, F::Rotation, fields.AdvEdit10);
    XmlNode image = storeItem.AddChild(F::Image);
    image.setAttribute(F::Active, fields.AdvEdit7.text());
    image.setAttribute(F::Brand, fields.ComboBox1.text());
    appendText(document, storeItem, F::Price, fields.AdvEdit11);
    appendText(document, storeItem, F::DailyUpkeep, fields.AdvEdit12);
    appendText(document, storeItem, F::XmlFilename, fields.AdvEdit13);
    appendText(document, storeItem, F::Brand, fields.AdvEdit14);
    appendText(storeItem, F::Category, fields.ComboBox2.text());
    appendSpecializations(document, storeItem, fields);
    appendFunctions(storeItem, fields.ListBox1);
}

// The descriptor's elements from the fields, appended to the emptied document element.
void appendDescriptor(XmlDocument& document, XmlNode root, const DescriptorFields& fields)
{
    appendText(document, root, F::Author, fields.AdvEdit1);
    appendText(document, root, F::Version, fields.AdvEdit2);
    appendLanguagePair(document, root, F::Title, fields.AdvEdit3, fields.AdvEdit4);
    appendLanguagePair(document, root, F::Description, fields.AdvEdit5, fields.AdvEdit6);
    appendText(document, root, F::IconFilename, fields.AdvEdit7);
    XmlNode multiplayer = root.AddChild(F::Multiplayer);
    multiplayer.setAttribute(F::Supported, fields.RadioButton1.isChecked() ? F::True : F::False);
    if (fields.CheckBox1.isChecked())
        appendStoreItem(document, root, fields);
}

// What the form owns of the descriptor, for finding what else an opened descriptor holds. Each
// element the writer builds has a part: text that a field gives, an element that only carries
// attributes, a record of named children (the first child of each name is the form's), a pair of
// language texts, or the list of functions.
enum class Part { Text, Attributes, Record, LanguagePair, FunctionList };

struct Shape;
struct OwnedChild {
    const char* name;
    const Shape* shape;
};
struct Shape {
    Part part;
    std::span<const OwnedChild> children;
};

constexpr Shape textShape{Part::Text, {}};
constexpr Shape attributesShape{Part::Attributes, {}};
constexpr Shape functionsShape{Part::FunctionList, {}};
constexpr OwnedChild languageChildren[] = {{F::German, &textShape}, {F::English, &textShape}};
constexpr Shape languagePairShape{Part::LanguagePair, languageChildren};
constexpr OwnedChild specsChildren[] = {{F::Capacity, &textShape},  {F::Combination, &textShape},
                                        {F::FillTypes, &textShape}, {F::NeededPower, &textShape},
                                        {F::Power, &textShape},     {F::WorkingWidth, &textShape}};
constexpr Shape specsShape{Part::Record, specsChildren};
constexpr OwnedChild storeItemChildren[] = {{F::Name, &languagePairShape}, {F::Rotation, &textShape},
                                            {F::Image, &attributesShape},  {F::Price, &textShape},
                                            {F::DailyUpkeep, &textShape},  {F::XmlFilename, &textShape},
                                            {F::Brand, &textShape},        {F::Category, &textShape},
                                            {F::Specs, &specsShape},       {F::Functions, &functionsShape}};
constexpr Shape storeItemShape{Part::Record, storeItemChildren};
constexpr OwnedChild storeItemsChildren[] = {{F::StoreItem, &storeItemShape}};
constexpr Shape storeItemsShape{Part::Record, storeItemsChildren};
constexpr OwnedChild descriptorChildren[] = {{F::Author, &textShape},          {F::Version, &textShape},
                                             {F::Title, &languagePairShape},   {F::Description, &languagePairShape},
                                             {F::IconFilename, &textShape},    {F::Multiplayer, &attributesShape},
                                             {F::StoreItems, &storeItemsShape}};
constexpr Shape descriptorShape{Part::Record, descriptorChildren};

// The child element as the form owns it, its name and shape: its name is one the form writes under the
// parent, and it is the first child of that name (`position` 1), the one the reader takes. Null
// otherwise.
const OwnedChild* ownedChild(const Shape& parentShape, std::string_view name, int position)
{
    if (position != 1)
        return nullptr;
    for (const OwnedChild& owned : parentShape.children) {
        if (name == owned.name)
            return &owned;
    }
    return nullptr;
}

bool holdsTextDirectly(XmlNode element)
{
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText())
            return true;
    }
    return false;
}

// The child elements of one element in turn, each with its position among the siblings of its
// name. Names are counted as the opened document holds them, in UTF-8; a child's path
// ("storeItems/storeItem", "storeItems/storeItem[2]") is made only for what is recorded, as a long
// list of functions is walked at every save.
class ChildPaths {
public:
    explicit ChildPaths(const QString& parentPath) : m_parentPath(parentPath) {}

    struct Child {
        std::string_view name; // valid while the opened document holds the child
        int position;
    };

    Child next(XmlNode element)
    {
        const std::string_view name = element.utf8Name();
        return {name, ++m_seen[name]};
    }

    QString path(const Child& child) const
    {
        const QString name = QString::fromUtf8(child.name.data(), qsizetype(child.name.size()));
        const QString step = child.position == 1 ? name : QStringLiteral("%1[%2]").arg(name).arg(child.position);
        return m_parentPath.isEmpty() ? step : m_parentPath + u'/' + step;
    }

private:
    QString m_parentPath;
    std::unordered_map<std::string_view, int> m_seen;
};

// Walks the opened descriptor beside the tree the writer built from the form and finds what the
// written tree leaves out: children the form does not own, further elements of a name the form
// owns once, attributes the writer does not set, and elements the form owns whose content it
// could not take (text beside markup, a language pair given as plain text). Each is recorded by
// its path; when keeping, a copy of it goes into the written tree, behind what the form wrote, in
// the opened descriptor's order, with the comments beside it; content the form could not take
// stays in place of the element the writer wrote.
class OtherElementsWalk {
public:
    // Copies go into `document`, which holds the written tree.
    OtherElementsWalk(XmlDocument& document, OtherElements mode)
        : m_document(document), m_keep(mode == OtherElements::Keep)
    {
    }

    void mergeChildren(XmlNode opened, XmlNode written, const Shape& shape, const QString& path)
    {
        ChildPaths children(path);
        for (XmlNode child = opened.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement()) {
                keepQuietly(child, written);
                continue;
            }
            const ChildPaths::Child at = children.next(child);
            const OwnedChild* owned = ownedChild(shape, at.name, at.position);
            if (!owned) {
                keep(child, written, children.path(at));
                continue;
            }
            XmlNode counterpart = written.ChildNodes().FindNode(QLatin1String(owned->name));
            if (counterpart.isNull())
                keepWhatTheFormDropped(child, written, *owned->shape, children.path(at));
            else
                merge(child, counterpart, *owned->shape, children.path(at));
        }
    }

    const QStringList& leftOut() const { return m_leftOut; }

private:
    void merge(XmlNode opened, XmlNode written, const Shape& shape, const QString& path)
    {
        const bool untakenContent = (shape.part == Part::Text && !opened.holdsText()) ||
                                    (shape.part == Part::LanguagePair && holdsTextDirectly(opened));
        if (untakenContent) {
            m_leftOut << path;
            if (m_keep)
                m_document.replaceWithKept(written, opened);
            return;
        }
        QStringList writtenAttributes; // the writer sets two at most
        for (const auto& [name, value] : written.attributes())
            writtenAttributes << name;
        for (const auto& [name, value] : opened.attributes()) {
            if (writtenAttributes.contains(name))
                continue;
            m_leftOut << path + QStringLiteral("/@") + name;
            if (m_keep)
                written.appendAttribute(name, value);
        }
        if (shape.part == Part::FunctionList)
            keepUntakenFunctions(opened, written, path);
        else if (shape.part != Part::Text)
            mergeChildren(opened, written, shape, path);
    }

    // The form's function list holds every child of functions whose text it can take; the others
    // are kept behind the written ones.
    void keepUntakenFunctions(XmlNode opened, XmlNode written, const QString& path)
    {
        ChildPaths children(path);
        for (XmlNode child = opened.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement())
                keepQuietly(child, written);
            else if (const ChildPaths::Child at = children.next(child); !child.holdsText())
                keep(child, written, children.path(at));
        }
    }

    // An element the form owns but does not write now: an emptied field, the power under the
    // other name, the whole shop item while the shop section is off. What the form holds of it
    // goes; content the form could not take and children it does not own are kept.
    void keepWhatTheFormDropped(XmlNode opened, XmlNode written, const Shape& shape, const QString& path)
    {
        if (shape.part == Part::Text) {
            if (!opened.holdsText())
                keep(opened, written, path);
            return;
        }
        QList<std::pair<XmlNode, QString>> others; // with their paths; empty for other nodes
        bool ownsAny = false;
        ChildPaths children(path);
        for (XmlNode child = opened.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement()) {
                others.append({child, QString()});
                continue;
            }
            const ChildPaths::Child at = children.next(child);
            const bool owned = ownedChild(shape, at.name, at.position) != nullptr;
            ownsAny = ownsAny || owned;
            if (!owned)
                others.append({child, children.path(at)});
        }
        if (!ownsAny) {
            keep(opened, written, path);
            return;
        }
        bool keepsAnElement = false;
        for (const auto& [other, otherPath] : others) {
            if (other.isElement()) {
                m_leftOut << otherPath;
                keepsAnElement = true;
            }
        }
        if (!keepsAnElement)
            return;
        if (!m_keep)
            return;
        XmlNode shell = written.AddChild(opened.NodeName());
        for (const auto& [name, value] : opened.attributes())
            shell.appendAttribute(name, value);
        for (const auto& other : others)
            m_document.appendKept(shell, other.first);
    }

    void keep(XmlNode opened, XmlNode written, const QString& path)
    {
        m_leftOut << path;
        if (m_keep)
            m_document.appendKept(written, opened);
    }

    // Comments, processing instructions and text beside the elements: kept, not listed.
    void keepQuietly(XmlNode opened, XmlNode written)
    {
        if (m_keep)
            m_document.appendKept(written, opened);
    }

    XmlDocument& m_document;
    bool m_keep;
    QStringList m_leftOut;
};

} // namespace

void writeDescriptor(const DescriptorFields& fields, XmlDocument& document, TextLines::Utf8Lines& previewLines)
{
    writeDescriptor(fields, document, previewLines, OtherElements::Remove);
}

QStringList writeDescriptor(const DescriptorFields& fields, XmlDocument& document, TextLines::Utf8Lines& previewLines,
                            OtherElements mode)
{
    if (!document.isLoaded())
        throw Error(QStringLiteral("Es ist kein Deskriptor geladen, auf dem die Datei aufgebaut werden "
                                   "könnte. Wählen Sie \"Neu\" oder öffnen Sie eine andere Datei."));

    XmlNode root = document.beginRebuild();
    const XmlNode others = document.loadedDocumentElement();
    document.setDeclaration(F::XmlVersion, F::XmlEncoding, F::XmlStandalone);
    appendDescriptor(document, root, fields);
    OtherElementsWalk walk(document, mode);
    walk.mergeChildren(others, root, descriptorShape, QString());

    previewLines = document.XML();
    return mode == OtherElements::Keep ? QStringList() : walk.leftOut();
}

QStringList elementsLeftOut(const DescriptorFields& fields, XmlNode descriptor)
{
    XmlDocument written;
    written.LoadFromBytes("<modDesc/>", QStringLiteral("modDesc.xml"));
    appendDescriptor(written, written.DocumentElement(), fields);
    OtherElementsWalk walk(written, OtherElements::Remove);
    walk.mergeChildren(descriptor, written.DocumentElement(), descriptorShape, QString());
    return walk.leftOut();
}

} // namespace Extra
