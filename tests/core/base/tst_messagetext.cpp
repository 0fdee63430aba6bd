/*
 * Checks how text from outside is made fit to show in a message. Both functions write control
 * characters as U+ and four hex digits, so an escape sequence cannot act on a terminal. excerpt
 * also cuts after 80 characters and adds an ellipsis, while fileName keeps the whole name. Each
 * function has its own table of input and shown text.
 */
#include "base/MessageText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstMessagetext : public QObject {
    Q_OBJECT

private slots:
    void excerpt_data();
    void excerpt();
    void fileName_data();
    void fileName();
};

void TstMessagetext::excerpt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString eighty(80, u'x');
    QTest::newRow("short text as it is") << u"storeItem"_s << u"storeItem"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("exactly 80 characters") << eighty << eighty;
    // The ellipsis comes on top of the 80 characters kept, so the result is 81 long, the same as
    // the input.
    QTest::newRow("81 characters") << eighty + u"y"_s << eighty + u"…"_s;
    QTest::newRow("10 MiB") << QString(10 * 1024 * 1024, u'n') << QString(80, u'n') + u"…"_s;
    // Only the control character is rewritten. The "[31m" behind it stays as plain text.
    QTest::newRow("escape and bell") << u"\x1B[31mred\a"_s << u"U+001B[31mredU+0007"_s;
    QTest::newRow("tab, line break, NUL") << u"a\tb\nc"_s + QChar(0) << u"aU+0009bU+000AcU+0000"_s;
    QTest::newRow("DEL and C1 controls") << u"\x7F\u0085\u009B"_s << u"U+007FU+0085U+009B"_s;
    QTest::newRow("letters beyond ASCII as they are") << u"Bührer € Ладе \u00A0"_s << u"Bührer € Ладе \u00A0"_s;
    // A surrogate without its partner is no character, so it is written out by its number, like a
    // control.
    QTest::newRow("unpaired surrogates") << QString(QChar(0xD800)) + u"a"_s + QChar(0xDC00) << u"U+D800aU+DC00"_s;
    // A character beyond the BMP is one character, and an excerpt never splits it.
    QTest::newRow("pair counts once") << QString(79, u'x') + u"\U0001F69C\U0001F69C"_s
                                      << QString(79, u'x') + u"\U0001F69C…"_s;
    // The limit counts characters of the input, not of the output. Eighty escapes become 80 times
    // six, or 480, characters, and only the z is cut.
    QTest::newRow("control characters count once")
        << QString(80, QChar(0x1B)) + u"z"_s << u"U+001B"_s.repeated(80) + u"…"_s;
}

void TstMessagetext::excerpt()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(MessageText::excerpt(text), shown);
}

// Differs from the excerpt table in two ways: length does not matter, and a lone low surrogate
// stays as it is, where excerpt would spell it out.
void TstMessagetext::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a plain path as it is")
        << u"/home/anna/mods/FS15_Mähdrescher.zip"_s << u"/home/anna/mods/FS15_Mähdrescher.zip"_s;
    // Well over the 80 characters at which excerpt cuts, yet nothing is dropped and no ellipsis is
    // added.
    QTest::newRow("a long path whole") << QString(300, u'p') << QString(300, u'p');
    QTest::newRow("terminal controls") << u"mod\x1b[2J\x07.xml"_s << u"modU+001B[2JU+0007.xml"_s;
    QTest::newRow("C1 control") << u"a\u009Bb"_s << u"aU+009Bb"_s;
    // A byte of the name that is no UTF-8 stands as base/FileName gives it.
    QTest::newRow("a byte that is no UTF-8")
        << u"M"_s + QChar(0xDCFC) + u"ller"_s << u"M"_s + QChar(0xDCFC) + u"ller"_s;
}

void TstMessagetext::fileName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(MessageText::fileName(name), shown);
}

QTEST_GUILESS_MAIN(TstMessagetext)
#include "tst_messagetext.moc"
