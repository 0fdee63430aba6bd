// The whole mod's check (ModCheck over ModContents and PictureHeader): crafted mods, each with one
// fault, as a folder and as an archive, give exactly the expected rule ids at the expected files
// and lines; and the published samples give the findings their checked-in table lists.

#include "engine/DataFolder.h"
#include "engine/ModCheck.h"
#include "engine/ModsFolder.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/ModFiles.h"
#include "tests/support/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Files = ModFiles;

// The clean mod's descriptor; its lines are those the table names.
const QByteArray descriptor = R"(<?xml version="1.0" encoding="utf-8" standalone="no" ?>
<modDesc descVersion="23">
    <author>Hans</author>
    <version>1.0</version>
    <title><en>Test</en><de>Test</de></title>
    <description><en>Test</en><de>Test</de></description>
    <iconFilename>icon.dds</iconFilename>
    <multiplayer supported="true"/>
    <extraSourceFiles>
        <sourceFile filename="scripts/main.lua"/>
    </extraSourceFiles>
    <l10n filenamePrefix="l10n/texts"/>
</modDesc>
)";

Files cleanMod()
{
    // The descriptor names each of these files: the icon and the script by path, the two text
    // files through the prefix "l10n/texts" plus a language ending. So the clean mod gives no
    // finding, and each row that changes one thing shows only that fault. A file added here
    // without a mention in the descriptor or a script would put file-unreferenced into the rows.
    return {{"modDesc.xml", descriptor},
            {"icon.dds", dds(256, 256)},
            {"scripts/main.lua", "print('hello')\n"},
            {"l10n/texts_en.xml", "<l10n/>"},
            {"l10n/texts_de.xml", "<l10n/>"}};
}

// "file:line id" per finding, the file relative to the mod (empty for the mod itself).
QStringList placesOf(const ModCheck::ModReport& report)
{
    QStringList places;
    for (const ModCheck::Finding& finding : report.findings)
        places << QStringLiteral("%1:%2 %3").arg(finding.file).arg(finding.line).arg(finding.id);
    return places;
}

// ArchiveOnly is for faults made of how a zip is packed: a zip inside it, entries that differ only
// in case, a folder level too many. The other rows use Both and must give the same findings in
// either form.
enum class Form { Both, ArchiveOnly };

// A file of a sample's minimal mod, made by its kind: a DDS picture as LS15 icons and store
// pictures are (256 × 256, DXT1), an XML file with an empty element, an empty script.
QByteArray madeFile(const QString& name)
{
    // The endings are compared with their case, so a name ending in ".DDS" would get the empty
    // content of the last return.
    if (name.endsWith(QLatin1String(".dds")))
        return dds(256, 256);
    if (name.endsWith(QLatin1String(".xml")))
        return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n<l10n/>\n";
    // Any other ending gets an empty file too, which is enough where only the file's presence
    // counts.
    return {};
}

// One sample of the checked-in table: the files beside its descriptor and the findings expected,
// as "file:line:column severity id".
struct SampleExpectation {
    // The descriptor's file name in the samples folder, also used as the name of the test row.
    QString sample;
    QStringList files;
    QStringList findings;
};

// Reads the table line by line. A line that starts with a space belongs to the sample named last;
// any other line that is neither blank nor a "#" comment starts a new sample.
QList<SampleExpectation> sampleExpectations()
{
    QFile table(QStringLiteral(FURROWQUILL_TEST_DATA "/check/samples.expected"));
    // The rows are built from this table, so nothing can be tested without it and the whole run
    // ends here.
    if (!table.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(table.fileName()));
    QList<SampleExpectation> samples;
    for (const QByteArray& bytes : table.readAll().split('\n')) {
        const QString line = QString::fromUtf8(bytes);
        // The split also gives an empty piece after the last line break; it is skipped here with
        // the other blank lines.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // The line is taken as it stands, so a trailing space would become part of the sample's
        // name. A name has to come before the first indented line, since the branches below write
        // to the last sample in the list.
        if (!line.startsWith(u' '))
            samples.append({line, {}, {}});
        else if (line.trimmed().startsWith(QLatin1String("files ")))
            samples.last().files = line.trimmed().mid(6).split(u' ', Qt::SkipEmptyParts);
        else
            samples.last().findings << line.trimmed();
    }
    return samples;
}

} // namespace

// QTest keeps the columns of a data table as meta types, so both types are declared before
// addColumn and QFETCH use them. The macro specialises a Qt template and therefore stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(Form)

class TestModCheck : public QObject {
    Q_OBJECT

private slots:
    void findsEachFaultWhereItIs_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Form>("form");
        QTest::addColumn<QStringList>("expected");

        // Builds a row's mod from a fresh clean one. Removals come first and changes after, so a
        // name in both lists ends up present with the changed content.
        const auto with = [](const Files& changes, const QStringList& removed = {}) {
            Files files = cleanMod();
            for (const QString& name : removed)
                files.remove(name);
            // The index operator replaces a file that exists and adds one that doesn't, so one map
            // serves for both.
            for (auto it = changes.begin(); it != changes.end(); ++it)
                files[it.key()] = it.value();
            return files;
        };
        // Works on a copy, because replace changes the array it is called on. It replaces every
        // occurrence, and a text that isn't found leaves the descriptor clean, so the searched
        // text must match the descriptor exactly.
        const auto descriptorWith = [](const char* from, const char* to) {
            return Files{{"modDesc.xml", QByteArray(descriptor).replace(from, to)}};
        };
        const Form both = Form::Both;

        QTest::newRow("clean") << cleanMod() << "FS15_Test" << both << QStringList();
        QTest::newRow("script missing") << with({}, {"scripts/main.lua"}) << "FS15_Test" << both
                                        << QStringList{"modDesc.xml:10 file-missing"};
        // Only the case differs, so the single finding is file-case, with neither file-missing for
        // the named script nor file-unreferenced for the one that is there.
        QTest::newRow("script in other case") << with({{"scripts/Main.lua", "x"}}, {"scripts/main.lua"}) << "FS15_Test"
                                              << both << QStringList{"modDesc.xml:10 file-case"};
        // The descriptor names icon.png while the clean mod still holds icon.dds. The DDS stands
        // in for the PNG and also counts as referenced, so nothing is found.
        QTest::newRow("icon given as .png, .dds there")
            << with(descriptorWith("icon.dds", "icon.png")) << "FS15_Test" << both << QStringList();
        QTest::newRow("icon only as PNG")
            << with({{"modDesc.xml", QByteArray(descriptor).replace("icon.dds", "icon.png")},
                     {"icon.png", png(256, 256)}},
                    {"icon.dds"})
            << "FS15_Test" << both << QStringList{"modDesc.xml:7 picture-png"};
        QTest::newRow("PNG named .dds") << with({{"icon.dds", png(256, 256)}}) << "FS15_Test" << both
                                        << QStringList{"modDesc.xml:7 picture-content"};
        QTest::newRow("no picture at all") << with({{"icon.dds", "not a picture"}}) << "FS15_Test" << both
                                           << QStringList{"modDesc.xml:7 picture-content"};
        // DXT1 stores each block of 4 × 4 pixels in 8 bytes, so 256 × 256 pixels need 64 × 64 × 8
        // = 32768 bytes of data, far more than the 1000 given here.
        QTest::newRow("truncated DDS") << with({{"icon.dds", dds(256, 256, "DXT1", 1000)}}) << "FS15_Test" << both
                                       << QStringList{"modDesc.xml:7 picture-truncated"};
        // A DDS file starts with 128 bytes of signature and header, so 60 bytes end inside it.
        // This gives the same id as missing picture data, not picture-content.
        QTest::newRow("DDS header cut short") << with({{"icon.dds", dds(256, 256).left(60)}}) << "FS15_Test" << both
                                              << QStringList{"modDesc.xml:7 picture-truncated"};
        // A width of 200 breaks two rules at once: it is no power of two and not the expected
        // size. Both findings name the same line, and their order is part of the expectation.
        QTest::newRow("DDS not a power of two") << with({{"icon.dds", dds(200, 256)}}) << "FS15_Test" << both
                                                << QStringList{"modDesc.xml:7 dds-size", "modDesc.xml:7 picture-size"};
        // 512 is a power of two, so picture-size stands alone here, without the dds-size of the
        // row before.
        QTest::newRow("DDS 512 × 512") << with({{"icon.dds", dds(512, 512)}}) << "FS15_Test" << both
                                       << QStringList{"modDesc.xml:7 picture-size"};
        QTest::newRow("DDS in a newer compression") << with({{"icon.dds", dds(256, 256, "DX10", 65536)}}) << "FS15_Test"
                                                    << both << QStringList{"modDesc.xml:7 dds-format"};
        // DXT5 takes 16 bytes a block, so the same 64 × 64 blocks need 65536 bytes. The picture is
        // complete and its format is accepted.
        QTest::newRow("DDS DXT5") << with({{"icon.dds", dds(256, 256, "DXT5", 65536)}}) << "FS15_Test" << both
                                  << QStringList();
        QTest::newRow("English texts missing")
            << with({}, {"l10n/texts_en.xml"}) << "FS15_Test" << both << QStringList{"modDesc.xml:12 l10n-en-missing"};
        QTest::newRow("German texts missing")
            << with({}, {"l10n/texts_de.xml"}) << "FS15_Test" << both << QStringList{"modDesc.xml:12 l10n-de-missing"};
        // The quotes belong to the searched text, so that only the attribute's whole value
        // matches.
        QTest::newRow("descVersion of LS17") << with(descriptorWith("\"23\"", "\"30\"")) << "FS15_Test" << both
                                             << QStringList{"modDesc.xml:2 desc-version-unsupported"};
        QTest::newRow("author empty") << with(descriptorWith("Hans", "")) << "FS15_Test" << both
                                      << QStringList{"modDesc.xml:3 author-empty"};
        // The name is that of the folder and of the archive without ".zip"; the files themselves
        // are clean. The finding therefore belongs to the mod and has no file or line.
        QTest::newRow("mod name the game refuses")
            << cleanMod() << "1Test" << both << QStringList{":0 mod-folder-name"};
        QTest::newRow("file nothing names")
            << with({{"notes.dat", "x"}}) << "FS15_Test" << both << QStringList{"notes.dat:0 file-unreferenced"};
        // The list holds a comment line and a wildcard. It covers notes.dat, and the list file
        // itself isn't reported as unreferenced either.
        QTest::newRow("file nothing names, listed as an exception")
            << with({{"notes.dat", "x"}, {".furrowquill-ignore", "# kept\n*.dat\n"}}) << "FS15_Test" << both
            << QStringList();
        // The script gives the bare file name without its folder, and that is enough to count
        // sounds/horn.wav as referenced.
        QTest::newRow("file a script names")
            << with({{"sounds/horn.wav", "x"}, {"scripts/main.lua", "f(\"horn.wav\")"}}) << "FS15_Test" << both
            << QStringList();
        // The guillemets touch the name and take more than one byte each in UTF-8, so the name's
        // limits must be recognised beside such characters, and its case ignored.
        QTest::newRow("file a script names in other case, between characters beyond ASCII")
            << with({{"sounds/Horn.WAV", "x"}, {"scripts/main.lua", "-- «horn.wav»\n"}}) << "FS15_Test" << both
            << QStringList();
        // Both strings contain "horn.wav", once after "my" and once before ".bak". A plain search
        // for the text would take the file as named; only a whole name counts.
        QTest::newRow("file a script names only inside a longer name")
            << with({{"sounds/horn.wav", "x"}, {"scripts/main.lua", "f(\"myhorn.wav\", 'horn.wav.bak')"}})
            << "FS15_Test" << both << QStringList{"sounds/horn.wav:0 file-unreferenced"};
        // The exception list keeps the three files from being reported as unreferenced, so what
        // remains is the one finding about their number, given once for the mod.
        QTest::newRow("three text files")
            << with({{"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}, {".furrowquill-ignore", "*.txt"}}) << "FS15_Test"
            << both << QStringList{":0 server-txt-files"};
        QTest::newRow("zip in the zip") << with({{"old.zip", "PK"}, {".furrowquill-ignore", "old.zip"}}) << "FS15_Test"
                                        << Form::ArchiveOnly << QStringList{":0 archive-nested-zip"};
        // A file system that ignores case can't hold both scripts side by side, while a zip can,
        // so this row has no folder form.
        QTest::newRow("entries differing in case") << with({{"scripts/MAIN.lua", "x"}}) << "FS15_Test"
                                                   << Form::ArchiveOnly << QStringList{":0 entries-differ-in-case"};
        // Every entry moves below "FS15_Test/", so the archive has no modDesc.xml at its top
        // level. The expected result is one finding that says so, not a series of missing files.
        Files deeper;
        const Files clean = cleanMod();
        for (auto it = clean.begin(); it != clean.end(); ++it)
            deeper.insert("FS15_Test/" + it.key(), it.value());
        QTest::newRow("zipped one level too deep")
            << deeper << "FS15_Test" << Form::ArchiveOnly << QStringList{":0 archive-too-deep"};
    }

    void findsEachFaultWhereItIs()
    {
        QFETCH(Files, files);
        QFETCH(QString, name);
        QFETCH(Form, form);
        QFETCH(QStringList, expected);

        // Each row gets its own copy of the data folder. The settings are opened from a file in
        // it, so the copy is declared first and, as locals are destroyed in reverse order, goes
        // last.
        const DataFolderCopy data;
        const SettingsStore settings(data.data().settingsFile());
        const ModCheck::Context context{settings, data.data(), DescriptorCheck::knownNames(settings, data.data())};
        QTemporaryDir root;
        // The archive and the folder get the same base name in the same directory and don't
        // collide, because only the archive has the ending ".zip".
        const QString archive = root.filePath(name + ".zip");
        writeModArchive(archive, files);
        QCOMPARE(placesOf(ModCheck::checkMod(archive, context)), expected);
        if (form == Form::Both) {
            writeModFolder(root.filePath(name), files);
            QCOMPARE(placesOf(ModCheck::checkMod(root.filePath(name), context)), expected);
        }
    }

    // The fixes that one exact change makes: a name in other case, a descVersion out of range, a
    // German text file missing.
    void givesTheOneFixThereIs_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("fix"); // kind file:line from→to

        // Folder and file both differ in case from what the descriptor says, so the fix has to
        // replace the whole path, not just the last part.
        Files otherCase = cleanMod();
        otherCase.remove("scripts/main.lua");
        otherCase.insert("Scripts/Main.lua", "x");
        QTest::newRow("letter case") << otherCase << "0 modDesc.xml:10 scripts/main.lua→Scripts/Main.lua";
        // 13 lies outside the supported range, and the fix expected is 20, not the clean
        // descriptor's 23.
        Files version = cleanMod();
        version["modDesc.xml"] = QByteArray(descriptor).replace("\"23\"", "\"13\"");
        QTest::newRow("descVersion") << version << "0 modDesc.xml:2 13→20";
        // The leading 1 is the kind that creates a file. It names the file to be made instead of a
        // place in the descriptor, so its line is 0 and there is no old text before the arrow.
        Files german = cleanMod();
        german.remove("l10n/texts_de.xml");
        QTest::newRow("German texts") << german << "1 l10n/texts_de.xml:0 →<l10n>";
    }

    void givesTheOneFixThereIs()
    {
        QFETCH(Files, files);
        QFETCH(QString, fix);

        const DataFolderCopy data;
        const SettingsStore settings(data.data().settingsFile());
        const ModCheck::Context context{settings, data.data(), DescriptorCheck::knownNames(settings, data.data())};
        QTemporaryDir root;
        writeModFolder(root.filePath("FS15_Test"), files);
        const ModCheck::ModReport report = ModCheck::checkMod(root.filePath("FS15_Test"), context);
        // Exactly one finding is required before first() is used below; a failed check leaves the
        // function at once. The same holds for the next check, which makes sure that there is a
        // fix to dereference.
        QCOMPARE(report.findings.size(), 1);
        QVERIFY(report.findings.first().fix);
        const ModCheck::Fix& found = *report.findings.first().fix;
        // For a file to be created the new text is its whole content. Only its second line, after
        // the XML declaration, is compared, which keeps the expected text short.
        const QString to = found.kind == ModCheck::Fix::Kind::CreateFile ? found.to.section(u'\n', 1, 1) : found.to;
        // The kind is compared as a number, so the order of the enum's values matters to the
        // table. The last two texts go in by one call, so a percent sign followed by a digit in
        // the old text isn't taken for a place to fill.
        QCOMPARE(
            QStringLiteral("%1 %2:%3 %4→%5").arg(int(found.kind)).arg(found.file).arg(found.line).arg(found.from, to),
            fix);
    }

    // Every published sample, the descriptor of a minimal mod folder with the files it names, gives
    // the findings the checked-in table lists for it, and no other.
    void publishedSamplesGiveTheirListedFindings_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("sample");
        const QList<SampleExpectation> samples = sampleExpectations();
        // The names are collected in the table's order and compared with the directory's listing,
        // which QDir sorts by name. The table must keep its samples in that same order.
        QStringList listed;
        for (const SampleExpectation& sample : samples) {
            QTest::newRow(qPrintable(sample.sample)) << sample.files << sample.findings << sample.sample;
            listed << sample.sample;
        }
        // A sample added later gets its row in the table too.
        QCOMPARE(listed, QDir(QStringLiteral(FURROWQUILL_TEST_DATA "/samples")).entryList({"*.xml"}, QDir::Files));
    }

    void publishedSamplesGiveTheirListedFindings()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QFETCH(QString, sample);

        // The sample is read unchanged and becomes the mod's modDesc.xml, so the lines and columns
        // in the table are those of the published file.
        QFile descriptorFile(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + sample);
        QVERIFY(descriptorFile.open(QIODevice::ReadOnly));
        Files mod{{"modDesc.xml", descriptorFile.readAll()}};
        for (const QString& name : files)
            mod.insert(name, madeFile(name));
        const DataFolderCopy data;
        const SettingsStore settings(data.data().settingsFile());
        const ModCheck::Context context{settings, data.data(), DescriptorCheck::knownNames(settings, data.data())};
        QTemporaryDir root;
        // All samples share one valid mod name, so no finding about the name mixes with those of
        // the descriptor.
        writeModFolder(root.filePath("FS15_Sample"), mod);
        QStringList found;
        // The loop runs over a data member of the returned report, which keeps the temporary
        // report alive until the loop ends. A member function returning a reference would not do
        // that in C++ before C++23.
        for (const ModCheck::Finding& finding : ModCheck::checkMod(root.filePath("FS15_Sample"), context).findings)
            found << QStringLiteral("%1:%2:%3 %4 %5")
                         .arg(finding.file)
                         .arg(finding.line)
                         .arg(finding.column)
                         .arg(DescriptorCheck::severityName(finding.severity), finding.id);
        QCOMPARE(found, expected);
    }

    // A folder of mods checked together: each mod's report in the mods' order, whichever thread
    // checked it, the progress told once a mod in that order, and a stop keeping the mods before it.
    void checksAFolderInItsOrder()
    {
        const DataFolderCopy data;
        const SettingsStore settings(data.data().settingsFile());
        const ModCheck::Context context{settings, data.data(), DescriptorCheck::knownNames(settings, data.data())};
        QTemporaryDir root;
        QStringList mods;
        QStringList expected;
        // The mods are named from FS15_Moda to FS15_Modl. Those at 0, 3, 6 and 9 get an extra file
        // whose name holds the index, so a report in the wrong place shows up.
        for (int i = 0; i < 12; ++i) {
            // Each mod of its own title, and every third with a file nothing names, so that the
            // reports differ.
            const QString name = QStringLiteral("FS15_Mod%1").arg(QChar(u'a' + i));
            Files files = cleanMod();
            // The searched text occurs in the title and in the description, so both change; the
            // German texts stay the same in all the mods.
            files["modDesc.xml"] = QByteArray(descriptor).replace("<en>Test</en>", "<en>" + name.toUtf8() + "</en>");
            if (i % 3 == 0)
                files.insert(QStringLiteral("notes%1.dat").arg(i), "x");
            mods << root.filePath(name + ".zip");
            writeModArchive(mods.last(), files);
            expected << (i % 3 == 0 ? QStringLiteral("notes%1.dat:0 file-unreferenced").arg(i) : QString());
        }
        QList<qsizetype> told;
        // The callback gets the number of mods done so far, and its return value says whether to
        // go on.
        const QList<ModCheck::ModReport> all = ModsFolder::checkAll(mods, context, [&](qsizetype checked) {
            told << checked;
            return true;
        });
        QStringList found;
        // The file name from the report's path is joined with its findings, so the comparison
        // shows both that the order is right and that each report belongs to its mod.
        for (const ModCheck::ModReport& report : all)
            found << QFileInfo(report.path).fileName() + u' ' + placesOf(report).join(u',');
        QStringList wanted;
        for (qsizetype i = 0; i < mods.size(); ++i)
            wanted << QFileInfo(mods.at(i)).fileName() + u' ' + expected.at(i);
        QCOMPARE(found, wanted);
        QCOMPARE(told, (QList<qsizetype>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

        // The callback returns true for 1, 2 and 3 and false for 4. The fourth mod was already
        // done when it was told, so four reports remain and the last is that of index 3.
        const QList<ModCheck::ModReport> stopped =
            ModsFolder::checkAll(mods, context, [](qsizetype checked) { return checked < 4; });
        QCOMPARE(stopped.size(), 4);
        QCOMPARE(stopped.last().path, mods.at(3));
    }

    // Copies: the same title and author in two archives, or two versions of one mod by their names.
    void findsTheSameModTwice()
    {
        const DataFolderCopy data;
        const SettingsStore settings(data.data().settingsFile());
        const ModCheck::Context context{settings, data.data(), DescriptorCheck::knownNames(settings, data.data())};
        QTemporaryDir root;
        QList<ModCheck::ModReport> mods;
        // The first two archives share the unchanged descriptor and so match by title and author.
        // The other two get different titles and can match only by name, once "_v2" is taken off.
        for (const char* name : {"FS15_Test", "FS15_Copy", "FS15_Other", "FS15_Other_v2"}) {
            Files files = cleanMod();
            if (QByteArray(name).startsWith("FS15_Other"))
                files["modDesc.xml"] =
                    QByteArray(descriptor).replace("<en>Test</en>", QByteArray("<en>") + name + "</en>");
            writeModArchive(root.filePath(QString::fromLatin1(name) + ".zip"), files);
            mods << ModCheck::checkMod(root.filePath(QString::fromLatin1(name) + ".zip"), context);
        }
        // The findings are added to the reports in the list itself. In each pair only the later
        // mod gets one, and the earlier stays without.
        ModCheck::findDuplicates(mods);
        QStringList ids;
        for (const ModCheck::ModReport& mod : mods)
            ids << placesOf(mod).join(u',');
        QCOMPARE(ids, (QStringList{"", ":0 mod-duplicate", "", ":0 mod-duplicate"}));
    }

    // Which earlier mod a copy names, and how: the first one that has its title and author or its
    // name's base, said by the title where that one has it.
    void namesTheFirstEarlierCopy_data()
    {
        QTest::addColumn<QStringList>("mods"); // "name|title|author" each
        // One entry a mod: empty where it is no copy, otherwise the earlier mod's name, a colon,
        // and what the two have in common.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same title and author")
            << QStringList{"FS15_A|Feeder|Hans", "FS15_B|Feeder|Hans"} << QStringList{"", "FS15_A: Feeder, Hans"};
        QTest::newRow("same title by another author")
            << QStringList{"FS15_A|Feeder|Hans", "FS15_B|Feeder|Otto"} << QStringList{"", ""};
        QTest::newRow("no title is no copy") << QStringList{"FS15_A||Hans", "FS15_B||Hans"} << QStringList{"", ""};
        // "_v1", " (2)" and "_1_2" all come off and leave FS15_A. Titles and authors play no part
        // in this match, and the third mod names the first, not the second.
        QTest::newRow("versions by their names")
            << QStringList{"FS15_A_v1|One|Hans", "FS15_A (2)|Two|Hans", "FS15_A_1_2|Three|Otto"}
            << QStringList{"", "FS15_A_v1: FS15_A_v1", "FS15_A_v1: FS15_A_v1"};
        // FS15_Y_v2 matches FS15_X by title and FS15_Y by name, and FS15_X comes earlier.
        // FS15_X_v3 has the title of FS15_Y but the name of FS15_X, so FS15_X wins again, this
        // time with its name as the reason.
        QTest::newRow("the earlier of a title and a name")
            << QStringList{"FS15_X|One|Hans", "FS15_Y|Two|Hans", "FS15_Y_v2|One|Hans", "FS15_X_v3|Two|Hans"}
            << QStringList{"", "", "FS15_X: One, Hans", "FS15_X: FS15_X"};
        QTest::newRow("the first of three copies")
            << QStringList{"FS15_A|T|H", "FS15_B|T|H", "FS15_C|T|H"} << QStringList{"", "FS15_A: T, H", "FS15_A: T, H"};
        // Without their version parts nothing is left of "12" and "v3". Two empty bases must not
        // count as equal, or unrelated mods would be called copies.
        QTest::newRow("a name that is all version has no base")
            << QStringList{"12|One|Hans", "v3|Two|Hans"} << QStringList{"", ""};
    }

    void namesTheFirstEarlierCopy()
    {
        QFETCH(QStringList, mods);
        QFETCH(QStringList, expected);
        // The reports are filled by hand with only name, path, title and author, so the comparison
        // is tested without any mod on disk.
        QList<ModCheck::ModReport> reports;
        for (const QString& mod : mods) {
            // Empty parts are kept by the split, so "FS15_A||Hans" still gives three parts, the
            // title being empty.
            const QStringList parts = mod.split(u'|');
            ModCheck::ModReport report;
            report.name = parts.at(0);
            report.path = parts.at(0);
            report.title = parts.at(1);
            report.author = parts.at(2);
            reports << report;
        }
        ModCheck::findDuplicates(reports);
        QStringList found;
        for (const ModCheck::ModReport& report : reports) {
            QStringList messages;
            for (const ModCheck::Finding& finding : report.findings) {
                QCOMPARE(finding.id, QStringLiteral("mod-duplicate"));
                messages << finding.english;
            }
            // Several findings on one mod would be joined here and no longer match, so this also
            // checks that a mod names at most one earlier copy.
            found << messages.join(u';');
        }
        QStringList wanted;
        for (const QString& line : expected) {
            // Splits at the first colon and space: "FS15_A: Feeder, Hans" gives the name "FS15_A"
            // and the reason "Feeder, Hans". An empty line has no colon, and the position isn't
            // used for it.
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            wanted << (line.isEmpty() ? QString()
                                      : QStringLiteral("The mod is the same as \"%1\" (%2).")
                                            .arg(line.left(colon), line.mid(colon + 2)));
        }
        QCOMPARE(found, wanted);
    }

    // A mods folder's mods, each once however it is reached: through a link to an archive, a link
    // to a folder, or a path given again; archives of the same name in other folders are others.
    void findsEachModOnce()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath("mods/older"));
        QVERIFY(dir.mkpath("mods/FS15_Folder"));
        for (const char* archive : {"mods/FS15_A.zip", "mods/FS15_B.zip", "mods/older/FS15_A.zip"}) {
            // The archives stay empty, as does the descriptor below: finding mods goes by the
            // names of files and not by their content.
            QFile file(dir.filePath(archive));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile descriptorFile(dir.filePath("mods/FS15_Folder/modDesc.xml"));
        QVERIFY(descriptorFile.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(dir.filePath("mods/FS15_A.zip"), dir.filePath("mods/FS15_LinkToA.zip")));
        QVERIFY(QFile::link(dir.filePath("mods/FS15_B.zip"), dir.filePath("mods/older/FS15_LinkToB.zip")));
        // This link leads from a subfolder back to the folder above it, so a walk that follows
        // links without remembering where it has been would never end.
        QVERIFY(QFile::link(dir.filePath("mods"), dir.filePath("mods/older/again")));
        const QString mods = dir.filePath("mods");
        // The second and third path lie inside the first. The descriptor's path stands for the
        // folder around it, which the walk finds as well, so neither adds a mod.
        const ModsFolder::Found found =
            ModsFolder::findMods({mods, mods + "/FS15_B.zip", mods + "/FS15_Folder/modDesc.xml"});
        QStringList relative;
        for (const QString& mod : found.mods)
            relative << dir.relativeFilePath(mod);
        // No link appears in the result, only the archives they lead to. The archive in "older"
        // stays although it has the name of another, because it is a different file.
        QCOMPARE(relative,
                 (QStringList{"mods/FS15_A.zip", "mods/FS15_B.zip", "mods/FS15_Folder", "mods/older/FS15_A.zip"}));
        QVERIFY(found.unusable.isEmpty());

        // Walked through the link first, the folder's archives are known by where they are.
        const QStringList throughTheLink = ModsFolder::findMods({mods + "/older/again", mods + "/FS15_B.zip"}).mods;
        // The second path given reaches an archive already found through the link, so the count
        // stays at four. The path kept is the one by which the archive was reached first.
        QCOMPARE(throughTheLink.size(), 4);
        QCOMPARE(throughTheLink.at(1), mods + "/older/again/FS15_B.zip");
    }
};

// This main function creates an application object without a GUI, so the test runs without a
// display.
QTEST_GUILESS_MAIN(TestModCheck)
#include "tst_modcheck.moc"
