#include "descriptor/FieldValues.h"

#include "base/Overloaded.h"

namespace {

bool holdsText(const EditField& field, const XmlText& asRead)
{
    if (const XmlText* held = field.heldXmlText())
        return *held == asRead;
    return field.text() == asRead.toString();
}

bool holdsText(const EditField& field, const QString& text)
{
    if (const XmlText* held = field.heldXmlText())
        return held->toString() == text;
    return field.text() == text;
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
                          [&](ListField DescriptorFields::*list) -> Value { return (fields.*list).selectedIndices(); },
                      },
                      member);
}

bool FieldValues::holds(const DescriptorFields& fields, const FieldTable::Member& member, const Value& value)
{
    if (const auto* edit = std::get_if<EditField DescriptorFields::*>(&member)) {
        if (const auto* asRead = std::get_if<XmlText>(&value))
            return holdsText(fields.**edit, *asRead);
        return holdsText(fields.**edit, std::get<QString>(value));
    }
    return valueOf(fields, member) == value;
}

bool FieldValues::unchanged(const DescriptorFields& fields, const FieldTable::Member& member) const
{
    const std::vector<FieldTable::Field>& table = FieldTable::fields();
    for (size_t i = 0; i < table.size() && i < m_values.size(); ++i) {
        if (table[i].member == member)
            return holds(fields, member, m_values[i]);
    }
    return false;
}

bool FieldValues::allUnchanged(const DescriptorFields& fields) const
{
    if (m_values.empty())
        return false;
    const std::vector<FieldTable::Field>& table = FieldTable::fields();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!holds(fields, table[i].member, m_values[i]))
            return false;
    }
    return true;
}
