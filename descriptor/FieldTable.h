#pragma once

#include "descriptor/DescriptorFields.h"

#include <string_view>
#include <variant>
#include <vector>

// The form's fields as one table: the name of each field's control (also the field's member of
// DescriptorFields), its key in the form's JSON text, and the member itself. The JSON form, the
// window's bindings, New and the screenshot tool all go through it, so a field is named in one
// place only.
namespace FieldTable {

using Member =
    std::variant<EditField DescriptorFields::*, ComboField DescriptorFields::*, SwitchField DescriptorFields::*,
                 RadioField DescriptorFields::*, ListField DescriptorFields::*>;

struct Field {
    const char* control;
    // Null for RadioButton2: the key of its partner RadioButton1 ("multiplayer") stands for the pair.
    const char* jsonKey;
    Member member;
};

// Every field in the form's order, which is also the order of the JSON form.
const std::vector<Field>& fields();

// The edit field shown by the control named `control`. Throws std::invalid_argument when the table
// has no edit field of that name.
EditField& editField(DescriptorFields& fields, std::string_view control);

} // namespace FieldTable
