#pragma once

#include <QByteArray>
#include <QJsonObject>

struct DescriptorFields;

// The form's fields as a JSON object, for scripts and tests; one key per field:
//   author, version, titleDe, titleEn, descriptionDe, descriptionEn, iconFilename (texts);
//   multiplayer (true when "Ja" is selected); shop (the shop section is on);
//   shopNameDe, shopNameEn, rotation, brandImage, price, dailyUpkeep, xmlFilename, brand,
//   category, capacity, combination (texts); fillTypes (the selected fill types, in list order);
//   neededPower (the power is the power needed); power, workingWidth (texts);
//   functions (the selected functions, in list order).
namespace FormJson {

// Every field, in the order above, as an indented JSON object.
QByteArray toJson(const DescriptorFields& fields);

// Sets the fields that `form` names and leaves the others. Throws Error saying which key is wrong
// for an unknown key, a value of the wrong JSON type, or a fill type or function that is not in
// its list.
void apply(const QJsonObject& form, DescriptorFields& fields);

} // namespace FormJson
