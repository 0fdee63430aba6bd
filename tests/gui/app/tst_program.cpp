// The program as a user drives it: the three windows built by Program on a copy of the shipped
// data folder, the fields typed into, the commands given by their shortcuts, and every dialog
// answered by a fake that records what the program asked and showed.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileContents.h"
#include "widgets/TAdvEdit.h"
#include "widgets/TAdvMemo.h"
#include "windows/AboutWindow.h"
#include "windows/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

const QString gearboxSample = QStringLiteral("fs15-gearbox-samplemod1.xml");

// Sees the application being asked to quit.
class QuitWatcher : public QObject {
public:
    QuitWatcher() { qApp->installEventFilter(this); }
    bool quitAsked = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Quit)
            quitAsked = true;
        return false;
    }
};

// Types `text` over the edit's value, a key per character (QTest::keyClicks takes ASCII only).
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// The program on its own copy of the shipped data folder, its main window shown.
class Session {
public:
    // `startLanguage`, when given, is stored in the settings file before the program starts.
    explicit Session(const QString& startLanguage = {}) : m_data(m_copy.data())
    {
        if (!startLanguage.isEmpty())
            SettingsStore(m_data.settingsFile()).WriteString("Config", "Language", startLanguage);
        program = std::make_unique<Program>(m_data, dialogs);
        form().show();
    }

    // A program started on a data folder that is not there.
    struct WithoutData {};
    explicit Session(WithoutData) : m_data(m_copy.path("missing/Data"))
    {
        program = std::make_unique<Program>(m_data, dialogs);
        form().show();
    }

    TForm1& form() { return *program->Form1; }
    TForm2& about() { return *program->Form2; }
    TForm3& preview() { return *program->Form3; }
    DescriptorFields& fields() { return form().workspace().fields; }
    const DataFolder& data() const { return m_data; }

    QString setting(const QString& key) const
    {
        return SettingsStore(m_data.settingsFile()).ReadString("Config", key, "(absent)");
    }

    // A path in the session's own folder.
    QString path(const QString& name) const { return m_copy.path(name); }

    // A copy of a sample as "<name>/modDesc.xml" in the session's folder, so that saving over it
    // leaves the sample alone.
    QString copySample(const QString& sample)
    {
        QString target = path(QFileInfo(sample).baseName() + "/modDesc.xml");
        writeContents(target, contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + sample));
        return target;
    }

    // Presses a shortcut on the main window, which is made the active window first, as it is when
    // the user types.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        form().activateWindow();
        if (!QTest::qWaitForWindowActive(&form()))
            qWarning("the main window did not become active");
        QTest::keyPress(&form(), key, modifiers);
        // A command that disables the window (Preview, About) leaves the key's release to the
        // window it shows; a disabled window does not take it.
        if (form().isEnabled())
            QTest::keyRelease(&form(), key, modifiers);
    }

    // Presses a shortcut inside the application's event loop (outside it, quitting does nothing)
    // and tells whether the command asked the application to quit and the loop ended.
    bool pressQuits(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QuitWatcher watcher;
        QTimer::singleShot(0, [&] {
            press(key, modifiers);
            if (!watcher.quitAsked)
                QCoreApplication::exit(1);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(10000);
        const int code = QApplication::exec();
        return watcher.quitAsked && code == 0;
    }

    void closePreview() { QTest::mouseClick(preview().Button1, Qt::LeftButton); }
    void closeAbout() { QTest::mouseClick(about().Button1, Qt::LeftButton); }

    void switchLanguage(const QString& language)
    {
        (language == "English" ? form().English1 : form().Deutsch1)->trigger();
    }

    FakeDialogs dialogs;
    std::unique_ptr<Program> program;

private:
    DataFolderCopy m_copy;
    DataFolder m_data;
};

} // namespace

class TstProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(shippedDataFolder().templateDescriptor()).isFile(),
                 "the build copies Data/ beside the tests");
    }

    // One user's way through the program: type, preview, save, open again, New, Exit.
    void typePreviewSaveOpenAndExit()
    {
        Session session;
        TForm1& form = session.form();
        TForm3& preview = session.preview();
        QVERIFY(!preview.isVisible());
        QVERIFY(!session.about().isVisible());

        typeInto(form.AdvEdit1, "Jörg Müller");
        typeInto(form.AdvEdit3, "Silopresse für Gras");
        typeInto(form.AdvEdit11, "1500");

        session.press(Qt::Key_F5);
        QVERIFY(preview.isVisible());
        QVERIFY(!form.isEnabled());
        const QStringList previewed = preview.AdvMemo1->Lines();
        QVERIFY2(previewed.join('\n').contains("<author>Jörg Müller</author>"), qPrintable(previewed.join('\n')));
        QVERIFY(previewed.join('\n').contains("<price>1500</price>"));
        QCOMPARE(preview.locationPanel->text(), QString("Speicherort: <kein>"));
        // Bytes as Save writes them: "ö" and "ü" take two each.
        QCOMPARE(preview.sizePanel->text(),
                 QString("Dateigröße: %1 byte").arg(DocumentCommands::savedFileBytes(previewed).size()));
        session.closePreview();
        QVERIFY(!preview.isVisible());
        QVERIFY(form.isEnabled());

        // Typed after the preview: Save must write the form as it is now. The hidden editor is left
        // alone, and shows what Save wrote once the preview is shown again.
        typeInto(form.AdvEdit2, "1.0");
        const QString target = session.path("modDesc.xml");
        session.dialogs.fileAnswers = {target};
        session.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(session.dialogs.kinds(), QStringList({"save"}));
        QCOMPARE(session.dialogs.shown.at(0).caption, QString("LS15 modDesc-File|modDesc.xml|LS15 Mod-Archiv|*.zip"));
        QCOMPARE(session.dialogs.shown.at(0).text, QString("modDesc.xml"));
        QVERIFY(!preview.AdvMemo1->Lines().join('\n').contains("<version>1.0</version>"));
        session.press(Qt::Key_F5);
        QVERIFY(preview.isVisible());
        QVERIFY(preview.AdvMemo1->Lines().join('\n').contains("<version>1.0</version>"));
        QCOMPARE(contents(target), DocumentCommands::savedFileBytes(preview.AdvMemo1->Lines()));
        session.closePreview();
        QCOMPARE(form.currentFileName(), QString());

        const QByteArray typedForm = FormJson::toJson(session.fields());
        session.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(form.AdvEdit1->text(), QString()); // the shipped settings hold no last author
        session.dialogs.fileAnswers = {target};
        session.press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(form.currentFileName(), target);
        QCOMPARE(FormJson::toJson(session.fields()), typedForm);
        QCOMPARE(form.AdvEdit3->text(), QString("Silopresse für Gras"));

        session.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(form.currentFileName(), QString());
        session.switchLanguage("English");
        typeInto(form.AdvEdit1, "Ann");
        session.dialogs.shown.clear();
        session.dialogs.choiceAnswers = {1}; // No
        QVERIFY(session.pressQuits(Qt::Key_Q, Qt::ControlModifier));
        QCOMPARE(session.dialogs.kinds(), QStringList({"choice"}));
        QCOMPARE(session.dialogs.shown.at(0).caption, QString("Save? | Speichern?"));
        QCOMPARE(session.dialogs.shown.at(0).text,
                 QString("Do you want to save the file?\nMöchten Sie die Datei speichern?"));
        QCOMPARE(session.setting("Language"), QString("English"));
        QCOMPARE(session.setting("LastAuthor"), QString("Ann"));
    }

    // The commands against the state of the current file name. Before the steps the author is
    // typed and the language switched to English, so that Exit's settings show when written; the
    // form is then changed, so New, Open and Exit with a file ask whether to save it first.
    // Files: "sample" is a copy of a sample opened by Open, "a" and "b" are new files. The step
    // "Type" changes the version.
    void documentCommands_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("fileAnswers");  // "" cancels
        QTest::addColumn<QList<int>>("choiceAnswers"); // none left is Escape
        QTest::addColumn<QStringList>("expectedDialogs");
        QTest::addColumn<QString>("expectedFileName");
        QTest::addColumn<QStringList>("expectedWritten"); // every other file keeps what it held
        QTest::addColumn<bool>("writerRan");
        QTest::addColumn<bool>("formKept");
        QTest::addColumn<bool>("quits");

        using L = QStringList;
        using A = QList<int>;
        constexpr int save = 0, discard = 1, yes = 0, no = 1;
        QTest::newRow("after start Save asks each time and the file name stays empty")
            << L{"Save", "Save"} << L{"a", "b"} << A{} << L{"save", "save"} << "" << L{"a", "b"} << true << true
            << false;
        QTest::newRow("a cancelled Save does not run the writer")
            << L{"Save"} << L{""} << A{} << L{"save"} << "" << L{} << false << true << false;
        QTest::newRow("after Open Save writes back without a dialog and Exit asks nothing")
            << L{"Open", "Save", "Exit"} << L{"sample"} << A{discard} << L{"choice", "open"} << "sample" << L{"sample"}
            << true << false << true;
        QTest::newRow("Save As after Open writes the chosen file and keeps the opened path")
            << L{"Open", "SaveAs"} << L{"sample", "a"} << A{discard} << L{"choice", "open", "save"} << "sample"
            << L{"a"} << true << false << false;
        QTest::newRow("Save As after start keeps the file name empty")
            << L{"SaveAs", "Save"} << L{"a", "b"} << A{} << L{"save", "save"} << "" << L{"a", "b"} << true << true
            << false;
        QTest::newRow("Exit with no file, No: settings written, nothing saved")
            << L{"Exit"} << L{} << A{no} << L{"choice"} << "" << L{} << false << true << true;
        QTest::newRow("Exit with no file, Yes, then cancel: settings still written")
            << L{"Exit"} << L{""} << A{yes} << L{"choice", "save"} << "" << L{} << false << true << true;
        QTest::newRow("Exit with no file, Yes: saved to the chosen file")
            << L{"Exit"} << L{"a"} << A{yes} << L{"choice", "save"} << "" << L{"a"} << true << true << true;
        QTest::newRow("Exit with no file, Escape: nothing saved or written, the program goes on")
            << L{"Exit"} << L{} << A{} << L{"choice"} << "" << L{} << false << true << false;
        QTest::newRow("New after Open empties the file name, so Exit asks")
            << L{"Open", "New", "Exit"} << L{"sample"} << A{discard, no} << L{"choice", "open", "choice"} << "" << L{}
            << false << false << true;
        QTest::newRow("cancelling Open changes nothing")
            << L{"Open"} << L{""} << A{discard} << L{"choice", "open"} << "" << L{} << false << true << false;
        QTest::newRow("cancelling Open after an Open keeps the opened file")
            << L{"Open", "Open", "Save"} << L{"sample", ""} << A{discard} << L{"choice", "open", "open"} << "sample"
            << L{"sample"} << true << false << false;
        QTest::newRow("Open on a changed form, Escape: no dialog, nothing changes")
            << L{"Open"} << L{"sample"} << A{} << L{"choice"} << "" << L{} << false << true << false;
        QTest::newRow("Open on a changed form, Save: saved first, then opened")
            << L{"Open"} << L{"a", "sample"} << A{save} << L{"choice", "save", "open"} << "sample" << L{"a"} << true
            << false << false;
        QTest::newRow("Open on a changed form, Save, then cancel: nothing opened")
            << L{"Open"} << L{""} << A{save} << L{"choice", "save"} << "" << L{} << false << true << false;
        QTest::newRow("New on a changed form, Escape: the form stays")
            << L{"New"} << L{} << A{} << L{"choice"} << "" << L{} << false << true << false;
        QTest::newRow("New on a changed form, Discard: the form is new")
            << L{"New"} << L{} << A{discard} << L{"choice"} << "" << L{} << false << false << false;
        QTest::newRow("Exit with a file, unchanged after Open: nothing asked")
            << L{"Open", "Exit"} << L{"sample"} << A{discard} << L{"choice", "open"} << "sample" << L{} << false
            << false << true;
        QTest::newRow("Exit with a file, changed, Save: written, then the end")
            << L{"Open", "Type", "Exit"} << L{"sample"} << A{discard, save} << L{"choice", "open", "choice"} << "sample"
            << L{"sample"} << true << false << true;
        QTest::newRow("Exit with a file, changed, Discard: the end, nothing written")
            << L{"Open", "Type", "Exit"} << L{"sample"} << A{discard, discard} << L{"choice", "open", "choice"}
            << "sample" << L{} << false << false << true;
        QTest::newRow("Exit with a file, changed, Escape: the program goes on")
            << L{"Open", "Type", "Exit"} << L{"sample"} << A{discard} << L{"choice", "open", "choice"} << "sample"
            << L{} << false << false << false;
    }

    void documentCommands()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, fileAnswers);
        QFETCH(QList<int>, choiceAnswers);
        QFETCH(QStringList, expectedDialogs);
        QFETCH(QString, expectedFileName);
        QFETCH(QStringList, expectedWritten);
        QFETCH(bool, writerRan);
        QFETCH(bool, formKept);
        QFETCH(bool, quits);

        Session session;
        const QMap<QString, QString> files{
            {"sample", session.copySample(gearboxSample)}, {"a", session.path("a.xml")}, {"b", session.path("b.xml")}};
        const auto file = [&](const QString& name) { return files.value(name); };
        QMap<QString, QByteArray> before;
        for (auto it = files.begin(); it != files.end(); ++it)
            before[it.key()] = contents(it.value());

        typeInto(session.form().AdvEdit1, "Ann");
        session.switchLanguage("English");
        const QByteArray formBefore = FormJson::toJson(session.fields());
        for (const QString& answer : fileAnswers)
            session.dialogs.fileAnswers << file(answer);
        session.dialogs.choiceAnswers = choiceAnswers;

        bool quit = false;
        for (const QString& step : steps) {
            if (step == "New")
                session.press(Qt::Key_N, Qt::ControlModifier);
            else if (step == "Open")
                session.press(Qt::Key_O, Qt::ControlModifier);
            else if (step == "Save")
                session.press(Qt::Key_S, Qt::ControlModifier);
            else if (step == "SaveAs")
                session.press(Qt::Key_S, Qt::AltModifier);
            else if (step == "Type")
                typeInto(session.form().AdvEdit2, "2.0");
            else if (step == "Exit")
                quit = session.pressQuits(Qt::Key_Q, Qt::ControlModifier);
        }

        QCOMPARE(session.dialogs.kinds(), expectedDialogs);
        QCOMPARE(session.form().currentFileName(), file(expectedFileName));
        const QStringList editorLines = session.preview().AdvMemo1->Lines();
        QCOMPARE(!session.form().workspace().descriptorLines.isEmpty(), writerRan);
        if (writerRan)
            QCOMPARE(editorLines, session.form().workspace().descriptorLines.toStringList());
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (expectedWritten.contains(it.key()))
                QCOMPARE(contents(it.value()), DocumentCommands::savedFileBytes(editorLines));
            else
                QCOMPARE(contents(it.value()), before.value(it.key()));
        }
        QCOMPARE(FormJson::toJson(session.fields()) == formBefore, formKept);

        QCOMPARE(quit, quits);
        QCOMPARE(session.setting("Language"), QString(quits ? "English" : "Deutsch"));
        QCOMPARE(session.setting("LastAuthor"), quits ? session.fields().author.text() : QString());
    }

    // The questions that keep a changed form and Exit's question, in the interface language:
    // Enter takes the first button, Escape the last, Cancel.
    void questionsOnAChangedFormAndAtExit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("German, New on a changed form")
            << "Deutsch" << false << "Änderungen speichern?" << QStringList{"Speichern", "Verwerfen", "Abbrechen"};
        QTest::newRow("English, New on a changed form")
            << "English" << false << "Save changes?" << QStringList{"Save", "Discard", "Cancel"};
        QTest::newRow("German, Exit without a file")
            << "Deutsch" << true << "Save? | Speichern?" << QStringList{"Ja", "Nein", "Abbrechen"};
        QTest::newRow("English, Exit without a file")
            << "English" << true << "Save? | Speichern?" << QStringList{"Yes", "No", "Cancel"};
    }

    void questionsOnAChangedFormAndAtExit()
    {
        QFETCH(QString, language);
        QFETCH(bool, withFile);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);

        Session session(language);
        typeInto(session.form().AdvEdit1, "Ann");
        if (withFile)
            QVERIFY(!session.pressQuits(Qt::Key_Q, Qt::ControlModifier));
        else
            session.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(session.dialogs.choicesAsked.size(), 1);
        const UserDialogs::Choice asked = session.dialogs.choicesAsked.first();
        QCOMPARE(asked.caption, caption);
        QCOMPARE(asked.buttons, buttons);
        QCOMPARE(asked.defaultButton, 0);
        QCOMPARE(asked.escapeButton, 2);
        if (withFile)
            QCOMPARE(asked.text, QString("Do you want to save the file?\nMöchten Sie die Datei speichern?"));
        QCOMPARE(session.fields().author.text(), QString("Ann"));
    }

    // The title names the current file and marks a changed form, until it is saved or replaced.
    void titleMarksTheFileAndChanges()
    {
        Session session;
        TForm1& form = session.form();
        const QString title = "Furrowquill :: modDesc Generator für LS15";
        QCOMPARE(form.windowTitle(), title);
        typeInto(form.AdvEdit1, "Ann");
        QTRY_COMPARE(form.windowTitle(), title + "*");
        session.fields().author.setText(""); // as it was: unchanged again
        QTRY_COMPARE(form.windowTitle(), title);

        const QString opened = session.copySample(gearboxSample);
        session.dialogs.fileAnswers = {opened};
        session.press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(form.windowTitle(), title + " - modDesc.xml");
        form.CheckBox2->click();
        QTRY_COMPARE(form.windowTitle(), title + " - modDesc.xml*");
        session.switchLanguage("English");
        QCOMPARE(form.windowTitle(), "Furrowquill :: modDesc Generator for LS15 - modDesc.xml*");
        session.dialogs.choiceAnswers = {0}; // the question on what the form does not show: keep
        session.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(form.windowTitle(), "Furrowquill :: modDesc Generator for LS15 - modDesc.xml");
        session.dialogs.fileAnswers = {session.path("copy.xml")};
        session.dialogs.choiceAnswers = {0};
        form.ListBox2->item(0)->setSelected(true);
        session.press(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(form.windowTitle(), "Furrowquill :: modDesc Generator for LS15 - modDesc.xml");
        session.dialogs.choiceAnswers = {1};
        typeInto(form.AdvEdit2, "9");
        session.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(form.windowTitle(), "Furrowquill :: modDesc Generator for LS15");
    }

    // Before Save writes over the current file that something else changed since it was opened
    // or saved (in size, time or content), it says so: Escape and Cancel keep that file.
    void savingOverAFileChangedOnDisk_data()
    {
        QTest::addColumn<QByteArray>("change"); // "": the same bytes written again, a new time only
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::newRow("unchanged: no question") << QByteArray("none") << QList<int>{} << false << true;
        QTest::newRow("other content, Escape") << QByteArray("content") << QList<int>{} << true << false;
        QTest::newRow("other content, Cancel") << QByteArray("content") << QList<int>{1} << true << false;
        QTest::newRow("other content, Save over it") << QByteArray("content") << QList<int>{0} << true << true;
        QTest::newRow("same size and content, other time") << QByteArray("time") << QList<int>{} << true << false;
        QTest::newRow("removed") << QByteArray("removed") << QList<int>{} << true << false;
    }

    void savingOverAFileChangedOnDisk()
    {
        QFETCH(QByteArray, change);
        QFETCH(QList<int>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, written);

        Session session;
        const QString opened = session.copySample("fs15-followme.xml");
        session.dialogs.fileAnswers = {opened};
        session.press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(session.dialogs.errors(), QStringList());
        session.form().preferences().setKeepOtherElements(true); // no question on what the form does not show
        typeInto(session.form().AdvEdit2, "7.7");

        QByteArray onDisk = contents(opened);
        if (change == "content") {
            onDisk.replace("<author>", "<author>X");
            writeContents(opened, onDisk);
        } else if (change == "time") {
            QFile file(opened);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        } else if (change == "removed") {
            QVERIFY(QFile::remove(opened));
            onDisk.clear();
        }
        session.dialogs.shown.clear();
        session.dialogs.choiceAnswers = answers;
        session.press(Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(!session.dialogs.choicesAsked.isEmpty(), asked);
        if (asked) {
            const UserDialogs::Choice question = session.dialogs.choicesAsked.first();
            QCOMPARE(question.caption, QString("Datei geändert"));
            QVERIFY2(question.text.contains(opened), qPrintable(question.text));
            QCOMPARE(question.buttons, QStringList({"Überschreiben", "Abbrechen"}));
            QCOMPARE(question.escapeButton, 1);
            QCOMPARE(question.defaultButton, 1);
        }
        QCOMPARE(contents(opened).contains("<version>7.7</version>"), written);
        if (!written)
            QCOMPARE(contents(opened), onDisk);
        // Saved, the file is the form's again: the next Save asks nothing.
        if (written) {
            session.dialogs.choicesAsked.clear();
            session.press(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(session.dialogs.choicesAsked.size(), 0);
        }
    }

    void openingASampleFillsTheWidgets()
    {
        Session session;
        TForm1& form = session.form();
        session.dialogs.fileAnswers = {session.copySample(gearboxSample)};
        session.press(Qt::Key_O, Qt::ControlModifier);

        QCOMPARE(session.dialogs.errors(), QStringList());
        const QList<std::pair<QLineEdit*, QString>> edits{
            {form.AdvEdit1, "Mogli"},
            {form.AdvEdit4, "Sample Mod"},
            {form.AdvEdit8, "Bührer 6135 - mit GearboxAddon Konfiguration"},
            {form.AdvEdit11, "65000"},
            {form.AdvEdit14, "Bührer"},
            {form.AdvEdit17, "135"}};
        // Each shows its text from the start, as the user reads it, also one longer than its field.
        for (const auto& [edit, expected] : edits) {
            QCOMPARE(edit->text(), expected);
            QCOMPARE(edit->cursorPosition(), 0);
        }
        QCOMPARE(form.ComboBox1->lineEdit()->cursorPosition(), 0);
        QVERIFY(form.RadioButton1->isChecked());
        QVERIFY(!form.RadioButton2->isChecked());
        QVERIFY(!form.CheckBox2->isChecked()); // <power>, not <neededPower>
        QCOMPARE(form.ComboBox1->currentText(), QString("brand_buehrer.png"));
        QCOMPARE(form.ComboBox2->currentText(), QString("tractors"));
    }

    // A file that is not well-formed is refused with how to mend it, and leaves the form as New
    // leaves it with no current file: Preview works, Save asks for a target, and the file that
    // failed is never written over.
    void openingAFileThatDoesNotLoad()
    {
        Session session;
        const QString opened = session.path("broken/modDesc.xml");
        const QByteArray broken("<modDesc><author>x</author>");
        writeContents(opened, broken);
        session.dialogs.fileAnswers = {opened};
        session.press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(session.dialogs.errors().size(), 1);
        QVERIFY2(session.dialogs.errors().at(0).contains("Berichtigen Sie die Stelle in einem Texteditor"),
                 qPrintable(session.dialogs.errors().at(0)));
        QCOMPARE(session.form().currentFileName(), QString());

        session.dialogs.shown.clear();
        session.press(Qt::Key_F5);
        QCOMPARE(session.dialogs.kinds(), QStringList());
        QVERIFY(session.preview().isVisible());
        session.preview().Button1->click();

        typeInto(session.form().AdvEdit1, "Ann");
        const QString target = session.path("elsewhere/modDesc.xml");
        QDir().mkpath(QFileInfo(target).path());
        session.dialogs.fileAnswers = {target};
        session.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(session.dialogs.kinds(), QStringList({"save"}));
        QCOMPARE(contents(opened), broken);
        QVERIFY(contents(target).contains("<author>Ann</author>"));
    }

    void savingIntoAMissingFolder()
    {
        Session session;
        typeInto(session.form().AdvEdit1, "Ann");
        const QString target = session.path("missing/modDesc.xml");
        session.dialogs.fileAnswers = {target};
        session.press(Qt::Key_S, Qt::ControlModifier);

        const QStringList errors = session.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).startsWith(QString("Datei \"%1\" kann nicht erstellt werden.").arg(target)),
                 qPrintable(errors.at(0)));
        QVERIFY(!QFileInfo::exists(target));
        // The editor already holds the new descriptor.
        QVERIFY(session.preview().AdvMemo1->Lines().join('\n').contains("<author>Ann</author>"));
        QCOMPARE(session.form().currentFileName(), QString());
    }

    // An error in a step of Exit is shown, the later steps are skipped, and the program goes on.
    void exitStopsAtAFailingStep_data()
    {
        QTest::addColumn<bool>("saveIntoMissingFolder"); // else the data folder goes away
        QTest::addColumn<QStringList>("expectedDialogs");
        QTest::addColumn<QString>("expectedErrorStart");
        QTest::addColumn<QString>("expectedErrorEnd");

        QTest::newRow("Yes, and the save fails: no settings written")
            << true << QStringList{"choice", "save", "error"} << "Datei \""
            << "";
        QTest::newRow("No, and the settings file cannot be written") << false << QStringList{"choice", "error"} << "In "
                                                                     << "Config.ini kann nicht geschrieben werden";
    }

    void exitStopsAtAFailingStep()
    {
        QFETCH(bool, saveIntoMissingFolder);
        QFETCH(QStringList, expectedDialogs);
        QFETCH(QString, expectedErrorStart);
        QFETCH(QString, expectedErrorEnd);

        Session session;
        typeInto(session.form().AdvEdit1, "Ann");
        if (saveIntoMissingFolder) {
            session.dialogs.choiceAnswers = {0}; // Yes
            session.dialogs.fileAnswers = {session.path("missing/modDesc.xml")};
        } else {
            session.dialogs.choiceAnswers = {1}; // No
            QVERIFY(QDir(session.data().folder()).removeRecursively());
        }
        QVERIFY(!session.pressQuits(Qt::Key_Q, Qt::ControlModifier));

        QCOMPARE(session.dialogs.kinds(), expectedDialogs);
        const QString error = session.dialogs.errors().at(0);
        QVERIFY2(error.startsWith(expectedErrorStart) && error.endsWith(expectedErrorEnd), qPrintable(error));
        if (saveIntoMissingFolder)
            QCOMPARE(session.setting("LastAuthor"), QString());
        QVERIFY(session.form().isVisible());
        QVERIFY(session.form().isEnabled());
    }

    // Without its data folder the program still starts: one error, the main window alone (the
    // others are made by their commands), and the commands report what is missing.
    void startWithoutTheDataFolder()
    {
        Session session{Session::WithoutData{}};
        const QStringList errors = session.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).contains("GER.bmp"), qPrintable(errors.at(0)));
        QVERIFY(!session.program->Form2.made() && !session.program->Form3.made() &&
                !session.program->checkWindow.made());
        QVERIFY(session.form().isVisible());
        QCOMPARE(session.form().currentFileName(), QString());

        session.press(Qt::Key_F5);
        QCOMPARE(session.dialogs.errors().size(), 2);
        QVERIFY(!session.preview().isVisible());
        session.press(Qt::Key_F1);
        QVERIFY(session.about().isVisible());
    }

    // The preview's status texts and Close caption come from the language when it is shown.
    void previewTexts_data()
    {
        QTest::addColumn<QString>("startLanguage");
        QTest::addColumn<QString>("switchTo"); // after a first preview, before the one checked
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("expectedLocation"); // "%1" for the opened file's path
        QTest::addColumn<QString>("expectedSizePrefix");
        QTest::addColumn<QString>("expectedClose");

        QTest::newRow("German, no file") << "Deutsch"
                                         << "" << false << "Speicherort: <kein>"
                                         << "Dateigröße: "
                                         << "Schließen";
        QTest::newRow("English, no file") << "English"
                                          << "" << false << "File Location: <none>"
                                          << "File Size: "
                                          << "Close";
        QTest::newRow("German, after Open the full path") << "Deutsch"
                                                          << "" << true << "Speicherort: %1"
                                                          << "Dateigröße: "
                                                          << "Schließen";
        QTest::newRow("English, after Open the full path") << "English"
                                                           << "" << true << "File Location: %1"
                                                           << "File Size: "
                                                           << "Close";
        QTest::newRow("switched to English between two previews") << "Deutsch"
                                                                  << "English" << false << "File Location: <none>"
                                                                  << "File Size: "
                                                                  << "Close";
        QTest::newRow("another language keeps the empty texts and the design caption") << "Français"
                                                                                       << "" << false << ""
                                                                                       << ""
                                                                                       << "Schließen";
    }

    void previewTexts()
    {
        QFETCH(QString, startLanguage);
        QFETCH(QString, switchTo);
        QFETCH(bool, opened);
        QFETCH(QString, expectedLocation);
        QFETCH(QString, expectedSizePrefix);
        QFETCH(QString, expectedClose);

        Session session(startLanguage);
        if (opened) {
            const QString path = session.copySample(gearboxSample);
            session.dialogs.fileAnswers = {path};
            session.press(Qt::Key_O, Qt::ControlModifier);
            expectedLocation = expectedLocation.arg(path);
        }
        if (!switchTo.isEmpty()) {
            session.press(Qt::Key_F5);
            session.closePreview();
            session.switchLanguage(switchTo);
        }
        // Typed last, so the editor must show a descriptor written for this preview.
        typeInto(session.form().AdvEdit1, "Ann");
        session.press(Qt::Key_F5);

        // Made by that command unless an earlier preview made it.
        TForm3& preview = session.preview();
        QCOMPARE(session.dialogs.errors(), QStringList());
        QVERIFY(preview.isVisible());
        QVERIFY(!session.form().isEnabled());
        const QStringList lines = preview.AdvMemo1->Lines();
        QVERIFY2(lines.join('\n').contains("<author>Ann</author>"), qPrintable(lines.join('\n')));
        QCOMPARE(preview.locationPanel->text(), expectedLocation);
        QCOMPARE(preview.sizePanel->text(),
                 QString("%1%2 byte").arg(expectedSizePrefix).arg(DocumentCommands::savedFileBytes(lines).size()));
        QCOMPARE(preview.Button1->text(), expectedClose);

        session.closePreview();
        QVERIFY(!preview.isVisible());
        QVERIFY(session.form().isEnabled());
    }

    void aboutTexts_data()
    {
        QTest::addColumn<QString>("startLanguage");
        QTest::addColumn<QString>("switchTo"); // after a first About, before the one checked
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedClose");

        const QString german = "Furrowquill :: modDesc Generator für LS15";
        const QString english = "Furrowquill :: modDesc Generator for LS15";
        QTest::newRow("German") << "Deutsch"
                                << "" << german << "Schließen";
        QTest::newRow("English") << "English"
                                 << "" << english << "Close";
        QTest::newRow("English, then German again") << "English"
                                                    << "Deutsch" << german << "Schließen";
        QTest::newRow("another language keeps the design texts") << "Français"
                                                                 << "" << german << "Schließen";
    }

    void aboutTexts()
    {
        QFETCH(QString, startLanguage);
        QFETCH(QString, switchTo);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedClose);

        Session session(startLanguage);
        if (!switchTo.isEmpty()) {
            session.press(Qt::Key_F1);
            session.closeAbout();
            session.switchLanguage(switchTo);
        }
        session.press(Qt::Key_F1);

        TForm2& about = session.about();

        QVERIFY(about.isVisible());
        QVERIFY(!session.form().isEnabled());
        QCOMPARE(about.Label1->text(), expectedTitle);
        QCOMPARE(about.Button1->text(), expectedClose);
        session.closeAbout();
        QVERIFY(!about.isVisible());
        QVERIFY(session.form().isEnabled());
        QCOMPARE(session.dialogs.kinds(), QStringList());
    }

    // The same message in either language, then the address, in that order.
    void update_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German interface") << "Deutsch";
        QTest::newRow("English interface") << "English";
    }

    void update()
    {
        QFETCH(QString, language);
        Session session(language);
        session.press(Qt::Key_F2);

        QCOMPARE(session.dialogs.kinds(), QStringList({"information", "url"}));
        QCOMPARE(session.dialogs.shown.at(0).caption, QString("Update..."));
        QCOMPARE(session.dialogs.shown.at(0).text,
                 QString("Mod-Homepage will be opened to look for a new version!\n"
                         "Mod-Homepage wird geöffnet, damit Sie nach einer neuen Version suchen können."));
        QCOMPARE(session.dialogs.shown.at(1).text, QString("https://www.farming-simulator.com/mods.php"));
        QVERIFY(session.form().isEnabled());
    }

    // A mod archive opens as its descriptor does, the preview names the descriptor inside it, and
    // Save writes the descriptor back into the archive, asking first about what the form does not
    // show.
    void openAndSaveAModArchive()
    {
        Session session;
        const QString archive = session.path("FS15_soilMod.zip");
        ModArchive::replaceDescriptorEntry(archive,
                                           contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/fs15-soilmod.xml")));

        session.dialogs.fileAnswers = {archive};
        session.press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(session.dialogs.errors(), QStringList());
        QCOMPARE(session.form().currentFileName(), archive);
        QVERIFY(!session.fields().author.text().isEmpty());

        session.press(Qt::Key_F5);
        QCOMPARE(session.preview().locationPanel->text(), "Speicherort: " + archive + " › modDesc.xml");
        session.closePreview();

        typeInto(session.form().AdvEdit2, "9");
        const QString version = session.fields().version.text();
        session.dialogs.choiceAnswers = {0}; // keep them
        session.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(session.dialogs.errors(), QStringList());
        QCOMPARE(session.dialogs.choicesAsked.size(), 1);
        const QByteArray saved = ModArchive::readDescriptor(archive).bytes;
        QVERIFY(saved.contains("<version>" + version.toUtf8() + "</version>"));
        QVERIFY2(saved.contains("<l10n filenamePrefix=\"modDesc_l10n\">"), saved.left(400).constData());
    }
};

QTEST_MAIN(TstProgram)
#include "tst_program.moc"
