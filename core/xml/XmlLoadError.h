#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Why a text did not load and where, as the checks of a load report it. Like pugixml's
// xml_parse_result it names no file: whoever opened the file adds its name, once, when the error
// becomes a message.
namespace Xml {

struct TextPosition {
    qsizetype line = 1;
    qsizetype column = 1;
};

struct LoadError {
    enum class Kind {
        // The text is not well-formed XML; `detail` says why, `position` where.
        NotWellFormed,
        // The file is in an encoding the program does not read; `detail` is its name.
        UnsupportedEncoding,
        // The declaration names UTF-16, `detail`, but the file does not begin as UTF-16.
        Utf16InSingleBytes,
    };

    static LoadError notWellFormed(QString reason, TextPosition position)
    {
        return {Kind::NotWellFormed, std::move(reason), position};
    }
    // Not well-formed as bytes that the file's encoding cannot hold, as a file saved in another
    // encoding than it declares has.
    static LoadError notInItsEncoding(QString reason, TextPosition position)
    {
        return {Kind::NotWellFormed, std::move(reason), position, true};
    }
    static LoadError unsupportedEncoding(QString name) { return {Kind::UnsupportedEncoding, std::move(name), {}}; }

    Kind kind = Kind::NotWellFormed;
    QString detail;
    TextPosition position;
    bool wrongEncoding = false;

    // The message the user sees for this error in the file `fileName`.
    QString message(const QString& fileName) const;
};

// What a check of a load gives: its value, or the error that ends the load.
template <typename T> class LoadResult {
public:
    LoadResult(T value) : m_outcome(std::move(value)) {}
    LoadResult(LoadError error) : m_outcome(std::move(error)) {}

    explicit operator bool() const { return std::holds_alternative<T>(m_outcome); }
    T& operator*() { return std::get<T>(m_outcome); }
    const T* operator->() const { return &std::get<T>(m_outcome); }
    const LoadError& error() const { return std::get<LoadError>(m_outcome); }

private:
    std::variant<T, LoadError> m_outcome;
};

// Line and column (both from 1, columns in characters) of `index` in `text`; CR LF, LF and CR
// each end a line.
TextPosition positionAt(QStringView text, qsizetype index);

// The same for a byte offset into UTF-8 text.
TextPosition positionAtUtf8(QByteArrayView utf8, qsizetype offset);

// The line numbers of a text: where each of its lines begins (CR LF, LF and CR each end a line).
class LineIndex {
public:
    LineIndex() = default;
    explicit LineIndex(std::vector<quint32> lineStarts) : m_starts(std::move(lineStarts)) {}

    // The line (from 1) that holds the byte at `offset`.
    qsizetype lineAt(qsizetype offset) const;

    // Line and column of the byte at `offset` in `utf8`, the text whose lines these are; after that
    // text was parsed in place too: the parser's terminators each take the place of one ASCII byte,
    // which leaves the characters before `offset` in its line as many as they were.
    TextPosition positionOf(QByteArrayView utf8, qsizetype offset) const;

    // The starts of the lines that begin after `from` and no later than `to`, in order: the line
    // breaks among the bytes from `from` to before `to` end at the bytes before them.
    std::span<const quint32> startsAfter(qsizetype from, qsizetype to) const;

private:
    // The offset of the first byte of every line but the first, in order. The line after a CR LF
    // begins at its LF, so that a position on that LF is the start of the next line, as the text up
    // to it ends in a line break; from the next byte on, the LF is no column.
    std::vector<quint32> m_starts;
};

// Text from the parsed tree, in UTF-8, as a message quotes it (see MessageText::excerpt()); only the
// beginning of a long text is converted.
QString excerpt(std::string_view utf8);

} // namespace Xml
