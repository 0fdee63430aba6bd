#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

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

    // The document whose lines are coloured, also while colouring on demand (when Qt's own
    // highlighting is detached from it).
    QTextDocument* document() const { return m_document; }

    // Colours lines only when asked to, so that a large text costs only what its view shows: a
    // line not yet asked for is only searched for comments going on past it, and of a long line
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
    enum BlockState { OutsideComment = 0, InsideComment = 1 };

    void documentChanged(int position, int removed, int added);
    bool startsInComment(const QTextBlock& block);

    QPointer<QTextDocument> m_document;
    bool m_onDemand = false;
    // Set while colours are put into a line, whose change is then none of the text's.
    bool m_applying = false;
    // While colouring on demand, the lines above this one know whether a comment goes on past them.
    int m_statesKnownBelow = 0;
    QMetaObject::Connection m_changes;
};
