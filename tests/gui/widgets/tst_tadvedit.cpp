/*
 * Checks TAdvEdit, a line edit with a label, prefix and suffix, against the EditField it is bound
 * to. The tests build an EditForm, act from one side, by key, clipboard or focus on the edit or by
 * setting the field, and then compare both texts, since a change on either side has to reach the
 * other. Prefix and suffix stay out of those texts and appear in shownText() and in the drawing,
 * which is compared with a plain QLineEdit. The label is checked through its geometry and state.
 * Tests that send keys call focusEdit() first, which needs a window already shown.
 */
#include "descriptor/DescriptorFields.h"
#include "shell/SkyStyle.h"
#include "widgets/TAdvEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// Lets a Kind travel in a QVariant, which is how addColumn<Kind>() and QFETCH hold a row's values.
// The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(EditField::Kind)

namespace {

using Kind = EditField::Kind;

// A window with one labelled edit in a group box, as the form has them, and a plain edit to move
// the focus to.
struct EditForm {
    enum class Shown { Now, Later };

    // The children are made before the window is shown, so show() brings them up along with it; a
    // child added to a visible window stays hidden until it is shown itself.
    EditForm(Kind kind, const QString& prefix = {}, const QString& suffix = {}, Shown shown = Shown::Now)
        : field(kind, prefix, suffix)
    {
        window.resize(320, 160);
        box = new QGroupBox(QStringLiteral("Daten"), &window);
        box->setGeometry(8, 8, 300, 100);
        // The edit stays bound to `field`: a later field.setText() shows here, and typing here
        // changes the field. The 96 pixels to its left are the room for the label.
        edit = new TAdvEdit(field, QStringLiteral("Preis:"), QRect(96, 24, 65, 21), box);
        next = new QLineEdit(&window);
        next->setGeometry(8, 120, 100, 21);
        if (shown == Shown::Now)
            show();
    }

    void show()
    {
        window.show();
        window.activateWindow();
    }

    // Waits for the window to become active, because hasFocus() is true only in an active window.
    // Failure is reported as false, since QVERIFY returns without a value and so fits void
    // functions; callers wrap the call in QVERIFY.
    bool focusEdit()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        edit->setFocus(Qt::TabFocusReason);
        return edit->hasFocus();
    }

    // Declared before `window` so that it is destroyed after it: members go in reverse order, and
    // the edit, a descendant of the window, must not outlive its field.
    EditField field;
    QWidget window;
    QGroupBox* box;
    TAdvEdit* edit;
    QLineEdit* next;
};

// What is wrong with the place of `edit`'s label, which stands just left of the edit, centred on it
// and wide enough for its caption; empty when nothing is.
QString labelMisplacement(const TAdvEdit& edit)
{
    const QLabel* label = edit.label();
    const QRect place = label->geometry();
    const QRect at = edit.geometry();
    // QRect::right() is the last column inside the rectangle, left + width - 1. For an edit at x =
    // 96 the label's right() must lie from 88 to 95, which leaves a gap of at most 7 columns and
    // no overlap.
    if (place.right() < at.left() && place.right() >= at.left() - 8 &&
        qAbs(place.center().y() - at.center().y()) <= 1 &&
        place.width() >= label->fontMetrics().horizontalAdvance(label->text()))
        return {};
    return QStringLiteral("label at %1,%2 %3×%4, edit at %5,%6 %7×%8")
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height())
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height());
}

// The program's own style sheet, which changes the edits' frames and padding.
QString skyStyleSheet()
{
    // The sheet lies in the resource system, so the resources have to be loaded before it can be
    // opened. A failure gives an empty string, which the caller must check, as setting it would
    // quietly leave the plain style in place.
    loadProgramResources();
    QFile sheet(QStringLiteral(":/sky.qss"));
    return sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString();
}

// The shortcut passes through the edit's key handling, the direct call does not.
// QLineEdit::paste() is not virtual, so the call through this pointer runs QLineEdit's own
// function, and a refusal has to work there too.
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
    // Starts as a null rectangle, so the first dark pixel sets the box. Dark pixels at (5, 6) and
    // (9, 8) give left 5, top 6, right 9, bottom 8; without a dark pixel the null rectangle is
    // returned.
    QRect box;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Complements inkBox(), which depends on the outermost pixels alone and would not change if a
// letter in the middle were lost.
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

// Qt Test runs the private slots as test functions; a slot ending in _data fills the table for the
// function named without that ending. That function runs once per row and builds a fresh form, so
// rows share no field or window.
class TstTadvedit : public QObject {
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
    void labelIsPlacedAfterChangesWhileHidden_data();
    void labelIsPlacedAfterChangesWhileHidden();
    void labelFollowsTheEditsStateAndVisibility();
    void valueLongerThanTheEditHolds_data();
    void valueLongerThanTheEditHolds();
    void lockedEditStaysLockedWhenItsValueFitsAgain();
};

void TstTadvedit::typingTakesOnlyTheFieldsCharacters_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // Typing filters key by key: of v1.2-beta3 the keys 1, point, 2 and 3 get through, and a
    // refused key does not stop the ones after it.
    QTest::newRow("version field drops letters, keeps digits and points") << Kind::ValidCharacters << "v1.2-beta3"
                                                                          << "1.23";
    QTest::newRow("price drops minus and point") << Kind::WholeNumber << "-12.5"
                                                 << "125";
    QTest::newRow("whole number drops letters and blanks") << Kind::WholeNumber << "9 x0"
                                                           << "90";
    QTest::newRow("text field takes every character") << Kind::Text << "Jo <M-1.0> 'x' \"&\""
                                                      << "Jo <M-1.0> 'x' \"&\"";
}

void TstTadvedit::typingTakesOnlyTheFieldsCharacters()
{
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EditForm form(kind);
    QVERIFY(form.focusEdit());
    // A whole number field starts as 0. With the text selected, the first accepted key replaces
    // it; otherwise the digits would be added to the 0.
    form.edit->selectAll();
    QTest::keyClicks(form.edit, typed);

    QCOMPARE(form.edit->text(), expected);
    QCOMPARE(form.field.text(), expected);
}

void TstTadvedit::pasteIsTakenWholeOrNotAtAll_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("expected");

    // A refused paste leaves even the selected text standing, so the expected value is the
    // starting one: 0 for a whole number, empty for a version. This differs from typing, where the
    // a alone would be dropped.
    QTest::newRow("price refuses 12a34 whole") << Kind::WholeNumber << "12a34" << true << "0";
    QTest::newRow("price takes 1234") << Kind::WholeNumber << "1234" << true << "1234";
    QTest::newRow("price refuses a negative number") << Kind::WholeNumber << "-5" << true << "0";
    QTest::newRow("price refuses 12a34 pasted from the menu") << Kind::WholeNumber << "12a34" << false << "0";
    QTest::newRow("version refuses 1.2a whole") << Kind::ValidCharacters << "1.2a" << true << "";
    QTest::newRow("version takes 1.2.3") << Kind::ValidCharacters << "1.2.3" << true << "1.2.3";
    QTest::newRow("text takes anything") << Kind::Text << "a-b c.ä" << true << "a-b c.ä";
}

void TstTadvedit::pasteIsTakenWholeOrNotAtAll()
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

void TstTadvedit::leavingAnEmptyEdit_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("expected");

    QTest::newRow("price left for another control becomes 0") << Kind::WholeNumber << false << "0";
    QTest::newRow("price left with Return becomes 0") << Kind::WholeNumber << true << "0";
    QTest::newRow("version left empty stays empty") << Kind::ValidCharacters << false << "";
}

void TstTadvedit::leavingAnEmptyEdit()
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

    // QLineEdit finishes editing on Return as well as on losing the focus. The 0 has to come back
    // along either route, and not before: the check above still expects an empty text.
    if (byReturn)
        QTest::keyClick(form.edit, Qt::Key_Return);
    else
        form.next->setFocus(Qt::TabFocusReason);

    QCOMPARE(form.edit->text(), expected);
    QCOMPARE(form.field.text(), expected);
    QCOMPARE(form.edit->shownText(), "€ " + expected);
}

void TstTadvedit::emptiedWholeNumberIsNotRefilledWhileTyping()
{
    // For a while field and edit disagree: the field turns the empty text into 0, and that must
    // not be written back into the edit. If it were, the 7 typed next would join the 0 instead of
    // standing alone.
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

void TstTadvedit::fieldSetByProgramShowsAtOnce()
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

void TstTadvedit::userEditInTheMiddleKeepsTheCursor()
{
    EditForm form(Kind::Text);
    form.field.setText(QStringLiteral("Mllr"));
    QVERIFY(form.focusEdit());
    // Position 1 is after the M. The u makes Mullr with the cursor at 2, two steps right reach 4,
    // and the e goes in before the r, which leaves the cursor at 5. If the field's change set the
    // edit's text anew, the cursor would jump to the end and the e would follow the r.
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
void TstTadvedit::valueReadWithRefusedCharacters()
{
    EditForm form(Kind::ValidCharacters);
    form.field.setText(QStringLiteral("v1.2"));
    QVERIFY(form.focusEdit());
    form.edit->end(false);

    QTest::keyClicks(form.edit, QStringLiteral("x"));
    QCOMPARE(form.edit->text(), QStringLiteral("v1.2"));
    QTest::keyClicks(form.edit, QStringLiteral("3"));
    QCOMPARE(form.edit->text(), QStringLiteral("v1.23"));
    // A paste is judged by the text it would leave. The 4 is a character the field takes, but
    // v1.234 still holds the v, so nothing is pasted, although the typed 3 was accepted.
    paste(form.edit, QStringLiteral("4"), true);
    QCOMPARE(form.edit->text(), QStringLiteral("v1.23"));

    // Position 4 of v1.23 is the 3. Cutting adds nothing, so it is allowed while the v remains.
    form.edit->setSelection(4, 1);
    form.edit->cut(); // as the context menu does it
    QCOMPARE(form.edit->text(), QStringLiteral("v1.2"));
    form.edit->setSelection(0, 1);
    QTest::keyClick(form.edit, Qt::Key_Delete);
    QCOMPARE(form.edit->text(), QStringLiteral("1.2"));
    QCOMPARE(form.field.text(), QStringLiteral("1.2"));
}

void TstTadvedit::prefixAndSuffixAreDrawnAroundTheValue_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sky");

    // Each row is entered twice, plain and under the Sky style sheet, and the added ending keeps
    // the two names distinct.
    for (const bool sky : {false, true}) {
        const auto name = [sky](const char* row) { return QByteArray(row) + (sky ? ", Sky style" : ""); };
        // An empty value column means the field is left as it was made: a whole number then shows
        // 0, while the empty width further down shows its suffix alone.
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
void TstTadvedit::prefixAndSuffixAreDrawnAroundTheValue()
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
    // Added to a box that is already visible, so it needs its own show(). It has the same size,
    // alignment and inherited style sheet 40 pixels lower, which makes the two grabs comparable.
    auto* plain = new QLineEdit(shown, form.box);
    plain->setGeometry(form.edit->geometry().translated(0, 40));
    plain->setAlignment(form.edit->alignment());
    plain->show();

    // Cuts prefix and suffix off the shown text: for € 1500 with a prefix of 2 characters this is
    // mid(2, 6 - 2 - 0), or 1500; for 0 ° with a suffix of 2 it is mid(0, 3 - 0 - 2), or 0.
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
    // The boxes can agree while something inside them is missing, so the amount of ink is compared
    // too. The division is integral: with 95 dark pixels expected, a difference of up to 9 passes.
    QVERIFY(qAbs(inkCount(drawn) - inkCount(expected)) <= inkCount(expected) / 10);
}

void TstTadvedit::suffixChangeKeepsTheValue()
{
    EditForm form(Kind::ValidCharacters, {}, QStringLiteral(" PS"));
    form.field.setText(QStringLiteral("120"));
    QCOMPARE(form.edit->shownText(), QStringLiteral("120 PS"));

    // Setting the suffix on the edit writes it through to the field and shows at once, without a
    // change of the value.
    form.edit->setSuffix(QStringLiteral(" HP"));
    QCOMPARE(form.edit->text(), QStringLiteral("120"));
    QCOMPARE(form.field.text(), QStringLiteral("120"));
    QCOMPARE(form.field.suffix(), QStringLiteral(" HP"));
    QCOMPARE(form.edit->shownText(), QStringLiteral("120 HP"));
}

void TstTadvedit::labelStandsLeftOfTheEditCentred()
{
    EditForm form(Kind::WholeNumber);
    QLabel* label = form.edit->label();
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), form.box);
    QCOMPARE(form.edit->LabelCaption(), QStringLiteral("Preis:"));

    // QVERIFY2 returns from the lambda, not from the test, so the steps after a recorded failure
    // still run; `when` tells in the message which step failed.
    const auto checkPlace = [&](const char* when) {
        const QString wrong = labelMisplacement(*form.edit);
        QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1String(when) + QStringLiteral(": ") + wrong));
    };
    checkPlace("at start");

    const int rightEdge = label->geometry().right();
    form.edit->setLabelCaption(QStringLiteral("Tägl. Kosten:"));
    QCOMPARE(label->text(), QStringLiteral("Tägl. Kosten:"));
    QCOMPARE(label->geometry().right(), rightEdge);
    checkPlace("with a longer caption");

    // The edit's centre moves to y = (60 + 84) / 2 = 72, so the label's must lie between 71 and
    // 73. As a sibling of the edit, the label does not move with it by itself.
    form.edit->setGeometry(96, 60, 65, 25);
    checkPlace("moved and taller");
}

// A hidden edit places its label once it is shown, or as soon as the label is asked for, however
// often its caption and place changed meanwhile.
void TstTadvedit::labelIsPlacedAfterChangesWhileHidden_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("hiddenInAShownWindow");
    QTest::addColumn<bool>("lookedAtBeforeShowing");

    // `change` is part of the row's name and also the instruction: the test searches it for the
    // words caption and place, so the third text makes both changes. With three situations for
    // each, this gives nine rows.
    for (const char* change : {"caption", "place", "caption and place"}) {
        QTest::addRow("%s, window not shown yet, looked at once shown", change) << change << false << false;
        QTest::addRow("%s, window not shown yet, looked at before", change) << change << false << true;
        QTest::addRow("%s, edit hidden in a shown window", change) << change << true << false;
    }
}

void TstTadvedit::labelIsPlacedAfterChangesWhileHidden()
{
    QFETCH(QString, change);
    QFETCH(bool, hiddenInAShownWindow);
    QFETCH(bool, lookedAtBeforeShowing);

    EditForm form(Kind::WholeNumber, {}, {}, hiddenInAShownWindow ? EditForm::Shown::Now : EditForm::Shown::Later);
    if (hiddenInAShownWindow)
        form.edit->hide();
    const QString caption = QStringLiteral("Kapazität (Liter):");
    if (change.contains(QLatin1String("caption")))
        form.edit->setLabelCaption(caption);
    if (change.contains(QLatin1String("place")))
        form.edit->setGeometry(150, 50, 65, 25);
    if (lookedAtBeforeShowing) {
        const QString wrong = labelMisplacement(*form.edit);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    if (hiddenInAShownWindow)
        form.edit->show();
    else
        form.show();

    QVERIFY(form.edit->label()->isVisible());
    QCOMPARE(form.edit->LabelCaption(), change.contains(QLatin1String("caption")) ? caption : QStringLiteral("Preis:"));
    const QString wrong = labelMisplacement(*form.edit);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TstTadvedit::labelFollowsTheEditsStateAndVisibility()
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
    // Disabling the box reached the label through Qt, as the box is its parent. Here the edit
    // itself has to pass its state on to its sibling, and the same goes for hiding and showing
    // below.
    form.edit->setEnabled(false);
    QVERIFY(!form.edit->label()->isEnabled());
    form.edit->setEnabled(true);
    QVERIFY(form.edit->label()->isEnabled());

    form.edit->hide();
    QVERIFY(form.edit->label()->isHidden());
    form.edit->show();
    QVERIFY(form.edit->label()->isVisible());
}

// QLineEdit keeps only maxLength() characters of a text. A longer value is shown as far as it
// goes, and the edit takes no key, which would pass the shortened text on to the field; the
// value stays whole. Once the value fits again, the edit takes keys again.
void TstTadvedit::valueLongerThanTheEditHolds_data()
{
    QTest::addColumn<int>("beyondLimit");
    QTest::addColumn<bool>("editable");
    QTest::newRow("as long as the edit holds") << 0 << true;
    QTest::newRow("one character longer") << 1 << false;
    QTest::newRow("far longer") << 100000 << false;
}

void TstTadvedit::valueLongerThanTheEditHolds()
{
    QFETCH(int, beyondLimit);
    QFETCH(bool, editable);
    EditForm form(Kind::Text);
    form.edit->setTooLongNote(QStringLiteral("zu lang"));
    // The three letters of END are taken off the run of a's, so the value is maxLength() +
    // beyondLimit characters long: with a limit of 32767 and one beyond, 32765 + 3 = 32768.
    const QString value = QString(form.edit->maxLength() + beyondLimit - 3, u'a') + QStringLiteral("END");
    form.field.setText(value);
    QCOMPARE(form.edit->isReadOnly(), !editable);
    QCOMPARE(form.edit->holdsWholeValue(), editable);
    QCOMPARE(form.edit->toolTip(), editable ? QString() : QStringLiteral("zu lang"));

    QVERIFY(form.focusEdit());
    form.edit->end(false);
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QTest::keyClicks(form.edit, QStringLiteral("!"));
    // At the limit, Backspace takes the D and the ! fills its place, so the value ends in EN!.
    // Beyond it, neither key may change the field.
    QCOMPARE(form.field.text(), editable ? value.chopped(1) + u'!' : value);

    form.field.setText(QStringLiteral("kurz"));
    QVERIFY(!form.edit->isReadOnly());
    QCOMPARE(form.edit->toolTip(), QString());
    QTest::keyClicks(form.edit, QStringLiteral("!"));
    QVERIFY(form.field.text().contains(u'!'));
}

// The lock and a value that is too long can each make the edit read-only, and they have to be
// tracked apart. While both hold, the lock's note is the tool tip; a value that fits again does
// not lift the lock; once the lock goes too, the edit takes input.
void TstTadvedit::lockedEditStaysLockedWhenItsValueFitsAgain()
{
    EditForm form(Kind::Text);
    form.edit->setTooLongNote(QStringLiteral("zu lang"));
    form.edit->setLocked(true, QStringLiteral("gesperrt"));
    form.field.setText(QString(form.edit->maxLength() + 1, u'a'));
    QVERIFY(form.edit->isReadOnly());
    QCOMPARE(form.edit->toolTip(), QStringLiteral("gesperrt"));
    form.field.setText(QStringLiteral("kurz"));
    QVERIFY(form.edit->isReadOnly());
    QCOMPARE(form.edit->toolTip(), QStringLiteral("gesperrt"));
    form.edit->setLocked(false, QString());
    QVERIFY(!form.edit->isReadOnly());
}

QTEST_MAIN(TstTadvedit)
#include "tst_tadvedit.moc"
