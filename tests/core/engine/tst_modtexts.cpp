// The mod's texts in every language through Open and Save: what is read from the descriptor and
// its prefix files, that a change of one text changes that text alone, that new languages and keys
// come back on the next Open, and that the keep question never takes them.

#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/SameTree.h"

#include <QFile>
#include <QtTest>

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty one. A comparison with
// expected text then fails by itself, but a check that something is absent also needs one that
// something is present.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, so a fixture such as "texts/mod_en.xml" can be written into a
// fresh mod folder. An existing file is replaced. A failure ends the whole test program, since no
// check means anything without its fixture.
void writeContents(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A prefix file in the program's own text form, so that a byte comparison shows what a save changed.
QByteArray prefixFile(const QList<std::pair<QByteArray, QByteArray>>& texts)
{
    // Keys and texts go in below without escaping, so callers must pass only what may stand in an
    // XML attribute. Line ends are CRLF and the indents are tabs; the byte comparisons after a
    // save rely on both.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<l10n>\r\n\t<texts>\r\n";
    for (const auto& [key, text] : texts)
        xml += "\t\t<text name=\"" + key + "\" text=\"" + text + "\"/>\r\n";
    return xml + "\t</texts>\r\n</l10n>\r\n";
}

// Each place holds a different set of languages, so a test can tell where a text came from: "ru"
// stands only in the title, "it" only in the first store item's name. The second store item has a
// bare text without language elements. The key "both" also occurs in modEn with another text.
const QByteArray withAllPlaces =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>"
    "<modDesc descVersion=\"23\"><author>A</author>"
    "<title><en>Mower</en><de>Mäher</de><fr>Faucheuse</fr><ru>Косилка</ru></title>"
    "<description><en>Cuts grass well</en><de>Mäht Gras gut</de><fr>Coupe bien</fr></description>"
    "<storeItems><storeItem><name><de>Mäher</de><en>Mower</en><it>Falciatrice</it></name></storeItem>"
    "<storeItem><name>Second</name></storeItem></storeItems>"
    "<l10n filenamePrefix=\"texts/mod\"><text name=\"inline\"><en>In</en><de>Drin</de></text>"
    "<text name=\"both\"><en>Section</en></text><!-- kept --></l10n>"
    "<inputBindings><input name=\"x\"/></inputBindings></modDesc>";

// The same with nothing the keep question counts, so that both answers save the same tree.
const QByteArray withTextsOnly = QByteArray(withAllPlaces)
                                     .replace("<storeItem><name>Second</name></storeItem>", "")
                                     .replace("<inputBindings><input name=\"x\"/></inputBindings>", "");

// A mod folder with the descriptor and its prefix files.
struct Mod {
    explicit Mod(const QByteArray& descriptor, const QList<std::pair<QString, QByteArray>>& files = {})
        : settings(copy.data().settingsFile())
    {
        // Must be set before open(), which reads the path from this member. A test may point it
        // elsewhere later and open again.
        file = copy.path("mod/modDesc.xml");
        writeContents(file, descriptor);
        for (const auto& [name, bytes] : files)
            writeContents(copy.path("mod/" + name), bytes);
        // Runs once, before the first open(); later calls of open() reuse the same workspace.
        DocumentCommands::fillAtStart(workspace, settings, copy.data());
        open();
    }

    // Reads the file from disk into the same workspace again. Tests call it after a save, or after
    // changing the files, to see what a new Open finds.
    void open() { DocumentCommands::openDescriptor(workspace, settings, copy.data(), file); }
    QString path(const QString& name) { return copy.path("mod/" + name); }
    ModTexts& texts() { return workspace.texts; }
    // The key must exist: the result of rowOfKey is dereferenced unchecked. Where a key may be
    // missing, tests ask rowOfKey itself.
    ModTexts::Row key(const QString& name) { return *workspace.texts.rowOfKey(name); }

    // Must stay declared before settings, whose initializer takes its path from this copy; members
    // are initialized in the order of their declaration.
    DataFolderCopy copy;
    SettingsStore settings;
    Workspace workspace;
    QString file;
};

// "both" collides with the section's key of that name, "fileOnly" is found in prefix files alone,
// and "other" is never edited, so it shows that a save leaves neighbours as they were.
const QByteArray modEn = prefixFile({{"both", "Prefix"}, {"fileOnly", "Old"}, {"other", "Stays"}});
const QByteArray modDe = prefixFile({{"fileOnly", "Alt"}});

using Cell = std::tuple<QString, QString, QString>; // row, language, text

} // namespace

Q_DECLARE_METATYPE(Cell)

class TstModTexts : public QObject {
    Q_OBJECT

private slots:
    // Every place a text is read from, by the row and language it shows in.
    void readsEveryLanguage_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("title, German from the form's field") << "title"
                                                             << "de"
                                                             << "Mäher";
        QTest::newRow("title, a further language") << "title"
                                                   << "ru"
                                                   << "Косилка";
        QTest::newRow("description, a further language") << "description"
                                                         << "fr"
                                                         << "Coupe bien";
        QTest::newRow("store item name, a further language") << "storeItemName"
                                                             << "it"
                                                             << "Falciatrice";
        // Names of store items after the first carry their position, counted from 1. A name
        // without language elements shows up under "en".
        QTest::newRow("second store item, one text for all") << "storeItemName[2]"
                                                             << "en"
                                                             << "Second";
        QTest::newRow("section text") << "inline"
                                      << "de"
                                      << "Drin";
        // modEn holds "Prefix" for the same key and language, so this row fails if the prefix file
        // ever wins over the descriptor.
        QTest::newRow("in both places: the section's text") << "both"
                                                            << "en"
                                                            << "Section";
        QTest::newRow("prefix file text") << "fileOnly"
                                          << "de"
                                          << "Alt";
        // A missing language gives an empty text, not an error, even though "fr" is a language of
        // the mod through other texts.
        QTest::newRow("a language the text lacks") << "inline"
                                                   << "fr"
                                                   << "";
    }

    void readsEveryLanguage()
    {
        QFETCH(QString, row);
        QFETCH(QString, language);
        QFETCH(QString, text);
        Mod mod(withAllPlaces, {{"texts/mod_en.xml", modEn}, {"texts/mod_de.xml", modDe}});
        // Held in a local so that both iterators, and the row found, belong to one list. Looking
        // rows up by rowName also pins the names that rows are shown under.
        const QList<ModTexts::Row> rows = mod.texts().rows();
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [&](const ModTexts::Row& each) { return mod.texts().rowName(each) == row; });
        QVERIFY2(found != rows.cend(), qPrintable(row));
        QCOMPARE(mod.texts().text(*found, language), text);
        // "en" and "de" lead and the rest follow by code: "it" comes before "ru" although the
        // descriptor names "ru" first, in the title.
        QCOMPARE(mod.texts().languages(), QStringList({"en", "de", "fr", "it", "ru"}));
        QVERIFY(mod.texts().prefixProblems().isEmpty());
    }

    // German and English are the form's fields: a change in either shows in the other.
    void germanAndEnglishAreTheFields()
    {
        Mod mod(withAllPlaces);
        // A row given by its kind alone; for store item names, as below, that means the first
        // item.
        const ModTexts::Row title{ModTexts::Kind::Title};
        mod.texts().setText(title, "en", "Cutter");
        QCOMPARE(mod.workspace.fields.titleEn.text(), QString("Cutter"));
        // The opposite direction: the form's field is set and the change is read back through the
        // texts, with no save or reopen between.
        mod.workspace.fields.shopNameDe.setText("Schneider");
        QCOMPARE(mod.texts().text({ModTexts::Kind::StoreItemName}, "de"), QString("Schneider"));
    }

    // Of a language given twice the first text counts, as in the game; one that holds markup is no
    // text, and the next of its language counts instead.
    void theFirstTextOfALanguageCounts_data()
    {
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("title, twice") << QByteArray("<title><fr>Eins</fr><fr>Zwei</fr></title>") << "title"
                                      << "Eins";
        // Three entries are needed here: "Zwei" is the first without markup, while "Drei" would
        // show a reader that takes the last one.
        QTest::newRow("title, markup first")
            << QByteArray("<title><fr><b/></fr><fr>Zwei</fr><fr>Drei</fr></title>") << "title"
            << "Zwei";
        QTest::newRow("section, twice") << QByteArray("<l10n><text name=\"k\"><fr>Eins</fr><fr>Zwei</fr></text></l10n>")
                                        << "k"
                                        << "Eins";
        QTest::newRow("section, markup first")
            << QByteArray("<l10n><text name=\"k\"><fr><b/></fr><fr>Zwei</fr><fr>Drei</fr></text></l10n>") << "k"
            << "Zwei";
        QTest::newRow("section, the key twice")
            << QByteArray("<l10n><text name=\"k\"><fr>Eins</fr></text><text name=\"k\"><fr>Zwei</fr><it>Due</it></text>"
                          "</l10n>")
            << "k"
            << "Eins";
    }

    void theFirstTextOfALanguageCounts()
    {
        QFETCH(QByteArray, inside);
        QFETCH(QString, row);
        QFETCH(QString, text);
        Mod mod("<modDesc>" + inside + "</modDesc>");
        // The title has no key, and key() must not be asked for one that does not exist, so it
        // gets its row by kind.
        const ModTexts::Row found = row == "title" ? ModTexts::Row{ModTexts::Kind::Title} : mod.key(row);
        QCOMPARE(mod.texts().text(found, "fr"), text);
        // The key given twice still counts as one text, so its second element must not turn up as
        // a row of its own. A title is not counted here at all.
        QCOMPARE(mod.texts().l10nCount(), row == "title" ? 0 : 1);
    }

    // A prefix that leads outside the mod is refused with a message, and nothing is read from there.
    void prefixOutsideTheModIsRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("up a folder") << "../outside/mod";
        QTest::newRow("absolute") << "/tmp/mod";
        QTest::newRow("a drive") << "C:\\mods\\mod";
        // This path has no ".." and is not absolute; only following the link on disk shows that it
        // leaves the mod.
        QTest::newRow("a link out of the mod") << "link/mod";
    }

    void prefixOutsideTheModIsRefused()
    {
        QFETCH(QString, prefix);
        Mod mod("<modDesc><l10n filenamePrefix=\"" + prefix.toUtf8() + "\"/></modDesc>");
        // "outside" lies beside the "mod" folder, so "../outside/mod" with "_en.xml" added names
        // exactly this file, and "link/mod" reaches it through the link made next.
        writeContents(mod.copy.path("outside/mod_en.xml"), modEn);
        QFile::link(mod.copy.path("outside"), mod.path("link"));
        // The constructor opened the mod before these files existed. Opening again makes the
        // refusal count, as there is now something to read.
        mod.open();
        QVERIFY(!mod.texts().rowOfKey("fileOnly"));
        // Exactly one, although the mod was opened twice: problems of an earlier Open must not
        // pile up.
        QCOMPARE(mod.texts().prefixProblems().size(), 1);
        // The match is case-sensitive and the prefixes contain only "mod" in lower case, so
        // quoting the prefix alone would not satisfy it.
        QVERIFY2(mod.texts().prefixProblems().first().contains("Mod"),
                 qPrintable(mod.texts().prefixProblems().first()));
    }

    // One changed cell changes that text alone: the descriptor's tree but for it, every other
    // prefix file byte for byte, the changed one but for its line.
    void oneChangedCellChangesItsTextAlone_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("language");
        // Each change names the original's text, replaced by "Neu".
        QTest::addColumn<QString>("descriptorChange");
        QTest::addColumn<QString>("enChange");
        QTest::addColumn<QString>("deChange");
        QTest::newRow("title, a further language") << "title"
                                                   << "fr"
                                                   << "Faucheuse"
                                                   << ""
                                                   << "";
        QTest::newRow("section text") << "inline"
                                      << "de"
                                      << "Drin"
                                      << ""
                                      << "";
        QTest::newRow("prefix file text") << "fileOnly"
                                          << "de"
                                          << ""
                                          << ""
                                          << "Alt";
        // The key lives in the section and in modEn, and one edit must reach both: "Section" in
        // the descriptor and "Prefix" in the file each become "Neu".
        QTest::newRow("in both places") << "both"
                                        << "en"
                                        << "Section"
                                        << "Prefix"
                                        << "";
    }

    void oneChangedCellChangesItsTextAlone()
    {
        QFETCH(QString, row);
        QFETCH(QString, language);
        QFETCH(QString, descriptorChange);
        QFETCH(QString, enChange);
        QFETCH(QString, deChange);
        // Builds the expected bytes from the original. The delimiters limit the match to a whole
        // element text (>Drin<) or a whole attribute value ("Alt"). Every match is replaced, so a
        // change must name a text that occurs once. An empty change expects the file untouched.
        const auto changed = [](QByteArray bytes, const QString& change) {
            if (change.isEmpty())
                return bytes;
            return bytes.replace(">" + change.toUtf8() + "<", ">Neu<")
                .replace("\"" + change.toUtf8() + "\"", "\"Neu\"");
        };
        // A fresh mod for each answer, so the second pass does not start from the first one's
        // saved files.
        for (const auto mode : {Extra::OtherElements::Keep, Extra::OtherElements::Remove}) {
            Mod mod(withTextsOnly, {{"texts/mod_en.xml", modEn}, {"texts/mod_de.xml", modDe}});
            const QList<ModTexts::Row> rows = mod.texts().rows();
            const ModTexts::Row at = *std::find_if(rows.cbegin(), rows.cend(), [&](const ModTexts::Row& each) {
                return mod.texts().rowName(each) == row;
            });
            mod.texts().setText(at, language, "Neu");
            DocumentCommands::saveTo(mod.workspace, mod.file, mode);
            QCOMPARE(SameTree::canonicalTree(contents(mod.file)),
                     SameTree::canonicalTree(changed(withTextsOnly, descriptorChange)));
            // Bytes can be compared here because the fixtures are already in the form the program
            // writes; the descriptor above is compared as a tree.
            QCOMPARE(contents(mod.path("texts/mod_en.xml")), changed(modEn, enChange));
            QCOMPARE(contents(mod.path("texts/mod_de.xml")), changed(modDe, deChange));
        }
    }

    // A new language and new keys come back on the next Open; a key goes where the mod keeps its
    // texts, a new prefix file is named as the others.
    void addedLanguagesAndKeysRoundTrip_data()
    {
        QTest::addColumn<bool>("zipped");
        QTest::newRow("mod folder") << false;
        QTest::newRow("mod archive") << true;
    }

    void addedLanguagesAndKeysRoundTrip()
    {
        QFETCH(bool, zipped);
        // The l10n element names a prefix but holds no texts, so a new key belongs in the prefix
        // files.
        const QByteArray prefixOnly = "<modDesc descVersion=\"23\"><title><en>Mower</en></title>"
                                      "<l10n filenamePrefix=\"mod\"/></modDesc>";
        Mod mod(prefixOnly, {{"mod_en.xml", modEn}});
        QString target = mod.file;
        if (zipped) {
            target = mod.copy.path("FS15_Mod.zip");
            ModArchive::replaceDescriptorEntry(target, prefixOnly, {{"mod_en.xml", modEn}});
            // From here on open() reads the archive instead of the folder the constructor wrote.
            mod.file = target;
            mod.open();
        }
        // Shows that the prefix file was found, in the archive too, before anything is added to
        // it.
        QVERIFY(mod.texts().rowOfKey("fileOnly"));
        mod.texts().addLanguage("pl");
        mod.texts().setText({ModTexts::Kind::Title}, "pl", "Kosiarka");
        QVERIFY(mod.texts().addKey("added"));
        mod.texts().setText(mod.key("added"), "pl", "Nowy");
        mod.texts().setText(mod.key("added"), "en", "New");
        // Saved with Remove, the stricter answer: added texts must survive even when other
        // elements are dropped.
        DocumentCommands::saveTo(mod.workspace, target, Extra::OtherElements::Remove);

        mod.open();
        QCOMPARE(mod.texts().text({ModTexts::Kind::Title}, "pl"), QString("Kosiarka"));
        QCOMPARE(mod.texts().text(mod.key("added"), "pl"), QString("Nowy"));
        QCOMPARE(mod.texts().text(mod.key("added"), "en"), QString("New"));
        QCOMPARE(mod.texts().text(mod.key("other"), "en"), QString("Stays"));
        // The last text must live in the prefix files: the new key must not have started a list of
        // texts in the descriptor.
        QVERIFY(!mod.texts().hasSection() || mod.texts().l10nTextAt(mod.texts().l10nCount() - 1).inPrefixFiles());
        // The Polish text of "added" needs a file that did not exist: prefix "mod", then
        // "_pl.xml", beside mod_en.xml or as an entry of the archive.
        if (!zipped)
            QVERIFY(QFileInfo::exists(mod.path("mod_pl.xml")));
        else
            QVERIFY(ModArchive::entryNames(target).contains("mod_pl.xml"));
    }

    // Taking a key out takes it from both places; a new key of a mod with a section goes there.
    void keysAddedAndTakenOut()
    {
        Mod mod(withAllPlaces, {{"texts/mod_en.xml", modEn}});
        mod.texts().removeKey("both");
        QVERIFY(mod.texts().addKey("fresh"));
        mod.texts().setText(mod.key("fresh"), "de", "Frisch");
        DocumentCommands::saveTo(mod.workspace, mod.file, Extra::OtherElements::Remove);
        const QByteArray saved = contents(mod.file);
        QVERIFY2(saved.contains("<text name=\"fresh\">") && !saved.contains("\"both\""), saved.constData());
        // The comment stands inside the l10n element that was just edited, and survives although
        // the save removes other elements.
        QVERIFY(saved.contains("<!-- kept -->"));
        QVERIFY(!contents(mod.path("texts/mod_en.xml")).contains("\"both\""));
        // Gives the check before it its weight: a lost file would read as empty and would not
        // contain "both" either.
        QVERIFY(contents(mod.path("texts/mod_en.xml")).contains("\"other\""));
    }

    // The keep question counts only what a save really removes: no language and no l10n text.
    void theKeepQuestionCountsWhatGoes()
    {
        Mod mod(withAllPlaces);
        // Store items are counted from 1, so [2] is the one with the bare name. The first item,
        // with its Italian name, is not listed.
        QCOMPARE(DocumentCommands::elementsSaveWouldRemove(mod.workspace),
                 QStringList({"storeItems/storeItem[2]", "inputBindings"}));
        DocumentCommands::saveTo(mod.workspace, mod.file, Extra::OtherElements::Remove);
        const QByteArray saved = contents(mod.file);
        // The save must match the list: what the question left out is still there, and what it
        // named, such as inputBindings, is gone.
        QVERIFY(saved.contains("<ru>") && saved.contains("<it>Falciatrice</it>") && saved.contains("\"inline\""));
        QVERIFY(!saved.contains("inputBindings"));
    }
};

QTEST_GUILESS_MAIN(TstModTexts)
#include "tst_modtexts.moc"
