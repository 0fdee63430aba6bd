#pragma once

#include "descriptor/ListItems.h"
#include "xml/XmlText.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

// The values the descriptor is made from: the twenty-six input fields of the descriptor form,
// each with its kind and value rules. The writer reads them, the reader and New set them, and the
// window's controls show them and pass the user's input on. Each field tells of its changes by a
// signal, so a control bound to it follows whatever sets it.

// A labelled edit. Its value is a text; the prefix and suffix are shown around the value and are
// never part of it.
class EditField : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Text,            // any characters
        ValidCharacters, // typing limited to "0123456789."
        WholeNumber,     // typing limited to digits; never empty
    };

    explicit EditField(Kind kind = Kind::Text, QString prefix = {}, QString suffix = {});

    Kind kind() const { return m_kind; }
    const QString& text() const;
    bool isEmpty() const;

    // Sets the value as a program operation does: no typing check, so an opened descriptor's text
    // is kept as it stands; a whole-number field given the empty text holds "0".
    void setText(const QString& text);
    // The same with a text read from a descriptor. The field keeps it as read and makes text()
    // from it when first asked, so that a long text that is only read and written back is never
    // converted.
    void setText(const XmlText& text);
    // The text as read, while the field still holds it; null once another text was set.
    const XmlText* heldXmlText() const { return m_xmlText ? &*m_xmlText : nullptr; }

    // Whether typing `character` is taken (the editing keys aside).
    bool acceptsTypedCharacter(QChar character) const;

    // Whether a paste that would leave `resultingText` in the field is taken: every character must
    // be one the field takes, and a whole-number field must hold a whole number without sign.
    bool acceptsPastedText(const QString& resultingText) const;

    const QString& prefix() const { return m_prefix; }
    const QString& suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix);

signals:
    void changed();

private:
    bool holds(const QString& text) const;
    bool holds(const XmlText& text) const;

    Kind m_kind;
    // The value: m_xmlText when the field holds a text as read, m_text made from it on demand;
    // otherwise m_text alone.
    std::optional<XmlText> m_xmlText;
    mutable QString m_text;
    mutable bool m_textIsMade = true;
    QString m_prefix;
    QString m_suffix;
};

// A list of items of which several may be selected. Its value is the set of selected items, always
// taken in the order in which the list shows them; a sorted list keeps the items it was given in
// alphabetical order without regard to case, and items added one by one after them.
class ListField : public QObject {
    Q_OBJECT
public:
    explicit ListField(bool sorted);

    // Replaces the items (sorted when the list is) and clears the selection.
    void setItems(const QStringList& items);
    // The items' texts, made when asked for: the list keeps them as UTF-8.
    QStringList items() const;
    int count() const { return m_items.count(); }
    QString item(int index) const { return m_items.text(index); }
    // The item's text in UTF-8, as the list keeps it; nothing for an item with a lone surrogate,
    // which has none.
    std::optional<QByteArrayView> itemUtf8(int index) const { return m_items.utf8(index); }

    // Adds `texts` after the last item, also in a sorted list, so that the items it was given stay
    // together, in one change of the items; the selection is kept. Returns the position of the
    // first new item.
    int addItems(const QStringList& texts);

    bool isSelected(int index) const { return m_selected.at(index); }
    // Selects one item; the other selections stay as they are.
    void select(int index) { setSelected(index, true); }
    void setSelected(int index, bool selected);
    // Selects every item from `first` on, without the change being told, as selectUntold() does.
    void selectUntoldFrom(int first);
    void clearSelection();
    QStringList selectedItems() const;
    QList<int> selectedIndices() const;
    // Whether each item is selected, by position: shared, not copied, until the list changes.
    const QList<bool>& selectionFlags() const { return m_selected; }

    // Gives the item at `index` another text, in one change of the items; the selection is kept.
    void renameItem(int index, const QString& text);

    // The position of the first item equal to `text` when letter case is ignored, or -1.
    int indexOf(const QString& text) const { return m_items.indexOf(text); }
    // The same for the text whose UTF-8 is `utf8` (valid UTF-8, as a loaded document holds it),
    // without making a QString of it: the look-up for many names read from a file.
    int indexOfUtf8(QByteArrayView utf8) const { return m_items.indexOfUtf8(utf8); }

    // indexOf(text), or when there is no such item the position of `text`, added after the last
    // item without a change of the items being told: a reader adding many names one by one tells
    // them all at once by announceAddedItems(), and selects an added item only after that.
    int indexOfOrAdd(const QString& text);
    // The same for a text in UTF-8, as indexOfUtf8() takes it.
    int indexOfOrAddUtf8(QByteArrayView utf8)
    {
        const int index = m_items.indexOfOrAppendUtf8(utf8);
        takeAddedItems();
        return index;
    }
    // That of each text in turn, the positions into `indexes`, which has room for as many: faster
    // for many texts than one call each. A text that lies in `holder`, the bytes of a loaded
    // document, is shared by an added item rather than copied, until keepOwnCopies().
    void indexesOfOrAddUtf8(std::span<const QByteArrayView> texts, const QByteArray& holder, int* indexes)
    {
        m_items.indexesOfOrAppendUtf8(texts, holder, indexes);
        takeAddedItems();
    }
    // Copies the texts added sharing a document's bytes into the list, so that the list does not
    // keep those bytes in memory once the document lets go of them.
    void keepOwnCopies() { m_items.keepOwnCopies(); }
    // Tells the list that `more` items may be added one by one, so that it makes room for them at
    // once when it first needs more.
    void expectMore(int more) { m_items.expectMore(more); }
    // Tells the items added by indexOfOrAdd() in one change of the items.
    void announceAddedItems() { emit itemsChanged(); }

    // Selects the item without the change being told: a reader selecting many items one by one
    // tells them all at once by announceSelection().
    void selectUntold(int index)
    {
        if (isSelected(index))
            return;
        m_selected[index] = true;
        m_selectionUntold = true;
    }
    // Tells the selections made by selectUntold() in one change of the selection.
    void announceSelection();

signals:
    void itemsChanged();
    // `index` is the one item whose selection changed, or -1 when several may have changed.
    void selectionChanged(int index);

private:
    // An item added without a change being told is not selected yet.
    void takeAddedItems()
    {
        if (m_selected.size() < count())
            m_selected.resize(count(), false);
    }

    bool m_sorted;
    ListItems m_items;
    QList<bool> m_selected;
    bool m_selectionUntold = false;
};

// An editable drop-down list: its value is its text, typed or chosen from its items. Setting the
// text adds no item.
class ComboField : public QObject {
    Q_OBJECT
public:
    explicit ComboField(bool sorted);

    void setItems(const QStringList& items);
    const QStringList& items() const { return m_items; }

    const QString& text() const { return m_text; }
    void setText(const QString& text);

signals:
    void itemsChanged();
    void textChanged();

private:
    bool m_sorted;
    QStringList m_items;
    QString m_text;
};

// A switch, ticked or not. `toggled` runs whenever its state changes, whoever changes it.
class SwitchField : public QObject {
    Q_OBJECT
public:
    explicit SwitchField(bool checked) : m_checked(checked) {}

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

signals:
    void toggled(bool checked);

private:
    bool m_checked;
};

// One button of a radio pair: selecting it clears its partner.
class RadioField : public QObject {
    Q_OBJECT
public:
    explicit RadioField(bool checked) : m_checked(checked) {}

    void pairWith(RadioField& partner);
    RadioField* partner() const { return m_partner; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

signals:
    void toggled(bool checked);

private:
    void setOwnState(bool checked);

    bool m_checked;
    RadioField* m_partner = nullptr;
};

// The fields of the descriptor form, named by what they hold, with their start values. Which
// control shows which field is told by FieldTable alone.
struct DescriptorFields {
    DescriptorFields();
    DescriptorFields(const DescriptorFields&) = delete;
    DescriptorFields& operator=(const DescriptorFields&) = delete;

    // The sixteen fill types the game knows, the fixed items of the fill type list.
    static const QStringList& knownFillTypes();

    EditField author{EditField::Kind::Text};
    EditField version{EditField::Kind::ValidCharacters}; // the mod's version
    EditField titleDe{EditField::Kind::Text};
    EditField titleEn{EditField::Kind::Text};
    EditField descriptionDe{EditField::Kind::Text};
    EditField descriptionEn{EditField::Kind::Text};
    EditField iconFilename{EditField::Kind::Text};
    RadioField multiplayerYes{false}; // the mod works in multiplayer games ("Ja")
    RadioField multiplayerNo{true};   // it does not ("Nein")
    SwitchField shopEnabled{true};    // the shop section is in use
    EditField shopNameDe{EditField::Kind::Text};
    EditField shopNameEn{EditField::Kind::Text};
    EditField rotation{EditField::Kind::WholeNumber, {}, " °"}; // in degrees
    ComboField brandImage{true};
    EditField price{EditField::Kind::WholeNumber, "€ "};
    EditField dailyUpkeep{EditField::Kind::WholeNumber, "€ "};
    EditField xmlFilename{EditField::Kind::Text}; // the store item's own XML file
    EditField brand{EditField::Kind::Text};
    ComboField category{false};                           // the shop category
    EditField capacity{EditField::Kind::ValidCharacters}; // in litres
    EditField combination{EditField::Kind::Text};
    ListField fillTypes{true};
    SwitchField powerIsNeeded{true}; // the power given is the power the item needs
    EditField power{EditField::Kind::ValidCharacters, {}, " PS"};
    EditField workingWidth{EditField::Kind::ValidCharacters, {}, " m"}; // in metres
    ListField functions{false};                                         // the store item's functions
};
