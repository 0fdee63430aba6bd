#include "engine/TextsJson.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/ModTexts.h"
#include "engine/JsonText.h"

#include <QJsonArray>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

// The languages as the l10n rows write them: each language's id, none for one the table read no
// text in, and its key, written once for all rows, with a comma before it and its colon after it.
struct RowLanguages {
    RowLanguages(const ModTexts& texts, const QStringList& languages)
    {
        const JsonText::Writer write = [this](QByteArrayView piece) { keys.append(piece); };
        JsonText json(write);
        for (const QString& language : languages) {
            ids.push_back(texts.readLanguageId(language));
            json.append(",");
            appendKey(json, language);
            json.flush();
            keyEnds.push_back(keys.size());
        }
    }

    // The i-th language's key, with the comma unless it is the row's first.
    std::string_view key(size_t i, bool first) const
    {
        const qsizetype start = (i == 0 ? 0 : keyEnds[i - 1]) + (first ? 1 : 0);
        return {keys.constData() + start, size_t(keyEnds[i] - start)};
    }

    std::vector<std::optional<ModTexts::LanguageId>> ids;
    QByteArray keys;
    std::vector<qsizetype> keyEnds;
};

// The same for an l10n row, whose texts as read are written from their UTF-8. A mod may have many
// thousand of them.
void appendL10nRow(JsonText& json, const ModTexts& texts, const ModTexts::Row& row, const QStringList& languages,
                   const RowLanguages& rowLanguages)
{
    if (!texts.holdsReadTexts(row)) {
        appendRow(json, texts, row, languages);
        return;
    }
    json.append("{");
    bool first = true;
    for (size_t i = 0; i < rowLanguages.ids.size(); ++i) {
        const std::optional<ModTexts::LanguageId> id = rowLanguages.ids[i];
        const QByteArrayView text = id ? texts.readUtf8(row, *id) : QByteArrayView();
        if (text.isEmpty())
            continue;
        json.append(rowLanguages.key(i, std::exchange(first, false)));
        json.appendUtf8String(text, asUtf8);
    }
    json.append("}");
}

// An l10n row and its key's UTF-8, none for a key that has none: small, for a mod of many thousand
// texts.
struct KeyedRow {
    const char* key;
    qint32 keySize;
    qint32 index;

    bool hasUtf8() const { return key != nullptr; }
    QByteArrayView utf8() const { return {key, keySize}; }
    ModTexts::Row row() const { return {ModTexts::Kind::L10n, index}; }
};

// Whether the UTF-8 `one` comes before `other` in the order of their UTF-16 units, which is how
// QString orders them: the order of their bytes, but that the characters from U+E000 to U+FFFF,
// whose UTF-8 begins with 0xEE or 0xEF, come after those from U+10000 on, which UTF-16 writes with
// surrogates (0xD800 to 0xDFFF). The first bytes that differ begin characters, or both lie in
// characters with the same first byte, which are of the same range.
bool utf16Before(QByteArrayView one, QByteArrayView other)
{
    const auto [at, otherAt] = std::mismatch(one.begin(), one.end(), other.begin(), other.end());
    if (otherAt == other.end())
        return false;
    if (at == one.end())
        return true;
    const auto rank = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0xEE || byte == 0xEF ? byte + 0x10 : int(byte);
    };
    return rank(*at) < rank(*otherAt);
}

KeyedRow keyedRow(const ModTexts& texts, int index)
{
    const std::optional<QByteArrayView> key = texts.keyUtf8({ModTexts::Kind::L10n, index});
    return {key ? key->data() : nullptr, key ? qint32(key->size()) : 0, index};
}

// The l10n rows in the order of their keys' UTF-16 units; none when the table holds them in that
// order, as it does a file's that holds them so, which one pass tells.
std::vector<KeyedRow> l10nRowsByKey(const ModTexts& texts)
{
    const auto before = [&](const KeyedRow& one, const KeyedRow& other) {
        if (!one.hasUtf8() || !other.hasUtf8())
            return texts.rowName(one.row()) < texts.rowName(other.row());
        return utf16Before(one.utf8(), other.utf8());
    };
    const int count = int(texts.l10nCount());
    bool inOrder = true;
    for (int index = 1; inOrder && index < count; ++index)
        inOrder = !before(keyedRow(texts, index), keyedRow(texts, index - 1));
    if (inOrder)
        return {};
    std::vector<KeyedRow> rows;
    rows.reserve(size_t(count));
    for (int index = 0; index < count; ++index)
        rows.push_back(keyedRow(texts, index));
    std::sort(rows.begin(), rows.end(), before);
    return rows;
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
    for (const ModTexts::Row& row : texts.fieldRows()) {
        if (row.kind == ModTexts::Kind::StoreItemName)
            storeItems.append(row);
    }

    appendKey(json, l10nKey);
    json.append("{");
    const RowLanguages rowLanguages(texts, languages);
    bool first = true;
    const std::vector<KeyedRow> sorted = l10nRowsByKey(texts);
    for (int index = 0; index < int(texts.l10nCount()); ++index) {
        const KeyedRow keyed = sorted.empty() ? keyedRow(texts, index) : sorted[size_t(index)];
        if (!std::exchange(first, false))
            json.append(",");
        if (keyed.hasUtf8())
            json.appendUtf8String(keyed.utf8(), asUtf8);
        else
            json.appendString(texts.rowName(keyed.row()), asUtf8);
        json.append(":");
        appendL10nRow(json, texts, keyed.row(), languages, rowLanguages);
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
