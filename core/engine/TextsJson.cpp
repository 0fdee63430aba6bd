#include "engine/TextsJson.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "descriptor/ModTexts.h"

#include <QJsonArray>

namespace TextsJson {

namespace {

const QString textsKey = QStringLiteral("texts");
const QString l10nKey = QStringLiteral("l10n");

QJsonObject rowObject(const ModTexts& texts, const ModTexts::Row& row)
{
    QJsonObject languages;
    for (const QString& language : texts.languages()) {
        if (const QString text = texts.text(row, language); !text.isEmpty())
            languages.insert(language, text);
    }
    return languages;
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

QJsonObject toJson(const ModTexts& texts)
{
    QJsonObject described;
    QJsonArray storeItemNames;
    QJsonObject l10n;
    for (const ModTexts::Row& row : texts.rows()) {
        switch (row.kind) {
        case ModTexts::Kind::Title:
            described.insert(QStringLiteral("title"), rowObject(texts, row));
            break;
        case ModTexts::Kind::Description:
            described.insert(QStringLiteral("description"), rowObject(texts, row));
            break;
        case ModTexts::Kind::StoreItemName:
            storeItemNames.append(rowObject(texts, row));
            break;
        case ModTexts::Kind::L10n:
            l10n.insert(texts.rowName(row), rowObject(texts, row));
            break;
        }
    }
    described.insert(QStringLiteral("storeItemName"), storeItemNames);
    return {{textsKey, described}, {l10nKey, l10n}};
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
