// Qt's own texts follow the interface language: message-box buttons, the edit fields' context
// menus and the file dialogs are German under "Deutsch" and English under "English", from the
// start and after every switch.

#include "app/PlatformTranslation.h"
#include "lang/TextCatalogue.h"
#include "shell/FileDialog.h"
#include "tests/support/FormFixture.h"
#include "widgets/TAdvEdit.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Holds one sample of each kind of Qt text. The texts read from live widgets and the expected ones
// share this type, so they can be compared field by field.
struct QtTexts {
    QString yes, no, cancel;
    QString firstContextItem; // the edit field's context menu, without its shortcut
    QString lookIn;           // the file dialog's folder box
};

// The message box, menu and file dialog are built anew on each call and never shown. Their texts
// are therefore those of the language in use at the time of the call.
QtTexts shownQtTexts(TAdvEdit* edit)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The caller owns the menu this returns, so the pointer deletes it.
    const std::unique_ptr<QMenu> contextMenu(edit->createStandardContextMenu());
    QFileDialog dialog;
    // Keeps to Qt's own dialog, since a platform dialog would not take its labels from Qt's
    // catalogue.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text(), contextMenu->actions().value(0)->text().section(u'\t', 0, 0),
            dialog.labelText(QFileDialog::LookIn)};
}

const QtTexts german{u"&Ja"_s, u"&Nein"_s, u"Abbrechen"_s, u"&Rückgängig"_s, u"Suchen in:"_s};
const QtTexts english{u"&Yes"_s, u"&No"_s, u"Cancel"_s, u"&Undo"_s, u"Look in:"_s};

// A failing QCOMPARE returns from this function only: the test is marked as failed, but its
// remaining steps still run.
void compareTexts(const QtTexts& shown, const QtTexts& expected)
{
    QCOMPARE(shown.yes, expected.yes);
    QCOMPARE(shown.no, expected.no);
    QCOMPARE(shown.cancel, expected.cancel);
    QCOMPARE(shown.firstContextItem, expected.firstContextItem);
    QCOMPARE(shown.lookIn, expected.lookIn);
}

} // namespace

class TstPlatformTranslation : public QObject {
    Q_OBJECT

private slots:
    // Whatever language an earlier test left, each starts from Qt's English.
    void init() { PlatformTranslation::use(TextCatalogue::English); }

    void followsTheStoredLanguageAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("germanTexts");
        QTest::newRow("Deutsch") << u"Deutsch"_s << true;
        QTest::newRow("English") << u"English"_s << false;
        // Differs from the first row only in its lower-case d, so the stored name has to match
        // exactly.
        QTest::newRow("unrecognised language: Qt's English") << u"deutsch"_s << false;
    }

    void followsTheStoredLanguageAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(bool, germanTexts);

        FormFixture form;
        // The language has to be stored before start(), which is where the form takes it up.
        form.setSetting(u"Config"_s, u"Language"_s, stored);
        TForm1& window = form.start();
        compareTexts(shownQtTexts(window.AdvEdit1), germanTexts ? german : english);
    }

    void followsEverySwitch()
    {
        FormFixture form;
        TForm1& window = form.start();
        // init() has just set English and no language is stored here, so the German texts come
        // from the form's own start.
        compareTexts(shownQtTexts(window.AdvEdit1), german);
        // Qt reads the layout direction from its translated texts, so a change of catalogue could
        // turn it.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

        window.English1->trigger();
        compareTexts(shownQtTexts(window.AdvEdit1), english);
        window.Deutsch1->trigger();
        compareTexts(shownQtTexts(window.AdvEdit1), german);
        // Choosing German again leaves one German catalogue in place, and English removes it.
        window.Deutsch1->trigger();
        window.English1->trigger();
        compareTexts(shownQtTexts(window.AdvEdit1), english);
    }

    // The questions the save dialog asks in Qt's own words follow the interface language too.
    void theSaveDialogsQuestionsFollowTheLanguage()
    {
        FormFixture form;
        TForm1& window = form.start();
        const QString path = u"/mods/FS15_A/modDesc.xml"_s;
        // Both German texts are fetched before the switch and checked after it, because each call
        // words its text in the current language.
        const UserDialogs::Choice germanQuestion = FileDialog::replaceQuestion(path);
        const QString germanMissing = UserDialogs::missingFolderMessage(u"/mods/none"_s);
        window.English1->trigger();
        const UserDialogs::Choice englishQuestion = FileDialog::replaceQuestion(path);
        QCOMPARE(englishQuestion.text, u"modDesc.xml already exists.\nDo you want to replace it?"_s);
        QCOMPARE(englishQuestion.buttons, (QStringList{u"&Yes"_s, u"&No"_s}));
        // Button 1 is "&No", so Enter and Escape both leave the existing file alone.
        QCOMPARE(englishQuestion.defaultButton, 1);
        QCOMPARE(englishQuestion.escapeButton, 1);
        QVERIFY(UserDialogs::missingFolderMessage(u"/mods/none"_s).contains(u"Directory not found"_s));
        QVERIFY2(germanQuestion.text.contains(u"modDesc.xml existiert bereits"_s), qPrintable(germanQuestion.text));
        QCOMPARE(germanQuestion.buttons.size(), 2);
        QVERIFY2(germanQuestion.buttons.first().contains(u"Ja"_s), qPrintable(germanQuestion.buttons.first()));
        // The German wording is not pinned: the path must appear and the English phrase must not.
        QVERIFY2(germanMissing.contains(u"/mods/none"_s) && !germanMissing.contains(u"Directory not found"_s),
                 qPrintable(germanMissing));
    }
};

QTEST_MAIN(TstPlatformTranslation)
#include "tst_platformtranslation.moc"
