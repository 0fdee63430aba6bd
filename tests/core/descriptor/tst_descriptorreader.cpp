/*
 * Feeds modDesc XML to Extra::readDescriptor and Extra::readDescriptorBytes and checks what ends
 * up in the form fields, the notes, the XmlDocument and the current file name. Table-driven tests
 * take their XML either from sample files or from text wrapped by descriptor(), read it into fresh
 * DescriptorFields and compare the form's JSON with the fields a row names. Tests about item
 * lists, signals or the shop switch keep the field objects themselves, because the JSON does not
 * show added items or the number of changes. Each read gets its own fields, document and
 * OpenedDescriptor, so rows do not influence one another.
 */
#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorReader.h"
#include "descriptor/OpenedDescriptor.h"
#include "engine/FormJson.h"
#include "tests/support/GameFillTypes.h"
#include "xml/XmlDocument.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// FURROWQUILL_TEST_DATA has to be a string literal supplied by the build: it is joined to
// "/samples/" at compile time, inside QStringLiteral.
QString sample(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + name;
}

// The fields as they are after start and New: the last author filled in, functions listed.
void prepareAsNewLeavesThem(DescriptorFields& fields)
{
    // A text that is not empty lets a test tell an untouched author ("Last Author") from one the
    // file set to nothing ("").
    fields.author.setText("Last Author");
    fields.functions.setItems({"$l10n_function_baler", "$l10n_function_feederBale", "$l10n_function_sprayer"});
}

// A copy of everything one read produced, so tests can look at it after the fields and the
// document of readFile are gone. After a failed read `error` holds the message and the other
// members show the state the reader left behind.
struct ReadResult {
    QJsonObject fields;
    QString error;
    bool loaded = false;
    QString currentFileName;
    // What the reader noted, as "kind path:line".
    QStringList notes;
};

// Turns a note into one line that a row can spell out, such as "in parts version:3". Any kind
// other than ReadInParts and KeptAsRead comes out as "store item kept", so a new kind needs its
// own branch here.
QString noteText(const OpenedDescriptor::Note& note)
{
    const char* kind = note.kind == OpenedDescriptor::Note::Kind::ReadInParts  ? "in parts"
                       : note.kind == OpenedDescriptor::Note::Kind::KeptAsRead ? "kept"
                                                                               : "store item kept";
    // The first arg call fills %1 and %2 together; the second then fills the lowest marker left,
    // which is %3.
    return QStringLiteral("%1 %2:%3").arg(QLatin1String(kind), note.path).arg(note.line);
}

// Reads one file the way the program does after New and gathers the result. An Error is turned
// into text instead of leaving the function, so a test can also check the fields, the document and
// the file name after a failure. Other exceptions pass through.
ReadResult readFile(const QString& path)
{
    DescriptorFields fields;
    prepareAsNewLeavesThem(fields);
    XmlDocument document;
    ReadResult result;
    OpenedDescriptor opened;
    try {
        // "de" is the language shown: where a function has texts in several languages, the rows
        // below expect the German one.
        Extra::readDescriptor(path, fields, document, result.currentFileName, opened, QStringLiteral("de"));
    } catch (const Error& error) {
        result.error = error.message();
    }
    // Going through the form's JSON lets rows state their expectations as plain JSON. Should this
    // text not parse, object() is empty and compareFields fails at the first key it looks for.
    result.fields = QJsonDocument::fromJson(FormJson::toJson(fields)).object();
    result.loaded = document.isLoaded();
    for (const OpenedDescriptor::Note& note : opened.notes)
        result.notes << noteText(note);
    return result;
}

// Writes `xml` as modDesc.xml into `folder` and returns its path.
QString writeDescriptorFile(const QTemporaryDir& folder, const QByteArray& xml)
{
    QString path = folder.filePath("modDesc.xml");
    QFile file(path);
    // Comparing the written count with the size also catches a short write, and the -1 that write
    // returns on an error. qFatal ends the whole run, since no result would mean anything without
    // the fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        qFatal("cannot write fixture");
    // The QFile closes as it goes out of scope here, which flushes its buffer, so the caller can
    // read the complete file by this path.
    return path;
}

ReadResult readText(const QByteArray& xml)
{
    // The folder must live until readFile has returned, because its destructor deletes the file.
    // The path in the result's currentFileName therefore names a file that no longer exists.
    QTemporaryDir folder;
    return readFile(writeDescriptorFile(folder, xml));
}

QByteArray descriptor(const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<modDesc descVersion=\"23\">\n" + content +
           "\n</modDesc>\n";
}

// A field as "key = value", so that a failing comparison names the field.
QString keyAndValue(const QString& key, const QJsonValue& value)
{
    // A QJsonDocument takes only an array or an object at its top, hence the array around the
    // value. The result reads like price = ["0"], and a number 0 would give [0], so a difference
    // in type shows as well.
    return key + " = " + QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Compares the fields that `expectedJson` names; the others may hold anything.
void compareFields(const QJsonObject& actual, const QByteArray& expectedJson)
{
    const QJsonObject expected = QJsonDocument::fromJson(expectedJson).object();
    // Without this check a typing error in a row's JSON would give an empty object, the loop would
    // compare nothing and the row would pass.
    QVERIFY2(!expected.isEmpty(), "the row's expected fields are not valid JSON");
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // The QtTest macros return from this function only, not from the test that called it. The
        // tests here therefore call compareFields last, so nothing runs on after a failed
        // comparison.
        QVERIFY2(actual.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(keyAndValue(it.key(), actual.value(it.key())), keyAndValue(it.key(), it.value()));
    }
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data runs first and fills the table
// for the slot of the same name, which is then called once per row.
class TstDescriptorreader : public QObject {
    Q_OBJECT

private slots:
    // Published mods' descriptors (tests/data/samples/SOURCES.md names their sources).
    void samples_data()
    {
        // The values streamed into a row must match these columns in order and type, and QFETCH
        // finds them again by the names given here.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("notes");

        QTest::newRow("BOM and CR LF, no German title")
            << "fs15-xtendedchoppa-crlf.xml"
            << QByteArray(R"({"author":"agp8x","version":"0.2","titleDe":"","titleEn":"Xtended choppa",
                "iconFilename":"xtendedChoppa.png","multiplayer":true,"shopNameDe":"","price":"0"})")
            << QStringList();
        // The expected power and neededPower go together: a power of 135 comes with the switch
        // off, while rows with an empty power have it on.
        QTest::newRow("vehicle with localized name, power and a non-ASCII brand")
            << "fs15-gearbox-samplemod1.xml"
            << QByteArray(R"({"shopNameDe":"Bührer 6135 - mit GearboxAddon Konfiguration",
                "shopNameEn":"Buehrer 6135 - with GearboxAddon configuration","rotation":"0",
                "brandImage":"brand_buehrer.png","price":"65000","dailyUpkeep":"95",
                "xmlFilename":"buehrer6135A.xml","brand":"Bührer","category":"tractors",
                "power":"135","neededPower":false,"fillTypes":[],"functions":[]})")
            << QStringList();
        QTest::newRow("store item in another order, capacity and working width, plain-text name in both fields")
            << "fs15-silobaler-wip-capacity.xml"
            << QByteArray(
                   R"({"shopNameDe":"Pantera 4502","shopNameEn":"Pantera 4502","capacity":"4500","workingWidth":"41.0",
                "fillTypes":["fertilizer"],"functions":["$l10n_function_sprayer"],"brand":"AMAZONE",
                "brandImage":"$data/vehicles/store/brand_newholland.png","price":"240","category":"baling",
                "neededPower":true,"power":""})")
            << QStringList();
        // The function the list already has comes first, and the one it lacks, added under its
        // German text, follows. No note is expected, as texts by language are a normal form for a
        // function.
        QTest::newRow("a function in two languages is one item, shown in German")
            << "fs15-silobaler.xml"
            << QByteArray(R"({"author":"agp8x","fillTypes":["chaff","dryGrass_windrow","wheat_windrow"],
                "neededPower":true,"power":"130","price":"190000","brand":"New Holland",
                "functions":["$l10n_function_baler","Umschaltbar auf Silopresse"]})")
            << QStringList();
        // Here "0" for price and rotation and "" for category are the form's own starting values,
        // not something read from the file.
        QTest::newRow("empty storeItems leaves the shop fields as New left them")
            << "fs15-upk-emptystoreitems.xml"
            << QByteArray(R"({"author":"mor2000","version":"0.10.12","price":"0","rotation":"0","category":""})")
            << QStringList();
        QTest::newRow("text and CDATA in the English description, joined") << "fs15-mrgearboxaddon.xml"
                                                                           << QByteArray(R"({"titleEn":"Gearbox AddOn",
                "descriptionDe":"Getriebe: \nFügt allen konfigurierten Fahrzeugen die Spezialisierung mrGearboxMogli hinzu",
                "descriptionEn":"Gearbox:\nGearbox:\nAdds the specialization mrGearboxMogli to all condigured vehicles",
                "iconFilename":"dds/store.dds"})") << QStringList{"in parts description/en:10"};
        QTest::newRow("author in CDATA, not multiplayer")
            << "fs15-courseplay4.xml"
            << QByteArray(R"({"author":"Courseplay Dev Team","multiplayer":false,"iconFilename":"img/store.dds"})")
            << QStringList();
        QTest::newRow("version after the icon")
            << "fs15-sowingcounter.xml"
            << QByteArray(R"({"version":"3.1","iconFilename":"store_ThreshingCounter.png"})") << QStringList();
    }

    void samples()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, notes);

        const ReadResult result = readFile(sample(file));
        // The error comes first so that a failed read reports its message, rather than a puzzling
        // difference in notes or fields.
        QCOMPARE(result.error, QString());
        QCOMPARE(result.notes, notes);
        QVERIFY(result.loaded);
        compareFields(result.fields, expected);
    }

    void filesThatDoNotLoad_data()
    {
        // This column holds full paths, unlike the bare names in samples_data, because the test
        // looks for the same path in the error message and in currentFileName.
        QTest::addColumn<QString>("file");
        QTest::newRow("declares UTF-8, holds Latin-1 bytes") << sample("fs15-vojvodina-map-latin1bytes.xml");
        QTest::newRow("double hyphen inside a comment") << sample("fs13-morerealisticdlcs.xml");
        QTest::newRow("missing file") << sample("no-such-file.xml");
    }

    void filesThatDoNotLoad()
    {
        QFETCH(QString, file);
        const ReadResult result = readFile(file);
        QVERIFY(!result.error.isEmpty());
        // The message has to name the file, whether the file is missing or its content cannot be
        // parsed.
        QVERIFY2(result.error.contains(file), qPrintable(result.error));
        QVERIFY(!result.loaded);
        QCOMPARE(result.currentFileName, file);
        // "Last Author" still standing shows that a file that does not load leaves the form alone:
        // had the reader cleared the fields first, the author would be "".
        compareFields(result.fields, R"({"author":"Last Author","price":"0","multiplayer":false,"fillTypes":[]})");
    }

    void edgeCases_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("notes");

        // Elements are found by name, not by position. Each level is shuffled here: the store item
        // before the title, functions before specs, and en before de.
        QTest::newRow("children in another order than the writer's")
            << descriptor(R"(<storeItems><storeItem><functions><function>$l10n_function_sprayer</function></functions>
                <specs><workingWidth>3</workingWidth><fillTypes>grass</fillTypes><capacity>10</capacity></specs>
                <category>c</category><brand>b</brand><price>5</price><rotation>90</rotation>
                <name><en>E</en><de>D</de></name></storeItem></storeItems>
                <multiplayer supported="true"/><title><en>TE</en><de>TD</de></title><author>A</author>)")
            << QByteArray(R"({"author":"A","titleDe":"TD","titleEn":"TE","multiplayer":true,"shopNameDe":"D",
                "shopNameEn":"E","rotation":"90","price":"5","brand":"b","category":"c","capacity":"10",
                "fillTypes":["grass"],"workingWidth":"3","functions":["$l10n_function_sprayer"]})")
            << QStringList();
        // The blank part between the two spaces must not become a fill type. Selected items come
        // in list order, not file order: barley and wheat are listed, and oats, added at the end,
        // comes last.
        QTest::newRow("fill types: two blanks, other case, a name the list lacks")
            << descriptor("<storeItems><storeItem><specs><fillTypes>wheat  Barley "
                          "oats</fillTypes></specs></storeItem></storeItems>")
            << QByteArray(R"({"fillTypes":["barley","wheat","oats"]})") << QStringList();
        // The value of `supported` is compared with regard to case, unlike the names of fill types
        // and functions.
        QTest::newRow("supported in capitals is not multiplayer")
            << descriptor(R"(<multiplayer supported="TRUE"/>)") << QByteArray(R"({"multiplayer":false})")
            << QStringList();
        QTest::newRow("multiplayer without supported")
            << descriptor("<multiplayer/>") << QByteArray(R"({"multiplayer":false})") << QStringList();
        // An element that is present but empty overwrites the field, so "Last Author" becomes "".
        // A missing element leaves the field as it was.
        QTest::newRow("empty elements give empty fields")
            << descriptor("<author/><version></version><title><de/></title>")
            << QByteArray(R"({"author":"","version":"","titleDe":""})") << QStringList();
        // The power of 90 is kept and the switch goes off; the 120 in neededPower shows up in
        // neither field.
        QTest::newRow("both neededPower and power: power wins")
            << descriptor("<storeItems><storeItem><specs><power>90</power><neededPower>120</neededPower></specs></"
                          "storeItem></storeItems>")
            << QByteArray(R"({"power":"90","neededPower":false})") << QStringList();
        QTest::newRow("functions without children select nothing")
            << descriptor("<storeItems><storeItem><functions/></storeItem></storeItems>")
            << QByteArray(R"({"functions":[]})") << QStringList();
        // Without storeItems the shop fields keep their starting values, among them a ticked
        // neededPower, while the author and multiplayer are still read.
        QTest::newRow("written with the shop off: no storeItems")
            << descriptor(R"(<author>A</author><multiplayer supported="true"/>)")
            << QByteArray(R"({"author":"A","multiplayer":true,"rotation":"0","price":"0","neededPower":true})")
            << QStringList();
        QTest::newRow("image without brand: the rest is read")
            << descriptor(R"(<storeItems><storeItem><image active="x.png"/><price>7</price></storeItem></storeItems>)")
            << QByteArray(R"({"brandImage":"","price":"7"})") << QStringList();
        // The price keeps "12,50" as it stands, so no text from the file is lost. An empty
        // rotation, however, gives "0" and not "", which differs from plain text fields such as
        // the author.
        QTest::newRow("whole-number field keeps a text that is not digits")
            << descriptor("<storeItems><storeItem><price>12,50</price><rotation></rotation></storeItem></storeItems>")
            << QByteArray(R"({"price":"12,50","rotation":"0"})") << QStringList();
        QTest::newRow("a comment beside a text: the text, and the reader reads on")
            << descriptor("<author>A</author><version>1.0<!-- beta --></version><title><de>T</de></title>")
            << QByteArray(R"({"author":"A","version":"1.0","titleDe":"T"})") << QStringList{"in parts version:3"};
        // The pieces are a blank, another blank, "A&B", ", C" and an empty CDATA. Joined they give
        // "  A&B, C", and the blanks at the start are not kept in the field. The comment adds no
        // text of its own.
        QTest::newRow("text, CDATA and comments joined in order")
            << descriptor("<title><de> <!-- by X --> <![CDATA[A&B]]>, C<![CDATA[]]></de><en>E</en></title>")
            << QByteArray(R"({"titleDe":"A&B, C","titleEn":"E"})") << QStringList{"in parts title/de:3"};
        // The A inside <b> is not taken over as the author. The field keeps its value, a "kept"
        // note is made, and reading goes on to the version.
        QTest::newRow("an element inside a field's element: the field stays as New left it")
            << descriptor("<author><b>A</b></author><version>2</version>")
            << QByteArray(R"({"author":"Last Author","version":"2"})") << QStringList{"kept author:3"};
        QTest::newRow("line counted over LF, CR LF and CR")
            << descriptor("<author>A</author>\n\n<title>\r\n<de>T</de>\r<en>E<!-- c --></en></title>")
            << QByteArray(R"({"author":"A","titleDe":"T","titleEn":"E"})") << QStringList{"in parts title/en:7"};
        QTest::newRow("a shop name as one text shows in both fields")
            << descriptor("<storeItems><storeItem><name>Pantera</name></storeItem></storeItems>")
            << QByteArray(R"({"shop":true,"shopNameDe":"Pantera","shopNameEn":"Pantera"})") << QStringList();
        // The xmlFilename attribute is not read into the field of that name, which stays "". The
        // store item still turns the shop on, and one note covers the whole item.
        QTest::newRow("a store item given by attributes: the shop is on, its fields as New left them")
            << descriptor(R"(<storeItems><storeItem rootNode="vehicle" xmlFilename="a.xml"/></storeItems>)")
            << QByteArray(R"({"shop":true,"xmlFilename":"","price":"0"})")
            << QStringList{"store item kept storeItems/storeItem:3"};
        // Text next to an element is not read in part: "wheat" stands before <y/>, yet nothing is
        // selected. Each of the two elements gets its own note.
        QTest::newRow("markup in the category and the fill types")
            << descriptor("<storeItems><storeItem><category><x/></category><specs><fillTypes>wheat<y/></fillTypes>"
                          "</specs></storeItem></storeItems>")
            << QByteArray(R"({"category":"","fillTypes":[]})")
            << QStringList{"kept storeItems/storeItem/category:3", "kept storeItems/storeItem/specs/fillTypes:3"};
        // References and a text that is one single CDATA section count as ordinary text, so no "in
        // parts" note is made for them.
        QTest::newRow("escaped and CDATA texts")
            << descriptor(
                   "<author>Tom &amp; Jerry</author><title><de><![CDATA[<Titel>]]></de><en>&#x263A;</en></title>")
            << QByteArray(R"({"author":"Tom & Jerry","titleDe":"<Titel>","titleEn":"☺"})") << QStringList();
        // Repeated elements are not joined and do not replace the first one, and leaving out the
        // second is not noted.
        QTest::newRow("first of two store items, first of two authors")
            << descriptor(
                   "<author>first</author><author>second</author><storeItems><storeItem><price>1</price></storeItem>"
                   "<storeItem><price>2</price></storeItem></storeItems>")
            << QByteArray(R"({"author":"first","price":"1"})") << QStringList();
    }

    void edgeCases()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, notes);

        const ReadResult result = readText(xml);
        QCOMPARE(result.error, QString());
        // Notes are compared before the fields, as a "kept" note explains why a field did not
        // change.
        QCOMPARE(result.notes, notes);
        compareFields(result.fields, expected);
    }

    // A fill type or function the list lacks is the mod's own (or one the list does not know yet):
    // it is added after the list's items and selected, once however often it is named.
    void namesTheListsLackAreAddedAndSelected_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("addedFillTypes");
        QTest::addColumn<QStringList>("selectedFillTypes");
        QTest::addColumn<QStringList>("addedFunctions");
        QTest::addColumn<QStringList>("selectedFunctions");

        // "OAT" meets the "oat" added just before it, so one item is added, spelled as first met.
        // It is selected after wheat, although the file names it first, because added items follow
        // the listed ones.
        QTest::newRow("a fill type of the mod's own, named twice in other case")
            << descriptor("<storeItems><storeItem><specs><fillTypes>oat wheat OAT</fillTypes></specs>"
                          "</storeItem></storeItems>")
            << QStringList{"oat"} << QStringList{"wheat", "oat"} << QStringList{} << QStringList{};
        // The selection shows the list's spelling, "liquidManure", not the one in the file.
        QTest::newRow("the game's spelling of a listed fill type in other case adds nothing")
            << descriptor("<storeItems><storeItem><specs><fillTypes>liquidmanure</fillTypes></specs>"
                          "</storeItem></storeItems>")
            << QStringList{} << QStringList{"liquidManure"} << QStringList{} << QStringList{};
        // The file names ownKey first, but the selection follows the list, so the baler leads. The
        // two empty functions and the comment neither add nor select an item.
        QTest::newRow("functions: the mod's own key and a listed one; empty ones and comments are no functions")
            << descriptor("<storeItems><storeItem><functions><function>$l10n_function_ownKey</function>"
                          "<function>$L10N_FUNCTION_BALER</function><function/><function></function>"
                          "<!-- $l10n_function_commented --></functions></storeItem></storeItems>")
            << QStringList{} << QStringList{} << QStringList{"$l10n_function_ownKey"}
            << QStringList{"$l10n_function_baler", "$l10n_function_ownKey"};
        // A function commented out stays out: Save would otherwise write it in.
        QTest::newRow("a comment naming a listed function selects nothing")
            << descriptor("<storeItems><storeItem><functions><!--$l10n_function_sprayer--></functions>"
                          "</storeItem></storeItems>")
            << QStringList{} << QStringList{} << QStringList{} << QStringList{};
    }

    void namesTheListsLackAreAddedAndSelected()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, addedFillTypes);
        QFETCH(QStringList, selectedFillTypes);
        QFETCH(QStringList, addedFunctions);
        QFETCH(QStringList, selectedFunctions);

        QTemporaryDir folder;
        const QString path = writeDescriptorFile(folder, xml);
        DescriptorFields fields;
        prepareAsNewLeavesThem(fields);
        // Taken before the read, because the reader appends to this same list.
        const QStringList knownFunctions = fields.functions.items();
        XmlDocument document;
        QString currentFile;
        OpenedDescriptor opened;
        Extra::readDescriptor(path, fields, document, currentFile, opened, QStringLiteral("de"));

        // Comparing the whole list also proves that the listed items keep their order and that new
        // ones stand only at the end.
        QCOMPARE(fields.fillTypes.items(), gameFillTypes + addedFillTypes);
        QCOMPARE(fields.fillTypes.selectedItems(), selectedFillTypes);
        QCOMPARE(fields.functions.items(), knownFunctions + addedFunctions);
        QCOMPARE(fields.functions.selectedItems(), selectedFunctions);
    }

    // A function is found by its bytes, in any spelling its case-folded text has: every spelling
    // selects the same item, and only a name the list lacks is added.
    void functionsFoundBySpellingOrIgnoringCaseReadAlike_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QByteArray>("functions");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("notes");

        const QStringList listed{"$l10n_function_baler", "$l10n_function_sprayer", "Kältemaschine", "kelvinPump"};
        QTest::newRow("spelled as listed, in other case, with Kelvin sign and long s")
            << listed
            << QByteArray("<function>$l10n_function_baler</function><function>KÄLTEMASCHINE</function>"
                          "<function>\u212AelvinPump</function><function>$l10n_function_\u017Fprayer</function>")
            << QStringList{} << listed << QStringList();
        // &#xE4; is ä, so the name equals the listed one once the XML is parsed, even though the
        // bytes in the file differ.
        QTest::newRow("references and CDATA spelled as listed; a comment names none")
            << listed
            << QByteArray("<function>K&#xE4;ltemaschine</function><function><![CDATA[kelvinPump]]></function>"
                          "<!--$l10n_function_baler-->")
            << QStringList{} << QStringList{"Kältemaschine", "kelvinPump"} << QStringList();
        // Names of equal length cannot be told apart by their length, and repeats out of order
        // must still find their own item. "hh" is listed but not named, so it stays unselected.
        QTest::newRow("many names of one length, named again in another order")
            << QStringList{"aa", "bb", "cc", "dd", "ee", "ff", "gg", "hh"}
            << QByteArray("<function>aa</function><function>bb</function><function>cc</function><function>dd</function>"
                          "<function>ee</function><function>aa</function><function>ff</function><function>cc</function>"
                          "<function>GG</function><function>ee</function><function>bb</function>")
            << QStringList{} << QStringList{"aa", "bb", "cc", "dd", "ee", "ff", "gg"} << QStringList();
        // With "" in the list, an empty name could find an item. Neither <function/> nor the empty
        // comment may select it.
        QTest::newRow("an empty item: neither an empty comment nor an empty function names it")
            << QStringList{"", "a"} << QByteArray("<function>a</function><function/><!---->") << QStringList{}
            << QStringList{"a"} << QStringList();
        // Even "baler", which equals the second item exactly, selects the first: of items alike
        // but for case, the earliest one stands for all.
        QTest::newRow("items alike but for case: the first is selected, by either spelling")
            << QStringList{"Baler", "baler"} << QByteArray("<function>baler</function><function>BALER</function>")
            << QStringList{} << QStringList{"Baler"} << QStringList();
        // The last name writes ä as a followed by the combining mark U+0308. Case folding does not
        // unite that with the single letter ä, so it counts as a new name and is added beside the
        // listed "Kältemaschine".
        QTest::newRow("a name the list lacks is added once, as first spelled; a comment adds nothing")
            << listed
            << QByteArray("<!--ownComment--><function>ownKey</function><function>OWNKEY</function>"
                          "<function>ownKey</function><function>Ka\u0308ltemaschine</function>")
            << QStringList{"ownKey", "Ka\u0308ltemaschine"} << QStringList{"ownKey", "Ka\u0308ltemaschine"}
            << QStringList();
        // The first three spellings fold to the same text and give one item. "ownolkey" has a
        // plain o, so it is a different name and is added too.
        QTest::newRow("an added name with a capital and an umlaut, again in other case and with a Kelvin sign")
            << listed
            << QByteArray("<function>ownÖlKey</function><function>OWNöLkey</function>"
                          "<function>ownÖl\u212Aey</function><function>ownolkey</function>")
            << QStringList{"ownÖlKey", "ownolkey"} << QStringList{"ownÖlKey", "ownolkey"} << QStringList();
        QTest::newRow("a function in parts is read joined, and the reader reads on")
            << listed
            << QByteArray("<function>kelvinPump</function><function>own</function>\n"
                          "<function>$l10n_function_baler<!--c--></function><function>Kältemaschine</function>")
            << QStringList{"own"} << QStringList{"$l10n_function_baler", "Kältemaschine", "kelvinPump", "own"}
            << QStringList{"in parts storeItems/storeItem/functions/function[3]:5"};
        // German is taken where there is one. The other two functions have none, so the text they
        // do have, in English or French, becomes the item. The comment between the languages
        // brings no note.
        QTest::newRow("a function in languages: one item in the shown language, added when not listed")
            << listed
            << QByteArray("<function><en>Switchable</en><!-- c --><de>Umschaltbar</de></function>"
                          "<function><en>English only</en></function><function><fr>Seul</fr></function>")
            << QStringList{"Umschaltbar", "English only", "Seul"} << QStringList{"Umschaltbar", "English only", "Seul"}
            << QStringList();
        QTest::newRow("a function holding other markup selects nothing and is noted")
            << listed << QByteArray("<function><en>x<b/></en></function>") << QStringList{} << QStringList{}
            << QStringList{"kept storeItems/storeItem/functions/function:4"};
        // Children of another name are read as functions too: <other> selects kelvinPump and adds
        // "a". Places are counted separately for each name, so comments and <function> elements do
        // not raise the count for <other>. The first of a name is written without a number, which
        // is why the faulty function reads "function:4" while the later ones read other[2],
        // other[3] and other[4].
        QTest::newRow("a noted function's place counts the elements of its name alone")
            << listed
            << QByteArray("<other>kelvinPump</other><!--c--><function><en>x<b/></en></function>\n"
                          "<other><en>y<b/></en></other><function>Kältemaschine</function>"
                          "<other>a<!--c--></other><function/><other><en>z<b/></en></other>")
            << QStringList{"a"} << QStringList{"Kältemaschine", "kelvinPump", "a"}
            << QStringList{"kept storeItems/storeItem/functions/function:4",
                           "kept storeItems/storeItem/functions/other[2]:5",
                           "in parts storeItems/storeItem/functions/other[3]:5",
                           "kept storeItems/storeItem/functions/other[4]:5"};
    }

    void functionsFoundBySpellingOrIgnoringCaseReadAlike()
    {
        QFETCH(QStringList, listed);
        QFETCH(QByteArray, functions);
        QFETCH(QStringList, added);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, notes);

        DescriptorFields fields;
        // The row's own list takes the place of the one from prepareAsNewLeavesThem, since some
        // rows need an empty item or items alike but for case.
        fields.functions.setItems(listed);
        XmlDocument document;
        QString currentFile;
        OpenedDescriptor opened;
        QString message;
        try {
            Extra::readDescriptorBytes("modDesc.xml",
                                       descriptor("<storeItems><storeItem><functions>\n" + functions +
                                                  "</functions></storeItem></storeItems>"),
                                       "modDesc.xml", fields, document, currentFile, opened, QStringLiteral("de"));
        } catch (const Error& e) {
            message = e.message();
        }
        // Comparing the message with an empty string prints it when the read fails; an exception
        // leaving the slot would not show it this way.
        QCOMPARE(message, QString());
        QStringList noted;
        for (const OpenedDescriptor::Note& note : opened.notes)
            noted << noteText(note);
        QCOMPARE(noted, notes);
        QCOMPARE(fields.functions.items(), listed + added);
        QCOMPARE(fields.functions.selectedItems(), selected);
    }

    // The functions are walked once, so a descriptor with very many of them opens at once; asking
    // the child list for its count and each item by position took minutes here.
    void manyFunctionsAreReadInOneWalk()
    {
        QByteArray functions;
        for (int i = 0; i < 100000; ++i)
            functions += "<function>$l10n_function_baler</function>";
        QTemporaryDir folder;
        const QString path = writeDescriptorFile(folder, descriptor("<storeItems><storeItem><functions>" + functions +
                                                                    "</functions></storeItem></storeItems>"));

        DescriptorFields fields;
        prepareAsNewLeavesThem(fields);
        XmlDocument document;
        QString currentFile;
        OpenedDescriptor opened;
        QElapsedTimer timer;
        // Started after the fixture is written, so only reading is timed. Ten seconds is a wide
        // limit, meant to stay clear of slow machines and still catch a cost that grows with the
        // square of the count.
        timer.start();
        Extra::readDescriptor(path, fields, document, currentFile, opened, QStringLiteral("de"));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));
        // One hundred thousand mentions of the same function give a single selected item.
        QCOMPARE(fields.functions.selectedItems(), QStringList{"$l10n_function_baler"});
    }

    // Names the lists lack are added together, in one change of each list, however many there
    // are: adding and showing them one by one grew with the square of their number. One that
    // repeats in other letter case is added once.
    void manyNamesTheListsLackAreAddedInOneChange()
    {
        QByteArray functions;
        QByteArray fillTypes;
        QStringList expectedFunctions;
        for (int i = 0; i < 20000; ++i) {
            functions += "<function>$l10n_function_own" + QByteArray::number(i) + "</function>";
            expectedFunctions << "$l10n_function_own" + QString::number(i);
            // The blank in front separates the names and also leaves one at the start of the text,
            // which must not give an empty fill type.
            fillTypes += " own" + QByteArray::number(i);
        }
        // Repeats own7 in capitals and is left out of expectedFunctions, so a second item for it
        // would make the comparison fail.
        functions += "<function>$L10N_FUNCTION_OWN7</function>";
        QTemporaryDir folder;
        const QString path =
            writeDescriptorFile(folder, descriptor("<storeItems><storeItem><specs><fillTypes>" + fillTypes +
                                                   "</fillTypes></specs><functions>" + functions +
                                                   "</functions></storeItem></storeItems>"));

        DescriptorFields fields;
        prepareAsNewLeavesThem(fields);
        const QStringList knownFunctions = fields.functions.items();
        int functionListChanges = 0;
        int fillTypeListChanges = 0;
        // Connected after prepareAsNewLeavesThem, so that only changes made by the reader are
        // counted.
        connect(&fields.functions, &ListField::itemsChanged, this, [&] { ++functionListChanges; });
        connect(&fields.fillTypes, &ListField::itemsChanged, this, [&] { ++fillTypeListChanges; });
        // The selection is told once too, after the items, as a change of several.
        QList<int> functionSelectionChanges;
        connect(&fields.functions, &ListField::selectionChanged, this, [&](int index) {
            // Checks the order while the signal is being handled: a listener told of the selection
            // must already find the new items in the list. A failure here leaves only the lambda,
            // but still marks the test as failed.
            QCOMPARE(functionListChanges, 1);
            functionSelectionChanges << index;
        });
        XmlDocument document;
        QString currentFile;
        OpenedDescriptor opened;
        Extra::readDescriptor(path, fields, document, currentFile, opened, QStringLiteral("de"));

        QCOMPARE(functionListChanges, 1);
        QCOMPARE(fillTypeListChanges, 1);
        // One signal with -1 stands for the whole selection; telling the items one by one would
        // give 20000 entries.
        QCOMPARE(functionSelectionChanges, QList<int>{-1});
        QCOMPARE(fields.functions.items(), knownFunctions + expectedFunctions);
        QCOMPARE(fields.functions.selectedItems(), expectedFunctions);
        QCOMPARE(fields.fillTypes.selectedItems().size(), 20000);
    }

    // The shop switch follows the file whatever it showed before, so that Save neither adds an
    // empty shop item to a script mod nor drops a tractor's; it is set before anything that can
    // stop the reader.
    void shopSwitchFollowsTheFile_data()
    {
        // In each row tickedBefore is the opposite of tickedAfter, so a reader that does not touch
        // the switch fails every row.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("tickedBefore");
        QTest::addColumn<bool>("tickedAfter");

        const QByteArray storeItem = "<storeItems><storeItem><price>1</price></storeItem></storeItems>";
        QTest::newRow("a store item ticks a cleared switch") << descriptor(storeItem) << false << true;
        QTest::newRow("no storeItems clears a ticked switch") << descriptor("<author>A</author>") << true << false;
        QTest::newRow("an empty storeItems clears it") << descriptor("<storeItems/>") << true << false;
        QTest::newRow("storeItems holding no storeItem clears it")
            << descriptor("<storeItems><item/></storeItems>") << true << false;
        // The author holds markup, so its text cannot be taken over. The store item comes after it
        // in the file, and the switch must be ticked all the same.
        QTest::newRow("the reader stopping at the author still ticks it")
            << descriptor("<author><b>A</b></author>" + storeItem) << false << true;
    }

    void shopSwitchFollowsTheFile()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, tickedBefore);
        QFETCH(bool, tickedAfter);

        QTemporaryDir folder;
        const QString path = writeDescriptorFile(folder, xml);
        DescriptorFields fields;
        fields.shopEnabled.setChecked(tickedBefore);
        XmlDocument document;
        QString currentFile;
        OpenedDescriptor opened;
        // An Error is dropped because only the switch matters here: it must be right whether or
        // not the read got to its end.
        try {
            Extra::readDescriptor(path, fields, document, currentFile, opened, QStringLiteral("de"));
        } catch (const Error&) {
        }
        QCOMPARE(fields.shopEnabled.isChecked(), tickedAfter);
    }

    void currentFileNameIsSetBeforeReading()
    {
        // This covers a read that succeeds. filesThatDoNotLoad checks the name for files that
        // fail, which is where setting it early makes a difference.
        const ReadResult result = readFile(sample("fs15-courseplay4.xml"));
        QCOMPARE(result.currentFileName, sample("fs15-courseplay4.xml"));
    }

    void neededPowerHookRunsWhenTheReaderChangesTheSwitch()
    {
        DescriptorFields fields;
        XmlDocument document;
        QString currentFile;
        OpenedDescriptor opened;
        QStringList seen;
        // The list records each toggle in order, so the comparison below also catches a switch
        // that goes back and forth before it settles.
        QObject::connect(&fields.powerIsNeeded, &SwitchField::toggled,
                         [&](bool on) { seen << (on ? "ticked" : "cleared"); });
        QTemporaryDir folder;
        const QString path = writeDescriptorFile(
            folder, descriptor("<storeItems><storeItem><specs><power>80</power></specs></storeItem></storeItems>"));
        Extra::readDescriptor(path, fields, document, currentFile, opened, QStringLiteral("de"));
        // neededPower starts ticked, and the power of 80 clears it, which must reach listeners as
        // exactly one change.
        QCOMPARE(seen, QStringList{"cleared"});
    }
};

// Builds a main with a QCoreApplication, so the tests run without a display. The moc output is
// included below because a class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstDescriptorreader)
#include "tst_descriptorreader.moc"
