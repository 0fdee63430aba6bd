#include "app/FieldControls.h"
#include "app/TAdvEdit.h"
#include "descriptor/DescriptorFields.h"
#include "shell/SkyStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(EditField::Kind)

namespace {

using Kind = EditField::Kind;

// A window with one labelled edit in a group box, as the form has them, and a plain edit to move
// the focus to.
struct EditForm {
    EditForm(Kind kind, const QString& prefix = {}, const QString& suffix = {}) : field(kind, prefix, suffix)
    {
        window.resize(320, 160);
        box = new QGroupBox(QStringLiteral("Daten"), &window);
        box->setGeometry(8, 8, 300, 100);
        edit = new TAdvEdit(field, QStringLiteral("Preis:"), QRect(96, 24, 65, 21), box);
        next = new QLineEdit(&window);
        next->setGeometry(8, 120, 100, 21);
        window.show();
        window.activateWindow();
    }

    bool focusEdit()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        edit->setFocus(Qt::TabFocusReason);
        return edit->hasFocus();
    }

    EditField field;
    QWidget window;
    QGroupBox* box;
    TAdvEdit* edit;
    QLineEdit* next;
};

// The program's own style sheet, which changes the edits' frames and padding.
QString skyStyleSheet()
{
    loadProgramResources();
    QFile sheet(QStringLiteral(":/sky.qss"));
    return sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString();
}

void paste(QLineEdit* edit, const QString& text, bool byShortcut)
{
    QApplication::clipboard()->setText(text);
    if (byShortcut)
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    else
        edit->paste(); // what the context menu's Paste runs
}

// The box around the dark pixels of `image` inside its frame, the text as drawn.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int inkCount(const QImage& image)
{
    int count = 0;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x)
            count += qGray(image.pixel(x, y)) < 128;
    }
    return count;
}

} // namespace

class TstLabellededit : public QObject {
    Q_OBJECT

private slots:
    void typingTakesOnlyTheFieldsCharacters_data();
    void typingTakesOnlyTheFieldsCharacters();
    void pasteIsTakenWholeOrNotAtAll_data();
    void pasteIsTakenWholeOrNotAtAll();
    void leavingAnEmptyEdit_data();
    void leavingAnEmptyEdit();
    void emptiedWholeNumberIsNotRefilledWhileTyping();
    void fieldSetByProgramShowsAtOnce();
    void userEditInTheMiddleKeepsTheCursor();
    void valueReadWithRefusedCharacters();
    void prefixAndSuffixAreDrawnAroundTheValue_data();
    void prefixAndSuffixAreDrawnAroundTheValue();
    void suffixChangeKeepsTheValue();
    void labelStandsLeftOfTheEditCentred();
    void labelFollowsTheEditsStateAndVisibility();

    void checkBoxAndSwitchFollowEachOther_data();
    void checkBoxAndSwitchFollowEachOther();
    void radioPairFollowsItsFields_data();
    void radioPairFollowsItsFields();
    void comboShowsTheFieldsItems();
    void comboTextBothWays();
    void listSelectionBothWays();
    void listTakesSeveralItemsSelectedAtOnce();
};

void TstLabellededit::typingTakesOnlyTheFieldsCharacters_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("version field drops letters, keeps digits and points") << Kind::ValidCharacters << "v1.2-beta3"
                                                                          << "1.23";
    QTest::newRow("price drops minus and point") << Kind::WholeNumber << "-12.5"
                                                 << "125";
    QTest::newRow("whole number drops letters and blanks") << Kind::WholeNumber << "9 x0"
                                                           << "90";
    QTest::newRow("text field takes every character") << Kind::Text << "Jo <M-1.0> 'x' \"&\""
                                                      << "Jo <M-1.0> 'x' \"&\"";
}

void TstLabellededit::typingTakesOnlyTheFieldsCharacters()
{
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EditForm form(kind);
    QVERIFY(form.focusEdit());
    form.edit->selectAll();
    QTest::keyClicks(form.edit, typed);

    QCOMPARE(form.edit->text(), expected);
    QCOMPARE(form.field.text(), expected);
}

void TstLabellededit::pasteIsTakenWholeOrNotAtAll_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("expected");

    QTest::newRow("price refuses 12a34 whole") << Kind::WholeNumber << "12a34" << true << "0";
    QTest::newRow("price takes 1234") << Kind::WholeNumber << "1234" << true << "1234";
    QTest::newRow("price refuses a negative number") << Kind::WholeNumber << "-5" << true << "0";
    QTest::newRow("price refuses 12a34 pasted from the menu") << Kind::WholeNumber << "12a34" << false << "0";
    QTest::newRow("version refuses 1.2a whole") << Kind::ValidCharacters << "1.2a" << true << "";
    QTest::newRow("version takes 1.2.3") << Kind::ValidCharacters << "1.2.3" << true << "1.2.3";
    QTest::newRow("text takes anything") << Kind::Text << "a-b c.ä" << true << "a-b c.ä";
}

void TstLabellededit::pasteIsTakenWholeOrNotAtAll()
{
    QFETCH(Kind, kind);
    QFETCH(QString, pasted);
    QFETCH(bool, byShortcut);
    QFETCH(QString, expected);

    EditForm form(kind, kind == Kind::WholeNumber ? QStringLiteral("€ ") : QString());
    QVERIFY(form.focusEdit());
    form.edit->selectAll();
    paste(form.edit, pasted, byShortcut);

    QCOMPARE(form.edit->text(), expected);
    QCOMPARE(form.field.text(), expected);
}

void TstLabellededit::leavingAnEmptyEdit_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("expected");

    QTest::newRow("price left for another control becomes 0") << Kind::WholeNumber << false << "0";
    QTest::newRow("price left with Return becomes 0") << Kind::WholeNumber << true << "0";
    QTest::newRow("version left empty stays empty") << Kind::ValidCharacters << false << "";
}

void TstLabellededit::leavingAnEmptyEdit()
{
    QFETCH(Kind, kind);
    QFETCH(bool, byReturn);
    QFETCH(QString, expected);

    EditForm form(kind, QStringLiteral("€ "));
    form.field.setText(QStringLiteral("15"));
    QVERIFY(form.focusEdit());
    form.edit->selectAll();
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QCOMPARE(form.edit->text(), QString());

    if (byReturn)
        QTest::keyClick(form.edit, Qt::Key_Return);
    else
        form.next->setFocus(Qt::TabFocusReason);

    QCOMPARE(form.edit->text(), expected);
    QCOMPARE(form.field.text(), expected);
    QCOMPARE(form.edit->shownText(), "€ " + expected);
}

void TstLabellededit::emptiedWholeNumberIsNotRefilledWhileTyping()
{
    EditForm form(Kind::WholeNumber, QStringLiteral("€ "));
    form.field.setText(QStringLiteral("15"));
    QVERIFY(form.focusEdit());
    form.edit->selectAll();
    QTest::keyClick(form.edit, Qt::Key_Backspace);

    QCOMPARE(form.field.text(), QStringLiteral("0")); // the field is never empty
    QCOMPARE(form.edit->text(), QString());           // but the user's empty edit stays as it is
    QTest::keyClicks(form.edit, QStringLiteral("7"));
    QCOMPARE(form.edit->text(), QStringLiteral("7"));
    QCOMPARE(form.field.text(), QStringLiteral("7"));
}

void TstLabellededit::fieldSetByProgramShowsAtOnce()
{
    EditForm form(Kind::WholeNumber, QStringLiteral("€ "));
    QCOMPARE(form.edit->text(), QStringLiteral("0"));

    form.field.setText(QStringLiteral("190000"));
    QCOMPARE(form.edit->text(), QStringLiteral("190000"));
    form.field.setText(QString());
    QCOMPARE(form.edit->text(), QStringLiteral("0"));

    // A value the user could not type, as an opened descriptor may hold it, is shown unchanged.
    EditForm version(Kind::ValidCharacters);
    version.field.setText(QStringLiteral("1.0 beta"));
    QCOMPARE(version.edit->text(), QStringLiteral("1.0 beta"));
}

void TstLabellededit::userEditInTheMiddleKeepsTheCursor()
{
    EditForm form(Kind::Text);
    form.field.setText(QStringLiteral("Mllr"));
    QVERIFY(form.focusEdit());
    form.edit->setCursorPosition(1);
    QTest::keyClicks(form.edit, QStringLiteral("u"));
    QTest::keyClick(form.edit, Qt::Key_Right);
    QTest::keyClick(form.edit, Qt::Key_Right);
    QTest::keyClicks(form.edit, QStringLiteral("e"));

    QCOMPARE(form.field.text(), QStringLiteral("Muller"));
    QCOMPARE(form.edit->cursorPosition(), 5);
}

// An opened descriptor may give a field a value the user could not have typed. The user may
// still type what the field takes and take characters away, but neither type nor paste anything
// that would add a refused character, and a paste must still leave a text the field takes whole.
void TstLabellededit::valueReadWithRefusedCharacters()
{
    EditForm form(Kind::ValidCharacters);
    form.field.setText(QStringLiteral("v1.2"));
    QVERIFY(form.focusEdit());
    form.edit->end(false);

    QTest::keyClicks(form.edit, QStringLiteral("x"));
    QCOMPARE(form.edit->text(), QStringLiteral("v1.2"));
    QTest::keyClicks(form.edit, QStringLiteral("3"));
    QCOMPARE(form.edit->text(), QStringLiteral("v1.23"));
    paste(form.edit, QStringLiteral("4"), true);
    QCOMPARE(form.edit->text(), QStringLiteral("v1.23"));

    form.edit->setSelection(4, 1);
    form.edit->cut(); // as the context menu does it
    QCOMPARE(form.edit->text(), QStringLiteral("v1.2"));
    form.edit->setSelection(0, 1);
    QTest::keyClick(form.edit, Qt::Key_Delete);
    QCOMPARE(form.edit->text(), QStringLiteral("1.2"));
    QCOMPARE(form.field.text(), QStringLiteral("1.2"));
}

void TstLabellededit::prefixAndSuffixAreDrawnAroundTheValue_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sky");

    for (const bool sky : {false, true}) {
        const auto name = [sky](const char* row) { return QByteArray(row) + (sky ? ", Sky style" : ""); };
        QTest::newRow(name("rotation at start shows 0 °")) << Kind::WholeNumber << QString() << QStringLiteral(" °")
                                                           << QString() << true << QStringLiteral("0 °") << sky;
        QTest::newRow(name("price shows € before the value"))
            << Kind::WholeNumber << QStringLiteral("€ ") << QString() << QStringLiteral("1500") << true
            << QStringLiteral("€ 1500") << sky;
        QTest::newRow(name("power shows PS after the value"))
            << Kind::ValidCharacters << QString() << QStringLiteral(" PS") << QStringLiteral("120") << true
            << QStringLiteral("120 PS") << sky;
        QTest::newRow(name("left-aligned prefix sits at the start"))
            << Kind::Text << QStringLiteral("€ ") << QString() << QStringLiteral("12") << false
            << QStringLiteral("€ 12") << sky;
        QTest::newRow(name("empty width shows the suffix alone"))
            << Kind::ValidCharacters << QString() << QStringLiteral(" m") << QString() << true << QStringLiteral(" m")
            << sky;
    }
}

// The edit must look like a plain edit that holds prefix, value and suffix as one text.
void TstLabellededit::prefixAndSuffixAreDrawnAroundTheValue()
{
    QFETCH(Kind, kind);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, value);
    QFETCH(bool, centred);
    QFETCH(QString, shown);
    QFETCH(bool, sky);

    EditForm form(kind, prefix, suffix);
    if (sky) {
        const QString sheet = skyStyleSheet();
        QVERIFY(!sheet.isEmpty());
        form.window.setStyleSheet(sheet);
    }
    if (!value.isEmpty())
        form.field.setText(value);
    form.edit->setCentred(centred);
    auto* plain = new QLineEdit(shown, form.box);
    plain->setGeometry(form.edit->geometry().translated(0, 40));
    plain->setAlignment(form.edit->alignment());
    plain->show();

    const QString expectedValue = shown.mid(prefix.size(), shown.size() - prefix.size() - suffix.size());
    QCOMPARE(form.edit->text(), expectedValue);
    QCOMPARE(form.field.text(), expectedValue);
    QCOMPARE(form.edit->shownText(), shown);

    const QImage drawn = form.edit->grab().toImage();
    const QImage expected = plain->grab().toImage();
    const QRect drawnInk = inkBox(drawn);
    const QRect expectedInk = inkBox(expected);
    QVERIFY2(qAbs(drawnInk.left() - expectedInk.left()) <= 1 && qAbs(drawnInk.right() - expectedInk.right()) <= 1 &&
                 qAbs(drawnInk.top() - expectedInk.top()) <= 1 && qAbs(drawnInk.bottom() - expectedInk.bottom()) <= 1,
             qPrintable(QStringLiteral("text drawn at (%1, %2)–(%3, %4), a plain edit at (%5, %6)–(%7, %8)")
                            .arg(drawnInk.left())
                            .arg(drawnInk.top())
                            .arg(drawnInk.right())
                            .arg(drawnInk.bottom())
                            .arg(expectedInk.left())
                            .arg(expectedInk.top())
                            .arg(expectedInk.right())
                            .arg(expectedInk.bottom())));
    QVERIFY(qAbs(inkCount(drawn) - inkCount(expected)) <= inkCount(expected) / 10);
}

void TstLabellededit::suffixChangeKeepsTheValue()
{
    EditForm form(Kind::ValidCharacters, {}, QStringLiteral(" PS"));
    form.field.setText(QStringLiteral("120"));
    QCOMPARE(form.edit->shownText(), QStringLiteral("120 PS"));

    form.edit->setSuffix(QStringLiteral(" HP"));
    QCOMPARE(form.edit->text(), QStringLiteral("120"));
    QCOMPARE(form.field.text(), QStringLiteral("120"));
    QCOMPARE(form.field.suffix(), QStringLiteral(" HP"));
    QCOMPARE(form.edit->shownText(), QStringLiteral("120 HP"));
}

void TstLabellededit::labelStandsLeftOfTheEditCentred()
{
    EditForm form(Kind::WholeNumber);
    QLabel* label = form.edit->label();
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), form.box);
    QCOMPARE(form.edit->LabelCaption(), QStringLiteral("Preis:"));

    const auto checkPlace = [&](const char* when) {
        const QRect edit = form.edit->geometry();
        const QRect place = label->geometry();
        const QString message = QStringLiteral("%1: label at %2,%3 %4×%5, edit at %6,%7 %8×%9")
                                    .arg(QLatin1String(when))
                                    .arg(place.x())
                                    .arg(place.y())
                                    .arg(place.width())
                                    .arg(place.height())
                                    .arg(edit.x())
                                    .arg(edit.y())
                                    .arg(edit.width())
                                    .arg(edit.height());
        QVERIFY2(place.right() < edit.left() && place.right() >= edit.left() - 8, qPrintable(message));
        QVERIFY2(qAbs(place.center().y() - edit.center().y()) <= 1, qPrintable(message));
        QVERIFY2(place.width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(message));
    };
    checkPlace("at start");

    const int rightEdge = label->geometry().right();
    form.edit->setLabelCaption(QStringLiteral("Tägl. Kosten:"));
    QCOMPARE(label->text(), QStringLiteral("Tägl. Kosten:"));
    QCOMPARE(label->geometry().right(), rightEdge);
    checkPlace("with a longer caption");

    form.edit->setGeometry(96, 60, 65, 25);
    checkPlace("moved and taller");
}

void TstLabellededit::labelFollowsTheEditsStateAndVisibility()
{
    EditForm form(Kind::WholeNumber);
    QVERIFY(form.focusEdit());
    form.box->setEnabled(false);
    QVERIFY(!form.edit->isEnabled());
    QVERIFY(!form.edit->label()->isEnabled());
    QTest::keyClicks(form.edit, QStringLiteral("5"));
    QCOMPARE(form.field.text(), QStringLiteral("0"));

    form.box->setEnabled(true);
    QVERIFY(form.edit->label()->isEnabled());
    form.edit->setEnabled(false);
    QVERIFY(!form.edit->label()->isEnabled());
    form.edit->setEnabled(true);
    QVERIFY(form.edit->label()->isEnabled());

    form.edit->hide();
    QVERIFY(form.edit->label()->isHidden());
    form.edit->show();
    QVERIFY(form.edit->label()->isVisible());
}

void TstLabellededit::checkBoxAndSwitchFollowEachOther_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("user clicks the check box") << "click";
    QTest::newRow("user presses space on it") << "space";
    QTest::newRow("program sets the field") << "field";
    QTest::newRow("program sets the check box") << "control";
}

void TstLabellededit::checkBoxAndSwitchFollowEachOther()
{
    QFETCH(QString, how);

    SwitchField field(true);
    QWidget window;
    auto* control = new QCheckBox(QStringLiteral("Shop aktivieren"), &window);
    control->setChecked(false);
    FieldControls::bind(control, field);
    QVERIFY(control->isChecked());
    window.show();
    QSignalSpy toggled(&field, &SwitchField::toggled);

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

void TstLabellededit::radioPairFollowsItsFields_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("no");

    QTest::newRow("user clicks Ja") << "click yes" << true << false;
    QTest::newRow("program selects Ja") << "field yes" << true << false;
    QTest::newRow("program selects Nein again") << "field yes, field no" << false << true;
    QTest::newRow("user clicks Ja, then Nein") << "click yes, click no" << false << true;
    QTest::newRow("program clears Nein alone") << "clear no" << false << false;
}

void TstLabellededit::radioPairFollowsItsFields()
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

void TstLabellededit::comboShowsTheFieldsItems()
{
    ComboField field(true);
    field.setText(QStringLiteral("mine.png"));
    QComboBox control;
    FieldControls::bind(&control, field);
    QVERIFY(control.isEditable());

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
    field.setText(QStringLiteral("other.png"));
    QCOMPARE(control.currentText(), QStringLiteral("other.png"));
    QCOMPARE(control.count(), 3);
}

void TstLabellededit::comboTextBothWays()
{
    ComboField field(false);
    QWidget window;
    auto* control = new QComboBox(&window);
    control->setGeometry(10, 10, 200, 21);
    FieldControls::bind(control, field);
    field.setItems({QStringLiteral("tractors"), QStringLiteral("cultivators")});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    control->setFocus();

    control->lineEdit()->selectAll();
    QTest::keyClicks(control->lineEdit(), QStringLiteral("sowingMachines"));
    QCOMPARE(field.text(), QStringLiteral("sowingMachines"));
    QTest::keyClick(control->lineEdit(), Qt::Key_Return);
    QCOMPARE(control->count(), 2);
    QCOMPARE(control->currentText(), QStringLiteral("sowingMachines"));
    QCOMPARE(field.text(), QStringLiteral("sowingMachines"));

    control->setCurrentIndex(1); // the user picks an item from the list
    QCOMPARE(field.text(), QStringLiteral("cultivators"));
    QCOMPARE(field.items(), QStringList({"tractors", "cultivators"}));
}

void TstLabellededit::listSelectionBothWays()
{
    ListField field(true);
    field.setItems(DescriptorFields::fillTypes());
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

void TstLabellededit::listTakesSeveralItemsSelectedAtOnce()
{
    ListField field(false);
    field.setItems({"tipper", "baler", "plough", "seeder", "mower"});
    QListWidget control;
    FieldControls::bind(&control, field);
    QCOMPARE(control.selectionMode(), QAbstractItemView::ExtendedSelection);

    // A Shift+click selects a range in one change.
    const QItemSelection range(control.model()->index(1, 0), control.model()->index(3, 0));
    control.selectionModel()->select(range, QItemSelectionModel::Select);
    QCOMPARE(field.selectedItems(), QStringList({"baler", "plough", "seeder"}));

    control.selectionModel()->select(range, QItemSelectionModel::Deselect);
    QVERIFY(field.selectedItems().isEmpty());
}

QTEST_MAIN(TstLabellededit)
#include "tst_labellededit.moc"
