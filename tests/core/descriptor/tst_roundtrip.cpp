/*
 * Drives the commands behind New, Open and Save without a window and checks that a saved
 * descriptor opens to the same form. Each test makes one or more Programs on the shipped data
 * folder, sets fields through form JSON or by opening a file, saves, and compares. Comparison
 * happens at three depths: the fields as JSON, the saved bytes, and a canonical tree where the
 * layout must not count. Where one Program writes and another reads, the second starts fresh, so
 * that nothing but the file can carry a value across.
 */
#include "base/Error.h"
#include "descriptor/FieldTable.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/SameTree.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

namespace {

// Initialised before main, so before the application object exists. shippedDataFolder() must
// therefore work without one.
const DataFolder shippedData = shippedDataFolder();

// With an empty name this is the folder itself, which samplesSurviveASave_data lists.
QString sample(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + name;
}

// A workspace as the program has it after start and New, on the shipped data folder.
struct Program {
    // The order matters: the start fills the lists from the settings, and New then sets the fields
    // over them while leaving the lists filled.
    Program() : settings(shippedData.settingsFile())
    {
        DocumentCommands::fillAtStart(workspace, settings, shippedData);
        DocumentCommands::newDescriptor(workspace, settings, shippedData);
    }

    // Opens `path` as Open does; the reader's message, or nothing.
    QString open(const QString& path)
    {
        // Turns the Error into a return value, so a test can compare the message with an empty
        // text. After an error the workspace may still hold a loaded document and the fields read
        // so far, which samplesSurviveASave uses.
        try {
            DocumentCommands::openDescriptor(workspace, settings, shippedData, path);
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }

    // The whole form as one value, so a comparison covers every field the JSON has without naming
    // them.
    QByteArray fieldsAsJson() const { return FormJson::toJson(workspace.fields); }

    SettingsStore settings;
    Workspace workspace;
};

// Whether `bytes` could be written to a new file at `path`.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when it leaves the scope, so its content is written out before the caller
    // opens the same path.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Stops the program when the file cannot be read, since empty bytes could pass for a real content
// in a comparison.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The saved bytes as they were made while the writer's text became a QString per line: each line
// decoded on its own, then encoded again.
QByteArray savedLineByLine(const TextLines::Utf8Lines& lines)
{
    // The reference for the direct way from UTF-8 to saved bytes. A span gives offsets into this
    // text, its end lying behind the last byte, so the length is end minus start; the list
    // overload then trims and ends the lines.
    const QByteArray& text = lines.utf8();
    QStringList decoded;
    for (const TextLines::LineSpan& span : TextLines::lineSpans(QByteArrayView(text)))
        decoded << Xml::fromUtf8(text.constData() + span.start, span.end - span.start);
    return DocumentCommands::savedFileBytes(decoded);
}

QString savedText(const QString& path)
{
    return QString::fromUtf8(fileBytes(path));
}

// The fields as JSON text, one per line; with `asSaved`, each text as a save keeps it: without the
// blanks and tabs right before its line breaks, which the saved file leaves out.
QString fieldsText(const Program& program, bool asSaved = false)
{
    // The JSON object keeps its keys sorted and is printed indented, so two equal forms give equal
    // texts and a failure points at a single field.
    QJsonObject fields = QJsonDocument::fromJson(program.fieldsAsJson()).object();
    if (asSaved) {
        // The text "Zeile eins  \nZeile zwei" loses its two blanks before the break. A text of two
        // blanks alone stays, because no break follows them, and so do blanks at the very end.
        static const QRegularExpression blanksBeforeLineBreak(QStringLiteral("[ \\t]+\\n"));
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Lists and switches are left as they are. The iterator's value is a reference into
            // the object, so the assignment changes the field there.
            if (it.value().isString())
                it.value() = it.value().toString().replace(blanksBeforeLineBreak, QStringLiteral("\n"));
        }
    }
    return QString::fromUtf8(QJsonDocument(fields).toJson());
}

// A UTF-8 descriptor of descVersion 23 holding `inside` in its document element.
QByteArray descriptorAround(const QByteArray& inside)
{
    // The content is put in without any white space around it, so the tree consists of what the
    // caller wrote.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<modDesc descVersion=\"23\">" + inside + "</modDesc>\n";
}

// The tree of what Save writes of the program's form, keeping or removing what it does not show.
QString savedTree(Program& program, Extra::OtherElements others)
{
    // Rebuilds the workspace's lines and takes the tree from the bytes a save would write, so the
    // step from lines to bytes is covered without a file.
    DocumentCommands::updateDescriptorLines(program.workspace, others);
    return SameTree::canonicalTree(DocumentCommands::savedFileBytes(program.workspace.descriptorLines));
}

} // namespace

// The tests share no state but the shipped data folder: workspaces are made within a test, and
// files go to a temporary folder that is removed with its object.
class TstRoundtrip : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test and runs none of them if it fails. A missing data
    // folder is then reported once, instead of as a failure in every test.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(shippedData.templateDescriptor()).isFile(), "the build copies Data/ beside the tests");
    }

    // What Save writes, Open gives back: every field, switch and selection, and every text but for
    // the blanks and tabs right before its line breaks.
    void writeThenRead_data()
    {
        // The JSON is applied to a form that New has just reset, so a field the row leaves out has
        // its value from there.
        QTest::addColumn<QByteArray>("form");

        QTest::newRow("as New leaves it") << QByteArray("{}");
        QTest::newRow("everything filled, needed power")
            << QByteArray(R"({"author":"Jörg","version":"1.2","titleDe":"Ä & Ö","titleEn":"<T>",
                "descriptionDe":"Zeile eins  \nZeile zwei","descriptionEn":"  ","iconFilename":"i.dds",
                "multiplayer":true,"shopNameDe":"S","shopNameEn":"E","rotation":"90","brandImage":"b\u0022i",
                "price":"1000","dailyUpkeep":"10","xmlFilename":"x.xml","brand":"Kuhn","category":"baling",
                "capacity":"4500","combination":"c","fillTypes":["wheat","chaff","barley_windrow"],
                "neededPower":true,"power":"120","workingWidth":"3.5",
                "functions":["$l10n_function_sprayer","$l10n_function_baler"]})");
        QTest::newRow("power not needed") << QByteArray(R"({"neededPower":false,"power":"75"})");
        // The number fields hold text, and whatever was typed has to come back unchanged, even if
        // it is not a number.
        QTest::newRow("values that are not numbers in the number fields")
            << QByteArray(R"({"rotation":"ninety","price":"12,50"})");
    }

    void writeThenRead()
    {
        QFETCH(QByteArray, form);
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");

        Program writer;
        FormJson::apply(QJsonDocument::fromJson(form).object(), writer.workspace.fields);
        DocumentCommands::saveTo(writer.workspace, path);

        // A second workspace, so a value the file lacks cannot be supplied by what the writer
        // still holds.
        Program reader;
        QCOMPARE(reader.open(path), QString());
        // Only the writer's side is reduced to what a save keeps. Doing it on both sides would
        // hide blanks that the saved file should not have contained.
        QCOMPARE(fieldsText(reader), fieldsText(writer, true));
    }

    // Every published descriptor that loads, opened and saved, opens again to the same fields (texts
    // as a save keeps them); a descriptor the reader stops on is saved with the fields read up to
    // that point.
    void samplesSurviveASave_data()
    {
        QTest::addColumn<QString>("file");
        // These do not load as XML, and without a loaded document there is nothing to save. The
        // check for isLoaded() in the test would fail on them.
        const QStringList unloadable = {"fs15-vojvodina-map-latin1bytes.xml", "fs13-morerealisticdlcs.xml"};
        // The rows come from the folder's content, so a sample added there is tested without a
        // change here.
        for (const QString& name : QDir(sample("")).entryList({"*.xml"}, QDir::Files)) {
            if (!unloadable.contains(name))
                QTest::newRow(qPrintable(name)) << name;
        }
    }

    void samplesSurviveASave()
    {
        QFETCH(QString, file);
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");

        Program original;
        // The message is ignored on purpose, because some samples make the reader stop. What
        // counts is that the XML itself was loaded.
        original.open(sample(file));
        QVERIFY(original.workspace.document.isLoaded());
        DocumentCommands::saveTo(original.workspace, path);
        // Two ways to the same bytes: straight from the UTF-8 text, and through a QString for each
        // line.
        QCOMPARE(DocumentCommands::savedFileBytes(original.workspace.descriptorLines),
                 savedLineByLine(original.workspace.descriptorLines));

        Program reopened;
        // The saved file must open without a message, even when the sample itself gave one.
        QCOMPARE(reopened.open(path), QString());
        QCOMPARE(fieldsText(reopened), fieldsText(original, true));

        // A second save of the reopened descriptor gives the same bytes.
        const QString again = folder.filePath("again.xml");
        // One save brings a descriptor into its final form. If a second save changed it again, the
        // file would drift a little each time it is opened and saved.
        DocumentCommands::saveTo(reopened.workspace, again);
        QFile first(path), second(again);
        QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), first.readAll());

        // Keeping all the file holds, too.
        DocumentCommands::updateDescriptorLines(original.workspace, Extra::OtherElements::Keep);
        QCOMPARE(DocumentCommands::savedFileBytes(original.workspace.descriptorLines),
                 savedLineByLine(original.workspace.descriptorLines));
    }

    // The game looks fill types up by their exact name; the list item is written as the game
    // spells it, also when the opened descriptor spelled it in other case.
    void fillTypesAreWrittenAsTheGameSpellsThem()
    {
        QTemporaryDir folder;
        const QString opened = folder.filePath("opened.xml");
        // The name is in lower case here, while the shipped list has it with a capital M.
        QVERIFY(writeFile(
            opened, "<modDesc descVersion=\"23\"><storeItems><storeItem><specs><fillTypes>liquidmanure</fillTypes>"
                    "</specs></storeItem></storeItems></modDesc>"));

        Program program;
        QCOMPARE(program.open(opened), QString());
        const QString saved = folder.filePath("saved.xml");
        DocumentCommands::saveTo(program.workspace, saved);
        // The spelling written is that of the list item. Had the name been taken for a new one, it
        // would have come back in lower case.
        QVERIFY(savedText(saved).contains("<fillTypes>liquidManure</fillTypes>"));
    }

    // Names the lists lack come back on Save, stay in the lists for the rest of the run, and never
    // reach the settings file.
    void namesTheListsLackSurviveASave()
    {
        QTemporaryDir folder;
        const QString opened = folder.filePath("opened.xml");
        // The list knows wheat but neither oat nor the function $l10n_function_ownKey.
        QVERIFY(writeFile(opened,
                          "<modDesc descVersion=\"23\"><storeItems><storeItem><specs><fillTypes>wheat oat</fillTypes>"
                          "</specs><functions><function>$l10n_function_ownKey</function></functions></storeItem>"
                          "</storeItems></modDesc>"));
        // Read before the Program is made, so that a write at the start would show up as well.
        const QByteArray settingsBefore = fileBytes(shippedData.settingsFile());

        Program program;
        QCOMPARE(program.open(opened), QString());
        const QString saved = folder.filePath("saved.xml");
        DocumentCommands::saveTo(program.workspace, saved);
        const QString text = savedText(saved);
        QVERIFY2(text.contains("<fillTypes>wheat oat</fillTypes>"), qPrintable(text));
        QVERIFY2(text.contains("<function>$l10n_function_ownKey</function>"), qPrintable(text));

        // New clears the selection but keeps the items, so the added names can be chosen for the
        // next descriptor too.
        DocumentCommands::newDescriptor(program.workspace, program.settings, shippedData);
        const DescriptorFields& fields = program.workspace.fields;
        // Unknown names are appended at the end, which leaves the order of the shipped items
        // alone.
        QCOMPARE(fields.functions.items().last(), QString("$l10n_function_ownKey"));
        QCOMPARE(fields.fillTypes.items().last(), QString("oat"));
        QVERIFY(fields.functions.selectedItems().isEmpty());
        QCOMPARE(fileBytes(shippedData.settingsFile()), settingsBefore);
    }

    // A fill-type text with quotes reads as comma text; whatever names that gives, Save writes them
    // so that they read back the same.
    void oddFillTypeNamesReadBackAfterASave_data()
    {
        QTest::addColumn<QByteArray>("fillTypes");
        QTest::addColumn<QString>("expected");
        // The quote is never closed, so the rest of the text is one name. Its two blanks count as
        // two commas, which gives n,,encbrey,griss, and Save adds the closing quote that was
        // missing.
        QTest::newRow("quote left open over blanks and commas")
            << QByteArray("whseat  \"n  encbrey,griss") << QString("whseat \"n,,encbrey,griss\"");
        // Inside quotes a doubled quote stands for one, so the name is a"b. It has to be doubled
        // and quoted again when written.
        QTest::newRow("doubled quote in a quoted name") << QByteArray("\"a\"\"b\" c") << QString("\"a\"\"b\" c");
        // Within the quotes the tab belongs to the name. Written without quotes it would no longer
        // be protected as part of it.
        QTest::newRow("tab in a quoted name") << QByteArray("\"x\ty\"") << QString("\"x\ty\"");
    }

    void oddFillTypeNamesReadBackAfterASave()
    {
        QFETCH(QByteArray, fillTypes);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QString opened = folder.filePath("opened.xml");
        QVERIFY(writeFile(opened, "<modDesc><storeItems><storeItem><specs><fillTypes>" + fillTypes +
                                      "</fillTypes></specs></storeItem></storeItems></modDesc>"));

        Program first;
        QCOMPARE(first.open(opened), QString());
        const QString saved = folder.filePath("saved.xml");
        DocumentCommands::saveTo(first.workspace, saved);
        // The first save may spell the text differently from the opened file; from then on the
        // names must hold.
        QVERIFY2(savedText(saved).contains("<fillTypes>" + expected + "</fillTypes>"), qPrintable(savedText(saved)));

        Program second;
        QCOMPARE(second.open(saved), QString());
        // Compared without any allowance for blanks: the form must be exactly the same.
        QCOMPARE(second.fieldsAsJson(), first.fieldsAsJson());
    }

    // A descriptor larger than Open reads is not saved: the file that was there stays as it was.
    void saveRefusesWhatOpenCouldNotReadAgain()
    {
        const qsizetype limit = XmlDocument::maxFileSize;
        // One line gets CR LF added, so limit - 2 bytes give a file of exactly the limit, which is
        // still accepted. One byte more gives limit + 1 and is refused.
        QCOMPARE(DocumentCommands::savedFileBytes(TextLines::Utf8Lines(QByteArray(limit - 2, 'x'))).size(), limit);
        QVERIFY_THROWS_EXCEPTION(Error,
                                 DocumentCommands::savedFileBytes(TextLines::Utf8Lines(QByteArray(limit - 1, 'x'))));

        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        // Closed before the save, so that the test's own handle does not stand in the way of
        // replacing the file.
        old.close();
        Program program;
        // The letter takes one byte in UTF-8, so this text alone reaches the limit and the markup
        // around it goes beyond.
        program.workspace.fields.descriptionDe.setText(QString(limit, u'd'));
        try {
            DocumentCommands::saveTo(program.workspace, path);
            QFAIL("saved");
        } catch (const Error& error) {
            // The number pins the size of the rest of the file: 16,777,863 less 16 MiB, which is
            // 16,777,216, leaves 647 bytes. A change to the shipped template, or to what the
            // writer puts out for a new form, changes it.
            QCOMPARE(error.message(), QString("Der Deskriptor wird nicht gespeichert: Mit 16.777.863 Bytes wäre die "
                                              "Datei größer als 16 MiB und ließe sich nicht wieder öffnen. Kürzen Sie "
                                              "die langen Texte."));
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // Hidden files are listed as well, so a temporary file left behind by the refused save
        // would be noticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"modDesc.xml"});
    }

    // A long text Save writes back as it was read goes into the written tree without a copy of its
    // bytes, and the saved file is the one the same text typed into the form gives, in both
    // modes, at the first save and the next.
    void aLongTextAsReadIsSavedAsTyped_data()
    {
        // The rows put the long text into a description, a shop name and the author, so that a
        // field deeper in the tree is covered as well as one directly below the document element.
        QTest::addColumn<QByteArray>("element"); // where the long text stands in the descriptor
        QTest::addColumn<bool>("keep");

        // Lines with CR LF, blanks before breaks, references and letters beyond ASCII.
        QByteArray text;
        // Runs until the text has at least 100,000 bytes as written in the file. Decoded it is
        // shorter, because references such as &amp; shrink to one character.
        for (int line = 0; text.size() < 100'000; ++line)
            text += "Zeile " + QByteArray::number(line) +
                    " f\xC3\xBCr &amp; &lt;gr\xC3\xB6\xC3\x9F"
                    "er&gt; \r\n";
        const QByteArray description = "<description><de>kurz</de><en>" + text + "</en></description>";
        const QByteArray storeItem =
            "<storeItems><storeItem><name><de>" + text + "</de><en>Baler</en></name></storeItem></storeItems>";
        for (const bool keep : {false, true}) {
            const char* mode = keep ? ", kept" : ", removed";
            QTest::newRow(qPrintable(QString("description") + mode)) << description << keep;
            QTest::newRow(qPrintable(QString("shop name") + mode)) << storeItem << keep;
            // The comment and l10n are things the form does not show, so the two modes really
            // write different files in this row.
            QTest::newRow(qPrintable(QString("author beside a comment") + mode))
                << "<!-- by hand --><author>" + text + "</author><l10n><text name=\"a\"/></l10n>" << keep;
        }
    }

    void aLongTextAsReadIsSavedAsTyped()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, keep);
        const auto mode = keep ? Extra::OtherElements::Keep : Extra::OtherElements::Remove;
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        QVERIFY(writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<modDesc descVersion=\"23\">" + element +
                                    "</modDesc>\r\n"));

        // Both open the same file. `read` keeps its fields as the reader set them, and in `typed`
        // every edit field is set again by hand.
        Program read;
        QCOMPARE(read.open(path), QString());
        Program typed;
        QCOMPARE(typed.open(path), QString());
        const EditField* longField = nullptr;
        for (const FieldTable::Field& field : FieldTable::fields()) {
            // The table describes fields of several types. get_if gives null for those that are
            // not edit fields, and they are passed over.
            const auto* member = std::get_if<EditField DescriptorFields::*>(&field.member);
            if (!member)
                continue;
            // `member` points to a pointer to member, so it takes two steps: *member gives the
            // pointer to member, and .* applies it to the fields.
            EditField& asTyped = typed.workspace.fields.**member;
            const QString text = asTyped.text();
            // Emptied first, so that setting the text again is a real change even where setText
            // would pass over an equal text. The check below makes sure the XML text held since
            // reading is gone, for otherwise both programs would save the same way.
            asTyped.setText(QString());
            asTyped.setText(text);
            QVERIFY(!asTyped.heldXmlText());
            const EditField& asRead = read.workspace.fields.**member;
            // A line takes about 41 bytes in the file and about 30 once references and the line
            // break are decoded. The long text therefore keeps some 70,000 bytes, well above this
            // limit, while the other texts here are a few bytes long.
            if (asRead.heldXmlText() && asRead.heldXmlText()->utf8().size() > 50'000)
                longField = &asRead;
        }
        // Without a long field that still holds its text as read, the checks below would have
        // nothing to look for.
        QVERIFY(longField);

        // The second round runs on a document that already holds a written tree, where parts may
        // be reused instead of made again.
        for (int save = 1; save <= 2; ++save) {
            DocumentCommands::updateDescriptorLines(read.workspace, mode);
            DocumentCommands::updateDescriptorLines(typed.workspace, mode);
            QCOMPARE(DocumentCommands::savedFileBytes(read.workspace.descriptorLines),
                     DocumentCommands::savedFileBytes(typed.workspace.descriptorLines));
        }
        // The written tree alone: the document also holds the loaded one, set aside. Keeping, the
        // unchanged element stands in the written tree for the loaded one, and nothing is copied.
        bool shared = false;
        bool copied = false;
        // A view on the bytes the field holds. Equal content at the same address means the node
        // shares them; equal content at another address means a copy was made.
        const QByteArrayView longText = longField->heldXmlText()->utf8();
        // A std::function because the lambda calls itself to go through the children.
        const std::function<void(XmlNode)> look = [&](XmlNode parent) {
            for (XmlNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
                const bool holdsIt = node.isText() && node.utf8Text() == longText;
                shared = shared || (holdsIt && node.utf8Text().data() == longText.data());
                copied = copied || (holdsIt && node.utf8Text().data() != longText.data());
                look(node);
            }
        };
        // After the save DocumentElement() is the written tree; the loaded one would be reached
        // through loadedDocumentElement().
        look(read.workspace.document.DocumentElement());
        QVERIFY2(!copied, "the written tree holds no copy of the long text");
        // Sharing is demanded only when removing. When keeping, it is enough that no copy was
        // found.
        QVERIFY2(keep || shared, "the written text shares the loaded bytes");
    }

    // An opened descriptor saved with nothing changed is the same tree as the file; with one field
    // changed, that field's element alone changes. Each row: the file's content, one field set
    // through the form's JSON, and the content saved then, keeping.
    void oneChangedFieldChangesItsElementAlone_data()
    {
        // The JSON in `change` names one field, and the fields it does not name keep what was read
        // from the file.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QByteArray>("saved");

        const QByteArray store = "<storeItems><storeItem>";
        const QByteArray storeEnd = "</storeItem></storeItems>";
        // The comment in version survives because that field was not touched, although version is
        // a field the form shows.
        QTest::newRow("a text beside a comment, another field changed")
            << QByteArray("<author>A</author><version>1.0<!-- beta --></version>") << QByteArray(R"({"author":"B"})")
            << QByteArray("<author>B</author><version>1.0<!-- beta --></version>");
        // The field itself is changed, so its element is written from the form and the comment
        // inside goes with the old text.
        QTest::newRow("a text beside a comment, changed itself")
            << QByteArray("<author>A</author><version>1.0<!-- beta --></version>") << QByteArray(R"({"version":"2.0"})")
            << QByteArray("<author>A</author><version>2.0</version>");
        // The de element must come back with its blanks, its comment and its character data,
        // although its neighbour in the same title is rewritten.
        QTest::newRow("CDATA after a comment in the German title, the English one changed")
            << QByteArray("<title><de> <!-- by X --> <![CDATA[Titel & mehr]]></de><en>T</en></title>")
            << QByteArray(R"({"titleEn":"Title"})")
            << QByteArray("<title><de> <!-- by X --> <![CDATA[Titel & mehr]]></de><en>Title</en></title>");
        QTest::newRow("markup where a text belongs stays, another field changed")
            << QByteArray("<author><first>A</first><last>B</last></author><version>1</version>")
            << QByteArray(R"({"version":"2"})")
            << QByteArray("<author><first>A</first><last>B</last></author><version>2</version>");
        // The form shows this function by its German text, so selecting Umschaltbar means the
        // element with both languages, which stays in front. The added function goes to the end.
        QTest::newRow("a function in two languages stays in its place, another one added")
            << store +
                   "<functions><function><en>Switchable</en><de>Umschaltbar</de></function>"
                   "<function>$l10n_function_baler</function></functions>" +
                   storeEnd
            << QByteArray(R"({"functions":["$l10n_function_baler","Umschaltbar","$l10n_function_sprayer"]})")
            << store +
                   "<functions><function><en>Switchable</en><de>Umschaltbar</de></function>"
                   "<function>$l10n_function_baler</function><function>$l10n_function_sprayer</function>"
                   "</functions>" +
                   storeEnd;
        // The list in the JSON leaves out Umschaltbar, which was selected when the file was read.
        // That counts as cleared, so the element goes even though the save is keeping.
        QTest::newRow("a function in two languages cleared is removed")
            << store +
                   "<functions><function><en>Switchable</en><de>Umschaltbar</de></function>"
                   "<function>$l10n_function_baler</function></functions>" +
                   storeEnd
            << QByteArray(R"({"functions":["$l10n_function_baler"]})")
            << store + "<functions><function>$l10n_function_baler</function></functions>" + storeEnd;
        QTest::newRow("a shop name as one text, another field changed")
            << store + "<name>Pantera 4502</name><price>5</price>" + storeEnd << QByteArray(R"({"price":"6"})")
            << store + "<name>Pantera 4502</name><price>6</price>" + storeEnd;
        // A name without languages has to be split once one language is typed. The typed text
        // becomes de, and the text from the file lives on as en.
        QTest::newRow("a shop name as one text, the German one typed")
            << store + "<name>Pantera 4502</name><price>5</price>" + storeEnd
            << QByteArray(R"({"shopNameDe":"Pantera DE"})")
            << store + "<name><de>Pantera DE</de><en>Pantera 4502</en></name><price>5</price>" + storeEnd;
        // The active picture is normally taken from the icon. As long as the icon is unchanged,
        // the differing path in the file is not overwritten, even when the brand in the same
        // element is.
        QTest::newRow("a store picture other than the icon stays while the icon does")
            << "<iconFilename>icon.dds</iconFilename>" + store +
                   R"(<image active="$data/vehicles/store/store_x.png" brand="b.png"/>)" + storeEnd
            << QByteArray(R"({"brandImage":"c.png"})")
            << "<iconFilename>icon.dds</iconFilename>" + store +
                   R"(<image active="$data/vehicles/store/store_x.png" brand="c.png"/>)" + storeEnd;
        // Changing the icon does overwrite the path, while the brand beside it stays.
        QTest::newRow("the store picture follows a changed icon")
            << "<iconFilename>icon.dds</iconFilename>" + store +
                   R"(<image active="$data/vehicles/store/store_x.png" brand="b.png"/>)" + storeEnd
            << QByteArray(R"({"iconFilename":"new.dds"})")
            << "<iconFilename>new.dds</iconFilename>" + store + R"(<image active="new.dds" brand="b.png"/>)" + storeEnd;
        // The form holds values for a store item, such as a price, but none of them may be added
        // as a child element here.
        QTest::newRow("a store item given by attributes stays as it was")
            << QByteArray(R"(<author>A</author><storeItems><storeItem rootNode="vehicle" xmlFilename="a.xml"/>)"
                          "</storeItems>")
            << QByteArray(R"({"author":"B"})")
            << QByteArray(R"(<author>B</author><storeItems><storeItem rootNode="vehicle" xmlFilename="a.xml"/>)"
                          "</storeItems>");
        // No empty de element may appear in title or description merely because the form has a
        // field for it.
        QTest::newRow("an English-only title gains no German one")
            << QByteArray("<author>A</author><title><en>T</en></title><description><en>D</en></description>")
            << QByteArray(R"({"author":"B"})")
            << QByteArray("<author>B</author><title><en>T</en></title><description><en>D</en></description>");
        // The new de element is placed before the existing en.
        QTest::newRow("a German title typed into an English-only mod")
            << QByteArray("<title><en>T</en></title>") << QByteArray(R"({"titleDe":"Titel"})")
            << QByteArray("<title><de>Titel</de><en>T</en></title>");
        // The attribute is not rewritten in the form's own spelling as long as its switch is not
        // changed.
        QTest::newRow("a multiplayer attribute the form reads otherwise stays")
            << QByteArray(R"(<author>A</author><multiplayer supported="TRUE"/>)") << QByteArray(R"({"author":"B"})")
            << QByteArray(R"(<author>B</author><multiplayer supported="TRUE"/>)");
        // The form writes one of the two names, but neither is touched while the power is
        // unchanged. Setting the price to 0 adds no price element.
        QTest::newRow("a needed power beside a power both stay")
            << store + "<specs><neededPower>120</neededPower><power>90</power></specs>" + storeEnd
            << QByteArray(R"({"price":"0"})")
            << store + "<specs><neededPower>120</neededPower><power>90</power></specs>" + storeEnd;
    }

    void oneChangedFieldChangesItsElementAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, change);
        QFETCH(QByteArray, saved);
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        QVERIFY(writeFile(path, descriptorAround(content)));
        Program program;
        QCOMPARE(program.open(path), QString());
        // Checked before the change, so a difference found below comes from the changed field. It
        // also means the second save runs on a document that has already been written once.
        QCOMPARE(savedTree(program, Extra::OtherElements::Keep), SameTree::canonicalTree(descriptorAround(content)));

        FormJson::apply(QJsonDocument::fromJson(change).object(), program.workspace.fields);
        // Trees are compared and not bytes: the writer puts elements on lines of their own, while
        // the rows are written without any layout.
        QCOMPARE(savedTree(program, Extra::OtherElements::Keep), SameTree::canonicalTree(descriptorAround(saved)));
    }

    // Saved without keeping and with nothing changed, a text field's element whose content the
    // form shows otherwise (an element or a processing instruction among its children) is written
    // as the file has it; one of texts, character data and comments is written from its field.
    void withoutKeepingATextOfMarkupIsWrittenAsRead_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("saved");

        // Writing the field's text here would flatten the element inside, so the element is taken
        // from the file even in this mode.
        QTest::newRow("an element") << QByteArray("<version><major>1</major></version>")
                                    << QByteArray("<version><major>1</major></version>");
        // A processing instruction counts like an element: the content is more than the field's
        // text, so it is not rewritten.
        QTest::newRow("a processing instruction beside the text")
            << QByteArray("<version>1<?build 7?></version>") << QByteArray("<version>1<?build 7?></version>");
        // A comment does not count as content the form would show wrongly, so the element is
        // written from its field and the comment is lost.
        QTest::newRow("a comment beside the text")
            << QByteArray("<version>1<!-- beta --></version>") << QByteArray("<version>1</version>");
        // The field holds the text 1 & 2, and writing it gives ordinary text with a reference
        // instead of a CDATA section.
        QTest::newRow("character data") << QByteArray("<version><![CDATA[1 & 2]]></version>")
                                        << QByteArray("<version>1 &amp; 2</version>");
    }

    void withoutKeepingATextOfMarkupIsWrittenAsRead()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, saved);
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        QVERIFY(writeFile(path, descriptorAround("<author>A</author>" + version)));
        Program program;
        QCOMPARE(program.open(path), QString());
        // The plain author beside it is written as usual, so taking version from the file must not
        // disturb its neighbours.
        QCOMPARE(savedTree(program, Extra::OtherElements::Remove),
                 SameTree::canonicalTree(descriptorAround("<author>A</author>" + saved)));
    }

    void newResetsTheFormButKeepsTheSwitches()
    {
        Program program;
        // Makes the later check of the count mean something: the list was filled before New ran,
        // so New must have left it filled.
        QVERIFY(program.workspace.fields.functions.count() > 0);
        program.open(sample("fs15-silobaler-wip-capacity.xml"));
        // The shop is turned off and the lines get a text of their own, because both have to
        // survive New.
        program.workspace.fields.shopEnabled.setChecked(false);
        program.workspace.descriptorLines = TextLines::Utf8Lines("kept");
        QVERIFY(!program.workspace.currentFileName.isEmpty());

        DocumentCommands::newDescriptor(program.workspace, program.settings, shippedData);
        const DescriptorFields& fields = program.workspace.fields;
        QCOMPARE(program.workspace.currentFileName, QString());
        // New does not rebuild the descriptor's text; that happens when updateDescriptorLines
        // runs.
        QCOMPARE(program.workspace.descriptorLines, TextLines::Utf8Lines("kept"));
        QVERIFY(!fields.shopEnabled.isChecked());
        QVERIFY(fields.powerIsNeeded.isChecked());
        QVERIFY(fields.multiplayerNo.isChecked());
        QCOMPARE(fields.capacity.text(), QString());
        // The price starts as the text 0, unlike capacity and category, which start empty.
        QCOMPARE(fields.price.text(), QString("0"));
        QCOMPARE(fields.category.text(), QString());
        // The selections are cleared while the items stay, so only the selected items are empty
        // here.
        QVERIFY(fields.functions.selectedItems().isEmpty());
        QVERIFY(fields.fillTypes.selectedItems().isEmpty());
        QVERIFY(fields.functions.count() > 0);
        // New leaves a loaded document behind, so a save is possible straight away.
        QVERIFY(program.workspace.document.isLoaded());
    }

    void newWithoutTemplateKeepsTheFields()
    {
        QTemporaryDir folder;
        // The folder is empty, so it has no template. The Program itself was set up on the shipped
        // data, which leaves the New below as the one step that fails.
        const DataFolder empty(folder.path());
        Program program;
        program.workspace.fields.titleDe.setText("Titel");
        QVERIFY_THROWS_EXCEPTION(Error, DocumentCommands::newDescriptor(program.workspace, program.settings, empty));
        // The field set above is still there, so the template must be loaded before any field is
        // reset.
        QCOMPARE(program.workspace.fields.titleDe.text(), QString("Titel"));
        // The failure does not bring back the earlier document. The form keeps its text, but a
        // descriptor cannot be written until a document is loaded again.
        QVERIFY(!program.workspace.document.isLoaded());
        QCOMPARE(program.workspace.currentFileName, QString());
    }
};

// Runs with a core application and no display, which is enough because the commands work on a
// Workspace and not on widgets.
QTEST_GUILESS_MAIN(TstRoundtrip)
#include "tst_roundtrip.moc"
