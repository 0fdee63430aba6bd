// The l10n texts as the texts' reader puts them into the table, and the table's own changes of
// them: every row in the file's order with the first text of each language, looked up by its key,
// also after the document it was read from has gone, and changed, added and taken out exactly.

#include "descriptor/DescriptorFields.h"
#include "descriptor/ModTexts.h"
#include "descriptor/TextsReader.h"
#include "xml/XmlDocument.h"

#include <QRegularExpression>
#include <QtTest>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

// The table's l10n texts, each as "key: language=text, …" in the order of its texts.
QStringList rowsOf(const ModTexts& texts)
{
    QStringList rows;
    // Rows are taken by index, not by key, so the result shows the table's own order and a
    // misplaced row fails the comparison.
    for (qsizetype index = 0; index < texts.l10nCount(); ++index) {
        const L10nText text = texts.l10nTextAt(index);
        QStringList cells;
        for (const LanguageText& language : text.texts())
            cells << language.language + u'=' + language.text;
        // A key without texts gives an empty join, so its row is just the key with a colon and a
        // space, such as "k: ".
        rows << text.key() + u": "_s + cells.join(u", "_s);
    }
    return rows;
}

// Every key finds its own row, and each row's texts are those the table shows.
void verifyLookups(const ModTexts& texts)
{
    for (qsizetype index = 0; index < texts.l10nCount(); ++index) {
        const L10nText text = texts.l10nTextAt(index);
        // The key is turned back into a row and compared with the index it came from, so a lookup
        // that finds a neighbour, or nothing after rows have moved, is caught.
        const std::optional<ModTexts::Row> row = texts.rowOfKey(text.key());
        // The test for a found row comes first, as the index is read through the optional. A
        // failure leaves only this helper; it is recorded, and the calling test runs on.
        QVERIFY2(row && row->index == index, qPrintable(text.key()));
        QCOMPARE(texts.rowName(*row), text.key());
        for (const LanguageText& language : text.texts())
            QCOMPARE(texts.text(*row, language.language), language.text);
    }
}

// Builds a string from raw UTF-16 code units, so lone surrogates can be written. The length is
// passed along, so a NUL among the units does not end the string, and the units are copied before
// the list goes.
QString units(std::initializer_list<char16_t> codeUnits)
{
    return QString(reinterpret_cast<const QChar*>(codeUnits.begin()), qsizetype(codeUnits.size()));
}

QByteArray descriptor(const QByteArray& section)
{
    return "<modDesc descVersion=\"23\"><l10n>" + section + "</l10n></modDesc>";
}

// The same descriptor in UTF-16, which the document converts before it parses.
QByteArray inUtf16(const QByteArray& utf8)
{
    const QString text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s + QString::fromUtf8(utf8);
    // The length of two is given because these bytes are the little-endian byte-order mark. The
    // code units follow as they lie in memory, which agrees with the mark on a little-endian
    // machine.
    QByteArray bytes("\xFF\xFE", 2);
    // size() counts code units of two bytes each, so a letter outside the basic plane, such as an
    // emoji, counts as two units and adds four bytes.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// One key with forty languages, l0 to l39, and then l35 a second time. Its text "again" must not
// replace "t35", which was read first.
QByteArray manyLanguages()
{
    QByteArray text = "<text name=\"k\">";
    for (int i = 0; i < 40; ++i)
        text += "<l" + QByteArray::number(i) + ">t" + QByteArray::number(i) + "</l" + QByteArray::number(i) + ">";
    return text + "<l35>again</l35></text>";
}

// The row expected for manyLanguages(). arg() fills both places with the same number, so 7 gives
// "l7=t7", and the repeated l35 leaves no trace.
QStringList manyLanguagesRow()
{
    QStringList cells;
    for (int i = 0; i < 40; ++i)
        cells << u"l%1=t%1"_s.arg(i);
    return {u"k: "_s + cells.join(u", "_s)};
}

// Keys k0 to k(count-1), each with one short English text that carries the key's number, so a text
// put into the wrong row shows.
QByteArray manyKeys(int count)
{
    QByteArray section;
    for (int i = 0; i < count; ++i)
        section += "<text name=\"k" + QByteArray::number(i) + "\"><en>v" + QByteArray::number(i) + "</en></text>";
    return section;
}

// The rows expected for manyKeys() of the same count; the two must be kept in step.
QStringList manyKeysRows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << u"k%1: en=v%1"_s.arg(i);
    return rows;
}

// Texts of `count` keys from `first` on, each `size` letters long.
QByteArray longTexts(int first, int count, int size)
{
    QByteArray section;
    for (int i = first; i < first + count; ++i)
        section += "<text name=\"k" + QByteArray::number(i) + "\"><en>" + QByteArray(size, 'x') + "</en></text>";
    return section;
}

// The rows expected for longTexts() with the same arguments.
QStringList longTextsRows(int first, int count, int size)
{
    QStringList rows;
    for (int i = first; i < first + count; ++i)
        rows << u"k%1: en="_s.arg(i) + QString(size, u'x');
    return rows;
}

// Keys that differ in the case of their letters alone, each with its own text.
QByteArray keysInTwoCases(int count)
{
    QByteArray section;
    for (int i = 0; i < count; ++i) {
        // Both spellings of a number follow each other directly, key0, KEY0, key1, KEY1, and
        // keysInTwoCasesRows() lists them in the same order.
        for (const char* key : {"key", "KEY"})
            section += "<text name=\"" + QByteArray(key) + QByteArray::number(i) + "\"><en>" + key + "</en></text>";
    }
    return section;
}

QStringList keysInTwoCasesRows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << u"key%1: en=key"_s.arg(i) << u"KEY%1: en=KEY"_s.arg(i);
    return rows;
}

// Keys whose fast hashes share their low twelve bits, as those of a file made to collide would:
// they share their place in an index of up to 4096 places.
QList<QByteArray> collidingKeys(int count)
{
    QList<QByteArray> keys;
    // The place is that of "c0", so the search always finds its first key at once. The mask 0xFFF
    // keeps the low twelve bits, 4096 places.
    const quint32 place = L10nKeyHash::fast("c0") & 0xFFF;
    // The loop ends by the keys found, not by the numbers tried; with an evenly spread hash about
    // one number in 4096 fits. The search always runs the same way, so a longer list begins with
    // the keys of a shorter one.
    for (int i = 0; keys.size() < count; ++i) {
        const QByteArray key = "c" + QByteArray::number(i);
        if ((L10nKeyHash::fast(key) & 0xFFF) == place)
            keys << key;
    }
    return keys;
}

// Each key is also its own text, so a lookup that confuses two colliding keys shows in the text.
// Keys go in unescaped and must hold no markup characters.
QByteArray sectionOf(const QList<QByteArray>& keys, const char* language)
{
    QByteArray section;
    for (const QByteArray& key : keys)
        section += "<text name=\"" + key + "\"><" + language + ">" + key + "</" + language + "></text>";
    return section;
}

// A table read from a section of its own, for the changes.
struct Table {
    explicit Table(const QByteArray& section)
    {
        // The document ends with the constructor, so every test that uses a Table works on texts
        // whose document has already gone.
        XmlDocument document;
        document.loadFromBytes(descriptor(section), u"modDesc.xml"_s);
        Extra::readTexts(document, texts);
    }

    // Takes the row without asking whether there is one, so the key must be in the table. Rows are
    // looked up afresh for each change, as removals and additions can move them.
    ModTexts::Row row(const QString& key) const { return *texts.rowOfKey(key); }

    // Declared before the texts, which are built from it: members are made in the order of
    // declaration and destroyed in reverse.
    DescriptorFields fields;
    ModTexts texts{fields};
};

using Change = std::function<void(Table&)>;

// Three keys in a fixed order: one with two languages, one with a single language, and one with
// letters beyond ASCII. The expected rows in the tests below rest on it.
const QByteArray threeKeys = "<text name=\"a\"><en>A</en><de>Ä</de></text><text name=\"b\"><en>B</en></text>"
                             "<text name=\"Grüße\"><en>C</en></text>";

} // namespace

// Lets a test column hold the function. The macro specialises a Qt template and so has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TstTextsReader : public QObject {
    Q_OBJECT

private slots:
    void readsTheSection_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("in the file's order")
            << QByteArray("<text name=\"b\"><en>B</en><de>Be</de></text><text name=\"a\"><fr>A</fr></text>")
            << QStringList{"b: en=B, de=Be", "a: fr=A"};
        QTest::newRow("a language twice: the first")
            << QByteArray("<text name=\"k\"><fr>Eins</fr><fr>Zwei</fr></text>") << QStringList{"k: fr=Eins"};
        // The second k adds only what the first lacks: "it" is taken, "fr" stays "Eins". The row
        // keeps the place of the first k, before j.
        QTest::newRow("a key twice: the first text of each language")
            << QByteArray("<text name=\"k\"><fr>Eins</fr></text><text name=\"j\"><en>J</en></text>"
                          "<text name=\"k\"><fr>Zwei</fr><it>Due</it></text>")
            << QStringList{"k: fr=Eins, it=Due", "j: en=J"};
        // An element with a child element does not count as a text at all, so the second "fr" is
        // the first one that does.
        QTest::newRow("markup is no text")
            << QByteArray("<text name=\"k\"><fr>a<b/>c</fr><fr>Zwei</fr></text>") << QStringList{"k: fr=Zwei"};
        QTest::newRow("texts beside comments and character data, joined")
            << QByteArray("<text name=\"k\"><en>a<!--x-->b<![CDATA[<c>]]></en><de><![CDATA[d]]></de></text>")
            << QStringList{"k: en=ab<c>, de=d"};
        // Both spellings of an empty element are texts of no length, shown as "en=", which differs
        // from a language that is absent.
        QTest::newRow("an empty text") << QByteArray("<text name=\"k\"><en/><de>D</de><fr></fr></text>")
                                       << QStringList{"k: en=, de=D, fr="};
        // The literal is split after \x9F because a hex escape takes in every hex digit that
        // follows, and the next letter, e, is one.
        QTest::newRow("references and letters beyond ASCII")
            << QByteArray("<text name=\"Gr&#xFC;\xC3\x9F"
                          "e &amp; &#x1F600;\"><ru>Привет &lt;x&gt;</ru></text>")
            << QStringList{u"Grüße & 😀: ru=Привет <x>"_s};
        // U+FEFF within a key or a text is a letter like others and must be kept, though the same
        // character at the start of a file is a mark.
        QTest::newRow("a byte-order mark leading key and text")
            << QByteArray("<text name=\"&#xFEFF;k\"><en>&#xFEFF;v</en></text>")
            << QStringList{u"\uFEFFk: en=\uFEFFv"_s};
        // Elements without a name, with an empty name or with another tag give no row. The last
        // key has no language element and still gives one; its lang attribute makes no text.
        QTest::newRow("no key, an empty key, other elements")
            << QByteArray("<text><en>x</en></text><text name=\"\"><en>y</en></text><other name=\"o\"><en>z</en></other>"
                          "<!-- c -->te<text name=\"k\" lang=\"en\"/>")
            << QStringList{"k: "};
        QTest::newRow("languages past the first thirty-two") << manyLanguages() << manyLanguagesRow();
        // The late k17 must find its row among 3000 keys: "de" is added to it and its second "en"
        // is dropped.
        QTest::newRow("many keys, one again after them")
            << manyKeys(3000) + "<text name=\"k17\"><de>D</de><en>other</en></text>"
            << QStringList(manyKeysRows(3000))
                   .replaceInStrings(QRegularExpression(u"^k17: en=v17$"_s), u"k17: en=v17, de=D"_s);
        // The table makes room for the texts from a guess after the first of them, which may be
        // far off either way.
        QTest::newRow("long texts first, many short ones after them")
            << longTexts(0, 70, 2000) + manyKeys(3000).replace("\"k", "\"s")
            << longTextsRows(0, 70, 2000) + QStringList(manyKeysRows(3000)).replaceInStrings(u"k"_s, u"s"_s);
        QTest::newRow("short texts first, a long one after them")
            << manyKeys(100) + longTexts(100, 1, 200000) << manyKeysRows(100) + longTextsRows(100, 1, 200000);
        QTest::newRow("keys in two cases, before and after the guess")
            << keysInTwoCases(500) << keysInTwoCasesRows(500);
        // The keys come three times: first with "en", then with "de", which joins the rows, then
        // with "en" again, which changes nothing. Key 7 ends as "k7: en=v7, de=v7".
        QTest::newRow("keys again after the guess")
            << manyKeys(40) + manyKeys(40).replace("<en>", "<de>").replace("</en>", "</de>") + manyKeys(40)
            << QStringList(manyKeysRows(40))
                   .replaceInStrings(QRegularExpression(u"en=v(\\d+)$"_s), u"en=v\\1, de=v\\1"_s);
        // Three times as many keys for one place as farFromPlace, so that the index has to leave
        // the fast hash while reading.
        const QList<QByteArray> colliding = collidingKeys(3 * int(L10nKeyHash::farFromPlace));
        QStringList collidingRows;
        for (qsizetype i = 0; i < colliding.size(); ++i)
            collidingRows << QString::fromLatin1(colliding.at(i) + ": en=" + colliding.at(i) +
                                                 (i < 10 ? ", de=" + colliding.at(i) : ""));
        // The "de" texts of the first ten keys come after all the others, so they are looked up
        // again late. The list must therefore hold at least ten keys.
        QTest::newRow("keys that collide, some again after the index took the strong hash")
            << sectionOf(colliding, "en") + sectionOf(colliding.first(10), "de") << collidingRows;
    }

    // In UTF-8 the texts lie where the file was parsed, in UTF-16 in its conversion: either way they
    // stay what was read after the document has gone.
    void readsTheSection()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, rows);
        for (const bool utf16 : {false, true}) {
            DescriptorFields fields;
            ModTexts texts(fields);
            {
                // The inner block ends the document's life before the second comparison.
                XmlDocument document;
                const QByteArray bytes = utf16 ? inUtf16(descriptor(section)) : descriptor(section);
                document.loadFromBytes(bytes, u"modDesc.xml"_s);
                Extra::readTexts(document, texts);
                QCOMPARE(rowsOf(texts), rows);
                // Loading something else into the same document gives up its earlier content while
                // the table is still in use, a second way for texts that merely point into it to
                // go wrong.
                document.loadFromBytes("<modDesc><l10n><text name=\"other\"/></l10n></modDesc>", u"other.xml"_s);
            }
            QCOMPARE(rowsOf(texts), rows);
            verifyLookups(texts);
            // Reading alone is no change, even where repeated or keyless entries were left out.
            QVERIFY(texts.hasSection());
            QVERIFY(texts.sectionUnchanged());
        }
    }

    // The languages of the table are those with a text, in the order of the game's codes.
    void languagesOfTheTexts()
    {
        // The languages stand in an order other than the expected one and are spread over two
        // keys; "xx" comes last in the result.
        const Table table(
            "<text name=\"k\"><xx>X</xx><en/><fr>F</fr></text><text name=\"j\"><de>D</de><en>E</en></text>");
        QCOMPARE(table.texts.languages(), QStringList({"en", "de", "fr", "xx"}));
        // Keys are told apart by case, so "K" does not find "k".
        QVERIFY(!table.texts.rowOfKey(u"K"_s));
        QVERIFY(!table.texts.l10nText(u"missing"_s));
    }

    // Each row gives a change to make on a table of threeKeys, the rows it must leave, and whether
    // the section still counts as unchanged.
    void changes_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("sectionUnchanged");
        const QStringList asRead{u"a: en=A, de=Ä"_s, u"b: en=B"_s, u"Grüße: en=C"_s};
        QTest::newRow("nothing") << Change([](Table&) {}) << asRead << true;
        QTest::newRow("a text changed") << Change([](Table& table) {
            table.texts.setText(table.row(u"a"_s), u"de"_s, u"Ae"_s);
        }) << QStringList{u"a: en=A, de=Ae"_s, u"b: en=B"_s, u"Grüße: en=C"_s}
                                        << false;
        // The section counts as unchanged once its texts equal those read, however many calls came
        // between.
        QTest::newRow("a text changed and set back") << Change([](Table& table) {
            table.texts.setText(table.row(u"Grüße"_s), u"en"_s, u"X"_s);
            table.texts.setText(table.row(u"Grüße"_s), u"en"_s, u"C"_s);
        }) << asRead << true;
        // "pl" is set before "fr" but shown after it, so the order comes from the codes and not
        // from the calls; "en", which was read, stays in front.
        QTest::newRow("new languages behind those read, in the order of the codes") << Change([](Table& table) {
            table.texts.setText(table.row(u"b"_s), u"pl"_s, u"P"_s);
            table.texts.setText(table.row(u"b"_s), u"fr"_s, u"F"_s);
        }) << QStringList{u"a: en=A, de=Ä"_s, u"b: en=B, fr=F, pl=P"_s, u"Grüße: en=C"_s}
                                                                                    << false;
        // Emptying "en" leaves "en=" because it was read, while "fr", which was only added,
        // disappears from the row.
        QTest::newRow("emptied: one read stays empty, a new one goes") << Change([](Table& table) {
            table.texts.setText(table.row(u"a"_s), u"en"_s, QString());
            table.texts.setText(table.row(u"a"_s), u"fr"_s, u"F"_s);
            table.texts.setText(table.row(u"a"_s), u"fr"_s, QString());
        }) << QStringList{u"a: en=, de=Ä"_s, u"b: en=B"_s, u"Grüße: en=C"_s}
                                                                       << false;
        QTest::newRow("a key taken out, the others still found")
            << Change([](Table& table) { table.texts.removeKey(u"a"_s); })
            << QStringList{u"b: en=B"_s, u"Grüße: en=C"_s} << false;
        // The key comes back as a new one: behind the others, without its old text, and the
        // section counts as changed.
        QTest::newRow("a key taken out and added again") << Change([](Table& table) {
            table.texts.removeKey(u"b"_s);
            QVERIFY(table.texts.addKey(u"b"_s));
            table.texts.setText(table.row(u"b"_s), u"en"_s, u"New"_s);
        }) << QStringList{u"a: en=A, de=Ä"_s, u"Grüße: en=C"_s, u"b: en=New"_s}
                                                         << false;
        // addKey() refuses a key already there and an empty one, and a refusal leaves the section
        // unchanged.
        QTest::newRow("a key that is read is not added again") << Change([](Table& table) {
            QVERIFY(!table.texts.addKey(u"Grüße"_s));
            QVERIFY(!table.texts.addKey(QString()));
        }) << asRead << true;
        // Keys and texts given that are not valid UTF-16 have no UTF-8: they, and a key that holds
        // a NUL, are still told from every other and given back as they were given.
        const QString high = units({0xD800});
        // Together the two halves form the valid pair U+10000, which must be a key apart from
        // either half. The change below captures them by value, as it runs after this function has
        // returned.
        const QString low = units({0xDC00});
        QTest::newRow("keys and texts that are not valid UTF-16")
            << Change([=](Table& table) {
                   // "x" comes after the key x, NUL, y, so a comparison that stopped at the NUL
                   // would take it for one already added.
                   for (const QString& key : {high, low, high + low, units({'x', 0, 'y'}), u"x"_s})
                       QVERIFY2(table.texts.addKey(key), qPrintable(key));
                   table.texts.setText(table.row(low), u"en"_s, units({0xDFFF, '!'}));
               })
            << (QStringList(asRead) << high + u": "_s << low + u": en="_s + units({0xDFFF, '!'}) << u"\U00010000: "_s
                                    << units({'x', 0, 'y', ':', ' '}) << u"x: "_s)
            << false;
    }

    void changes()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, rows);
        QFETCH(bool, sectionUnchanged);
        // Each row starts from a freshly read table, so no change carries over into the next.
        Table table(threeKeys);
        change(table);
        QCOMPARE(rowsOf(table.texts), rows);
        verifyLookups(table.texts);
        QCOMPARE(table.texts.sectionUnchanged(), sectionUnchanged);
        // Where "a" was taken out there is nothing to ask. Otherwise its own flag must agree with
        // its row, also when only other keys were changed.
        if (const std::optional<L10nText> a = table.texts.l10nText(u"a"_s))
            QCOMPARE(a->unchanged(), rows.first() == u"a: en=A, de=Ä"_s);
    }

    // Keys that collide are found, taken out and added as any others, before and after the index
    // took the strong hash.
    void collidingKeysAreTakenOutAndAdded()
    {
        // The first three quarters of the keys are read from the section; the last quarter is
        // added by hand later.
        const QList<QByteArray> colliding = collidingKeys(4 * int(L10nKeyHash::farFromPlace));
        const qsizetype read = 3 * L10nKeyHash::farFromPlace;
        Table table(sectionOf(colliding.first(read), "en"));
        QStringList rows = rowsOf(table.texts);
        // Every third key goes, 0, 3, 6 and so on, which leaves gaps among keys that share one
        // place; those behind a gap must still be found.
        for (qsizetype i = 0; i < read; i += 3) {
            table.texts.removeKey(QString::fromLatin1(colliding.at(i)));
            rows.removeOne(QString::fromLatin1(colliding.at(i) + ": en=" + colliding.at(i)));
        }
        for (const QByteArray& key : colliding.sliced(read)) {
            QVERIFY(table.texts.addKey(QString::fromLatin1(key)));
            rows << QString::fromLatin1(key + ": ");
        }
        // Key 1 was read and not taken out, as 1 is no multiple of three, so adding it must fail
        // despite the removals around it.
        QVERIFY(!table.texts.addKey(QString::fromLatin1(colliding.at(1))));
        QCOMPARE(rowsOf(table.texts), rows);
        verifyLookups(table.texts);
        for (qsizetype i = 0; i < read; i += 3)
            QVERIFY(!table.texts.rowOfKey(QString::fromLatin1(colliding.at(i))));
    }

    // A key taken out is kept, as read, for the writers, which take it from the places it was read in.
    void removedKeysAreKeptAsRead()
    {
        Table table(threeKeys);
        // Changed before it is taken out, so that the kept entry must show both the changed text
        // and the one read.
        table.texts.setText(table.row(u"a"_s), u"en"_s, u"Changed"_s);
        table.texts.removeKey(u"a"_s);
        table.texts.removeKey(u"Grüße"_s);
        QVERIFY(table.texts.addKey(u"new"_s));
        // A key that was added and never read leaves nothing among the removed ones, so two remain
        // below, not three.
        table.texts.removeKey(u"new"_s);
        const QList<L10nText> removed = table.texts.removedL10nTexts();
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed.at(0).key(), u"a"_s);
        QCOMPARE(removed.at(0).text(u"en"_s)->text, u"Changed"_s);
        QCOMPARE(removed.at(0).text(u"en"_s)->asRead, std::optional<QString>(u"A"_s));
        QCOMPARE(removed.at(1).key(), u"Grüße"_s);
        QVERIFY(removed.at(1).inSection() && removed.at(1).read());
        QCOMPARE(rowsOf(table.texts), QStringList{u"b: en=B"_s});
        verifyLookups(table.texts);
    }
};

// The main function sets up a QCoreApplication, as nothing here needs a screen. The moc file is
// included because the Q_OBJECT class stands in a source file and not in a header.
QTEST_GUILESS_MAIN(TstTextsReader)
#include "tst_textsreader.moc"
