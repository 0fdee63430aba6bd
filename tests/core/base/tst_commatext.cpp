/*
 * Checks how CommaText::split cuts a text into items. The data function fills a table that pairs a
 * text with the list it must give, and the test function runs once for each row, so a new rule
 * needs only a new row. The rows cover blanks as separators, empty items made by commas, quoted
 * items with doubled or unclosed quotes, and NUL as the end of the text.
 */
#include "base/CommaText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstCommatext : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
};

void TstCommatext::split_data()
{
    // QFETCH in split() looks the columns up by these names and types, so a change here must be
    // made there too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    // Empty and blank texts.
    QTest::newRow("empty text") << QString() << QStringList();
    QTest::newRow("only blanks") << u"   "_s << QStringList();
    // The control character 0x01 counts as a blank here, just as tab and line break do.
    QTest::newRow("only control characters") << u"\t\r\n\x01"_s << QStringList();

    // Plain items.
    QTest::newRow("one item") << u"tractors"_s << QStringList{u"tractors"_s};
    QTest::newRow("blanks around items dropped") << u" a , b "_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("blank splits an item") << u"a b"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("tab and line break split items") << u"a\tb\r\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("unquoted two-word name gives two items")
        << u"tractors,baling,front loaders"_s << QStringList{u"tractors"_s, u"baling"_s, u"front"_s, u"loaders"_s};
    QTest::newRow("quote inside a plain item is literal") << u"ab\"cd,ef"_s << QStringList{u"ab\"cd"_s, u"ef"_s};
    QTest::newRow("characters above 127 belong to items")
        << u"Mähdrescher,Ладе"_s << QStringList{u"Mähdrescher"_s, u"Ладе"_s};

    // Empty items from commas.
    QTest::newRow("trailing comma adds an empty item") << u"a,"_s << QStringList{u"a"_s, QString()};
    // Only a comma that is the very last character adds an empty item. "a," gives two items, but
    // with a blank behind the comma the same text gives one.
    QTest::newRow("comma followed by a blank adds nothing") << u"a, "_s << QStringList{u"a"_s};
    QTest::newRow("two commas give an empty middle item") << u"a,,b"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("blanks between two commas") << u"a, ,b"_s << QStringList{u"a"_s, QString(), u"b"_s};
    // One empty item stands before the comma and one after it, because the comma is also the last
    // character. By the same count two commas give three.
    QTest::newRow("lone comma") << u","_s << QStringList{QString(), QString()};
    QTest::newRow("two commas alone") << u",,"_s << QStringList{QString(), QString(), QString()};
    QTest::newRow("leading comma") << u",a"_s << QStringList{QString(), u"a"_s};

    // Quoted items.
    QTest::newRow("quoted name keeps its blank")
        << u"tractors,baling,\"front loaders\""_s << QStringList{u"tractors"_s, u"baling"_s, u"front loaders"_s};
    QTest::newRow("quoted item keeps commas and line breaks")
        << u"\"a,b\r\nc\",d"_s << QStringList{u"a,b\r\nc"_s, u"d"_s};
    QTest::newRow("doubled quote stands for one") << u"\"a\"\"b\""_s << QStringList{u"a\"b"_s};
    QTest::newRow("empty quotes give one empty item") << u"\"\""_s << QStringList{QString()};
    // Blanks outside the quotes are dropped, those inside belong to the item.
    QTest::newRow("quoted item with blanks outside") << u"  \" x \"  ,y"_s << QStringList{u" x "_s, u"y"_s};
    QTest::newRow("unclosed quote runs to the end") << u"\"abc"_s << QStringList{u"abc"_s};
    QTest::newRow("unclosed one-letter quote") << u"\"a"_s << QStringList{u"a"_s};
    QTest::newRow("unclosed quote after an item") << u"x,\"y"_s << QStringList{u"x"_s, u"y"_s};
    // After the opening quote come the letter and a doubled quote, which stands for one literal
    // quote. Nothing is left to close the item, so it ends with the text.
    QTest::newRow("unclosed quote ending in a doubled quote") << u"\"a\"\""_s << QStringList{u"a\""_s};
    QTest::newRow("lone quote") << u"\""_s << QStringList{QString()};
    QTest::newRow("text right after a closing quote is a new item")
        << u"\"ab\"cd,ef"_s << QStringList{u"ab"_s, u"cd"_s, u"ef"_s};
    QTest::newRow("blank after a closing quote") << u"\"ab\" cd"_s << QStringList{u"ab"_s, u"cd"_s};
    QTest::newRow("quoted item then trailing comma") << u"\"a b\","_s << QStringList{u"a b"_s, QString()};

    // NUL ends the text.
    QTest::newRow("NUL ends the text") << u"a\0b,c"_s << QStringList{u"a"_s};
    // The _s literal carries its length, so the NUL and what follows do reach split(). The comma
    // counts as the last character, as in "a,", and adds an empty item.
    QTest::newRow("NUL right after a comma is the end") << u"a,\0b"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("NUL inside quotes ends the text") << u"\"a\0b\",c"_s << QStringList{u"a"_s};
}

void TstCommatext::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    // A null and an empty QString compare equal, so rows that expect QString() accept either.
    QCOMPARE(CommaText::split(text), items);
}

QTEST_GUILESS_MAIN(TstCommatext)
#include "tst_commatext.moc"
