#include "engine/FormJson.h"

#include "base/ByteScan.h"
#include "base/Error.h"
#include "base/MessageText.h"
#include "base/Overloaded.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldTable.h"
#include "engine/TextsJson.h"

#include <QJsonArray>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A UTF-16 unit that goes into a JSON string as the one ASCII byte it is: printable ASCII and
// DEL, but not the quote and the backslash.
constexpr bool isPlainAscii(char16_t c)
{
    return char16_t(c - 0x20) < 0x60 && c != u'"' && c != u'\\';
}

// Texts are copied a block of units at a time, up to the first unit that is not plain ASCII.
constexpr qsizetype block = 16;

// Writes the block of units at `from` to `out` as bytes, room for a whole block; gives how many
// units from the start of the block are plain ASCII, and so written as they should be.
qsizetype copyPlainBlock(const char16_t* from, char* out)
{
#if defined(__SSE2__)
    // Narrowed with unsigned saturation, a unit above 0xFF becomes 0xFF and one from 0x8000 on
    // becomes 0. Either fails the test on the bytes, which is one signed comparison (bytes from
    // 0x80 on count as negative) and two equalities.
    const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i notPlain = _mm_or_si128(
        _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    const unsigned mask = unsigned(_mm_movemask_epi8(notPlain));
    return mask == 0 ? block : std::countr_zero(mask);
#else
    qsizetype plain = 0;
    for (; plain < block && isPlainAscii(from[plain]); ++plain)
        out[plain] = char(from[plain]);
    return plain;
#endif
}

char* writeEscape(char* out, char16_t code)
{
    static const char hexDigits[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = hexDigits[(code >> shift) & 0xF];
    return out;
}

// A code point from U+0080 on, which takes two to four bytes.
char* writeUtf8(char* out, char32_t code)
{
    if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (code & 0x3F));
    return out;
}

// The most bytes one character that is not plain ASCII takes: an escape \uXXXX.
constexpr qsizetype longestCharacter = 6;

// Writes an ASCII character that is not plain as QJsonDocument writes it: the short escapes, and
// \u for the other control characters.
char* writeAsciiEscape(char* out, char16_t c)
{
    const auto shortEscape = [out](char letter) {
        out[0] = '\\';
        out[1] = letter;
        return out + 2;
    };
    switch (c) {
    case u'"':
        return shortEscape('"');
    case u'\\':
        return shortEscape('\\');
    case u'\b':
        return shortEscape('b');
    case u'\f':
        return shortEscape('f');
    case u'\n':
        return shortEscape('n');
    case u'\r':
        return shortEscape('r');
    case u'\t':
        return shortEscape('t');
    default:
        return writeEscape(out, c);
    }
}

// Qt's JSON reader drops a U+FEFF that begins a string; as an escape it reads back.
constexpr char16_t byteOrderMark = 0xFEFF;

// Writes the character at `from`, which is not plain ASCII, as QJsonDocument writes it: the short
// escapes, \u for other control characters and for unpaired surrogates, everything else as UTF-8.
// Moves `from` past it, two units for a surrogate pair.
char* writeCharacter(char* out, const char16_t*& from, const char16_t* end)
{
    const char16_t c = *from++;
    if (c < 0x80)
        return writeAsciiEscape(out, c);
    if (QChar::isHighSurrogate(c) && from < end && QChar::isLowSurrogate(*from))
        return writeUtf8(out, QChar::surrogateToUcs4(c, *from++));
    if (QChar::isSurrogate(c) || c == byteOrderMark)
        return writeEscape(out, c);
    return writeUtf8(out, c);
}

// The same for the UTF-8 that XmlText holds, which has no surrogates: its bytes from 0x80 on are
// the UTF-8 QJsonDocument writes, and are copied, but for U+FEFF.
constexpr bool isPlainAscii(char c)
{
    return isPlainAscii(char16_t(static_cast<unsigned char>(c)));
}

qsizetype copyPlainBlock(const char* from, char* out)
{
    std::memcpy(out, from, block);
    const auto notPlain = [](ByteScan::Sixteen sixteen) {
        return (sixteen < 0x20) | (sixteen == '"') | (sixteen == '\\') | (sixteen == 0xEF);
    };
    return ByteScan::firstSet(notPlain(ByteScan::load(from)));
}

constexpr std::string_view byteOrderMarkUtf8 = "\xEF\xBB\xBF";

char* writeCharacter(char* out, const char*& from, const char* end)
{
    const auto c = static_cast<unsigned char>(*from);
    if (c == 0xEF && std::string_view(from, size_t(std::min<qsizetype>(end - from, 3))) == byteOrderMarkUtf8) {
        from += byteOrderMarkUtf8.size();
        return writeEscape(out, byteOrderMark);
    }
    ++from;
    if (c >= 0x80) {
        *out++ = char(c);
        return out;
    }
    return writeAsciiEscape(out, c);
}

// The JSON text as it is written, handed on to `write` a buffer at a time. A field may hold a
// text of many megabytes: it is written a chunk at a time into room made for the chunk at its
// longest, and blocks of plain ASCII are copied whole, rather than appended a character at a time.
class JsonText {
public:
    explicit JsonText(const Writer& writer) : write(writer), buffer(std::make_unique_for_overwrite<char[]>(capacity)) {}
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;

    void append(std::string_view literal)
    {
        char* out = room(qsizetype(literal.size()));
        std::memcpy(out, literal.data(), literal.size());
        used += qsizetype(literal.size());
    }

    // Appends a text as a JSON string, with its quotes.
    void appendString(QStringView text) { appendEscaped(text.utf16(), text.utf16() + text.size()); }
    // The same for a text's UTF-8, with the same result.
    void appendString(const XmlText& text) { appendUtf8String(text.utf8()); }
    void appendUtf8String(QByteArrayView utf8) { appendEscaped(utf8.data(), utf8.data() + utf8.size()); }

    // A list's item as the list keeps it, in UTF-8 where it can.
    void appendItem(const ListField& list, int index)
    {
        if (const std::optional<QByteArrayView> utf8 = list.itemUtf8(index))
            appendUtf8String(*utf8);
        else
            appendString(list.item(index));
    }

    void appendString(const EditField& field)
    {
        if (const XmlText* asRead = field.heldXmlText())
            appendString(*asRead);
        else
            appendString(field.text());
    }

    void flush()
    {
        if (used > 0)
            write(QByteArrayView(buffer.get(), used));
        used = 0;
    }

private:
    // The units from `from` to `end`, UTF-16 or UTF-8, escaped between quotes.
    template <typename Unit> void appendEscaped(const Unit* from, const Unit* const end)
    {
        append("\"");
        while (from < end) {
            const Unit* const chunkEnd = from + std::min<qsizetype>(chunk, end - from);
            char* out = room(longestCharacter * (chunkEnd - from));
            while (from < chunkEnd) {
                if (chunkEnd - from >= block) {
                    const qsizetype plain = copyPlainBlock(from, out);
                    from += plain;
                    out += plain;
                    if (plain == block)
                        continue;
                } else if (isPlainAscii(*from)) {
                    *out++ = char(*from++);
                    continue;
                }
                out = writeCharacter(out, from, end);
            }
            used = out - buffer.get();
        }
        append("\"");
    }

    static constexpr qsizetype chunk = 4096;
    // Sixteen chunks at their longest: pieces of a few hundred kilobytes for the writer.
    static constexpr qsizetype capacity = 16 * longestCharacter * chunk;

    // At least `size` bytes of room in the buffer after what is written, `size` being at most a
    // chunk at its longest; a pointer to the first of them.
    char* room(qsizetype size)
    {
        if (used + size > capacity)
            flush();
        return buffer.get() + used;
    }

    const Writer& write;
    std::unique_ptr<char[]> buffer;
    qsizetype used = 0;
};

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
                           json.appendItem(list, i);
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

void writeJson(const DescriptorFields& fields, const Writer& write, const QJsonObject& more)
{
    JsonText json(write);
    json.append("{\n");
    const std::vector<FieldTable::Field> keyed = keyedFields();
    for (size_t i = 0; i < keyed.size(); ++i) {
        json.append("    \"");
        json.append(keyed[i].jsonKey);
        json.append("\": ");
        appendValue(json, keyed[i], fields);
        json.append(i + 1 < keyed.size() || !more.isEmpty() ? ",\n" : "\n");
    }
    for (auto it = more.begin(); it != more.end(); ++it) {
        json.append("    ");
        const QByteArray member =
            QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        // Handed on whole: the buffer takes short pieces only.
        json.flush();
        write(member);
        json.append(std::next(it) != more.end() ? ",\n" : "\n");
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
