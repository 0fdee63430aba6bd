/*
 * Runs DescriptorCheck on descriptors written into temporary mod folders and compares the findings
 * with expected ids. Program fills a workspace from the shipped data folder, opens the written
 * file and hands fields, document and names to the check. The rule rows are byte replacements in
 * one good descriptor, so a row's findings come from its own changes, files, folder name or form
 * edit. Files have to be on disk before check() runs, since some rules look for them. A last table
 * runs the published samples and compares errors alone.
 */
#include "base/Error.h"
#include "engine/DataFolder.h"
#include "engine/DescriptorCheck.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <functional>

using DescriptorCheck::Finding;

namespace {

// Built before main() runs, as are the other constants at this level, so before QtTest creates its
// application object.
const DataFolder shippedData = shippedDataFolder();

// An empty name gives the samples folder itself, which the listing of all samples uses.
QString sample(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + name;
}

void writeFile(const QString& path, const QByteArray& content)
{
    // Rows name files in subfolders, such as vehicles/item.xml. If the folder cannot be made, the
    // open below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // qFatal ends the whole run. QVERIFY would merely return from this helper, and the test would
    // go on without its file. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    // Opened without the Text flag, so line ends stay as they are on disk and byte replacements
    // see the real content.
    return file.readAll();
}

// The program after start and New on the shipped data folder, which opens descriptors as Open does
// and checks the form as the Check command does.
struct Program {
    // The lists are filled before New, in the order of the program's start. Without a following
    // open() this is the form of a new descriptor.
    Program() : settings(shippedData.settingsFile())
    {
        DocumentCommands::fillAtStart(workspace, settings, shippedData);
        DocumentCommands::newDescriptor(workspace, settings, shippedData);
    }

    void open(const QString& path)
    {
        // Only Error is caught. Another exception type still reaches QtTest and fails the test.
        try {
            DocumentCommands::openDescriptor(workspace, settings, shippedData, path);
        } catch (const Error&) {
            // The check looks at whatever the form holds, as after a failed Open in the window.
        }
    }

    QList<Finding> check() const
    {
        // The known names are built from the settings and the data folder at each call, not from
        // the form's lists, which an opened descriptor may have extended.
        return DescriptorCheck::check(workspace.fields, workspace.document, workspace.currentFileName,
                                      DescriptorCheck::knownNames(settings, shippedData), &workspace.opened,
                                      &workspace.texts);
    }

    SettingsStore settings;
    Workspace workspace;
};

// Order and repeats are kept, so a comparison with a plain list also pins the order of the
// findings and how many there are of one id.
QStringList idsOf(const QList<Finding>& findings)
{
    QStringList ids;
    for (const Finding& finding : findings)
        ids << finding.id();
    return ids;
}

// Like idsOf, but findings of another severity are dropped.
QStringList errorIdsOf(const QList<Finding>& findings)
{
    QStringList ids;
    for (const Finding& finding : findings) {
        if (finding.severity() == DescriptorCheck::Severity::Error)
            ids << finding.id();
    }
    return ids;
}

// A descriptor that meets every rule, in a mod folder with the files it names.
const QString goodMod = QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod");
// Has to follow goodMod: constants of one source file are built from top to bottom, and above it
// this would use a path not yet built. A missing file ends the run before the first test.
const QByteArray goodDescriptor = fileBytes(goodMod + "/modDesc.xml");
// The icon and the store item XML. The brand image is named below $data, so it belongs to the game
// and needs no file here.
const QStringList goodFiles = {"store.png", "vehicles/item.xml"};

// One change of the good descriptor: `from` is replaced by `to`.
struct Change {
    // Has to occur in the text at the moment the change is applied; rules() fails the row
    // otherwise. All occurrences are replaced.
    QByteArray from;
    QByteArray to;
};

} // namespace

// Lets the type travel through a test column and QFETCH. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Change>)

// What a row does to the form after Open (or after New, for a descriptor without file), as a user
// would in the window before checking.
using FormEdit = std::function<void(DescriptorFields&)>;
// An empty function is a valid value and means that the row edits nothing.
Q_DECLARE_METATYPE(FormEdit)

class TstDescriptorcheck : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this first and runs no test function if it fails, so a missing data folder
    // shows up once and not as a failure of row after row.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(shippedData.settingsFile()).isFile(), "the build copies Data/ beside the tests");
    }

    // Each rule's id is its own, both its messages say something, and its source is written down.
    void everyRuleHasItsOwnIdMessagesAndASource()
    {
        // The document lies outside the test data, two folders up. fileBytes ends the run if it is
        // not there.
        const QString sources = QString::fromUtf8(fileBytes(FURROWQUILL_TEST_DATA "/../../docs/data-sources.md"));
        QSet<QString> ids;
        for (const DescriptorCheck::Rule& rule : DescriptorCheck::rules()) {
            const QString id = QString::fromLatin1(rule.id);
            QVERIFY2(!ids.contains(id), qPrintable(id + " is used twice"));
            ids.insert(id);
            QVERIFY2(QString::fromLatin1(rule.path).startsWith("/modDesc"), rule.id);
            QVERIFY2(qstrlen(rule.german) > 0 && qstrlen(rule.english) > 0, rule.id);
            // Either both messages have a place for the value or neither has, so no language
            // leaves out what the other one tells.
            QCOMPARE(QString::fromUtf8(rule.german).contains("%1"), QString::fromUtf8(rule.english).contains("%1"));
            // The backquotes make the id match as a whole, not as part of a longer one.
            QVERIFY2(sources.contains(u'`' + id + u'`'), qPrintable(id + " has no source"));
        }
    }

    // A small descriptor per rule, in a mod folder with the files it names, perhaps changed in the
    // form after Open, and the findings it must give: exactly these ids, in the order of the rules.
    void rules_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<FormEdit>("edit");
        QTest::addColumn<QStringList>("expected");

        const QString good = QStringLiteral("FS15_goodMod");
        // Files default to the complete set and an empty folder means FS15_goodMod, so a row names
        // just what differs from the good mod.
        auto row = [&](const char* name, const QList<Change>& changes, const QStringList& expected,
                       const QStringList& files = goodFiles, const QString& folder = {}, const FormEdit& edit = {}) {
            // The values have to follow the order of the addColumn calls, which is not the order
            // of the lambda's parameters.
            QTest::newRow(name) << true << changes << files << (folder.isEmpty() ? good : folder) << edit << expected;
        };
        // A new form, never saved: no file, no folder.
        auto newFormRow = [&](const char* name, const FormEdit& edit, const QStringList& expected) {
            QTest::newRow(name) << false << QList<Change>() << QStringList() << QString() << edit << expected;
        };

        row("meets every rule", {}, {});
        // The end tag no longer matches, so Open fails and the form stays new. The empty shop
        // gives one finding, store-item-empty, with no store-xml-empty or category-empty beside
        // it.
        row("not well-formed: a new form", {{"</modDesc>", "</modDes>"}},
            {"author-empty", "version-empty", "title-de-empty", "title-en-empty", "description-de-empty",
             "description-en-empty", "icon-empty", "store-item-empty"});
        // Both tags change together, since changing one alone would make the text not well-formed
        // and lead to the result of the row above.
        row("other document element", {{"<modDesc ", "<modDescription "}, {"</modDesc>", "</modDescription>"}},
            {"document-element"});
        row("no descVersion", {{R"(<modDesc descVersion="23">)", "<modDesc>"}}, {"desc-version-missing"});
        // The quotes belong to the pattern, so it matches an attribute value and not the digits 23
        // elsewhere.
        row("descVersion of LS13", {{R"("23")", R"("13")"}}, {"desc-version-unsupported"});
        row("descVersion of LS17", {{R"("23")", R"("26")"}}, {"desc-version-unsupported"});
        row("descVersion not a number", {{R"("23")", R"("2x")"}}, {"desc-version-unsupported"});
        // 20 and 25 are the ends of the accepted range, as this row and the next show; 26 above is
        // the first value beyond it.
        row("lowest and highest descVersion are taken", {{R"("23")", R"("20")"}}, {});
        row("highest descVersion", {{R"("23")", R"("25")"}}, {});
        // Two blanks count as no author, so a test for an empty string would not be enough.
        row("author of blanks only", {{"<author>A</author>", "<author>  </author>"}}, {"author-empty"});
        row("no version", {{"<version>1.0</version>", "<version/>"}}, {"version-empty"});
        row("no German title", {{"<de>Titel</de>", "<de/>"}}, {"title-de-empty"});
        row("no English title", {{"<en>Title</en>", "<en/>"}}, {"title-en-empty"});
        row("no German description", {{"<de>Beschreibung</de>", "<de></de>"}}, {"description-de-empty"});
        row("no English description", {{"<en>Description</en>", "<en></en>"}}, {"description-en-empty"});
        row("no icon", {{"<iconFilename>store.png</iconFilename>", "<iconFilename/>"}}, {"icon-empty"});
        // The descriptor stays as it is; the row leaves store.png out of the folder instead.
        row("icon missing", {}, {"icon-missing"}, {"vehicles/item.xml"});
        // Where the file system ignores letter case, a plain existence test would find this file.
        // The finding therefore needs the name as it stands on disk.
        row("icon only in other letter case", {}, {"icon-case"}, {"Store.PNG", "vehicles/item.xml"});
        row("a .png icon met by its .dds", {}, {}, {"store.dds", "vehicles/item.xml"});
        // The letter case of the folders on the way counts as well: the file's own name is right,
        // but icons meets Icons.
        row("a folder of the icon in other letter case",
            {{"<iconFilename>store.png</iconFilename>", "<iconFilename>icons/store.png</iconFilename>"}}, {"icon-case"},
            {"Icons/store.png", "vehicles/item.xml"});
        // Open ticks the shop for a file with a store item, here one without content.
        row("empty store item", {{"<storeItem>", "<storeItem/><storeItemOld>"}, {"</storeItem>", "</storeItemOld>"}},
            {"store-item-empty"});
        row("no store item XML", {{"<xmlFilename>vehicles/item.xml</xmlFilename>", "<xmlFilename/>"}},
            {"store-xml-empty"});
        row("store item XML missing", {}, {"store-xml-missing"}, {"store.png"});
        row("store item XML in other letter case", {}, {"store-xml-case"}, {"store.png", "vehicles/Item.xml"});
        // A name below $data is compared with the game's known brand images, not looked for on
        // disk.
        row("a brand image the game lacks", {{"brand_kuhn.png", "brand_unknownMaker.png"}}, {"brand-image-unknown"});
        // Letter case is ignored for the game's images, while the mod's own image two rows further
        // down from the missing one gives brand-image-case.
        row("the game's brand image in other letter case",
            {{"$data/vehicles/store/brand_kuhn.png", "$data/vehicles/store/BRAND_KUHN.png"}}, {});
        row("a downloadable pack's brand image is not looked for",
            {{"$data/vehicles/store/brand_kuhn.png", "$pdlcdir$goldPack/zetor/brand_zetor.png"}}, {});
        // Without a leading $ the name is a file of the mod, and the default files do not hold it.
        row("the mod's own brand image missing", {{"$data/vehicles/store/brand_kuhn.png", "brand_own.png"}},
            {"brand-image-missing"});
        row("the mod's own brand image in other letter case",
            {{"$data/vehicles/store/brand_kuhn.png", "brand_own.png"}}, {"brand-image-case"},
            goodFiles + QStringList{"Brand_Own.png"});
        // The range ends at 359: 360 is refused here, and the row for the highest rotation takes
        // 359.
        row("rotation of a full turn", {{"<rotation>0</rotation>", "<rotation>360</rotation>"}}, {"rotation-invalid"});
        row("rotation as a word", {{"<rotation>0</rotation>", "<rotation>ninety</rotation>"}}, {"rotation-invalid"});
        row("highest rotation", {{"<rotation>0</rotation>", "<rotation>359</rotation>"}}, {});
        row("price with a decimal comma", {{"<price>1000</price>", "<price>12,50</price>"}}, {"price-invalid"});
        // All characters are digits, so the size alone breaks the rule. The number would fit into
        // 64 bits, so the limit has to lie below that.
        row("price beyond any whole number the game holds", {{"<price>1000</price>", "<price>99999999999</price>"}},
            {"price-invalid"});
        // Leading zeros do not count: 0001000 is read as 1000.
        row("price with leading zeros", {{"<price>1000</price>", "<price>0001000</price>"}}, {});
        row("negative daily upkeep", {{"<dailyUpkeep>10</dailyUpkeep>", "<dailyUpkeep>-10</dailyUpkeep>"}},
            {"daily-upkeep-invalid"});
        row("no category", {{"<category>feeding</category>", "<category/>"}}, {"category-empty"});
        row("a category of a mod", {{"<category>feeding</category>", "<category>upk_examples</category>"}},
            {"category-unknown"});
        // Categories are compared with their letter case, fill types without it, as the row with
        // SILAGE shows.
        row("a category in other letter case", {{"<category>feeding</category>", "<category>Feeding</category>"}},
            {"category-unknown"});
        // The list is split at blanks and its names are looked up one by one: silage is known and
        // oat is not, which gives one finding.
        row("a fill type of a mod", {{"silage grass", "silage oat"}}, {"fill-type-unknown"});
        row("a fill type in other letter case is the game's", {{"silage grass", "SILAGE"}}, {});
        // The languages: every text in every language the mod uses, each once, translated.
        row("a language twice in the title", {{"<en>Title</en>", "<en>Title</en><en>Title</en>"}},
            {"language-duplicate"});
        // The added text has both en and de, so no language is missing and the repeated de is the
        // one finding.
        row("a language twice in an l10n text",
            {{"</storeItems>", "</storeItems><l10n><text name=\"k\"><en>a</en><de>b</de><de>c</de></text></l10n>"}},
            {"language-duplicate"});
        // The description and the store item's name both lack fr, yet the expected list holds a
        // single finding.
        row("a language some texts lack", {{"<en>Title</en>", "<en>Title</en><fr>Titre</fr>"}},
            {"language-incomplete"});
        row("a language every text has",
            {{"<en>Title</en>", "<en>Title</en><fr>Titre</fr>"},
             {"<en>Description</en>", "<en>Description</en><fr>Description</fr>"},
             {"<en>Name</en>", "<en>Name</en><fr>Nom</fr>"}},
            {});
        // The text is complete in itself, but the mod uses de elsewhere, so de is missing here.
        row("an l10n text without German",
            {{"</storeItems>", "</storeItems><l10n><text name=\"k\"><en>a</en></text></l10n>"}},
            {"language-incomplete"});
        // Five equal words in both languages. The limit lies between three and four, as the next
        // two rows show.
        row("a description of more words left in English",
            {{"<de>Beschreibung</de>", "<de>Feeds the cows for you</de>"},
             {"<en>Description</en>", "<en>Feeds the cows for you</en>"}},
            {"text-untranslated"});
        row("three words may be the same in every language",
            {{"<de>Beschreibung</de>", "<de>Feeds the cows</de>"}, {"<en>Description</en>", "<en>Feeds the cows</en>"}},
            {});
        // Split at tabs, line breaks and runs of blanks this is Feeds, the, cows, for: four words.
        // Split at blanks alone it would be two and give no finding.
        row("four words parted by tabs and line breaks",
            {{"<de>Beschreibung</de>", "<de> Feeds\tthe\r\ncows  for\n</de>"},
             {"<en>Description</en>", "<en> Feeds\tthe\r\ncows  for\n</en>"}},
            {"text-untranslated"});
        // Looks like five words but counts as one. QString::simplified() takes the no-break space
        // for white space, so counting with it would give a finding here.
        row("words parted by no-break spaces are one",
            {{"<de>Beschreibung</de>", "<de>Feeds\u00a0the\u00a0cows\u00a0for\u00a0you</de>"},
             {"<en>Description</en>", "<en>Feeds\u00a0the\u00a0cows\u00a0for\u00a0you</en>"}},
            {});
        // Five equal words, enough for a finding in a description, give none in a title.
        row("a title is often a proper name",
            {{"<de>Titel</de>", "<de>The Big Green Feeder Mod</de>"},
             {"<en>Title</en>", "<en>The Big Green Feeder Mod</en>"}},
            {});
        row("an l10n text left in English",
            {{"</storeItems>",
              "</storeItems><l10n><text name=\"k\"><en>Open the gate please now</en><de>Open the gate please now</de>"
              "</text></l10n>"}},
            {"text-untranslated"});
        row("a function of a mod", {{"$l10n_function_feederBale", "$l10n_function_ownKey"}}, {"l10n-key-unknown"});
        // The l10n text is named without the $l10n_ that the reference carries. It has en and de
        // with different content, so the language rules stay quiet.
        row("a function the mod's l10n defines",
            {{"$l10n_function_feederBale", "$l10n_function_ownKey"},
             {"</storeItems>", "</storeItems><l10n><text name=\"function_ownKey\"><en>a</en><de>b</de></text></l10n>"}},
            {});
        // The key rule covers the store item's name as well as its functions. ownName is defined
        // neither by the game nor by the mod.
        row("a store item name of an l10n text the mod lacks",
            {{"<name><de>Name</de><en>Name</en></name>", "<name>$l10n_ownName</name>"}}, {"l10n-key-unknown"});
        // The prefix texts/l10n stands for texts/l10n_en.xml and texts/l10n_de.xml. Neither is
        // among the default files, and the English one is reported first.
        row("prefix files missing", {{"</storeItems>", "</storeItems><l10n filenamePrefix=\"texts/l10n\"/>"}},
            {"l10n-en-missing", "l10n-de-missing"});
        row("the German prefix file missing", {{"</storeItems>", "</storeItems><l10n filenamePrefix=\"texts/l10n\"/>"}},
            {"l10n-de-missing"}, goodFiles + QStringList{"texts/l10n_en.xml"});
        // What the form shows otherwise than the file has it, and what Save writes back as it was.
        row("a title in parts", {{"<de>Titel</de>", "<de>Ti<!-- note --><![CDATA[tel]]></de>"}}, {"read-in-parts"});
        row("markup where the author belongs, no empty author",
            {{"<author>A</author>", "<author><first>A</first></author>"}}, {"kept-as-read"});
        // The same two steps as for the empty store item, but the new element has an attribute.
        // That turns store-item-empty into store-item-kept.
        row("a store item given by attributes, no shop rules",
            {{"<storeItem>", R"(<storeItem xmlFilename="vehicles/item.xml"/><storeItemOld>)"},
             {"</storeItem>", "</storeItemOld>"}},
            {"store-item-kept"});
        row("mod folder starting with a digit", {}, {"mod-folder-name"}, goodFiles, "1050");
        row("mod folder with a blank", {}, {"mod-folder-name"}, goodFiles, "My Mod");
        // The findings come from three places: two changes, a missing store.png and the folder
        // name. icon-missing stands between the two empty values because the order is that of the
        // rules, not of the causes.
        row("several findings in the order of the rules",
            {{"<author>A</author>", "<author/>"}, {"<category>feeding</category>", "<category/>"}},
            {"author-empty", "icon-missing", "category-empty", "mod-folder-name"}, {"vehicles/item.xml"}, "1050");
        // Save writes no store item while the shop is off, so nothing of the shop is checked then.
        const FormEdit breakShop = [](DescriptorFields& fields) {
            fields.price.setText("12,50");
            fields.category.setText(QString());
        };
        // The missing item.xml comes from the file list, the other two findings from the edit. The
        // file's own price and category are good, so the check has to read the form.
        row("shop rules on a form changed after Open", {}, {"store-xml-missing", "price-invalid", "category-empty"},
            {"store.png"}, {}, breakShop);
        // The same faults as in the row above, with the shop off as the one difference. breakShop
        // is captured by value because the table calls this function after rules_data() has
        // returned.
        row("no shop rule while the shop is off", {}, {}, {"store.png"}, {}, [breakShop](DescriptorFields& fields) {
            breakShop(fields);
            fields.shopEnabled.setChecked(false);
        });
        // A new descriptor has no folder yet: its files and the folder's name are not looked at.
        newFormRow(
            "a descriptor without file is checked without its folder",
            [](DescriptorFields& fields) {
                fields.author.setText("A");
                fields.version.setText("1.0");
                // German and English get the same text, but one word is too short to count as
                // untranslated.
                for (EditField* text : {&fields.titleDe, &fields.titleEn, &fields.descriptionDe, &fields.descriptionEn})
                    text->setText("T");
                // None of these three files exists anywhere. With a folder to look in they would
                // give icon-missing, store-xml-missing and brand-image-missing.
                fields.iconFilename.setText("nowhere.png");
                fields.xmlFilename.setText("nowhere.xml");
                fields.brandImage.setText("brand_nowhere.png");
                // Has to be a category of the game, because that rule needs no folder and applies
                // to a new form too.
                fields.category.setText("tractors");
            },
            {});
    }

    void rules()
    {
        QFETCH(bool, fromFile);
        QFETCH(QList<Change>, changes);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(FormEdit, edit);
        QFETCH(QStringList, expected);

        // A fresh program for each row, since an opened descriptor adds names to the form's lists.
        Program program;
        QTemporaryDir root;
        if (fromFile) {
            const QString mod = root.filePath(folder);
            QByteArray descriptor = goodDescriptor;
            for (const Change& change : changes) {
                // Without this a pattern that no longer occurs would leave the descriptor good,
                // and a row that expects no findings would pass without testing anything.
                QVERIFY2(descriptor.contains(change.from), change.from.constData());
                descriptor.replace(change.from, change.to);
            }
            writeFile(mod + "/modDesc.xml", descriptor);
            // One byte is enough, as the rules tested here ask for a file's presence and the
            // spelling of its name.
            for (const QString& file : files)
                writeFile(mod + u'/' + file, "x");
            program.open(mod + "/modDesc.xml");
        }
        // Edits come after Open, which would overwrite them. Calling an empty std::function would
        // throw.
        if (edit)
            edit(program.workspace.fields);
        QCOMPARE(idsOf(program.check()), expected);
    }

    // A finding names the value that breaks the rule in both languages.
    void messagesNameTheValue()
    {
        QTemporaryDir root;
        QByteArray descriptor = goodDescriptor;
        descriptor.replace("<price>1000</price>", "<price>12,50</price>");
        writeFile(root.filePath("FS15_mod/modDesc.xml"), descriptor);
        for (const QString& file : goodFiles)
            writeFile(root.filePath("FS15_mod/" + file), "x");
        Program program;
        program.open(root.filePath("FS15_mod/modDesc.xml"));
        const QList<Finding> findings = program.check();
        // Stops the test before first() is called on an empty list.
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().message(Language::German), QString("Der Preis „12,50“ ist keine ganze Zahl ab 0."));
        QCOMPARE(findings.first().message(Language::English),
                 QString("The price \"12,50\" is not a whole number of 0 or more."));
        QCOMPARE(findings.first().path(), QString("/modDesc/storeItems/storeItem/price"));
        // Besides the path in the descriptor, the rule holds the form field as a member pointer.
        QVERIFY(findings.first().rule->field == FieldTable::Member(&DescriptorFields::price));
    }

    // The value is file content: a message quotes at most 80 characters of it, control characters
    // by their code point.
    void messagesQuoteALongValueInPart()
    {
        QTemporaryDir root;
        QByteArray descriptor = goodDescriptor;
        // The value has 101 characters: a tab, written as a character reference, and 100 digits.
        // The tab already makes it no number.
        descriptor.replace("<price>1000</price>", "<price>&#9;" + QByteArray(100, '1') + "</price>");
        writeFile(root.filePath("FS15_mod/modDesc.xml"), descriptor);
        for (const QString& file : goodFiles)
            writeFile(root.filePath("FS15_mod/" + file), "x");
        Program program;
        program.open(root.filePath("FS15_mod/modDesc.xml"));
        const QList<Finding> findings = program.check();
        QCOMPARE(findings.size(), 1);
        // The tab counts as one of the 80 quoted characters although it is shown as six, so 79
        // digits follow. The ellipsis stands for the remaining 21.
        QCOMPARE(findings.first().message(Language::English),
                 "The price \"U+0009" + QString(79, u'1') + "…\" is not a whole number of 0 or more.");
    }

    // The names an opened descriptor adds to the form's lists are still not the game's.
    void namesTheListsTookFromADescriptorAreNotTheGames()
    {
        QTemporaryDir root;
        QByteArray descriptor = goodDescriptor;
        descriptor.replace("$l10n_function_feederBale", "$l10n_function_ownKey");
        descriptor.replace("silage grass", "oat");
        writeFile(root.filePath("FS15_mod/modDesc.xml"), descriptor);
        for (const QString& file : goodFiles)
            writeFile(root.filePath("FS15_mod/" + file), "x");
        Program program;
        program.open(root.filePath("FS15_mod/modDesc.xml"));
        // Makes sure that Open did add the key to the list. Otherwise the next comparison would
        // pass without showing that the check ignores such additions.
        QVERIFY(program.workspace.fields.functions.items().contains("$l10n_function_ownKey"));
        // The extra parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(idsOf(program.check()), (QStringList{"fill-type-unknown", "l10n-key-unknown"}));
    }

    // The published descriptors give no error for what they do right: each is opened as the
    // modDesc.xml of a mod folder that holds the files it names. The errors that remain are the
    // samples' own (or the form's, where the reader stops early and Save would write the gaps).
    void samplesGiveNoFalseErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("errors");
        const QMap<QString, QStringList> ownErrors = {
            // A language given twice in a text.
            {"fs15-autocombine.xml", {"language-duplicate"}},
            {"fs15-bjornelux-map.xml", {"language-duplicate", "language-duplicate", "language-duplicate"}},
            {"fs17-gearboxaddon.xml", {"desc-version-unsupported", "language-duplicate"}},
            // Not well-formed: Open leaves a new form, and the check finds what a new form lacks.
            {"fs15-vojvodina-map-latin1bytes.xml", errorIdsOf(Program().check())},
            {"fs13-morerealisticdlcs.xml", errorIdsOf(Program().check())},
        };
        // The rows come from the folder, so a new sample is tested without a change here. If its
        // name starts with fs15- and it is not in the map, it has to give no error.
        for (const QString& name : QDir(sample("")).entryList({"*.xml"}, QDir::Files)) {
            // A name not in the map gives an empty list, which means that no errors are expected.
            QStringList errors = ownErrors.value(name);
            // Descriptors of the editions before and after LS15 carry their own descVersion.
            if (!name.startsWith("fs15-") && !ownErrors.contains(name))
                errors = {"desc-version-unsupported"};
            QTest::newRow(qPrintable(name)) << name << errors;
        }
    }

    void samplesGiveNoFalseErrors()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, errors);

        QTemporaryDir root;
        const QString mod = root.filePath("FS15_sampleMod");
        writeFile(mod + "/modDesc.xml", fileBytes(sample(file)));
        // This first program serves to learn from the form which files the sample names. The check
        // runs in a second one, opened when those files exist.
        Program opened;
        opened.open(mod + "/modDesc.xml");
        const DescriptorFields& fields = opened.workspace.fields;
        for (const QString& named : {fields.iconFilename.text(), fields.xmlFilename.text(), fields.brandImage.text()}) {
            // Names with a leading $ lie outside the mod. An empty name would make the folder
            // itself the file to write, and writeFile would end the run.
            if (!named.isEmpty() && !named.startsWith(u'$'))
                writeFile(mod + u'/' + named, "x");
        }
        // The samples come without their prefix files.
        if (const QString& prefix = opened.workspace.texts.prefix(); !prefix.isEmpty()) {
            // The two languages whose prefix files the rules ask for; a missing one would give an
            // error that is not the sample's own.
            for (const char* language : {"en", "de"})
                writeFile(mod + u'/' + prefix + u'_' + language + ".xml", "<l10n><texts/></l10n>");
        }

        Program program;
        program.open(mod + "/modDesc.xml");
        // Findings of other severities may remain in a sample; the table does not list them.
        QCOMPARE(errorIdsOf(program.check()), errors);
    }
};

QTEST_GUILESS_MAIN(TstDescriptorcheck)
#include "tst_descriptorcheck.moc"
