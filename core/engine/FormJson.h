#pragma once

#include "engine/JsonText.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

struct DescriptorFields;
class ModTexts;

// The form's fields as a JSON object, for scripts and tests, with the keys of the field table
// (descriptor/FieldTable.cpp): an edit field or drop-down list is a string; a switch is true or
// false; "multiplayer" is true when "Ja" is selected and false when "Nein" is; a list is the array
// of its selected items, in list order.
namespace FormJson {

// Parses JSON text as QJsonDocument::fromJson does, but keeps a U+FEFF that begins a string, which
// Qt's reader alone would drop. A byte-order mark before the text is skipped.
QJsonDocument parse(QByteArray json, QJsonParseError* error = nullptr);

// Receives a JSON text a piece at a time, in order.
using Writer = JsonText::Writer;

// Every field, in the table's order, as an indented JSON object; U+FEFF is written as \uFEFF.
QByteArray toJson(const DescriptorFields& fields);

// The same text as toJson, handed to `write` in pieces, so that a form with texts of many
// megabytes goes out without the whole JSON text in memory. With `texts`, the keys of the mod's
// texts (TextsJson) follow the fields'.
void writeJson(const DescriptorFields& fields, const Writer& write, const ModTexts* texts = nullptr);

// Sets the fields that `form` names and leaves the others; the keys of the mod's texts
// (TextsJson) are left to TextsJson::apply(). Throws Error saying which key is wrong for an unknown key, a value of the
// wrong JSON type, or a fill type or function that is not in its list.
void apply(const QJsonObject& form, DescriptorFields& fields);

} // namespace FormJson
