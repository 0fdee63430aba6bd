/*
 * Checks how a text is cut into lines, both by content and by offsets. A table of texts with CR,
 * LF and CR LF breaks runs through three routes that must agree: the split of a QString, the spans
 * over its UTF-8 bytes, and the lines held as UTF-8. The other two tests pin U+FEFF at the start
 * of a line and the exact offsets of each span.
 */
#include "base/TextLines.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstTextlines : public QObject {
    Q_OBJECT

private slots:
    void splitLines_data();
    void splitLines();
    void heldLinesKeepAByteOrderMarkThatStartsALine();
    void spansCoverEveryCharacterAndBreak();
};

void TstTextlines::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty text has no lines") << QString() << QStringList();
    QTest::newRow("last line without break") << u"Claas"_s << QStringList{u"Claas"_s};
    QTest::newRow("break after the last line adds no line") << u"Claas\r\n"_s << QStringList{u"Claas"_s};
    QTest::newRow("CR LF, LF and CR alike") << u"a\r\nb\nc\rd"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // CR LF is one break only in that order. Here LF ends "a", CR then ends an empty line, and "b"
    // is the third.
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("CR CR LF is two breaks") << u"a\r\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("empty lines are kept") << u"\r\n\r\na\n\n"_s << QStringList{QString(), QString(), u"a"_s, QString()};
    QTest::newRow("blanks are kept") << u" a \t\n "_s << QStringList{u" a \t"_s, u" "_s};
    QTest::newRow("lone break is one empty line") << u"\r"_s << QStringList{QString()};
    QTest::newRow("lines longer than sixteen characters")
        << u"0123456789abcdefghij\r\n0123456789abcdefg\r0123456789abcdefgh\n"_s
        << QStringList{u"0123456789abcdefghij"_s, u"0123456789abcdefg"_s, u"0123456789abcdefgh"_s};
    QTest::newRow("characters beyond ASCII")
        << u"ä\r\nЛаде\n€\U0001F69C"_s << QStringList{u"ä"_s, u"Ладе"_s, u"€\U0001F69C"_s};
}

void TstTextlines::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TextLines::splitLines(text), lines);

    // The same lines from the text in UTF-8, by byte offsets.
    const QByteArray utf8 = text.toUtf8();
    QStringList fromUtf8;
    // These offsets count bytes: "ä" is one QChar but spans 0 to 2 here, so the slices are cut
    // from utf8, not from text.
    for (const TextLines::LineSpan& line : TextLines::lineSpans(QByteArrayView(utf8)))
        fromUtf8 << QString::fromUtf8(utf8.sliced(line.start, line.end - line.start));
    QCOMPARE(fromUtf8, lines);

    // The same lines held as UTF-8, one by one and joined.
    const TextLines::Utf8Lines held(utf8);
    QCOMPARE(held.toStringList(), lines);
    QCOMPARE(held.joined(u'\n'), lines.join(u'\n'));
}

// U+FEFF is a character like any other inside a text, also where it starts a line.
void TstTextlines::heldLinesKeepAByteOrderMarkThatStartsALine()
{
    // The literal is in two parts because a hex escape takes in every hex digit after it, and b is
    // one.
    const TextLines::Utf8Lines held(QByteArray("\xef\xbb\xbf<a>\r\n\xef\xbb\xbf\xef\xbb\xbf"
                                               "b\n"));
    const QStringList lines{u"\ufeff<a>"_s, u"\ufeff\ufeffb"_s};
    QCOMPARE(held.toStringList(), lines);
    QCOMPARE(held.joined(u'\n'), lines.join(u'\n'));
}

// The settings store rewrites a file in place by these offsets, so they must give back every
// character of the text, breaks included, in order.
void TstTextlines::spansCoverEveryCharacterAndBreak()
{
    const QString text = u"[Config]\r\nLanguage=English\nLastAuthor=\r"_s;
    const std::vector<TextLines::LineSpan> spans = TextLines::lineSpans(text);
    QCOMPARE(spans.size(), 3u);
    QCOMPARE(spans[0].start, 0);
    QCOMPARE(spans[0].end, 8);
    // A span's end stops before the break and next goes past it: eight characters end at 8, and CR
    // LF takes two more.
    QCOMPARE(spans[0].next, 10);
    QCOMPARE(spans[1].start, 10);
    QCOMPARE(spans[1].end, 26);
    QCOMPARE(spans[1].next, 27);
    QCOMPARE(spans[2].start, 27);
    QCOMPARE(spans[2].end, 38);
    QCOMPARE(spans[2].next, 39);
    // The closing CR brings no fourth span, yet the last next reaches the end of the text.
    QCOMPARE(spans[2].next, text.size());
}

QTEST_GUILESS_MAIN(TstTextlines)
#include "tst_textlines.moc"
