#include "base/Error.h"
#include "descriptor/DescriptorWriter.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

const QString binDir = QStringLiteral(FURROWQUILL_BIN_DIR);

QString sample(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + name;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(binDir + "/furrowquill-cli", arguments);
    if (!process.waitForFinished(30000))
        qFatal("furrowquill-cli did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct Saved {
    QByteArray bytes;
    bool readerStopped = false;
};

// What the program's Save writes after opening `path`, computed in this process.
Saved savedAfterOpen(const QString& path)
{
    const DataFolder data(binDir + "/Data");
    const SettingsStore settings(data.settingsFile());
    Workspace workspace;
    DocumentCommands::fillAtStart(workspace, settings, data);
    Saved saved;
    try {
        DocumentCommands::Open(workspace, settings, data, path);
    } catch (const Error&) {
        saved.readerStopped = true;
    }
    Extra::writeDescriptor(workspace.fields, workspace.document, workspace.descriptorLines);
    saved.bytes = DocumentCommands::savedFileBytes(workspace.descriptorLines);
    return saved;
}

// A copy of the mod folder of the check's fixture, which meets every rule, under `root`.
QString copyOfGoodMod(const QTemporaryDir& root)
{
    const QString from = QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod");
    const QString to = root.filePath("FS15_goodMod");
    for (const QString name : {"modDesc.xml", "store.png", "vehicles/item.xml"}) {
        QDir().mkpath(QFileInfo(to + u'/' + name).absolutePath());
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            qFatal("cannot copy %s", qPrintable(name));
    }
    return to;
}

} // namespace

class TstCli : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("form"); // written to a file and given as FILE when not empty
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // part of standard error

        QTest::newRow("write: a valid form")
            << "write" << QByteArray(R"({"author":"A","fillTypes":["wheat"]})") << QString() << 0 << QString();
        QTest::newRow("write: unknown key") << "write" << QByteArray(R"({"autor":"A"})") << QString() << 2 << "autor";
        QTest::newRow("write: number where a text belongs")
            << "write" << QByteArray(R"({"price":5000})") << QString() << 2 << "price";
        QTest::newRow("write: text where true or false belongs")
            << "write" << QByteArray(R"({"shop":"yes"})") << QString() << 2 << "shop";
        QTest::newRow("write: fill type not in the list")
            << "write" << QByteArray(R"({"fillTypes":["oats"]})") << QString() << 2 << "oats";
        QTest::newRow("write: function not in the list")
            << "write" << QByteArray(R"({"functions":["$l10n_x"]})") << QString() << 2 << "$l10n_x";
        QTest::newRow("write: not JSON") << "write" << QByteArray("{author") << QString() << 2 << "JSON";
        QTest::newRow("write: missing form file")
            << "write" << QByteArray() << "no-such-form.json" << 2 << "no-such-form.json";
        QTest::newRow("read: a sample") << "read" << QByteArray() << sample("fs15-gearbox-samplemod1.xml") << 0
                                        << QString();
        QTest::newRow("read: the reader stops on a localized function")
            << "read" << QByteArray() << sample("fs15-silobaler.xml") << 1
            << "Element \"function\" enthält keinen einzelnen Textknoten (Datei " + sample("fs15-silobaler.xml") +
                   ", Zeile 55)";
        QTest::newRow("read: not well-formed") << "read" << QByteArray() << sample("fs15-vojvodina-map-latin1bytes.xml")
                                               << 1 << "fs15-vojvodina-map-latin1bytes.xml";
        QTest::newRow("read: missing file") << "read" << QByteArray() << sample("none.xml") << 2 << "none.xml";
        QTest::newRow("roundtrip: a sample")
            << "roundtrip" << QByteArray() << sample("fs15-mrlight.xml") << 0 << QString();
        QTest::newRow("roundtrip: the reader stops")
            << "roundtrip" << QByteArray() << sample("fs15-mrgearboxaddon.xml") << 1
            << "Element \"en\" enthält keinen einzelnen Textknoten (Datei " + sample("fs15-mrgearboxaddon.xml") +
                   ", Zeile 10)";
        QTest::newRow("roundtrip: not well-formed")
            << "roundtrip" << QByteArray() << sample("fs13-morerealisticdlcs.xml") << 1 << "fs13-morerealisticdlcs.xml";
        QTest::newRow("unknown command") << "print" << QByteArray() << sample("fs15-mrlight.xml") << 2 << "print";
    }

    void exitStatus()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, form);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        QTemporaryDir folder;
        if (!form.isEmpty())
            file = writeFile(folder, "form.json", form);
        const Run run = runCli({command, file});
        QVERIFY2(run.exitCode == exitCode, qPrintable(QString("exit %1: %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (exitCode == 0)
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    }

    // check: one finding a line, or a JSON array; 0 clean, 1 findings of either kind, 2 a file the
    // form cannot hold. The descriptor is a copy of a mod folder that meets every rule, changed.
    void checkReportsFindings_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("clean") << QStringList() << QByteArray() << QByteArray() << 0 << QByteArray();
        QTest::newRow("clean as JSON") << QStringList{"--json"} << QByteArray() << QByteArray() << 0
                                       << QByteArray("[\n]\n");
        QTest::newRow("an error") << QStringList() << QByteArray("<author>A</author>") << QByteArray("<author/>") << 1
                                  << QByteArray("error author-empty /modDesc/author: Der Autor fehlt.\n");
        QTest::newRow("a warning alone")
            << QStringList() << QByteArray("<category>feeding</category>") << QByteArray("<category>own</category>")
            << 1
            << QString("warning category-unknown /modDesc/storeItems/storeItem/category: Das Spiel kennt die "
                       "Kategorie „own“ nicht; nur ein Mod kann sie hinzufügen.\n")
                   .toUtf8();
        QTest::newRow("not XML") << QStringList() << QByteArray("</modDesc>") << QByteArray("</modDes>") << 2
                                 << QByteArray("error document-unreadable /modDesc: Es ist keine Modbeschreibung "
                                               "geladen.\n");
    }

    void checkReportsFindings()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);

        const QTemporaryDir root;
        const QString mod = copyOfGoodMod(root);
        QFile descriptor(mod + "/modDesc.xml");
        QVERIFY(descriptor.open(QIODevice::ReadOnly));
        QByteArray text = descriptor.readAll();
        descriptor.close();
        text.replace(from, to);
        QVERIFY(descriptor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        descriptor.write(text);
        descriptor.close();

        const Run run = runCli(QStringList{"check"} + options + QStringList{descriptor.fileName()});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(run.out), QString::fromUtf8(output));
    }

    // The JSON form: one object per finding with exactly these keys; the messages in the language
    // the settings file names.
    void checkAsJsonInTheSettingsLanguage()
    {
        QTemporaryDir data;
        for (const QString& name : QDir(binDir + "/Data").entryList(QDir::Files))
            QVERIFY(QFile::copy(binDir + "/Data/" + name, data.filePath(name)));
        SettingsStore(data.filePath("Config.ini")).WriteString("Config", "Language", "English");
        const QTemporaryDir root;
        const QString mod = copyOfGoodMod(root);
        QVERIFY(QFile::remove(mod + "/store.png"));

        const Run run = runCli({"--data", data.path(), "check", "--json", mod + "/modDesc.xml"});
        QCOMPARE(run.exitCode, 1);
        const QJsonArray findings = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(findings.size(), 1);
        const QJsonObject finding = findings.first().toObject();
        QCOMPARE(finding.keys(), (QStringList{"id", "message", "path", "severity"}));
        QCOMPARE(finding.value("id").toString(), QString("icon-missing"));
        QCOMPARE(finding.value("severity").toString(), QString("error"));
        QCOMPARE(finding.value("path").toString(), QString("/modDesc/iconFilename"));
        QCOMPARE(finding.value("message").toString(), QString("The icon file \"store.png\" is not in the mod folder."));
    }

    void checkOptionsAreChecked()
    {
        QCOMPARE(runCli({"read", "--json", sample("fs15-mrlight.xml")}).exitCode, 2);
        QCOMPARE(runCli({"check", sample("none.xml")}).exitCode, 2);
    }

    void writePrintsWhatSaveWrites()
    {
        QTemporaryDir folder;
        const Run run = runCli({"write", writeFile(folder, "form.json", R"({"author":"CLI","shop":false,
            "titleDe":"Grüße","multiplayer":true})")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                         "<modDesc descVersion=\"23\">\r\n"
                         "\t<author>CLI</author>\r\n"
                         "\t<version></version>\r\n"
                         "\t<title>\r\n\t\t<de>Grüße</de>\r\n\t\t<en></en>\r\n\t</title>\r\n"
                         "\t<description>\r\n\t\t<de></de>\r\n\t\t<en></en>\r\n\t</description>\r\n"
                         "\t<iconFilename></iconFilename>\r\n"
                         "\t<multiplayer supported=\"true\"/>\r\n"
                         "</modDesc>\r\n"));
    }

    void writeStartsFromTheLastAuthorOfTheGivenDataFolder()
    {
        QTemporaryDir data;
        for (const QString& name : QDir(binDir + "/Data").entryList(QDir::Files))
            QVERIFY(QFile::copy(binDir + "/Data/" + name, data.filePath(name)));
        SettingsStore(data.filePath("Config.ini")).WriteString("Config", "LastAuthor", "Erika");

        QTemporaryDir folder;
        const Run run = runCli({"--data", data.path(), "write", writeFile(folder, "form.json", "{}")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("<author>Erika</author>"), run.out.constData());
    }

    void readPrintsEveryField()
    {
        const Run run = runCli({"read", sample("fs15-silobaler-wip-capacity.xml")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject fields = QJsonDocument::fromJson(run.out).object();
        const QStringList keys = {"author",        "version",      "titleDe",     "titleEn",      "descriptionDe",
                                  "descriptionEn", "iconFilename", "multiplayer", "shop",         "shopNameDe",
                                  "shopNameEn",    "rotation",     "brandImage",  "price",        "dailyUpkeep",
                                  "xmlFilename",   "brand",        "category",    "capacity",     "combination",
                                  "fillTypes",     "neededPower",  "power",       "workingWidth", "functions"};
        QCOMPARE(fields.keys().size(), keys.size());
        for (const QString& key : keys)
            QVERIFY2(fields.contains(key), qPrintable(key));
        QCOMPARE(fields.value("capacity").toString(), QString("4500"));
        QCOMPARE(fields.value("functions").toArray().first().toString(), QString("$l10n_function_sprayer"));
    }

    // Every published descriptor: the tool prints exactly what Save would write after Open.
    void roundtripMatchesSave_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList unloadable = {"fs15-vojvodina-map-latin1bytes.xml", "fs13-morerealisticdlcs.xml"};
        for (const QString& name : QDir(sample("")).entryList({"*.xml"}, QDir::Files)) {
            if (!unloadable.contains(name))
                QTest::newRow(qPrintable(name)) << sample(name);
        }
    }

    void roundtripMatchesSave()
    {
        QFETCH(QString, file);
        const Saved expected = savedAfterOpen(file);
        const Run run = runCli({"roundtrip", file});
        QCOMPARE(run.exitCode, expected.readerStopped ? 1 : 0);
        QCOMPARE(run.err.isEmpty(), !expected.readerStopped);
        QCOMPARE(run.out, expected.bytes);
    }

    // Output larger than Open reads is refused: exit status 1, the reason, and nothing printed.
    void outputOpenCouldNotReadIsNotPrinted_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("input");

        QTest::newRow("write: a 17 MiB description")
            << "write"
            << "{\"descriptionDe\":\"" + QByteArray(17 * 1024 * 1024, 'd') + "\"}";
        // 9 MiB of Latin-1 letters open, and are 18 MiB in UTF-8.
        QTest::newRow("roundtrip: a file that grows in UTF-8")
            << "roundtrip"
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><modDesc><description><de>" +
                   QByteArray(9 * 1024 * 1024, '\xE4') + "</de></description></modDesc>";
    }

    void outputOpenCouldNotReadIsNotPrinted()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, input);
        QTemporaryDir folder;
        const Run run = runCli({command, writeFile(folder, "input", input)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("nicht gespeichert"), qPrintable(run.err.left(300)));
        QCOMPARE(run.out, QByteArray());
    }

    void helpExplainsTheCommands()
    {
        const Run run = runCli({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("roundtrip"));
    }
};

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
