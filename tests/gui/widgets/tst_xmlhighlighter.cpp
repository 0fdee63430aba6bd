/*
 * Checks which style XmlHighlighter gives to the parts of an XML text, by reading the formats from
 * the layout of the text blocks and comparing them with XmlHighlighter::format(). A first table
 * fixes the look of the named styles; the others rely on those names. Most cases put a few lines
 * into a PreviewEditor and look at one piece. The rest cover what goes beyond a single short line:
 * comments that open or close on another line, very long lines, and colouring on demand, where
 * formats appear as the user scrolls and are therefore waited for.
 */
#include "tests/support/EditorTypeface.h"
#include "tests/support/PreviewEditor.h"
#include "widgets/TAdvMemo.h"
#include "widgets/XmlHighlighter.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>

#include <cstring>

namespace {

using Preview = PreviewEditor;

// The format the highlighter gave the character at `column`; an empty format where it gave none.
QTextCharFormat formatAt(const QTextBlock& block, int column)
{
    // The highlighter's colours are kept as extra ranges in the block's layout and are not part of
    // the document's own character formats, so they have to be read here.
    const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange& range : ranges) {
        // The end is exclusive: a range starting at 2 with length 3 covers columns 2 to 4.
        if (column >= range.start && column < range.start + range.length)
            return range.format;
    }
    return {};
}

} // namespace

class TstXmlhighlighter : public QObject {
    Q_OBJECT

private slots:
    void stylesHaveTheStylersLook_data();
    void stylesHaveTheStylersLook();
    void piecesOfXmlGetTheirStyle_data();
    void piecesOfXmlGetTheirStyle();
    void closingACommentLaterFreesTheLinesAfterIt();
    void longLinesAreColouredToTheirEnd();
    void colouringOnDemandColoursWhatTheEditorShows();
};

void TstXmlhighlighter::stylesHaveTheStylersLook_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<qreal>("pointSize"); // 0: the editor's own size

    const QColor navy(0, 0, 128);
    QTest::newRow("keywords blue, 8 pt") << "keyword" << QColor(Qt::blue) << false << false << false << 8.0;
    QTest::newRow("single quotes blue, 8 pt") << "single quote" << QColor(Qt::blue) << false << false << false << 8.0;
    QTest::newRow("double quotes red bold, 8 pt") << "double quote" << QColor(Qt::red) << true << false << false << 8.0;
    QTest::newRow("delimiters blue, 8 pt") << "delimiter" << QColor(Qt::blue) << false << false << false << 8.0;
    QTest::newRow("comments navy italic") << "comment" << navy << false << true << false << 0.0;
    QTest::newRow("numbers black bold") << "number" << QColor(Qt::black) << true << false << false << 0.0;
    QTest::newRow("web addresses blue underlined") << "url" << QColor(Qt::blue) << false << false << true << 0.0;
}

void TstXmlhighlighter::stylesHaveTheStylersLook()
{
    QFETCH(QString, style);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underlined);
    QFETCH(qreal, pointSize);

    const QTextCharFormat format = XmlHighlighter::format(style);
    QCOMPARE(format.foreground().color(), colour);
    QCOMPARE(format.fontWeight() == QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
    QCOMPARE(format.fontUnderline(), underlined);
    // A size of 0 in the table means that the format must not carry a size at all, so that the
    // editor's own size stays in force. Where a size is given, the typeface has to be set along
    // with it.
    if (pointSize > 0) {
        QCOMPARE(format.fontPointSize(), pointSize);
        QVERIFY2(asksForEditorTypeface(format.font()), qPrintable(format.font().toString()));
    } else {
        QVERIFY(!format.hasProperty(QTextFormat::FontPointSize));
    }
}

void TstXmlhighlighter::piecesOfXmlGetTheirStyle_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("piece"); // its first place in the line
    QTest::addColumn<QString>("style"); // empty: the editor's own

    const QStringList declaration = {R"(<?xml version="1.0" encoding="utf-8" standalone="no" ?>)"};
    QTest::newRow("declaration: opening delimiters") << declaration << 0 << "<?"
                                                     << "delimiter";
    // The blank between the two words belongs to the keyword here, while a blank in element text
    // gets the delimiter style, so the keyword has to win over the single characters in it.
    QTest::newRow("declaration: xml version is one keyword") << declaration << 0 << "xml version"
                                                             << "keyword";
    QTest::newRow("declaration: version value") << declaration << 0 << R"("1.0")"
                                                << "double quote";
    QTest::newRow("declaration: encoding keyword") << declaration << 0 << "encoding"
                                                   << "keyword";
    QTest::newRow("declaration: equals sign") << declaration << 0 << "="
                                              << "delimiter";
    QTest::newRow("declaration: standalone is no keyword") << declaration << 0 << "standalone"
                                                           << "";
    QTest::newRow("declaration: closing delimiters") << declaration << 0 << " ?>"
                                                     << "delimiter";

    const QStringList element = {R"(<modDesc descVersion="22">)"};
    QTest::newRow("element name keeps the editor's style") << element << 0 << "modDesc"
                                                           << "";
    QTest::newRow("attribute name keeps the editor's style") << element << 0 << "descVersion"
                                                             << "";
    // The quotes are part of the piece, and the digits between them must not get the number style
    // they would have in element text.
    QTest::newRow("number in an attribute value is quoted text") << element << 0 << R"("22")"
                                                                 << "double quote";
    QTest::newRow("element closing bracket") << element << 0 << ">"
                                             << "delimiter";

    QTest::newRow("price is a number") << QStringList{"<price>1500</price>"} << 0 << "1500"
                                       << "number";
    QTest::newRow("end tag delimiters") << QStringList{"<price>1500</price>"} << 0 << "</"
                                        << "delimiter";
    QTest::newRow("version with points is one number") << QStringList{"<version>1.0.2</version>"} << 0 << "1.0.2"
                                                       << "number";
    QTest::newRow("digits inside a name are no number") << QStringList{"<l10n>"} << 0 << "l10n"
                                                        << "";
    QTest::newRow("digits ending a name are no number") << QStringList{"<fs15>"} << 0 << "fs15"
                                                        << "";
    // The x makes the last part of 1.2.3x no number, so the number falls back to 1.2 and stops
    // before the second point. The next row checks that .3x then gets no style at all.
    QTest::newRow("number running into a name ends before its last point") << QStringList{"<v>1.2.3x</v>"} << 0 << "1.2"
                                                                           << "number";
    QTest::newRow("rest of a number running into a name") << QStringList{"<v>1.2.3x</v>"} << 0 << ".3x"
                                                          << "";
    // The letter ü does not count as part of a name here, so the digits after it are coloured,
    // unlike those in l10n or fs15.
    QTest::newRow("digits right after a letter beyond ASCII are a number")
        << QStringList{"<v>\u00fc12</v>"} << 0 << "12"
        << "number";
    // U+017F, the long s, folds to a plain s, so this piece equals xml:space once letter case is
    // ignored. Comparing ASCII letters alone would miss it.
    QTest::newRow("keywords in any letter case, as Unicode folds it")
        << QStringList{"<a xml:\u017fpace='x'/>"} << 0 << "xml:\u017fpace"
        << "keyword";
    QTest::newRow("keyword on its own") << QStringList{"<id>3</id>"} << 0 << "id"
                                        << "keyword";
    // A keyword must stand by itself: neither the id at the start of identifier nor the one at the
    // end of modid may be coloured.
    QTest::newRow("keyword starting a longer name is none") << QStringList{"<identifier>"} << 0 << "identifier"
                                                            << "";
    QTest::newRow("keyword ending a longer name is none") << QStringList{"<modid>"} << 0 << "modid"
                                                          << "";
    QTest::newRow("keywords in any letter case") << QStringList{"<!DOCTYPE modDesc>"} << 0 << "!DOCTYPE"
                                                 << "keyword";
    QTest::newRow("cdata opening") << QStringList{"<![CDATA[a < b]]>"} << 0 << "![CDATA["
                                   << "keyword";
    QTest::newRow("cdata closing") << QStringList{"<![CDATA[a < b]]>"} << 0 << "]]"
                                   << "keyword";
    QTest::newRow("single quotes") << QStringList{"<a b='x y'/>"} << 0 << "'x y'"
                                   << "single quote";
    // Once a double quote opens, the characters up to the closing one are a single piece, so the
    // brackets in it, and the apostrophe in the next row, start nothing of their own.
    QTest::newRow("delimiter inside double quotes is quoted text")
        << QStringList{R"(<a b="x<y>z"/>)"} << 0 << R"("x<y>z")"
        << "double quote";
    QTest::newRow("apostrophe inside double quotes is quoted text")
        << QStringList{R"(<a b="it's"/>)"} << 0 << R"("it's")"
        << "double quote";
    QTest::newRow("blank in element text") << QStringList{"<author>Jo Mo</author>"} << 0 << " "
                                           << "delimiter";

    // The comment holds a quoted letter and a number, neither of which may show its own style
    // inside it.
    const QStringList oneLineComment = {R"(<a/><!-- note "q" 12 --><b/>)"};
    QTest::newRow("comment on one line, quotes and numbers in it") << oneLineComment << 0 << R"(<!-- note "q" 12 -->)"
                                                                   << "comment";
    QTest::newRow("name after a comment on the same line") << oneLineComment << 0 << "b"
                                                           << "";
    QTest::newRow("delimiter after a comment on the same line") << oneLineComment << 0 << "/>"
                                                                << "delimiter";

    const QStringList twoLineComment = {"<a>", "<!-- first", "second -->  <b>", "<c>"};
    QTest::newRow("comment opened on a line") << twoLineComment << 1 << "<!-- first"
                                              << "comment";
    QTest::newRow("comment goes on into the next line") << twoLineComment << 2 << "second -->"
                                                        << "comment";
    QTest::newRow("after the comment's end on its last line") << twoLineComment << 2 << "<"
                                                              << "delimiter";
    QTest::newRow("line after the comment") << twoLineComment << 3 << "<"
                                            << "delimiter";
    QTest::newRow("unclosed comment runs to the end") << QStringList{"<!--", "<x>", "<y>"} << 2 << "<y>"
                                                      << "comment";

    // The comment takes in the end tag as well, since it runs to the end of the line and not to
    // the next bracket.
    QTest::newRow("double slash starts a comment to the line's end")
        << QStringList{R"(<a>x // rest "q"</a>)"} << 0 << R"(// rest "q"</a>)"
        << "comment";
    // The address contains a double slash itself, so it has to be recognised before the rule for
    // line comments can apply. It ends at the bracket of the next tag.
    QTest::newRow("web address is underlined, not a comment")
        << QStringList{"<url>http://www.farming-mods.de/mod?id=3</url>"} << 0 << "http://www.farming-mods.de/mod?id=3"
        << "url";
    QTest::newRow("web address ends at the next tag")
        << QStringList{"<url>http://www.farming-mods.de/mod?id=3</url>"} << 0 << "</"
        << "delimiter";
}

void TstXmlhighlighter::piecesOfXmlGetTheirStyle()
{
    QFETCH(QStringList, lines);
    QFETCH(int, line);
    QFETCH(QString, piece);
    QFETCH(QString, style);

    const Preview preview(lines);
    const QTextBlock block = preview.line(line);
    const int start = int(block.text().indexOf(piece));
    QVERIFY(start >= 0);
    const QTextCharFormat expected = XmlHighlighter::format(style);
    // Checks each column of the piece, so a piece that is coloured in part or split between two
    // styles fails.
    for (int column = start; column < start + piece.size(); ++column) {
        QVERIFY2(formatAt(block, column) == expected,
                 qPrintable(QStringLiteral("column %1 ('%2') of \"%3\" is not %4")
                                .arg(column)
                                .arg(block.text().at(column))
                                .arg(block.text())
                                .arg(style.isEmpty() ? QStringLiteral("unstyled") : style)));
    }
}

void TstXmlhighlighter::closingACommentLaterFreesTheLinesAfterIt()
{
    Preview preview({"<!-- open", "<b>", "<c>"});
    QCOMPARE(formatAt(preview.line(2), 1), XmlHighlighter::format(QStringLiteral("comment")));

    QTextCursor cursor(preview.line(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" -->"));
    QCOMPARE(formatAt(preview.line(1), 0), XmlHighlighter::format(QStringLiteral("delimiter")));
    QCOMPARE(formatAt(preview.line(2), 1), QTextCharFormat());

    // Taking away the last > leaves the line ending in two hyphens, which do not close the
    // comment, so the lines below must turn back into comment text.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.deletePreviousChar();
    QCOMPARE(formatAt(preview.line(2), 1), XmlHighlighter::format(QStringLiteral("comment")));
}

// Every piece of a long line gets the style it has on a short one, to the line's last character,
// and a comment opened at the end of a long line goes on into the next.
void TstXmlhighlighter::longLinesAreColouredToTheirEnd()
{
    const QString unit = QStringLiteral(R"(<a b="x" c='y'>1.5 id http://a.de/b</a> )");
    const QString tail = QStringLiteral(R"(<price>25</price> encoding <!-- open)");
    const int repeats = 20000;
    // The unit is 40 characters long, so 20000 repeats make a line of more than 800000 characters.
    const Preview preview({unit.repeated(repeats) + tail, "<still> in the comment -->"});
    const QTextBlock block = preview.line(0);

    const struct {
        const char* piece;
        const char* style;
    } pieces[] = {{R"("x")", "double quote"}, {"'y'", "single quote"},  {"1.5", "number"}, {"id", "keyword"},
                  {"http://a.de/b", "url"},   {"</", "delimiter"},      {"a", ""},         {"25", "number"},
                  {"encoding", "keyword"},    {"<!-- open", "comment"}, {"price", ""}};
    const int lastUnit = int(unit.size()) * (repeats - 1);
    for (const auto& [piece, style] : pieces) {
        // The search starts once at the line's beginning and once at 40 * 19999 = 799960, where
        // the last unit begins. Pieces found in the tail alone, such as 25, give the same place
        // both times.
        for (const int from : {0, lastUnit}) {
            const int start = int(block.text().indexOf(QLatin1String(piece), from));
            QVERIFY(start >= 0);
            // The first and the last character stand for the whole piece, with the last at start +
            // length - 1.
            for (const int column : {start, start + int(std::strlen(piece)) - 1})
                QVERIFY2(formatAt(block, column) == XmlHighlighter::format(QLatin1String(style)),
                         qPrintable(QStringLiteral("'%1' at column %2 is not %3").arg(piece).arg(column).arg(style)));
        }
    }
    QCOMPARE(formatAt(preview.line(1), 3), XmlHighlighter::format(QStringLiteral("comment")));
}

// The preview colours only the lines and columns in view; whatever is scrolled into view gets the
// colours it would have had from the start, a comment opened far above included.
void TstXmlhighlighter::colouringOnDemandColoursWhatTheEditorShows()
{
    QStringList lines = {"<!-- open"};
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("<a>%1</a>").arg(i);
    lines << "--> <b/>";
    const QString unit = QStringLiteral("<c d=\"1\"/> ");
    lines << unit.repeated(10000) + QStringLiteral("<end/>");
    Preview preview;
    preview.memo.colourOnDemand(&preview.highlighter);
    preview.memo.setLines(lines);
    preview.memo.resize(400, 200);
    preview.memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview.memo));
    const QTextCharFormat comment = XmlHighlighter::format(QStringLiteral("comment"));
    const QTextCharFormat delimiter = XmlHighlighter::format(QStringLiteral("delimiter"));
    const QTextCharFormat doubleQuote = XmlHighlighter::format(QStringLiteral("double quote"));
    // Colouring may come some time after the window is exposed, so QTRY_COMPARE keeps the event
    // loop running and repeats the check until it holds or the time is up.
    QTRY_COMPARE(formatAt(preview.line(1), 0), comment);
    // This line is inside the comment, so its empty format shows that it has not been coloured yet
    // and not that it has no style.
    QCOMPARE(formatAt(preview.line(2000), 0), QTextCharFormat()); // not yet in view

    preview.memo.verticalScrollBar()->setValue(preview.memo.verticalScrollBar()->maximum());
    const QTextBlock last = preview.line(int(lines.size()) - 1);
    // Column 5 of a unit is the opening quote of its attribute value. Once it is coloured, the
    // line above can be compared directly.
    QTRY_COMPARE(formatAt(last, 5), doubleQuote);
    // The closing --> gets the comment style although the comment was opened 3001 lines further up
    // and most lines between were not shown. The state has to be worked out across them.
    QCOMPARE(formatAt(preview.line(int(lines.size()) - 2), 0), comment);
    QCOMPARE(formatAt(preview.line(int(lines.size()) - 2), 4), delimiter);
    // length() counts the block's separator too, so the last character is at length() - 2 and the
    // slash of the last tag at length() - 3.
    QCOMPARE(formatAt(last, last.length() - 3), QTextCharFormat()); // far to the right

    preview.memo.horizontalScrollBar()->setValue(preview.memo.horizontalScrollBar()->maximum());
    QTRY_COMPARE(formatAt(last, last.length() - 3), delimiter);
    QCOMPARE(formatAt(last, last.length() - 6), QTextCharFormat()); // the "end" of "<end/>"
    // The last tag takes 6 characters and the blank before it one, so length() - 12 falls on the 1
    // within the quotes of the last unit.
    QCOMPARE(formatAt(last, last.length() - 12), doubleQuote);

    // A change of the text colours the changed line afresh.
    QTextCursor(last).insertText(QStringLiteral("<!--"));
    // The cursor made from the block stands at its start, so the new comment covers the whole
    // line. length() is read again on each try and still points at the slash, which must now lose
    // its delimiter style.
    QTRY_COMPARE(formatAt(last, last.length() - 3), comment);
}

QTEST_MAIN(TstXmlhighlighter)
#include "tst_xmlhighlighter.moc"
