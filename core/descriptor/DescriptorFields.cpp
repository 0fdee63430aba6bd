/*
 * Keeps the values of the form's fields and emits a signal when they change. Setters of single
 * values compare first and stay silent when nothing changes, which also ends the loop between a
 * field and a control that set each other. An edit holds either a text as read or a plain string,
 * and converts the first only on demand. A list keeps one selection flag per item beside its
 * items, so whatever adds items must also extend the flags. Bulk readers use the untold variants
 * and announce once at the end.
 */
#include "descriptor/DescriptorFields.h"

#include <algorithm>
#include <utility>

namespace {

const QString validCharacters = QStringLiteral("0123456789.");

bool isDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Alphabetical without regard to case; texts that differ only in case keep a fixed order.
QStringList sortedItems(QStringList items)
{
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // The tie-break makes the order independent of the input: "apple" and "Apple" always come
        // out with "Apple" first.
        return order != 0 ? order < 0 : a < b;
    });
    return items;
}

} // namespace

EditField::EditField(Kind kind, QString prefix, QString suffix)
    : m_kind(kind), m_text(kind == Kind::WholeNumber ? QStringLiteral("0") : QString()), m_prefix(std::move(prefix)),
      m_suffix(std::move(suffix))
{
}

const QString& EditField::text() const
{
    // Only setText(const XmlText&) clears this flag, right after filling m_xmlText, so the
    // dereference below has a value.
    if (!m_textIsMade) {
        m_text = m_xmlText->toString();
        m_textIsMade = true;
    }
    return m_text;
}

bool EditField::isEmpty() const
{
    // m_text is no guide while a text as read is held: it stays empty until text() is first
    // called.
    return m_xmlText ? m_xmlText->isEmpty() : m_text.isEmpty();
}

// Whether the field holds `text`; the text as read is made only when both are not empty.
bool EditField::holds(const QString& text) const
{
    if (isEmpty() || text.isEmpty())
        return isEmpty() && text.isEmpty();
    return this->text() == text;
}

bool EditField::holds(const XmlText& text) const
{
    // Two texts as read are compared directly, without making a QString of either.
    if (m_xmlText)
        return *m_xmlText == text;
    if (m_text.isEmpty() || text.isEmpty())
        return m_text.isEmpty() && text.isEmpty();
    return m_text == text.toString();
}

void EditField::setText(const QString& text)
{
    // Normalised before the comparison, so clearing a whole-number field that already holds "0"
    // emits nothing.
    const QString value = (m_kind == Kind::WholeNumber && text.isEmpty()) ? QStringLiteral("0") : text;
    if (holds(value))
        return;
    m_xmlText.reset();
    m_text = value;
    m_textIsMade = true;
    emit changed();
}

void EditField::setText(const XmlText& text)
{
    // The other overload supplies the "0" of a whole-number field, and m_xmlText is never filled
    // with an empty text.
    if (text.isEmpty()) {
        setText(QString());
        return;
    }
    if (holds(text))
        return;
    m_xmlText = text;
    m_text.clear();
    m_textIsMade = false;
    emit changed();
}

bool EditField::acceptsTypedCharacter(QChar character) const
{
    switch (m_kind) {
    case Kind::Text:
        return true;
    case Kind::ValidCharacters:
        return validCharacters.contains(character);
    case Kind::WholeNumber:
        return character >= u'0' && character <= u'9';
    }
    return false;
}

bool EditField::acceptsPastedText(const QString& resultingText) const
{
    switch (m_kind) {
    case Kind::Text:
        return true;
    case Kind::ValidCharacters:
        // Checks the characters, not their arrangement: "1.2.0" is taken, and so is an empty text.
        return std::all_of(resultingText.begin(), resultingText.end(),
                           [](QChar c) { return validCharacters.contains(c); });
    case Kind::WholeNumber:
        // An empty result passes too, as there is no character to refuse; setText() turns it into
        // "0".
        return isDigits(resultingText);
    }
    return false;
}

void EditField::setSuffix(const QString& suffix)
{
    if (suffix == m_suffix)
        return;
    m_suffix = suffix;
    emit changed();
}

ListField::ListField(bool sorted) : m_sorted(sorted) {}

void ListField::setItems(const QStringList& items)
{
    m_items.clear();
    for (const QString& item : m_sorted ? sortedItems(items) : items)
        m_items.append(item);
    // The flags start afresh with the new items. Listeners hear only itemsChanged, which here also
    // means that the selection is gone.
    m_selected = QList<bool>(m_items.count(), false);
    emit itemsChanged();
}

QStringList ListField::items() const
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts << item(i);
    return texts;
}

int ListField::addItems(const QStringList& texts)
{
    const int first = count();
    if (texts.isEmpty())
        return first;
    for (const QString& text : texts)
        m_items.append(text);
    // Keeps one flag per item before the signal runs, so that a listener can ask isSelected() for
    // the new ones. Two texts added to 16 items return 16 and leave 18 flags.
    m_selected.append(QList<bool>(texts.size(), false));
    emit itemsChanged();
    return first;
}

int ListField::indexOfOrAdd(const QString& text)
{
    const int index = m_items.indexOfOrAppend(text);
    // Adds the flag of a new item; when the text was found, the sizes already match and nothing
    // happens.
    takeAddedItems();
    return index;
}

void ListField::setSelected(int index, bool selected)
{
    if (m_selected.at(index) == selected)
        return;
    m_selected[index] = selected;
    emit selectionChanged(index);
}

void ListField::selectUntoldFrom(int first)
{
    // Needs `first` to be at most count(). If every item from there on is already selected, no
    // announcement becomes due.
    const auto unselected = std::find(m_selected.cbegin() + first, m_selected.cend(), false);
    if (unselected == m_selected.cend())
        return;
    std::fill(m_selected.begin() + (unselected - m_selected.cbegin()), m_selected.end(), true);
    m_selectionUntold = true;
}

void ListField::announceSelection()
{
    // The mark is cleared before the signal, so untold selections made by a listener stay due for
    // the next call.
    if (!std::exchange(m_selectionUntold, false))
        return;
    emit selectionChanged(-1);
}

void ListField::clearSelection()
{
    if (!m_selected.contains(true))
        return;
    m_selected.fill(false);
    emit selectionChanged(-1);
}

QStringList ListField::selectedItems() const
{
    QStringList selected;
    for (int i = 0; i < count(); ++i) {
        if (m_selected.at(i))
            selected << item(i);
    }
    return selected;
}

QList<int> ListField::selectedIndices() const
{
    QList<int> selected;
    for (int i = 0; i < count(); ++i) {
        if (m_selected.at(i))
            selected << i;
    }
    return selected;
}

void ListField::renameItem(int index, const QString& text)
{
    // Compares with regard to case, so a change from "rape" to "Rape" is carried out.
    if (item(index) == text)
        return;
    m_items.replace(index, text);
    emit itemsChanged();
}

ComboField::ComboField(bool sorted) : m_sorted(sorted) {}

void ComboField::setItems(const QStringList& items)
{
    m_items = m_sorted ? sortedItems(items) : items;
    emit itemsChanged();
}

void ComboField::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void SwitchField::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    emit toggled(checked);
}

void RadioField::pairWith(RadioField& partner)
{
    // Each keeps the other's address, so one call pairs both, and neither may be moved or
    // destroyed while the other is in use.
    m_partner = &partner;
    partner.m_partner = this;
}

void RadioField::setChecked(bool checked)
{
    // The partner follows second, so listeners to this button's signal still see both checked.
    // Unchecking leaves the partner alone, which means both can be off.
    setOwnState(checked);
    if (checked && m_partner)
        m_partner->setOwnState(false);
}

void RadioField::setOwnState(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    emit toggled(checked);
}

DescriptorFields::DescriptorFields()
{
    multiplayerYes.pairWith(multiplayerNo);
    fillTypes.setItems(knownFillTypes());
}

const QStringList& DescriptorFields::knownFillTypes()
{
    // Static, because callers receive a reference that must outlive the call.
    static const QStringList types = {
        "barley", "barley_windrow", "chaff", "dryGrass_windrow", "fertilizer", "grass", "liquidManure",  "maize",
        "manure", "potato",         "rape",  "silage",           "sugarBeet",  "wheat", "wheat_windrow", "woodChips",
    };
    return types;
}
