// The check as the user gives it: the Prüfen/Check command of the main window built by Program on a
// copy of the shipped data folder, the findings window with the fixes it offers, and the same
// findings from furrowquill-cli.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "engine/DescriptorCheck.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ModFiles.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/RunningProgram.h"
#include "widgets/TAdvEdit.h"
#include "windows/CheckWindow.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

const QString binDir = QStringLiteral(FURROWQUILL_BIN_DIR);

QString sample(const QString& name)
{
    return QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + name;
}

// The program running, with the check's commands as the user gives them.
class Running : public RunningProgram {
public:
    CheckWindow& checkWindow() { return *program().checkWindow; }

    // Open as the user gives it, the file chosen in the dialog.
    void open(const QString& path)
    {
        dialogs.fileAnswers << path;
        window().ffnen1->trigger();
    }

    // The check command, and the findings window's rows as "id | severity | element | message".
    QStringList check()
    {
        window().checkAction->trigger();
        QStringList rows;
        const QTreeWidget* list = checkWindow().findingsList;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            rows << QStringList{CheckWindow::idOf(row), row->text(CheckWindow::severityColumn),
                                row->text(CheckWindow::pathColumn), row->text(CheckWindow::messageColumn)}
                        .join(" | ");
        }
        return rows;
    }
};

// What furrowquill-cli check --json prints for `path` on `dataFolder`, in the same row form, with
// the severity as the German window shows it; the line and column, which the window does not
// show, left out.
QStringList commandLineFindings(const QString& dataFolder, const QString& path)
{
    QProcess process;
    process.start(binDir + "/furrowquill-cli", {"--data", dataFolder, "check", "--json", path});
    if (!process.waitForFinished(30000))
        qFatal("furrowquill-cli did not finish");
    QStringList rows;
    for (const QJsonValue value : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        const QJsonObject finding = value.toObject();
        const QString severity = finding.value("severity").toString() == "error" ? "Fehler" : "Warnung";
        rows << QStringList{finding.value("id").toString(), severity, finding.value("path").toString(),
                            finding.value("message").toString()}
                    .join(" | ");
    }
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The clean mod of the check's fixtures, its descriptor as Save writes it, so that a fix's save
// changes only the value it mends.
const QByteArray savedDescriptor =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
    "<modDesc descVersion=\"23\">\r\n"
    "\t<author>A</author>\r\n"
    "\t<version>1.0</version>\r\n"
    "\t<title>\r\n"
    "\t\t<de>Titel</de>\r\n"
    "\t\t<en>Title</en>\r\n"
    "\t</title>\r\n"
    "\t<description>\r\n"
    "\t\t<de>Beschreibung</de>\r\n"
    "\t\t<en>Description</en>\r\n"
    "\t</description>\r\n"
    "\t<iconFilename>store.png</iconFilename>\r\n"
    "\t<multiplayer supported=\"true\"/>\r\n"
    "\t<storeItems>\r\n"
    "\t\t<storeItem>\r\n"
    "\t\t\t<name>\r\n"
    "\t\t\t\t<de>Name</de>\r\n"
    "\t\t\t\t<en>Name</en>\r\n"
    "\t\t\t</name>\r\n"
    "\t\t\t<rotation>0</rotation>\r\n"
    "\t\t\t<image active=\"store.png\" brand=\"$data/vehicles/store/brand_kuhn.png\"/>\r\n"
    "\t\t\t<price>1000</price>\r\n"
    "\t\t\t<dailyUpkeep>10</dailyUpkeep>\r\n"
    "\t\t\t<xmlFilename>vehicles/item.xml</xmlFilename>\r\n"
    "\t\t\t<brand>Kuhn</brand>\r\n"
    "\t\t\t<category>feeding</category>\r\n"
    "\t\t\t<specs>\r\n"
    "\t\t\t\t<fillTypes>silage grass</fillTypes>\r\n"
    "\t\t\t</specs>\r\n"
    "\t\t\t<functions>\r\n"
    "\t\t\t\t<function>$l10n_function_feederBale</function>\r\n"
    "\t\t\t</functions>\r\n"
    "\t\t</storeItem>\r\n"
    "\t</storeItems>\r\n"
    "</modDesc>\r\n";

ModFiles goodMod()
{
    const QString folder = QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod/");
    ModFiles files;
    for (const char* name : {"store.png", "vehicles/item.xml"})
        files[name] = fileBytes(folder + QLatin1String(name));
    // The fixture's store.png is no picture: the game takes the DDS beside it.
    files["store.dds"] = dds(256, 256);
    files["modDesc.xml"] = savedDescriptor;
    return files;
}

// The empty German text file that the fix of a missing one creates.
const QByteArray emptyTextFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n<l10n>\n\t<texts>\n\t</texts>\n</l10n>\n";

} // namespace

class TstCheckwindow : public QObject {
    Q_OBJECT

private slots:
    void theCommandSitsInTheViewMenuUnderF6()
    {
        Running running;
        TForm1& window = running.window();
        QVERIFY(window.Ansicht1->actions().contains(window.checkAction));
        QCOMPARE(window.checkAction->shortcut(), QKeySequence(Qt::Key_F6));
        QCOMPARE(window.checkAction->text(), QString("&Prüfen"));
        window.English1Click();
        QCOMPARE(window.checkAction->text(), QString("&Check"));
        window.Deutsch1Click();
        QCOMPARE(window.checkAction->text(), QString("&Prüfen"));
    }

    // The findings of a new form, beside the main window, which stays usable, in German and then in
    // English.
    void findingsShowInTheInterfaceLanguage()
    {
        Running running;
        TForm1& window = running.window();
        CheckWindow& check = running.checkWindow();

        const QStringList german = running.check();
        QVERIFY(check.isVisible());
        QVERIFY(window.isEnabled());
        QVERIFY(window.screen()->availableGeometry().contains(check.geometry()));
        QCOMPARE(check.windowTitle(), QString("Furrowquill - Prüfen"));
        QCOMPARE(check.findingsList->headerItem()->text(CheckWindow::messageColumn), QString("Befund"));
        QCOMPARE(check.Button1->text(), QString("Schließen"));
        QVERIFY2(german.contains("author-empty | Fehler | /modDesc/author | Der Autor fehlt."),
                 qPrintable(german.join('\n')));
        const qsizetype errors = german.filter(" | Fehler | ").size();
        QVERIFY2(check.summaryLabel->text().startsWith(
                     QString("Fehler: %1, Warnungen: %2.").arg(errors).arg(german.size() - errors)),
                 qPrintable(check.summaryLabel->text()));

        check.Button1->click();
        QVERIFY(window.isEnabled());
        window.English1Click();
        const QStringList english = running.check();
        QCOMPARE(check.windowTitle(), QString("Furrowquill - Check"));
        QCOMPARE(check.Button1->text(), QString("Close"));
        QCOMPARE(english.size(), german.size());
        QVERIFY2(english.contains("author-empty | Error | /modDesc/author | The author is missing."),
                 qPrintable(english.join('\n')));
    }

    void aFormWithoutFindingsSaysSo()
    {
        Running running;
        running.open(QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod/modDesc.xml"));
        QCOMPARE(running.check(), QStringList());
        QCOMPARE(running.checkWindow().summaryLabel->text(),
                 QString("Keine Befunde: die Modbeschreibung erfüllt alle Regeln."));
    }

    // A double-click on a finding, or Enter on it, puts the focus on the finding's field; the
    // window stays open.
    void doubleClickOrEnterGoesToTheField_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }

    void doubleClickOrEnterGoesToTheField()
    {
        QFETCH(bool, byEnter);
        Running running;
        TForm1& window = running.window();
        CheckWindow& check = running.checkWindow();
        running.check();
        QVERIFY(QTest::qWaitForWindowExposed(&check));
        QTreeWidget* list = check.findingsList;
        QTreeWidgetItem* titleRow = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (CheckWindow::idOf(list->topLevelItem(i)) == "title-en-empty")
                titleRow = list->topLevelItem(i);
        }
        QVERIFY(titleRow);

        const QPoint onRow = list->visualItemRect(titleRow).center();
        QVERIFY(list->viewport()->rect().contains(onRow));
        // An item view takes a double-click only after the press that starts it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
        QCOMPARE(list->currentItem(), titleRow);
        if (byEnter)
            QTest::keyClick(list, Qt::Key_Return);
        else
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onRow);
        QVERIFY(check.isVisible());
        QVERIFY(window.isEnabled());
        QCOMPARE(window.focusWidget(), static_cast<QWidget*>(window.AdvEdit4));
    }

    // While the window is open the form's rules run again a moment after the last change; what
    // the rules that read files found stays until the next full check, which sees the files anew.
    void theFormsRulesRunAgainAfterAChange()
    {
        Running running;
        running.open(QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod/modDesc.xml"));
        TForm1& window = running.window();
        const QStringList before = running.check();
        QCOMPARE(before, QStringList());
        const QTreeWidget* list = running.checkWindow().findingsList;
        const auto ids = [list] {
            QStringList result;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                result << CheckWindow::idOf(list->topLevelItem(i));
            return result;
        };

        window.workspace().fields.author.setText(QString());
        window.workspace().fields.iconFilename.setText("missing_icon.png");
        QCOMPARE(ids(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(ids(), QStringList{"author-empty"}, TForm1::recheckDelayMs * 10);
        QVERIFY(running.checkWindow().isVisible());

        running.check();
        QCOMPARE(ids(), (QStringList{"author-empty", "icon-missing"}));
        window.workspace().fields.author.setText("Someone");
        QTRY_COMPARE_WITH_TIMEOUT(ids(), QStringList{"icon-missing"}, TForm1::recheckDelayMs * 10);
    }

    // Every rule that names a field names a control of the form, so that its finding leads there.
    void everyRulesFieldIsAControlOfTheForm()
    {
        Running running;
        for (const DescriptorCheck::Rule& rule : DescriptorCheck::rules()) {
            if (rule.field) {
                const char* control = FieldTable::controlOf(*rule.field);
                QVERIFY2(running.window().findChild<QWidget*>(QString::fromLatin1(control)), control);
            }
        }
    }

    // The window and the command-line tool find the same on every published descriptor that opens.
    // One that does not leaves the window with a new form, and the tool with nothing to check.
    void windowAndCommandLineFindTheSame_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& name : QDir(sample("")).entryList({"*.xml"}, QDir::Files))
            QTest::newRow(qPrintable(name)) << sample(name);
    }

    void windowAndCommandLineFindTheSame()
    {
        QFETCH(QString, file);
        Running running;
        running.open(file);
        const QStringList inWindow = running.check();
        QVERIFY(!inWindow.isEmpty());
        const QStringList byTool = commandLineFindings(running.dataFolder(), file);
        if (running.window().workspace().currentFileName.isEmpty())
            QCOMPARE(byTool, QStringList({"document-unreadable | Fehler | /modDesc | Es ist keine Modbeschreibung "
                                          "geladen."}));
        else
            QCOMPARE(inWindow, byTool);
    }

    // A finding that one exact fix mends offers it: the question shows the change as a diff, and
    // the file changes only when the user applies it, in either language; the window then checks
    // again and the finding is gone. A fix of the descriptor goes with the descriptor's own finding;
    // the mod's findings get rows of their own.
    void aFixIsShownAndMadeOnlyWhenAsked_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("changedFile");
        QTest::addColumn<QByteArray>("after"); // the changed file's bytes once the fix is made, when it is
        QTest::addColumn<bool>("apply");
        QTest::addColumn<bool>("english");
        const QByteArray descriptor = goodMod().value("modDesc.xml");
        const QByteArray version = "descVersion=\"23\"";
        const QByteArray icon = "<iconFilename>store.png<";
        const QByteArray l10n = "\t<multiplayer";
        const QByteArray withL10n = "\t<l10n filenamePrefix=\"l10n/texts\"/>\r\n\t<multiplayer";
        QTest::newRow("descVersion out of range, applied")
            << version << QByteArray("descVersion=\"13\"") << "desc-version-unsupported"
            << "modDesc.xml" << QByteArray(descriptor).replace(version, "descVersion=\"20\"") << true << false;
        QTest::newRow("descVersion out of range, refused")
            << version << QByteArray("descVersion=\"13\"") << "desc-version-unsupported"
            << "modDesc.xml" << QByteArray() << false << false;
        QTest::newRow("icon in other letter case, applied in English")
            << icon << QByteArray("<iconFilename>Store.png<") << "file-case"
            << "modDesc.xml" << descriptor << true << true;
        QTest::newRow("German text file missing, applied") << l10n << withL10n << "l10n-de-missing"
                                                           << "l10n/texts_de.xml" << emptyTextFile << true << false;
        QTest::newRow("German text file missing, refused in English")
            << l10n << withL10n << "l10n-de-missing"
            << "l10n/texts_de.xml" << QByteArray() << false << true;
    }

    void aFixIsShownAndMadeOnlyWhenAsked()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, id);
        QFETCH(QString, changedFile);
        QFETCH(QByteArray, after);
        QFETCH(bool, apply);
        QFETCH(bool, english);
        QTemporaryDir dir;
        const QString mod = dir.filePath("FS15_fixMe");
        ModFiles files = goodMod();
        QVERIFY(files["modDesc.xml"].contains(from));
        files["modDesc.xml"].replace(from, to);
        files["l10n/texts_en.xml"] = emptyTextFile;
        writeModFolder(mod, files);

        Running running;
        if (english)
            running.window().English1Click();
        running.open(mod + "/modDesc.xml");
        running.check();
        CheckWindow& check = running.checkWindow();
        QTreeWidget* list = check.findingsList;
        QTreeWidgetItem* fixRow = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            QCOMPARE(check.fixOf(row).has_value(), CheckWindow::idOf(row) == id);
            if (CheckWindow::idOf(row) == id)
                fixRow = row;
        }
        QVERIFY(fixRow);
        QVERIFY(check.fixButton->isVisible());
        QCOMPARE(check.fixButton->text(), english ? QString("Fix...") : QString("Korrigieren..."));
        // The button offers a fix only on a row that has one.
        list->setCurrentItem(list->topLevelItem(0) == fixRow ? list->topLevelItem(1) : list->topLevelItem(0));
        QVERIFY(!check.fixButton->isEnabled());
        list->setCurrentItem(fixRow);
        QVERIFY(check.fixButton->isEnabled());

        const QString changedPath = mod + u'/' + changedFile;
        const QByteArray before = QFileInfo::exists(changedPath) ? fileBytes(changedPath) : QByteArray();
        if (apply)
            running.dialogs.choiceAnswers << 0;
        check.fixButton->click();
        QCOMPARE(running.dialogs.errors().join('\n'), QString());
        QCOMPARE(running.dialogs.choicesAsked.size(), 1);
        const UserDialogs::Choice& question = running.dialogs.choicesAsked.first();
        QCOMPARE(question.caption, english ? QString("Apply the fix?") : QString("Korrektur anwenden?"));
        QCOMPARE(question.buttons, (english ? QStringList{"Apply", "Cancel"} : QStringList{"Anwenden", "Abbrechen"}));
        QVERIFY2(question.text.contains("+++ b/" + changedFile), qPrintable(question.text));

        if (!apply) {
            QCOMPARE(QFileInfo::exists(changedPath) ? fileBytes(changedPath) : QByteArray(), before);
            QVERIFY(CheckWindow::idOf(list->currentItem()) == id);
            return;
        }
        QCOMPARE(fileBytes(changedPath), after);
        QVERIFY(!DocumentCommands::isChanged(running.window().workspace()));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QVERIFY2(CheckWindow::idOf(list->topLevelItem(i)) != id, qPrintable(id));
        QVERIFY(check.fixButton->isHidden());
    }

    // A fix mends the file on disk: a changed form is first saved or dropped, as Open asks, and a
    // cancelled question changes nothing.
    void aFixOnAChangedFormAsksAboutTheChangesFirst()
    {
        QTemporaryDir dir;
        const QString mod = dir.filePath("FS15_fixMe");
        ModFiles files = goodMod();
        files["modDesc.xml"].replace("descVersion=\"23\"", "descVersion=\"13\"");
        writeModFolder(mod, files);
        Running running;
        running.open(mod + "/modDesc.xml");
        running.check();
        running.window().workspace().fields.author.setText("Someone else");
        CheckWindow& check = running.checkWindow();
        for (int i = 0; i < check.findingsList->topLevelItemCount(); ++i) {
            if (check.fixOf(check.findingsList->topLevelItem(i)))
                check.findingsList->setCurrentItem(check.findingsList->topLevelItem(i));
        }
        check.fixButton->click();
        QCOMPARE(running.dialogs.choicesAsked.size(), 1);
        QCOMPARE(running.dialogs.choicesAsked.first().caption, QString("Änderungen speichern?"));
        QCOMPARE(fileBytes(mod + "/modDesc.xml"), files.value("modDesc.xml"));
        QCOMPARE(running.window().workspace().fields.author.text(), QString("Someone else"));
    }
};

QTEST_MAIN(TstCheckwindow)
#include "tst_checkwindow.moc"
