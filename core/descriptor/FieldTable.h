#pragma once

#include "descriptor/DescriptorFields.h"

#include <string_view>
#include <variant>
#include <vector>

// The form's fields as one table: the object name of the control that shows each field, its key in
// the form's JSON text, and its member of DescriptorFields. This is the one place where a field
// meets its control; the JSON form, the window's bindings, New and the screenshot tool all go
// through it.
namespace FieldTable {

using Member =
    std::variant<EditField DescriptorFields::*, ComboField DescriptorFields::*, SwitchField DescriptorFields::*,
                 RadioField DescriptorFields::*, ListField DescriptorFields::*>;

struct Field {
    const char* control;
    // Null for the "Nein" button of the multiplayer pair: the key of its partner ("multiplayer")
    // stands for the pair.
    const char* jsonKey;
    Member member;
};

// Every field in the form's order, which is also the order of the JSON form.
const std::vector<Field>& fields();

// The edit field shown by the control named `control`. Throws std::invalid_argument when the table
// has no edit field of that name.
EditField& editField(DescriptorFields& fields, std::string_view control);

// The object name of the control that shows `member`.
const char* controlOf(const Member& member);

} // namespace FieldTable
