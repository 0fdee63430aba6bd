/*
 * Checks the text Extra::buildDescriptor makes from the form's fields and a loaded document, and
 * the bytes DocumentCommands makes of that text for the disk. Most tests take one path: form JSON
 * goes into a DescriptorFields, an XmlDocument is loaded from a fixture or from literal bytes, the
 * writer fills a Utf8Lines, and the result is compared with text written out by hand. A run also
 * leaves its written tree in the document, so several tests run the writer repeatedly over one
 * document and demand the same text again. Failures arrive as the exception Error, and the tests
 * for them also check that the caller's text or the file on disk is untouched.
 */
#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/DescriptorWriter.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The macro must expand to a string literal, because it is joined with the literal behind it while
// compiling.
QString writerData(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/writer/") + name;
}

// Ends the whole test program when a fixture cannot be opened, so that a missing file is not taken
// for an empty expected text.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", qPrintable(path));
    return file.readAll();
}

// The form as the program has it after start: the function list filled from the settings.
void fillFunctionList(DescriptorFields& fields)
{
    // The tests call this before applyForm, whose JSON names functions of this list. The last item
    // is the empty text.
    fields.functions.setItems({"$l10n_function_baler", "$l10n_function_feederBale", "$l10n_function_sprayer", ""});
}

// The content follows the start tag directly, with no line break or indentation between, so a test
// decides alone which child nodes the document element gets.
QByteArray descriptor(const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<modDesc descVersion=\"23\">" + content +
           "</modDesc>\n";
}

// Sets fields from JSON text. A mistake in the JSON stops the program with the parser's message;
// without that check a null document would give an empty object, and the test would run on fields
// nobody set.
void applyForm(DescriptorFields& fields, const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument form = QJsonDocument::fromJson(json, &error);
    if (form.isNull())
        qFatal("form fixture is not JSON: %s", qPrintable(error.errorString()));
    FormJson::apply(form.object(), fields);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test: it fills
// the table for the slot named before the suffix, which then runs once for each row and reads it
// with QFETCH.
class TstDescriptorwriter : public QObject {
    Q_OBJECT

private slots:
    // Each row fills the form from <case>.json, runs the writer on a template and compares the
    // saved file's bytes with <case>.xml, written out by hand.
    void savedText_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("caseName");

        QTest::newRow("shop off: no storeItems") << "template.xml"
                                                 << "shop-off";
        QTest::newRow("as New leaves it, shop on: empty specs and functions") << "template.xml"
                                                                              << "new-shop-on";
        QTest::newRow("every field filled, needed power") << "template.xml"
                                                          << "full";
        QTest::newRow("power not needed, one fill type without blank") << "template.xml"
                                                                       << "power-one-filltype";
        QTest::newRow("reserved characters, trailing blanks, white-space text, empty function") << "template.xml"
                                                                                                << "escaping";
        // The one row with another template. It pins what comes from the loaded document and what
        // the writer makes anew, while the rows above vary the form.
        QTest::newRow("template's declaration replaced, its attributes and outer nodes kept, content rebuilt")
            << "template-decorated.xml"
            << "decorated-template";
    }

    void savedText()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, caseName);

        DescriptorFields fields;
        fillFunctionList(fields);
        applyForm(fields, readBytes(writerData(caseName + ".json")));
        XmlDocument document;
        document.LoadFromFile(writerData(templateFile));

        TextLines::Utf8Lines lines;
        Extra::buildDescriptor(fields, document, lines);
        // Compared after savedFileBytes, which ends lines with CR LF, so the expected files must
        // be stored with CR LF too. Decoding both sides lets a failure print readable text.
        QCOMPARE(QString::fromUtf8(DocumentCommands::savedFileBytes(lines)),
                 QString::fromUtf8(readBytes(writerData(caseName + ".xml"))));

        // A second run over the same fields gives the same text.
        TextLines::Utf8Lines again;
        // The document now holds the tree the first run wrote. Equal text shows that a run does
        // not add to the output of the one before.
        Extra::buildDescriptor(fields, document, again);
        QCOMPARE(again, lines);
    }

    void switchingTheShopOffRemovesTheStoreItem()
    {
        // The fields stay as constructed. The first check therefore also shows that the shop is on
        // by default.
        DescriptorFields fields;
        XmlDocument document;
        document.LoadFromFile(writerData("template.xml"));
        TextLines::Utf8Lines lines;
        Extra::buildDescriptor(fields, document, lines);
        QVERIFY(lines.utf8().contains("<storeItems>"));

        fields.shopEnabled.setChecked(false);
        // The same `lines` is passed again, and the run must replace its text instead of adding to
        // it.
        Extra::buildDescriptor(fields, document, lines);
        // Searched without a bracket, so that the start and end tags of both storeItem and
        // storeItems would be found.
        QVERIFY(!lines.utf8().contains("storeItem"));
        // The last entry is the closing tag itself: a line break at the end of the text gives no
        // further empty line.
        QCOMPARE(lines.toStringList().last(), QString("</modDesc>"));
    }

    // An opened descriptor holding much the form does not show. Kept, the saved text is
    // others-kept.xml, written out by hand; removed, it is what the writer gives over the bare
    // document element, and the writer names what it removed. A run that removes them, as the
    // preview's may, costs a later run that keeps them nothing, and keeping twice adds nothing.
    void otherElementsOfAnOpenedDescriptor()
    {
        DescriptorFields fields;
        fillFunctionList(fields);
        applyForm(fields, readBytes(writerData("others-opened.json")));
        XmlDocument document;
        document.LoadFromFile(writerData("others-opened.xml"));

        // Removing comes first and keeping after it on the same document, so the second half fails
        // if removal destroys anything of the loaded tree.
        TextLines::Utf8Lines removedLines;
        const QStringList removed =
            Extra::buildDescriptor(fields, document, removedLines, Extra::OtherElements::Remove);
        // The paths start below the document element. An attribute is written with @, and a
        // repeated name carries its place counted from 1, with the first one left bare: author[2]
        // is the second author.
        QCOMPARE(removed, (QStringList{"l10n", "author[2]", "title/fr", "description/en", "multiplayer/@minVersion",
                                       "storeItems/storeItem/@rootNode", "storeItems/storeItem/name",
                                       "storeItems/storeItem/species", "storeItems/storeItem/specs/maxSpeed",
                                       "storeItems/storeItem/functions/function[2]", "storeItems/storeItem[2]",
                                       "extraSourceFiles"}));
        // The list can also be had from the loaded element without writing anything. Both ways
        // must agree, or a warning shown beforehand would name other parts than the save removes.
        QCOMPARE(Extra::elementsLeftOut(fields, document.loadedDocumentElement()), removed);
        XmlDocument bare;
        bare.loadFromBytes(descriptor(""), "bare");
        TextLines::Utf8Lines bareLines;
        Extra::buildDescriptor(fields, bare, bareLines);
        // The document element's attributes survive a run, so this holds only while
        // others-opened.xml has the same ones there as descriptor() writes.
        QCOMPARE(removedLines, bareLines);

        TextLines::Utf8Lines keptLines;
        // Keeping leaves nothing out, so the returned list is empty.
        QCOMPARE(Extra::buildDescriptor(fields, document, keptLines, Extra::OtherElements::Keep), QStringList());
        QCOMPARE(QString::fromUtf8(DocumentCommands::savedFileBytes(keptLines)),
                 QString::fromUtf8(readBytes(writerData("others-kept.xml"))));
        TextLines::Utf8Lines again;
        Extra::buildDescriptor(fields, document, again, Extra::OtherElements::Keep);
        QCOMPARE(again, keptLines);
    }

    // A run moves the copies the run before made of what it keeps instead of copying them again.
    // Whatever the runs before did (keeping, removing, keeping other parts, failing halfway), a
    // run writes what a first run on the freshly opened file writes.
    void eachRunWritesWhatAFirstRunWrites()
    {
        using enum Extra::OtherElements;
        const QByteArray opened = readBytes(writerData("others-opened.xml"));
        DescriptorFields fields;
        fillFunctionList(fields);
        applyForm(fields, readBytes(writerData("others-opened.json")));
        XmlDocument document;
        document.loadFromBytes(opened, "modDesc.xml");
        // One run of the writer: the JSON is applied to the fields first, then the descriptor is
        // built in the given mode.
        struct Step {
            const char* what;
            QByteArray form;
            Extra::OtherElements mode;
        };
        // The order is part of the test. The steps share one set of fields and one document, so a
        // change lasts: the shop stays off until a later step turns it on, and an empty JSON
        // object changes no field.
        const Step steps[] = {
            {"keeping", "{}", Keep},
            {"keeping again", "{}", Keep},
            {"removing", "{}", Remove},
            {"keeping after removing", "{}", Keep},
            {"shop off: the store items' other children kept in a shell", R"({"shop":false})", Keep},
            {"shop on again", R"({"shop":true})", Keep},
            {"power emptied, another field added", R"({"power":"","capacity":"5"})", Keep},
            {"failing halfway", "{}", Keep},
            {"keeping after the failure", "{}", Keep},
        };
        for (const Step& step : steps) {
            applyForm(fields, step.form);
            TextLines::Utf8Lines lines;
            // The failing step is recognised by its label. Renaming it in the table alone would
            // turn it into an ordinary step.
            if (QByteArrayView(step.what) == "failing halfway") {
                const QString title = fields.titleEn.text();
                // XML 1.0 has no way to hold the character U+0007, so the run throws. The title is
                // put back afterwards, which leaves the next step to differ from a fresh run only
                // through traces of the failure in the document.
                fields.titleEn.setText(QString("bell") + QChar(7));
                QVERIFY_THROWS_EXCEPTION(Error, Extra::buildDescriptor(fields, document, lines, step.mode));
                fields.titleEn.setText(title);
                continue;
            }
            Extra::buildDescriptor(fields, document, lines, step.mode);
            XmlDocument fresh;
            // Loaded anew for each comparison, so the run on it is a first run.
            fresh.loadFromBytes(opened, "modDesc.xml");
            TextLines::Utf8Lines first;
            Extra::buildDescriptor(fields, fresh, first, step.mode);
            // The steps are no data rows, so the label has to be passed along to tell which one
            // failed.
            QVERIFY2(lines == first, step.what);
        }
    }

    // Keeping what another file holds (a save over it writes the form onto that file's document)
    // leaves what the opened descriptor holds for the next save that keeps it.
    void keepingFromAnotherFileCostsTheOpenedOnesNothing()
    {
        DescriptorFields fields;
        XmlDocument document;
        document.loadFromBytes(descriptor("<l10n/>"), "opened.xml");
        XmlDocument other;
        other.loadFromBytes(descriptor("<maps/>"), "other.xml");

        TextLines::Utf8Lines lines;
        // Both runs use the same fields and the same output, but different documents. What a run
        // keeps must come from the document it is given, not from anything remembered beside it.
        Extra::buildDescriptor(fields, other, lines, Extra::OtherElements::Keep);
        // The list is searched for a whole line, so the single tab also proves that the element
        // stands directly below the document element.
        QVERIFY(lines.toStringList().contains("\t<maps/>"));
        QVERIFY(!lines.toStringList().contains("\t<l10n/>"));
        Extra::buildDescriptor(fields, document, lines, Extra::OtherElements::Keep);
        QVERIFY(lines.toStringList().contains("\t<l10n/>"));
        QVERIFY(!lines.toStringList().contains("\t<maps/>"));
    }

    // What the form owns and does not write now goes in either mode, unless its content is one
    // the form could not take; what it does not own stays when keeping.
    void elementsTheFormOwns_data()
    {
        QTest::addColumn<QByteArray>("opened"); // the document element's content
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("kept"); // a part of the text saved keeping, lines joined by LF
        QTest::addColumn<QString>("notKept");

        // Stands for a check that the row does not make.
        const QString noPart;
        // The form owns the first store item alone. The second is listed as storeItem[2], its
        // place in the opened file, although it is the only one left in the saved text.
        QTest::newRow("shop off: the first store item goes, the second stays")
            << QByteArray("<storeItems><storeItem><price>1</price></storeItem><storeItem><price>2</price></storeItem>"
                          "</storeItems>")
            << QByteArray(R"({"shop":false})") << QStringList{"storeItems/storeItem[2]"}
            << "\t<storeItems>\n\t\t<storeItem>\n\t\t\t<price>2</price>\n\t\t</storeItem>\n\t</storeItems>"
            << "<price>1</price>";
        // An empty storeItems holds nothing of the form's, so it counts as foreign: it is listed
        // when removing and stays when keeping.
        QTest::newRow("shop off and an empty storeItems: it stays")
            << QByteArray("<storeItems/>") << QByteArray(R"({"shop":false})") << QStringList{"storeItems"}
            << "\t<storeItems/>\n</modDesc>" << noPart;
        // Here storeItems goes together with its only item, unlike the empty one above, and
        // neither is listed, because the form owned what they held.
        QTest::newRow("shop off and one store item: nothing is left of it")
            << QByteArray("<storeItems><storeItem><price>1</price></storeItem></storeItems>")
            << QByteArray(R"({"shop":false})") << QStringList{} << noPart << "storeItems";
        // One field is written under either of two names, power or neededPower, depending on the
        // switch. The name not in use must go, or the file would state the power twice.
        QTest::newRow("power now needed power: the old name goes")
            << QByteArray("<storeItems><storeItem><specs><power>90</power></specs></storeItem></storeItems>")
            << QByteArray(R"({"power":"90","neededPower":true})") << QStringList{}
            << "<specs>\n\t\t\t\t<neededPower>90</neededPower>\n\t\t\t</specs>"
            << "<power>";
        // The unit attribute goes with its element and is not listed by itself.
        QTest::newRow("an emptied field goes")
            << QByteArray("<storeItems><storeItem><specs><capacity unit=\"x\">500</capacity></specs></storeItem>"
                          "</storeItems>")
            << QByteArray(R"({"capacity":""})") << QStringList{} << noPart << "capacity";
        // The comment inside makes the content more than the plain text a field can hold. An empty
        // field is then no sign that the user cleared it, so the element counts as foreign.
        QTest::newRow("content the form could not take stays, also with its field empty")
            << QByteArray("<storeItems><storeItem><specs><capacity>5<!-- l --></capacity></specs></storeItem>"
                          "</storeItems>")
            << QByteArray(R"({"capacity":""})") << QStringList{"storeItems/storeItem/specs/capacity"}
            << "<specs>\n\t\t\t\t<capacity>5<!-- l --></capacity>\n\t\t\t</specs>" << noPart;
        // The function in languages is the first of its name, hence the path without a number. The
        // baler function is plain text the form could hold but has not selected, so it goes
        // unlisted.
        QTest::newRow("a function holding languages stays behind the form's functions")
            << QByteArray("<storeItems><storeItem><functions><function><en>E</en></function>"
                          "<function>$l10n_function_baler</function></functions></storeItem></storeItems>")
            << QByteArray(R"({"functions":["$l10n_function_sprayer"]})")
            << QStringList{"storeItems/storeItem/functions/function"}
            << "<functions>\n\t\t\t\t<function>$l10n_function_sprayer</function>\n\t\t\t\t<function>\n"
               "\t\t\t\t\t<en>E</en>\n\t\t\t\t</function>\n\t\t\t</functions>"
            << "$l10n_function_baler";
        // The author goes because the form has none. What is kept follows the form's own elements,
        // and the comments hold their places around inputBindings.
        QTest::newRow("a comment stays, in its order, and is not listed")
            << QByteArray("<!-- a --><author>A</author><inputBindings/><!-- b -->") << QByteArray(R"({"shop":false})")
            << QStringList{"inputBindings"}
            << "\t<multiplayer supported=\"false\"/>\n\t<!-- a -->\n\t<inputBindings/>\n\t<!-- b -->\n</modDesc>"
            << noPart;
    }

    void elementsTheFormOwns()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QByteArray, form);
        QFETCH(QStringList, removed);
        QFETCH(QString, kept);
        QFETCH(QString, notKept);

        DescriptorFields fields;
        fillFunctionList(fields);
        // The fields come from the JSON alone; nothing here reads the document into them. A value
        // in the file that the JSON does not repeat therefore counts as one the form has emptied
        // or never had.
        applyForm(fields, form);
        XmlDocument document;
        document.loadFromBytes(descriptor(opened), "modDesc.xml");
        TextLines::Utf8Lines lines;
        QCOMPARE(Extra::buildDescriptor(fields, document, lines, Extra::OtherElements::Remove), removed);
        // This run overwrites the lines of the one before, so the checks below look at the text
        // saved keeping.
        QCOMPARE(Extra::buildDescriptor(fields, document, lines, Extra::OtherElements::Keep), QStringList());
        const QString text = lines.joined('\n');
        // The guards are needed because a text contains the empty text: the second check would
        // fail for rows without a forbidden part.
        if (!kept.isEmpty())
            QVERIFY2(text.contains(kept), qPrintable(text));
        if (!notKept.isEmpty())
            QVERIFY2(!text.contains(notKept), qPrintable(text));
    }

    // A hostile file's deep tree is kept whole, laid out only near the top, so that the saved text
    // does not grow with the square of the depth.
    void aDeepElementIsKeptWithoutGrowing()
    {
        // The content is 7 bytes per level, 700,001 in all, and the limit below is twice that.
        // Indenting the start and end tag of level n by n tabs would add about 10,000,000,000
        // bytes.
        constexpr int depth = 100000;
        const QByteArray deep = QByteArray("<x>").repeated(depth) + "y" + QByteArray("</x>").repeated(depth);
        DescriptorFields fields;
        XmlDocument document;
        document.loadFromBytes(descriptor(deep), "modDesc.xml");
        TextLines::Utf8Lines lines;
        Extra::buildDescriptor(fields, document, lines, Extra::OtherElements::Keep);
        const QByteArray saved = DocumentCommands::savedFileBytes(lines);
        QVERIFY2(saved.size() < 2 * deep.size(), qPrintable(QString::number(saved.size())));
        XmlDocument reloaded;
        reloaded.loadFromBytes(saved, "saved");
        XmlNode innermost = reloaded.DocumentElement().ChildNodes().FindNode("x");
        int levels = 0;
        // Goes down by a loop, since recursion over 100000 levels could exhaust the stack. It ends
        // at the first node that is no element, the text y, so `levels` counts the x elements
        // passed.
        for (; !innermost.isNull() && innermost.isElement(); innermost = innermost.firstChild())
            ++levels;
        QCOMPARE(levels, depth);
        QCOMPARE(innermost.text(), QString("y"));
    }

    void withoutDocumentRaisesAndKeepsTheText()
    {
        DescriptorFields fields;
        // Never loaded, so the writer has no document element to work on.
        XmlDocument document;
        TextLines::Utf8Lines lines("previous text");
        QVERIFY_THROWS_EXCEPTION(Error, Extra::buildDescriptor(fields, document, lines));
        // The writer may touch the caller's text only once it has succeeded. A caller that catches
        // the error still has its former text whole.
        QCOMPARE(lines, TextLines::Utf8Lines("previous text"));
    }

    void fieldThatXmlCannotHoldRaisesAndKeepsTheText()
    {
        DescriptorFields fields;
        // The control character U+0007 cannot stand in an XML 1.0 document, not even as a
        // character reference.
        fields.titleDe.setText(QString("bell") + QChar(7));
        XmlDocument document;
        document.LoadFromFile(writerData("template.xml"));
        TextLines::Utf8Lines lines("previous text");
        QVERIFY_THROWS_EXCEPTION(Error, Extra::buildDescriptor(fields, document, lines));
        QCOMPARE(lines, TextLines::Utf8Lines("previous text"));
    }

    void savedFileTrimsLinesAndEndsEachWithCrLf_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");

        // Cuts at the end of a line only: the tab before the second element stays.
        QTest::newRow("trailing blanks and tabs")
            << QStringList{"<a>  ", "\t<b/>\t"} << QByteArray("<a>\r\n\t<b/>\r\n");
        QTest::newRow("trailing control characters")
            << QStringList{QString("x") + QChar(1) + QChar(31)} << QByteArray("x\r\n");
        // The literal is split after \x9f because a hexadecimal escape takes in as many hex digits
        // as follow, and the letter e is one.
        QTest::newRow("umlauts in UTF-8 without byte-order mark") << QStringList{"<de>Grüße</de>"}
                                                                  << QByteArray("<de>Gr\xc3\xbc\xc3\x9f"
                                                                                "e</de>\r\n");
        // Two entries give two line ends. An entry is ended, not separated from the next.
        QTest::newRow("empty last line still ends in CR LF") << QStringList{"a", ""} << QByteArray("a\r\n\r\n");
    }

    void savedFileTrimsLinesAndEndsEachWithCrLf()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DocumentCommands::savedFileBytes(lines), bytes);
    }

    // The saved bytes made straight from the writer's UTF-8 text are those of its lines given one by
    // one, as the preview shows them.
    void savedFileFromTheTextAsFromItsLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");

        // CR LF counts as one break, LF and CR alone as one each. The last line has none and gets
        // one, which makes four lines.
        QTest::newRow("every kind of line break becomes CR LF")
            << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
        // The blank before x stays while the characters \x01 and \x1f after it go, so trimming
        // works on line ends only.
        QTest::newRow("blanks and control characters before each break go")
            << QByteArray("<a>  \r\n\t<b/>\t\n x\x01\x1f\r</a> ") << QByteArray("<a>\r\n\t<b/>\r\n x\r\n</a>\r\n");
        // Read as the lines a, empty, b, empty, c: LF followed by CR is not a pair, whereas CR LF
        // is.
        QTest::newRow("empty lines stay; LF CR is two breaks")
            << QByteArray("a\n\rb\r\n\r\nc") << QByteArray("a\r\n\r\nb\r\n\r\nc\r\n");
        QTest::newRow("umlauts, and a byte-order mark that starts a line") << QByteArray("<de>Gr\xc3\xbc\xc3\x9f"
                                                                                         "e</de>\n\xef\xbb\xbfx")
                                                                           << QByteArray("<de>Gr\xc3\xbc\xc3\x9f"
                                                                                         "e</de>\r\n\xef\xbb\xbfx\r\n");
        // The lines are 40, 17 and 33 bytes long, that is 2 x 16 + 8, 16 + 1 and 2 x 16 + 1, so
        // their breaks fall at different places within blocks of sixteen.
        QTest::newRow("lines longer than sixteen bytes")
            << QByteArray(40, 'x') + "\t \n" + QByteArray(17, 'y') + "\r" + QByteArray(33, 'z')
            << QByteArray(40, 'x') + "\r\n" + QByteArray(17, 'y') + "\r\n" + QByteArray(33, 'z') + "\r\n";
        // An empty text has no line and gives no byte, whereas a list with one empty line would
        // give CR LF.
        QTest::newRow("no text, no lines") << QByteArray() << QByteArray();
        // The closing CR LF ends the last line and opens no new one, so saving saved bytes changes
        // nothing.
        QTest::newRow("already the saved file")
            << QByteArray("<a>\r\n\r\n\t<b/>\r\n") << QByteArray("<a>\r\n\r\n\t<b/>\r\n");
        QTest::newRow("CR LF everywhere, a blank before one")
            << QByteArray("<a>\r\n\tb \r\n</a>\r\n") << QByteArray("<a>\r\n\tb\r\n</a>\r\n");
        QTest::newRow("CR LF everywhere but at the end") << QByteArray("<a>\r\n</a>") << QByteArray("<a>\r\n</a>\r\n");
        // One lone LF must be found even when the breaks around it already have the saved form.
        QTest::newRow("a line feed alone among CR LF")
            << QByteArray("<a>\r\n<b/>\n</a>\r\n") << QByteArray("<a>\r\n<b/>\r\n</a>\r\n");
        QTest::newRow("a line break that is CR alone, at the end")
            << QByteArray("<a>\r\n</a>\r") << QByteArray("<a>\r\n</a>\r\n");
    }

    void savedFileFromTheTextAsFromItsLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        const TextLines::Utf8Lines lines(text);
        QCOMPARE(DocumentCommands::savedFileBytes(lines), bytes);
        // The second overload takes the lines as QStrings. Both must give the same bytes, or the
        // file would differ from what the preview shows.
        QCOMPARE(DocumentCommands::savedFileBytes(lines.toStringList()), bytes);
    }

    void failedSaveLeavesTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        // The first call creates the file and the second replaces it. Both contents are short, so
        // a leftover from the first would show in the comparison.
        DocumentCommands::writeSavedFile(TextLines::Utf8Lines("first"), DescriptorLocation::of(path));
        QCOMPARE(readBytes(path), QByteArray("first\r\n"));
        DocumentCommands::writeSavedFile(TextLines::Utf8Lines("second"), DescriptorLocation::of(path));
        QCOMPARE(readBytes(path), QByteArray("second\r\n"));

        try {
            DocumentCommands::writeSavedFile(TextLines::Utf8Lines("x"),
                                             DescriptorLocation::of(folder.filePath("missing/modDesc.xml")));
            QFAIL("saving into a missing folder succeeded");
        } catch (const Error& error) {
            // Only the start of the message is pinned; what follows it is left open.
            QVERIFY2(error.message().startsWith("Datei \"" + folder.filePath("missing/modDesc.xml") +
                                                "\" kann nicht erstellt werden."),
                     qPrintable(error.message()));
        }
        // Here the target is an existing folder, a second way for the save to fail.
        QVERIFY_THROWS_EXCEPTION(
            Error, DocumentCommands::writeSavedFile(TextLines::Utf8Lines("x"), DescriptorLocation::of(folder.path())));
        // Neither failed save may have touched the file written before.
        QCOMPARE(readBytes(path), QByteArray("second\r\n"));
    }
};

// The include below is needed because the Q_OBJECT class is defined in this .cpp, so the code moc
// generates for it has to be compiled here.
QTEST_GUILESS_MAIN(TstDescriptorwriter)
#include "tst_descriptorwriter.moc"
