#include "engine/FormJson.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <vector>

namespace FormJson {

namespace {

// How one JSON key reads and sets its field.
struct Binding {
    const char* key;
    std::function<QJsonValue(const DescriptorFields&)> get;
    std::function<void(DescriptorFields&, const QJsonValue&)> set;
};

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

Binding text(const char* key, EditField DescriptorFields::*field)
{
    return {key, [field](const DescriptorFields& f) { return QJsonValue((f.*field).text()); },
            [key, field](DescriptorFields& f, const QJsonValue& v) { (f.*field).setText(asText(key, v)); }};
}

Binding text(const char* key, ComboField DescriptorFields::*field)
{
    return {key, [field](const DescriptorFields& f) { return QJsonValue((f.*field).text()); },
            [key, field](DescriptorFields& f, const QJsonValue& v) { (f.*field).setText(asText(key, v)); }};
}

Binding switchedOn(const char* key, SwitchField DescriptorFields::*field)
{
    return {key, [field](const DescriptorFields& f) { return QJsonValue((f.*field).isChecked()); },
            [key, field](DescriptorFields& f, const QJsonValue& v) { (f.*field).setChecked(asBool(key, v)); }};
}

Binding selection(const char* key, ListField DescriptorFields::*field)
{
    return {key, [field](const DescriptorFields& f) { return QJsonValue(toArray((f.*field).selectedItems())); },
            [key, field](DescriptorFields& f, const QJsonValue& v) { selectAll(key, v, f.*field); }};
}

Binding multiplayer()
{
    return {"multiplayer", [](const DescriptorFields& f) { return QJsonValue(f.RadioButton1.isChecked()); },
            [](DescriptorFields& f, const QJsonValue& v) {
                if (asBool("multiplayer", v))
                    f.RadioButton1.setChecked(true);
                else
                    f.RadioButton2.setChecked(true);
            }};
}

const std::vector<Binding>& bindings()
{
    using D = DescriptorFields;
    static const std::vector<Binding> all = {
        text("author", &D::AdvEdit1),         text("version", &D::AdvEdit2),
        text("titleDe", &D::AdvEdit3),        text("titleEn", &D::AdvEdit4),
        text("descriptionDe", &D::AdvEdit5),  text("descriptionEn", &D::AdvEdit6),
        text("iconFilename", &D::AdvEdit7),   multiplayer(),
        switchedOn("shop", &D::CheckBox1),    text("shopNameDe", &D::AdvEdit8),
        text("shopNameEn", &D::AdvEdit9),     text("rotation", &D::AdvEdit10),
        text("brandImage", &D::ComboBox1),    text("price", &D::AdvEdit11),
        text("dailyUpkeep", &D::AdvEdit12),   text("xmlFilename", &D::AdvEdit13),
        text("brand", &D::AdvEdit14),         text("category", &D::ComboBox2),
        text("capacity", &D::AdvEdit15),      text("combination", &D::AdvEdit16),
        selection("fillTypes", &D::ListBox2), switchedOn("neededPower", &D::CheckBox2),
        text("power", &D::AdvEdit17),         text("workingWidth", &D::AdvEdit18),
        selection("functions", &D::ListBox1),
    };
    return all;
}

const Binding* find(const QString& key)
{
    for (const Binding& binding : bindings()) {
        if (key == QLatin1String(binding.key))
            return &binding;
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
    const auto& all = bindings();
    for (size_t i = 0; i < all.size(); ++i) {
        json += "    \"" + QByteArray(all[i].key) + "\": " + compact(all[i].get(fields));
        json += i + 1 < all.size() ? ",\n" : "\n";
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
    for (const Binding& binding : bindings()) {
        const QString key = QLatin1String(binding.key);
        if (form.contains(key))
            binding.set(fields, form.value(key));
    }
}

} // namespace FormJson
