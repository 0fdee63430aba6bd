/*
 * Takes a snapshot of the form's fields and later compares it with the fields' present state. The
 * snapshot is a plain list of values in table order, so a value is tied to its field by index
 * alone. Comparing goes through holds(), which treats texts and list selections specially because
 * equal states of these can be stored in different forms.
 */
#include "descriptor/FieldValues.h"

#include "base/Overloaded.h"

#include <algorithm>

namespace {

// A field that no longer holds an XmlText is compared by characters, so a text typed back to what
// was read counts as unchanged.
bool holdsText(const EditField& field, const XmlText& asRead)
{
    if (const XmlText* held = field.heldXmlText())
        return *held == asRead;
    return field.text() == asRead.toString();
}

// The reverse case: the snapshot took a plain text, and the field may have come to hold an XmlText
// since.
bool holdsText(const EditField& field, const QString& text)
{
    if (const XmlText* held = field.heldXmlText())
        return held->toString() == text;
    return field.text() == text;
}

// Whether two lists' selection flags select the same positions: a list that has more items than
// the other may have, once it has items added, selects none of those.
bool sameSelection(const QList<bool>& one, const QList<bool>& other)
{
    const QList<bool>& shorter = one.size() <= other.size() ? one : other;
    const QList<bool>& longer = one.size() <= other.size() ? other : one;
    // With {true, false} recorded, {true, false, false} is the same selection and {true, false,
    // true} is not. The shorter list has to lead, since std::equal reads as many flags from the
    // second as the first has.
    return std::equal(shorter.cbegin(), shorter.cend(), longer.cbegin()) &&
           !std::any_of(longer.cbegin() + shorter.size(), longer.cend(), [](bool selected) { return selected; });
}

} // namespace

FieldValues FieldValues::of(const DescriptorFields& fields)
{
    FieldValues values;
    for (const FieldTable::Field& field : FieldTable::fields())
        values.m_values.push_back(valueOf(fields, field.member));
    return values;
}

FieldValues::Value FieldValues::valueOf(const DescriptorFields& fields, const FieldTable::Member& member)
{
    // The lambdas name Value as their return type because std::visit needs one common type from
    // them.
    return std::visit(Overloaded{
                          [&](EditField DescriptorFields::*edit) -> Value {
                              const EditField& field = fields.*edit;
                              if (const XmlText* held = field.heldXmlText())
                                  return *held;
                              return field.text();
                          },
                          [&](ComboField DescriptorFields::*combo) -> Value { return (fields.*combo).text(); },
                          [&](SwitchField DescriptorFields::*toggle) -> Value { return (fields.*toggle).isChecked(); },
                          [&](RadioField DescriptorFields::*radio) -> Value { return (fields.*radio).isChecked(); },
                          [&](ListField DescriptorFields::*list) -> Value { return (fields.*list).selectionFlags(); },
                      },
                      member);
}

// The value must have been taken from the same member: std::get throws when it holds another kind.
bool FieldValues::holds(const DescriptorFields& fields, const FieldTable::Member& member, const Value& value)
{
    if (const auto* edit = std::get_if<EditField DescriptorFields::*>(&member)) {
        if (const auto* asRead = std::get_if<XmlText>(&value))
            return holdsText(fields.**edit, *asRead);
        return holdsText(fields.**edit, std::get<QString>(value));
    }
    if (const auto* list = std::get_if<ListField DescriptorFields::*>(&member))
        return sameSelection((fields.**list).selectionFlags(), std::get<QList<bool>>(value));
    return valueOf(fields, member) == value;
}

bool FieldValues::unchanged(const DescriptorFields& fields, const FieldTable::Member& member) const
{
    const std::vector<FieldTable::Field>& table = FieldTable::fields();
    // The second bound makes an empty snapshot fall through to false.
    for (size_t i = 0; i < table.size() && i < m_values.size(); ++i) {
        if (table[i].member == member)
            return holds(fields, member, m_values[i]);
    }
    return false;
}

bool FieldValues::allUnchanged(const DescriptorFields& fields) const
{
    // The loop below indexes the values by table position without a bound of its own, so an empty
    // snapshot has to leave here.
    if (m_values.empty())
        return false;
    const std::vector<FieldTable::Field>& table = FieldTable::fields();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!holds(fields, table[i].member, m_values[i]))
            return false;
    }
    return true;
}
