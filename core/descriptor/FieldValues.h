#pragma once

#include "descriptor/FieldTable.h"

#include <QList>
#include <QString>
#include <variant>
#include <vector>

// The values of the form's fields as they were at one moment, such as right after Open, so that
// whoever holds them can tell later which fields changed since: the writer, which writes an opened
// descriptor's unchanged parts as the file had them, and the window, which marks a changed form.
// A text read from a file is held as read, so taking the values converts no text.
class FieldValues {
public:
    // Holds no values: every field counts as changed.
    FieldValues() = default;

    static FieldValues of(const DescriptorFields& fields);

    bool isEmpty() const { return m_values.empty(); }

    // Whether the field `member` of `fields` holds the value it held then; false when these values
    // are empty.
    bool unchanged(const DescriptorFields& fields, const FieldTable::Member& member) const;
    template <typename Field> bool unchanged(const DescriptorFields& fields, Field DescriptorFields::*member) const
    {
        return unchanged(fields, FieldTable::Member(member));
    }

    // Whether every field does.
    bool allUnchanged(const DescriptorFields& fields) const;

private:
    // One value per field of FieldTable::fields(), in its order: an edit field's text as read or as
    // set, a combo box's text, a switch's state, a list's selection flags by position (the items
    // are only ever added to or renamed, never moved), which the list shares until it changes.
    using Value = std::variant<XmlText, QString, bool, QList<bool>>;
    static Value valueOf(const DescriptorFields& fields, const FieldTable::Member& member);
    static bool holds(const DescriptorFields& fields, const FieldTable::Member& member, const Value& value);

    std::vector<Value> m_values;
};
