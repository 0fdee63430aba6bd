/*
 * Tests how XmlDocument loads, changes and writes XML. A load decodes the bytes, parses them and
 * then checks the tree, and the refusal tables fix the German message with its line and column for
 * faults found along that path. Other tests read values back from nodes, change the tree through
 * XmlNode and compare the written lines, often after loading them a second time. Many inputs are
 * repeated with growing lengths, because decoding, searching and escaping work on blocks of bytes
 * and a fault has to be found on both sides of a block boundary.
 */
#include "xml/XmlDocument.h"

#include "base/Error.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Handed in with bytes that come from memory. It returns in messages and as fileName(), and
// notWellFormed() spells the same name out, so the two have to change together.
const QString sourceName = u"t.xml"_s;

// The message names how to mend the file by hand: bytes in another encoding than the file declares
// call for saving it again in its own, anything else for correcting the place.
QString notWellFormed(const QString& reasonAndPosition)
{
    // Expects the reason with its position and puts the file name before it and the advice after
    // it. The advice is chosen by searching the reason for two German phrases: a byte 0xE4 that is
    // invalid in UTF-8, or one that does not belong to US-ASCII, leads to saving the file again. A
    // lone UTF-16 surrogate or a file ending in half a character matches neither phrase and gets
    // the advice to correct the place. If an encoding message is reworded, the phrases here have
    // to follow.
    const bool wrongEncoding = reasonAndPosition.contains(u"ist in der Kodierung UTF-8 ungültig"_s) ||
                               reasonAndPosition.contains(u"gehört nicht zur Kodierung"_s);
    return u"Die Datei t.xml ist kein wohlgeformtes XML: "_s + reasonAndPosition + u". "_s +
           (wrongEncoding ? u"Speichern Sie die Datei in einem Texteditor in der Kodierung, die ihre "
                            u"XML-Deklaration nennt (meist UTF-8), und öffnen Sie sie dann erneut."_s
                          : u"Berichtigen Sie die Stelle in einem Texteditor und öffnen Sie die Datei dann erneut."_s);
}

// Works on UTF-16 code units, not on characters: a character beyond the BMP goes out as its two
// surrogates, and a lone surrogate is written as it stands, which the row for an unpaired
// surrogate relies on. The less-than sign U+003C becomes the bytes 3C 00 in little endian and 00
// 3C in big endian.
QByteArray utf16(const QString& text, bool bigEndian, bool withMark)
{
    QByteArray bytes;
    if (withMark)
        bytes += bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // The pointer and length form keeps a zero byte, which is one of the two bytes of each
        // ASCII character here; a plain C string would end at it.
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Returns the message of the Error, or an empty string when the load succeeds, so a row that
// expects a message also fails if its input is accepted. The document belongs to the caller, who
// can examine its state after the failure. Exceptions of another type are not caught.
QString errorOfLoading(XmlDocument& document, const QByteArray& bytes)
{
    try {
        document.loadFromBytes(bytes, sourceName);
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

// Meant for input that has to load: an Error is not caught here and leaves the calling test. The
// reference returned is the caller's own document, so a test can go on to DocumentElement() in the
// same expression while the document stays alive under its name.
XmlDocument& loaded(XmlDocument& document, const QByteArray& bytes)
{
    document.loadFromBytes(bytes, sourceName);
    return document;
}

// The lines after the declaration.
QStringList bodyLines(const XmlDocument& document)
{
    // A declaration is written even for a file that has none, so the first line can be dropped
    // without looking at it. For a document that holds nothing the result is an empty list.
    return document.XML().toStringList().mid(1);
}

// What a saved file holds: the lines joined by CR LF, each without the blanks at its end.
QByteArray savedText(const QStringList& lines)
{
    // Imitates what saving does to the lines, so that a round trip shows which blanks survive it.
    // Only blanks and tabs are cut, a line made of them becomes empty, and no line break follows
    // the last line. A blank written as a character reference does not end in a blank and stays.
    QStringList trimmed;
    for (QString line : lines) {
        while (line.endsWith(u' ') || line.endsWith(u'\t'))
            line.chop(1);
        trimmed << line;
    }
    return trimmed.join(u"\r\n"_s).toUtf8();
}

// The values of every text node, in document order.
QStringList textsOf(XmlNode node)
{
    // Goes down into each child before moving on to the next sibling. A CDATA section is not
    // counted as a text, as the row with a text after one shows. The recursion is as deep as the
    // tree, which suits the shallow inputs it is used with but not the 200000 levels of the
    // nesting test.
    QStringList texts;
    for (XmlNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeName() == u"#text"_s)
            texts << child.text();
        texts << textsOf(child);
    }
    return texts;
}

// The folder comes from a macro that the build has to define as a string literal, since
// QStringLiteral() accepts nothing else.
QString samplesFolder()
{
    return QStringLiteral(FURROWQUILL_TEST_DATA) + u"/samples"_s;
}

} // namespace

// Qt Test calls the private slots as tests and runs a slot once per row of the slot with the same
// name and the ending _data. Each test makes its own XmlDocument, so no order between the tests
// matters. A new data slot has to keep this naming, or it is run as a test of its own.
class TstXmldocument : public QObject {
    Q_OBJECT

private slots:
    void refusesWhatIsNotWellFormed_data();
    void refusesWhatIsNotWellFormed();
    void refusesBrokenEncodings_data();
    void refusesBrokenEncodings();
    void decodesEveryEncoding_data();
    void decodesEveryEncoding();
    void decodesReferencesAndKeepsCdata_data();
    void decodesReferencesAndKeepsCdata();
    void textLineBreaksBecomeLfWhereverTheTextStands_data();
    void textLineBreaksBecomeLfWhereverTheTextStands();
    void attributeValuesAreNormalised();
    void commentLineBreaksBecomeLf();
    void dtdIsKeptButNeverExpanded();
    void failedLoadEmptiesTheDocument();
    void loadFromFileRefuses_data();
    void loadFromFileRefuses();
    void loadFromFileSetsFileName();
    void deepNestingLoadsWritesAndClears();
    void samplesLoad_data();
    void samplesLoad();
    void declarationLine_data();
    void declarationLine();
    void addChildLaysOutTheTree();
    void nodesOutsideTheDocumentElementKeepTheirOrder();
    void textIsEscapedAndReadsBack_data();
    void textIsEscapedAndReadsBack();
    void escapingFindsWhatItChangesWhereverItFalls();
    void keptPartsReadAsCopiesOfThem_data();
    void keptPartsReadAsCopiesOfThem();
    void textOfElement_data();
    void textOfElement();
    void aTextTakenOutlivesItsDocument_data();
    void aTextTakenGoesBackWhereverTheTreeChanged_data();
    void aTextTakenGoesBackWhereverTheTreeChanged();
    void aTextTakenOutlivesItsDocument();
    void textKnowsWhenItsLinesAreTheSavedForm_data();
    void textKnowsWhenItsLinesAreTheSavedForm();
    void setTextReplacesChildren();
    void setTextHoldsEveryCharacterXmlCarries();
    void setTextEncodesEveryCharacterWhereverItFalls();
    void setTextRefusesWhatXmlCannotCarryWhereverItFalls();
    void refusesWhatXmlCannotCarry_data();
    void refusesWhatXmlCannotCarry();
    void leadingFeffIsKept_data();
    void leadingFeffIsKept();
    void namesAndValuesWithLeadingFeff();
    void attributesKeepTheirOrder();
    void settingAValueLeavesTheLoadedBytes();
    void findNodeAndIndexOfLookAtElementsOnly();
};

void TstXmldocument::refusesWhatIsNotWellFormed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    const QString noElement = u"die Datei enthält kein Element"_s;
    QTest::newRow("0-byte file") << QByteArray() << notWellFormed(noElement + u" (Zeile 1, Spalte 1)"_s);
    QTest::newRow("only a UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << notWellFormed(noElement + u" (Zeile 1, Spalte 1)"_s);
    QTest::newRow("only white space") << QByteArray(" \r\n\t") << notWellFormed(noElement + u" (Zeile 2, Spalte 2)"_s);
    QTest::newRow("only a comment") << QByteArray("<!-- x -->")
                                    << notWellFormed(noElement + u" (Zeile 1, Spalte 11)"_s);
    QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\"?>\n")
                                        << notWellFormed(noElement + u" (Zeile 2, Spalte 1)"_s);

    QTest::newRow("truncated in a start tag")
        << QByteArray("<a>\n<b x=\"1") << notWellFormed(u"ein fehlerhaftes Attribut (Zeile 2, Spalte 7)"_s);
    QTest::newRow("truncated in a comment")
        << QByteArray("<a><!-- x")
        << notWellFormed(u"ein fehlerhafter oder nicht beendeter Kommentar (Zeile 1, Spalte 8)"_s);
    QTest::newRow("truncated in a CDATA section")
        << QByteArray("<a><![CDATA[x")
        << notWellFormed(u"ein fehlerhafter oder nicht beendeter CDATA-Abschnitt (Zeile 1, Spalte 13)"_s);
    QTest::newRow("truncated in a DOCTYPE")
        << QByteArray("<!DOCTYPE a [") << notWellFormed(u"eine fehlerhafte DOCTYPE-Deklaration (Zeile 1, Spalte 13)"_s);
    // Values are checked as the file spells them, before their line breaks are normalised; a
    // section still open at the end is shown where its content begins.
    QTest::newRow("truncated in a comment with a line break")
        << QByteArray("<a><!-- x\r\ny")
        << notWellFormed(u"ein fehlerhafter oder nicht beendeter Kommentar (Zeile 1, Spalte 8)"_s);
    // Nothing follows the four characters of the comment's start, so there is no content to point
    // at. The position is the last character of the input, column 7, where the rows with content
    // point at column 8.
    QTest::newRow("truncated right after a comment's start")
        << QByteArray("<a><!--")
        << notWellFormed(u"ein fehlerhafter oder nicht beendeter Kommentar (Zeile 1, Spalte 7)"_s);
    QTest::newRow("truncated in a CDATA section with a line break")
        << QByteArray("<a><![CDATA[x\r\ny")
        << notWellFormed(u"ein fehlerhafter oder nicht beendeter CDATA-Abschnitt (Zeile 1, Spalte 13)"_s);
    QTest::newRow("truncated after a CR LF in a start tag")
        << QByteArray("<a\r\n") << notWellFormed(u"ein fehlerhaftes Start-Tag (Zeile 2, Spalte 1)"_s);
    // The input has 10 characters and the fault is shown one past them, at column 11. The nesting
    // test relies on the same rule when it expects the size of its input plus one.
    QTest::newRow("element never closed")
        << QByteArray("<a><b></b>")
        << notWellFormed(u"die Datei endet, bevor alle Elemente geschlossen sind (Zeile 1, Spalte 11)"_s);
    QTest::newRow("mismatched end tag")
        << QByteArray("<a>\n</b>")
        << notWellFormed(u"ein End-Tag, das nicht zum offenen Element passt (Zeile 2, Spalte 3)"_s);
    QTest::newRow("stray end tag after the document element")
        << QByteArray("<a/></a>")
        << notWellFormed(u"ein End-Tag, das nicht zum offenen Element passt (Zeile 1, Spalte 7)"_s);

    QTest::newRow("two document elements")
        << QByteArray("<a/>\n<b/>")
        << notWellFormed(u"ein zweites Element \"b\" außerhalb des Dokumentelements (Zeile 2, Spalte 1)"_s);
    QTest::newRow("text before the document element")
        << QByteArray("x<a/>") << notWellFormed(u"Text vor dem Dokumentelement (Zeile 1, Spalte 1)"_s);
    QTest::newRow("text after the document element")
        << QByteArray("<a/>junk") << notWellFormed(u"Text nach dem Dokumentelement (Zeile 1, Spalte 5)"_s);
    // A text of a single character after the document element is a case of its own, so that a
    // check which needs two characters to notice a text would fail here.
    QTest::newRow("one character after the document element")
        << QByteArray("<a/>j") << notWellFormed(u"Text nach dem Dokumentelement (Zeile 1, Spalte 5)"_s);
    QTest::newRow("CDATA after the document element")
        << QByteArray("<a/><![CDATA[x]]>") << notWellFormed(u"Text nach dem Dokumentelement (Zeile 1, Spalte 5)"_s);
    QTest::newRow("declaration after a comment")
        << QByteArray("<!--c--><?xml version=\"1.0\"?><a/>")
        << notWellFormed(u"die XML-Deklaration steht nicht ganz am Anfang der Datei (Zeile 1, Spalte 9)"_s);
    QTest::newRow("declaration after white space")
        << QByteArray(" <?xml version=\"1.0\"?><a/>")
        << notWellFormed(u"die XML-Deklaration steht nicht ganz am Anfang der Datei (Zeile 1, Spalte 2)"_s);
    QTest::newRow("declaration in capitals")
        << QByteArray("<?XML version=\"1.0\"?><a/>")
        << notWellFormed(u"die XML-Deklaration muss mit \"<?xml\" in Kleinbuchstaben beginnen (Zeile 1, Spalte 1)"_s);
    QTest::newRow("declaration without version")
        << QByteArray("<?xml encoding=\"utf-8\"?><a/>")
        << notWellFormed(u"die XML-Deklaration nennt keine Version 1.x (Zeile 1, Spalte 1)"_s);
    QTest::newRow("declaration with standalone before encoding")
        << QByteArray("<?xml version=\"1.0\" standalone=\"no\" encoding=\"utf-8\"?><a/>")
        << notWellFormed(u"die XML-Deklaration hat \"version\", \"encoding\" und \"standalone\" nicht in dieser "
                         "Reihenfolge oder eine andere Angabe (\"encoding\") (Zeile 1, Spalte 1)"_s);
    QTest::newRow("declaration with standalone maybe")
        << QByteArray("<?xml version=\"1.0\" standalone=\"maybe\"?><a/>")
        << notWellFormed(u"\"standalone\" in der XML-Deklaration ist weder \"yes\" noch \"no\" (Zeile 1, Spalte 1)"_s);
    QTest::newRow("declaration inside the document element")
        << QByteArray("<a><?xml version=\"1.0\"?></a>")
        << notWellFormed(u"eine fehlerhafte Verarbeitungsanweisung oder XML-Deklaration (Zeile 1, Spalte 9)"_s);
    QTest::newRow("two DOCTYPEs") << QByteArray("<!DOCTYPE a>\n<!DOCTYPE a><a/>")
                                  << notWellFormed(u"eine zweite DOCTYPE-Deklaration (Zeile 2, Spalte 11)"_s);
    QTest::newRow("DOCTYPE after the document element")
        << QByteArray("<a/><!DOCTYPE a>")
        << notWellFormed(u"eine DOCTYPE-Deklaration nach dem Dokumentelement (Zeile 1, Spalte 15)"_s);

    QTest::newRow("duplicate attribute")
        << QByteArray("<a x=\"1\"\n y='2' x=\"3\"/>")
        << notWellFormed(u"das Attribut \"x\" steht zweimal im Element \"a\" (Zeile 2, Spalte 8)"_s);
    // The column follows from the generated text: 2 characters for the start of the tag, 10
    // attributes of 6 characters and 30 of 7 make 272. The blank before the repeated name is
    // column 273, the name itself 274. The 40 attributes test the search for duplicates with many
    // names, next to the short rows with two.
    QTest::newRow("duplicate attribute among many") << [] {
        QByteArray input = "<a";
        for (int i = 0; i < 40; ++i)
            input += " a" + QByteArray::number(i) + "=''";
        return input + " a39='x'/>";
    }() << notWellFormed(u"das Attribut \"a39\" steht zweimal im Element \"a\" (Zeile 1, Spalte 274)"_s);
    QTest::newRow("first repeated name in document order")
        << QByteArray("<a z='' y='' z='' y=''/>")
        << notWellFormed(u"das Attribut \"z\" steht zweimal im Element \"a\" (Zeile 1, Spalte 14)"_s);
    // Two names are repeated, and the one whose second occurrence comes first in the file has to
    // be named. The attributes before it take 2 + 60 + 70 = 132 characters, so after a blank b3
    // stands at column 134, ahead of the second c.
    QTest::newRow("first repeated name in document order among many") << [] {
        QByteArray input = "<a";
        for (int i = 0; i < 20; ++i)
            input += " b" + QByteArray::number(i) + "=''";
        return input + " b3='' c='' c=''/>";
    }() << notWellFormed(u"das Attribut \"b3\" steht zweimal im Element \"a\" (Zeile 1, Spalte 134)"_s);
    QTest::newRow("fault after umlauts and a line break in the text before it")
        << QByteArray("<a>\r\nGr\xC3\xB6\xC3\x9F"
                      "er <c x='1' x='2'/></a>")
        << notWellFormed(u"das Attribut \"x\" steht zweimal im Element \"c\" (Zeile 2, Spalte 17)"_s);
    QTest::newRow("less-than in an attribute value")
        << QByteArray("<a x='1<2'/>") << notWellFormed(u"ein \"<\" im Wert des Attributs \"x\" (Zeile 1, Spalte 8)"_s);
    QTest::newRow("]]> in text") << QByteArray("<a>\r\nb]]>c</a>")
                                 << notWellFormed(u"\"]]>\" im Text (Zeile 2, Spalte 2)"_s);
    QTest::newRow("double hyphen in a comment") << QByteArray("<a><!-- a\r\nb -- c --></a>")
                                                << notWellFormed(u"\"--\" in einem Kommentar (Zeile 2, Spalte 3)"_s);
    QTest::newRow("comment ending in a hyphen")
        << QByteArray("<a><!-- a ---></a>")
        << notWellFormed(u"ein Kommentar, der mit \"-\" endet (Zeile 1, Spalte 11)"_s);
    // The parser accepts this name, so the refusal comes from the check that follows parsing. An
    // element name is reported at the bracket that opens the tag, an attribute name at its own
    // first character, as the next row shows with column 4.
    QTest::newRow("name character pugixml lets through")
        << QByteArray("<a\xC3\xB7"
                      "b/>")
        << notWellFormed(u"\"a÷b\" ist kein gültiger Elementname (Zeile 1, Spalte 1)"_s);
    QTest::newRow("attribute name with a character pugixml lets through")
        << QByteArray("<a \xC2\xA0x='1'/>")
        << notWellFormed(u"\"\u00A0x\" ist kein gültiger Attributname (Zeile 1, Spalte 4)"_s);

    // The length is given because the constructor would otherwise stop at the NUL. It has to match
    // the literal: 3 characters of start tag, 3 of text and 4 of end tag make 10.
    QTest::newRow("NUL in text") << QByteArray("<a>x\0y</a>", 10)
                                 << notWellFormed(u"das Zeichen U+0000 ist in XML nicht erlaubt (Zeile 1, Spalte 5)"_s);
    QTest::newRow("NUL after the document element")
        << QByteArray("<a/>\0junk", 9)
        << notWellFormed(u"das Zeichen U+0000 ist in XML nicht erlaubt (Zeile 1, Spalte 5)"_s);
    QTest::newRow("control character in text")
        << QByteArray("<a>\n\x01</a>")
        << notWellFormed(u"das Zeichen U+0001 ist in XML nicht erlaubt (Zeile 2, Spalte 1)"_s);
    QTest::newRow("control character in an attribute")
        << QByteArray("<a x='\x1F'/>")
        << notWellFormed(u"das Zeichen U+001F ist in XML nicht erlaubt (Zeile 1, Spalte 7)"_s);
    QTest::newRow("control character in a comment")
        << QByteArray("<a/><!--\x0B-->")
        << notWellFormed(u"das Zeichen U+000B ist in XML nicht erlaubt (Zeile 1, Spalte 9)"_s);
    // The control character at column 4 is the earlier fault, yet the byte at column 5 is
    // reported. Broken encoding takes precedence over characters that XML does not allow.
    QTest::newRow("invalid UTF-8 after a control character goes first")
        << QByteArray("<a>\x01\xFF</a>")
        << notWellFormed(u"das Byte 0xFF ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 5)"_s);
    QTest::newRow("U+FFFF among umlauts")
        << QByteArray("<a>\xC3\xA4\xEF\xBF\xBF\xC3\xA4</a>")
        << notWellFormed(u"das Zeichen U+FFFF ist in XML nicht erlaubt (Zeile 1, Spalte 5)"_s);
    QTest::newRow("U+FFFE in text") << QByteArray("<a>\xEF\xBF\xBE</a>")
                                    << notWellFormed(
                                           u"das Zeichen U+FFFE ist in XML nicht erlaubt (Zeile 1, Spalte 4)"_s);

    // Begins with the quotation mark that closes the quoted reference, so a row supplies the
    // opening words and the reference up to its semicolon. The five names listed in the message
    // are the predefined entities of XML; a declaration in the DTD does not add to them.
    const QString notResolved = u"\" wird nicht aufgelöst; erlaubt sind nur &lt; &gt; &amp; &apos; &quot; und "
                                "Zeichenverweise"_s;
    QTest::newRow("undeclared entity") << QByteArray("<a>x &foo; y</a>")
                                       << notWellFormed(u"der Verweis \"&foo;"_s + notResolved +
                                                        u" (Zeile 1, Spalte 6)"_s);
    QTest::newRow("entity declared in the DTD")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&e;</a>")
        << notWellFormed(u"der Verweis \"&e;"_s + notResolved + u" (Zeile 2, Spalte 4)"_s);
    QTest::newRow("entity in an attribute value")
        << QByteArray("<a x='&nbsp;'/>")
        << notWellFormed(u"der Verweis \"&nbsp;"_s + notResolved + u" (Zeile 1, Spalte 7)"_s);
    QTest::newRow("billion laughs")
        << QByteArray("<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
                      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                      "<!ENTITY lol9 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                      "]>\n<lolz>&lol9;</lolz>")
        << notWellFormed(u"der Verweis \"&lol9;"_s + notResolved + u" (Zeile 7, Spalte 7)"_s);
    QTest::newRow("external entity") << QByteArray("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>")
                                     << notWellFormed(u"der Verweis \"&x;"_s + notResolved +
                                                      u" (Zeile 1, Spalte 58)"_s);
    // Used for references that are spelled well but name a number outside the characters XML
    // allows. The number with twenty digits belongs here too, so reading it must not overflow into
    // some small valid value. References whose digits or prefix are malformed get the other
    // message, which calls them faulty.
    const QString noXmlChar = u"\" steht für kein in XML erlaubtes Zeichen"_s;
    QTest::newRow("character reference to NUL")
        << QByteArray("<a>a&#0;b</a>")
        << notWellFormed(u"der Zeichenverweis \"&#0;"_s + noXmlChar + u" (Zeile 1, Spalte 5)"_s);
    QTest::newRow("character reference to a control character")
        << QByteArray("<a x='&#x1;'/>")
        << notWellFormed(u"der Zeichenverweis \"&#x1;"_s + noXmlChar + u" (Zeile 1, Spalte 7)"_s);
    QTest::newRow("character reference to a surrogate")
        << QByteArray("<a>&#xD800;</a>")
        << notWellFormed(u"der Zeichenverweis \"&#xD800;"_s + noXmlChar + u" (Zeile 1, Spalte 4)"_s);
    QTest::newRow("character reference beyond Unicode")
        << QByteArray("<a>&#x110000;</a>")
        << notWellFormed(u"der Zeichenverweis \"&#x110000;"_s + noXmlChar + u" (Zeile 1, Spalte 4)"_s);
    QTest::newRow("character reference with a huge number")
        << QByteArray("<a>&#99999999999999999999;</a>")
        << notWellFormed(u"der Zeichenverweis \"&#99999999999999999999;"_s + noXmlChar + u" (Zeile 1, Spalte 4)"_s);
    QTest::newRow("character reference with non-hex digits")
        << QByteArray("<a>&#xZZ;</a>")
        << notWellFormed(u"der Zeichenverweis \"&#xZZ;\" ist fehlerhaft (Zeile 1, Spalte 4)"_s);
    QTest::newRow("character reference with capital X")
        << QByteArray("<a>&#X41;</a>")
        << notWellFormed(u"der Zeichenverweis \"&#X41;\" ist fehlerhaft (Zeile 1, Spalte 4)"_s);
    // The reference is quoted after line breaks have been normalised. In text CR LF turns into one
    // LF, which the message shows as U+000A; in an attribute value it turns into a blank, which
    // the next row therefore expects between the digits. The position still refers to the file and
    // is that of the ampersand.
    QTest::newRow("character reference with a line break in text")
        << QByteArray("<a>&#1\r\n2;</a>")
        << notWellFormed(u"der Zeichenverweis \"&#1U+000A2;\" ist fehlerhaft (Zeile 1, Spalte 4)"_s);
    QTest::newRow("character reference with a line break in an attribute")
        << QByteArray("<a x='&#1\r\n2;'/>")
        << notWellFormed(u"der Zeichenverweis \"&#1 2;\" ist fehlerhaft (Zeile 1, Spalte 7)"_s);
    // A semicolon later in the text does not turn the ampersand into a reference: in the first row
    // a blank follows it directly, so it is reported as standing alone and not as an unknown name.
    const QString bareAmpersand = u"ein \"&\", das keinen Verweis beginnt (ein \"&\" im Text wird &amp; geschrieben)"_s;
    QTest::newRow("bare ampersand in text")
        << QByteArray("<a>Fish & Chips; two</a>") << notWellFormed(bareAmpersand + u" (Zeile 1, Spalte 9)"_s);
    QTest::newRow("bare ampersand in an attribute after a line break")
        << QByteArray("<a x='1\r\nb &'/>") << notWellFormed(bareAmpersand + u" (Zeile 2, Spalte 3)"_s);

    // The text is passed over sixteen and sixty-four bytes at a time: a fault, a line break and a
    // character of two bytes are found and counted wherever they fall.
    for (int run = 0; run <= 140; ++run) {
        const QByteArray before = "<a>" + QByteArray(run, 'x');
        const QString column = QString::number(4 + run);
        QTest::addRow("]]> after %d bytes", run)
            << before + "]]></a>" << notWellFormed(u"\"]]>\" im Text (Zeile 1, Spalte "_s + column + u")"_s);
        QTest::addRow("]]> after %d umlauts and a line break", run)
            << "<a>\r\n" + QByteArray("\xC3\xA4").repeated(run) + "]]></a>"
            << notWellFormed(u"\"]]>\" im Text (Zeile 2, Spalte "_s + QString::number(1 + run) + u")"_s);
        QTest::addRow("less-than in an attribute after %d bytes", run)
            << "<a b='" + QByteArray(run, 'x') + "<'/>"
            << notWellFormed(u"ein \"<\" im Wert des Attributs \"b\" (Zeile 1, Spalte "_s + QString::number(7 + run) +
                             u")"_s);
        QTest::addRow("control character after %d umlauts", run)
            << "<a>" + QByteArray("\xC3\xA4").repeated(run) + "\x01</a>"
            << notWellFormed(u"das Zeichen U+0001 ist in XML nicht erlaubt (Zeile 1, Spalte "_s + column + u")"_s);
        QTest::addRow("control character after %d bytes", run)
            << before + "\x01</a>"
            << notWellFormed(u"das Zeichen U+0001 ist in XML nicht erlaubt (Zeile 1, Spalte "_s + column + u")"_s);
        QTest::addRow("U+FFFF after %d bytes", run)
            << before + "\xEF\xBF\xBF</a>"
            << notWellFormed(u"das Zeichen U+FFFF ist in XML nicht erlaubt (Zeile 1, Spalte "_s + column + u")"_s);
        QTest::addRow("line break after %d bytes", run)
            << before + "\r\ny\x02</a>"
            << notWellFormed(u"das Zeichen U+0002 ist in XML nicht erlaubt (Zeile 2, Spalte 2)"_s);
    }

    // The tree is read only where the character pass saw a byte that needs a look: a fault is
    // found after many nodes that needed none, after a mark that needed no look, and in a text
    // that follows an end tag.
    const auto afterManyElements = [](const QByteArray& last) {
        QByteArray input = "<a>\r\n";
        for (int i = 0; i < 300; ++i)
            input += "\t<f>x</f>\r\n";
        return input + "\t" + last + "\r\n</a>\r\n";
    };
    QTest::newRow("]]> in a text after many elements")
        << afterManyElements("<f>a]]>b</f>") << notWellFormed(u"\"]]>\" im Text (Zeile 302, Spalte 6)"_s);
    QTest::newRow("entity after many elements")
        << afterManyElements("<f>&nbsp;</f>")
        << notWellFormed(u"der Verweis \"&nbsp;"_s + notResolved + u" (Zeile 302, Spalte 5)"_s);
    QTest::newRow("duplicate attribute after many elements without any")
        << afterManyElements("<f x='1' x='2'/>")
        << notWellFormed(u"das Attribut \"x\" steht zweimal im Element \"f\" (Zeile 302, Spalte 11)"_s);
    QTest::newRow("less-than in the one attribute after many elements")
        << afterManyElements("<f x='a<b'/>")
        << notWellFormed(u"ein \"<\" im Wert des Attributs \"x\" (Zeile 302, Spalte 9)"_s);
    QTest::newRow("the one attribute's name after many elements")
        << afterManyElements("<f \xC2\xA0x='1'/>")
        << notWellFormed(u"\"\u00A0x\" ist kein gültiger Attributname (Zeile 302, Spalte 5)"_s);
    QTest::newRow("non-ASCII only in a faulty name after many elements")
        << afterManyElements("<f\xC3\xB7/>")
        << notWellFormed(u"\"f÷\" ist kein gültiger Elementname (Zeile 302, Spalte 2)"_s);
    // The check passes over an element without reading it where its bytes hold nothing to check:
    // what stands before and after it is still checked, and so is any one thing inside, wherever it
    // falls among the sixteen or sixty-four bytes the search for it takes at a time.
    const auto manyGoodElements = [] {
        QByteArray elements;
        for (int i = 0; i < 300; ++i)
            elements += "\t<f>x</f>\r\n";
        return elements;
    }();
    QTest::newRow("attribute fault right before a long good element")
        << "<a>\r\n<c x='a<b'/><b>\r\n" + manyGoodElements + "</b>\r\n</a>"
        << notWellFormed(u"ein \"<\" im Wert des Attributs \"x\" (Zeile 2, Spalte 8)"_s);
    QTest::newRow("text fault right before a long good element")
        << "<a>\r\nx & y<b>\r\n" + manyGoodElements + "</b>\r\n</a>"
        << notWellFormed(bareAmpersand + u" (Zeile 2, Spalte 3)"_s);
    QTest::newRow("attribute fault right after a long good element")
        << "<a>\r\n<b>\r\n" + manyGoodElements + "</b><c x='a<b'/>\r\n</a>"
        << notWellFormed(u"ein \"<\" im Wert des Attributs \"x\" (Zeile 303, Spalte 12)"_s);
    QTest::newRow("text fault right after a long good element")
        << "<a>\r\n<b>\r\n" + manyGoodElements + "</b>]]></a>"
        << notWellFormed(u"\"]]>\" im Text (Zeile 303, Spalte 5)"_s);
    QTest::newRow("comment fault in a long element")
        << "<a>\r\n<b>\r\n" + manyGoodElements + "<!-- x -- y -->" + manyGoodElements + "</b>\r\n</a>"
        << notWellFormed(u"\"--\" in einem Kommentar (Zeile 303, Spalte 8)"_s);
    // The position is the first of the three hyphens at the end, column 8, which is also where the
    // row before has its double hyphen. Only the wording tells the two faults apart.
    QTest::newRow("comment ending in a hyphen in a long element")
        << "<a>\r\n<b>\r\n" + manyGoodElements + "<!-- x --->" + manyGoodElements + "</b>\r\n</a>"
        << notWellFormed(u"ein Kommentar, der mit \"-\" endet (Zeile 303, Spalte 8)"_s);
    QTest::newRow("processing instruction's target in a long element")
        << "<a>\r\n<b>\r\n" + manyGoodElements + "<?p\xC3\xB7 x?>" + manyGoodElements + "</b>\r\n</a>"
        << notWellFormed(u"\"p÷\" ist kein gültiges Ziel einer Verarbeitungsanweisung (Zeile 303, Spalte 1)"_s);
    // "<a>\n<p>", a text that moves the "÷" of the faulty name to `offset`, "</p>\n" and the line of
    // the faulty element.
    const auto faultyNameAt = [&](int offset) {
        return "<a>\n<p>" + QByteArray(offset - 25, 'x') + "</p>\n<b><f>y</f><g\xC3\xB7/></b>\n" + manyGoodElements +
               "</a>";
    };
    // Places the first byte of the sign at the last byte of a block of 64, at the first of the
    // next one, and on both sides of 4096 and 8192. The two bytes of the sign are split between
    // blocks at 63, 127, 4095 and 8191.
    for (const int offset : {63, 64, 127, 4095, 4096, 4097, 8191, 8192}) {
        QTest::addRow("non-ASCII only in a faulty name at offset %d", offset)
            << faultyNameAt(offset) << notWellFormed(u"\"g÷\" ist kein gültiger Elementname (Zeile 3, Spalte 12)"_s);
    }
    QTest::newRow("bare ampersand in the last text of the file")
        << QByteArray("<a>\r\n<b>x</b>\r\ny & z\r\n</a>") << notWellFormed(bareAmpersand + u" (Zeile 3, Spalte 3)"_s);
    QTest::newRow("]]> in a text after an end tag")
        << QByteArray("<a><b>x</b>y]]>z</a>") << notWellFormed(u"\"]]>\" im Text (Zeile 1, Spalte 13)"_s);
    QTest::newRow("entity in a text after two end tags")
        << QByteArray("<a><b><c/>x</b>\r\n&e;</a>")
        << notWellFormed(u"der Verweis \"&e;"_s + notResolved + u" (Zeile 2, Spalte 1)"_s);
    // A harmless occurrence of the same characters comes first. The marker in the attribute value
    // is allowed, and having looked at it must not keep the text behind it from being checked. The
    // next rows do the same with an ampersand in a comment and with the end of a CDATA section.
    QTest::newRow("]]> in a text after one in an attribute")
        << QByteArray("<a x=']]>'>b]]>c</a>") << notWellFormed(u"\"]]>\" im Text (Zeile 1, Spalte 13)"_s);
    QTest::newRow("bare ampersand in a text after one in a comment")
        << QByteArray("<a><!-- & -->x & y</a>") << notWellFormed(bareAmpersand + u" (Zeile 1, Spalte 16)"_s);
    QTest::newRow("]]> in a text after a CDATA section")
        << QByteArray("<a><![CDATA[x]]>y]]></a>") << notWellFormed(u"\"]]>\" im Text (Zeile 1, Spalte 18)"_s);
    QTest::newRow("duplicate attribute after an equals sign in a text")
        << QByteArray("<a>x=y<b c='1' c='2'/></a>")
        << notWellFormed(u"das Attribut \"c\" steht zweimal im Element \"b\" (Zeile 1, Spalte 16)"_s);
    // Where a document has two faults of the kinds checked in the tree, the first in document
    // order is reported. This row and the three after it put attribute, text, comment and element
    // name in turn in front of a second fault, so a check that handled one kind of node for the
    // whole tree before the next kind would name the wrong one.
    QTest::newRow("attribute fault before a fault in the text after it")
        << QByteArray("<a x='&bad;'>&e;</a>")
        << notWellFormed(u"der Verweis \"&bad;"_s + notResolved + u" (Zeile 1, Spalte 7)"_s);
    QTest::newRow("text fault before a fault in the comment after it")
        << QByteArray("<a>]]><!-- a -- b --></a>") << notWellFormed(u"\"]]>\" im Text (Zeile 1, Spalte 4)"_s);
    QTest::newRow("comment fault before a fault in the text after it")
        << QByteArray("<a><!-- a -- b -->]]></a>")
        << notWellFormed(u"\"--\" in einem Kommentar (Zeile 1, Spalte 11)"_s);
    QTest::newRow("text fault before an element name fault after it")
        << QByteArray("<a>&e;<b\xC3\xB7/></a>")
        << notWellFormed(u"der Verweis \"&e;"_s + notResolved + u" (Zeile 1, Spalte 4)"_s);

    // What a message quotes from the file is cut after 80 characters and shows control characters
    // by their code point.
    const QByteArray longName = "a\xC3\xB7" + QByteArray(1024 * 1024, 'b');
    // The name is 1 MiB long, but the message keeps 80 characters of it: the two at the front and
    // 78 of the repeated letter, followed by an ellipsis. The limit counts characters, since the
    // second one takes two bytes.
    QTest::newRow("very long element name")
        << "<" + longName + "/>"
        << notWellFormed(u"\"a÷"_s + QString(78, u'b') + u"…\" ist kein gültiger Elementname (Zeile 1, Spalte 1)"_s);
    QTest::newRow("second element with a long name")
        << "<a/><" + QByteArray(100, 'c') + "/>"
        << notWellFormed(u"ein zweites Element \""_s + QString(80, u'c') +
                         u"…\" außerhalb des Dokumentelements (Zeile 1, Spalte 5)"_s);
    // The first name fills columns 4 to 93 and its value with the blank after it columns 94 to 98,
    // so the second name starts at column 99. The names are compared in full and cut for the
    // message alone.
    QTest::newRow("duplicate attribute with a long name")
        << "<a " + QByteArray(90, 'x') + "='1' " + QByteArray(90, 'x') + "='2'/>"
        << notWellFormed(u"das Attribut \""_s + QString(80, u'x') +
                         u"…\" steht zweimal im Element \"a\" (Zeile 1, Spalte 99)"_s);
    QTest::newRow("long reference") << "<a>&" + QByteArray(200, 'e') + ";</a>"
                                    << notWellFormed(u"der Verweis \"&"_s + QString(80, u'e') + u"…;"_s + notResolved +
                                                     u" (Zeile 1, Spalte 4)"_s);
}

// Besides the message, the state after the failure matters: the document must not count as loaded
// and must give a null element, whether the fault was found while decoding, while parsing or in
// the checks afterwards.
void TstXmldocument::refusesWhatIsNotWellFormed()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    XmlDocument document;
    QCOMPARE(errorOfLoading(document, input), message);
    QVERIFY(!document.isLoaded());
    QVERIFY(document.DocumentElement().isNull());
}

// These faults concern turning bytes into characters. The ones tied to a position go through
// notWellFormed(); an encoding that is not supported has a message of its own without a position,
// because nothing was decoded.
void TstXmldocument::refusesBrokenEncodings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("Latin-1 byte in UTF-8")
        << QByteArray("<a>\nGeh\xE4"
                      "ckseltes</a>")
        << notWellFormed(u"das Byte 0xE4 ist in der Kodierung UTF-8 ungültig (Zeile 2, Spalte 4)"_s);
    // The declaration would make the byte 0xE9 a valid letter, but the mark decides and the byte
    // is read as UTF-8. The declaration takes 43 columns and the start tag 3, so the fault is at
    // column 47.
    QTest::newRow("UTF-8 mark wins over a declared ISO-8859-1")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>")
        << notWellFormed(u"das Byte 0xE9 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 47)"_s);
    // The two bytes would be a less-than sign in a longer spelling than UTF-8 permits. The first
    // byte is reported, as for the encoded surrogate U+D800 in the next row.
    QTest::newRow("overlong UTF-8") << QByteArray("<a>\xC0\xBC</a>")
                                    << notWellFormed(
                                           u"das Byte 0xC0 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 4)"_s);
    QTest::newRow("UTF-8 encoded surrogate")
        << QByteArray("<a>\xED\xA0\x80</a>")
        << notWellFormed(u"das Byte 0xED ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 4)"_s);
    QTest::newRow("unpaired surrogate in UTF-16")
        << utf16(u"<a>\n"_s + QChar(0xDC00) + u"</a>"_s, false, true)
        << notWellFormed(u"das einzelne UTF-16-Ersatzzeichen U+DC00 (Zeile 2, Spalte 1)"_s);
    // The mark and the four characters are complete, and one more byte follows. The position is
    // that of the character which lacks its other half, column 5.
    QTest::newRow("UTF-16 ending in half a character")
        << utf16(u"<a/>"_s, true, true) + QByteArray("\0", 1)
        << notWellFormed(u"die Datei endet mitten in einem UTF-16-Zeichen (Zeile 1, Spalte 5)"_s);
    // Characters beyond ASCII that stand together are looked at in one step, which may run on
    // past sixty-four bytes: a fault among them is found where it is.
    QTest::newRow("stray continuation byte after umlauts")
        << QByteArray("<a>\xC3\xA4\xC3\xB6\xBC</a>")
        << notWellFormed(u"das Byte 0xBC ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 6)"_s);
    QTest::newRow("truncated character after 40 umlauts")
        << "<a>" + QByteArray("\xC3\xA4").repeated(40) + "\xE2\x82</a>"
        << notWellFormed(u"das Byte 0xE2 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 44)"_s);
    // Characters of two, three and four bytes stand at columns 4, 5 and 6, so the faulty byte is
    // at column 7. A character beyond the BMP counts as one column although UTF-16 needs two units
    // for it.
    QTest::newRow("characters of every length together, then a Latin-1 byte")
        << QByteArray("<a>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x9A\x9C\xE4</a>")
        << notWellFormed(u"das Byte 0xE4 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 7)"_s);
    // A character of two bytes is taken in one test of its lead byte and the byte after it.
    QTest::newRow("lead byte of two followed by ASCII")
        << QByteArray("<a>\xC3(</a>")
        << notWellFormed(u"das Byte 0xC3 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 4)"_s);
    QTest::newRow("lead byte of two followed by a lead byte")
        << QByteArray("<a>\xDF\xC2\xA0</a>")
        << notWellFormed(u"das Byte 0xDF ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 4)"_s);
    // The bytes C2 80 are the smallest valid pair and encode U+0080, and C1 BF is just below it
    // and overlong. Together with the next row, which ends on DF BF for U+07FF, this pins both
    // ends of the range of two-byte characters.
    QTest::newRow("overlong two bytes just below the lowest lead byte")
        << QByteArray("<a>\xC2\x80\xC1\xBF</a>")
        << notWellFormed(u"das Byte 0xC1 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 5)"_s);
    QTest::newRow("highest character of two bytes, then a byte never valid")
        << QByteArray("<a>\xDF\xBF\xFF</a>")
        << notWellFormed(u"das Byte 0xFF ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 5)"_s);
    // The input ends right after a lead byte, so the test for the byte that should follow must not
    // read past the end. The text behind the document element is a fault as well, but the encoding
    // is reported first.
    QTest::newRow("text ending in umlauts")
        << QByteArray("<a/>\xC3\xA4\xC3")
        << notWellFormed(u"das Byte 0xC3 ist in der Kodierung UTF-8 ungültig (Zeile 1, Spalte 6)"_s);
    QTest::newRow("byte above 0x7F in US-ASCII")
        << QByteArray("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE4</a>")
        << notWellFormed(u"das Byte 0xE4 gehört nicht zur Kodierung US-ASCII (Zeile 1, Spalte 45)"_s);
    QTest::newRow("unsupported encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>")
                                          << u"Die Kodierung \"Shift_JIS\" der Datei t.xml wird nicht unterstützt."_s;
    QTest::newRow("encoding name with control characters")
        << QByteArray("<?xml version=\"1.0\" encoding=\"x\x1B[2J\x07\"?><a/>")
        << u"Die Kodierung \"xU+001B[2JU+0007\" der Datei t.xml wird nicht unterstützt."_s;
    QTest::newRow("very long encoding name")
        << "<?xml version=\"1.0\" encoding=\"" + QByteArray(5000, 'k') + "\"?><a/>"
        << u"Die Kodierung \""_s + QString(80, u'k') + u"…\" der Datei t.xml wird nicht unterstützt."_s;
    // A mark overrides a declared encoding that is supported, as the row with ISO-8859-1 shows,
    // but an encoding name that is not supported is refused even though the mark already settles
    // how to decode.
    QTest::newRow("unsupported encoding behind a byte-order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>")
        << u"Die Kodierung \"KOI8-R\" der Datei t.xml wird nicht unterstützt."_s;
    // The first two bytes are also the mark of little-endian UTF-16, so the four-byte mark has to
    // be recognised before the shorter one. The length is given because the literal contains zero
    // bytes.
    QTest::newRow("UTF-32 byte-order mark") << QByteArray("\xFF\xFE\0\0<\0\0\0", 8)
                                            << u"Die Kodierung \"UTF-32\" der Datei t.xml wird nicht unterstützt."_s;
    QTest::newRow("UTF-16 declared in single bytes")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>")
        << u"Die Datei t.xml gibt die Kodierung \"UTF-16\" an, beginnt aber weder mit einer Byte-Order-Markierung "
           "noch mit UTF-16-Zeichen."_s;
    QTest::newRow("second byte-order mark")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<a/>")
        << notWellFormed(u"ein zweites Byte-Order-Zeichen U+FEFF am Anfang (Zeile 1, Spalte 1)"_s);
}

void TstXmldocument::refusesBrokenEncodings()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    XmlDocument document;
    QCOMPARE(errorOfLoading(document, input), message);
    QVERIFY(!document.isLoaded());
}

// The sample text has characters of one, two, three and four bytes in UTF-8, the last a surrogate
// pair in UTF-16. Encodings that cannot hold it get short texts of single bytes. The rows without
// a mark have to be recognised by the zero bytes among their first characters.
void TstXmldocument::decodesEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    const QString declared = u"<?xml version=\"1.0\" encoding=\"%1\"?>"_s;
    const QString umlauts = u"Bührer ä € \U0001F69C"_s;
    QTest::newRow("UTF-8 without mark or declaration") << (u"<a>"_s + umlauts + u"</a>"_s).toUtf8() << umlauts;
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + (u"<a>"_s + umlauts + u"</a>"_s).toUtf8() << umlauts;
    QTest::newRow("utf8 without hyphen, any letter case")
        << (declared.arg(u"Utf8"_s) + u"<a>"_s + umlauts + u"</a>"_s).toUtf8() << umlauts;
    QTest::newRow("UTF-16 LE with mark") << utf16(declared.arg(u"UTF-16"_s) + u"<a>"_s + umlauts + u"</a>"_s, false,
                                                  true)
                                         << umlauts;
    QTest::newRow("UTF-16 BE with mark") << utf16(u"<a>"_s + umlauts + u"</a>"_s, true, true) << umlauts;
    QTest::newRow("UTF-16 LE without mark")
        << utf16(declared.arg(u"UTF-16"_s) + u"<a>"_s + umlauts + u"</a>"_s, false, false) << umlauts;
    QTest::newRow("UTF-16 BE without mark")
        << utf16(declared.arg(u"utf-16"_s) + u"<a>"_s + umlauts + u"</a>"_s, true, false) << umlauts;
    // The byte 0x80 tells this encoding from windows-1252: here it is the control character
    // U+0080, there the euro sign. The two must not share one decoding table.
    QTest::newRow("ISO-8859-1: 0xE4 is ä")
        << (declared.arg(u"ISO-8859-1"_s).toLatin1() + "<a>\xE4\x80</a>") << u"ä\u0080"_s;
    QTest::newRow("latin1") << (declared.arg(u"latin1"_s).toLatin1() + "<a>\xFC</a>") << u"ü"_s;
    QTest::newRow("L1") << (declared.arg(u"L1"_s).toLatin1() + "<a>\xDF</a>") << u"ß"_s;
    QTest::newRow("ISO_8859-1") << (declared.arg(u"ISO_8859-1"_s).toLatin1() + "<a>\xD6</a>") << u"Ö"_s;
    QTest::newRow("windows-1252: 0x80 is €")
        << (declared.arg(u"windows-1252"_s).toLatin1() + "<a>\x80\xE4\x9C</a>") << u"€äœ"_s;
    QTest::newRow("CP1252") << (declared.arg(u"CP1252"_s).toLatin1() + "<a>\x84\x93</a>") << u"„“"_s;
    QTest::newRow("US-ASCII") << (declared.arg(u"US-ASCII"_s).toLatin1() + "<a>Claas</a>") << u"Claas"_s;
    // A character reference names a code point independently of the encoding of the file, so an
    // ASCII file can still carry an umlaut.
    QTest::newRow("ascii") << (declared.arg(u"ascii"_s).toLatin1() + "<a>&#xE4;</a>") << u"ä"_s;
    QTest::newRow("declaration with single quotes and spaces around =")
        << QByteArray("<?xml version='1.0' encoding = 'iso-8859-1' ?><a>\xE4</a>") << u"ä"_s;
}

void TstXmldocument::decodesEveryEncoding()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    XmlDocument document;
    loaded(document, input);
    QVERIFY(document.isLoaded());
    QCOMPARE(document.DocumentElement().nodeName(), u"a"_s);
    QCOMPARE(document.DocumentElement().text(), text);
}

// The order of decoding shows in these rows. Line breaks are normalised on what the file holds
// literally, and references are replaced once: a CR written as a reference stays a CR, and an
// ampersand that comes out of a reference does not start another one. CDATA takes part in the line
// breaks but not in the references.
void TstXmldocument::decodesReferencesAndKeepsCdata_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("predefined entities") << QByteArray("<a>&lt;&gt;&amp;&apos;&quot;</a>") << u"<>&'\""_s;
    QTest::newRow("decimal and hex character references")
        << QByteArray("<a>&#65;&#x42;&#xe4;&#x1F69C;&#9;</a>") << u"ABä\U0001F69C\t"_s;
    QTest::newRow("reference to an ampersand is not decoded twice") << QByteArray("<a>&amp;lt;</a>") << u"&lt;"_s;
    QTest::newRow("CDATA kept with its markup undecoded")
        << QByteArray("<a><![CDATA[<b>&amp; ]]></a>") << u"<b>&amp; "_s;
    QTest::newRow("CR LF and CR in text become LF") << QByteArray("<a>1\r\n2\r3</a>") << u"1\n2\n3"_s;
    QTest::newRow("CR LF and CR in CDATA become LF") << QByteArray("<a><![CDATA[1\r\n2\r3]]></a>") << u"1\n2\n3"_s;
    QTest::newRow("line breaks and references in a long text")
        << "<a>" + QByteArray("Heu \xC3\xA4\r\n&amp;&#xE4;\r").repeated(300) + "</a>" << u"Heu ä\n&ä\n"_s.repeated(300);
    // Within each repetition a CR, a CR LF and an LF follow the letter c directly and give three
    // line breaks. Reading the second CR together with the one before it, or the last LF with the
    // CR LF, would give a different count.
    QTest::newRow("every kind of line break in a long text")
        << "<a>\r\n" + QByteArray("\xC3\xA4\r\nb\nc\r\r\n\n").repeated(300) + "d\r</a>"
        << u"\n"_s + u"ä\nb\nc\n\n\n"_s.repeated(300) + u"d\n"_s;
    QTest::newRow("line breaks in a text of another encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a>\xE4\r\n\xF6\r</a>") << u"ä\nö\n"_s;
    QTest::newRow("character reference keeps CR") << QByteArray("<a>1&#13;&#10;2</a>") << u"1\r\n2"_s;
    // Text made of white space alone disappears on loading, while blanks around other characters
    // are kept, as the next row shows. The writing side has to allow for this when a value
    // consists of blanks.
    QTest::newRow("white space only is dropped") << QByteArray("<a> \r\n\t</a>") << QString();
    QTest::newRow("blanks around text are kept") << QByteArray("<a> x </a>") << u" x "_s;
    QTest::newRow("greater-than may stand alone") << QByteArray("<a>a > b</a>") << u"a > b"_s;
}

void TstXmldocument::decodesReferencesAndKeepsCdata()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    XmlDocument document;
    QCOMPARE(loaded(document, input).DocumentElement().text(), text);
}

// A text's line breaks are found from the line starts and the bytes around them, and only where
// the character pass saw no sign of a reference; a text with a CR is found wherever it stands among
// the markup, and white space between tags is left as it is.
void TstXmldocument::textLineBreaksBecomeLfWhereverTheTextStands_data()
{
    // The expected lists hold the texts of the whole tree, so a row fails both when a line break
    // is left as CR LF and when white space between tags turns up as a text. Where blanks and
    // breaks stand next to other characters they belong to the text and stay.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("only white space between tags")
        << QByteArray("<a>\r\n\t<b>x</b>\r\n\t<c/>\r\n</a>\r\n") << QStringList{u"x"_s};
    QTest::newRow("text ending in CR LF before an end tag")
        << QByteArray("<a>\r\n<b>x\r\n</b>\r\n</a>") << QStringList{u"x\n"_s};
    QTest::newRow("text beginning with CR LF") << QByteArray("<a>\r\n<b>\r\n x</b></a>") << QStringList{u"\n x"_s};
    QTest::newRow("text ending in a greater-than and CR LF before a tag")
        << QByteArray("<a>b >\r\n<c/>\r\n</a>") << QStringList{u"b >\n"_s};
    QTest::newRow("text after an end tag") << QByteArray("<a><b>x</b>y\r\nz</a>") << QStringList{u"x"_s, u"y\nz"_s};
    QTest::newRow("texts after two end tags, the first without a line break")
        << QByteArray("<a><b><c>x</c>y</b>z\r</a>") << QStringList{u"x"_s, u"y"_s, u"z\n"_s};
    QTest::newRow("texts after two end tags, each with a line break")
        << QByteArray("<a><b><c>x\r\n</c>y\r</b>z\r\n</a>") << QStringList{u"x\n"_s, u"y\n"_s, u"z\n"_s};
    // The single CR comes after 300 texts that have none, and the next data row turns the order
    // round. A search that stops early, or that carries a result over from one text to the next,
    // would leave the CR in the last text or alter another.
    QTest::newRow("CR alone in the last of many texts") << [] {
        QByteArray input = "<a>\r\n";
        for (int i = 0; i < 300; ++i)
            input += "\t<b>x</b>\r\n";
        return input + "\t<b>y\rz</b>\r\n</a>\r\n";
    }() << QStringList(300, u"x"_s) + QStringList{u"y\nz"_s};
    QTest::newRow("CR LF in the first of many texts") << [] {
        QByteArray input = "<a>\r\n\t<b>y\r\nz</b>\r\n";
        for (int i = 0; i < 300; ++i)
            input += "\t<b>x</b>\r\n";
        return input + "</a>";
    }() << QStringList{u"y\nz"_s} + QStringList(300, u"x"_s);
    QTest::newRow("text after an element with attributes")
        << QByteArray("<a>\r\n<b c='1'\r\n d='2'/>x\r\ny\r\n</a>") << QStringList{u"x\ny\n"_s};
    QTest::newRow("text of an element with an attribute")
        << QByteArray("<a c=\"1\">\r\nx\r\n</a>") << QStringList{u"\nx\n"_s};
    // An equals sign otherwise hints at an attribute in a tag. Here it stands in texts, at the end
    // of one and as the whole of another, and must not keep the line breaks around it from being
    // found.
    QTest::newRow("equals signs in texts")
        << QByteArray("<a>x=1\r\n<b>=</b>\r\ny=\r\n</a>") << QStringList{u"x=1\n"_s, u"="_s, u"\ny=\n"_s};
    QTest::newRow("text after a comment") << QByteArray("<a><!-- c -->x\r\n</a>") << QStringList{u"x\n"_s};
    QTest::newRow("text after a CDATA section") << QByteArray("<a><![CDATA[c\r\n]]>x\r\n</a>") << QStringList{u"x\n"_s};
    QTest::newRow("text after a processing instruction")
        << QByteArray("<a><?p c\r\n?>x\r\n</a>") << QStringList{u"x\n"_s};
    QTest::newRow("reference only in an attribute, line break in a text")
        << QByteArray("<a b='&amp;'>x\r\n</a>") << QStringList{u"x\n"_s};
    QTest::newRow("reference and line break in different texts")
        << QByteArray("<a><b>&amp;</b><c>x\r\n</c></a>") << QStringList{u"&"_s, u"x\n"_s};
    QTest::newRow("]]> in a comment, line break in a text")
        << QByteArray("<a><!-- ]]> -->x\r\ny</a>") << QStringList{u"x\ny"_s};
    // The marker may appear in an attribute value as it is. In the text its last character is
    // given as a reference, and a lone bracket pair follows the line break, so neither spot is a
    // fault and the break still becomes LF.
    QTest::newRow("]]> in an attribute, greater-than in a text")
        << QByteArray("<a b=']]>'>]]&gt;\r\n]></a>") << QStringList{u"]]>\n]>"_s};
    QTest::newRow("long text with many line breaks after elements")
        << "<a>\r\n\t<b>x</b>\r\n\t<c>" +
               QByteArray("Gr\xC3\xB6\xC3\x9F"
                          "er als zuvor\r\n")
                   .repeated(2000) +
               "</c>\r\n\t<d>y</d>\r\n</a>"
        << QStringList{u"x"_s, u"Größer als zuvor\n"_s.repeated(2000), u"y"_s};
    QTest::newRow("line breaks after the document element")
        << QByteArray("<a>x\r\n</a>\r\n<!-- c -->\r\n") << QStringList{u"x\n"_s};
}

void TstXmldocument::textLineBreaksBecomeLfWhereverTheTextStands()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, texts);
    XmlDocument document;
    QCOMPARE(textsOf(loaded(document, input).DocumentElement()), texts);
}

// A literal tab or LF and a CR LF pair in an attribute value each become one blank, while the same
// characters given as references are kept: the value reads 1, 2, 3 and 4 with blanks between them,
// then LF, tab and CR before 5, 6 and 7. An attribute with an empty value yields a string and a
// missing one nullopt, which callers can tell apart.
void TstXmldocument::attributeValuesAreNormalised()
{
    XmlDocument document;
    loaded(document, "<a x=\"1\r\n2\t3\n4&#10;5&#9;6&#13;7&lt;&quot;\" y='' z='&apos;\"'/>");
    const XmlNode a = document.DocumentElement();
    QCOMPARE(a.attribute(u"x"_s), u"1 2 3 4\n5\t6\r7<\""_s);
    QCOMPARE(a.attribute(u"y"_s), QString());
    QCOMPARE(a.attribute(u"z"_s), u"'\""_s);
    QCOMPARE(a.attribute(u"missing"_s), std::nullopt);
}

void TstXmldocument::commentLineBreaksBecomeLf()
{
    XmlDocument document;
    // The second node has 100 letters between a tab and a CR LF in its attribute, so both ends of
    // a longer value are normalised, and the reference right behind the break is still decoded.
    loaded(document, "<a><!-- 1\r\n2\r3 --><b x='\t" + QByteArray(100, 'y') + "\r\n&amp;'/></a>");
    const XmlNode comment = document.DocumentElement().firstChild();
    QCOMPARE(comment.nodeName(), u"#comment"_s);
    QCOMPARE(comment.text(), u" 1\n2\n3 "_s);
    QCOMPARE(comment.nextSibling().attribute(u"x"_s), u" "_s + QString(100, u'y') + u" &"_s);
}

// The first document defines entities in terms of one another but uses none of them, so it loads
// and the DOCTYPE is written back character for character. Loading the second into the same object
// replaces the first.
void TstXmldocument::dtdIsKeptButNeverExpanded()
{
    // An internal subset whose entities are never used, and an external DTD that is never fetched.
    const QByteArray laughs =
        "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>\n<lolz>x</lolz>";
    const QByteArray external = "<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a>&amp;</a>";
    XmlDocument document;
    loaded(document, laughs);
    QCOMPARE(document.DocumentElement().text(), u"x"_s);
    QCOMPARE(bodyLines(document),
             (QStringList{u"<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>"_s,
                          u"<lolz>x</lolz>"_s}));
    loaded(document, external);
    QCOMPARE(document.DocumentElement().text(), u"&"_s);
}

// A successful load comes first so that there is something to lose. The first failure is one of
// parsing; the second input parses, since the repeated attribute is found in the later checks.
// After both the document has to be as empty as a new one, and the file name must not remain
// either.
void TstXmldocument::failedLoadEmptiesTheDocument()
{
    XmlDocument document;
    loaded(document, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b/></a>");
    QVERIFY(document.isLoaded());
    QCOMPARE(document.fileName(), sourceName);

    QVERIFY(!errorOfLoading(document, "<a><b></a>").isEmpty());
    QVERIFY(!document.isLoaded());
    QCOMPARE(document.fileName(), QString());
    QVERIFY(document.DocumentElement().isNull());
    QVERIFY(document.XML().isEmpty());

    // Failing in the checks after parsing must not leave the parsed tree behind either.
    QVERIFY(!errorOfLoading(document, "<a x='1' x='2'/>").isEmpty());
    QVERIFY(!document.isLoaded());
    QVERIFY(document.DocumentElement().isNull());
}

// The kind serves as the file name and tells the test what to create under it. The kind called
// missing creates nothing, so its path does not exist.
void TstXmldocument::loadFromFileRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << u"missing"_s << u"Die Datei oder der Ordner existiert nicht."_s;
    QTest::newRow("folder") << u"folder"_s << u"Der Pfad ist ein Ordner, keine Datei."_s;
    QTest::newRow("FIFO, refused without blocking") << u"fifo"_s << u"Es ist keine gewöhnliche Datei."_s;
    QTest::newRow("file over 16 MiB") << u"huge"_s << u"Die Datei ist größer als 16 MiB."_s;
}

void TstXmldocument::loadFromFileRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(kind);
    if (kind == u"folder") {
        QVERIFY(QDir(folder.path()).mkdir(kind));
    } else if (kind == u"fifo") {
        // Opening a FIFO for reading waits until something opens it for writing, and nothing does
        // here. The loader has to look at the type of the file before it opens it in that way, or
        // the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"huge") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<a>");
        // Growing the file sets its size to one byte more than 16 MiB without writing that much
        // data. The content would fail to parse in any case, but the message expected is the one
        // about the size.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }
    XmlDocument document;
    // Loading something first makes the last two checks meaningful: a refused file also has to
    // clear what the document held before.
    loaded(document, "<a/>");
    try {
        document.LoadFromFile(path);
        QFAIL("loaded");
    } catch (const Error& error) {
        QCOMPARE(error.message(), u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(path, reason));
    }
    QVERIFY(!document.isLoaded());
    QCOMPARE(document.fileName(), QString());
}

// LoadFromFile() stores the path as it was given. The second part uses a sample that does not
// parse, and compares the start of the message up to the line number, which shows that the path
// takes the place the source name has when bytes are loaded.
void TstXmldocument::loadFromFileSetsFileName()
{
    // Published descriptors from agp8x/FS15_agp8x and JakobTischler/MoreRealisticDLCs.
    const QString path = samplesFolder() + u"/fs15-xtendedchoppa-crlf.xml"_s;
    XmlDocument document;
    document.LoadFromFile(path);
    QCOMPARE(document.fileName(), path);

    // Errors inside the file name the file by its path.
    try {
        document.LoadFromFile(samplesFolder() + u"/fs13-morerealisticdlcs.xml"_s);
        QFAIL("loaded");
    } catch (const Error& error) {
        QVERIFY2(error.message().startsWith(u"Die Datei "_s + samplesFolder() +
                                            u"/fs13-morerealisticdlcs.xml ist kein "
                                            "wohlgeformtes XML: \"--\" in einem "
                                            "Kommentar (Zeile "_s),
                 qPrintable(error.message()));
    }
}

void TstXmldocument::deepNestingLoadsWritesAndClears()
{
    // With 200000 levels, a function that called itself for each level could run out of stack.
    // Loading, writing, replacing a subtree and clearing are all run on this tree, so a change to
    // any of them that introduces recursion shows up here.
    constexpr int depth = 200000;
    QByteArray input = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < depth; ++i)
        input += "<a x='&amp;'>";
    input += "&lt;";
    for (int i = 0; i < depth; ++i)
        input += "</a>";

    XmlDocument document;
    loaded(document, input);
    const QStringList lines = document.XML().toStringList();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith(u"<a x=\"&amp;\"><a x=\"&amp;\">"_s));
    QVERIFY(lines[1].contains(u"<a x=\"&amp;\">&lt;</a></a>"_s));
    // Each level is written as a start tag of 13 characters and an end tag of 4, and the innermost
    // text as a reference of 4, so the line has 17 * 200000 + 4 = 3400004 characters. Since no
    // level was added by the program, no layout is inserted and the tree stays on one line.
    QCOMPARE(lines[1].size(), depth * qsizetype(strlen("<a x=\"&amp;\"></a>")) + 4);

    XmlNode root = document.DocumentElement();
    // Setting a text on the child of the root removes the levels below it in one go. The document
    // is loaded again afterwards so that clear() also meets the full depth.
    root.ChildNodes().item(0).setText(u"x"_s);
    QCOMPARE(root.ChildNodes().item(0).text(), u"x"_s);

    loaded(document, input);
    document.DocumentElement().ChildNodes().clear();
    QCOMPARE(bodyLines(document), QStringList{u"<a x=\"&amp;\"/>"_s});

    // Unclosed, the same depth fails cleanly.
    XmlDocument unclosed;
    // Cutting 4 bytes removes the last end tag, so exactly the outermost element stays open. The
    // fault is reported one column past the end of the input.
    const QByteArray truncated = input.left(input.size() - 4);
    QCOMPARE(errorOfLoading(unclosed, truncated),
             notWellFormed(u"die Datei endet, bevor alle Elemente geschlossen sind (Zeile 1, Spalte %1)"_s.arg(
                 truncated.size() + 1)));
}

void TstXmldocument::samplesLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reasonStart");

    // Every descriptor copied from a published mod (sources in samples/SOURCES.md). Two of them are
    // not well-formed: fs15-vojvodina-map-latin1bytes.xml (LegionD/VojvodinaSPECIJALFS15) declares
    // UTF-8 but holds Latin-1 bytes, and fs13-morerealisticdlcs.xml (JakobTischler/MoreRealisticDLCs)
    // nests comments.
    const QHash<QString, QString> broken = {
        {u"fs15-vojvodina-map-latin1bytes.xml"_s, u"das Byte 0xE4 ist in der Kodierung UTF-8 ungültig (Zeile 31,"_s},
        {u"fs13-morerealisticdlcs.xml"_s, u"\"--\" in einem Kommentar (Zeile "_s},
    };
    // The table is built from what the folder holds, so a new sample gets a row without a change
    // here. A file that is not among the broken ones looks up a null string, which the test reads
    // as having to load.
    const QStringList files = QDir(samplesFolder()).entryList({u"*.xml"_s}, QDir::Files, QDir::Name);
    // Both broken samples and at least one more must be there. Without this check a wrong folder
    // would give an empty table instead of a message about the cause.
    QVERIFY(files.size() > 2);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << samplesFolder() + u'/' + file << broken.value(file);
}

void TstXmldocument::samplesLoad()
{
    QFETCH(QString, path);
    QFETCH(QString, reasonStart);
    XmlDocument document;
    try {
        document.LoadFromFile(path);
    } catch (const Error& error) {
        // A sample that is expected to load but fails ends here with its message. For the broken
        // ones just the beginning is compared, which leaves the column open and for one of them
        // the line too.
        QVERIFY2(!reasonStart.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().startsWith(u"Die Datei "_s + path + u" ist kein wohlgeformtes XML: "_s + reasonStart),
                 qPrintable(error.message()));
        return;
    }
    QVERIFY2(reasonStart.isEmpty(), "a broken descriptor loaded");
    QCOMPARE(document.DocumentElement().nodeName(), u"modDesc"_s);
    QCOMPARE(document.XML().toStringList().first(), u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"_s);

    // What the text form writes loads again and writes the same. (Blanks at the ends of lines are
    // kept here: inside comments and CDATA sections, which some of these files hold, nothing
    // protects them from a save that trims them.)
    const QStringList lines = document.XML().toStringList();
    // The lines are loaded a second time and written again. They have to be the same, so writing
    // must not lose or add anything that a further load would see, such as layout or escapes.
    XmlDocument again;
    again.loadFromBytes(lines.join(u"\r\n"_s).toUtf8(), path);
    QCOMPARE(again.XML().toStringList(), lines);
}

// An empty list in the second column means that the declaration of the file is kept. Quotation
// marks are unified, the encoding is written in lower case, and a value the file does not give is
// left out instead of being filled in.
void TstXmldocument::declarationLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("declaration");
    QTest::addColumn<QString>("line");

    QTest::newRow("no declaration") << QByteArray("<a/>") << QStringList() << u"<?xml version=\"1.0\"?>"_s;
    QTest::newRow("the file's declaration, encoding in lower case")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><a/>") << QStringList()
        << u"<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>"_s;
    QTest::newRow("only the values the file has") << QByteArray("<?xml version=\"1.1\" standalone='no' ?><a/>")
                                                  << QStringList() << u"<?xml version=\"1.1\" standalone=\"no\"?>"_s;
    QTest::newRow("values set replace the file's")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>")
        << QStringList{u"1.0"_s, u"UTF-8"_s, u"no"_s}
        << u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"_s;
}

void TstXmldocument::declarationLine()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, declaration);
    QFETCH(QString, line);
    XmlDocument document;
    loaded(document, input);
    // The three values replace the whole declaration: in the last row windows-1252 becomes utf-8
    // and a standalone value appears that the file did not have. The body is expected unchanged in
    // all rows.
    if (!declaration.isEmpty())
        document.setDeclaration(declaration[0], declaration[1], declaration[2]);
    QCOMPARE(document.XML().toStringList(), (QStringList{line, u"<a/>"_s}));
}

// Builds a small descriptor through AddChild() and compares the layout. Clearing the children of
// the root keeps its attribute and the comment before it. The indentation grows by a tab per level
// and an element that gets children moves its end tag to a line of its own, while one that holds a
// text stays on one line.
void TstXmldocument::addChildLaysOutTheTree()
{
    XmlDocument document;
    loaded(document, "<!-- before --><modDesc descVersion=\"23\"><old>dropped</old></modDesc>");
    document.setDeclaration(u"1.0"_s, u"UTF-8"_s, u"no"_s);
    XmlNode root = document.DocumentElement();
    root.ChildNodes().clear();
    root.AddChild(u"author"_s).setText(u"Me"_s);
    XmlNode de = root.AddChild(u"title"_s).AddChild(u"de"_s);
    de.setText(u"Ballen"_s);
    // Setting an empty text still counts as setting one: the element is written with a start and
    // an end tag. The element called functions, which is given no text, is written as a single
    // empty tag.
    de.parentNode().AddChild(u"en"_s).setText(QString());
    XmlNode storeItem = root.AddChild(u"storeItems"_s).AddChild(u"storeItem"_s);
    storeItem.AddChild(u"specs"_s).AddChild(u"power"_s).setText(u"90"_s);
    storeItem.AddChild(u"functions"_s);
    root.AddChild(u"multiplayer"_s).setAttribute(u"supported"_s, u"false"_s);

    QCOMPARE(document.XML().toStringList(), (QStringList{
                                                u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"_s,
                                                u"<!-- before -->"_s,
                                                u"<modDesc descVersion=\"23\">"_s,
                                                u"\t<author>Me</author>"_s,
                                                u"\t<title>"_s,
                                                u"\t\t<de>Ballen</de>"_s,
                                                u"\t\t<en></en>"_s,
                                                u"\t</title>"_s,
                                                u"\t<storeItems>"_s,
                                                u"\t\t<storeItem>"_s,
                                                u"\t\t\t<specs>"_s,
                                                u"\t\t\t\t<power>90</power>"_s,
                                                u"\t\t\t</specs>"_s,
                                                u"\t\t\t<functions/>"_s,
                                                u"\t\t</storeItem>"_s,
                                                u"\t</storeItems>"_s,
                                                u"\t<multiplayer supported=\"false\"/>"_s,
                                                u"</modDesc>"_s,
                                            }));

    // The layout is made of text nodes: the first child gets a line break before its tab.
    const XmlNodeList children = root.ChildNodes();
    // Four children were added, each with a tab before it and a line break after it, and the first
    // has one more break in front: 1 + 4 * 3 = 13 nodes. Code that walks ChildNodes() by index has
    // to reckon with these texts; the first element stands at index 2.
    QCOMPARE(children.count(), 1 + 4 * 3);
    QCOMPARE(children.item(0).text(), u"\r\n"_s);
    QCOMPARE(children.item(1).text(), u"\t"_s);
    QCOMPARE(children.item(2).nodeName(), u"author"_s);
    QCOMPARE(children.item(3).text(), u"\r\n"_s);
    // One level down the break also carries the tab of the parent, which is what puts the end tag
    // of title under its start tag.
    QCOMPARE(root.ChildNodes().FindNode(u"title"_s).ChildNodes().item(0).text(), u"\r\n\t"_s);
}

// Comments, processing instructions and the DOCTYPE beside the document element each start on a
// line of their own when written, even where the file had nothing between them. The line break
// inside the last comment is its content and splits it into two lines. Clearing the root and
// adding a child changes the lines of the root and no others.
void TstXmldocument::nodesOutsideTheDocumentElementKeepTheirOrder()
{
    XmlDocument document;
    loaded(document, "<?xml version=\"1.0\"?>\n<!--one-->\n<?pi some data?>\n<!DOCTYPE r>\n<r><!-- in --><?in?></r>"
                     "<!--after\r\nthe end--><?last?>\n");
    QCOMPARE(bodyLines(document),
             (QStringList{u"<!--one-->"_s, u"<?pi some data?>"_s, u"<!DOCTYPE r>"_s, u"<r><!-- in --><?in?></r>"_s,
                          u"<!--after"_s, u"the end-->"_s, u"<?last?>"_s}));
    document.DocumentElement().ChildNodes().clear();
    document.DocumentElement().AddChild(u"a"_s);
    QCOMPARE(bodyLines(document),
             (QStringList{u"<!--one-->"_s, u"<?pi some data?>"_s, u"<!DOCTYPE r>"_s, u"<r>"_s, u"\t<a/>"_s, u"</r>"_s,
                          u"<!--after"_s, u"the end-->"_s, u"<?last?>"_s}));
}

void TstXmldocument::textIsEscapedAndReadsBack_data()
{
    // The same value is set as attribute v and as text, since the two follow different rules.
    // Attributes escape the less-than sign, ampersand, double quotation mark, tab, LF and CR,
    // because a literal tab or break would be read back as a blank. Text escapes the less-than and
    // greater-than signs, the ampersand and CR, but leaves tabs and LF as they are.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    // The text as it reads back: the value, but for the blanks and tabs right before a line break,
    // which are left out as the saved file trims them. An attribute value always reads back whole.
    QTest::addColumn<QString>("text");

    QTest::newRow("reserved characters") << u"<>&\"'"_s
                                         << QStringList{u"<t v=\"&lt;>&amp;&quot;'\">&lt;&gt;&amp;\"'</t>"_s}
                                         << u"<>&\"'"_s;
    QTest::newRow("tabs inside") << u"a\tb"_s << QStringList{u"<t v=\"a&#9;b\">a\tb</t>"_s} << u"a\tb"_s;
    // The three blanks and tabs before the break are missing from the text when it is written, not
    // just after a save. In the attribute the break is a reference and so nothing there stands at
    // the end of a line.
    QTest::newRow("blanks before a line break are left out")
        << u"a \t \nb"_s << QStringList{u"<t v=\"a &#9; &#10;b\">a"_s, u"b</t>"_s} << u"a\nb"_s;
    QTest::newRow("blanks before line breaks, blank line of blanks")
        << u" \na\t\n  \n b"_s << QStringList{u"<t v=\" &#10;a&#9;&#10;  &#10; b\">"_s, u"a"_s, QString(), u" b</t>"_s}
        << u"\na\n\n b"_s;
    // CR is written as a reference, so the blank before it is not at the end of a line and
    // survives the trimming.
    QTest::newRow("blanks before CR are kept")
        << u"a \rb"_s << QStringList{u"<t v=\"a &#13;b\">a &#13;b</t>"_s} << u"a \rb"_s;
    QTest::newRow("blanks at the end") << u"a  "_s << QStringList{u"<t v=\"a  \">a  </t>"_s} << u"a  "_s;
    // Blanks, tabs and breaks are written as references here because a text of white space alone
    // would be dropped on loading. This is also why the blank before the break is kept, unlike in
    // a text that has other characters.
    QTest::newRow("white space only") << u" \t\n "_s << QStringList{u"<t v=\" &#9;&#10; \">&#32;&#9;&#10;&#32;</t>"_s}
                                      << u" \t\n "_s;
    QTest::newRow("line break only") << u"\n"_s << QStringList{u"<t v=\"&#10;\">&#10;</t>"_s} << u"\n"_s;
    // The CR stays a reference and the LF of the pair becomes a real line break, so the text spans
    // two lines. Written literally, CR LF would come back as a single LF.
    QTest::newRow("CR and CR LF") << u"a\rb\r\nc"_s
                                  << QStringList{u"<t v=\"a&#13;b&#13;&#10;c\">a&#13;b&#13;"_s, u"c</t>"_s}
                                  << u"a\rb\r\nc"_s;
    QTest::newRow("line breaks") << u"a\n\nb\n"_s
                                 << QStringList{u"<t v=\"a&#10;&#10;b&#10;\">a"_s, QString(), u"b"_s, u"</t>"_s}
                                 << u"a\n\nb\n"_s;
    QTest::newRow("CDATA end marker") << u"]]>"_s << QStringList{u"<t v=\"]]>\">]]&gt;</t>"_s} << u"]]>"_s;
    QTest::newRow("characters beyond the BMP")
        << u"\U0001F69C"_s << QStringList{u"<t v=\"\U0001F69C\">\U0001F69C</t>"_s} << u"\U0001F69C"_s;
    QTest::newRow("empty") << QString() << QStringList{u"<t v=\"\"></t>"_s} << QString();
    // Escaping passes over sixteen bytes at a time: what it must change is found wherever it falls.
    for (const int run : {0, 1, 15, 16, 17, 31, 32, 33}) {
        // The run is used three times, before the ampersand, before the blank and LF, and before
        // the less-than sign, so each of them falls at several places within and across a block of
        // sixteen. With a run of 0 they stand side by side.
        const QString x(run, u'x');
        QTest::addRow("reserved characters and a line break after %d characters", run)
            << x + u"&"_s + x + u" \n"_s + x + u"<\r>"_s
            << QStringList{u"<t v=\""_s + x + u"&amp;"_s + x + u" &#10;"_s + x + u"&lt;&#13;>\">"_s + x + u"&amp;"_s +
                               x,
                           x + u"&lt;&#13;&gt;</t>"_s}
            << x + u"&"_s + x + u"\n"_s + x + u"<\r>"_s;
    }
}

void TstXmldocument::keptPartsReadAsCopiesOfThem_data()
{
    // The first row gathers the cases in which a kept part could differ from a copy: references, a
    // text with blanks before its line break, mixed content, CDATA, a blank given as a reference,
    // attributes with escapes and nesting 40 levels deep. The samples add real documents.
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray deep = QByteArray("<d>").repeated(40) + "x" + QByteArray("</d>").repeated(40);
    QTest::newRow("markup of every kind")
        << QByteArray("<?xml version=\"1.0\"?><!-- before --><m a=\"1\">"
                      "<l10n><text name=\"t\"><en>Hi &amp; bye</en><de>Hallo  \n  Welt </de></text><!-- c --></l10n>"
                      "<mixed>one<b/>two<![CDATA[<raw>]]></mixed><?pi data?><space>&#32;<b/></space>"
                      "<empty/><attrs x=\"&quot;&#9;&#10;\" y=\"&lt;\"/><outer><inner><leaf>v</leaf></inner></outer>" +
                      deep + "</m><!-- after -->");
    const QDir samples(QStringLiteral(FURROWQUILL_TEST_DATA "/samples"));
    for (const QString& name : samples.entryList({"*.xml"}, QDir::Files)) {
        QFile file(samples.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        try {
            // Loaded once just to see whether it does. The row is added inside the try block, so a
            // file that fails to load is left out of the table and does not fail it.
            XmlDocument().loadFromBytes(bytes, sourceName);
            QTest::newRow(qPrintable(name)) << bytes;
        } catch (const Error&) {
            // A sample that does not load has no parts to keep.
        }
    }
}

// A rebuild puts stand-ins for the parts of the loaded element it keeps, which the text writes as
// those parts; it reads as the same rebuild with copies of them, every second part put in place of
// an element, the others appended.
void TstXmldocument::keptPartsReadAsCopiesOfThem()
{
    // Both documents are rebuilt with the same calls except for how a part gets in. After
    // beginRebuild() the loaded element remains readable through loadedDocumentElement() and is
    // walked as the source, while the new tree grows below the root returned. Each part gets its
    // own parent p, so a difference in the layout around it shows as well.
    QFETCH(QByteArray, bytes);
    XmlDocument kept;
    kept.loadFromBytes(bytes, sourceName);
    XmlDocument copied;
    copied.loadFromBytes(bytes, sourceName);
    for (XmlDocument* document : {&kept, &copied}) {
        XmlNode root = document->beginRebuild();
        int i = 0;
        for (XmlNode part = document->loadedDocumentElement().firstChild(); !part.isNull();
             part = part.nextSibling(), ++i) {
            XmlNode parent = root.AddChild(u"p"_s);
            // The parts with an even index are appended, those with an odd one take the place of
            // an element made for the purpose. Both ways have a form that keeps and one that
            // copies, and a document with at least two parts reaches all four.
            if (i % 2 == 0) {
                if (document == &kept)
                    document->appendKept(parent, part);
                else
                    parent.appendCopy(part);
                continue;
            }
            XmlNode placeholder = parent.AddChild(u"placeholder"_s);
            if (document == &kept)
                document->replaceWithKept(placeholder, part);
            else
                placeholder.replaceWithCopy(part);
        }
    }
    // Compared as bytes, so that blanks, escapes and line breaks count and not just the structure.
    QCOMPARE(kept.XML().utf8(), copied.XML().utf8());
}

// Checks the written form first and then the round trip: the lines are trimmed and joined as a
// save does and loaded into a second document. The attribute has to come back as the full value,
// whereas the text may lack the blanks that the third column leaves out.
void TstXmldocument::textIsEscapedAndReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    XmlDocument document;
    loaded(document, "<t/>");
    XmlNode t = document.DocumentElement();
    t.setAttribute(u"v"_s, value);
    t.setText(value);
    QCOMPARE(bodyLines(document), lines);

    XmlDocument again;
    again.loadFromBytes(savedText(document.XML().toStringList()), sourceName);
    QCOMPARE(again.DocumentElement().text(), text);
    QCOMPARE(again.DocumentElement().attribute(u"v"_s), value);
}

// Escaping looks at sixty-four bytes at a time and copies the runs between what it changes in
// pieces of sixteen: line breaks, blanks before them and reserved characters on both sides of
// those boundaries, and at the ends of the text, are written as a plain replacement says.
void TstXmldocument::escapingFindsWhatItChangesWhereverItFalls()
{
    // A second, slow statement of the rule for text, against which the fast one is compared. It
    // does not cover texts made of white space alone, whose blanks are written as references; such
    // values are left out below.
    const auto expectedLines = [](const QString& value) {
        QString text = value;
        // Only blanks directly before an LF are removed. In the piece with a blank, CR and LF the
        // CR stands between them, so that blank has to remain.
        text.replace(QRegularExpression(u"[ \t]+\n"_s), u"\n"_s);
        // The ampersand has to be replaced first. Done later, it would also hit the ampersands
        // that the other replacements put in.
        text.replace(u"&"_s, u"&amp;"_s).replace(u"<"_s, u"&lt;"_s).replace(u">"_s, u"&gt;"_s);
        text.replace(u"\r"_s, u"&#13;"_s);
        return (u"<t>"_s + text + u"</t>"_s).split(u'\n');
    };
    const QStringList pieces = {u"\n"_s, u" \n"_s, u"\t \t\n"_s, u"&"_s,   u"<"_s,
                                u">"_s,  u"\r"_s,  u" \r\n"_s,   u"\n\n"_s};
    QStringList values;
    for (const QString& piece : pieces) {
        // The places lie around multiples of 16 and 64, and those from 60 on let pieces of several
        // characters begin in one block and end in the next. The lengths behind the piece decide
        // whether a full block follows it or the short rest at the end of the text.
        for (const int at : {0, 1, 14, 15, 16, 17, 47, 48, 60, 61, 62, 63, 64, 65, 66, 127, 128, 129, 190, 200}) {
            for (const int after : {0, 1, 15, 16, 70, 140}) {
                const QString value = QString(at, u'x') + piece + QString(after, u'y');
                if (!value.trimmed().isEmpty())
                    values << value;
            }
        }
    }
    // Lines whose blanks before the break cross a boundary, and lines of every length around them.
    for (const int blanks : {1, 2, 20, 70})
        values << QString(60, u'x') + QString(blanks, u' ') + u"\ny"_s << u"x"_s + QString(blanks, u'\t') + u"\n"_s;
    QString lines;
    // Lines of 0 to 139 letters, each third with a blank before its break. As the lengths add up,
    // the breaks fall at shifting places within the blocks, and several short lines share one
    // block at the start.
    for (int length = 0; length < 140; ++length)
        lines += QString(length, u'a') + (length % 3 == 0 ? u" \n"_s : u"\n"_s);
    values << lines << lines + u"&<>"_s << u"<"_s + lines;

    for (const QString& value : std::as_const(values)) {
        XmlDocument document;
        loaded(document, "<t/>");
        document.DocumentElement().setText(value);
        QCOMPARE(bodyLines(document), expectedLines(value));
        // The text also has to report that its lines are trimmed and end in CR LF. None of these
        // values may make it fall back to the other form, which a save would have to work over.
        QVERIFY2(document.XML().form() == TextLines::Utf8Lines::Form::TrimmedCrLf, qPrintable(value));
    }
}

// A null third column means that the element has a text, which may be empty. Having one means no
// children at all, or a single text or CDATA section; anything beside it, be it a comment, is
// refused, even where the combined text would be clear. An empty CDATA section counts as an empty
// text.
void TstXmldocument::textOfElement_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString notSingle = u"Element \"a\" enthält keinen einzelnen Textknoten"_s;
    QTest::newRow("empty-element tag") << QByteArray("<a/>") << QString() << QString();
    QTest::newRow("start and end tag") << QByteArray("<a></a>") << QString() << QString();
    QTest::newRow("one text") << QByteArray("<a>x</a>") << u"x"_s << QString();
    QTest::newRow("one CDATA section") << QByteArray("<a><![CDATA[x]]></a>") << u"x"_s << QString();
    QTest::newRow("text and CDATA") << QByteArray("<a>x<![CDATA[y]]></a>") << QString() << notSingle;
    QTest::newRow("child element") << QByteArray("<a><b>x</b></a>") << QString() << notSingle;
    QTest::newRow("text beside a comment") << QByteArray("<a>x<!--c--></a>") << QString() << notSingle;
    QTest::newRow("only a comment") << QByteArray("<a><!--c--></a>") << QString() << notSingle;
    QTest::newRow("empty CDATA section") << QByteArray("<a><![CDATA[]]></a>") << QString() << QString();
    QTest::newRow("comment, then text") << QByteArray("<a><!--c-->x</a>") << QString() << notSingle;
    QTest::newRow("element, then text") << QByteArray("<a><b/>x</a>") << QString() << notSingle;
    QTest::newRow("text, then element") << QByteArray("<a>x<b/></a>") << QString() << notSingle;
    // The reference gives the Kelvin sign U+212A, which looks like the letter K at the front but
    // is another character. Neither reading path may fold the one into the other.
    QTest::newRow("non-ASCII text and a reference")
        << QByteArray("<a>K\xC3\xA4&#x212A;</a>") << u"K\u00E4\u212A"_s << QString();
}

// text(), its UTF-8 forms and holdsText() tell the same of each element.
void TstXmldocument::textOfElement()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QFETCH(QString, error);
    XmlDocument document;
    const XmlNode a = loaded(document, input).DocumentElement();
    QCOMPARE(a.holdsText(), error.isEmpty());
    // Turns a result and an exception into one string, so that the three ways of reading can be
    // compared with the same expected value. For an error the string also holds the name of the
    // node the exception points to, which has to be the element asked and not one of its children.
    const auto textOrError = [](const auto& take) {
        try {
            return take();
        } catch (const XmlNodeError& e) {
            return u"error at "_s + e.node().nodeName() + u": "_s + e.message();
        }
    };
    const QString expected = error.isEmpty() ? text : u"error at a: "_s + error;
    QCOMPARE(textOrError([&] { return a.text(); }), expected);
    QCOMPARE(textOrError([&] { return QString::fromUtf8(a.utf8Text()); }), expected);
    QCOMPARE(textOrError([&] { return document.textOf(a).toString(); }), expected);
    const std::optional<QByteArrayView> single = a.nonEmptySingleTextUtf8();
    // This form does not throw: it gives nothing both for an element without a single text and for
    // one whose text is empty. A caller that has to tell those two apart needs holdsText() as
    // well.
    QCOMPARE(single.has_value(), error.isEmpty() && !text.isEmpty());
    if (single)
        QCOMPARE(QString::fromUtf8(*single), text);
    // Any other node has no such text: its children's, its own, or none.
    for (XmlNode child = a.firstChild(); !child.isNull(); child = child.nextSibling())
        QVERIFY(!child.nonEmptySingleTextUtf8() || child.isElement());
    // A null node is allowed here and gives nothing, whereas text() on one throws, as the last
    // test shows.
    QVERIFY(!XmlNode().nonEmptySingleTextUtf8());
}

// A text taken from a document, short or long, loaded or set, reads the same after the document
// is emptied and loaded anew, and goes into another document as it was.
void TstXmldocument::aTextTakenOutlivesItsDocument_data()
{
    // The rows vary what a taken text may rest on: the loaded bytes as they are, bytes behind a
    // mark, bytes converted from UTF-16, a text changed by decoding a reference, and one set by
    // the program. Short and long texts are both covered because the two may be held in different
    // ways.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("setText"); // set on the element after loading; null for none
    QTest::addColumn<QString>("text");

    const QString longText = QString(100'000, u'x') + u"\u00E4\U0001F600"_s;
    const QByteArray longUtf8 = "<a>" + longText.toUtf8() + "</a>";
    QTest::newRow("short, loaded") << QByteArray("<a>K\xC3\xA4se</a>") << QString() << u"K\u00E4se"_s;
    QTest::newRow("long, loaded") << longUtf8 << QString() << longText;
    QTest::newRow("long, after a byte-order mark") << "\xEF\xBB\xBF" + longUtf8 << QString() << longText;
    QTest::newRow("long, loaded from UTF-16")
        << utf16(u"<a>"_s + longText + u"</a>"_s, false, true) << QString() << longText;
    // Leaves off the first 3 bytes, the start tag, and puts a new one with a reference in front.
    // The reference makes the decoded text differ from the bytes of the file, so it cannot simply
    // point at them from its start.
    QTest::newRow("long, with references") << "<a>&amp;" + longUtf8.mid(3) << QString() << u"&"_s + longText;
    QTest::newRow("long, set") << QByteArray("<a/>") << longText << longText;
}

void TstXmldocument::aTextTakenOutlivesItsDocument()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, setText);
    QFETCH(QString, text);
    XmlText taken;
    {
        // The block ends the life of the document before the text is compared, so the text has to
        // keep alive whatever it points to.
        XmlDocument document;
        XmlNode a = loaded(document, input).DocumentElement();
        if (!setText.isNull())
            a.setText(setText);
        taken = document.textOf(a);
        document.clear();
        // Loads twice as many bytes as before into the cleared document. If the text still pointed
        // at memory that was given up, that memory could now hold the other letter and the
        // comparison would notice.
        loaded(document, "<b>" + QByteArray(200'000, 'y') + "</b>");
    }
    QCOMPARE(taken.toString(), text);
    XmlDocument other;
    XmlNode b = loaded(other, "<b/>").DocumentElement();
    b.setText(taken);
    QCOMPARE(b.text(), text);
}

// A long text taken from the loaded tree and set on another element reads as it was taken, also
// when the loaded tree no longer holds it where it was read, or another document takes it.
void TstXmldocument::aTextTakenGoesBackWhereverTheTreeChanged_data()
{
    // The second column says whether the element written holds the very bytes that were taken or a
    // copy. Sharing is expected just where the loaded tree still holds the text in its place; in
    // the other rows the content has to be the same at another address.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("shared");
    QTest::newRow("unchanged") << u"none"_s << true;
    QTest::newRow("its element holds another text") << u"text replaced"_s << false;
    QTest::newRow("another element in its place") << u"tree rebuilt"_s << false;
    QTest::newRow("set in another document") << u"other document"_s << false;
}

void TstXmldocument::aTextTakenGoesBackWhereverTheTreeChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, shared);
    const QString longText = QString(70'000, u'x') + u"\u00E4"_s;
    XmlDocument document;
    XmlNode root = loaded(document, "<r><a/><b>" + longText.toUtf8() + "</b><c>kurz</c></r>").DocumentElement();
    const XmlText taken = document.textOf(root.ChildNodes().FindNode(u"b"_s));
    // In the first case the element stays and its text changes, in the second a new element with
    // the same name takes its place. The text was taken before either change and must not pick up
    // the new content.
    if (change == u"text replaced") {
        root.ChildNodes().FindNode(u"b"_s).setText(u"anders"_s);
    } else if (change == u"tree rebuilt") {
        root.ChildNodes().clear();
        root.AddChild(u"b"_s).setText(u"anders"_s);
    }

    XmlDocument other;
    XmlDocument& target = change == u"other document" ? other : document;
    if (&target == &other)
        loaded(other, "<r/>");
    XmlNode written = target.DocumentElement().AddChild(u"e"_s);
    target.setText(written, taken);
    QCOMPARE(written.text(), longText);
    // Compares addresses, not content. It shows that a long text moved within one document is not
    // copied, which the content check in the line before could not tell.
    QCOMPARE(written.utf8Text().data() == taken.utf8().data(), shared);
    // The bytes may now be shared by the document and the taken text, so clearing the document
    // must not end them while the text is in use.
    document.clear();
    QCOMPARE(taken.toString(), longText);
}

// Whether every line of the text ends in CR LF, the last one too, and none in a blank or control
// character: what a save needs not change.
bool linesAreTrimmedCrLf(const QByteArray& text)
{
    // Looks at the bytes afresh, without asking the document, so that the form it reports can be
    // checked against something independent. A text without a break after its last line fails at
    // once, and so does an empty one.
    if (!text.endsWith("\r\n"))
        return false;
    for (const TextLines::LineSpan& line : TextLines::lineSpans(QByteArrayView(text))) {
        // The distance from the end of a line to the start of the next is the length of its break:
        // 2 for CR LF, 1 for a lone LF or CR. The length is tested first, so the byte at the end
        // is read only when there is one.
        if (line.next - line.end != 2 || text[line.end] != '\r')
            return false;
        // Without the cast, a byte of 0x80 and above could be negative where char is signed and
        // would pass for a control character. A line ending in an umlaut would then be taken as
        // untrimmed.
        if (line.end > line.start && static_cast<unsigned char>(text[line.end - 1]) <= 32)
            return false;
    }
    return true;
}

// The text says it is in that form exactly when it is: a save then takes it as it is.
void TstXmldocument::textKnowsWhenItsLinesAreTheSavedForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("addedText"); // of a child added to the document element; null for none
    QTest::addColumn<bool>("trimmedCrLf");
    QTest::newRow("elements") << QByteArray("<a><b v='x'>y</b></a>") << QString() << true;
    QTest::newRow("nodes outside the document element") << QByteArray("<!--c -->\n<a/>\n<?p v?>") << QString() << true;
    QTest::newRow("added child, laid out") << QByteArray("<a><b/></a>") << u"x"_s << true;
    // The blanks and tabs before the breaks are left out and the middle line becomes empty. Those
    // after z come before the end tag and are not at the end of a line, so they stay and the form
    // still holds.
    QTest::newRow("blanks before line breaks in a text") << QByteArray("<a/>") << u"x  \n\ty\t\n \nz \t"_s << true;
    QTest::newRow("text ending in a line break") << QByteArray("<a/>") << u"x \n"_s << true;
    // The content of comments and CDATA sections is written as it is, and loading turned their
    // breaks into LF. Such a line does not end in CR LF, so the text must not claim the form and a
    // save has to go over the lines.
    QTest::newRow("comment with a line break") << QByteArray("<a><!--x\ny--></a>") << QString() << false;
    QTest::newRow("comment with a blank before its line break")
        << QByteArray("<a><!--x \r\ny--></a>") << QString() << false;
    QTest::newRow("character data with a line break") << QByteArray("<a><![CDATA[x\n]]></a>") << QString() << false;
    // The added child makes the writer lay out the element, and still the one bare LF inside the
    // CDATA section decides. Lines that the writer ends itself do not make up for it.
    QTest::newRow("line break at the end of character data")
        << QByteArray("<a><b><![CDATA[x\n]]></b><c/></a>") << u"y"_s << false;
}

void TstXmldocument::textKnowsWhenItsLinesAreTheSavedForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, addedText);
    QFETCH(bool, trimmedCrLf);
    XmlDocument document;
    loaded(document, bytes);
    if (!addedText.isNull())
        document.DocumentElement().AddChild(u"c"_s).setText(addedText);
    const TextLines::Utf8Lines lines = document.XML();
    // First the expectation of the row is checked against the bytes, then the claim of the
    // document against the same value. A claim made wrongly would let a save keep lines that need
    // changing; one withheld would just cost time.
    QCOMPARE(linesAreTrimmedCrLf(lines.utf8()), trimmedCrLf);
    QCOMPARE(lines.form() == TextLines::Utf8Lines::Form::TrimmedCrLf, trimmedCrLf);
}

// The element loses a text, an element with a child and a comment, and keeps its attribute. The
// second half reads nodes of other kinds: a comment gives its content, and a processing
// instruction has its target as name and its data as text.
void TstXmldocument::setTextReplacesChildren()
{
    XmlDocument document;
    loaded(document, "<a x='1'>t<b><c/></b><!--c--></a>");
    XmlNode a = document.DocumentElement();
    a.setText(u"new"_s);
    QCOMPARE(a.ChildNodes().count(), 1);
    QCOMPARE(a.text(), u"new"_s);
    QCOMPARE(bodyLines(document), QStringList{u"<a x=\"1\">new</a>"_s});

    // The text of non-element nodes is their content.
    loaded(document, "<a><!--c--><?p d?>t</a>");
    const XmlNodeList children = document.DocumentElement().ChildNodes();
    QCOMPARE(children.item(0).nodeName(), u"#comment"_s);
    QCOMPARE(children.item(0).text(), u"c"_s);
    QCOMPARE(children.item(1).nodeName(), u"p"_s);
    QCOMPARE(children.item(1).text(), u"d"_s);
    QCOMPARE(children.item(1).utf8Text(), "d");
    QCOMPARE(children.item(2).nodeName(), u"#text"_s);
    // An index past the last child gives a null node and does not throw.
    QVERIFY(children.item(3).isNull());
}

void TstXmldocument::refusesWhatXmlCannotCarry_data()
{
    // The third column names the element or attribute, and for characters the first code point
    // that cannot be held. An empty name is refused like one with a blank or a leading digit.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");

    QTest::newRow("control character in text")
        << u"setText"_s << u"a\u0001"_s << u"Das Element \"a\" kann das Zeichen U+0001 nicht enthalten."_s;
    QTest::newRow("NUL in text") << u"setText"_s << QString(QChar(0))
                                 << u"Das Element \"a\" kann das Zeichen U+0000 nicht enthalten."_s;
    QTest::newRow("unpaired surrogate in text")
        << u"setText"_s << QString(QChar(0xD83D)) << u"Das Element \"a\" kann das Zeichen U+D83D nicht enthalten."_s;
    // Long texts are looked at eight characters at a time: the same faults far into one.
    const QString plain = u"Mähdrescher € "_s.repeated(5);
    QTest::newRow("control character far into a text")
        << u"setText"_s << plain + u"\u001F"_s + plain
        << u"Das Element \"a\" kann das Zeichen U+001F nicht enthalten."_s;
    // The repeated text has 14 characters five times, so the fault is the 71st character. It is
    // past several full steps of eight and at the very end of the text, where a last incomplete
    // step has to find it.
    QTest::newRow("U+FFFE far into a text")
        << u"setText"_s << plain + u"\uFFFE"_s << u"Das Element \"a\" kann das Zeichen U+FFFE nicht enthalten."_s;
    QTest::newRow("unpaired surrogate far into a text")
        << u"setText"_s << plain + QChar(0xDC00) + plain
        << u"Das Element \"a\" kann das Zeichen U+DC00 nicht enthalten."_s;
    QTest::newRow("U+FFFF in an attribute")
        << u"setAttribute"_s << u"x\uFFFF"_s
        << u"Das Attribut \"v\" des Elements \"a\" kann das Zeichen U+FFFF nicht enthalten."_s;
    QTest::newRow("element name with a blank")
        << u"AddChild"_s << u"a b"_s << u"\"a b\" ist kein gültiger Name für ein XML-Element."_s;
    QTest::newRow("element name starting with a digit")
        << u"AddChild"_s << u"1a"_s << u"\"1a\" ist kein gültiger Name für ein XML-Element."_s;
    QTest::newRow("empty attribute name")
        << u"setAttributeName"_s << QString() << u"\"\" ist kein gültiger Name für ein XML-Attribut."_s;
}

// Every kind of character a text can carry, in UTF-8 of one to four bytes, near the start, in
// the middle and at the end of texts long and short, is held as it was given.
void TstXmldocument::setTextHoldsEveryCharacterXmlCarries()
{
    // Texts without a surrogate pair are checked and encoded eight characters at a time, with room
    // made as they turn out longer in UTF-8; the others character by character.
    const QString characters = u"a\tb\nc\rd ä € \U0001F69C \uE000\uFFFD"_s;
    // Holds characters at the limits: U+07FF is the last with two bytes in UTF-8 and U+0800 the
    // first with three, U+E000 follows directly on the surrogates and U+FFFD is the last before
    // the two code points XML excludes. It has no surrogate pair, unlike the first string, so the
    // two take the different paths.
    const QString plain = u"Ballen aus Stroh\r\n\tä € \uE000\uFFFD\u07FF\u0800"_s;
    for (const QString& text :
         {characters, characters.repeated(7), u"x"_s.repeated(13) + characters, characters + u"\U0001F69C"_s, plain,
          plain.repeated(9), u"x"_s.repeated(5) + plain, u"€"_s.repeated(1000), u"abcdefg€"_s.repeated(300)}) {
        XmlDocument document;
        loaded(document, "<a/>");
        XmlNode a = document.DocumentElement();
        a.setText(text);
        QCOMPARE(a.text(), text);
        // Compared with the encoder of Qt, which catches a wrong byte that reading back through
        // the matching decoder could hide.
        QCOMPARE(a.utf8Text(), text.toUtf8());
    }
}

// Texts are encoded sixteen characters at a time, the ASCII ones at once, runs of others one by
// one and denser stretches eight at a time: every kind of character, alone or in runs, at every
// place within and across those steps, in ASCII text and in text of another script, is held as
// the general encoding gives it.
void TstXmldocument::setTextEncodesEveryCharacterWhereverItFalls()
{
    // The list has characters at the limits of one, two and three bytes in UTF-8, a surrogate
    // pair, the three control characters XML permits and short runs. Twelve entries at 41 places
    // with 8 lengths behind them, in two scripts, give 7872 texts.
    const QStringList characters = {u"\u0080"_s,     u"ä"_s,  u"\u07FF"_s, u"\u0800"_s, u"€"_s,  u"\uFFFD"_s,
                                    u"\U0001F69C"_s, u"\t"_s, u"\n"_s,     u"\r"_s,     u"äö"_s, u"€ä€"_s};
    // Repeated to 156 characters, so that the longest piece taken below, 40 in front and 40
    // behind, never reaches the end and the lengths are the ones asked for.
    const QString cyrillic = u"Пресс формирует тюки из соломы и сена; "_s.repeated(4);
    QStringList texts;
    for (const QString& character : characters) {
        for (int at = 0; at <= 40; ++at) {
            for (const int after : {0, 1, 7, 8, 15, 16, 17, 40}) {
                texts << QString(at, u'x') + character + QString(after, u'y');
                texts << cyrillic.left(at) + character + cyrillic.mid(at, after);
            }
        }
    }
    // Runs of other letters of every length, then ASCII of every length.
    for (int run = 1; run <= 70; ++run) {
        // Runs of two-byte letters alternate with ASCII three times and end in a run of three-byte
        // characters. The output grows to two and then three times the length of the input, so the
        // room for it has to be extended along the way.
        for (const int ascii : {1, 8, 16, 33})
            texts << (QString(run, u'ä') + QString(ascii, u'a')).repeated(3) + QString(run, u'€');
    }
    for (const QString& text : std::as_const(texts)) {
        XmlDocument document;
        loaded(document, "<a/>");
        XmlNode a = document.DocumentElement();
        a.setText(text);
        QCOMPARE(a.utf8Text(), text.toUtf8());
    }
}

// The same faults wherever they fall: after ASCII, in a run of other letters and in a denser
// stretch, at the ends of each step and of the text.
void TstXmldocument::setTextRefusesWhatXmlCannotCarryWhereverItFalls()
{
    // Both ends of the surrogate range appear as single units, which makes them unpaired: what
    // follows is the letter y or nothing. The others are two control characters and the two code
    // points at the end of the BMP.
    const QList<std::pair<QChar, QString>> faults = {{QChar(0x0001), u"U+0001"_s}, {QChar(0x001F), u"U+001F"_s},
                                                     {QChar(0xFFFE), u"U+FFFE"_s}, {QChar(0xFFFF), u"U+FFFF"_s},
                                                     {QChar(0xD800), u"U+D800"_s}, {QChar(0xDC00), u"U+DC00"_s}};
    const QStringList befores = {u"x"_s, u"ä"_s, u"Пресс ф"_s, u"压"_s};
    for (const auto& [fault, label] : faults) {
        for (const QString& before : befores) {
            // Tries each length up to 20 and then each seventh up to 69. The text in front is
            // repeated and cut to that length, so for the seven-character piece the cut falls at
            // changing places within it.
            for (int at = 0; at <= 70; at += (at < 20 ? 1 : 7)) {
                for (const int after : {0, 1, 9, 40}) {
                    const QString text = before.repeated(at).left(at) + fault + QString(after, u'y');
                    XmlDocument document;
                    loaded(document, "<a>old</a>");
                    try {
                        document.DocumentElement().setText(text);
                        QFAIL(qPrintable(u"no error for "_s + label + u" after "_s + QString::number(at)));
                    } catch (const Error& error) {
                        QCOMPARE(error.message(),
                                 u"Das Element \"a\" kann das Zeichen "_s + label + u" nicht enthalten."_s);
                    }
                    // The old text is still there, so the value is checked in full before the
                    // element is touched. A fault at the end of a long text must not leave the
                    // part before it behind.
                    QCOMPARE(document.DocumentElement().text(), u"old"_s);
                }
            }
        }
    }
}

// The operation named in the row selects the call. For a faulty attribute value the attribute
// already exists, so a partial change would be visible in the written line.
void TstXmldocument::refusesWhatXmlCannotCarry()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(QString, message);
    XmlDocument document;
    loaded(document, "<a v='old'>old</a>");
    XmlNode a = document.DocumentElement();
    try {
        if (operation == u"setText")
            a.setText(argument);
        else if (operation == u"setAttribute")
            a.setAttribute(u"v"_s, argument);
        else if (operation == u"setAttributeName")
            a.setAttribute(argument, u"x"_s);
        else
            a.AddChild(argument);
        QFAIL("no error");
    } catch (const Error& error) {
        QCOMPARE(error.message(), message);
    }
    // Holds for all four operations: a refused value leaves neither an empty attribute nor a
    // half-made child, and the old text and attribute are unchanged.
    QCOMPARE(bodyLines(document), QStringList{u"<a v=\"old\">old</a>"_s});
}

// The markup of a row is also the expected output, so it has to be spelled the way the document
// writes it, with double quotation marks and no blank before the end of an empty tag. In the first
// row the two names count as different; if the character were dropped, the load would fail with a
// repeated attribute.
void TstXmldocument::leadingFeffIsKept_data()
{
    QTest::addColumn<QString>("markup");

    // U+FEFF at the start of a name or value is a character of the document, not a byte-order mark.
    const QChar feff(0xFEFF);
    QTest::newRow("attribute names that differ only by it")
        << u"<modDesc descVersion=\"23\" "_s + feff + u"descVersion=\"99\"/>"_s;
    QTest::newRow("element name") << u"<"_s + feff + u"a>x</"_s + feff + u"a>"_s;
    QTest::newRow("text") << u"<a>"_s + feff + u"x</a>"_s;
    QTest::newRow("attribute value") << u"<a v=\""_s + feff + u"\"/>"_s;
    QTest::newRow("comment") << u"<a><!--"_s + feff + u"c--></a>"_s;
    QTest::newRow("CDATA section") << u"<a><![CDATA["_s + feff + u"]]></a>"_s;
    QTest::newRow("processing instruction") << u"<a><?"_s + feff + u"p "_s + feff + u"d?></a>"_s;
}

void TstXmldocument::leadingFeffIsKept()
{
    QFETCH(QString, markup);
    XmlDocument document;
    loaded(document, markup.toUtf8());
    QCOMPARE(bodyLines(document), QStringList{markup});

    XmlDocument again;
    // The second load starts with the declaration, so the character is inside the file here as
    // well and is not mistaken for the mark of the encoding.
    again.loadFromBytes(savedText(document.XML().toStringList()), sourceName);
    QCOMPARE(again.XML(), document.XML());
}

void TstXmldocument::namesAndValuesWithLeadingFeff()
{
    const QString feff(QChar(0xFEFF));
    XmlDocument document;
    loaded(document, (u"<modDesc descVersion=\"23\" "_s + feff + u"descVersion=\"99\"><"_s + feff + u"t>"_s + feff +
                      u"</"_s + feff + u"t></modDesc>"_s)
                         .toUtf8());
    // Looking up a name compares it with this character included: each of the two attributes is
    // found under its own spelling, and the element t is not found without it. Names and values
    // set by the program have to keep it in the same way as loaded ones.
    XmlNode root = document.DocumentElement();
    QCOMPARE(root.attribute(u"descVersion"_s), u"23"_s);
    QCOMPARE(root.attribute(feff + u"descVersion"_s), u"99"_s);
    const XmlNode t = root.ChildNodes().item(0);
    QCOMPARE(t.nodeName(), feff + u"t"_s);
    QCOMPARE(t.text(), feff);
    QVERIFY(root.ChildNodes().FindNode(u"t"_s).isNull());

    root.ChildNodes().clear();
    XmlNode added = root.AddChild(feff + u"n"_s);
    added.setAttribute(feff + u"v"_s, feff + u"w"_s);
    added.setText(feff + u"x"_s);
    QCOMPARE(bodyLines(document), (QStringList{u"<modDesc descVersion=\"23\" "_s + feff + u"descVersion=\"99\">"_s,
                                               u"\t<"_s + feff + u"n "_s + feff + u"v=\""_s + feff + u"w\">"_s + feff +
                                                   u"x</"_s + feff + u"n>"_s,
                                               u"</modDesc>"_s}));
}

// Setting an attribute that exists changes its value where it stands, and a new one goes to the
// end. An empty value is written and read back as present, and names are compared with their case,
// so Brand is not found.
void TstXmldocument::attributesKeepTheirOrder()
{
    XmlDocument document;
    loaded(document, "<a z='1' b='2'/>");
    XmlNode a = document.DocumentElement();
    a.setAttribute(u"b"_s, u"3"_s);
    a.setAttribute(u"active"_s, QString());
    a.setAttribute(u"brand"_s, u"Kuhn"_s);
    QCOMPARE(bodyLines(document), QStringList{u"<a z=\"1\" b=\"3\" active=\"\" brand=\"Kuhn\"/>"_s});
    QCOMPARE(a.attribute(u"active"_s), QString());
    QCOMPARE(a.attribute(u"Brand"_s), std::nullopt);
}

// Texts read from a document may share the bytes it was loaded from, so a value set later, also one
// shorter than the value it replaces, is written elsewhere.
void TstXmldocument::settingAValueLeavesTheLoadedBytes()
{
    // The view into the old value is taken before the change. Since the new value is a single
    // letter it would fit where the old one stood, and writing it there would alter the view and
    // the loaded bytes, while the attribute itself would look right.
    XmlDocument document;
    loaded(document, "<text name='bench_key_long' other='x'>words</text>");
    const QByteArray bytes = document.loadedBytes();
    XmlNode text = document.DocumentElement();
    const QByteArrayView key = *text.utf8Attribute("name");
    text.setAttribute(u"name"_s, u"k"_s);
    QCOMPARE(key, QByteArrayView("bench_key_long"));
    QCOMPARE(text.attribute(u"name"_s), u"k"_s);
    QCOMPARE(bodyLines(document), QStringList{u"<text name=\"k\" other=\"x\">words</text>"_s});
    QVERIFY(bytes.contains("bench_key_long"));
}

// The input puts other nodes that could match in front: the processing instruction has the target
// x and so the same node name as the elements sought. Name comparison respects case, so the
// capital letter gives -1.
void TstXmldocument::findNodeAndIndexOfLookAtElementsOnly()
{
    XmlDocument document;
    loaded(document, "<r><?x pi?><!--x-->t<y/><x>first</x><x>second</x></r>");
    const XmlNodeList children = document.DocumentElement().ChildNodes();
    QCOMPARE(children.count(), 6);
    QCOMPARE(children.FindNode(u"x"_s).text(), u"first"_s);
    // The index counts all six children although only elements are compared: the processing
    // instruction, the comment, the text and y take 0 to 3, so the first element x is at 4. It can
    // therefore be handed to item().
    QCOMPARE(children.IndexOf(u"x"_s), 4);
    QCOMPARE(children.IndexOf(u"y"_s), 3);
    QCOMPARE(children.IndexOf(u"X"_s), -1);
    QVERIFY(children.FindNode(u"missing"_s).isNull());
    // Searching for a name that is missing gives a null node and does not throw by itself; reading
    // its text does. Callers for whom the element is optional have to test isNull() first.
    QVERIFY_THROWS_EXCEPTION(Error, children.FindNode(u"missing"_s).text());
    QVERIFY_THROWS_EXCEPTION(Error, children.FindNode(u"missing"_s).utf8Text());
    QCOMPARE(children.FindNode(u"y"_s).parentNode().nodeName(), u"r"_s);
    // The document element is not without a parent: it has the document node, so a walk upwards
    // ends one step above the root.
    QCOMPARE(document.DocumentElement().parentNode().nodeName(), u"#document"_s);
}

// Runs the tests with a core application and no GUI. The generated moc file has to come after the
// class, since it defines the members that Q_OBJECT declares in this source file.
QTEST_GUILESS_MAIN(TstXmldocument)
#include "tst_xmldocument.moc"
