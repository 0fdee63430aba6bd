#include "base/CommaText.h"

namespace CommaText {

namespace {

constexpr QChar quote = u'"';
constexpr QChar comma = u',';

// Walks the text as the string list's comma-text setter does. A NUL ends the text, so the cursor
// reads it as the end.
class Cursor {
public:
    explicit Cursor(const QString& text) : m_text(text), m_end(text.indexOf(QChar(u'\0')))
    {
        if (m_end < 0)
            m_end = text.size();
    }

    bool atEnd() const { return m_pos >= m_end; }
    QChar current() const { return atEnd() ? QChar(u'\0') : m_text.at(m_pos); }
    bool nextIsEnd() const { return m_pos + 1 >= m_end; }
    void advance() { ++m_pos; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(current()))
            advance();
    }

    // From the opening quote to the next lone quote, a doubled quote standing for one. Without a
    // closing quote the item takes the rest of the text.
    QString takeQuoted()
    {
        QString item;
        advance();
        while (!atEnd()) {
            const QChar c = current();
            advance();
            if (c != quote) {
                item.append(c);
            } else if (current() == quote) {
                item.append(quote);
                advance();
            } else {
                break;
            }
        }
        return item;
    }

    QString takePlain()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && !isBlank(current()) && current() != comma)
            advance();
        return m_text.mid(start, m_pos - start);
    }

private:
    static bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

    const QString& m_text;
    qsizetype m_end;
    qsizetype m_pos = 0;
};

} // namespace

QStringList split(const QString& text)
{
    QStringList items;
    Cursor cursor(text);
    cursor.skipBlanks();
    while (!cursor.atEnd()) {
        items.append(cursor.current() == quote ? cursor.takeQuoted() : cursor.takePlain());
        cursor.skipBlanks();
        if (cursor.current() == comma) {
            // Only a comma that is the very last character adds the empty item; "a, " gives [a].
            if (cursor.nextIsEnd())
                items.append(QString());
            cursor.advance();
            cursor.skipBlanks();
        }
    }
    return items;
}

} // namespace CommaText
