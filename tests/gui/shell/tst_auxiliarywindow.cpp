/*
 * Checks how the auxiliary windows close and where they appear. A Shown builds a main window and
 * one auxiliary window over it and records that window's text; open() then disables the main
 * window and shows the other. The closing tests expect the main window to be enabled again, or to
 * stay disabled when the window was hidden or the key does not close it. Placement is checked
 * separately, with the main window itself shown at a given geometry.
 */
#include "tests/support/FakeDialogs.h"
#include "widgets/TAdvMemo.h"
#include "windows/AboutWindow.h"
#include "windows/CheckWindow.h"
#include "windows/PreviewWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum class Window { About, Preview, Check };

// One of the windows shown over the main window, over a plain stand-in for the main window,
// as the program creates them, holding a text of its own as its command leaves it.
struct Shown {
    explicit Shown(Window kind)
    {
        if (kind == Window::About) {
            auto about = std::make_unique<TForm2>(&mainWindow, dialogs);
            about->Label1->setText("Furrowquill :: modDesc Generator for LS15");
            // The raw pointer is taken before the move below. Moving a unique_ptr leaves the form
            // where it is, so the pointer stays good as long as the window member holds the form.
            ownText = [form = about.get()] { return form->Label1->text(); };
            window = std::move(about);
        } else if (kind == Window::Check) {
            auto check = std::make_unique<CheckWindow>(&mainWindow, dialogs);
            // With no findings the summary label still gets its text, and that text together with
            // the title is what must survive closing.
            check->showFindings({}, Language::English);
            ownText = [form = check.get()] { return form->windowTitle() + u'\n' + form->summaryLabel->text(); };
            window = std::move(check);
        } else {
            auto preview = std::make_unique<TForm3>(
                &mainWindow, [] { return QString(); }, dialogs);
            preview->AdvMemo1->setLines({"<modDesc>", "</modDesc>"});
            ownText = [form = preview.get()] { return form->AdvMemo1->Lines().join(u'\n'); };
            editor = preview->AdvMemo1;
            window = std::move(preview);
        }
        // Read after the branch has set the texts and before the window is shown, so a later
        // comparison covers both showing and closing.
        textBefore = ownText();
    }

    // What the About, Preview and Check commands do once the texts are in place.
    void open()
    {
        mainWindow.setEnabled(false);
        window->showCentred();
    }

    QWidget mainWindow;
    FakeDialogs dialogs;
    // Declared after mainWindow and dialogs, so it is destroyed before them; both were handed to
    // the window's constructor. Keep this order when adding members.
    std::unique_ptr<AuxiliaryWindow> window;
    // Null for the about and check windows, so a row that sends keys to the editor must use the
    // preview.
    QWidget* editor = nullptr; // the preview's editor, which has the focus while the user reads
    std::function<QString()> ownText;
    QString textBefore;
};

enum class Closing { Button1Click, ClickOnButton1, EscapeOnWindow, EscapeInEditor, WindowManagerClose };

const char* nameOf(Window window)
{
    switch (window) {
    case Window::About:
        return "about";
    case Window::Preview:
        return "preview";
    case Window::Check:
        return "check";
    }
    return "";
}

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed here and opened again below.
Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(Closing)

namespace {

// Shared by the tests that need nothing but the kind of window. The column name must match the one
// given to QFETCH.
void addWindowRows()
{
    QTest::addColumn<Window>("window");
    QTest::newRow("about") << Window::About;
    QTest::newRow("preview") << Window::Preview;
    QTest::newRow("check") << Window::Check;
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs the test of the same name once for
// each row, so each row starts with a fresh Shown.
class TstAuxiliarywindow : public QObject {
    Q_OBJECT

private slots:
    void everyWayOfClosingEnablesTheMainWindow_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<Closing>("closing");

        // Three windows with four ways each give 12 rows; the editor row after the loop makes 13.
        for (const Window window : {Window::About, Window::Preview, Window::Check}) {
            const char* name = nameOf(window);
            QTest::addRow("%s: Button1Click", name) << window << Closing::Button1Click;
            QTest::addRow("%s: a mouse click on Button1", name) << window << Closing::ClickOnButton1;
            QTest::addRow("%s: Escape on the window", name) << window << Closing::EscapeOnWindow;
            QTest::addRow("%s: the window manager's close (close box, Alt+F4)", name)
                << window << Closing::WindowManagerClose;
        }
        QTest::newRow("preview: Escape in the editor") << Window::Preview << Closing::EscapeInEditor;
    }

    void everyWayOfClosingEnablesTheMainWindow()
    {
        QFETCH(Window, window);
        QFETCH(Closing, closing);

        Shown shown(window);
        AuxiliaryWindow& form = *shown.window;
        shown.open();
        // Confirms the starting state. Without it, the check for an enabled main window at the end
        // could pass although closing did nothing.
        QVERIFY(!shown.mainWindow.isEnabled());

        switch (closing) {
        case Closing::Button1Click:
            form.Button1Click();
            break;
        case Closing::ClickOnButton1:
            // Goes through real mouse events, so it also covers the connection from the button,
            // which the direct call above bypasses.
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            break;
        case Closing::EscapeOnWindow:
            QTest::keyClick(&form, Qt::Key_Escape);
            break;
        case Closing::EscapeInEditor:
            QTest::keyClick(shown.editor, Qt::Key_Escape);
            break;
        case Closing::WindowManagerClose:
            QVERIFY(form.close());
            break;
        }

        // The form is still read after closing, so closing must hide it and not delete it.
        QVERIFY(!form.isVisible());
        QVERIFY(shown.mainWindow.isEnabled());
        // Only hidden: the texts stay for the next time.
        QCOMPARE(shown.ownText(), shown.textBefore);
        QVERIFY(shown.dialogs.errors().isEmpty());
    }

    // Another window (the other auxiliary window) has disabled the main window; this one is not shown.
    void closingWhileHiddenLeavesTheMainWindowAlone_data() { addWindowRows(); }
    void closingWhileHiddenLeavesTheMainWindowAlone()
    {
        QFETCH(Window, window);
        Shown shown(window);
        shown.mainWindow.setEnabled(false);
        // Qt sends a close event to a hidden widget too, so enabling the main window on every
        // close event would fail the check below.
        shown.window->close();
        QVERIFY(!shown.mainWindow.isEnabled());
    }

    void otherKeysDoNotClose_data() { addWindowRows(); }
    void otherKeysDoNotClose()
    {
        QFETCH(Window, window);
        Shown shown(window);
        shown.open();
        // Escape with Shift held must not count as Escape. Both keys are sent before the checks,
        // so either one closing the window fails the row.
        QTest::keyClick(shown.window.get(), Qt::Key_Escape, Qt::ShiftModifier);
        QTest::keyClick(shown.editor ? shown.editor : shown.window.get(), Qt::Key_A);
        QVERIFY(shown.window->isVisible());
        QVERIFY(!shown.mainWindow.isEnabled());
    }

    void showCentredPlacesTheWindow_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("mainWindow");
        QTest::addColumn<bool>("atTheRightEdge");

        // The check window is wider than the offscreen screen (800 pixels), so no centre fits it there.
        const QRect middle(40, 30, 640, 520);
        // The right edge is at 500 + 300 - 1 = 799 and the centre at x = 649. A window 513 wide
        // centred there would reach to about 905, past an 800 pixel screen, so it has to move
        // left.
        const QRect nearTheRightEdge(500, 100, 300, 300);
        QTest::newRow("about: centred on the main window") << Window::About << QSize(513, 152) << middle << false;
        QTest::newRow("about: main window near the right edge, kept on the screen")
            << Window::About << QSize(513, 152) << nearTheRightEdge << true;
        QTest::newRow("preview: centred on the main window") << Window::Preview << QSize(584, 466) << middle << false;
        QTest::newRow("preview: main window near the right edge, kept on the screen")
            << Window::Preview << QSize(584, 466) << nearTheRightEdge << true;
    }

    void showCentredPlacesTheWindow()
    {
        QFETCH(Window, window);
        QFETCH(QSize, size);
        QFETCH(QRect, mainWindow);
        QFETCH(bool, atTheRightEdge);

        Shown shown(window);
        shown.mainWindow.setGeometry(mainWindow);
        shown.mainWindow.show();
        // Called directly and not through open(), so the main window stays enabled here; only the
        // placement matters.
        shown.window->showCentred();

        const AuxiliaryWindow& form = *shown.window;
        QVERIFY(form.isVisible());
        // The main window is kept from input by being disabled, not by modality.
        QCOMPARE(form.windowModality(), Qt::NonModal);
        const QRect place = form.geometry();
        const QPoint mainCentre = shown.mainWindow.geometry().center();
        QCOMPARE(place.size(), size);
        // Holds for the rows at the right edge too: the shift is sideways only.
        QCOMPARE(place.center().y(), mainCentre.y());
        // QRect::right() is x + width - 1, so both sides of the comparison name the last column
        // inside the rectangle.
        if (atTheRightEdge)
            QCOMPARE(place.right(), shown.mainWindow.screen()->availableGeometry().right());
        else
            QCOMPARE(place.center().x(), mainCentre.x());
    }
};

// Supplies main() with a QApplication. The include after it brings in the moc output, needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstAuxiliarywindow)
#include "tst_auxiliarywindow.moc"
