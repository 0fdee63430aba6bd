#include "engine/FormJson.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "base/Overloaded.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldTable.h"
#include "engine/JsonText.h"
#include "engine/TextsJson.h"

#include <QJsonArray>
#include <optional>
#include <utility>
#include <vector>

namespace FormJson {

namespace {

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw Error(QStringLiteral("The value of \"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

QString asText(const char* key, const QJsonValue& value)
{
    if (!value.isString())
        wrongType(key, "a string");
    return value.toString();
}

bool asBool(const char* key, const QJsonValue& value)
{
    if (!value.isBool())
        wrongType(key, "true or false");
    return value.toBool();
}

void selectAll(const char* key, const QJsonValue& value, ListField& list)
{
    if (!value.isArray())
        wrongType(key, "an array of strings");
    list.clearSelection();
    for (const QJsonValue entry : value.toArray()) {
        const QString name = asText(key, entry);
        const int index = list.indexOf(name);
        if (index < 0)
            throw Error(QStringLiteral("\"%1\" in \"%2\" is not in its list.")
                            .arg(MessageText::excerpt(name), QLatin1String(key)));
        list.select(index);
    }
}

// A radio button's key is true for the button itself and false for its partner.
void setValue(const FieldTable::Field& field, DescriptorFields& f, const QJsonValue& value)
{
    using D = DescriptorFields;
    const char* key = field.jsonKey;
    std::visit(Overloaded{
                   [&](EditField D::*member) { (f.*member).setText(asText(key, value)); },
                   [&](ComboField D::*member) { (f.*member).setText(asText(key, value)); },
                   [&](SwitchField D::*member) { (f.*member).setChecked(asBool(key, value)); },
                   [&](RadioField D::*member) {
                       RadioField& button = f.*member;
                       if (asBool(key, value))
                           button.setChecked(true);
                       else
                           button.partner()->setChecked(true);
                   },
                   [&](ListField D::*member) { selectAll(key, value, f.*member); },
               },
               field.member);
}

// The fields that have a key of their own, in the form's order.
std::vector<FieldTable::Field> keyedFields()
{
    std::vector<FieldTable::Field> keyed;
    for (const FieldTable::Field& field : FieldTable::fields()) {
        if (field.jsonKey)
            keyed.push_back(field);
    }
    return keyed;
}

const FieldTable::Field* find(const QString& key)
{
    for (const FieldTable::Field& field : FieldTable::fields()) {
        if (field.jsonKey && key == QLatin1String(field.jsonKey))
            return &field;
    }
    return nullptr;
}

// A list's item as the list keeps it, in UTF-8 where it can.
void appendItem(JsonText& json, const ListField& list, int index)
{
    if (const std::optional<QByteArrayView> utf8 = list.itemUtf8(index))
        json.appendUtf8String(*utf8);
    else
        json.appendString(list.item(index));
}

// A field's value: a string for a text, true or false for a switch or radio button, the array of
// the selected items for a list.
void appendValue(JsonText& json, const FieldTable::Field& field, const DescriptorFields& f)
{
    using D = DescriptorFields;
    const auto appendBool = [&json](bool value) { json.append(value ? "true" : "false"); };
    std::visit(Overloaded{
                   [&](EditField D::*member) { json.appendString(f.*member); },
                   [&](ComboField D::*member) { json.appendString((f.*member).text()); },
                   [&](SwitchField D::*member) { appendBool((f.*member).isChecked()); },
                   [&](RadioField D::*member) { appendBool((f.*member).isChecked()); },
                   [&](ListField D::*member) {
                       const ListField& list = f.*member;
                       json.append("[");
                       bool first = true;
                       for (int i = 0; i < list.count(); ++i) {
                           if (!list.isSelected(i))
                               continue;
                           if (!std::exchange(first, false))
                               json.append(",");
                           appendItem(json, list, i);
                       }
                       json.append("]");
                   },
               },
               field.member);
}

} // namespace

QJsonDocument parse(QByteArray json, QJsonParseError* error)
{
    // Qt's JSON reader drops a U+FEFF that begins a string, so each one is handed to it as the
    // escape \uFEFF, which it keeps. Outside a string the character is no JSON either way.
    const QByteArray encoded("\xEF\xBB\xBF");
    const qsizetype start = json.startsWith(encoded) ? encoded.size() : 0;
    for (qsizetype at = json.indexOf(encoded, start); at >= 0; at = json.indexOf(encoded, at))
        json.replace(at, encoded.size(), "\\uFEFF");
    return QJsonDocument::fromJson(json, error);
}

void writeJson(const DescriptorFields& fields, const Writer& write, const ModTexts* texts)
{
    JsonText json(write);
    json.append("{\n");
    const std::vector<FieldTable::Field> keyed = keyedFields();
    for (size_t i = 0; i < keyed.size(); ++i) {
        json.append("    \"");
        json.append(keyed[i].jsonKey);
        json.append("\": ");
        appendValue(json, keyed[i], fields);
        json.append(i + 1 < keyed.size() || texts ? ",\n" : "\n");
    }
    if (texts) {
        json.append("    ");
        TextsJson::appendMembers(json, *texts, ",\n    ");
        json.append("\n");
    }
    json.append("}\n");
    json.flush();
}

QByteArray toJson(const DescriptorFields& fields)
{
    QByteArray json;
    writeJson(fields, [&json](QByteArrayView piece) { json.append(piece); });
    return json;
}

void apply(const QJsonObject& form, DescriptorFields& fields)
{
    for (auto it = form.begin(); it != form.end(); ++it) {
        // The mod's texts are TextsJson's.
        if (!find(it.key()) && !TextsJson::isTextsKey(it.key()))
            throw Error(QStringLiteral("Unknown key \"%1\".").arg(MessageText::excerpt(it.key())));
    }
    // In the form's order, so that the result does not depend on the order of the JSON keys.
    for (const FieldTable::Field& field : keyedFields()) {
        const QString key = QLatin1String(field.jsonKey);
        if (form.contains(key))
            setValue(field, fields, form.value(key));
    }
}

} // namespace FormJson
