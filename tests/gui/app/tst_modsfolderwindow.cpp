// The mods folder check as the user gives it: the View menu's command of the main window built by
// Program on a copy of the shipped data folder, the folder chosen in the dialog, the mods folder
// window with its counts, its progress and the mod a double-click opens.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ModFiles.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/RunningProgram.h"
#include "windows/ModsFolderWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The clean mod of the check's fixtures.
ModFiles goodMod()
{
    const QString folder = QStringLiteral(FURROWQUILL_TEST_DATA "/check/FS15_goodMod/");
    ModFiles files;
    for (const char* name : {"modDesc.xml", "store.png", "vehicles/item.xml"})
        files[name] = fileBytes(folder + QLatin1String(name));
    // The fixture's store.png is no picture: the game takes the DDS beside it.
    files["store.dds"] = dds(256, 256);
    return files;
}

// A mods folder of three mods: a clean folder, an archive whose icon is missing (and which is the
// same mod as the folder) and an archive that is none, beside a folder that holds no mod.
class ModsFolder {
public:
    ModsFolder()
    {
        writeModFolder(path() + "/FS15_goodMod", goodMod());
        ModFiles noIcon = goodMod();
        noIcon.remove("store.png");
        noIcon.remove("store.dds");
        writeModArchive(path() + "/FS15_noIcon.zip", noIcon);
        writeModFolder(path(), {{"FS15_notAZip.zip", "not an archive"}, {"notes/readme.txt", "no mod"}});
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The program running, with the mods folder command as the user gives it.
class Running : public RunningProgram {
public:
    ModsFolderWindow& modsWindow() { return *program().modsFolderWindow; }
    bool modsWindowMade() { return program().modsFolderWindow.made() != nullptr; }

    // The command, `folder` chosen in its dialog; the mods as "name | errors | warnings | info".
    QStringList checkFolder(const QString& folder)
    {
        dialogs.fileAnswers << folder;
        window().modsFolderAction->trigger();
        QStringList rows;
        const QTreeWidget* list = modsWindow().modsList;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            rows << QStringList{row->text(ModsFolderWindow::nameColumn), row->text(ModsFolderWindow::errorsColumn),
                                row->text(ModsFolderWindow::warningsColumn), row->text(ModsFolderWindow::infoColumn)}
                        .join(" | ");
        }
        return rows;
    }

    QTreeWidgetItem* modRow(const QString& name)
    {
        const auto found = modsWindow().modsList->findItems(name, Qt::MatchExactly, ModsFolderWindow::nameColumn);
        return found.isEmpty() ? nullptr : found.first();
    }
};

void doubleClick(QTreeWidget* list, QTreeWidgetItem* row)
{
    const QPoint onRow = list->visualItemRect(row).center();
    // An item view takes a double-click only after the press that starts it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onRow);
}

} // namespace

class TstModsfolderwindow : public QObject {
    Q_OBJECT

private slots:
    // Every mod of the folder with its counts, the findings of the one chosen, in the interface
    // language; the command's caption follows the language too.
    void everyModIsListedWithItsCounts_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("dialogCaption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("missingIcon"); // the first finding of the archive without its icon
        QTest::newRow("German") << false << "&Mods-Ordner prüfen..."
                                << "Mods-Ordner wählen"
                                << "Furrowquill - Mods-Ordner prüfen"
                                << QStringList{"Mod", "Fehler", "Warnungen", "Hinweise"}
                                << "3 Mods in „%1“, 2 mit Fehlern, 1 mit Warnungen. Ein Doppelklick öffnet einen Mod."
                                << "Fehler | modDesc.xml:7 | Die Datei „store.png“, die iconFilename nennt, fehlt im "
                                   "Mod.";
        QTest::newRow("English") << true << "C&heck mods folder..."
                                 << "Choose the mods folder"
                                 << "Furrowquill - Check mods folder"
                                 << QStringList{"Mod", "Errors", "Warnings", "Info"}
                                 << "3 mods in \"%1\", 2 with errors, 1 with warnings. Double-click a mod to open it."
                                 << "Error | modDesc.xml:7 | The file \"store.png\" that iconFilename names is missing "
                                    "from the mod.";
    }

    void everyModIsListedWithItsCounts()
    {
        QFETCH(bool, english);
        QFETCH(QString, caption);
        QFETCH(QString, dialogCaption);
        QFETCH(QString, title);
        QFETCH(QStringList, headers);
        QFETCH(QString, summary);
        QFETCH(QString, missingIcon);
        ModsFolder folder;
        Running running;
        if (english)
            running.window().English1Click();
        QVERIFY(running.window().Ansicht1->actions().contains(running.window().modsFolderAction));
        QCOMPARE(running.window().modsFolderAction->text(), caption);

        const QStringList rows = running.checkFolder(folder.path());
        QCOMPARE(running.dialogs.kinds(), QStringList{"folder"});
        QCOMPARE(running.dialogs.shown.first().caption, dialogCaption);
        ModsFolderWindow& window = running.modsWindow();
        QVERIFY(window.isVisible());
        QVERIFY(running.window().isEnabled());
        QCOMPARE(window.windowTitle(), title);
        QTreeWidgetItem* header = window.modsList->headerItem();
        QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}), headers);
        QCOMPARE(window.Button1->text(), english ? QString("Close") : QString("Schließen"));
        QCOMPARE(rows,
                 (QStringList{"FS15_goodMod | 0 | 0 | 0", "FS15_noIcon | 2 | 1 | 0", "FS15_notAZip | 1 | 0 | 0"}));
        QCOMPARE(window.summaryLabel->text(), summary.arg(folder.path()));
        QVERIFY(window.progressBar->isHidden());

        window.modsList->setCurrentItem(running.modRow("FS15_noIcon"));
        const QTreeWidgetItem* first = window.findingsList->topLevelItem(0);
        QVERIFY(first);
        QCOMPARE(window.findingsList->topLevelItemCount(), 3); // the icon twice, and the copy of FS15_goodMod
        QCOMPARE(QStringList({first->text(ModsFolderWindow::severityColumn), first->text(ModsFolderWindow::placeColumn),
                              first->text(ModsFolderWindow::messageColumn)})
                     .join(" | "),
                 missingIcon);
    }

    // A cancelled dialog reads nothing and shows no window.
    void aCancelledDialogChecksNothing()
    {
        Running running;
        running.window().modsFolderAction->trigger();
        QCOMPARE(running.dialogs.kinds(), QStringList{"folder"});
        QVERIFY(!running.modsWindowMade());
    }

    // While the mods are read the progress bar counts them, and the program answers between two
    // mods: a timer set before the command runs while the reading is not done.
    void theProgressShowsAndTheWindowAnswersWhileReading()
    {
        ModsFolder folder;
        Running running;
        ModsFolderWindow& window = running.modsWindow();
        QList<int> values;
        QList<bool> shown;
        connect(window.progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            values << value;
            shown << (window.progressBar->isVisible() && window.progressBar->maximum() == 3);
        });
        int readWhenTimerRan = -1;
        QTimer::singleShot(0, this, [&] { readWhenTimerRan = window.progressBar->value(); });
        running.checkFolder(folder.path());
        QCOMPARE(values, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(shown, (QList<bool>{true, true, true, true}));
        QVERIFY2(readWhenTimerRan >= 0 && readWhenTimerRan < 3, qPrintable(QString::number(readWhenTimerRan)));
        QVERIFY(window.progressBar->isHidden());
    }

    // A double-click on a mod opens it as Open does: after the question on a changed form, which
    // can keep the form.
    void aDoubleClickOpensTheMod()
    {
        ModsFolder folder;
        Running running;
        running.checkFolder(folder.path());
        ModsFolderWindow& window = running.modsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        doubleClick(window.modsList, running.modRow("FS15_noIcon"));
        QCOMPARE(running.dialogs.errors(), QStringList());
        QCOMPARE(running.window().currentFileName(), folder.path() + "/FS15_noIcon.zip");
        QCOMPARE(running.window().workspace().fields.author.text(), QString("A"));

        running.window().workspace().fields.author.setText("Changed");
        doubleClick(window.modsList, running.modRow("FS15_goodMod"));
        QCOMPARE(running.dialogs.choicesAsked.size(), 1);
        QCOMPARE(running.dialogs.choicesAsked.first().caption, QString("Änderungen speichern?"));
        QCOMPARE(running.window().currentFileName(), folder.path() + "/FS15_noIcon.zip");
        QCOMPARE(running.window().workspace().fields.author.text(), QString("Changed"));

        running.dialogs.choiceAnswers << 1; // Verwerfen
        doubleClick(window.modsList, running.modRow("FS15_goodMod"));
        QCOMPARE(running.window().currentFileName(), folder.path() + "/FS15_goodMod/modDesc.xml");
        QCOMPARE(running.window().workspace().fields.author.text(), QString("A"));
        QVERIFY(window.isVisible());
    }

    // A mod that cannot be opened is reported, and the form stays usable.
    void aModThatDoesNotOpenIsReported()
    {
        ModsFolder folder;
        Running running;
        running.checkFolder(folder.path());
        ModsFolderWindow& window = running.modsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        doubleClick(window.modsList, running.modRow("FS15_notAZip"));
        QCOMPARE(running.dialogs.errors().size(), 1);
        QVERIFY(running.window().currentFileName().isEmpty());
    }
};

QTEST_MAIN(TstModsfolderwindow)
#include "tst_modsfolderwindow.moc"
