#include "descriptor/DescriptorWriter.h"

#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"
#include "descriptor/FieldTable.h"
#include "descriptor/ModTexts.h"
#include "descriptor/OpenedDescriptor.h"
#include "descriptor/SectionWriter.h"
#include "xml/XmlDocument.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode appendTextElement(XmlNode parent, const char* name, const QString& text)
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

XmlNode child(XmlNode parent, const char* name)
{
    return parent.childNamed(name);
}

bool holdsElements(XmlNode element)
{
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            return true;
    }
    return false;
}

using D = DescriptorFields;
using Member = FieldTable::Member;

// Builds the form's elements. After New it writes every element from the fields. After Open
// (`opened`) it writes back, beside each element it builds, the element of the opened descriptor
// (`loaded`, the same element there, or null where the file had none) as the file had it wherever
// the user changed nothing:
// - an element the file did not have is not added while its fields are unchanged;
// - keeping, an element whose fields are unchanged is written as read;
// - an element the form shows otherwise than the file has it (markup where a text belongs, a
//   shop name or a store item it cannot edit, a function in several languages) is written as read,
//   also when not keeping, while its fields are unchanged;
// - an attribute whose field is unchanged keeps the file's value, or stays away.
// What it wrote as read is not walked again for what else the file held.
class FormWriter {
public:
    FormWriter(XmlDocument& document, const DescriptorFields& fields, const OpenedDescriptor* opened, bool keep,
               const ModTexts* texts)
        : m_document(document), m_fields(fields), m_opened(opened && opened->isOpen() ? opened : nullptr), m_keep(keep),
          m_texts(texts)
    {
    }

    void appendDescriptor(XmlNode root, XmlNode loadedRoot)
    {
        const XmlNode loaded = m_opened ? loadedRoot : XmlNode();
        appendText(root, loaded, F::Author, &D::author);
        appendText(root, loaded, F::Version, &D::version);
        appendLanguagePair(root, loaded, F::Title, &D::titleDe, &D::titleEn, {ModTexts::Kind::Title});
        appendLanguagePair(root, loaded, F::Description, &D::descriptionDe, &D::descriptionEn,
                           {ModTexts::Kind::Description});
        appendText(root, loaded, F::IconFilename, &D::iconFilename);
        appendMultiplayer(root, loaded);
        if (m_fields.shopEnabled.isChecked())
            appendStoreItem(root, loaded);
    }

    bool wroteAsRead(const XmlNode& loaded) const { return m_writtenAsRead.count(loaded.hashValue()) > 0; }
    bool isOpened() const { return m_opened != nullptr; }
    const ModTexts* texts() const { return m_texts; }

    // Whether the language child `language` of the pair at `path` is a text of the mod's texts,
    // which the writer wrote (or left out as emptied) beside German and English.
    bool ownsLanguage(const QString& path, const QString& language) const
    {
        if (!m_texts)
            return false;
        if (path == QLatin1String(F::Title))
            return m_texts->knowsLanguage({ModTexts::Kind::Title}, language);
        if (path == QLatin1String(F::Description))
            return m_texts->knowsLanguage({ModTexts::Kind::Description}, language);
        if (path == QStringLiteral("storeItems/storeItem/name"))
            return m_texts->knowsLanguage({ModTexts::Kind::StoreItemName}, language);
        return false;
    }

private:
    bool unchanged(std::initializer_list<Member> members) const
    {
        return m_opened && std::all_of(members.begin(), members.end(), [this](const Member& member) {
                   return m_opened->values.unchanged(m_fields, member);
               });
    }

    // The element named `name` under `loadedParent`, and whether the writer leaves it out: the
    // file had none there and the fields that would give it are unchanged. A null parent stands
    // for one the file did not have, or for New: everything below it is written from the fields.
    XmlNode loadedChild(XmlNode loadedParent, const char* name) const { return child(loadedParent, name); }
    bool leftAway(XmlNode loadedParent, const char* name, std::initializer_list<Member> members) const
    {
        return !loadedParent.isNull() && loadedChild(loadedParent, name).isNull() && unchanged(members);
    }

    // Whether the loaded element goes into the written tree as read: keeping, or wherever the form
    // shows it otherwise than the file has it, while its fields are unchanged.
    bool writesAsRead(XmlNode loaded, bool shownOtherwise, std::initializer_list<Member> members) const
    {
        return !loaded.isNull() && (m_keep || shownOtherwise) && unchanged(members);
    }

    void appendAsRead(XmlNode parent, XmlNode loaded)
    {
        m_document.appendKept(parent, loaded);
        m_writtenAsRead.insert(loaded.hashValue());
    }

    // Where the form expects a text and the file has markup: an element or a processing
    // instruction among the texts, character data and comments that XmlNode::joinedText() joins.
    // Looked at without joining, as a long description would be copied and decoded at every save.
    static bool holdsMarkup(XmlNode loaded)
    {
        if (!loaded.isElement())
            return true;
        for (XmlNode child = loaded.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isText() && !child.isComment())
                return true;
        }
        return false;
    }

    void appendText(XmlNode parent, XmlNode loadedParent, const char* name, EditField D::*member)
    {
        if (leftAway(loadedParent, name, {member}))
            return;
        const XmlNode loaded = loadedChild(loadedParent, name);
        if (writesAsRead(loaded, holdsMarkup(loaded), {member})) {
            appendAsRead(parent, loaded);
            return;
        }
        XmlNode element = parent.AddChild(QString::fromLatin1(name));
        setText(m_document, element, m_fields.*member);
    }

    void appendOptionalText(XmlNode parent, XmlNode loadedParent, const char* name, EditField D::*member)
    {
        const XmlNode loaded = loadedChild(loadedParent, name);
        if (writesAsRead(loaded, holdsMarkup(loaded), {member}))
            appendAsRead(parent, loaded);
        else if (!(m_fields.*member).isEmpty())
            appendText(parent, loadedParent, name, member);
    }

    void appendTextOf(XmlNode parent, XmlNode loadedParent, const char* name, const Member& member, const QString& text)
    {
        if (leftAway(loadedParent, name, {member}))
            return;
        const XmlNode loaded = loadedChild(loadedParent, name);
        if (writesAsRead(loaded, holdsMarkup(loaded), {member}))
            appendAsRead(parent, loaded);
        else
            appendTextElement(parent, name, text);
    }

    // A pair given as one text for all languages (<name>SiloBaler</name>) is written as read until
    // one of its fields changes; then it becomes the form's pair. The mod's further languages of the
    // text (`row` of the mod's texts) follow German and English.
    void appendLanguagePair(XmlNode parent, XmlNode loadedParent, const char* name, EditField D::*german,
                            EditField D::*english, const ModTexts::Row& row)
    {
        const bool othersUnchanged = !m_texts || m_texts->otherLanguagesUnchanged(row);
        if (othersUnchanged && leftAway(loadedParent, name, {german, english}))
            return;
        const XmlNode loaded = loadedChild(loadedParent, name);
        if (othersUnchanged && writesAsRead(loaded, !loaded.isNull() && !holdsElements(loaded), {german, english})) {
            appendAsRead(parent, loaded);
            return;
        }
        XmlNode pair = parent.AddChild(QString::fromLatin1(name));
        // A pair that was one text becomes the form's whole pair.
        const XmlNode loadedPair = !loaded.isNull() && holdsElements(loaded) ? loaded : XmlNode();
        appendText(pair, loadedPair, F::German, german);
        appendText(pair, loadedPair, F::English, english);
        appendOtherLanguages(pair, m_opened ? loadedPair : XmlNode(), row);
    }

    // Each further language as read while unchanged, else with its text; an emptied one goes.
    void appendOtherLanguages(XmlNode pair, XmlNode loadedPair, const ModTexts::Row& row)
    {
        const QList<LanguageText>* others = m_texts ? m_texts->otherLanguages(row) : nullptr;
        if (!others)
            return;
        for (const LanguageText& text : *others) {
            if (text.text.isEmpty())
                continue;
            const XmlNode loaded = loadedPair.isNull() ? XmlNode() : loadedPair.ChildNodes().FindNode(text.language);
            if (!loaded.isNull() && text.unchanged())
                appendAsRead(pair, loaded);
            else
                pair.AddChild(text.language).setText(text.text);
        }
    }

    // The attribute's value: the file's (or none) while its field is unchanged, else the field's.
    std::optional<QString> attributeValue(XmlNode loaded, const char* name, const Member& member,
                                          const QString& fieldValue) const
    {
        if (!loaded.isNull() && unchanged({member}))
            return loaded.attribute(QString::fromLatin1(name));
        return fieldValue;
    }

    static void setAttribute(XmlNode element, const char* name, const std::optional<QString>& value)
    {
        if (value)
            element.setAttribute(QString::fromLatin1(name), *value);
    }

    void appendMultiplayer(XmlNode root, XmlNode loadedRoot)
    {
        if (leftAway(loadedRoot, F::Multiplayer, {&D::multiplayerYes}))
            return;
        const XmlNode loaded = loadedChild(loadedRoot, F::Multiplayer);
        if (writesAsRead(loaded, false, {&D::multiplayerYes})) {
            appendAsRead(root, loaded);
            return;
        }
        XmlNode multiplayer = root.AddChild(F::Multiplayer);
        setAttribute(multiplayer, F::Supported,
                     attributeValue(loaded, F::Supported, &D::multiplayerYes,
                                    QString::fromLatin1(m_fields.multiplayerYes.isChecked() ? F::True : F::False)));
    }

    void appendImage(XmlNode storeItem, XmlNode loadedStoreItem)
    {
        if (leftAway(loadedStoreItem, F::Image, {&D::iconFilename, &D::brandImage}))
            return;
        const XmlNode loaded = loadedChild(loadedStoreItem, F::Image);
        if (writesAsRead(loaded, false, {&D::iconFilename, &D::brandImage})) {
            appendAsRead(storeItem, loaded);
            return;
        }
        XmlNode image = storeItem.AddChild(F::Image);
        setAttribute(image, F::Active,
                     attributeValue(loaded, F::Active, &D::iconFilename, m_fields.iconFilename.text()));
        setAttribute(image, F::Brand, attributeValue(loaded, F::Brand, &D::brandImage, m_fields.brandImage.text()));
    }

    void appendStoreItem(XmlNode root, XmlNode loadedRoot)
    {
        root.AddChild(F::StoreItems);
        XmlNode storeItems = root.ChildNodes().FindNode(F::StoreItems);
        const XmlNode loadedStoreItems = loadedChild(loadedRoot, F::StoreItems);
        const XmlNode loaded = loadedChild(loadedStoreItems, F::StoreItem);
        // A store item the form cannot edit goes back as it was.
        if (m_opened && m_opened->storeItemKept && !loaded.isNull()) {
            appendAsRead(storeItems, loaded);
            return;
        }
        storeItems.AddChild(F::StoreItem);
        XmlNode storeItem = storeItems.ChildNodes().FindNode(F::StoreItem);

        appendLanguagePair(storeItem, loaded, F::Name, &D::shopNameDe, &D::shopNameEn, {ModTexts::Kind::StoreItemName});
        appendText(storeItem, loaded, F::Rotation, &D::rotation);
        appendImage(storeItem, loaded);
        appendText(storeItem, loaded, F::Price, &D::price);
        appendText(storeItem, loaded, F::DailyUpkeep, &D::dailyUpkeep);
        appendText(storeItem, loaded, F::XmlFilename, &D::xmlFilename);
        appendText(storeItem, loaded, F::Brand, &D::brand);
        appendTextOf(storeItem, loaded, F::Category, &D::category, m_fields.category.text());
        appendSpecializations(storeItem, loaded);
        appendFunctions(storeItem, loaded);
    }

    void appendSpecializations(XmlNode storeItem, XmlNode loadedStoreItem)
    {
        const std::initializer_list<Member> specsFields = {&D::capacity,      &D::combination, &D::fillTypes,
                                                           &D::powerIsNeeded, &D::power,       &D::workingWidth};
        if (leftAway(loadedStoreItem, F::Specs, specsFields))
            return;
        const XmlNode loaded = loadedChild(loadedStoreItem, F::Specs);
        XmlNode specs = storeItem.AddChild(F::Specs);
        appendCapacity(specs, loaded);
        appendOptionalText(specs, loaded, F::Combination, &D::combination);
        appendFillTypes(specs, loaded);
        appendPower(specs, loaded);
        appendOptionalText(specs, loaded, F::WorkingWidth, &D::workingWidth);
    }

    void appendCapacity(XmlNode specs, XmlNode loadedSpecs)
    {
        const XmlNode loaded = loadedChild(loadedSpecs, F::Capacity);
        if (writesAsRead(loaded, holdsMarkup(loaded), {&D::capacity})) {
            appendAsRead(specs, loaded);
            return;
        }
        if (m_fields.capacity.isEmpty())
            return;
        XmlNode capacity = specs.AddChild(F::Capacity);
        // The form does not show the unit: the file's stays.
        const std::optional<QString> unit = loaded.isNull() ? std::nullopt : loaded.attribute(F::Unit);
        capacity.setAttribute(F::Unit, unit.value_or(QString::fromLatin1(F::LiterUnit)));
        setText(m_document, capacity, m_fields.capacity);
    }

    void appendFillTypes(XmlNode specs, XmlNode loadedSpecs)
    {
        const XmlNode loaded = loadedChild(loadedSpecs, F::FillTypes);
        if (writesAsRead(loaded, holdsMarkup(loaded), {&D::fillTypes}))
            appendAsRead(specs, loaded);
        else if (!m_fields.fillTypes.selectedItems().isEmpty())
            appendTextOf(specs, loadedSpecs, F::FillTypes, &D::fillTypes, fillTypeText(m_fields.fillTypes));
    }

    // The power is needed power or the vehicle's own, as the switch says. A file may give both;
    // keeping, both stay while neither field changed.
    void appendPower(XmlNode specs, XmlNode loadedSpecs)
    {
        const std::initializer_list<Member> powerFields = {&D::power, &D::powerIsNeeded};
        const bool needed = m_fields.powerIsNeeded.isChecked();
        for (const char* name : {F::NeededPower, F::Power}) {
            const XmlNode loaded = loadedChild(loadedSpecs, name);
            if (writesAsRead(loaded, holdsMarkup(loaded), powerFields)) {
                appendAsRead(specs, loaded);
                continue;
            }
            const bool shown = (name == F::NeededPower) == needed;
            if (!shown || m_fields.power.isEmpty() || leftAway(loadedSpecs, name, powerFields))
                continue;
            XmlNode power = specs.AddChild(QString::fromLatin1(name));
            setText(m_document, power, m_fields.power);
        }
    }

    // After Open, the file's functions stay at their places, each as read while its item is
    // selected; the items selected beyond them follow in the list's order.
    void appendFunctions(XmlNode storeItem, XmlNode loadedStoreItem)
    {
        if (leftAway(loadedStoreItem, F::Functions, {&D::functions}))
            return;
        const XmlNode loaded = loadedChild(loadedStoreItem, F::Functions);
        // Unchanged, the file's functions go back whole, however many there are. Keeping, they do
        // whatever they hold, and so are not walked to find out.
        if (writesAsRead(loaded, !m_keep && !loaded.isNull() && holdsFunctionsAlone(loaded), {&D::functions})) {
            appendAsRead(storeItem, loaded);
            return;
        }
        XmlNode functions = storeItem.AddChild(F::Functions);
        const ListField& list = m_fields.functions;
        QList<bool> written(list.count(), false);
        if (!loaded.isNull()) {
            int position = 0;
            for (XmlNode function = loaded.firstChild(); !function.isNull(); function = function.nextSibling()) {
                if (!function.isElement()) {
                    if (m_keep)
                        m_document.appendKept(functions, function);
                    continue;
                }
                const int item = m_opened->functionItems.value(position++, -1);
                if (item >= 0 && item < list.count() && !list.isSelected(item))
                    continue;
                appendFunctionAsRead(functions, function);
                if (item >= 0 && item < list.count())
                    written[item] = true;
            }
        }
        for (int item = 0; item < list.count(); ++item) {
            if (list.isSelected(item) && !written[item])
                appendTextElement(functions, F::Function, list.item(item));
        }
    }

    // Whether the functions element holds nothing a save without the other elements would drop:
    // no attribute, no comment, no text beside the functions.
    static bool holdsFunctionsAlone(XmlNode functions)
    {
        if (functions.hasAttributes())
            return false;
        for (XmlNode child = functions.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement())
                return false;
        }
        return true;
    }

    // A function of one plain text is written anew with its text, as cheaply as the form writes
    // one, since a descriptor may hold very many; any other (in languages, with attributes, under
    // another name) goes in as read. Nothing below the functions is walked again.
    void appendFunctionAsRead(XmlNode functions, XmlNode function)
    {
        // An empty one goes in as read, as it does when the functions go back whole, so that the
        // next save writes the same.
        if (function.holdsText() && !function.hasAttributes() && function.utf8Name() == std::string_view(F::Function) &&
            !function.utf8Text().isEmpty()) {
            XmlNode element = functions.AddChild(F::Function);
            m_document.setText(element, m_document.textOf(function));
            return;
        }
        m_document.appendKept(functions, function);
    }

    XmlDocument& m_document;
    const DescriptorFields& m_fields;
    const OpenedDescriptor* m_opened;
    bool m_keep;
    const ModTexts* m_texts;
    std::unordered_set<size_t> m_writtenAsRead;
};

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
    // Copies go into `document`, which holds the written tree; `writer` built it.
    // `writesSection`: whether the walk writes the mod's l10n section from the mod's texts, or, for
    // finding what a save would remove, only passes it by.
    OtherElementsWalk(XmlDocument& document, OtherElements mode, const FormWriter& writer, bool writesSection = true)
        : m_document(document), m_keep(mode == OtherElements::Keep), m_writer(writer), m_writesSection(writesSection)
    {
    }

    // Whether the walk met the opened descriptor's l10n section.
    bool metSection() const { return m_metSection; }

    void mergeChildren(XmlNode opened, XmlNode written, const Shape& shape, const QString& path)
    {
        ChildPaths children(path);
        for (XmlNode child = opened.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement()) {
                if (m_writer.wroteAsRead(child))
                    continue;
                // A pair the file gave as one text, which the user changed into the form's pair.
                const bool replacedText = m_writer.isOpened() && child.isText() && shape.part == Part::LanguagePair;
                if (!replacedText)
                    keepQuietly(child, written);
                continue;
            }
            // Counted also when written as read, so that a later one of its name keeps its position.
            const ChildPaths::Child at = children.next(child);
            if (m_writer.wroteAsRead(child))
                continue;
            const OwnedChild* owned = ownedChild(shape, at.name, at.position);
            QString counterpartName = owned ? QString::fromLatin1(owned->name) : QString();
            if (!owned && at.position == 1 && shape.part == Part::LanguagePair &&
                m_writer.ownsLanguage(path, child.nodeName())) {
                owned = &otherLanguage;
                counterpartName = child.nodeName();
            }
            // The mod's texts own the l10n section, which goes back whichever the keep question's
            // answer, at its place among the others.
            if (!owned && at.position == 1 && path.isEmpty() && m_writer.texts() &&
                at.name == std::string_view(F::L10n)) {
                m_metSection = true;
                if (m_writesSection)
                    appendSection(m_document, written, child, *m_writer.texts());
                continue;
            }
            if (!owned) {
                keep(child, written, children.path(at));
                continue;
            }
            XmlNode counterpart = written.ChildNodes().FindNode(counterpartName);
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
        // After Open the writer wrote such content as read while its fields were unchanged; a
        // changed field's value replaces it.
        const bool untakenContent =
            !m_writer.isOpened() && ((shape.part == Part::Text && !opened.holdsText()) ||
                                     (shape.part == Part::LanguagePair && holdsTextDirectly(opened)));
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
        if (shape.part == Part::FunctionList) {
            // After Open the writer wrote the file's functions back itself.
            if (!m_writer.isOpened())
                keepUntakenFunctions(opened, written, path);
        } else if (shape.part != Part::Text)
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
        XmlNode shell = written.AddChild(opened.nodeName());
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

    // A language beside German and English that the mod's texts hold.
    static constexpr OwnedChild otherLanguage{"", &textShape};

    XmlDocument& m_document;
    bool m_keep;
    const FormWriter& m_writer;
    bool m_writesSection;
    bool m_metSection = false;
    QStringList m_leftOut;
};

} // namespace

void buildDescriptor(const DescriptorFields& fields, XmlDocument& document, TextLines::Utf8Lines& previewLines)
{
    buildDescriptor(fields, document, previewLines, OtherElements::Remove);
}

QStringList buildDescriptor(const DescriptorFields& fields, XmlDocument& document, TextLines::Utf8Lines& previewLines,
                            OtherElements mode, const OpenedDescriptor* opened, const ModTexts* texts)
{
    if (!document.isLoaded())
        throw Error(QStringLiteral("Es ist kein Deskriptor geladen, auf dem die Datei aufgebaut werden "
                                   "könnte. Wählen Sie \"Neu\" oder öffnen Sie eine andere Datei."));

    XmlNode root = document.beginRebuild();
    const XmlNode others = document.loadedDocumentElement();
    document.setDeclaration(F::XmlVersion, F::XmlEncoding, F::XmlStandalone);
    FormWriter writer(document, fields, opened, mode == OtherElements::Keep, texts);
    writer.appendDescriptor(root, others);
    OtherElementsWalk walk(document, mode, writer);
    walk.mergeChildren(others, root, descriptorShape, QString());
    if (texts && !walk.metSection() && texts->hasNewSectionTexts())
        appendSection(document, root, XmlNode(), *texts);

    previewLines = document.XML();
    return mode == OtherElements::Keep ? QStringList() : walk.leftOut();
}

QStringList elementsLeftOut(const DescriptorFields& fields, XmlNode descriptor, const OpenedDescriptor* opened,
                            const ModTexts* texts)
{
    XmlDocument written;
    written.loadFromBytes("<modDesc/>", QStringLiteral("modDesc.xml"));
    FormWriter writer(written, fields, opened, false, texts);
    writer.appendDescriptor(written.DocumentElement(), descriptor);
    OtherElementsWalk walk(written, OtherElements::Remove, writer, false);
    walk.mergeChildren(descriptor, written.DocumentElement(), descriptorShape, QString());
    return walk.leftOut();
}

} // namespace Extra
