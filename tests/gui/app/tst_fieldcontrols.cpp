/*
 * Checks that a Qt control and the field it is bound to hold the same value, whichever of the two
 * changes. Each test makes a field, binds a control to it with FieldControls::bind, changes one
 * side by the program or by simulated input, and reads the result. The field is declared before
 * its control, so the control goes first when a test ends. Tests that need the mouse or the
 * keyboard put the control in a window and show that window first.
 */
#include "app/FieldControls.h"
#include "descriptor/DescriptorFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

class TstFieldcontrols : public QObject {
    Q_OBJECT

private slots:
    void checkBoxAndSwitchFollowEachOther_data();
    void checkBoxAndSwitchFollowEachOther();
    void radioPairFollowsItsFields_data();
    void radioPairFollowsItsFields();
    void comboShowsTheFieldsItems();
    void comboTextBothWays();
    void listSelectionBothWays();
    void listTakesSeveralItemsSelectedAtOnce();
};

void TstFieldcontrols::checkBoxAndSwitchFollowEachOther_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("user clicks the check box") << "click";
    QTest::newRow("user presses space on it") << "space";
    QTest::newRow("program sets the field") << "field";
    QTest::newRow("program sets the check box") << "control";
}

void TstFieldcontrols::checkBoxAndSwitchFollowEachOther()
{
    QFETCH(QString, how);

    SwitchField field(true);
    QWidget window;
    auto* control = new QCheckBox(QStringLiteral("Shop aktivieren"), &window);
    // The field starts on and the box off, so the check after bind shows which side wins: the
    // field's value goes to the control.
    control->setChecked(false);
    FieldControls::bind(control, field);
    QVERIFY(control->isChecked());
    window.show();
    // Made after bind, so that the count below holds only the two changes of the loop and not the
    // first alignment.
    QSignalSpy toggled(&field, &SwitchField::toggled);

    // The field starts at true, so each pass is a real change: true to false, then false to true.
    // A click or a space only flips the box, so another order here would fail for the user's rows.
    for (const bool expected : {false, true}) {
        if (how == "click")
            QTest::mouseClick(control, Qt::LeftButton);
        else if (how == "space")
            QTest::keyClick(control, Qt::Key_Space);
        else if (how == "field")
            field.setChecked(expected);
        else
            control->setChecked(expected);
        QCOMPARE(field.isChecked(), expected);
        QCOMPARE(control->isChecked(), expected);
    }
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);
    QCOMPARE(toggled.at(1).at(0).toBool(), true);
}

void TstFieldcontrols::radioPairFollowsItsFields_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("no");

    QTest::newRow("user clicks Ja") << "click yes" << true << false;
    QTest::newRow("program selects Ja") << "field yes" << true << false;
    QTest::newRow("program selects Nein again") << "field yes, field no" << false << true;
    QTest::newRow("user clicks Ja, then Nein") << "click yes, click no" << false << true;
    // Clearing a field does not select its partner: the pair may have no answer at all, so both
    // end false.
    QTest::newRow("program clears Nein alone") << "clear no" << false << false;
}

void TstFieldcontrols::radioPairFollowsItsFields()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);
    QFETCH(bool, no);

    RadioField yesField(false);
    RadioField noField(true);
    yesField.pairWith(noField);
    QWidget window;
    auto* yesButton = new QRadioButton(QStringLiteral("Ja"), &window);
    auto* noButton = new QRadioButton(QStringLiteral("Nein"), &window);
    noButton->move(100, 0);
    FieldControls::bind(yesButton, yesField);
    FieldControls::bind(noButton, noField);
    window.show();
    QVERIFY(noButton->isChecked());
    QVERIFY(!yesButton->isChecked());

    // The row "click yes, click no" splits into two steps, done in turn. A step that matches no
    // branch does nothing, so a misspelt one shows only in the comparisons below.
    for (const QString& step : how.split(QStringLiteral(", "))) {
        if (step == "click yes")
            QTest::mouseClick(yesButton, Qt::LeftButton);
        else if (step == "click no")
            QTest::mouseClick(noButton, Qt::LeftButton);
        else if (step == "field yes")
            yesField.setChecked(true);
        else if (step == "field no")
            noField.setChecked(true);
        else if (step == "clear no")
            noField.setChecked(false);
    }

    QCOMPARE(yesField.isChecked(), yes);
    QCOMPARE(noField.isChecked(), no);
    QCOMPARE(yesButton->isChecked(), yes);
    QCOMPARE(noButton->isChecked(), no);
}

void TstFieldcontrols::comboShowsTheFieldsItems()
{
    ComboField field(true);
    field.setText(QStringLiteral("mine.png"));
    QComboBox control;
    FieldControls::bind(&control, field);
    QVERIFY(control.isEditable());

    // Made with true, the field sorts its items: b, A, c are shown as A, b, c. Fields made with
    // false in the other tests keep the given order.
    field.setItems({QStringLiteral("brand_b.png"), QStringLiteral("Brand_A.png"), QStringLiteral("brand_c.png")});
    QStringList shown;
    for (int i = 0; i < control.count(); ++i)
        shown << control.itemText(i);
    QCOMPARE(shown, QStringList({"Brand_A.png", "brand_b.png", "brand_c.png"}));
    // Filling the items neither takes the first item as the text nor loses the text.
    QCOMPARE(control.currentText(), QStringLiteral("mine.png"));
    QCOMPARE(field.text(), QStringLiteral("mine.png"));

    field.setText(QStringLiteral("brand_c.png"));
    QCOMPARE(control.currentText(), QStringLiteral("brand_c.png"));
    QCOMPARE(control.currentIndex(), 2);
    // A text that matches no item is shown all the same and is not added to the list, so the count
    // stays 3.
    field.setText(QStringLiteral("other.png"));
    QCOMPARE(control.currentText(), QStringLiteral("other.png"));
    QCOMPARE(control.count(), 3);
}

void TstFieldcontrols::comboTextBothWays()
{
    ComboField field(false);
    QWidget window;
    auto* control = new QComboBox(&window);
    control->setGeometry(10, 10, 200, 21);
    FieldControls::bind(control, field);
    field.setItems({QStringLiteral("tractors"), QStringLiteral("cultivators")});
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop, and the focus set below needs an active window to
    // take effect.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    control->setFocus();

    control->lineEdit()->selectAll();
    QTest::keyClicks(control->lineEdit(), QStringLiteral("sowingMachines"));
    QCOMPARE(field.text(), QStringLiteral("sowingMachines"));
    // By default Return in an editable QComboBox adds the typed text to the list; the count of 2
    // shows that the bound control leaves the items alone.
    QTest::keyClick(control->lineEdit(), Qt::Key_Return);
    QCOMPARE(control->count(), 2);
    QCOMPARE(control->currentText(), QStringLiteral("sowingMachines"));
    QCOMPARE(field.text(), QStringLiteral("sowingMachines"));

    control->setCurrentIndex(1); // the user picks an item from the list
    QCOMPARE(field.text(), QStringLiteral("cultivators"));
    QCOMPARE(field.items(), QStringList({"tractors", "cultivators"}));
}

void TstFieldcontrols::listSelectionBothWays()
{
    ListField field(true);
    field.setItems(DescriptorFields::knownFillTypes());
    QWidget window;
    auto* control = new QListWidget(&window);
    control->setGeometry(10, 10, 137, 82);
    FieldControls::bind(control, field);
    window.show();
    QCOMPARE(control->count(), 16);
    QCOMPARE(control->item(0)->text(), QStringLiteral("barley"));

    field.select(field.indexOf(QStringLiteral("wheat")));
    field.select(field.indexOf(QStringLiteral("barley")));
    QCOMPARE(field.selectedItems(), QStringList({"barley", "wheat"}));
    QCOMPARE(control->selectedItems().size(), 2);
    QVERIFY(control->item(field.indexOf(QStringLiteral("wheat")))->isSelected());

    // A Ctrl+click adds to the selection, in list order whatever the order of clicking.
    const int chaff = field.indexOf(QStringLiteral("chaff"));
    // The list is 82 pixels high and holds 16 items; the click goes to a place in the viewport, so
    // the row must be scrolled into view first.
    control->scrollToItem(control->item(chaff));
    QTest::mouseClick(control->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      control->visualItemRect(control->item(chaff)).center());
    QCOMPARE(field.selectedItems(), QStringList({"barley", "chaff", "wheat"}));

    field.clearSelection();
    QVERIFY(control->selectedItems().isEmpty());

    field.setItems({QStringLiteral("oats"), QStringLiteral("Beans")});
    QCOMPARE(control->count(), 2);
    QCOMPARE(control->item(0)->text(), QStringLiteral("Beans"));
    QVERIFY(control->selectedItems().isEmpty());
}

void TstFieldcontrols::listTakesSeveralItemsSelectedAtOnce()
{
    ListField field(false);
    field.setItems({"tipper", "baler", "plough", "seeder", "mower"});
    QListWidget control;
    FieldControls::bind(&control, field);
    QCOMPARE(control.selectionMode(), QAbstractItemView::ExtendedSelection);

    // A Shift+click selects a range in one change.
    const QItemSelection range(control.model()->index(1, 0), control.model()->index(3, 0));
    // One call selects rows 1 to 3, so the binding gets a single change that covers three items
    // and must take them all; row 0, tipper, stays out.
    control.selectionModel()->select(range, QItemSelectionModel::Select);
    QCOMPARE(field.selectedItems(), QStringList({"baler", "plough", "seeder"}));

    control.selectionModel()->select(range, QItemSelectionModel::Deselect);
    QVERIFY(field.selectedItems().isEmpty());
}

QTEST_MAIN(TstFieldcontrols)
#include "tst_fieldcontrols.moc"
