#include "base/Error.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
#include "windows/LanguagesWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

Q_DECLARE_METATYPE(Language)

namespace {

const DataFolder shippedData = shippedDataFolder();

// A published mod with its texts in six languages and an l10n section, opened as Open does.
struct OpenedMod {
    OpenedMod() : settings(shippedData.settingsFile())
    {
        DocumentCommands::fillAtStart(workspace, settings, shippedData);
        DocumentCommands::openDescriptor(workspace, settings, shippedData,
                                         QStringLiteral(FURROWQUILL_TEST_DATA "/samples/fs15-autocombine.xml"));
    }

    SettingsStore settings;
    Workspace workspace;
    FakeDialogs dialogs;
    LanguagesWindow window{nullptr, dialogs, workspace.texts, workspace.fields};

    QModelIndex cell(int row, const QString& language)
    {
        return window.model().index(row, int(window.model().languages().indexOf(language)));
    }
};

constexpr int titleRow = 0;
constexpr int descriptionRow = 1;

} // namespace

class TstLanguageswindow : public QObject {
    Q_OBJECT

private slots:
    // A row per text, a column per language the mod uses, in the order of the game's codes.
    void showsEveryTextInEveryLanguage()
    {
        OpenedMod mod;
        LanguagesTable& table = mod.window.model();
        QCOMPARE(table.languages(), (QStringList{"en", "de", "fr", "it", "pl", "ru"}));
        QCOMPARE(table.rowCount(), int(mod.workspace.texts.rows().size()));
        QCOMPARE(table.data(mod.cell(titleRow, "de"), Qt::DisplayRole).toString(), mod.workspace.fields.titleDe.text());
        QCOMPARE(table.data(mod.cell(titleRow, "pl"), Qt::DisplayRole).toString(),
                 QString("Auto Combine - Polskie tłumaczenie Dzi4d3k"));
    }

    // German and English cells are the form's fields, both ways, and the view hears of each change.
    void germanAndEnglishCellsAreTheFormsFields()
    {
        OpenedMod mod;
        LanguagesTable& table = mod.window.model();
        QVERIFY(table.setData(mod.cell(titleRow, "de"), QString("Neuer Titel"), Qt::EditRole));
        QCOMPARE(mod.workspace.fields.titleDe.text(), QString("Neuer Titel"));
        QSignalSpy shown(&table, &QAbstractItemModel::dataChanged);
        mod.workspace.fields.descriptionEn.setText("Changed in the form");
        QVERIFY(!shown.isEmpty());
        QCOMPARE(table.data(mod.cell(descriptionRow, "en"), Qt::DisplayRole).toString(),
                 QString("Changed in the form"));
    }

    // An emptied cell is marked, shows the English text greyed, and holds nothing when edited.
    void aMissingTextShowsTheEnglishFallback()
    {
        OpenedMod mod;
        LanguagesTable& table = mod.window.model();
        const QModelIndex french = mod.cell(titleRow, "fr");
        QVERIFY(!table.isMissing(titleRow, int(table.languages().indexOf("fr"))));
        QVERIFY(table.setData(french, QString(), Qt::EditRole));
        QVERIFY(table.isMissing(french.row(), french.column()));
        QCOMPARE(table.data(french, Qt::DisplayRole).toString(), mod.workspace.fields.titleEn.text());
        QCOMPARE(table.data(french, Qt::EditRole).toString(), QString());
        QCOMPARE(table.data(french, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QVERIFY(table.data(french, Qt::BackgroundRole).isValid());
    }

    // A language of the game becomes a column; a key is added as a row and taken out again.
    void addsALanguageAndAKey()
    {
        OpenedMod mod;
        LanguagesWindow& window = mod.window;
        QVERIFY(window.languageBox->findText("fr") < 0);
        window.languageBox->setCurrentIndex(window.languageBox->findText("es"));
        window.addLanguage();
        QVERIFY(window.model().languages().contains("es"));
        QVERIFY(window.languageBox->findText("es") < 0);

        const int rows = window.model().rowCount();
        window.keyEdit->setText("MY_NEW_KEY");
        window.addKey();
        QCOMPARE(window.model().rowCount(), rows + 1);
        QCOMPARE(window.model().headerData(rows, Qt::Vertical, Qt::DisplayRole).toString(), QString("MY_NEW_KEY"));
        QVERIFY(window.model().setData(window.model().index(rows, 0), QString("Text"), Qt::EditRole));
        QCOMPARE(mod.workspace.texts.l10nText("MY_NEW_KEY")->texts().size(), 1);
        window.table->setCurrentIndex(window.model().index(rows, 0));
        window.removeKey();
        QCOMPARE(window.model().rowCount(), rows);
        QVERIFY(!mod.workspace.texts.rowOfKey("MY_NEW_KEY"));
    }

    // A description is edited in several lines, a title in one.
    void descriptionsAreEditedInSeveralLines()
    {
        OpenedMod mod;
        mod.window.show();
        QTableView& table = *mod.window.table;
        table.openPersistentEditor(mod.cell(descriptionRow, "fr"));
        QVERIFY(table.viewport()->findChild<QPlainTextEdit*>());
        table.closePersistentEditor(mod.cell(descriptionRow, "fr"));
        table.openPersistentEditor(mod.cell(titleRow, "fr"));
        QVERIFY(table.viewport()->findChild<QLineEdit*>());
    }

    // A cell's editor takes a text longer than a line edit keeps by default, and committing it
    // leaves the text whole.
    void aLongTextIsEditedWhole()
    {
        OpenedMod mod;
        mod.window.show();
        LanguagesTable& model = mod.window.model();
        const QString longTitle = QString(40000, u'x') + QStringLiteral("END");
        QVERIFY(model.setData(mod.cell(titleRow, "fr"), longTitle, Qt::EditRole));
        QTableView& table = *mod.window.table;
        table.openPersistentEditor(mod.cell(titleRow, "fr"));
        auto* editor = table.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), longTitle);
        table.itemDelegate()->setModelData(editor, &model, mod.cell(titleRow, "fr"));
        QCOMPARE(model.data(mod.cell(titleRow, "fr"), Qt::EditRole).toString(), longTitle);
    }

    // In both interface languages (and at the scales the tests run at) every caption fits its
    // control and every control lies inside the window.
    void textsFitTheirPlaces_data()
    {
        QTest::addColumn<Language>("language");
        QTest::newRow("German") << Language::German;
        QTest::newRow("English") << Language::English;
    }

    void textsFitTheirPlaces()
    {
        QFETCH(Language, language);
        OpenedMod mod;
        LanguagesWindow& window = mod.window;
        window.showIn(language);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle().endsWith("Languages"), language == Language::English);
        for (QPushButton* button :
             {window.addLanguageButton, window.addKeyButton, window.removeKeyButton, window.Button1}) {
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                     qPrintable(button->text()));
            QVERIFY2(window.rect().contains(button->geometry()), qPrintable(button->text()));
        }
        const QRect hint = window.hintLabel->fontMetrics().boundingRect(QRect(0, 0, window.hintLabel->width(), 1000),
                                                                        Qt::TextWordWrap, window.hintLabel->text());
        QVERIFY(hint.height() <= window.hintLabel->height());
        QVERIFY(window.table->height() > 100);
        QCOMPARE(window.model().headerData(titleRow, Qt::Vertical, Qt::DisplayRole).toString(),
                 language == Language::English ? QString("Title") : QString("Titel"));
    }
};

QTEST_MAIN(TstLanguageswindow)
#include "tst_languageswindow.moc"
