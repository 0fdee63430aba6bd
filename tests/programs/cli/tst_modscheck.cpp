// furrowquill-cli check over whole mods: a mods folder with a clean mod, a faulty one and an archive
// that is none, in text lines, JSON and SARIF 2.1.0, with --ignore and the exit status.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// FURROWQUILL_BIN_DIR must expand to a plain string literal, because QStringLiteral needs one at
// compile time. runCli() looks for the program in this folder.
const QString binDir = QStringLiteral(FURROWQUILL_BIN_DIR);

// What one finished call of the program left behind: its exit status and the raw bytes of its
// standard output.
struct Run {
    int exitCode = -1;
    QByteArray out;
};

// Runs the program and blocks until it ends. Standard error stays on its own channel and is not
// returned, so messages there cannot upset the comparisons of `out`.
Run runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(binDir + "/furrowquill-cli", arguments);
    // The wait is in milliseconds. It also returns false if the program could not be started, so a
    // missing binary stops the test run here too.
    if (!process.waitForFinished(30000))
        qFatal("furrowquill-cli did not finish");
    // exitCode() only means something after a normal exit. A crash is reported as -1, which
    // matches none of the expected values 0, 1 and 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

void write(const QString& path, const QByteArray& bytes)
{
    // Creates all missing parent folders and succeeds if they already exist, so callers can name
    // nested paths in any order.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Comparing the count catches a short write as well as a failed one. Empty content passes,
    // since 0 bytes are asked for and 0 written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A script mod: its descriptor names one script, on line 8.
const QByteArray descriptor = R"(<?xml version="1.0" encoding="utf-8" standalone="no" ?>
<modDesc descVersion="23">
    <author>Hans</author>
    <version>1.0</version>
    <title><en>Test</en><de>Test</de></title>
    <description><en>Test</en><de>Test</de></description>
    <extraSourceFiles>
        <sourceFile filename="main.lua"/>
    </extraSourceFiles>
    <iconFilename>$data/store/icon.png</iconFilename>
</modDesc>
)";

// mods/FS15_Good (clean), mods/FS15_Bad (its script missing, a file nothing names) and, one level
// further down, a second copy of the good mod's folder reached again through a link.
QString modsFolder(const QTemporaryDir& root)
{
    QString mods = root.filePath("mods");
    write(mods + "/FS15_Good/modDesc.xml", descriptor);
    write(mods + "/FS15_Good/main.lua", "");
    // The replacement works on a copy and changes both the title and the description. No line is
    // added, so the sourceFile element keeps its position, and json() can tell this mod by the
    // title "Bad".
    write(mods + "/FS15_Bad/modDesc.xml", QByteArray(descriptor).replace("<en>Test</en>", "<en>Bad</en>"));
    write(mods + "/FS15_Bad/readme.dat", "");
    QDir().mkpath(mods + "/old");
    // The tests expect 2 mods although this link offers a third path to a descriptor: the good mod
    // must not be counted twice.
    QFile::link(mods + "/FS15_Good", mods + "/old/again");
    return mods;
}

} // namespace

// Each test, and each data row, builds its own mods folder in a QTemporaryDir. That object must
// outlive the program's run, because its destructor deletes the folder.
class TestModsCheck : public QObject {
    Q_OBJECT

private slots:
    void textLinesGroupedByMod()
    {
        const QTemporaryDir root;
        const QString mods = modsFolder(root);
        const Run run = runCli({"check", mods});
        QCOMPARE(run.exitCode, 1);
        // The whole output is compared, so order matters too: FS15_Bad comes before FS15_Good, and
        // the totals come last. Decoding as UTF-8 is needed for the German quotation marks, and
        // arg() fills in every %1 at once.
        QCOMPARE(QString::fromUtf8(run.out),
                 QString("%1/FS15_Bad: 1 errors, 0 warnings, 1 infos\n"
                         "%1/FS15_Bad/modDesc.xml:8:9: error file-missing: Die Datei „main.lua“, die "
                         "sourceFile@filename nennt, fehlt im Mod.\n"
                         "%1/FS15_Bad/readme.dat: info file-unreferenced: Keine Datei des Mods nennt „readme.dat“.\n"
                         "%1/FS15_Good: 0 errors, 0 warnings, 0 infos\n"
                         "2 mods checked: 1 errors, 0 warnings, 1 infos\n")
                     .arg(mods));
    }

    // Exit status: info never counts, --ignore drops a rule, an unusable archive gives 2 whatever
    // the other mods give.
    void exitStatusIsTheHighest_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("brokenArchive");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("an error") << QStringList() << false << 1;
        // FS15_Bad has one error and one info. With file-missing dropped only the info remains, so
        // the status falls from 1 to 0.
        QTest::newRow("error ignored, info left") << QStringList{"--ignore", "file-missing"} << false << 0;
        // The error is ignored here as well, so the folders alone would give 0 and the 2 can only
        // come from the archive.
        QTest::newRow("unusable archive") << QStringList{"--ignore", "file-missing"} << true << 2;
    }

    void exitStatusIsTheHighest()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, brokenArchive);
        QFETCH(int, exitCode);

        const QTemporaryDir root;
        const QString mods = modsFolder(root);
        // The content starts with the letters PK, as a zip file does, but no zip structure
        // follows.
        if (brokenArchive)
            write(mods + "/FS15_Broken.zip", "PK no archive");
        QCOMPARE(runCli(QStringList{"check"} + options + QStringList{mods}).exitCode, exitCode);
    }

    void json()
    {
        const QTemporaryDir root;
        const Run run = runCli({"check", "--json", modsFolder(root)});
        // Output that is not valid JSON yields an empty object, so the size check below fails with
        // 0 instead of 2.
        const QJsonObject report = QJsonDocument::fromJson(run.out).object();
        const QJsonArray mods = report.value("mods").toArray();
        QCOMPARE(mods.size(), 2);
        const QJsonObject bad = mods.at(0).toObject();
        QCOMPARE(bad.value("title").toString(), QString("Bad"));
        const QJsonObject finding = bad.value("findings").toArray().at(0).toObject();
        QCOMPARE(finding.value("id").toString(), QString("file-missing"));
        // The path is relative to the mod's folder here, while the text lines give it in full.
        QCOMPARE(finding.value("file").toString(), QString("modDesc.xml"));
        QCOMPARE(finding.value("line").toInt(), 8);
        // Columns count from 1: eight spaces of indentation put the sourceFile tag at column 9.
        QCOMPARE(finding.value("column").toInt(), 9);
        QCOMPARE(report.value("summary").toObject().value("errors").toInt(), 1);
    }

    // The SARIF log's structure as editors and CI read it.
    void sarif()
    {
        const QTemporaryDir root;
        const Run run = runCli({"check", "--sarif", modsFolder(root)});
        QCOMPARE(run.exitCode, 1);
        const QJsonObject log = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(log.value("version").toString(), QString("2.1.0"));
        const QJsonArray runs = log.value("runs").toArray();
        QCOMPARE(runs.size(), 1);
        // Indexing a missing key gives an undefined value rather than a crash, so a broken
        // structure ends as an empty object and fails the name check.
        const QJsonObject driver = runs.at(0)["tool"]["driver"].toObject();
        QCOMPARE(driver.value("name").toString(), QString("furrowquill-cli"));
        QStringList ruleIds;
        for (const auto& rule : driver.value("rules").toArray())
            ruleIds << rule.toObject().value("id").toString();
        const QJsonArray results = runs.at(0)["results"].toArray();
        // One result for the missing script and one for the unreferenced file; the clean mod adds
        // none.
        QCOMPARE(results.size(), 2);
        for (const auto& entry : results) {
            const QJsonObject result = entry.toObject();
            // A result may only refer to a rule that the driver also declares.
            QVERIFY(ruleIds.contains(result["ruleId"].toString()));
            QVERIFY(QStringList({"error", "warning", "note"}).contains(result["level"].toString()));
            QVERIFY(!result["message"]["text"].toString().isEmpty());
            QVERIFY(!result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].toString().isEmpty());
        }
        const QJsonObject first = results.at(0).toObject();
        QCOMPARE(first["ruleId"].toString(), QString("file-missing"));
        QCOMPARE(first["level"].toString(), QString("error"));
        // Only the end of the URI is fixed, as its start depends on the temporary folder.
        QVERIFY(first["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].toString().endsWith(
            "FS15_Bad/modDesc.xml"));
        QCOMPARE(first["locations"][0]["physicalLocation"]["region"]["startLine"].toInt(), 8);
        // SARIF has no "info" level, so the info finding appears as "note".
        QCOMPARE(results.at(1)["level"].toString(), QString("note"));
    }
};

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestModsCheck)
#include "tst_modscheck.moc"
