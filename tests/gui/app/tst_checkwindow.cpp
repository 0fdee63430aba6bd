// The check as the user gives it: the Prüfen/Check command of the main window built by Program on a
// copy of the shipped data folder, the findings window, and the same findings from furrowquill-cli.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "engine/DescriptorCheck.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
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

// The program on its own copy of the shipped data folder, its main window shown.
class Running {
public:
    Running()
    {
        m_program = std::make_unique<Program>(m_copy.data(), dialogs);
        window().show();
        if (!QTest::qWaitForWindowExposed(&window()))
            qWarning("the main window was not exposed");
    }

    TForm1& window() { return *m_program->Form1; }
    CheckWindow& checkWindow() { return *m_program->checkWindow; }
    QString dataFolder() const { return m_copy.data().folder(); }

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

    FakeDialogs dialogs;

private:
    DataFolderCopy m_copy;
    std::unique_ptr<Program> m_program;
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
};

QTEST_MAIN(TstCheckwindow)
#include "tst_checkwindow.moc"
