// furrowquill-cli against the engine: what each command prints, its exit status, and the round trip
// of every published descriptor, keeping or removing what the form does not show.

#include "base/Error.h"
#include "descriptor/DescriptorWriter.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/SameTree.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// The build passes this folder in as a macro, so the tests start the tool that was built and judge
// it from outside, by its exit status and its two output streams.
const QString binDir = QStringLiteral(FURROWQUILL_BIN_DIR);

// The literals join at compile time and the name is appended. An empty name gives the samples
// folder itself with its closing slash, which the data functions below use to list its files.
QString sample(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + name;
}

// Standard output stays as bytes because several tests compare it byte for byte. Standard error
// becomes text because the expected messages hold umlauts and German quotation marks.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Blocks until the tool ends. A tool that cannot be started also makes the wait return false, so a
// missing program ends the whole test run here through qFatal instead of failing row after row.
// The 30 seconds also bound a run that hangs.
Run runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(binDir + "/furrowquill-cli", arguments);
    if (!process.waitForFinished(30000))
        qFatal("furrowquill-cli did not finish");
    // QProcess gives a meaningful exit code only after a normal exit. A crash becomes -1, which
    // matches none of the expected statuses 0, 1 and 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Ends the test run on failure instead of returning empty bytes, since an empty result could
// compare equal to an empty output and hide the problem.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Returns the full path, so a call can stand directly among the arguments of runCli. The QFile is
// destroyed on return, which flushes and closes it before the tool starts. An existing file of
// that name is replaced.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content)
{
    QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The expected side of roundtripMatchesSave: the bytes are held against standard output, the flag
// against the exit status and the list against the paths on standard error.
struct Saved {
    QByteArray bytes;
    bool readerStopped = false;
    QStringList removed;
};

// What the program's Save writes after opening `path`, computed in this process.
Saved savedAfterOpen(const QString& path, Extra::OtherElements mode)
{
    const DataFolder data = shippedDataFolder();
    const SettingsStore settings(data.settingsFile());
    Workspace workspace;
    // The workspace must hold its start state before the open, since the open works on that same
    // workspace and, when the reader stops, what it holds by then is still saved below.
    DocumentCommands::fillAtStart(workspace, settings, data);
    Saved saved;
    try {
        DocumentCommands::openDescriptor(workspace, settings, data, path);
    } catch (const Error&) {
        // An error does not end the function. The lines are still made from what the workspace
        // holds, because the tool is expected to print those bytes too and then to exit with 1.
        saved.readerStopped = true;
    }
    // Has to come before the bytes are taken: it renews descriptorLines, from which savedFileBytes
    // works, and its result is the list of what the mode removed.
    saved.removed = DocumentCommands::updateDescriptorLines(workspace, mode);
    saved.bytes = DocumentCommands::savedFileBytes(workspace.descriptorLines);
    return saved;
}

// The paths the tool lists on standard error as removed, one a line under a heading.
QStringList listedAsRemoved(const QString& err)
{
    QStringList listed;
    for (const QString& line : err.split('\n')) {
        // The two leading blanks tell a listed path from headings and other messages, which start
        // at the margin. For example, "  annotation" yields "annotation", while "Removed (not
        // shown ..." is passed over.
        if (line.startsWith("  "))
            listed << line.trimmed();
    }
    return listed;
}

// The data functions that walk the samples folder skip these two, as their rows need a file that
// opens. Their exit status and message are covered by rows of exitStatus instead.
const QStringList unloadableSamples = {"fs15-vojvodina-map-latin1bytes.xml", "fs13-morerealisticdlcs.xml"};

// The elements whose text the form writes, by path from the document element: the form's value
// stands in their place, and the form leaves one out when its field is empty.
const QSet<QString> formTexts = {
    "author",
    "version",
    "title/de",
    "title/en",
    "description/de",
    "description/en",
    "iconFilename",
    "storeItems/storeItem/name/de",
    "storeItems/storeItem/name/en",
    "storeItems/storeItem/rotation",
    "storeItems/storeItem/price",
    "storeItems/storeItem/dailyUpkeep",
    "storeItems/storeItem/xmlFilename",
    "storeItems/storeItem/brand",
    "storeItems/storeItem/category",
    "storeItems/storeItem/specs/capacity",
    "storeItems/storeItem/specs/combination",
    "storeItems/storeItem/specs/fillTypes",
    "storeItems/storeItem/specs/neededPower",
    "storeItems/storeItem/specs/power",
    "storeItems/storeItem/specs/workingWidth",
};
// Written as ownContent builds its keys: element path, then "/@", then the attribute name. A path
// with a position, such as "storeItems/storeItem[2]/image/@brand", is not in the set, so
// attributes of a second item are compared in full.
const QSet<QString> formAttributes = {"multiplayer/@supported", "storeItems/storeItem/image/@active",
                                      "storeItems/storeItem/image/@brand", "storeItems/storeItem/specs/capacity/@unit"};
// The form's list: each child whose text the form can take is the form's.
const QString formFunctions = "storeItems/storeItem/functions";

// Without a parent there is no leading slash, so a path reads "title/de" and can be looked up in
// the sets above and compared with the paths the tool lists.
QString joinPath(const QString& parent, const QString& name)
{
    return parent.isEmpty() ? name : parent + '/' + name;
}

// A text as the game reads it from the saved file, whose lines lose their trailing blanks.
QString withoutBlanksBeforeLineBreaks(QString text)
{
    // Matches blanks and tabs before a line break or at the end of the text. "a \t\nb " becomes
    // "a\nb", while blanks at the start of a line or between words stay.
    static const QRegularExpression blanks("[ \t]+(?=\n|$)");
    return text.replace(blanks, QString());
}

// An element's own content: its attributes but those the form writes, and its text.
QString ownContent(XmlNode element, const QString& path)
{
    QStringList attributes;
    for (const auto& [name, value] : element.attributes()) {
        if (!formAttributes.contains(path + "/@" + name))
            attributes << name + "=" + value;
    }
    // The order of attributes means nothing in XML, so it must not make two equal elements look
    // different.
    attributes.sort();
    QString text;
    // Takes only the element's direct text. Text inside child elements belongs to those children,
    // which findLostElements and subtree visit by themselves.
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText())
            text += child.text();
    }
    return attributes.join(' ') + " | " + withoutBlanksBeforeLineBreaks(text);
}

// The element with everything below it, as one text.
QString subtree(XmlNode element)
{
    // The empty path makes attribute keys such as "/@active", which are not in formAttributes, so
    // here every attribute counts. The brackets keep the nesting in the text: a child b of a gives
    // "a(...b(...))", and b beside a gives another text.
    QString text = element.nodeName() + "(" + ownContent(element, QString());
    for (XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            text += subtree(child);
    }
    return text + ")";
}

// Positions count from 1 and only among elements of the same name. The result is a null node when
// there are fewer of them.
XmlNode childAt(XmlNode parent, const QString& name, int position)
{
    for (XmlNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // The order of the conditions matters: the position is lowered only after the name has
        // matched. For position 2, the first match lowers it to 1 and the second to 0, which
        // returns that child.
        if (child.isElement() && child.nodeName() == name && --position == 0)
            return child;
    }
    return {};
}

// Compares by whole content and not by position, so the children of a list may stand in another
// order in the saved file.
bool holdsAChildLike(XmlNode parent, XmlNode like)
{
    const QString wanted = subtree(like);
    for (XmlNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && subtree(child) == wanted)
            return true;
    }
    return false;
}

// Adds to `lost` the path of every element below `original` that `saved`, the element at the same
// path in the saved descriptor, lacks or holds with other content, the form's fields aside.
void findLostElements(XmlNode original, XmlNode saved, const QString& path, QStringList& lost)
{
    // Counts the elements of each name met so far among these siblings. A name not yet seen starts
    // at 0, so its first element gets position 1.
    QHash<QString, int> seen;
    for (XmlNode child = original.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QString name = child.nodeName();
        const int position = ++seen[name];
        // The first element of a name carries no position, and later ones do: two items give
        // "storeItems/storeItem" and "storeItems/storeItem[2]". The sets of form fields therefore
        // match the first item alone, and further items must survive unchanged.
        const QString childPath = joinPath(path, position == 1 ? name : QString("%1[%2]").arg(name).arg(position));
        // Positions are no use in this list, because the form writes its own entries into it.
        // Children holding text are the form's and are skipped; the others need an equal child
        // somewhere in the saved list.
        if (path == formFunctions) {
            if (!child.holdsText() && (saved.isNull() || !holdsAChildLike(saved, child)))
                lost << childPath;
            continue;
        }
        // The path alone does not make an element the form's. If it does not hold text, the form
        // has no value for it and its content is compared like that of other elements.
        const bool formText = formTexts.contains(childPath) && child.holdsText();
        // The saved node can be null only in the outermost call, when the saved document has no
        // document element. Each child is then treated as missing.
        const XmlNode counterpart = saved.isNull() ? XmlNode() : childAt(saved, name, position);
        if (counterpart.isNull()) {
            // A missing form field is no loss, since the form leaves out a field that is empty.
            if (!formText)
                lost << childPath;
            // Does not go below a missing element, so a lost branch is reported once, by its
            // topmost path.
            continue;
        }
        // The suffix tells changed content from a missing element. The caller cuts it off at the
        // blank before it looks the path up in the tool's list.
        if (!formText && ownContent(child, childPath) != ownContent(counterpart, childPath))
            lost << childPath + " (content)";
        findLostElements(child, counterpart, childPath, lost);
    }
}

// A copy of the mod folder of the check's fixture, which meets every rule, under `root`.
QString copyOfGoodMod(const QTemporaryDir& root)
{
    const QString from = QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod");
    // The folder keeps the fixture's name because the check has a finding about the mod folder's
    // name. Under another name the copy might no longer count as clean.
    QString to = root.filePath("FS15_goodMod");
    for (const QString name : {"modDesc.xml", "store.png", "vehicles/item.xml"}) {
        // QFile::copy creates no folders, so both the mod folder and "vehicles" have to be made
        // first. Calling mkpath again for a folder that exists does no harm.
        QDir().mkpath(QFileInfo(to + u'/' + name).absolutePath());
        // The copy fails if the target is already there, so this function can be called only once
        // for each root.
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            qFatal("cannot copy %s", qPrintable(name));
    }
    return to;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once for each row of the slot with the
// same name and "_data". The class has no fields: each test makes the files it needs in a
// temporary folder of its own, so the order of the tests does not matter.
class TstCli : public QObject {
    Q_OBJECT

private slots:
    // The rows fix what the statuses mean: 0 for success, 1 for a descriptor that is there but not
    // well-formed, and 2 for a wrong call, a missing file or a form that is not accepted.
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
        // The closing and opening parts add 13 bytes to the 67,108,864 letters, so the form is
        // 67,108,877 bytes long, just above 64 MiB. The JSON is valid, so the size is the only
        // reason to refuse it.
        QTest::newRow("write: a form over 64 MiB, refused before it is parsed")
            << "write"
            << "{\"author\":\"" + QByteArray(64 * 1024 * 1024, 'a') + "\"}" << QString() << 2
            << "is larger than 64 MiB.";
        // With an empty form the name goes to the tool as it stands and is looked up in the
        // working directory.
        QTest::newRow("write: missing form file")
            << "write" << QByteArray() << "no-such-form.json" << 2 << "no-such-form.json";
        QTest::newRow("read: a sample") << "read" << QByteArray() << sample("fs15-gearbox-samplemod1.xml") << 0
                                        << QString();
        QTest::newRow("read: a function in two languages is read")
            << "read" << QByteArray() << sample("fs15-silobaler.xml") << 0 << QString();
        QTest::newRow("read: not well-formed") << "read" << QByteArray() << sample("fs15-vojvodina-map-latin1bytes.xml")
                                               << 1 << "fs15-vojvodina-map-latin1bytes.xml";
        QTest::newRow("read: missing file") << "read" << QByteArray() << sample("none.xml") << 2 << "none.xml";
        QTest::newRow("roundtrip: a sample, what it removes listed")
            << "roundtrip" << QByteArray() << sample("fs15-mrlight.xml") << 0
            << "Removed (not shown in the form; keep them with --keep):\n  annotation\n  extraSourceFiles\n"
               "  inputBindings\n";
        // The command column may hold options, which exitStatus splits at the blanks. Here --keep
        // stands before the command and in a later row after it, so both places have to work.
        QTest::newRow("roundtrip --keep: nothing removed")
            << "--keep roundtrip" << QByteArray() << sample("fs15-mrlight.xml") << 0 << QString();
        QTest::newRow("--keep with another command")
            << "--keep read" << QByteArray() << sample("fs15-mrlight.xml") << 2 << "--keep";
        // A message on standard error does not imply failure: this row expects the notice together
        // with status 0.
        QTest::newRow("roundtrip: a text in parts is told, and no error")
            << "roundtrip" << QByteArray() << sample("fs15-mrgearboxaddon.xml") << 0
            << "/modDesc/description/en: „description/en“ besteht aus Teilen (Text, CDATA-Abschnitte, Kommentare): "
               "Das Formular zeigt sie zusammen, und Speichern schreibt das Element so zurück, wie es war, solange "
               "das Feld nicht geändert wird. (Zeile 10)\n";
        QTest::newRow("roundtrip: not well-formed")
            << "roundtrip" << QByteArray() << sample("fs13-morerealisticdlcs.xml") << 1 << "fs13-morerealisticdlcs.xml";
        QTest::newRow("roundtrip --keep: not well-formed, with how to mend it")
            << "roundtrip --keep" << QByteArray() << sample("fs15-vojvodina-map-latin1bytes.xml") << 1
            << "Speichern Sie die Datei in einem Texteditor in der Kodierung, die ihre XML-Deklaration nennt";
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
        // A form, when given, takes the place of the file column, so a row sets one or the other.
        if (!form.isEmpty())
            file = writeFile(folder, "form.json", form);
        // Only the command is split at blanks. The path is appended as one argument, so a blank in
        // it would not break it apart.
        const Run run = runCli(command.split(' ') << file);
        QVERIFY2(run.exitCode == exitCode, qPrintable(QString("exit %1: %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Any text contains the empty string, so the check above proves nothing for a row without
        // a message. Such a row with status 0 demands that standard error is silent.
        if (exitCode == 0 && message.isEmpty())
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        // A file that cannot be opened prints nothing of a form.
        if (exitCode == 1 && (command == "read" || command.contains("roundtrip")))
            QCOMPARE(run.out, QByteArray());
    }

    // check: one finding a line with its line and column, or a JSON array; 0 clean, 1 findings of either kind, 2 a file
    // the form cannot hold. The descriptor is a copy of a mod folder that meets every rule, changed.
    void checkReportsFindings_data()
    {
        // Each row replaces "from" by "to" in the descriptor. "from" has to occur in the fixture,
        // or the text stays as it was and the check finds nothing. Rows with both empty test the
        // unchanged mod.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("clean") << QStringList() << QByteArray() << QByteArray() << 0 << QByteArray();
        // An array without findings still takes two lines, the brackets each on their own.
        QTest::newRow("clean as JSON") << QStringList{"--json"} << QByteArray() << QByteArray() << 0
                                       << QByteArray("[\n]\n");
        // A line reads severity, id, path, line, column and message. The numbers 3:5 come from the
        // layout of the fixture's descriptor, so moving its lines means changing the expected
        // positions here.
        QTest::newRow("an error") << QStringList() << QByteArray("<author>A</author>") << QByteArray("<author/>") << 1
                                  << QByteArray("error author-empty /modDesc/author:3:5: Der Autor fehlt.\n");
        QTest::newRow("a warning alone")
            << QStringList() << QByteArray("<category>feeding</category>") << QByteArray("<category>own</category>")
            << 1
            << QString("warning category-unknown /modDesc/storeItems/storeItem/category:18:13: Das Spiel kennt die "
                       "Kategorie „own“ nicht; nur ein Mod kann sie hinzufügen.\n")
                   .toUtf8();
        // The broken end tag keeps the descriptor from loading, so there is no element to point at
        // and the finding has a path without line and column.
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
        // The same QFile object is opened again for writing, which works only once it is closed.
        // The later close flushes the text before the tool reads the file.
        descriptor.close();
        text.replace(from, to);
        QVERIFY(descriptor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        descriptor.write(text);
        descriptor.close();

        const Run run = runCli(QStringList{"check"} + options + QStringList{descriptor.fileName()});
        QCOMPARE(run.exitCode, exitCode);
        // Both sides are turned into text so that a failure shows umlauts and quotation marks
        // readably.
        QCOMPARE(QString::fromUtf8(run.out), QString::fromUtf8(output));
    }

    // An archive the tool cannot read is unusable input as a file that is no XML is: exit status 2,
    // the one finding that nothing is loaded, and the reason on standard error.
    void checkRefusesArchivesItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // of the archive, or empty for entries
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("reason");

        // The first four bytes are the signature that ZIP files commonly start with, so the tool
        // must not take a file for an archive on the strength of its start alone.
        QTest::newRow("random bytes") << QByteArray("PK\x03\x04 no archive at all") << QStringList()
                                      << "kein ZIP-Archiv";
        QTest::newRow("no descriptor") << QByteArray() << QStringList{"icon.dds"} << "keine Datei";
        // For libzip these are two separate names, so both can be added, but either could be meant
        // as the descriptor.
        QTest::newRow("descriptors differing in letter case")
            << QByteArray() << QStringList{"modDesc.xml", "ModDesc.xml"} << "Groß- und Kleinschreibung";
    }

    void checkRefusesArchivesItCannotRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        QFETCH(QString, reason);

        QTemporaryDir folder;
        QString archive = folder.filePath("FS15_Broken.zip");
        if (!bytes.isEmpty()) {
            archive = writeFile(folder, "FS15_Broken.zip", bytes);
        } else {
            int code = 0;
            zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
            QVERIFY(zip);
            for (const QString& entry : entries) {
                // The length 10 is exactly that of "<modDesc/>", without the closing null byte.
                // The last argument 0 tells libzip not to free the buffer, which is a string
                // literal and outlives the archive.
                zip_source_t* source = zip_source_buffer(zip, "<modDesc/>", 10, 0);
                QVERIFY(zip_file_add(zip, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
            }
            // libzip writes the file only on closing, so this has to succeed before the tool is
            // started.
            QCOMPARE(zip_close(zip), 0);
        }
        const Run run = runCli({"check", archive});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QCOMPARE(QString::fromUtf8(run.out),
                 QString("error document-unreadable /modDesc: Es ist keine Modbeschreibung geladen.\n"));
    }

    // A file name made of terminal controls reaches no message raw: each control character shows
    // as its code point, as those of a file's content do.
    void controlCharactersOfFileNamesAreShown_data()
    {
        // The rows reach four different messages: a file that is missing, a descriptor that cannot
        // be parsed, an archive that cannot be opened and a form that is not JSON. Each has to
        // mask the name.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<int>("exitCode");

        QTest::newRow("missing file") << "read"
                                      << "mod\x1b[2J.xml" << QByteArray() << 2;
        QTest::newRow("file that is no XML") << "read"
                                             << "mod\x1b]0;x\x07.xml" << QByteArray("<modDesc") << 1;
        QTest::newRow("archive that is none") << "check"
                                              << "FS15_\x1b[31m.zip" << QByteArray("no archive") << 2;
        QTest::newRow("form that is no JSON") << "write"
                                              << "form\x1b[2J.json" << QByteArray("{") << 2;
    }

    void controlCharactersOfFileNamesAreShown()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);

        QTemporaryDir folder;
        const QString path = content.isEmpty() ? folder.filePath(name) : writeFile(folder, name, content);
        const Run run = runCli({command, path});
        QCOMPARE(run.exitCode, exitCode);
        // The failure text is percent-encoded, because printing it raw would send the very control
        // characters to the terminal of whoever runs the test.
        QVERIFY2(!run.err.contains(QChar(0x1b)) && !run.err.contains(QChar(0x07)),
                 qPrintable(run.err.toUtf8().toPercentEncoding()));
        // The masked name is built from the raw one: "mod", escape, "[2J.xml" becomes
        // "modU+001B[2J.xml". The rest of the name has to stay as it was.
        QVERIFY2(run.err.contains(QString(name).replace("\x1b", "U+001B").replace("\x07", "U+0007")),
                 qPrintable(run.err));
    }

    // The JSON form: one object per finding with exactly these keys; the messages in the language
    // the settings file names.
    void checkAsJsonInTheSettingsLanguage()
    {
        const DataFolderCopy data;
        // The tool runs as its own process and learns the language from this file, so the value is
        // written first and the same folder is then handed over with --data.
        SettingsStore(data.data().settingsFile()).WriteString("Config", "Language", "English");
        const QTemporaryDir root;
        const QString mod = copyOfGoodMod(root);
        // The descriptor still names the icon, so removing the file leads to exactly one finding,
        // placed at the iconFilename element that names it.
        QVERIFY(QFile::remove(mod + "/store.png"));

        const Run run = runCli({"--data", data.data().folder(), "check", "--json", mod + "/modDesc.xml"});
        QCOMPARE(run.exitCode, 1);
        const QJsonArray findings = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(findings.size(), 1);
        const QJsonObject finding = findings.first().toObject();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and says
        // nothing about the order in which the tool prints them.
        QCOMPARE(finding.keys(), (QStringList{"column", "id", "line", "message", "path", "severity"}));
        QCOMPARE(finding.value("id").toString(), QString("icon-missing"));
        QCOMPARE(finding.value("severity").toString(), QString("error"));
        QCOMPARE(finding.value("path").toString(), QString("/modDesc/iconFilename"));
        QCOMPARE(finding.value("line").toInt(), 7);
        QCOMPARE(finding.value("column").toInt(), 5);
        QCOMPARE(finding.value("message").toString(), QString("The icon file \"store.png\" is not in the mod folder."));
    }

    // Each option belongs to certain commands: read takes neither --json nor --fix, and check
    // takes --yes only together with --fix. A misplaced option gives status 2, although the file
    // itself can be read.
    void checkOptionsAreChecked()
    {
        QCOMPARE(runCli({"read", "--json", sample("fs15-mrlight.xml")}).exitCode, 2);
        QCOMPARE(runCli({"check", sample("none.xml")}).exitCode, 2);
        QCOMPARE(runCli({"read", "--fix", sample("fs15-mrlight.xml")}).exitCode, 2);
        QCOMPARE(runCli({"check", "--yes", sample("fs15-mrlight.xml")}).exitCode, 2);
    }

    void writePrintsWhatSaveWrites()
    {
        QTemporaryDir folder;
        // The raw string runs over two lines. The line break falls between two members, where JSON
        // allows white space.
        const Run run = runCli({"write", writeFile(folder, "form.json", R"({"author":"CLI","shop":false,
            "titleDe":"Grüße","multiplayer":true})")});
        QCOMPARE(run.exitCode, 0);
        // Fields the form does not give are written as empty elements, while "shop": false leaves
        // out the store items altogether. The comparison covers the CR LF line ends and the tabs
        // as well.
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
        const DataFolderCopy copy;
        SettingsStore(copy.data().settingsFile()).WriteString("Config", "LastAuthor", "Erika");

        QTemporaryDir folder;
        // The form is an empty object, so the author in the output can come only from the settings
        // in the folder given with --data.
        const Run run = runCli({"--data", copy.data().folder(), "write", writeFile(folder, "form.json", "{}")});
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
                                  "fillTypes",     "neededPower",  "power",       "workingWidth", "functions",
                                  "texts",         "l10n"};
        // Equal counts together with each key being present mean that the two sets are the same. A
        // field added to the output therefore fails here until it is listed above.
        QCOMPARE(fields.keys().size(), keys.size());
        for (const QString& key : keys)
            QVERIFY2(fields.contains(key), qPrintable(key));
        QCOMPARE(fields.value("capacity").toString(), QString("4500"));
        QCOMPARE(fields.value("functions").toArray().first().toString(), QString("$l10n_function_sprayer"));
    }

    // A description of megabytes is printed whole by read, though it goes out in pieces.
    void readPrintsALongDescriptionWhole()
    {
        QString text;
        // The piece is 30 UTF-16 units long, so the loop stops after 66,667 rounds with 2,000,010
        // units. It mixes characters that JSON must escape with letters of one to four bytes in
        // UTF-8, so a cut between output pieces that broke a character or an escape would show up
        // in the comparison.
        while (text.size() < 2'000'000)
            text += QStringLiteral("Größe \"Ballen\" \\ Heu\n\tΩ 日本 \U0001F600 ");
        QTemporaryDir folder;
        const QByteArray descriptor = "<?xml version=\"1.0\" encoding=\"utf-8\"?><modDesc><description><en>" +
                                      text.toUtf8() + "</en></description></modDesc>";
        const Run run = runCli({"read", writeFile(folder, "modDesc.xml", descriptor)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out).object().value("descriptionEn").toString(), text);
    }

    // Every published descriptor that loads: the tool prints exactly what Save would write after
    // Open, keeping or removing what the form does not show, and without --keep lists on standard
    // error what that removes.
    void roundtripMatchesSave_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("keep");
        // The folder is listed at run time, so a new sample is tested without a change here. One
        // that cannot be loaded has to be added to unloadableSamples.
        for (const QString& name : QDir(sample("")).entryList({"*.xml"}, QDir::Files)) {
            if (unloadableSamples.contains(name))
                continue;
            QTest::addRow("%s, removing", qPrintable(name)) << sample(name) << false;
            QTest::addRow("%s, keeping", qPrintable(name)) << sample(name) << true;
        }
    }

    void roundtripMatchesSave()
    {
        QFETCH(QString, file);
        QFETCH(bool, keep);
        // The expectation comes from the engine in this process and the result from the tool in
        // its own, so the test fails as soon as the two go different ways.
        const Saved expected = savedAfterOpen(file, keep ? Extra::OtherElements::Keep : Extra::OtherElements::Remove);
        const Run run = runCli(keep ? QStringList{"roundtrip", "--keep", file} : QStringList{"roundtrip", file});
        QCOMPARE(run.exitCode, expected.readerStopped ? 1 : 0);
        QCOMPARE(run.out, expected.bytes);
        // Compares the lists as they stand, so the order of the paths counts too.
        QCOMPARE(listedAsRemoved(run.err), expected.removed);
        // The tool's list has just been found equal to the expected one, so this also shows that
        // it named nothing as removed.
        if (keep)
            QCOMPARE(expected.removed, QStringList());
    }

    // Every sample's texts come out in every language, German and English the fields' values, and
    // the languages table names every language the texts have.
    void readGivesEveryLanguage_data() { roundtripKeepsEveryElement_data(); }

    void readGivesEveryLanguage()
    {
        QFETCH(QString, file);
        const Run read = runCli({"read", file});
        QCOMPARE(read.exitCode, 0);
        const QJsonObject form = QJsonDocument::fromJson(read.out).object();
        const QJsonObject texts = form.value("texts").toObject();
        QCOMPARE(texts.value("title").toObject().value("de").toString(), form.value("titleDe").toString());
        QCOMPARE(texts.value("description").toObject().value("en").toString(), form.value("descriptionEn").toString());
        const Run table = runCli({"languages", "--json", file});
        QCOMPARE(table.exitCode, 0);
        const QJsonArray languages = QJsonDocument::fromJson(table.out).object().value("languages").toArray();
        // The sample is parsed here directly, so that what it really contains is measured without
        // the form or the tool's output.
        XmlDocument original;
        original.LoadFromFile(file);
        const XmlNode title = original.DocumentElement().ChildNodes().FindNode("title");
        // A sample without a title gives a null node and the loop does not run. The same guard
        // stands in the l10n loop below.
        for (XmlNode language = title.isNull() ? XmlNode() : title.firstChild(); !language.isNull();
             language = language.nextSibling()) {
            // The joined text may be absent, so it is tested before it is read. A language whose
            // title is empty need not appear in the table.
            if (language.isElement() && language.joinedText() && !language.joinedText()->isEmpty())
                QVERIFY2(languages.contains(language.nodeName()), qPrintable(language.nodeName()));
        }
        const QJsonObject l10n = form.value("l10n").toObject();
        const XmlNode section = original.DocumentElement().ChildNodes().FindNode("l10n");
        for (XmlNode text = section.isNull() ? XmlNode() : section.firstChild(); !text.isNull();
             text = text.nextSibling()) {
            // Entries without a name are passed over, since the l10n object is keyed by name.
            if (text.isElement() && text.nodeName() == "text" && text.attribute("name"))
                QVERIFY2(l10n.contains(*text.attribute("name")), qPrintable(*text.attribute("name")));
        }
    }

    // Texts and l10n texts given to write come back through read, and a table marks what is missing.
    void writeTakesTexts()
    {
        QTemporaryDir folder;
        // The German title comes in as its own field and the others through "texts", so the two
        // ways of giving a title have to be merged and not replace each other.
        const QString form = writeFile(folder, "form.json",
                                       R"({"titleDe": "Mäher", "texts": {"title": {"fr": "Faucheuse", "en": "Mower"}},
                                           "l10n": {"key": {"en": "Key", "pl": "Klucz"}}})");
        const Run written = runCli({"write", form});
        QCOMPARE(written.exitCode, 0);
        // The printed descriptor becomes a file again and goes back through read, so the values
        // are checked after a full trip through XML.
        const QString descriptor = writeFile(folder, "modDesc.xml", written.out);
        const QJsonObject read = QJsonDocument::fromJson(runCli({"read", descriptor}).out).object();
        QCOMPARE(read.value("titleEn").toString(), QString("Mower"));
        QCOMPARE(read.value("texts").toObject().value("title").toObject().value("fr").toString(), QString("Faucheuse"));
        QCOMPARE(read.value("l10n").toObject().value("key").toObject().value("pl").toString(), QString("Klucz"));
        const Run table = runCli({"languages", descriptor});
        // The title brings German, English and French, the l10n text English and Polish. The row
        // for "key" therefore has its two values at the ends and German and French marked as
        // missing between them.
        QVERIFY2(table.out.contains("key\tKey\t[missing]\t[missing]\tKlucz"), table.out.constData());
    }

    // Kept, every element of the original is in the printed descriptor at its path with its
    // attributes and its text, but for the fields the form writes; removed, exactly what the list
    // on standard error names is lost.
    void roundtripKeepsEveryElement_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& name : QDir(sample("")).entryList({"*.xml"}, QDir::Files)) {
            if (!unloadableSamples.contains(name))
                QTest::newRow(qPrintable(name)) << sample(name);
        }
    }

    void roundtripKeepsEveryElement()
    {
        QFETCH(QString, file);
        XmlDocument original;
        original.LoadFromFile(file);

        const Run kept = runCli({"roundtrip", "--keep", file});
        QCOMPARE(kept.exitCode, 0);
        // Saved with nothing changed, the mod is the same tree.
        QCOMPARE(SameTree::canonicalTree(kept.out), SameTree::canonicalTree(readAll(file)));
        XmlDocument keptDocument;
        keptDocument.loadFromBytes(kept.out, "kept");
        QStringList lost;
        // Starting with an empty path makes the paths begin below the document element, as the
        // tool's list has them. The document element's own attributes are not looked at by this
        // call.
        findLostElements(original.DocumentElement(), keptDocument.DocumentElement(), QString(), lost);
        QCOMPARE(lost, QStringList());

        const Run removed = runCli({"roundtrip", file});
        XmlDocument removedDocument;
        removedDocument.loadFromBytes(removed.out, "removed");
        // findLostElements only appends, so the list has to be emptied before it is used again.
        lost.clear();
        findLostElements(original.DocumentElement(), removedDocument.DocumentElement(), QString(), lost);
        const QStringList listed = listedAsRemoved(removed.err);
        for (const QString& path : lost) {
            // Cuts off the " (content)" suffix: "extraSourceFiles (content)" becomes
            // "extraSourceFiles". Element names cannot hold a blank, so nothing else is lost.
            const QString element = path.section(' ', 0, 0);
            // A loss is accounted for in three ways: the element itself is listed, an element
            // above it is, or one of its own attributes is, as "path/@name". The added slash keeps
            // an entry "text" from covering a neighbour named "texts".
            const bool named = std::any_of(listed.begin(), listed.end(), [&](const QString& entry) {
                return element == entry || element.startsWith(entry + '/') || entry.startsWith(element + "/@");
            });
            QVERIFY2(named, qPrintable(path + " is lost but not listed:\n" + removed.err));
        }
    }

    // What is at the path, said as it is: not "No such file" for what is there.
    void notAFileIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // %1 is the path

        QTest::newRow("nothing") << "nothing"
                                 << "No such file: %1";
        QTest::newRow("folder") << "folder"
                                << "%1 is a folder, not a file.";
        // Opening a pipe for reading normally waits for a writer, and there is none here. The tool
        // has to see what the path is before it opens it, or runCli would run into its time limit.
        QTest::newRow("named pipe, without blocking") << "pipe"
                                                      << "%1 is a named pipe, not a file.";
        QTest::newRow("link to a device") << "device"
                                          << "%1 is a device, not a file.";
        QTest::newRow("looping link") << "loop"
                                      << "%1 is a symbolic link that loops.";
        QTest::newRow("dangling link") << "dangling"
                                       << "%1 is a symbolic link to nothing.";
    }

    void notAFileIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);

        QTemporaryDir folder;
        const QString path = folder.filePath("modDesc.xml");
        // The kind "nothing" matches no branch, so the path stays free.
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/null", path));
        else if (kind == "loop")
            QVERIFY(QFile::link(path, path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(folder.filePath("gone.xml"), path));
        // The form file of write goes through the same test as the descriptors of the other two
        // commands, so the messages must not differ between them.
        for (const QString command : {"read", "roundtrip", "write"}) {
            const Run run = runCli({command, path});
            QCOMPARE(run.exitCode, 2);
            // Compares the whole first line, so nothing may stand before or after the message
            // there; further lines are not looked at.
            QCOMPARE(run.err.section('\n', 0, 0), message.arg(path));
            QCOMPARE(run.out, QByteArray());
        }
    }

    // A name that is no UTF-8 (here a Latin-1 "ü", byte 0xFC, and a byte 0xFF), given as the system
    // passes it on: the file is found and read. The shell makes the name from octal escapes, since
    // QProcess passes its arguments as text.
    void fileNameThatIsNoUtf8Opens()
    {
        QTemporaryDir folder;
        // The name is put together as bytes and stays so for open and unlink, because QString
        // holds Unicode text and cannot be relied on to give these two bytes back.
        const QByteArray name = QFile::encodeName(folder.path()) + "/M\xFCller\xFF.xml";
        const QByteArray sampleBytes = [] {
            QFile file(sample("fs15-gearbox-samplemod1.xml"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The POSIX call takes the bytes as they are. O_EXCL makes it fail if the name already
        // exists, so the test writes only to a file it has made itself.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        // QTemporaryDir cannot remove it either, for the same reason.
        const auto removeFile = qScopeGuard([&] { ::unlink(name.constData()); });
        QCOMPARE(::write(fd, sampleBytes.constData(), size_t(sampleBytes.size())), ssize_t(sampleBytes.size()));
        ::close(fd);

        QProcess process;
        // In printf, octal 374 is 252 or 0xFC, and octal 377 is 255 or 0xFF, the two bytes of the
        // name above. $0 is the tool and $1 the folder. With exec the tool takes the shell's
        // place, so the exit status is its own.
        process.start("sh", {"-c", "exec \"$0\" read \"$1/M$(printf '\\374')ller$(printf '\\377').xml\"",
                             binDir + "/furrowquill-cli", folder.path()});
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QJsonObject fields = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const Run fromSample = runCli({"read", sample("fs15-gearbox-samplemod1.xml")});
        QCOMPARE(fields, QJsonDocument::fromJson(fromSample.out).object());
        // Two empty objects would also be equal, so this makes sure that the comparison above was
        // about real fields.
        QVERIFY(!fields.isEmpty());
    }

    // Output larger than Open reads is refused: exit status 1, the reason, and nothing printed.
    void outputOpenCouldNotReadIsNotPrinted_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("input");

        // 17 MiB stays well below the 64 MiB allowed for a form, so the form is accepted and the
        // refusal can come only from the size of the descriptor made from it.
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
        // Only the start of standard error goes into a failure text, as the input runs to many
        // megabytes.
        QVERIFY2(run.err.contains("nicht gespeichert"), qPrintable(run.err.left(300)));
        QCOMPARE(run.out, QByteArray());
    }

    void helpExplainsTheCommands()
    {
        const Run run = runCli({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("roundtrip"));
    }

    // A mod archive is read, round-tripped and checked as the descriptor inside it would be as a
    // file; the check looks the mod's files up among the archive's entries.
    void archivesWorkAsTheirDescriptors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("read") << "read";
        QTest::newRow("roundtrip") << "roundtrip";
        QTest::newRow("roundtrip --keep") << "roundtrip --keep";
    }

    void archivesWorkAsTheirDescriptors()
    {
        QFETCH(QString, command);
        QTemporaryDir folder;
        const QByteArray descriptor = readAll(sample("fs15-soilmod.xml"));
        const QString file = writeFile(folder, "modDesc.xml", descriptor);
        const QString archive = folder.filePath("FS15_SoilMod.zip");
        // No archive exists at this path yet, so the call also creates it, with the same bytes
        // that the plain file holds.
        ModArchive::replaceDescriptorEntry(archive, descriptor);

        const Run fromFile = runCli(command.split(' ') << file);
        const Run fromArchive = runCli(command.split(' ') << archive);
        QCOMPARE(fromArchive.exitCode, fromFile.exitCode);
        QCOMPARE(fromArchive.out, fromFile.out);
        // The two inputs have different paths, so for this sample standard error may not mention
        // the path either.
        QCOMPARE(fromArchive.err, fromFile.err);
    }

    // Keeping over a published descriptor keeps all it holds beyond the form, its document
    // element's descVersion included, though the form starts from a new descriptor.
    void saveKeepingOverAPublishedDescriptorKeepsItsDocumentElement()
    {
        QTemporaryDir folder;
        const QString target = writeFile(folder, "modDesc.xml", readAll(sample("fs15-mrlight.xml")));
        const QString form = writeFile(folder, "form.json", R"({"author": "Hans", "shop": false})");
        QCOMPARE(runCli({"save", "--keep", form, target}).exitCode, 0);
        const QByteArray saved = readAll(target);
        // The value 21 is the sample's own. A descriptor made from the form alone carries 23, as
        // writePrintsWhatSaveWrites expects, so this shows which of the two wins.
        QVERIFY2(saved.contains("<modDesc descVersion=\"21\">"), saved.left(300).constData());
        QVERIFY(saved.contains("<author>Hans</author>"));
        // This is one of the elements that a round trip without --keep removes from the same
        // sample, so finding it here shows that --keep takes effect for save as well.
        QVERIFY(saved.contains("<extraSourceFiles>"));
    }

    void checkLooksIntoTheArchive()
    {
        QTemporaryDir folder;
        const QString form = writeFile(folder, "form.json", R"({"iconFilename": "store_icon.png", "shop": false})");
        const QString archive = folder.filePath("FS15_Icon.zip");
        QCOMPARE(runCli({"save", form, archive}).exitCode, 0);
        // Each call runs the tool anew on the archive as it is then. The exit status is not looked
        // at, since findings are expected.
        const auto findingIds = [&archive] {
            QStringList ids;
            for (const QJsonValue finding : QJsonDocument::fromJson(runCli({"check", "--json", archive}).out).array())
                ids << finding.toObject().value("id").toString();
            return ids;
        };
        // save has put nothing but the descriptor into the archive, so the icon it names cannot be
        // found among the entries.
        QVERIFY(findingIds().contains("icon-missing"));
        QVERIFY(!findingIds().contains("mod-folder-name"));
    }

    // save writes a descriptor file or the descriptor of a mod archive, which it creates when
    // missing; an archive's other entries stay.
    void saveWritesFilesAndArchives()
    {
        QTemporaryDir folder;
        const QString form = writeFile(folder, "form.json", R"({"author": "Hans", "version": "1.0", "shop": false})");
        const Run written = runCli({"write", form});
        QCOMPARE(written.exitCode, 0);

        const QString file = folder.filePath("modDesc.xml");
        QCOMPARE(runCli({"save", form, file}).exitCode, 0);
        // save and write have to produce the same bytes from the same form, so the output of write
        // serves as the measure for the file and, below, for the archive.
        QCOMPARE(readAll(file), written.out);

        const QString archive = folder.filePath("FS15_Saved.zip");
        const Run saved = runCli({"save", form, archive});
        QCOMPARE(saved.exitCode, 0);
        QCOMPARE(ModArchive::readDescriptor(archive).bytes, written.out);
        QCOMPARE(ModArchive::entryNames(archive), QStringList{"modDesc.xml"});

        const QString withMore = writeFile(folder, "more.json", R"({"author": "Grete", "shop": false})");
        // The archive now exists, so this save takes the other way: it replaces the descriptor
        // inside instead of creating the archive.
        QCOMPARE(runCli({"save", withMore, archive}).exitCode, 0);
        QVERIFY(ModArchive::readDescriptor(archive).bytes.contains("<author>Grete</author>"));
        // Without a target there is nowhere to save to, which counts as a wrong call.
        QCOMPARE(runCli({"save", form}).exitCode, 2);
    }
};

// Runs with a QCoreApplication, so no display is needed. The class is declared in a source file,
// so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
