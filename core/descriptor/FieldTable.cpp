/*
 * Builds the table of form fields once and answers both look-ups, control name to member and
 * member to control name, by walking it from the front. Entries hold pointers to members, not
 * values, so one table serves every DescriptorFields object. FieldValues pairs its values with the
 * entries by position, so the order matters there too.
 */
#include "descriptor/FieldTable.h"

#include <stdexcept>

namespace FieldTable {

const std::vector<Field>& fields()
{
    using D = DescriptorFields;
    static const std::vector<Field> all = {
        {"AdvEdit1", "author", &D::author},
        {"AdvEdit2", "version", &D::version},
        {"AdvEdit3", "titleDe", &D::titleDe},
        {"AdvEdit4", "titleEn", &D::titleEn},
        {"AdvEdit5", "descriptionDe", &D::descriptionDe},
        {"AdvEdit6", "descriptionEn", &D::descriptionEn},
        {"AdvEdit7", "iconFilename", &D::iconFilename},
        {"RadioButton1", "multiplayer", &D::multiplayerYes},
        {"RadioButton2", nullptr, &D::multiplayerNo},
        {"CheckBox1", "shop", &D::shopEnabled},
        {"AdvEdit8", "shopNameDe", &D::shopNameDe},
        {"AdvEdit9", "shopNameEn", &D::shopNameEn},
        {"AdvEdit10", "rotation", &D::rotation},
        {"ComboBox1", "brandImage", &D::brandImage},
        {"AdvEdit11", "price", &D::price},
        {"AdvEdit12", "dailyUpkeep", &D::dailyUpkeep},
        {"AdvEdit13", "xmlFilename", &D::xmlFilename},
        {"AdvEdit14", "brand", &D::brand},
        {"ComboBox2", "category", &D::category},
        {"AdvEdit15", "capacity", &D::capacity},
        {"AdvEdit16", "combination", &D::combination},
        {"ListBox2", "fillTypes", &D::fillTypes},
        {"CheckBox2", "neededPower", &D::powerIsNeeded},
        {"AdvEdit17", "power", &D::power},
        {"AdvEdit18", "workingWidth", &D::workingWidth},
        {"ListBox1", "functions", &D::functions},
    };
    return all;
}

EditField& editField(DescriptorFields& fields, std::string_view control)
{
    for (const Field& field : FieldTable::fields()) {
        // Null for an entry of another kind, so the name of a combo box or list, such as
        // ComboBox1, matches nothing and ends in the throw.
        const auto* member = std::get_if<EditField DescriptorFields::*>(&field.member);
        if (member && control == field.control)
            return fields.**member;
    }
    throw std::invalid_argument("no edit field for this control");
}

const char* controlOf(const Member& member)
{
    for (const Field& field : fields()) {
        // Variants are equal only when they hold the same kind and the same member pointer, so
        // multiplayerNo finds RadioButton2 although that entry has no JSON key.
        if (field.member == member)
            return field.control;
    }
    // Every member of DescriptorFields is in the table.
    throw std::invalid_argument("no control for this field");
}

} // namespace FieldTable
