#pragma once

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

// Colours XML in the preview editor: comments "<!-- … -->" navy italic (across lines), and so is
// the rest of a line after "//"; text in double quotes red bold, text in single quotes blue, the
// delimiters space = < ? / > # blue, the XML keywords ("encoding", "xml version", "!doctype", …)
// blue, numbers black bold, web addresses blue underlined; the rest keeps the editor's black.
// The quotes, delimiters and keywords are set in the fixed-width font at 8 pt, the rest in the
// editor's own font.
//
// A line is read from left to right, and whatever starts first holds until it ends: a "<" inside
// quotes is part of the quoted text, a quote inside a comment part of the comment.
class XmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit XmlHighlighter(QTextDocument* document);

    // The format the highlighter gives the named style: "comment", "double quote", "single quote",
    // "delimiter", "keyword", "number", "url"; an empty format for any other name.
    static QTextCharFormat format(const QString& style);

    // The keywords, in lower case; they are found whatever their letter case.
    static const QStringList& keywords();

    // Colours lines only when asked to, so that a large text costs only what its view shows: a
    // line not yet asked for is only read for whether a comment goes on past it, and of a long line
    // only the columns asked for and a good stretch around them are coloured. Off by default: then
    // every line is coloured whole as soon as it changes.
    void setColouringOnDemand(bool onDemand);
    bool isColouringOnDemand() const { return m_onDemand; }

    // Makes sure that the columns [from, to) of `block` are coloured; with colouring on demand
    // off, they always are.
    void colourColumns(const QTextBlock& block, int from, int to);

    // A line up to this long is coloured whole when any of it is asked for; of a longer one, this
    // many columns on either side of those asked for.
    static constexpr int wholeLineLength = 16384;
    static constexpr int columnsAround = 4096;

protected:
    void highlightBlock(const QString& text) override;

private:
    // The block state: whether a comment goes on past the line, and whether the line still lacks
    // some of its colours.
    enum BlockState { OutsideComment = 0, InsideComment = 1, NotColouredWhole = 2 };

    struct ColumnRange {
        int from = 0;
        int to = 0;
        bool covers(int columnFrom, int columnTo) const { return from <= columnFrom && columnTo <= to; }
    };
    ColumnRange columnsToColour() const;
    void markFormat(int start, int count, const QTextCharFormat& format);

    int highlightFrom(const QString& text, int position);
    int highlightComment(const QString& text, int start, int searchFrom);
    int highlightUpTo(const QString& text, int position, QChar closing, const QTextCharFormat& format);

    // False on a line that is not valid UTF-16: it gets no keywords, numbers or web addresses.
    bool m_tokensAllowed = true;

    bool m_onDemand = false;
    // The line colourColumns() asked for, and its columns.
    QTextBlock m_requestedBlock;
    ColumnRange m_requestedColumns;
    // The columns of the line being read that receive their formats.
    ColumnRange m_colouring;
};
