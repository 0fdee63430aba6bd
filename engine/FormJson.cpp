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

// The text of a text field, or null for the other kinds.
const QString* textOf(const FieldTable::Field& field, const DescriptorFields& f)
{
    using D = DescriptorFields;
    return std::visit(Overloaded{
                          [&](EditField D::*member) -> const QString* { return &(f.*member).text(); },
                          [&](ComboField D::*member) -> const QString* { return &(f.*member).text(); },
                          [](auto) -> const QString* { return nullptr; },
                      },
                      field.member);
}

void appendEscape(QByteArray& json, char16_t code)
{
    static const char hexDigits[] = "0123456789abcdef";
    json += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        json += hexDigits[(code >> shift) & 0xF];
}

void appendUtf8(QByteArray& json, char32_t code)
{
    if (code < 0x80) {
        json += char(code);
    } else if (code < 0x800) {
        json += char(0xC0 | (code >> 6));
        json += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        json += char(0xE0 | (code >> 12));
        json += char(0x80 | ((code >> 6) & 0x3F));
        json += char(0x80 | (code & 0x3F));
    } else {
        json += char(0xF0 | (code >> 18));
        json += char(0x80 | ((code >> 12) & 0x3F));
        json += char(0x80 | ((code >> 6) & 0x3F));
        json += char(0x80 | (code & 0x3F));
    }
}

// Appends a text as a JSON string, escaped as QJsonDocument escapes it: the short escapes, \u for
// other control characters and for unpaired surrogates, everything else as UTF-8. Written here
// because a field may hold a text of many megabytes, of which Qt's JSON classes would make three
// copies.
void appendString(QByteArray& json, const QString& text)
{
    json += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'"':
            json += "\\\"";
            continue;
        case u'\\':
            json += "\\\\";
            continue;
        case u'\b':
            json += "\\b";
            continue;
        case u'\f':
            json += "\\f";
            continue;
        case u'\n':
            json += "\\n";
            continue;
        case u'\r':
            json += "\\r";
            continue;
        case u'\t':
            json += "\\t";
            continue;
        default:
            break;
        }
        // Qt's JSON reader drops a U+FEFF that begins a string; as an escape it reads back.
        if (c < 0x20 || c == 0xFEFF) {
            appendEscape(json, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            appendUtf8(json, QChar::surrogateToUcs4(c, text.at(++i).unicode()));
        } else if (QChar::isSurrogate(c)) {
            appendEscape(json, c);
        } else {
            appendUtf8(json, c);
        }
    }
    json += '"';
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

QByteArray toJson(const DescriptorFields& fields)
{
    QByteArray json = "{\n";
    const std::vector<FieldTable::Field> keyed = keyedFields();
    for (size_t i = 0; i < keyed.size(); ++i) {
        json += "    \"";
        json += keyed[i].jsonKey;
        json += "\": ";
        if (const QString* text = textOf(keyed[i], fields))
            appendString(json, *text);
        else
            json += compact(valueOf(keyed[i], fields));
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
