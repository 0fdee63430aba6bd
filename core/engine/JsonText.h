#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <functional>
#include <memory>
#include <string_view>

class EditField;

// A JSON text as it is written, handed on to a writer a buffer at a time, for the form as JSON
// (FormJson) and the mod's texts beside it (TextsJson). Its strings are escaped as QJsonDocument
// escapes them. A text may be of many megabytes: it is written a chunk at a time into room made
// for the chunk at its longest, and blocks of plain ASCII are copied whole, rather than appended a
// character at a time; a text held as UTF-8 is written from its UTF-8, never made a QString.
class JsonText {
public:
    // Receives the JSON text a piece at a time, in order.
    using Writer = std::function<void(QByteArrayView)>;

    // How a string writes U+FEFF. Qt's JSON reader drops one that begins a string, and reads it
    // back as the escape \ufeff, which the form's fields write; the mod's texts keep it as
    // QJsonDocument writes it, in UTF-8.
    enum class ByteOrderMark { Escaped, AsUtf8 };

    explicit JsonText(const Writer& writer);
    ~JsonText();
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;

    // Appends JSON text as it stands.
    void append(std::string_view literal);

    // Appends a text as a JSON string, with its quotes.
    void appendString(QStringView text, ByteOrderMark byteOrderMark = ByteOrderMark::Escaped);
    // The same for a text's UTF-8, with the same result.
    void appendUtf8String(QByteArrayView utf8, ByteOrderMark byteOrderMark = ByteOrderMark::Escaped);
    // A field's text, from its UTF-8 while it holds the text as read.
    void appendString(const EditField& field, ByteOrderMark byteOrderMark = ByteOrderMark::Escaped);

    // Hands what is written so far on to the writer.
    void flush();

private:
    template <typename Unit> void appendEscaped(const Unit* from, const Unit* end, ByteOrderMark byteOrderMark);
    char* room(qsizetype size);

    const Writer& write;
    std::unique_ptr<char[]> buffer;
    qsizetype used = 0;
};
