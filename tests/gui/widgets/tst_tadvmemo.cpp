/*
 * Checks TAdvMemo, the read-only text view for XML, from the lines it is given to the pixels it
 * draws. Text goes in through setLines() and is read back through Lines() or from the document,
 * which stays empty while a memo set to fill when shown is hidden. Tests of layout and drawing
 * first wait until the window is exposed, then measure text lines or scan a grabbed image. Some
 * use a memo on its own, others the one inside PreviewEditor.
 */
#include "shell/SkyStyle.h"
#include "tests/support/EditorTypeface.h"
#include "tests/support/PreviewEditor.h"
#include "widgets/TAdvMemo.h"
#include "widgets/XmlHighlighter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

using Preview = PreviewEditor;

} // namespace

class TstTadvmemo : public QObject {
    Q_OBJECT

private slots:
    void linesRoundTrip_data();
    void linesRoundTrip();
    // Uses the same rows as the visible case, so both ways of storing the lines must break and
    // keep them alike.
    void linesGivenWhileHiddenWaitForShowing_data() { linesRoundTrip_data(); }
    void linesGivenWhileHiddenWaitForShowing();
    void textCannotBeChangedButCanBeCopiedAsPlainText();
    void longLinesScrollSideways();
    void fontIsFixedWidthTenPoint();
    void tabsIndentByFourColumns();
    void rightMarginLineStandsAtEightyColumns();
    void selectionIsWhiteOnNavyUnderTheProgramsStyle();
};

void TstTadvmemo::linesRoundTrip_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // A text document holds at least one block, so an empty list reads back as one empty line.
    QTest::newRow("nothing gives one empty line") << QStringList{} << QStringList{""};
    QTest::newRow("one line") << QStringList{"<modDesc/>"} << QStringList{"<modDesc/>"};
    QTest::newRow("empty lines between and at the end")
        << QStringList{"<a>", "", "</a>", ""} << QStringList{"<a>", "", "</a>", ""};
    QTest::newRow("blanks and tabs kept") << QStringList{"  <a>  ", "\t<b/>"} << QStringList{"  <a>  ", "\t<b/>"};
    QTest::newRow("letters beyond ASCII and no-break spaces kept")
        << QStringList{"<author>Jörg\u00a0Müller</author>", "€ 1500"}
        << QStringList{"<author>Jörg\u00a0Müller</author>", "€ 1500"};
    QTest::newRow("a carriage return breaks a line") << QStringList{"a\rb", "c"} << QStringList{"a", "b", "c"};
    // The lines are joined by a break, so a\r followed by b forms a carriage return and line feed
    // pair, which counts as one break. In the next row nothing follows the carriage return, so it
    // opens an empty last line.
    QTest::newRow("a carriage return ending a line and the break after it are one")
        << QStringList{"a\r", "b"} << QStringList{"a", "b"};
    QTest::newRow("a carriage return ending the last line") << QStringList{"a\r"} << QStringList{"a", ""};
    QTest::newRow("a paragraph separator breaks a line") << QStringList{"a\u2029b"} << QStringList{"a", "b"};
}

void TstTadvmemo::linesRoundTrip()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    TAdvMemo memo;
    QCOMPARE(memo.Lines(), QStringList{""});
    // Earlier lines are put in first to show that setLines() replaces the text and does not add to
    // it.
    memo.setLines({"old", "text", "here"});
    memo.setLines(lines);
    QCOMPARE(memo.Lines(), expected);
}

// The preview's editor lays out no text while hidden, and reads back its lines all the same.
void TstTadvmemo::linesGivenWhileHiddenWaitForShowing()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    TAdvMemo memo;
    memo.setFilledWhenShown(true);
    memo.setLines({"old", "text"});
    memo.setLines(lines);
    QCOMPARE(memo.Lines(), expected);
    // Lines() has to answer from the stored lines here, because the document is filled no earlier
    // than on showing.
    QCOMPARE(memo.document()->toPlainText(), QString());

    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // toRawText() separates the blocks with U+2029 and keeps no-break spaces, which toPlainText()
    // would turn into plain blanks and so hide a loss.
    QCOMPARE(memo.document()->toRawText(), expected.join(QChar::ParagraphSeparator));
    QCOMPARE(memo.Lines(), expected);
    memo.setLines({"shown", "now"});
    QCOMPARE(memo.document()->toRawText(), QStringLiteral("shown\u2029now"));
}

void TstTadvmemo::textCannotBeChangedButCanBeCopiedAsPlainText()
{
    Preview preview({"<a>", "  <b c=\"1\"/>", "</a>"});
    preview.memo.resize(400, 200);
    preview.memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview.memo));
    preview.memo.setFocus();

    QTest::keyClicks(&preview.memo, QStringLiteral("xyz"));
    QTest::keyClick(&preview.memo, Qt::Key_Backspace);
    QTest::keyClick(&preview.memo, Qt::Key_Delete);
    QTest::keyClick(&preview.memo, Qt::Key_Return);
    QCOMPARE(preview.memo.Lines(), QStringList({"<a>", "  <b c=\"1\"/>", "</a>"}));

    // Emptied first, so that what is found below can only come from the copy made here.
    QApplication::clipboard()->clear();
    QTest::keyClick(&preview.memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&preview.memo, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    // Qt's text editors normally offer a selection as HTML too; plain text has to be the sole
    // format.
    QCOMPARE(copied->formats(), QStringList{"text/plain"});
    QCOMPARE(copied->text(), QStringLiteral("<a>\n  <b c=\"1\"/>\n</a>"));
}

void TstTadvmemo::longLinesScrollSideways()
{
    Preview preview({QStringLiteral("<description>") + QString(300, u'x') + QStringLiteral("</description>")});
    preview.memo.resize(200, 100);
    preview.memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview.memo));

    // One layout line for the whole block means that the text is not wrapped, so the part beyond
    // 200 pixels has to be reachable by the scroll bar.
    QCOMPARE(preview.line(0).layout()->lineCount(), 1);
    QVERIFY(preview.memo.horizontalScrollBar()->maximum() > 0);
}

// The preview window sets its own sans font, before and after it creates the editor.
void TstTadvmemo::fontIsFixedWidthTenPoint()
{
    // A child widget takes over its parent's font unless it sets its own, and a later change of
    // the parent's font is passed down again. The memo's font must withstand both. pointSizeF()
    // would be -1 for a size given in pixels, so the 10.0 also rules out the window's size.
    QWidget window;
    QFont sans(QStringLiteral("Sans"));
    sans.setPixelSize(11);
    window.setFont(sans);
    const auto* memo = new TAdvMemo(&window);
    sans.setPixelSize(12);
    window.setFont(sans);

    QVERIFY2(asksForEditorTypeface(memo->font()), qPrintable(memo->font().toString()));
    QCOMPARE(memo->font().pointSizeF(), 10.0);
}

void TstTadvmemo::tabsIndentByFourColumns()
{
    Preview preview({"<a>", "\t<b>", "\t\t\t<c/>"});
    preview.memo.resize(600, 200);
    preview.memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview.memo));

    const qreal column = QFontMetricsF(preview.memo.font()).horizontalAdvance(QLatin1Char(' '));
    for (const auto& [line, tabs] : {std::pair{1, 1}, std::pair{2, 3}}) {
        const QTextLine text = preview.line(line).layout()->lineAt(0);
        // The distance from the line's start to the cursor after its leading tabs. Three tabs must
        // end at column 12, which is 96 pixels for blanks 8 pixels wide.
        const qreal x = text.cursorToX(tabs) - text.x();
        QVERIFY2(qAbs(x - 4 * tabs * column) <= 1, qPrintable(QStringLiteral("%1 tabs end at %2, %3 columns at %4")
                                                                  .arg(tabs)
                                                                  .arg(x)
                                                                  .arg(4 * tabs)
                                                                  .arg(4 * tabs * column)));
    }
}

void TstTadvmemo::rightMarginLineStandsAtEightyColumns()
{
    Preview preview({"<a/>"});
    preview.memo.resize(1000, 200);
    preview.memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview.memo));

    const QImage image = preview.memo.viewport()->grab().toImage();
    // The line is the first pixel column from the left with more than three quarters of its height
    // in the margin colour, over 150 of 200 pixels, so single matching pixels do not count.
    // Without such a column the value stays -1 and the check below fails.
    int marginColumn = -1;
    for (int x = 0; x < image.width() && marginColumn < 0; ++x) {
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            grey += QColor(image.pixel(x, y)) == TAdvMemo::rightMarginColour();
        if (grey > image.height() * 3 / 4)
            marginColumn = x;
    }
    // A column is one character cell; 'M' fills it even in a face that is not fixed-width.
    const qreal column = QFontMetricsF(preview.memo.font()).horizontalAdvance(QLatin1Char('M'));
    // Text starts after the document margin, so this is added to the 80 columns: a margin of 4 and
    // a column of 8 pixels give 644.
    const qreal expected = preview.memo.document()->documentMargin() + 80 * column;
    QVERIFY2(qAbs(marginColumn - expected) <= 2,
             qPrintable(QStringLiteral("margin line at %1, 80 columns end at %2").arg(marginColumn).arg(expected)));
}

// The program's style sheet colours the selection of every other edit in its own blue.
void TstTadvmemo::selectionIsWhiteOnNavyUnderTheProgramsStyle()
{
    loadProgramResources();
    QFile sheet(QStringLiteral(":/sky.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    QWidget window;
    window.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    window.resize(400, 200);
    // As a child of the styled window the memo is subject to the sheet too, and its own selection
    // colours have to prevail over it.
    auto* memo = new TAdvMemo(&window);
    memo->setGeometry(0, 0, 400, 200);
    memo->setLines({"<modDesc descVersion=\"22\">", "    <author>Jo</author>", "</modDesc>"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    memo->setFocus();
    memo->selectAll();

    const QImage image = memo->viewport()->grab().toImage();
    int navy = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour(image.pixel(x, y));
            QVERIFY2(colour != QColor(0x2f, 0x86, 0xd0), "the style sheet's selection colour shows");
            // The colours are compared exactly, so blended pixels at the edges of letters count
            // for neither sum.
            navy += colour == QColor(0, 0, 128);
            white += colour == QColor(Qt::white);
        }
    }
    QVERIFY(navy > 500);
    QVERIFY(white > 0);
}

QTEST_MAIN(TstTadvmemo)
#include "tst_tadvmemo.moc"
