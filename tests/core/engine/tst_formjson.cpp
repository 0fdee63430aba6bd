/*
 * Checks how descriptor fields and a mod's texts are written as JSON and how JSON is applied to
 * the fields. A test fills a DescriptorFields, writes it through FormJson, and compares the bytes
 * with a literal or with what QJsonDocument writes for the same text; many tests then read the
 * JSON back. Texts enter a field in two ways, as typed or as read from a descriptor, and both must
 * give the same bytes. Lists need their items before a name is applied or an index selected. Slots
 * ending in _data supply the rows for the test of the same name.
 */
#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/ModTexts.h"
#include "engine/FormJson.h"
#include "tests/support/TextAsRead.h"
#include "xml/XmlCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Reads with Qt's own parser rather than FormJson::parse(), so that output is judged by a reader
// independent of FormJson. Texts that begin with U+FEFF must go through FormJson::parse() instead,
// as Qt's reader drops that character.
QJsonObject object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A failed parse leaves a null document, which is no object either, so this one test covers
    // both cases. A valid array also ends the run here, though the parser then has no error to
    // report.
    if (!document.isObject())
        qFatal("not a JSON object: %s", qPrintable(error.errorString()));
    return document.object();
}

// Must run before apply() in a test whose JSON names functions, because apply() refuses a name
// that is not in its list. The fill types need no such step: the tests select "grass" and "wheat"
// in a new form.
void fillLists(DescriptorFields& fields)
{
    fields.functions.setItems({u"$l10n_function_baler"_s, u"$l10n_function_sprayer"_s});
}

// A text as a JSON string the way QJsonDocument writes it, but with U+FEFF as an escape.
QByteArray asQtWritesIt(const QString& text)
{
    // QJsonDocument has an array or an object at its top, so the text is wrapped in an array and
    // the brackets are cut off again: for the text a, the five bytes ["a"] become "a" with its
    // quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // In UTF-8 these three bytes in a row can only be U+FEFF, so the replacement touches no other
    // character. The hex digits must be lower case, as FormJson writes them.
    return array.mid(1, array.size() - 2).replace("\xEF\xBB\xBF", "\\ufeff");
}

// Gives the field the same text in one of two forms. With `asRead` the text must be one that XML
// can hold, so the rows keep lone surrogates and U+0001 out of the fields.
void setField(EditField& field, const QString& text, bool asRead)
{
    if (asRead)
        field.setText(textAsRead(text));
    else
        field.setText(text);
}

// Fills the fields (as read from a file, or as set) and the other texts of a case.
using FillTexts = void (*)(DescriptorFields& fields, ModTexts& texts, bool asRead);

// The form as JSON with the mod's texts.
QByteArray withTexts(const DescriptorFields& fields, const ModTexts& texts)
{
    QByteArray json;
    // The writer hands its output over in pieces; append() copies each one, so a view need not
    // stay valid after the call.
    FormJson::writeJson(
        fields, [&json](QByteArrayView piece) { json.append(piece); }, &texts);
    return json;
}

} // namespace

// QTest::addColumn() accepts only types declared to Qt's metatype system, which a function pointer
// type is not by itself. The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(FillTexts)

class TstFormjson : public QObject {
    Q_OBJECT

private slots:
    // Every key, in the form's order, with the values a new form holds.
    void newFormAsJson()
    {
        const DescriptorFields fields;
        // Comparing the whole output fixes the order, the indent and the final line feed as well
        // as the values. Amounts such as "price" are strings, switches are JSON booleans. No
        // ModTexts is passed, so "functions" comes last, without a comma.
        QCOMPARE(FormJson::toJson(fields), QByteArray("{\n"
                                                      "    \"author\": \"\",\n"
                                                      "    \"version\": \"\",\n"
                                                      "    \"titleDe\": \"\",\n"
                                                      "    \"titleEn\": \"\",\n"
                                                      "    \"descriptionDe\": \"\",\n"
                                                      "    \"descriptionEn\": \"\",\n"
                                                      "    \"iconFilename\": \"\",\n"
                                                      "    \"multiplayer\": false,\n"
                                                      "    \"shop\": true,\n"
                                                      "    \"shopNameDe\": \"\",\n"
                                                      "    \"shopNameEn\": \"\",\n"
                                                      "    \"rotation\": \"0\",\n"
                                                      "    \"brandImage\": \"\",\n"
                                                      "    \"price\": \"0\",\n"
                                                      "    \"dailyUpkeep\": \"0\",\n"
                                                      "    \"xmlFilename\": \"\",\n"
                                                      "    \"brand\": \"\",\n"
                                                      "    \"category\": \"\",\n"
                                                      "    \"capacity\": \"\",\n"
                                                      "    \"combination\": \"\",\n"
                                                      "    \"fillTypes\": [],\n"
                                                      "    \"neededPower\": true,\n"
                                                      "    \"power\": \"\",\n"
                                                      "    \"workingWidth\": \"\",\n"
                                                      "    \"functions\": []\n"
                                                      "}\n"));
    }

    // Each key reaches its own field: a form with every key set comes back as it went in.
    void everyKeyReachesItsField()
    {
        // Each value differs from the one a new form holds, so a key that apply() skipped would
        // show up as its default. The text values also differ from one another, which reveals two
        // text keys swapped in one direction only. The lists name their items in list order, since
        // that is how toJson() writes them.
        const QByteArray form = "{\n"
                                "    \"author\": \"Jörg \\\"JM\\\" Müller\",\n"
                                "    \"version\": \"1.2\",\n"
                                "    \"titleDe\": \"Presse\",\n"
                                "    \"titleEn\": \"Baler\",\n"
                                "    \"descriptionDe\": \"Presst.\",\n"
                                "    \"descriptionEn\": \"Bales.\",\n"
                                "    \"iconFilename\": \"icon.png\",\n"
                                "    \"multiplayer\": true,\n"
                                "    \"shop\": false,\n"
                                "    \"shopNameDe\": \"Presse 1\",\n"
                                "    \"shopNameEn\": \"Baler 1\",\n"
                                "    \"rotation\": \"90\",\n"
                                "    \"brandImage\": \"brand.png\",\n"
                                "    \"price\": \"1000\",\n"
                                "    \"dailyUpkeep\": \"10\",\n"
                                "    \"xmlFilename\": \"baler.xml\",\n"
                                "    \"brand\": \"Krone\",\n"
                                "    \"category\": \"baling\",\n"
                                "    \"capacity\": \"500\",\n"
                                "    \"combination\": \"ab 80 PS\",\n"
                                "    \"fillTypes\": [\"chaff\",\"woodChips\"],\n"
                                "    \"neededPower\": false,\n"
                                "    \"power\": \"80\",\n"
                                "    \"workingWidth\": \"2.4\",\n"
                                "    \"functions\": [\"$l10n_function_sprayer\"]\n"
                                "}\n";
        DescriptorFields fields;
        fillLists(fields);
        FormJson::apply(object(form), fields);
        QCOMPARE(FormJson::toJson(fields), form);
        // The JSON shows the radio pair as one value, so a button left in the wrong state could go
        // unnoticed; both are checked here.
        QVERIFY(fields.multiplayerYes.isChecked());
        QVERIFY(!fields.multiplayerNo.isChecked());
    }

    // Keys left out keep their fields; "multiplayer": false selects "Nein"; a list's selection is
    // replaced, not added to, and taken in list order whatever order the JSON names them in.
    void applySetsOnlyTheNamedKeys()
    {
        DescriptorFields fields;
        fillLists(fields);
        fields.author.setText(u"Ann"_s);
        fields.multiplayerYes.setChecked(true);
        // Selected beforehand and not named in the JSON: if apply() added to the selection,
        // "grass" would still be among the selected items below.
        fields.fillTypes.select(fields.fillTypes.indexOf(u"grass"_s));
        FormJson::apply(object("{\"multiplayer\": false, \"fillTypes\": [\"wheat\", \"barley\"], \"version\": \"2\"}"),
                        fields);
        QCOMPARE(fields.author.text(), u"Ann"_s);
        QCOMPARE(fields.version.text(), u"2"_s);
        QVERIFY(!fields.multiplayerYes.isChecked());
        QVERIFY(fields.multiplayerNo.isChecked());
        QCOMPARE(fields.fillTypes.selectedItems(), (QStringList{u"barley"_s, u"wheat"_s}));
    }

    void applyRefuses_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("message");

        // "author" is valid and sorts before "colour" in a QJsonObject, so code that set fields
        // while walking through the keys would have set it before meeting the unknown one.
        QTest::newRow("unknown key") << QByteArray("{\"author\": \"A\", \"colour\": \"red\"}")
                                     << u"Unknown key \"colour\"."_s;
        QTest::newRow("number for a text")
            << QByteArray("{\"price\": 100}") << u"The value of \"price\" must be a string."_s;
        QTest::newRow("text for a switch")
            << QByteArray("{\"shop\": \"yes\"}") << u"The value of \"shop\" must be true or false."_s;
        QTest::newRow("text for the radio pair")
            << QByteArray("{\"multiplayer\": \"Ja\"}") << u"The value of \"multiplayer\" must be true or false."_s;
        QTest::newRow("text for a list") << QByteArray("{\"fillTypes\": \"wheat\"}")
                                         << u"The value of \"fillTypes\" must be an array of strings."_s;
        // The array itself is of the right type here; its element is not, so the message is the
        // one for a string, with the key of the list.
        QTest::newRow("number in a list")
            << QByteArray("{\"functions\": [1]}") << u"The value of \"functions\" must be a string."_s;
        // The valid "wheat" stands first, so the message has to name the item that failed and not
        // simply the first one.
        QTest::newRow("fill type the game does not know") << QByteArray("{\"fillTypes\": [\"wheat\", \"oats\"]}")
                                                          << u"\"oats\" in \"fillTypes\" is not in its list."_s;
        QTest::newRow("function not in the settings")
            << QByteArray("{\"functions\": [\"$l10n_function_mower\"]}")
            << u"\"$l10n_function_mower\" in \"functions\" is not in its list."_s;
    }

    // An unknown key is refused before any field is set.
    void applyRefuses()
    {
        QFETCH(QByteArray, form);
        QFETCH(QString, message);
        DescriptorFields fields;
        fillLists(fields);
        try {
            FormJson::apply(object(form), fields);
            QFAIL("apply did not throw");
        } catch (const Error& error) {
            QCOMPARE(error.message(), message);
        }
        // Wrapping the tag in a QByteArray compares the characters, not the pointers. The author
        // is checked for this row alone: for a bad value under a known key, the test makes no
        // demand on fields set earlier.
        if (QTest::currentDataTag() == QByteArray("unknown key"))
            QCOMPARE(fields.author.text(), QString());
    }

    // Texts are written as QJsonDocument writes them, and read back unchanged.
    void textsAreEscapedAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and backslashes") << u"a \"b\" \\c\\"_s;
        QTest::newRow("short escapes") << u"\b\f\n\r\t"_s;
        QTest::newRow("other control characters") << u"\x01\x1f\x7f"_s;
        QTest::newRow("letters of other scripts") << u"Jörg Ωμέγα 日本"_s;
        QTest::newRow("a character outside the BMP") << u"\U0001F600"_s;
        QTest::newRow("unpaired surrogates") << QString(QChar(0xD800)) + u"x"_s + QChar(0xDC00);
    }

    void textsAreEscapedAsQtDoes()
    {
        QFETCH(QString, text);
        DescriptorFields fields;
        fields.author.setText(text);
        const QByteArray json = FormJson::toJson(fields);

        const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        // The key in front and the comma and line feed behind tie the match to the whole value; a
        // longer text that merely contains the expected one would not pass.
        QVERIFY2(json.contains("\"author\": " + qt.mid(1, qt.size() - 2) + ",\n"), json.constData());
        // Qt's reader will do here because no row begins with U+FEFF.
        QCOMPARE(object(json).value("author").toString(), text);
    }

    // Qt's JSON reader alone drops a U+FEFF that begins a string: a form with one written by a
    // script, or by toJson(), must keep it.
    void aLeadingFeffSurvivesJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The literal is split because a hex escape takes in all hex digits that follow: \xBF and
        // A in one literal would be read as \xBFA.
        QTest::newRow("as the character") << QByteArray("{\"author\": \"\xEF\xBB\xBF"
                                                        "A\"}");
        QTest::newRow("as an escape") << QByteArray("{\"author\": \"\\uFEFFA\"}");
        // The first mark belongs to the file and must go, the second to the text and must stay, so
        // the author holds exactly one U+FEFF in this row too.
        QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF{\"author\": \"\xEF\xBB\xBF"
                                                               "A\"}");
    }

    void aLeadingFeffSurvivesJson()
    {
        QFETCH(QByteArray, json);
        DescriptorFields fields;
        FormJson::apply(FormJson::parse(json).object(), fields);
        QCOMPARE(fields.author.text(), u"\uFEFFA"_s);
        QCOMPARE(FormJson::parse(FormJson::toJson(fields)).object().value("author").toString(), u"\uFEFFA"_s);
    }

    // Each character that is more than one plain byte, at every place in texts of every length
    // around the blocks the writer copies at a time: written as Qt writes it, but U+FEFF as an
    // escape, and the same whether the field holds the text as typed or as read from a descriptor.
    void everyCharacterAtEveryPlace()
    {
        // Many of these stand on either side of a limit: U+001F is the last control character that
        // needs an escape and the space the first that does not; U+007F takes one byte in UTF-8
        // and U+0080 two; U+07FF takes two and U+0800 three. From U+8000 on, a unit is negative
        // when taken as a signed 16-bit number.
        const QList<QString> characters = {
            u"\""_s,
            u"\\"_s,
            u"\n"_s,
            u"\x01"_s,
            u"\x1f"_s,
            u" "_s,
            u"\x7f"_s,
            QString(QChar(0x80)),
            QString(QChar(0xFF)),
            QString(QChar(0x100)),
            QString(QChar(0x7FF)),
            QString(QChar(0x800)),
            QString(QChar(0x7FFF)),
            QString(QChar(0x8000)),
            QString(QChar(0xFEFF)),
            QString(QChar(0xFFFF)),
            u"\U0001F600"_s,
            QString(QChar(0xD800)),
            QString(QChar(0xDC00)),
        };
        DescriptorFields fields;
        for (const QString& character : characters) {
            // `length` counts the letters around the character, not the character itself. Lengths
            // 0 to 34 with every place give 630 texts for each of the 19 characters, 11,970 in
            // all.
            for (int length = 0; length <= 34; ++length) {
                for (int at = 0; at <= length; ++at) {
                    // Different letters before and after show a piece copied from the wrong side:
                    // length 3 at place 1 gives a, the character, then bb.
                    const QString text = QString(at, u'a') + character + QString(length - at, u'b');
                    fields.author.setText(text);
                    const QByteArray json = FormJson::toJson(fields);
                    const QByteArray expected = "\"author\": " + asQtWritesIt(text) + ",\n";
                    // Names the first UTF-16 unit, so the character outside the BMP appears as
                    // U+d83d, its high surrogate.
                    const QString place =
                        u"U+%1 at %2 of %3"_s.arg(QString::number(character.at(0).unicode(), 16)).arg(at).arg(length);
                    QVERIFY2(json.contains(expected), qPrintable(place));
                    char32_t notXml = 0;
                    // XML 1.0 has no place for U+0001, U+001F, U+FFFF or a lone surrogate, so no
                    // descriptor can yield them and there is no text as read to compare.
                    if (Xml::firstNonXmlChar(text, &notXml) < 0) {
                        DescriptorFields read;
                        read.author.setText(textAsRead(text));
                        // Makes sure that the field really holds the text in its XML form;
                        // otherwise the next check could compare two fields that hold it alike and
                        // prove nothing.
                        QVERIFY2(read.author.heldXmlText(), qPrintable(place));
                        QVERIFY2(FormJson::toJson(read) == json, qPrintable(place));
                    }
                }
            }
        }
    }

    // A text of megabytes, with surrogate pairs across the ends of the pieces the writer works
    // in, comes out whole and as Qt writes it.
    void aLongTextComesOutWhole()
    {
        const QString mixed = u"Größe \"a\"\\b\n\t\x01\x7f\uFEFF \U0001F600 日本 "_s + QChar(0xD800) + u"x"_s;
        QString text;
        // The runs of 4095, 4096 and 4097 letters shift the pair from round to round. In the first
        // round its halves are units 4095 and 4096, on either side of a multiple of 4096.
        for (int i = 0; text.size() < 3'000'000; ++i)
            text += QString(4095 + i % 3, u'a') + u"\U0001F600"_s + mixed;
        DescriptorFields fields;
        fields.descriptionEn.setText(text);
        const QByteArray json = FormJson::toJson(fields);
        QVERIFY(json.contains("\"descriptionEn\": " + asQtWritesIt(text) + ",\n"));
        QCOMPARE(object(json).value("descriptionEn").toString(), text);
    }

    // The same for a text as read: a U+FEFF and characters of four bytes across the ends of the
    // pieces, which are counted in bytes here.
    void aLongTextAsReadComesOutAsTyped()
    {
        // Unlike the text of the test before, this one has no U+0001 and no lone surrogate, as
        // textAsRead() stands for what a descriptor can hold.
        const QString mixed = u"Größe \"a\"\\b\r\n\t\x7f\uFEFF \U0001F600 日本\uFEFF"_s;
        QString text;
        // Runs of 4090 to 4102 letters move the characters of two, three and four bytes to
        // changing offsets.
        for (int i = 0; text.size() < 1'000'000; ++i)
            text += QString(4090 + i % 13, u'a') + mixed;
        DescriptorFields typed;
        typed.descriptionEn.setText(text);
        DescriptorFields read;
        read.descriptionEn.setText(textAsRead(text));
        QVERIFY(read.descriptionEn.heldXmlText());
        // The typed form serves as the reference; that it matches Qt's own output is what
        // aLongTextComesOutWhole() checks.
        QVERIFY(FormJson::toJson(read) == FormJson::toJson(typed));
    }

    // The mod's texts follow the fields, each key on a line, as QJsonDocument writes an object in
    // its compact form (keys by their UTF-16 units, U+FEFF in UTF-8), whether the fields hold
    // their texts as read or as set.
    void textsFollowTheFields_data()
    {
        // `fill` prepares the case, `fieldLine` is one whole line among the fields, and `members`
        // is everything from "l10n" to the end of the output.
        QTest::addColumn<FillTexts>("fill");
        QTest::addColumn<QByteArray>("fieldLine");
        QTest::addColumn<QByteArray>("members");
        const auto addRows = [](const char* name, FillTexts fill, const QByteArray& fieldLine,
                                const QByteArray& members) {
            // Two rows for each case, with the same expected bytes. The test takes `asRead` from
            // the end of the row's name, so that wording and the test must change together.
            for (const bool asRead : {true, false}) {
                QTest::addRow("%s, fields %s", name, asRead ? "as read" : "as set")
                    << fill << fieldLine << QByteArray("    \"l10n\":" + members + "\n}\n");
            }
        };
        // Even without a store item, "storeItemName" holds one empty object. Within these two
        // members there is no space after a colon, unlike in the lines of the fields.
        addRows(
            "a new form", [](DescriptorFields&, ModTexts&, bool) {}, "\"titleDe\": \"\",",
            "{},\n"
            "    \"texts\":{\"description\":{},\"storeItemName\":[{}],\"title\":{}}");
        // U+1F600 starts with the unit D83D and so comes before U+FFFD, although its code point is
        // higher. The German title is set through the field alone, yet takes its sorted place
        // among the languages read.
        addRows(
            "keys and languages by their UTF-16 units",
            [](DescriptorFields& fields, ModTexts& texts, bool asRead) {
                setField(fields.titleDe, u"Mäher"_s, asRead);
                // Each text is made from its own language, so a text written under the wrong one
                // shows.
                for (const QString& language : {u"zz"_s, u"ZZ"_s, u"fr"_s, u"é"_s})
                    texts.addRead({ModTexts::Kind::Title}, language, language + u'!');
                for (const QString& key : {u"zeta"_s, u"Alpha"_s, u"alpha"_s, u"é"_s, u"\U0001F600"_s, u"\uFFFD"_s})
                    texts.addReadL10n(key, u"en"_s, key + u'!', false);
            },
            "\"titleDe\": \"Mäher\",",
            "{\"Alpha\":{\"en\":\"Alpha!\"},\"alpha\":{\"en\":\"alpha!\"},\"zeta\":{\"en\":\"zeta!\"},\"é\":{\"en\":"
            "\"é!\"},\"😀\":{\"en\":\"😀!\"},\"�\":{\"en\":\"�!\"}},\n"
            "    "
            "\"texts\":{\"description\":{},\"storeItemName\":[{}],\"title\":{\"ZZ\":\"ZZ!\",\"de\":\"Mäher\",\"fr\":"
            "\"fr!\",\"zz\":\"zz!\",\"é\":\"é!\"}}");
        addRows(
            "keys as read, set, edited and not valid UTF-16, by their UTF-16 units",
            [](DescriptorFields&, ModTexts& texts, bool) {
                // Read out of order on purpose. By units, "c" precedes "ca" as its prefix, "ca"
                // precedes c with DC00 because 0061 is less than DC00, and U+10000, which starts
                // with D800, precedes U+E000. By code points the last two would change places.
                for (const QString& key : {u"ca"_s, u"b"_s, u"\uE000"_s, u"c"_s, u"\U00010000"_s})
                    texts.addReadL10n(key, u"en"_s, key + u'!', false);
                // The row is dereferenced unchecked, so the key has to be there first: "b" was
                // read above, and `lone` is added before its own lookup.
                texts.setText(*texts.rowOfKey(u"b"_s), u"fr"_s, u"set"_s);
                const QString lone = u"c"_s + QChar(0xDC00);
                texts.addKey(lone);
                texts.setText(*texts.rowOfKey(lone), u"en"_s, u"lone"_s);
                texts.addKey(u"\uD7FF"_s);
            },
            "\"titleDe\": \"\",",
            "{\"b\":{\"en\":\"b!\",\"fr\":\"set\"},\"c\":{\"en\":\"c!\"},\"ca\":{\"en\":\"ca!\"},"
            "\"c\\udc00\":{\"en\":\"lone\"},\"\uD7FF\":{},\"\U00010000\":{\"en\":\"\U00010000!\"},"
            "\"\uE000\":{\"en\":\"\uE000!\"}},\n"
            "    \"texts\":{\"description\":{},\"storeItemName\":[{}],\"title\":{}}");
        addRows(
            "keys in order already, one not valid UTF-16",
            [](DescriptorFields&, ModTexts& texts, bool) {
                // Nothing has to move here, but only when keys are compared by UTF-16 units: a
                // comparison by code points would put U+E000 before U+10000.
                texts.addReadL10n(u"a"_s, u"en"_s, u"A"_s, false);
                texts.addKey(u"b"_s + QChar(0xDC00));
                texts.addReadL10n(u"\U00010000"_s, u"de"_s, u"D"_s, false);
                texts.addReadL10n(u"\uE000"_s, u"en"_s, u"E"_s, false);
            },
            "\"titleDe\": \"\",",
            "{\"a\":{\"en\":\"A\"},\"b\\udc00\":{},\"\U00010000\":{\"de\":\"D\"},\"\uE000\":{\"en\":\"E\"}},\n"
            "    \"texts\":{\"description\":{},\"storeItemName\":[{}],\"title\":{}}");
        addRows(
            "U+FEFF",
            [](DescriptorFields& fields, ModTexts& texts, bool asRead) {
                setField(fields.titleDe, u"\uFEFFMäher"_s, asRead);
                texts.addRead({ModTexts::Kind::Title}, u"fr"_s, u"\uFEFFx"_s);
                texts.addReadL10n(u"\uFEFFkey"_s, u"en"_s, u"\uFEFFv"_s, false);
            },
            "\"titleDe\": \"\\ufeffMäher\",",
            "{\"\xEF\xBB\xBFkey\":{\"en\":\"\xEF\xBB\xBFv\"}},\n"
            "    \"texts\":{\"description\":{},\"storeItemName\":[{}],"
            "\"title\":{\"de\":\"\xEF\xBB\xBFMäher\",\"fr\":\"\xEF\xBB\xBFx\"}}");
        addRows(
            "escapes",
            [](DescriptorFields& fields, ModTexts& texts, bool asRead) {
                setField(fields.descriptionDe, u"a\"b\\c\n\t\x7F"_s, asRead);
                texts.addRead({ModTexts::Kind::Description}, u"fr"_s, u"\x01 lone "_s + QChar(0xDC00));
                texts.addReadL10n(u"q\"\\"_s, u"en"_s, u"\r\b\f"_s, false);
            },
            "\"descriptionDe\": \"a\\\"b\\\\c\\n\\t\x7F\",",
            "{\"q\\\"\\\\\":{\"en\":\"\\r\\b\\f\"}},\n"
            "    \"texts\":{\"description\":{\"de\":\"a\\\"b\\\\c\\n\\t"
            "\x7F"
            "\",\"fr\":\"\\u0001 lone \\udc00\"},\"storeItemName\":[{}],\"title\":{}}");
        addRows(
            "empty texts left out, store items in order",
            [](DescriptorFields& fields, ModTexts& texts, bool asRead) {
                // The shop names are the German and English texts of store item 0, so "Eins"
                // shares the first object with the Polish "Jeden". The empty English name and the
                // empty Italian title leave no entry, whereas a key without texts stays, as an
                // empty object.
                setField(fields.shopNameDe, u"Eins"_s, asRead);
                setField(fields.shopNameEn, QString(), asRead);
                texts.addRead({ModTexts::Kind::StoreItemName, 0}, u"pl"_s, u"Jeden"_s);
                texts.addRead({ModTexts::Kind::StoreItemName, 1}, u"fr"_s, u"Deux"_s);
                texts.addRead({ModTexts::Kind::StoreItemName, 2}, u"cz"_s, u"Tři"_s);
                texts.addRead({ModTexts::Kind::Title}, u"it"_s, QString());
                texts.addReadL10n(u"none"_s, QString(), QString(), false);
            },
            "\"shopNameDe\": \"Eins\",",
            "{\"none\":{}},\n"
            "    "
            "\"texts\":{\"description\":{},\"storeItemName\":[{\"de\":\"Eins\",\"pl\":\"Jeden\"},{\"fr\":\"Deux\"},{"
            "\"cz\":\"Tři\"}],\"title\":{}}");
    }

    void textsFollowTheFields()
    {
        QFETCH(FillTexts, fill);
        QFETCH(QByteArray, fieldLine);
        QFETCH(QByteArray, members);
        DescriptorFields fields;
        // Built before `fill` changes the fields; the JSON must still show the values the fields
        // hold when it is written.
        ModTexts texts(fields);
        fill(fields, texts, QByteArray(QTest::currentDataTag()).endsWith("as read"));
        const QByteArray json = withTexts(fields, texts);
        QVERIFY2(json.contains("\n    " + fieldLine + "\n"), json.constData());
        QVERIFY2(json.contains("\"functions\": [],\n" + members), json.constData());
        // The check before it has found `members`, which begins with this very text, so indexOf()
        // gives a valid position. Comparing the rest to its end also shows that nothing follows
        // the closing brace.
        QCOMPARE(json.sliced(json.indexOf("    \"l10n\"")), members);
        QVERIFY(FormJson::parse(json).isObject());
    }

    // Items of a list are escaped as texts are, U+FEFF included, and read back.
    void listItemsAreEscapedAsTexts()
    {
        DescriptorFields fields;
        const QString item = u"\uFEFF$l10n_function_\"a\"\n"_s;
        fields.functions.setItems({item, u"$l10n_function_baler"_s});
        fields.functions.select(0);
        fields.functions.select(1);
        const QByteArray json = FormJson::toJson(fields);
        QVERIFY2(json.contains("\"functions\": [\"\\ufeff$l10n_function_\\\"a\\\"\\n\",\"$l10n_function_baler\"]\n"),
                 json.constData());
        DescriptorFields again;
        // The second form needs the same items before apply(), which would otherwise refuse both
        // names as not in the list.
        again.functions.setItems(fields.functions.items());
        FormJson::apply(FormJson::parse(json).object(), again);
        QCOMPARE(again.functions.selectedItems(), fields.functions.selectedItems());
    }

    // An item kept as the UTF-8 a file spelled it in is written as the same text added as a
    // QString is; one with a lone surrogate, which has no UTF-8, as Qt writes it too.
    void listItemsAreWrittenAlikeHoweverAdded_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("plain") << u"$l10n_function_baler"_s;
        QTest::newRow("escaped characters") << u"a\"b\\c\n\t"_s;
        QTest::newRow("letters of other scripts") << u"Kältemaschine Ωμέγα \U0001F600"_s;
        QTest::newRow("a leading U+FEFF") << u"\uFEFFown"_s;
    }

    void listItemsAreWrittenAlikeHoweverAdded()
    {
        QFETCH(QString, item);
        // Put first in both lists, so that an item without a UTF-8 form is written beside the item
        // of the row.
        const QString loneSurrogate = u"own"_s + QChar(0xD800);
        DescriptorFields asRead;
        DescriptorFields asText;
        asRead.functions.setItems({loneSurrogate});
        asText.functions.setItems({loneSurrogate});
        asRead.functions.select(asRead.functions.indexOfOrAddUtf8(item.toUtf8()));
        asText.functions.select(asText.functions.indexOfOrAdd(item));
        // Index 0 is selected after the row's item, yet the expected output has it first: the
        // order is that of the list, not of the selecting.
        asRead.functions.select(0);
        asText.functions.select(0);
        const QByteArray json = FormJson::toJson(asRead);
        QCOMPARE(json, FormJson::toJson(asText));
        const QByteArray expected = "\"functions\": [" + asQtWritesIt(loneSurrogate) + "," + asQtWritesIt(item) + "]\n";
        QVERIFY2(json.contains(expected), json.constData());
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc output is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstFormjson)
#include "tst_formjson.moc"
