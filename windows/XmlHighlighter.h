#pragma once

#include <QSyntaxHighlighter>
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

protected:
    void highlightBlock(const QString& text) override;

private:
    enum BlockState { OutsideComment = 0, InsideComment = 1 };

    int highlightFrom(const QString& text, int position);
    int highlightComment(const QString& text, int start, int searchFrom);
    int highlightUpTo(const QString& text, int position, QChar closing, const QTextCharFormat& format);

    // False on a line that is not valid UTF-16: it gets no keywords, numbers or web addresses.
    bool m_tokensAllowed = true;
};
