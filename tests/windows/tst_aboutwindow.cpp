/*
 * Checks the about window (its design, places, texts, background, pictures and ways of closing),
 * the picture resources of the program, and the application-wide style sheet "Sky". Most window
 * tests build an About, which joins the form to a plain widget and recorded dialogs, and call
 * open() to repeat what the main window's command does. The style tests call applyStyle on the
 * running application, so one test's look would reach the next; cleanup() puts the plain look back
 * after each row.
 */
#include "shell/SkyStyle.h"
#include "tests/support/FakeDialogs.h"
#include "windows/AboutWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

namespace {

// An about window over a plain stand-in for the main window, as the program creates it.
struct About {
    // The form takes the other two members in its constructor, so it is declared last: it is built
    // after them and destroyed before them.
    QWidget mainWindow;
    FakeDialogs dialogs;
    TForm2 form{&mainWindow, dialogs};

    // What the About command does once the texts are in place.
    void open()
    {
        // Disabling comes from the caller, while enabling again is the form's task on closing. The
        // closing tests rely on this split.
        mainWindow.setEnabled(false);
        form.showCentred();
    }
};

// Button1Click calls the handler directly; ClickOnButton1 goes through the real button and so also
// covers its connection to the handler.
enum class Closing { Button1Click, ClickOnButton1, Escape, WindowManagerClose };

enum class Control { LineEdit, PushButton, CheckBox, RadioButton, ComboBox };

// A control as the windows place it: at its fixed height, in the windows' font.
std::unique_ptr<QWidget> createControl(Control kind)
{
    std::unique_ptr<QWidget> control;
    switch (kind) {
    case Control::LineEdit:
        control = std::make_unique<QLineEdit>("Jörg Müller");
        break;
    case Control::PushButton:
        control = std::make_unique<QPushButton>("Schließen");
        break;
    case Control::CheckBox:
        control = std::make_unique<QCheckBox>("Shop-Eintrag");
        break;
    case Control::RadioButton:
        control = std::make_unique<QRadioButton>("Ja");
        break;
    // The braces give `combo` its own scope, as a case label may not jump past an initialised
    // variable. The concrete type is kept until the item is added, because QWidget has no addItem.
    case Control::ComboBox: {
        auto combo = std::make_unique<QComboBox>();
        combo->addItem("baling");
        control = std::move(combo);
        break;
    }
    }
    // The control has no parent to inherit a font from, so the font is set on it directly.
    control->setFont(designFont(11));
    return control;
}

// Where the style puts the indicator and the text of a check box or radio button placed at `place`.
std::pair<QRect, QRect> checkBoxLayout(const QWidget& widget, Control kind, const QRect& place)
{
    // The style is asked for its rectangles without showing or resizing the widget: the option
    // carries the place, the widget only its state, font and sheet rules.
    QStyleOptionButton option;
    option.initFrom(&widget);
    // Set after initFrom(), which fills in the widget's own rectangle and would overwrite the
    // place.
    option.rect = place;
    option.text = kind == Control::CheckBox ? static_cast<const QCheckBox&>(widget).text()
                                            : static_cast<const QRadioButton&>(widget).text();
    const bool checkBox = kind == Control::CheckBox;
    QStyle* style = widget.style();
    // The indicator's rectangle comes first, the text's second; callers unpack the pair in this
    // order.
    return {style->subElementRect(checkBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
                                  &widget),
            style->subElementRect(checkBox ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option,
                                  &widget)};
}

// The lightest value of the darkest pixel: how dark the control's text is drawn.
int darkestValue(const QImage& image)
{
    // Starts at the lightest value, so an image without pixels gives 255. The value of a colour is
    // its largest channel: black counts 0, while QColor(50, 200, 250) counts 250.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, image.pixelColor(x, y).value());
    }
    return darkest;
}

// The look of a fresh start: the platform's default style with no sheet and its own palette.
void resetLook()
{
    // Both settings belong to the application, not to a window. setStyle() takes ownership of the
    // new style object, so nothing is deleted here.
    qApp->setStyleSheet(QString());
    qApp->setStyle(QStyleFactory::create("Fusion"));
}

} // namespace

// Lets the enums travel through QVariant, which addColumn and QFETCH use for the table's columns.
// The macro must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Closing)
Q_DECLARE_METATYPE(Control)

class TstAboutwindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, failed ones included, so a
    // sheet set by one row cannot colour the next.
    void cleanup() { resetLook(); }

    void design()
    {
        About about;
        TForm2& form = about.form;

        QCOMPARE(form.windowTitle(), "Furrowquill - Info");
        QVERIFY(form.isWindow());
        // The main window is handed to the constructor, yet it does not become the form's Qt
        // parent, so it neither owns nor deletes the form.
        QCOMPARE(form.parentWidget(), nullptr);
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // Equal smallest and largest sizes are what keep the user from resizing the window.
        QCOMPARE(form.size(), QSize(513, 152));
        QCOMPARE(form.minimumSize(), QSize(513, 152));
        QCOMPARE(form.maximumSize(), QSize(513, 152));

        QCOMPARE(form.Label1->text(), "Furrowquill :: modDesc Generator für LS15");
        QCOMPARE(form.Label2->text(), "Version 0.4.1.0114 :: Build Date 06.11.2014");
        QVERIFY(!form.Label3->text().isEmpty());
        QCOMPARE(form.Button1->text(), "Schließen");

        // Button1 is the only control the keyboard can reach.
        const QList<QWidget*> controls = form.findChildren<QWidget*>();
        for (QWidget* control : controls)
            QVERIFY2(control == form.Button1 || control->focusPolicy() == Qt::NoFocus,
                     qPrintable(control->objectName()));
        // A bit test, since a policy such as Qt::StrongFocus holds the tab bit together with
        // others.
        QVERIFY(form.Button1->focusPolicy() & Qt::TabFocus);
    }

    void controlPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");

        // Places are relative to the parent widget. Image2 and Button1 end at the same right edge:
        // 407 + 96 = 503 and 8 + 495 = 503.
        QTest::newRow("Image1") << "Image1" << QRect(8, 8, 96, 96);
        QTest::newRow("Image2") << "Image2" << QRect(407, 8, 96, 96);
        QTest::newRow("Button1") << "Button1" << QRect(8, 120, 495, 25);
    }

    void controlPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);

        About about;
        about.open();
        // Looked up by object name, so renaming a control's object name breaks its row; the check
        // for null must come before the pointer is used.
        auto* control = about.form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
    }

    void labelsFitTheirTextAndTheirPlace_data()
    {
        QTest::addColumn<QString>("titleLine");

        QTest::newRow("German title line") << "Furrowquill :: modDesc Generator für LS15";
        QTest::newRow("English title line") << "Furrowquill :: modDesc Generator for LS15";
        // The two title lines are equally wide in most fonts; a shorter one shows the refitting.
        QTest::newRow("a shorter title line") << "Furrowquill";
    }

    void labelsFitTheirTextAndTheirPlace()
    {
        QFETCH(QString, titleLine);

        // The About command as the user meets it: once in German, then again in the language of the row.
        About about;
        TForm2& form = about.form;
        about.open();
        // Closing only hides the form, so the second open() meets labels already fitted once to
        // the German text.
        form.Button1Click();
        // A label fitted only on the first opening would keep the German line's width, and the
        // comparison with its size hint would fail for the short row.
        form.Label1->setText(titleLine);
        about.open();

        const QList<QLabel*> labels{form.Label1, form.Label2, form.Label3};
        const QList<int> tops{16, 48, 80};
        for (int i = 0; i < labels.size(); ++i) {
            QLabel* label = labels[i];
            QCOMPARE(label->pos(), QPoint(110, tops[i]));
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            // Sized to its text, so nothing is cut off; clear of the right picture and the line below.
            QCOMPARE(label->size(), label->sizeHint());
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            // QRect::right() is x + width - 1. With the label at 110 and Image2 at 407, a width of
            // 297 still passes (right edge 406) and 298 fails.
            QVERIFY2(label->geometry().right() < form.Image2->x(), qPrintable(label->text()));
            // The last label has no label below it, so the button at 120 is its limit: from 80 it
            // may be 40 px high, as its bottom is then 119.
            const int nextTop = i + 1 < labels.size() ? labels[i + 1]->y() : form.Button1->y();
            QVERIFY2(label->geometry().bottom() < nextTop, qPrintable(label->text()));
        }
    }

    void backgroundIsSkyBlue_data()
    {
        QTest::addColumn<bool>("skyStyle");

        QTest::newRow("standard look") << false;
        QTest::newRow("under the Sky style sheet") << true;
    }

    void backgroundIsSkyBlue()
    {
        QFETCH(bool, skyStyle);

        FakeDialogs styleDialogs;
        // The sheet is set before the window is created, so the form meets it from its
        // construction on.
        if (skyStyle)
            QVERIFY(applyStyle(*qApp, "Sky", styleDialogs));
        About about;
        about.open();

        // Between the pictures, below the labels and above the button.
        const QImage image = about.form.grab().toImage();
        QCOMPARE(image.pixelColor(300, 110), QColor(50, 200, 250));
        // Button1 covers x up to 502 and y up to 144, so this point lies right of it and below it,
        // in the margin of the 513 × 152 window.
        QCOMPARE(image.pixelColor(505, 150), QColor(50, 200, 250));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("size");

        QTest::newRow("about window, left picture") << ":/about-field.png" << 96;
        QTest::newRow("about window, right picture") << ":/about-wheel.png" << 96;
        QTest::newRow("program icon") << ":/furrowquill.png" << 256;
        QTest::newRow("program icon, 48") << ":/furrowquill-48.png" << 48;
        QTest::newRow("program icon, 32") << ":/furrowquill-32.png" << 32;
    }

    void pictures()
    {
        QFETCH(QString, resource);
        QFETCH(int, size);

        // Must run before the first ":/" path is read; this test builds no window that could have
        // loaded the resources.
        loadProgramResources();
        const QImage picture(resource);
        QVERIFY2(!picture.isNull(), qPrintable(resource));
        QCOMPARE(picture.size(), QSize(size, size));
        QVERIFY(picture.hasAlphaChannel());
        // The corners are see-through: the alpha channel is used, not merely present.
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        // The last pixel is at size - 1, so a 96 px picture is probed at (95, 95).
        QCOMPARE(picture.pixelColor(size - 1, size - 1).alpha(), 0);
    }

    void windowShowsBothPictures()
    {
        About about;
        const QImage image1 = about.form.Image1->pixmap().toImage();
        const QImage image2 = about.form.Image2->pixmap().toImage();
        QCOMPARE(image1.size(), QSize(96, 96));
        QCOMPARE(image2.size(), QSize(96, 96));
        QVERIFY(image1.hasAlphaChannel() && image2.hasAlphaChannel());
        // Catches the same picture being put on both sides, which the size checks alone would let
        // through.
        QVERIFY(image1 != image2);
    }

    void everyWayOfClosingEnablesTheMainWindow_data()
    {
        QTest::addColumn<Closing>("closing");

        QTest::newRow("Button1Click") << Closing::Button1Click;
        QTest::newRow("a mouse click on Button1") << Closing::ClickOnButton1;
        QTest::newRow("Escape") << Closing::Escape;
        QTest::newRow("the window manager's close (close box, Alt+F4)") << Closing::WindowManagerClose;
    }

    // Each row opens a fresh window, closes it in one way and expects the same end state: form
    // hidden, main window enabled, texts kept, no error shown.
    void everyWayOfClosingEnablesTheMainWindow()
    {
        QFETCH(Closing, closing);

        About about;
        about.form.Label1->setText("Furrowquill :: modDesc Generator for LS15");
        about.open();
        // Shows that the main window really was disabled; without this, the check after closing
        // would prove nothing.
        QVERIFY(!about.mainWindow.isEnabled());

        switch (closing) {
        case Closing::Button1Click:
            about.form.Button1Click();
            break;
        case Closing::ClickOnButton1:
            QTest::mouseClick(about.form.Button1, Qt::LeftButton);
            break;
        case Closing::Escape:
            QTest::keyClick(&about.form, Qt::Key_Escape);
            break;
        case Closing::WindowManagerClose:
            // close() sends the same close event as the window manager and returns true only if
            // the form accepts it.
            QVERIFY(about.form.close());
            break;
        }

        QVERIFY(!about.form.isVisible());
        QVERIFY(about.mainWindow.isEnabled());
        // Only hidden: the texts stay for the next time.
        QCOMPARE(about.form.Label1->text(), "Furrowquill :: modDesc Generator for LS15");
        QVERIFY(about.dialogs.errors().isEmpty());
    }

    void showCentredOnTheMainWindow()
    {
        About about;
        // With QRect's whole-number centre, this window's centre is (339, 279), which puts the top
        // left corner of the 513 × 152 form at (83, 204).
        about.mainWindow.setGeometry(40, 30, 600, 500);
        about.mainWindow.show();
        about.form.showCentred();

        QVERIFY(about.form.isVisible());
        // The form itself blocks nothing; the main window is held back by being disabled in
        // open(), which this test leaves out.
        QCOMPARE(about.form.windowModality(), Qt::NonModal);
        QCOMPARE(about.form.geometry().center(), about.mainWindow.geometry().center());
    }

    // The visual style "Sky".

    void styleLookUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");

        // The rows fix the rule of the look-up: letter case is ignored, but the whole name must
        // match, blanks included.
        QTest::newRow("Sky as carried") << "Sky" << true;
        QTest::newRow("lower case") << "sky" << true;
        QTest::newRow("upper case") << "SKY" << true;
        QTest::newRow("unknown style") << "Winter" << false;
        QTest::newRow("empty name") << "" << false;
        QTest::newRow("trailing blank is another name") << "Sky " << false;
        QTest::newRow("a longer name that starts with Sky") << "Skyline" << false;
    }

    void styleLookUp()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);

        FakeDialogs dialogs;
        QCOMPARE(applyStyle(*qApp, name, dialogs), found);

        if (found) {
            QVERIFY(dialogs.errors().isEmpty());
            QFile sheet(":/sky.qss");
            // Text mode turns line ends into "\n", so the comparison does not depend on how the
            // file was stored.
            QVERIFY(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
            QCOMPARE(qApp->styleSheet(), QString::fromUtf8(sheet.readAll()));
        } else {
            // Comparing the whole list also proves that there was exactly one error. It names the
            // style as it was asked for: "Winter" gives "Stil 'Winter' nicht gefunden".
            QCOMPARE(dialogs.errors(), QStringList{QString("Stil '%1' nicht gefunden").arg(name)});
            // Holds because cleanup() emptied the sheet after the row before; an unknown name must
            // leave it that way.
            QVERIFY(qApp->styleSheet().isEmpty());
        }
    }

    void skyStyleLeavesTheFontsToTheWindows()
    {
        FakeDialogs dialogs;
        QVERIFY(applyStyle(*qApp, "Sky", dialogs));
        // Declared before its children, which also live on the stack: they are destroyed first and
        // take themselves off the parent, which would otherwise delete them.
        QGroupBox groupBox("Shop");
        QPushButton button("Schließen", &groupBox);
        QLabel label("Preis", &groupBox);
        QMenu menu;
        QStatusBar statusBar;
        for (QWidget* widget : std::initializer_list<QWidget*>{&groupBox, &button, &label, &menu, &statusBar}) {
            // A style sheet reaches a widget when it is polished, normally on first showing. These
            // are never shown, so without this call a font set by the sheet would go unnoticed.
            widget->ensurePolished();
            QCOMPARE(widget->font(), QApplication::font());
        }
    }

    void controlsFitTheirFixedPlacesUnderSky_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<int>("height");

        QTest::newRow("edit, 21 px") << Control::LineEdit << 21;
        QTest::newRow("combo box, 21 px") << Control::ComboBox << 21;
        QTest::newRow("button, 25 px") << Control::PushButton << 25;
        QTest::newRow("check box, 17 px") << Control::CheckBox << 17;
        QTest::newRow("radio button, 17 px") << Control::RadioButton << 17;
    }

    void controlsFitTheirFixedPlacesUnderSky()
    {
        QFETCH(Control, control);
        QFETCH(int, height);

        FakeDialogs dialogs;
        QVERIFY(applyStyle(*qApp, "Sky", dialogs));
        const std::unique_ptr<QWidget> widget = createControl(control);
        // Without polishing, the size hint would not yet count the padding and borders of the
        // sheet.
        widget->ensurePolished();
        if (control == Control::CheckBox || control == Control::RadioButton) {
            // Their size hint keeps room for a focus frame that the 17 px of the form never had;
            // what must fit is the indicator and a line of text.
            const QRect place(0, 0, 120, height);
            const auto [indicator, text] = checkBoxLayout(*widget, control, place);
            QVERIFY(place.contains(indicator));
            QVERIFY2(text.height() >= widget->fontMetrics().height(), qPrintable(QString::number(text.height())));
        } else {
            // A larger hint would mean that the fixed height cuts into the text or the frame.
            QVERIFY2(widget->sizeHint().height() <= height, qPrintable(QString::number(widget->sizeHint().height())));
        }
    }

    // Shares the table above, so a control added there is tested here too.
    void disabledControlsAreGreyedUnderSky_data() { controlsFitTheirFixedPlacesUnderSky_data(); }

    void disabledControlsAreGreyedUnderSky()
    {
        QFETCH(Control, control);
        QFETCH(int, height);

        FakeDialogs dialogs;
        QVERIFY(applyStyle(*qApp, "Sky", dialogs));
        const std::unique_ptr<QWidget> widget = createControl(control);
        // Both pictures are taken at the same size, so only the enabled state differs between
        // them.
        widget->resize(120, height);
        const int enabledText = darkestValue(widget->grab().toImage());
        widget->setEnabled(false);
        const int disabledText = darkestValue(widget->grab().toImage());
        // The darkest pixel of the whole widget counts, frame and indicator included. If enabled
        // text is black (0), the disabled control may have nothing darker than 60; 59 fails.
        QVERIFY2(disabledText - enabledText >= 60,
                 qPrintable(QString("enabled %1, disabled %2").arg(enabledText).arg(disabledText)));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstAboutwindow)
#include "tst_aboutwindow.moc"
