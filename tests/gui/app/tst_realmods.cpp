// Opening and saving published mods as a user meets it in the window: the shop switch set from the
// opened file, the question before Save and Save As writes over a file that holds what the form
// does not show, with its three answers, and the File menu's setting that keeps without asking. Each test runs the
// program on its own copy of the shipped data folder, with a fake that answers the dialogs.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileContents.h"
#include "tests/support/SameTree.h"
#include "widgets/TAdvMemo.h"
#include "windows/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <sstream>

namespace {

// A vehicle mod with specializations, vehicle types, texts and key bindings beside its store item.
const QString gearboxSample = QStringLiteral("fs15-gearbox-samplemod2.xml");
// The mod's l10n texts are no such element: they stay whichever the answer.
const QString gearboxOthers =
    QStringLiteral("    extraSourceFiles\n    specializations\n    vehicleTypes\n    inputBindings");

enum Answer { Keep, Remove, Cancel, Escape };

class Session {
public:
    explicit Session(const QString& language = {}) : m_data(m_copy.data())
    {
        if (!language.isEmpty())
            SettingsStore(m_data.settingsFile()).WriteString("Config", "Language", language);
        start();
    }

    // The program started again on the same data folder, as at the next start.
    void start()
    {
        program.reset();
        program = std::make_unique<Program>(m_data, dialogs);
    }

    TForm1& form() { return *program->Form1; }
    QStringList previewLines() { return program->Form3->AdvMemo1->Lines(); }
    QString setting(const QString& key) const
    {
        return SettingsStore(m_data.settingsFile()).ReadString("Config", key, "(absent)");
    }

    QString path(const QString& name) const { return m_copy.path(name); }
    QString copySample(const QString& sample, const QString& folder)
    {
        QString target = path(folder + "/modDesc.xml");
        writeContents(target, contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + sample));
        return target;
    }

    void open(const QString& file)
    {
        dialogs.fileAnswers = {file};
        form().ffnen1->trigger();
    }
    void save(const QList<int>& answers = {})
    {
        answer(answers);
        form().Speichern1->trigger();
    }
    void saveAs(const QString& file, const QList<int>& answers = {})
    {
        dialogs.fileAnswers = {file};
        answer(answers);
        form().Speichernals1->trigger();
    }

    // What Save writes for `file` opened as it is now, keeping or removing.
    QByteArray savedAfterOpen(const QString& file, Extra::OtherElements mode)
    {
        Workspace workspace;
        DocumentCommands::fillAtStart(workspace, program->settings, m_data);
        DocumentCommands::openDescriptor(workspace, program->settings, m_data, file);
        DocumentCommands::updateDescriptorLines(workspace, mode);
        return DocumentCommands::savedFileBytes(workspace.descriptorLines);
    }

    FakeDialogs dialogs;
    std::unique_ptr<Program> program;

private:
    void answer(const QList<int>& answers)
    {
        dialogs.shown.clear();
        dialogs.choicesAsked.clear();
        dialogs.choiceAnswers = answers;
    }

    DataFolderCopy m_copy;
    DataFolder m_data;
};

QList<int> answers(Answer answer)
{
    return answer == Escape ? QList<int>() : QList<int>{answer};
}

} // namespace

class TstRealmods : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(shippedDataFolder().templateDescriptor()).isFile(),
                 "the build copies Data/ beside the tests");
    }

    // Opening sets the shop switch and its section from the file, so that Save neither adds an
    // empty shop item to a script mod nor drops a vehicle's.
    void openingSetsTheShopSwitch()
    {
        Session session;
        TForm1& form = session.form();
        const QString scriptMod = session.copySample("fs15-xtendedchoppa-crlf.xml", "script");
        session.open(scriptMod);
        QVERIFY(!form.CheckBox1->isChecked());
        QVERIFY(!form.GroupBox8->isEnabled());
        session.save({int(Remove)});
        QCOMPARE(session.dialogs.errors(), QStringList());
        QVERIFY(contents(scriptMod).contains("<author>agp8x</author>"));
        QVERIFY(!contents(scriptMod).contains("storeItem"));

        session.open(session.copySample("fs15-gearbox-samplemod1.xml", "vehicle"));
        QVERIFY(form.CheckBox1->isChecked());
        QVERIFY(form.GroupBox8->isEnabled());
    }

    // Save after Open asks, in German, listing what the file would lose; Keep writes the form with
    // them, Remove writes the form alone, Cancel and Escape write nothing. The next Save asks again
    // only while the file still holds them.
    void savingOverTheOpenedFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Keep them") << int(Keep);
        QTest::newRow("Remove them") << int(Remove);
        QTest::newRow("Cancel") << int(Cancel);
        QTest::newRow("Escape") << int(Escape);
    }

    void savingOverTheOpenedFile()
    {
        QFETCH(int, answer);
        Session session;
        const QString opened = session.copySample(gearboxSample, "gearbox");
        const QByteArray original = contents(opened);
        session.open(opened);
        QCOMPARE(session.dialogs.errors(), QStringList());

        session.save(answers(Answer(answer)));
        QCOMPARE(session.dialogs.kinds(), QStringList{"choice"});
        const UserDialogs::Choice asked = session.dialogs.choicesAsked.first();
        QCOMPARE(asked.caption, QString("Elemente behalten?"));
        QCOMPARE(asked.buttons, QStringList({"Behalten", "Entfernen", "Abbrechen"}));
        QCOMPARE(asked.escapeButton, int(Cancel));
        QVERIFY2(asked.text.contains(opened) && asked.text.contains(":\n\n" + gearboxOthers + "\n\n"),
                 qPrintable(asked.text));

        const QByteArray saved = contents(opened);
        if (answer == Cancel || answer == Escape) {
            QCOMPARE(saved, original);
            QVERIFY(session.form().workspace().descriptorLines.isEmpty());
            return;
        }
        const bool kept = answer == Keep;
        QCOMPARE(saved, DocumentCommands::savedFileBytes(session.previewLines()));
        QCOMPARE(saved, session.savedAfterOpen(session.copySample(gearboxSample, "again"),
                                               kept ? Extra::OtherElements::Keep : Extra::OtherElements::Remove));
        QCOMPARE(saved.contains("<inputBindings>"), kept);
        QVERIFY(saved.contains("<l10n>"));
        QVERIFY(saved.contains("<author>Mogli</author>"));

        session.save({int(Keep)});
        QCOMPARE(session.dialogs.kinds(), kept ? QStringList{"choice"} : QStringList());
        QCOMPARE(contents(opened), saved);
    }

    // In English, with more than a dozen elements: twelve are named and the rest counted.
    void theQuestionInEnglishNamesAtMostADozen()
    {
        Session session("English");
        QByteArray others;
        for (int i = 1; i <= 14; ++i)
            others += QString("<extra%1/>").arg(i, 2, 10, QChar('0')).toUtf8();
        const QString opened = session.path("many/modDesc.xml");
        writeContents(opened, "<modDesc descVersion=\"23\"><author>A</author>" + others + "</modDesc>");
        session.open(opened);

        session.save({int(Remove)});
        QCOMPARE(session.dialogs.kinds(), QStringList{"choice"});
        const UserDialogs::Choice asked = session.dialogs.choicesAsked.first();
        QCOMPARE(asked.caption, QString("Keep elements?"));
        QCOMPARE(asked.buttons, QStringList({"Keep them", "Remove them", "Cancel"}));
        QVERIFY2(asked.text.contains("    extra11\n    extra12\n    and 2 more\n"), qPrintable(asked.text));
        QVERIFY(!asked.text.contains("extra13"));
        QVERIFY(!contents(opened).contains("extra"));
    }

    // Save As writes the opened descriptor as Save would: to a new file or archive it asks about
    // what the form does not show (Keep the default), so a copy keeps the mod's script; over
    // another existing file it asks first whether to replace it (No, the default, shows the dialog
    // again), and that file's own elements do not come in.
    void saveAsWritesTheOpenedDescriptor_data()
    {
        QTest::addColumn<QString>("target"); // "new.xml", "new.zip", or "other": a copy of the gearbox sample
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("expectedCaptions");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("kept");

        const QString keep = "Elemente behalten?";
        const QString replace = "replace"; // Qt's own question, in Qt's words
        QTest::newRow("new file, Keep") << "new.xml" << QList<int>{int(Keep)} << QStringList{keep} << true << true;
        QTest::newRow("new archive, Keep") << "new.zip" << QList<int>{int(Keep)} << QStringList{keep} << true << true;
        QTest::newRow("new file, Remove") << "new.xml" << QList<int>{int(Remove)} << QStringList{keep} << true << false;
        QTest::newRow("new file, Escape: nothing written")
            << "new.xml" << QList<int>{} << QStringList{keep} << false << false;
        QTest::newRow("another file, replace, Keep")
            << "other" << QList<int>{0, int(Keep)} << QStringList{replace, keep} << true << true;
        QTest::newRow("another file, replace, Remove")
            << "other" << QList<int>{0, int(Remove)} << QStringList{replace, keep} << true << false;
        QTest::newRow("another file, Escape, then the dialog cancelled")
            << "other" << QList<int>{} << QStringList{replace} << false << false;
    }

    void saveAsWritesTheOpenedDescriptor()
    {
        QFETCH(QString, target);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, expectedCaptions);
        QFETCH(bool, written);
        QFETCH(bool, kept);

        Session session;
        // The lower-case name of a published mod, as Open lists it among all XML files.
        const QString opened = session.path("lightaddon/moddesc.xml");
        writeContents(opened,
                      contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/fs15-lightaddon-lowercasename.xml")));
        session.open(opened);
        QCOMPARE(session.dialogs.errors(), QStringList());
        session.dialogs.shown.clear();
        session.dialogs.choicesAsked.clear();

        const QString path = target == "other" ? session.copySample(gearboxSample, "other") : session.path(target);
        const QByteArray before = contents(path);
        session.dialogs.fileAnswers = {path};
        session.dialogs.choiceAnswers = answers;
        session.form().Speichernals1->trigger();

        const UserDialogs::Choice replaceQuestion = FileDialog::replaceQuestion(path);
        QStringList captions;
        for (const UserDialogs::Choice& choice : session.dialogs.choicesAsked)
            captions << (choice.text == replaceQuestion.text ? QString("replace") : choice.caption);
        QCOMPARE(captions, expectedCaptions);
        if (captions.endsWith("Elemente behalten?")) {
            const UserDialogs::Choice asked = session.dialogs.choicesAsked.last();
            QCOMPARE(asked.defaultButton, int(Keep));
            QVERIFY2(asked.text.contains(opened) && asked.text.contains(path) &&
                         asked.text.contains("extraSourceFiles"),
                     qPrintable(asked.text));
        }
        const QByteArray saved =
            ModArchive::isArchivePath(path) && written ? ModArchive::readDescriptor(path).bytes : contents(path);
        if (!written) {
            QCOMPARE(saved, before);
            return;
        }
        QVERIFY(saved.contains("<author>"));
        QCOMPARE(saved.contains("<extraSourceFiles>"), kept);
        QVERIFY(!saved.contains("gearboxMogli"));
        QCOMPARE(session.form().currentFileName(), opened);
    }

    // The desktop's message box: Escape takes the escape button, Enter the default one, whatever
    // their places.
    void theRealQuestionAnswersEscapeAndEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 2;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 1;
    }

    void theRealQuestionAnswersEscapeAndEnter()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        UserDialogs::Choice choice{"Caption", "Text", {"A", "B", "C"}, 1, 2};
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&press, key] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                press.stop();
                QTest::keyClick(box, Qt::Key(key));
            }
        });
        press.start(10);
        DesktopDialogs dialogs;
        QCOMPARE(dialogs.askChoice(nullptr, choice), expected);
    }

    // The File menu's setting: off at first, stored at once, read at the next start, captioned in
    // the interface language. While it is on, Save keeps without asking and the preview shows it.
    void theSettingKeepsWithoutAsking()
    {
        Session session;
        QAction* setting = session.form().keepOtherElementsAction;
        QVERIFY(setting->isCheckable());
        QVERIFY(!setting->isChecked());
        QCOMPARE(setting->text(), QString("&Elemente behalten, die das Formular nicht zeigt"));
        session.form().English1->trigger();
        QCOMPARE(setting->text(), QString("&Keep elements the form does not show"));

        setting->trigger();
        QCOMPARE(session.setting("KeepOtherElements"), QString("1"));
        session.start();
        QVERIFY(session.form().keepOtherElementsAction->isChecked());

        const QString opened = session.copySample(gearboxSample, "gearbox");
        session.open(opened);
        session.form().Vorschau1->trigger();
        QVERIFY(session.previewLines().join('\n').contains("<inputBindings>"));
        session.save();
        QCOMPARE(session.dialogs.kinds(), QStringList());
        QCOMPARE(contents(opened), DocumentCommands::savedFileBytes(session.previewLines()));
        QVERIFY(contents(opened).contains("<inputBindings>"));

        session.form().keepOtherElementsAction->trigger();
        QCOMPARE(session.setting("KeepOtherElements"), QString("0"));
        session.form().Vorschau1->trigger();
        QVERIFY(!session.previewLines().join('\n').contains("<inputBindings>"));
        session.save({int(Cancel)});
        QCOMPARE(session.dialogs.kinds(), QStringList{"choice"});
    }

    // Every published descriptor that is well-formed opens whole, and Save with nothing changed
    // gives back the same mod: the same tree as the file, the same bytes as the tool writes. One
    // that is not well-formed leaves a new form and is never written.
    void everySampleSavedUnchangedIsTheSameMod_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("keep");
        for (const QString& name : QDir(QStringLiteral(FURROWQUILL_TEST_DATA "/samples")).entryList({"*.xml"})) {
            QTest::addRow("%s, kept", qPrintable(name)) << name << true;
            QTest::addRow("%s, removed", qPrintable(name)) << name << false;
        }
    }

    void everySampleSavedUnchangedIsTheSameMod()
    {
        QFETCH(QString, sample);
        QFETCH(bool, keep);
        Session session;
        const QString opened = session.copySample(sample, "mod");
        const QByteArray original = contents(opened);
        session.open(opened);
        if (session.form().currentFileName().isEmpty()) {
            QCOMPARE(session.dialogs.errors().size(), 1);
            session.save();
            QCOMPARE(contents(opened), original);
            return;
        }
        QCOMPARE(session.dialogs.errors(), QStringList());
        const QByteArray tool = session.savedAfterOpen(
            session.copySample(sample, "tool"), keep ? Extra::OtherElements::Keep : Extra::OtherElements::Remove);
        session.form().preferences().setKeepOtherElements(keep);
        session.save({int(Remove)});
        const QByteArray saved = contents(opened);
        QCOMPARE(saved, tool);
        if (keep)
            QCOMPARE(SameTree::canonicalTree(saved), SameTree::canonicalTree(original));
    }

    // Typed into one field in the window and saved keeping, every published descriptor that opens
    // changes in that field's element alone.
    void everySampleWithTheAuthorTypedChangesThatElementAlone_data()
    {
        QTest::addColumn<QString>("sample");
        for (const QString& name : QDir(QStringLiteral(FURROWQUILL_TEST_DATA "/samples")).entryList({"*.xml"}))
            QTest::newRow(qPrintable(name)) << name;
    }

    void everySampleWithTheAuthorTypedChangesThatElementAlone()
    {
        QFETCH(QString, sample);
        Session session;
        const QString opened = session.copySample(sample, "mod");
        const QByteArray original = contents(opened);
        session.open(opened);
        if (session.form().currentFileName().isEmpty())
            return; // not well-formed: the row above shows it is never written
        auto* author = session.form().findChild<QLineEdit*>("AdvEdit1");
        author->selectAll();
        QTest::keyClicks(author, "Neuer Autor");
        session.form().preferences().setKeepOtherElements(true);
        session.save();

        pugi::xml_document expected;
        QVERIFY(expected.load_buffer(original.constData(), size_t(original.size()),
                                     pugi::parse_default | pugi::parse_comments));
        pugi::xml_node element = expected.document_element().child("author");
        if (!element)
            element = expected.document_element().append_child("author");
        while (element.first_child())
            element.remove_child(element.first_child());
        element.append_child(pugi::node_pcdata).set_value("Neuer Autor");
        std::ostringstream text;
        expected.save(text);
        QCOMPARE(SameTree::canonicalTree(contents(opened)),
                 SameTree::canonicalTree(QByteArray::fromStdString(text.str())));
    }

    // What the form cannot edit as the file has it is locked, with a tip that says why, and Open
    // says once what the form shows otherwise; New frees it again.
    void whatTheFormCannotEditIsLocked()
    {
        Session session;
        session.open(session.copySample("fs17-mtz50-brands.xml", "fs17"));
        QCOMPARE(session.dialogs.kinds(), QStringList({"open", "information"}));
        QVERIFY2(session.dialogs.shown.last().text.contains("storeItems/storeItem"),
                 qPrintable(session.dialogs.shown.last().text));
        TForm1& form = session.form();
        QVERIFY(form.CheckBox1->isChecked());
        QGroupBox* shop = form.findChild<QGroupBox*>("GroupBox8");
        QVERIFY(!shop->isEnabled());
        QVERIFY(!shop->toolTip().isEmpty());
        form.CheckBox1->click();
        form.CheckBox1->click();
        QVERIFY(!shop->isEnabled());

        const QString markup = session.path("markup/modDesc.xml");
        writeContents(markup, "<modDesc descVersion=\"23\"><author><first>A</first></author></modDesc>");
        session.open(markup);
        QCOMPARE(shop->toolTip(), QString());
        auto* author = form.findChild<QLineEdit*>("AdvEdit1");
        QVERIFY(author->isReadOnly());
        QVERIFY(author->toolTip().contains("Elemente"));
        form.English1->trigger();
        QVERIFY(author->toolTip().contains("elements"));
        form.Neu1->trigger();
        QVERIFY(!author->isReadOnly());
        QCOMPARE(author->toolTip(), QString());
    }

    // A function given in two languages is one item of the function list, in the interface
    // language; it follows a switch of the language and is saved as it was.
    void aFunctionInTwoLanguagesFollowsTheLanguage()
    {
        Session session;
        const QString opened = session.copySample("fs15-silobaler.xml", "silobaler");
        const QByteArray original = contents(opened);
        session.open(opened);
        QCOMPARE(session.dialogs.kinds(), QStringList({"open"}));
        auto* functions = session.form().findChild<QListWidget*>("ListBox1");
        QCOMPARE(functions->findItems("Umschaltbar auf Silopresse", Qt::MatchExactly).size(), 1);
        QVERIFY(functions->findItems("Umschaltbar auf Silopresse", Qt::MatchExactly).first()->isSelected());
        session.form().English1->trigger();
        QCOMPARE(functions->findItems("Umschaltbar auf Silopresse", Qt::MatchExactly).size(), 0);
        QVERIFY(functions->findItems("Switchable to silobaler", Qt::MatchExactly).first()->isSelected());
        session.form().preferences().setKeepOtherElements(true);
        session.save();
        QCOMPARE(SameTree::canonicalTree(contents(opened)), SameTree::canonicalTree(original));
    }
};

QTEST_MAIN(TstRealmods)
#include "tst_realmods.moc"
