#include "descriptor/DescriptorReader.h"

#include "base/CommaText.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorFormat.h"
#include "descriptor/OpenedDescriptor.h"
#include "xml/XmlDocument.h"

#include <array>
#include <span>
#include <string_view>
#include <unordered_map>

namespace Extra {
namespace F = DescriptorFormat;

namespace {

XmlNode child(XmlNode parent, const char* name)
{
    return parent.childNamed(name);
}

QString childPath(const QString& parentPath, const char* name)
{
    const QString step = QString::fromLatin1(name);
    return parentPath.isEmpty() ? step : parentPath + u'/' + step;
}

// Selects names in a list as the reader finds them. A name the list lacks is one the mod uses all
// the same (its own fill type or function, or one the list does not know yet): it is added to the
// end of the list and selected, so that the next Save writes it back instead of losing it. The
// added names are told to the list's watchers together, when the selection ends, in one change of
// the list, and selected then; the selection is told once, after them.
class ListSelection {
public:
    static constexpr int noItem = -1;

    explicit ListSelection(ListField& list) : m_list(list), m_firstAdded(list.count()) {}
    ListSelection(const ListSelection&) = delete;
    ListSelection& operator=(const ListSelection&) = delete;
    // Also when the reading stops at an error: what was found so far is kept.
    ~ListSelection() { finish(); }

    // The position of the item selected for `name`, added when the list lacks it.
    int selectOrAdd(const QString& name)
    {
        const int index = m_list.indexOfOrAdd(name);
        select(index);
        return index;
    }

    // The same for names in UTF-8 as the document holds them, which are never made QStrings; the
    // positions are appended to `indexes`, and an added name shares the document's bytes.
    void selectOrAddUtf8(std::span<const QByteArrayView> names, const XmlDocument& document, QList<int>& indexes)
    {
        const qsizetype first = indexes.size();
        indexes.resize(first + qsizetype(names.size()));
        int* const found = indexes.data() + first;
        m_list.indexesOfOrAddUtf8(names, document.loadedBytes(), found);
        for (size_t i = 0; i < names.size(); ++i)
            select(found[i]);
    }

    // Tells and selects the names the list lacked, and tells the selection. What the list was told
    // to expect ends here too.
    void finish()
    {
        if (m_list.count() > m_firstAdded) {
            m_list.announceAddedItems();
            m_list.selectUntoldFrom(m_firstAdded);
            m_firstAdded = m_list.count();
        }
        m_list.announceSelection();
        m_list.expectMore(0);
    }

private:
    // An added name is selected when it is told, in finish().
    void select(int index)
    {
        if (index < m_firstAdded)
            m_list.selectUntold(index);
    }

    ListField& m_list;
    int m_firstAdded;
};

// The names of elements that hold one text, looked up a few at a time as the list takes them
// (ListField::indexesOfOrAddUtf8()), their positions appended to `indexes` in document order.
class NamesInUtf8 {
public:
    NamesInUtf8(ListSelection& selection, const XmlDocument& document, QList<int>& indexes)
        : m_selection(selection), m_document(document), m_indexes(indexes)
    {
    }

    void add(QByteArrayView name)
    {
        m_names[m_count++] = name;
        if (m_count == m_names.size())
            selectAdded();
    }

    // Selects the names added so far; before anything else is appended to the positions.
    void selectAdded()
    {
        m_selection.selectOrAddUtf8(std::span(m_names.data(), m_count), m_document, m_indexes);
        m_count = 0;
    }

private:
    ListSelection& m_selection;
    const XmlDocument& m_document;
    QList<int>& m_indexes;
    std::array<QByteArrayView, 32> m_names;
    size_t m_count = 0;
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

// Each child element's position among the elements of its name under the same parent, from 1,
// for its path in a note. The names are counted when a position is asked for, up to the element
// asked for, so that a walk that asks for none looks at no name; elements are asked for in
// document order.
class SiblingPositions {
public:
    explicit SiblingPositions(XmlNode parent) : m_next(parent.firstChild()) {}

    int of(XmlNode element)
    {
        for (; !(m_next == element); m_next = m_next.nextSibling())
            count(m_next);
        m_next = element.nextSibling();
        return count(element);
    }

private:
    // Nearly all are named "function", which are counted without a look-up.
    int count(XmlNode node)
    {
        if (!node.isElement())
            return 0;
        const std::string_view name = node.utf8Name();
        return name == std::string_view(F::Function) ? ++m_functions : ++m_others[name];
    }

    XmlNode m_next;
    int m_functions = 0;
    std::unordered_map<std::string_view, int> m_others;
};

bool has(XmlNode parent, const char* name)
{
    return parent.ChildNodes().IndexOf(QString::fromLatin1(name)) >= 0;
}

// The texts of a function given in several languages: every child an element that holds a text
// (comments beside them aside), each named by its language. Empty for any other element.
QList<std::pair<QString, QString>> languageTexts(XmlNode function)
{
    QList<std::pair<QString, QString>> texts;
    for (XmlNode language = function.firstChild(); !language.isNull(); language = language.nextSibling()) {
        if (language.isComment())
            continue;
        const std::optional<QString> text = language.isElement() ? language.joinedText() : std::nullopt;
        if (!text)
            return {};
        texts.append({language.nodeName(), *text});
    }
    return texts;
}

// One run of the reader over a loaded document: sets the fields and records in `opened` what the
// form shows otherwise than the file has it.
class Reading {
public:
    Reading(const XmlDocument& document, DescriptorFields& fields, OpenedDescriptor& opened,
            const QString& shownLanguage)
        : m_document(document), m_fields(fields), m_opened(opened), m_shownLanguage(shownLanguage)
    {
    }

    void readFields()
    {
        const XmlNode root = m_document.DocumentElement();
        // The shop switch follows the file before anything else is read, so that Save neither
        // invents a shop item nor drops one.
        m_fields.shopEnabled.setChecked(!child(child(root, F::StoreItems), F::StoreItem).isNull());
        readText(root, {}, F::Author, &DescriptorFields::author);
        readText(root, {}, F::Version, &DescriptorFields::version);
        readLanguagePair(root, {}, F::Title, &DescriptorFields::titleDe, &DescriptorFields::titleEn);
        readLanguagePair(root, {}, F::Description, &DescriptorFields::descriptionDe, &DescriptorFields::descriptionEn);
        readText(root, {}, F::IconFilename, &DescriptorFields::iconFilename);
        readMultiplayer(root);
        readStoreItem(root);
    }

private:
    enum class Content { Text, InParts, Markup };

    // How the element holds what the form takes as a text, noted when not as one text.
    Content contentOf(XmlNode element, const QString& path, const FieldTable::Member& member)
    {
        if (element.holdsText())
            return Content::Text;
        if (element.joinedText()) {
            note(OpenedDescriptor::Note::Kind::ReadInParts, element, path);
            return Content::InParts;
        }
        m_opened.keptFields.push_back(member);
        note(OpenedDescriptor::Note::Kind::KeptAsRead, element, path);
        return Content::Markup;
    }

    void note(OpenedDescriptor::Note::Kind kind, XmlNode element, const QString& path)
    {
        m_opened.notes.append({kind, path, m_document.lineOf(element)});
    }

    void readText(XmlNode parent, const QString& parentPath, const char* name, EditField DescriptorFields::*member)
    {
        const XmlNode element = child(parent, name);
        if (element.isNull())
            return;
        EditField& field = m_fields.*member;
        switch (contentOf(element, childPath(parentPath, name), member)) {
        case Content::Text:
            field.setText(m_document.textOf(element));
            break;
        case Content::InParts:
            field.setText(*element.joinedText());
            break;
        case Content::Markup:
            break;
        }
    }

    void readCategory(XmlNode storeItem, const QString& path)
    {
        const XmlNode element = child(storeItem, F::Category);
        if (!element.isNull() &&
            contentOf(element, childPath(path, F::Category), &DescriptorFields::category) != Content::Markup)
            m_fields.category.setText(*element.joinedText());
    }

    void readLanguagePair(XmlNode parent, const QString& parentPath, const char* name,
                          EditField DescriptorFields::*german, EditField DescriptorFields::*english)
    {
        const XmlNode pair = child(parent, name);
        const QString path = childPath(parentPath, name);
        readText(pair, path, F::German, german);
        readText(pair, path, F::English, english);
    }

    // The store item's name is also given as one text for every language (<name>SiloBaler</name>):
    // both shop-name fields show it.
    void readShopName(XmlNode storeItem, const QString& storeItemPath)
    {
        const XmlNode name = child(storeItem, F::Name);
        if (name.isNull())
            return;
        if (name.holdsText()) {
            const XmlText text = m_document.textOf(name);
            m_fields.shopNameDe.setText(text);
            m_fields.shopNameEn.setText(text);
        } else if (const std::optional<QString> joined = name.joinedText()) {
            note(OpenedDescriptor::Note::Kind::ReadInParts, name, childPath(storeItemPath, F::Name));
            m_fields.shopNameDe.setText(*joined);
            m_fields.shopNameEn.setText(*joined);
        } else {
            readLanguagePair(storeItem, storeItemPath, F::Name, &DescriptorFields::shopNameDe,
                             &DescriptorFields::shopNameEn);
        }
    }

    void readMultiplayer(XmlNode root)
    {
        const XmlNode multiplayer = child(root, F::Multiplayer);
        if (multiplayer.isNull())
            return;
        if (multiplayer.attribute(F::Supported) == QStringLiteral("true"))
            m_fields.multiplayerYes.setChecked(true);
        else
            m_fields.multiplayerNo.setChecked(true);
    }

    void readSpecializations(XmlNode specs, const QString& path)
    {
        if (specs.isNull())
            return;
        if (has(specs, F::Capacity))
            readText(specs, path, F::Capacity, &DescriptorFields::capacity);
        if (has(specs, F::Combination))
            readText(specs, path, F::Combination, &DescriptorFields::combination);
        if (has(specs, F::NeededPower)) {
            readText(specs, path, F::NeededPower, &DescriptorFields::power);
            m_fields.powerIsNeeded.setChecked(true);
        }
        if (has(specs, F::Power)) {
            readText(specs, path, F::Power, &DescriptorFields::power);
            m_fields.powerIsNeeded.setChecked(false);
        }
        if (has(specs, F::WorkingWidth))
            readText(specs, path, F::WorkingWidth, &DescriptorFields::workingWidth);
        if (has(specs, F::FillTypes)) {
            const XmlNode fillTypes = child(specs, F::FillTypes);
            if (contentOf(fillTypes, childPath(path, F::FillTypes), &DescriptorFields::fillTypes) != Content::Markup)
                selectFillTypes(*fillTypes.joinedText(), m_fields.fillTypes);
        }
    }

    // Every child element of the functions element counts, whatever its name; an empty one names
    // nothing. Comments and text beside them name none. Nearly all hold one text, which is looked
    // up as the document holds it.
    void readFunctions(XmlNode functions, const QString& path)
    {
        if (functions.isNull())
            return;
        ListField& list = m_fields.functions;
        const int listed = list.count();
        bool expectsMore = false;
        ListSelection selection(list);
        NamesInUtf8 names(selection, m_document, m_opened.functionItems);
        SiblingPositions positions(functions);
        for (XmlNode function = functions.firstChild();; function = function.nextSibling()) {
            if (const std::optional<QByteArrayView> name = function.nonEmptySingleTextUtf8()) {
                names.add(*name);
                // Once names the list lacks come, more are likely to: the list makes room for
                // about as many as there are functions left, rather than growing again and again.
                if (!expectsMore && list.count() > listed) {
                    list.expectMore(linesOfTheRest(functions, function));
                    expectsMore = true;
                }
                continue;
            }
            if (function.isNull())
                break;
            if (!function.isElement())
                continue;
            names.selectAdded();
            m_opened.functionItems << selectOtherFunction(selection, function, path, positions.of(function));
        }
        names.selectAdded();
    }

    // The lines from `child` to the last child of `parent`: as many as there are children left
    // where each stands on a line of its own, as a descriptor lays them out, found without walking
    // them.
    int linesOfTheRest(XmlNode parent, XmlNode child) const
    {
        return int(m_document.lineOf(parent.lastChild()) - m_document.lineOf(child) + 1);
    }

    // A function that holds no text but an empty one, or a text in parts, or its texts in
    // languages.
    int selectOtherFunction(ListSelection& selection, XmlNode function, const QString& path, int position)
    {
        if (function.holdsText())
            return ListSelection::noItem;
        const QString name = function.nodeName();
        const QString functionPath =
            path + u'/' + (position == 1 ? name : QStringLiteral("%1[%2]").arg(name).arg(position));
        if (const std::optional<QString> joined = function.joinedText()) {
            note(OpenedDescriptor::Note::Kind::ReadInParts, function, functionPath);
            return joined->isEmpty() ? ListSelection::noItem : selection.selectOrAdd(*joined);
        }
        OpenedDescriptor::LanguageFunction languages{ListSelection::noItem, languageTexts(function)};
        if (languages.texts.isEmpty()) {
            note(OpenedDescriptor::Note::Kind::KeptAsRead, function, functionPath);
            return ListSelection::noItem;
        }
        languages.item = selection.selectOrAdd(languages.textIn(m_shownLanguage));
        m_opened.languageFunctions << languages;
        return languages.item;
    }

    void readStoreItem(XmlNode root)
    {
        const XmlNode storeItem = child(child(root, F::StoreItems), F::StoreItem);
        if (storeItem.isNull())
            return;
        const QString path = QStringLiteral("storeItems/storeItem");
        if (storeItem.attribute(F::XmlFilename)) {
            m_opened.storeItemKept = true;
            note(OpenedDescriptor::Note::Kind::StoreItemKept, storeItem, path);
            return;
        }
        readShopName(storeItem, path);
        readText(storeItem, path, F::Rotation, &DescriptorFields::rotation);
        const XmlNode image = child(storeItem, F::Image);
        if (!image.isNull()) {
            if (const auto brandImage = image.attribute(F::Brand))
                m_fields.brandImage.setText(*brandImage);
        }
        readText(storeItem, path, F::Price, &DescriptorFields::price);
        readText(storeItem, path, F::DailyUpkeep, &DescriptorFields::dailyUpkeep);
        readText(storeItem, path, F::XmlFilename, &DescriptorFields::xmlFilename);
        readText(storeItem, path, F::Brand, &DescriptorFields::brand);
        readCategory(storeItem, path);
        readSpecializations(child(storeItem, F::Specs), childPath(path, F::Specs));
        readFunctions(child(storeItem, F::Functions), childPath(path, F::Functions));
    }

    const XmlDocument& m_document;
    DescriptorFields& m_fields;
    OpenedDescriptor& m_opened;
    const QString& m_shownLanguage;
};

void readLoadedDocument(const XmlDocument& document, const QString& sourceName, DescriptorFields& fields,
                        OpenedDescriptor& opened, const QString& shownLanguage)
{
    opened = OpenedDescriptor();
    try {
        Reading(document, fields, opened, shownLanguage).readFields();
    } catch (const XmlNodeError& error) {
        // The message says what is wrong; the place in the file lets the author find it.
        throw Error(QStringLiteral("%1 (Datei %2, Zeile %3)")
                        .arg(error.message(), MessageText::fileName(sourceName),
                             QString::number(document.lineOf(error.node()))));
    }
    opened.values = FieldValues::of(fields);
}

} // namespace

void readDescriptor(const QString& path, DescriptorFields& fields, XmlDocument& document, QString& currentFileName,
                    OpenedDescriptor& opened, const QString& shownLanguage)
{
    currentFileName = path;
    document.LoadFromFile(path);
    readLoadedDocument(document, path, fields, opened, shownLanguage);
}

void readDescriptorBytes(const QString& path, const QByteArray& bytes, const QString& sourceName,
                         DescriptorFields& fields, XmlDocument& document, QString& currentFileName,
                         OpenedDescriptor& opened, const QString& shownLanguage)
{
    currentFileName = path;
    document.loadFromBytes(bytes, sourceName);
    readLoadedDocument(document, sourceName, fields, opened, shownLanguage);
}

void showFunctionsIn(ListField& functions, const OpenedDescriptor& opened, const QString& language)
{
    for (const OpenedDescriptor::LanguageFunction& function : opened.languageFunctions) {
        if (function.item >= 0 && function.item < functions.count())
            functions.renameItem(function.item, function.textIn(language));
    }
}

} // namespace Extra
