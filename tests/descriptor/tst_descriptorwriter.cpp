/*
 * Runs the descriptor writer over form values and an XML template and checks the text it yields
 * and the bytes that would reach the disk. In the table-driven test a JSON form goes through
 * FormJson::apply into the fields, the writer turns fields and loaded template into lines, and
 * savedFileBytes turns the lines into bytes. The error tests hand over lines that already hold
 * text, which must survive the failed run. Each test builds its own fields, document or folder, so
 * none depends on another.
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

// The macro must expand to a string literal, since the compiler joins it with the path that
// follows.
QString writerData(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/writer/") + name;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // qFatal ends the whole test program; QVERIFY leaves by a plain return, which a function with
    // a result cannot do.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", qPrintable(path));
    return file.readAll();
}

// The form as the program has it after start: the function list filled from the settings.
void fillFunctionList(DescriptorFields& fields)
{
    // savedText calls this before applyForm, so the form meets a list that already has its items.
    fields.ListBox1.setItems({"$l10n_function_baler", "$l10n_function_feederBale", "$l10n_function_sprayer", ""});
}

void applyForm(DescriptorFields& fields, const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument form = QJsonDocument::fromJson(json, &error);
    // fromJson gives a null document when parsing fails, and error then holds the reason.
    if (form.isNull())
        qFatal("form fixture is not JSON: %s", qPrintable(error.errorString()));
    FormJson::apply(form.object(), fields);
}

} // namespace

class TstDescriptorwriter : public QObject {
    Q_OBJECT

private slots:
    // Each row fills the form from <case>.json, runs the writer on a template and compares the
    // saved file's bytes with <case>.xml, written out by hand.
    void savedText_data()
    {
        // Column names and types must match the QFETCH lines of savedText. Five rows share one
        // template and differ in the form; the last brings its own template.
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

        QStringList lines;
        Extra::writeDescriptor(fields, document, lines);
        // Both sides are decoded so that a mismatch prints as readable text; the CR LF line ends
        // stay part of the comparison.
        QCOMPARE(QString::fromUtf8(DocumentCommands::savedFileBytes(lines)),
                 QString::fromUtf8(readBytes(writerData(caseName + ".xml"))));

        // A second run over the same fields gives the same text.
        QStringList again;
        // The document is the one the first run worked on, so anything left behind in it that
        // shows in the text would fail here.
        Extra::writeDescriptor(fields, document, again);
        QCOMPARE(again, lines);
    }

    void switchingTheShopOffRemovesTheStoreItem()
    {
        DescriptorFields fields;
        XmlDocument document;
        document.LoadFromFile(writerData("template.xml"));
        QStringList lines;
        Extra::writeDescriptor(fields, document, lines);
        // Fresh fields have the shop switched on. Without this check the test could pass on a text
        // that had no store item to lose.
        QVERIFY(lines.join('\n').contains("<storeItems>"));

        fields.CheckBox1.setChecked(false);
        Extra::writeDescriptor(fields, document, lines);
        // The shorter word also matches the storeItems tags, so neither the wrapper nor an item
        // may remain.
        QVERIFY(!lines.join('\n').contains("storeItem"));
        QCOMPARE(lines.last(), QString("</modDesc>"));
    }

    void withoutDocumentRaisesAndKeepsTheText()
    {
        DescriptorFields fields;
        XmlDocument document;
        QStringList lines{"previous text"};
        // No template was loaded into the document. The old text must still be there after the
        // error, so the writer may not clear lines before it has succeeded.
        QVERIFY_THROWS_EXCEPTION(Error, Extra::writeDescriptor(fields, document, lines));
        QCOMPARE(lines, QStringList{"previous text"});
    }

    void fieldThatXmlCannotHoldRaisesAndKeepsTheText()
    {
        DescriptorFields fields;
        // XML 1.0 allows just tab, line feed and carriage return below character 32, so 7 cannot
        // be written. The template is loaded here, which leaves the field as the cause of the
        // error.
        fields.AdvEdit3.setText(QString("bell") + QChar(7));
        XmlDocument document;
        document.LoadFromFile(writerData("template.xml"));
        QStringList lines{"previous text"};
        QVERIFY_THROWS_EXCEPTION(Error, Extra::writeDescriptor(fields, document, lines));
        QCOMPARE(lines, QStringList{"previous text"});
    }

    void savedFileTrimsLinesAndEndsEachWithCrLf_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("trailing blanks and tabs")
            << QStringList{"<a>  ", "\t<b/>\t"} << QByteArray("<a>\r\n\t<b/>\r\n");
        // Characters 1 and 31 are not white space to Qt, so a trim that looks for white space
        // alone would keep them.
        QTest::newRow("trailing control characters")
            << QStringList{QString("x") + QChar(1) + QChar(31)} << QByteArray("x\r\n");
        // The expected literal is split before the e because a hex escape takes in every hex digit
        // that follows it.
        QTest::newRow("umlauts in UTF-8 without byte-order mark") << QStringList{"<de>Grüße</de>"}
                                                                  << QByteArray("<de>Gr\xc3\xbc\xc3\x9f"
                                                                                "e</de>\r\n");
        // CR LF ends a line rather than separating two, so two lines give two line ends even when
        // the second is empty.
        QTest::newRow("empty last line still ends in CR LF") << QStringList{"a", ""} << QByteArray("a\r\n\r\n");
    }

    void savedFileTrimsLinesAndEndsEachWithCrLf()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DocumentCommands::savedFileBytes(lines), bytes);
    }

    void failedSaveLeavesTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        DocumentCommands::writeSavedFile({"first"}, path);
        QCOMPARE(readBytes(path), QByteArray("first\r\n"));
        DocumentCommands::writeSavedFile({"second"}, path);
        QCOMPARE(readBytes(path), QByteArray("second\r\n"));

        // The message is caught to check its beginning, which names the path; what follows that is
        // left open.
        try {
            DocumentCommands::writeSavedFile({"x"}, folder.filePath("missing/modDesc.xml"));
            QFAIL("saving into a missing folder succeeded");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith("Datei \"" + folder.filePath("missing/modDesc.xml") +
                                                "\" kann nicht erstellt werden."),
                     qPrintable(error.message()));
        }
        // The target is the folder itself, which cannot be replaced by a file.
        QVERIFY_THROWS_EXCEPTION(Error, DocumentCommands::writeSavedFile({"x"}, folder.path()));
        QCOMPARE(readBytes(path), QByteArray("second\r\n"));
    }
};

// The guiless main starts a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstDescriptorwriter)
#include "tst_descriptorwriter.moc"
