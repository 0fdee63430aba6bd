// furrowquill-cli check --fix: each fix shown as a diff, made only with --yes when no terminal can
// be asked, through Save (into the archive for a mod archive) or, for a file created, through the
// atomic write; the descriptor's and the mod's bytes before and after.

#include "tests/support/ModFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

using Files = ModFiles;

const QString binDir = QStringLiteral(FURROWQUILL_BIN_DIR);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Standard input is no terminal here, as in every script.
Run runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(binDir + "/furrowquill-cli", arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        qFatal("furrowquill-cli did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A mod whose descriptor is in the form Save writes, so that a fix changes only its own value.
const QByteArray descriptor = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                              "<modDesc descVersion=\"23\">\r\n"
                              "\t<author>Hans</author>\r\n"
                              "\t<version>1.0</version>\r\n"
                              "\t<title>\r\n\t\t<en>Test</en>\r\n\t\t<de>Test</de>\r\n\t</title>\r\n"
                              "\t<description>\r\n\t\t<en>Test</en>\r\n\t\t<de>Test</de>\r\n\t</description>\r\n"
                              "\t<iconFilename>$data/store/icon.png</iconFilename>\r\n"
                              "\t<multiplayer supported=\"true\"/>\r\n"
                              "\t<extraSourceFiles>\r\n"
                              "\t\t<sourceFile filename=\"scripts/main.lua\"/>\r\n"
                              "\t</extraSourceFiles>\r\n"
                              "\t<l10n filenamePrefix=\"texts\"/>\r\n"
                              "</modDesc>\r\n";

Files cleanMod()
{
    return {{"modDesc.xml", descriptor},
            {"scripts/main.lua", "print(1)\n"},
            {"texts_en.xml", "<l10n/>"},
            {"texts_de.xml", "<l10n/>"}};
}

const QByteArray emptyTextFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n<l10n>\n\t<texts>\n\t</texts>\n</l10n>\n";

Files readFolder(const QString& folder)
{
    Files files;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isDir()) {
            const Files inner = readFolder(path);
            for (auto it = inner.begin(); it != inner.end(); ++it)
                files.insert(name + u'/' + it.key(), it.value());
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        files.insert(name, file.readAll());
    }
    return files;
}

Files readArchive(const QString& path)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip)
        qFatal("cannot open %s", qPrintable(path));
    Files files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file || zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
            qFatal("cannot read %s", stat.name);
        zip_fclose(file);
        files.insert(QString::fromUtf8(stat.name), bytes);
    }
    zip_close(zip);
    return files;
}

enum class Form { Folder, Archive };

} // namespace

Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(Form)

class TestCheckFix : public QObject {
    Q_OBJECT

private slots:
    // Each fix, in a folder and in an archive: without --yes (and no terminal to ask) nothing
    // changes; with --yes the mod's files are those expected, byte for byte, and the check is clean.
    void fixesAreMadeOnlyWhenAsked_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<Files>("before");
        QTest::addColumn<Files>("after"); // with --yes; empty: the fix is refused and nothing changes

        Files otherCase = cleanMod();
        otherCase.remove("scripts/main.lua");
        otherCase.insert("scripts/Main.lua", "print(1)\n");
        Files otherCaseFixed = otherCase;
        otherCaseFixed["modDesc.xml"] = QByteArray(descriptor).replace("scripts/main.lua", "scripts/Main.lua");
        Files version = cleanMod();
        version["modDesc.xml"] = QByteArray(descriptor).replace("\"23\"", "\"13\"");
        Files versionFixed = cleanMod();
        versionFixed["modDesc.xml"] = QByteArray(descriptor).replace("\"23\"", "\"20\"");
        Files german = cleanMod();
        german.remove("texts_de.xml");
        Files germanFixed = cleanMod();
        germanFixed["texts_de.xml"] = emptyTextFile;

        for (const Form form : {Form::Folder, Form::Archive}) {
            const char* where = form == Form::Folder ? "folder" : "archive";
            QTest::addRow("letter case, %s", where) << form << otherCase << otherCaseFixed;
            QTest::addRow("descVersion, %s", where) << form << version << versionFixed;
            // An archive gets no new entry: the fix is shown and refused.
            QTest::addRow("German texts, %s", where)
                << form << german << (form == Form::Folder ? germanFixed : Files());
        }
    }

    void fixesAreMadeOnlyWhenAsked()
    {
        QFETCH(Form, form);
        QFETCH(Files, before);
        QFETCH(Files, after);

        QTemporaryDir root;
        const QString mod = root.filePath(form == Form::Folder ? "FS15_Test" : "FS15_Test.zip");
        const auto make = [&] { form == Form::Folder ? writeModFolder(mod, before) : writeModArchive(mod, before); };
        const auto contents = [&] { return form == Form::Folder ? readFolder(mod) : readArchive(mod); };
        make();

        const Run shown = runCli({"check", "--fix", mod});
        QCOMPARE(shown.exitCode, 1);
        if (!after.isEmpty())
            QVERIFY2(shown.out.contains("\n--- "), shown.out.constData());
        QVERIFY2(shown.err.contains(after.isEmpty() ? "Archiv" : "no terminal"), shown.err.constData());
        QCOMPARE(contents(), before);

        const Run made = runCli({"check", "--fix", "--yes", mod});
        QCOMPARE(contents(), after.isEmpty() ? before : after);
        QCOMPARE(made.exitCode, after.isEmpty() ? 1 : 0);
    }

    // The diff names the file and shows the one line changed with its context.
    void theDiffShowsTheChange()
    {
        QTemporaryDir root;
        Files files = cleanMod();
        files["modDesc.xml"] = QByteArray(descriptor).replace("\"23\"", "\"30\"");
        writeModFolder(root.filePath("FS15_Test"), files);
        const Run run = runCli({"--data", binDir + "/Data", "check", "--fix", root.filePath("FS15_Test")});
        // The diff runs from its header to the check's report of the mod after it.
        const QByteArray diff = run.out.mid(run.out.indexOf("--- "));
        QCOMPARE(QString::fromUtf8(diff.left(diff.indexOf(QFile::encodeName(root.path())))),
                 QString("--- a/modDesc.xml\n"
                         "+++ b/modDesc.xml\n"
                         "@@ -1,5 +1,5 @@\n"
                         " <?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                         "-<modDesc descVersion=\"30\">\r\n"
                         "+<modDesc descVersion=\"25\">\r\n"
                         " \t<author>Hans</author>\r\n"
                         " \t<version>1.0</version>\r\n"
                         " \t<title>\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestCheckFix)
#include "tst_checkfix.moc"
