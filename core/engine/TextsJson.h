#pragma once

#include <QJsonObject>
#include <string_view>

class JsonText;
class ModTexts;

// The mod's texts in every language as JSON, beside the form's keys (FormJson): "texts" holds the
// title, the description and each store item's name, every language ("de" and "en" are the
// fields' values), as {"title": {"fr": "…"}, "description": {…}, "storeItemName": [{…}]}; "l10n"
// holds the l10n texts by key, {"KEY": {"en": "…"}}.
namespace TextsJson {

// Whether `key` is one of the two keys this adds to a form.
bool isTextsKey(const QString& key);

// The form's keys "l10n" and "texts" as members of an object, with `separator` between them.
// Written as QJsonDocument writes an object in its compact form: no white space, keys ordered by
// their UTF-16 units, U+FEFF in UTF-8. The fields' texts are written from their UTF-8 as read.
void appendMembers(JsonText& json, const ModTexts& texts, std::string_view separator);

// Sets what "texts" and "l10n" of `form` hold and leaves the rest: a language given the empty
// text is taken out, a key that is new is added where the mod keeps its texts. Throws Error saying
// which key is wrong for a value of the wrong JSON type or a store item's name beyond the first.
void apply(const QJsonObject& form, ModTexts& texts);

} // namespace TextsJson
