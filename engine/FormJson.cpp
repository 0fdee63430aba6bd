#include "engine/FormJson.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "base/Overloaded.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldTable.h"

#include <QJsonArray>
#include <QJsonDocument>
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

QJsonArray toArray(const QStringList& items)
{
    QJsonArray array;
    for (const QString& item : items)
        array.append(item);
    return array;
}

void selectAll(const char* key, const QJsonValue& value, ListField& list)
{
    if (!value.isArray())
        wrongType(key, "an array of strings");
    list.clearSelection();
    for (const QJsonValue& entry : value.toArray()) {
        const QString name = asText(key, entry);
        const int index = list.indexOf(name);
        if (index < 0)
            throw Error(QStringLiteral("\"%1\" in \"%2\" is not in its list.")
                            .arg(MessageText::excerpt(name), QLatin1String(key)));
        list.select(index);
    }
}

QJsonValue valueOf(const FieldTable::Field& field, const DescriptorFields& f)
{
    using D = DescriptorFields;
    return std::visit(Overloaded{
                          [&](EditField D::*member) { return QJsonValue((f.*member).text()); },
                          [&](ComboField D::*member) { return QJsonValue((f.*member).text()); },
                          [&](SwitchField D::*member) { return QJsonValue((f.*member).isChecked()); },
                          [&](RadioField D::*member) { return QJsonValue((f.*member).isChecked()); },
                          [&](ListField D::*member) { return QJsonValue(toArray((f.*member).selectedItems())); },
                      },
                      field.member);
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

// One JSON value as compact text, strings escaped as JSON requires.
QByteArray compact(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QByteArray toJson(const DescriptorFields& fields)
{
    QByteArray json = "{\n";
    const std::vector<FieldTable::Field> keyed = keyedFields();
    for (size_t i = 0; i < keyed.size(); ++i) {
        json += "    \"" + QByteArray(keyed[i].jsonKey) + "\": " + compact(valueOf(keyed[i], fields));
        json += i + 1 < keyed.size() ? ",\n" : "\n";
    }
    json += "}\n";
    return json;
}

void apply(const QJsonObject& form, DescriptorFields& fields)
{
    for (auto it = form.begin(); it != form.end(); ++it) {
        if (!find(it.key()))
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
