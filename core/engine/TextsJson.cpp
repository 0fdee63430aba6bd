#include "engine/TextsJson.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/ModTexts.h"
#include "engine/JsonText.h"

#include <QJsonArray>
#include <algorithm>
#include <utility>

namespace TextsJson {

namespace {

const QString textsKey = QStringLiteral("texts");
const QString l10nKey = QStringLiteral("l10n");

constexpr auto asUtf8 = JsonText::ByteOrderMark::AsUtf8;

void appendKey(JsonText& json, const QString& key)
{
    json.appendString(key, asUtf8);
    json.append(":");
}

// The row's texts by language, those without a text left out; `languages` in the order of keys.
void appendRow(JsonText& json, const ModTexts& texts, const ModTexts::Row& row, const QStringList& languages)
{
    json.append("{");
    bool first = true;
    for (const QString& language : languages) {
        const EditField* field = texts.field(row, language);
        // A field's text is written from the field, so that a long one is not made a QString.
        const QString text = field ? QString() : texts.text(row, language);
        if (field ? field->isEmpty() : text.isEmpty())
            continue;
        if (!std::exchange(first, false))
            json.append(",");
        appendKey(json, language);
        if (field)
            json.appendString(*field, asUtf8);
        else
            json.appendString(text, asUtf8);
    }
    json.append("}");
}

QJsonObject objectAt(const QJsonObject& parent, const QString& key, const QString& where)
{
    const QJsonValue value = parent.value(key);
    if (!value.isObject())
        throw Error(QStringLiteral("\"%1\" must be an object of texts by language.").arg(where));
    return value.toObject();
}

void setRow(ModTexts& texts, const ModTexts::Row& row, const QJsonObject& languages, const QString& where)
{
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        if (!it.value().isString())
            throw Error(QStringLiteral("\"%1/%2\" must be a string.").arg(where, MessageText::excerpt(it.key())));
        texts.setText(row, it.key(), it.value().toString());
    }
}

void applyTexts(const QJsonObject& given, ModTexts& texts)
{
    for (auto it = given.begin(); it != given.end(); ++it) {
        const QString where = textsKey + u'/' + it.key();
        if (it.key() == QLatin1String("title"))
            setRow(texts, {ModTexts::Kind::Title}, objectAt(given, it.key(), where), where);
        else if (it.key() == QLatin1String("description"))
            setRow(texts, {ModTexts::Kind::Description}, objectAt(given, it.key(), where), where);
        else if (it.key() == QLatin1String("storeItemName")) {
            const QJsonArray items = it.value().toArray();
            if (!it.value().isArray() || items.size() > 1)
                throw Error(QStringLiteral("\"%1\" must be an array of the first store item's name alone: the "
                                           "form edits no other store item.")
                                .arg(where));
            if (!items.isEmpty() && !items.first().isObject())
                throw Error(QStringLiteral("\"%1\" must hold an object of texts by language.").arg(where));
            if (!items.isEmpty())
                setRow(texts, {ModTexts::Kind::StoreItemName}, items.first().toObject(), where);
        } else {
            throw Error(QStringLiteral("Unknown key \"%1\".").arg(MessageText::excerpt(where)));
        }
    }
}

} // namespace

bool isTextsKey(const QString& key)
{
    return key == textsKey || key == l10nKey;
}

void appendMembers(JsonText& json, const ModTexts& texts, std::string_view separator)
{
    QStringList languages = texts.languages();
    std::sort(languages.begin(), languages.end());
    QList<ModTexts::Row> storeItems;
    QList<std::pair<QString, ModTexts::Row>> l10n; // by key
    for (const ModTexts::Row& row : texts.rows()) {
        if (row.kind == ModTexts::Kind::StoreItemName)
            storeItems.append(row);
        else if (row.kind == ModTexts::Kind::L10n)
            l10n.append({texts.rowName(row), row});
    }
    std::sort(l10n.begin(), l10n.end(), [](const auto& one, const auto& other) { return one.first < other.first; });

    appendKey(json, l10nKey);
    json.append("{");
    for (qsizetype i = 0; i < l10n.size(); ++i) {
        if (i > 0)
            json.append(",");
        appendKey(json, l10n.at(i).first);
        appendRow(json, texts, l10n.at(i).second, languages);
    }
    json.append("}");
    json.append(separator);

    appendKey(json, textsKey);
    json.append("{\"description\":");
    appendRow(json, texts, {ModTexts::Kind::Description}, languages);
    json.append(",\"storeItemName\":[");
    for (qsizetype i = 0; i < storeItems.size(); ++i) {
        if (i > 0)
            json.append(",");
        appendRow(json, texts, storeItems.at(i), languages);
    }
    json.append("],\"title\":");
    appendRow(json, texts, {ModTexts::Kind::Title}, languages);
    json.append("}");
}

void apply(const QJsonObject& form, ModTexts& texts)
{
    if (form.contains(textsKey))
        applyTexts(objectAt(form, textsKey, textsKey), texts);
    if (!form.contains(l10nKey))
        return;
    const QJsonObject l10n = objectAt(form, l10nKey, l10nKey);
    for (auto it = l10n.begin(); it != l10n.end(); ++it) {
        const QString where = l10nKey + u'/' + MessageText::excerpt(it.key());
        if (it.key().isEmpty())
            throw Error(QStringLiteral("\"%1\" holds a text without a key.").arg(l10nKey));
        texts.addKey(it.key());
        setRow(texts, *texts.rowOfKey(it.key()), objectAt(l10n, it.key(), where), where);
    }
}

} // namespace TextsJson
