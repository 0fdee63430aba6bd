#include "descriptor/FieldTable.h"

#include <stdexcept>

namespace FieldTable {

const std::vector<Field>& fields()
{
    using D = DescriptorFields;
    static const std::vector<Field> all = {
        {"AdvEdit1", "author", &D::AdvEdit1},         {"AdvEdit2", "version", &D::AdvEdit2},
        {"AdvEdit3", "titleDe", &D::AdvEdit3},        {"AdvEdit4", "titleEn", &D::AdvEdit4},
        {"AdvEdit5", "descriptionDe", &D::AdvEdit5},  {"AdvEdit6", "descriptionEn", &D::AdvEdit6},
        {"AdvEdit7", "iconFilename", &D::AdvEdit7},   {"RadioButton1", "multiplayer", &D::RadioButton1},
        {"RadioButton2", nullptr, &D::RadioButton2},  {"CheckBox1", "shop", &D::CheckBox1},
        {"AdvEdit8", "shopNameDe", &D::AdvEdit8},     {"AdvEdit9", "shopNameEn", &D::AdvEdit9},
        {"AdvEdit10", "rotation", &D::AdvEdit10},     {"ComboBox1", "brandImage", &D::ComboBox1},
        {"AdvEdit11", "price", &D::AdvEdit11},        {"AdvEdit12", "dailyUpkeep", &D::AdvEdit12},
        {"AdvEdit13", "xmlFilename", &D::AdvEdit13},  {"AdvEdit14", "brand", &D::AdvEdit14},
        {"ComboBox2", "category", &D::ComboBox2},     {"AdvEdit15", "capacity", &D::AdvEdit15},
        {"AdvEdit16", "combination", &D::AdvEdit16},  {"ListBox2", "fillTypes", &D::ListBox2},
        {"CheckBox2", "neededPower", &D::CheckBox2},  {"AdvEdit17", "power", &D::AdvEdit17},
        {"AdvEdit18", "workingWidth", &D::AdvEdit18}, {"ListBox1", "functions", &D::ListBox1},
    };
    return all;
}

EditField& editField(DescriptorFields& fields, std::string_view control)
{
    for (const Field& field : FieldTable::fields()) {
        const auto* member = std::get_if<EditField DescriptorFields::*>(&field.member);
        if (member && control == field.control)
            return fields.**member;
    }
    throw std::invalid_argument("no edit field for this control");
}

} // namespace FieldTable
