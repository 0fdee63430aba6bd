/*
 * Checks the look of the program: finding a style by name, how controls fit and grey out under the
 * Sky style, and the pictures and icon in the resources. The style tests call applyStyle on the
 * one application object, which all tests share, then build a control and measure or render it
 * without showing it. Because that look is global, cleanup() puts it back after each row. The icon
 * test compares programIcon() with a QIcon made from the same files, both in its answers and in
 * painted pixels.
 */
#include "shell/SkyStyle.h"
#include "tests/support/FakeDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

namespace {

enum class Control { LineEdit, PushButton, CheckBox, RadioButton, ComboBox };

// A control as the windows place it: at its fixed height, in the windows' font.
std::unique_ptr<QWidget> createControl(Control kind)
{
    // Only text and font are set here. The height comes from the caller, which resizes the control
    // or passes a rectangle of that height.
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
    case Control::ComboBox: {
        auto combo = std::make_unique<QComboBox>();
        // An entry gives the box some text to draw, which the darkness measurement needs.
        combo->addItem("baling");
        control = std::move(combo);
        break;
    }
    }
    // Set on the control itself, since its size hint and line height depend on the font.
    control->setFont(designFont(11));
    return control;
}

// Where the style puts the indicator and the text of a check box or radio button placed at `place`.
std::pair<QRect, QRect> checkBoxLayout(const QWidget& widget, Control kind, const QRect& place)
{
    // The casts below trust `kind` to match the widget's real type. Anything but CheckBox is taken
    // as a radio button, so other controls must not be passed.
    QStyleOptionButton option;
    option.initFrom(&widget);
    // Must follow initFrom(), which fills in the widget's own rectangle. That one is not the place
    // to be tested, as the widget was never resized.
    option.rect = place;
    option.text = kind == Control::CheckBox ? static_cast<const QCheckBox&>(widget).text()
                                            : static_cast<const QRadioButton&>(widget).text();
    const bool checkBox = kind == Control::CheckBox;
    QStyle* style = widget.style();
    // The indicator comes first and the text second; the caller unpacks the pair in that order.
    // Passing the widget lets a style sheet find the rules that apply to it.
    return {style->subElementRect(checkBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
                                  &widget),
            style->subElementRect(checkBox ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option,
                                  &widget)};
}

// The lightest value of the darkest pixel: how dark the control's text is drawn.
int darkestValue(const QImage& image)
{
    // value() is the largest of red, green and blue, so black gives 0 and mid grey 128, while pure
    // blue counts as 255. An image without pixels also returns 255.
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
    qApp->setStyleSheet(QString());
    // The application takes ownership of the created style, so nothing is deleted here.
    qApp->setStyle(QStyleFactory::create("Fusion"));
}

} // namespace

Q_DECLARE_METATYPE(Control)

class TstSkystyle : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot after each row, also after a failed one. The rows for unknown names
    // rely on it: they expect an empty sheet although earlier rows applied Sky.
    void cleanup() { resetLook(); }

    void styleLookUp_data()
    {
        // The rows fix the matching rule: case is ignored, but otherwise the whole name must
        // agree, so "SKY" is found while "Sky " and "Skyline" are not.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");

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
            QVERIFY(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
            QCOMPARE(qApp->styleSheet(), QString::fromUtf8(sheet.readAll()));
        } else {
            // Exactly one message is expected, with the name as it was passed: "Winter" gives
            // "Stil 'Winter' nicht gefunden".
            QCOMPARE(dialogs.errors(), QStringList{QString("Stil '%1' nicht gefunden").arg(name)});
            // A failed look-up must not leave a sheet behind.
            QVERIFY(qApp->styleSheet().isEmpty());
        }
    }

    void skyStyleLeavesTheFontsToTheWindows()
    {
        FakeDialogs dialogs;
        QVERIFY(applyStyle(*qApp, "Sky", dialogs));
        // Declared before its children, so the children are destroyed first and detach themselves.
        // In the other order the group box would delete objects that live on the stack.
        QGroupBox groupBox("Shop");
        QPushButton button("Schließen", &groupBox);
        QLabel label("Preis", &groupBox);
        QMenu menu;
        QStatusBar statusBar;
        for (QWidget* widget : std::initializer_list<QWidget*>{&groupBox, &button, &label, &menu, &statusBar}) {
            // A widget that was never shown has not been polished, so a font set by the sheet
            // would not have reached it yet and the comparison would prove nothing.
            widget->ensurePolished();
            QCOMPARE(widget->font(), QApplication::font());
        }
    }

    void controlsFitTheirFixedPlacesUnderSky_data()
    {
        // The heights are the fixed ones of the form. The disabled-control test uses these rows
        // too, so a change here affects both.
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
        // The sheet's borders and padding enter the measurements only once the control is
        // polished.
        widget->ensurePolished();
        if (control == Control::CheckBox || control == Control::RadioButton) {
            // Their size hint keeps room for a focus frame that the 17 px of the form never had;
            // what must fit is the indicator and a line of text.
            const QRect place(0, 0, 120, height);
            const auto [indicator, text] = checkBoxLayout(*widget, control, place);
            // The indicator must lie wholly inside the 120 by 17 rectangle, or it would be cut
            // off.
            QVERIFY(place.contains(indicator));
            QVERIFY2(text.height() >= widget->fontMetrics().height(), qPrintable(QString::number(text.height())));
        } else {
            // Here the size hint is the measure: a button that asks for 26 px would fail its 25 px
            // row. The message carries the actual hint.
            QVERIFY2(widget->sizeHint().height() <= height, qPrintable(QString::number(widget->sizeHint().height())));
        }
    }

    void disabledControlsAreGreyedUnderSky_data() { controlsFitTheirFixedPlacesUnderSky_data(); }

    void disabledControlsAreGreyedUnderSky()
    {
        QFETCH(Control, control);
        QFETCH(int, height);

        FakeDialogs dialogs;
        QVERIFY(applyStyle(*qApp, "Sky", dialogs));
        const std::unique_ptr<QWidget> widget = createControl(control);
        widget->resize(120, height);
        // grab() renders the control without showing it. The same widget is grabbed twice, so only
        // the enabled state differs between the two pictures.
        const int enabledText = darkestValue(widget->grab().toImage());
        widget->setEnabled(false);
        const int disabledText = darkestValue(widget->grab().toImage());
        // Disabled text must be at least 60 steps lighter: if the enabled text reaches down to 20,
        // the disabled one may not go below 80. The whole control is measured, so a dark border
        // that stays the same when disabled would also fail this.
        QVERIFY2(disabledText - enabledText >= 60,
                 qPrintable(QString("enabled %1, disabled %2").arg(enabledText).arg(disabledText)));
    }
    void pictures_data()
    {
        // The pictures are square, so one number gives both width and height.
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

        loadProgramResources();
        const QImage picture(resource);
        // A picture that cannot be read yields a null QImage and no exception, so this comes first
        // and names the resource.
        QVERIFY2(!picture.isNull(), qPrintable(resource));
        QCOMPARE(picture.size(), QSize(size, size));
        QVERIFY(picture.hasAlphaChannel());
        // The corners are see-through: the alpha channel is used, not merely present.
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        // Pixels count from 0, so the far corner of a 96 px picture is at 95, 95.
        QCOMPARE(picture.pixelColor(size - 1, size - 1).alpha(), 0);
    }

    // The program's icon keeps no picture decoded, yet answers every request as an icon of its
    // files does: at the files' own sizes, between and beyond them, on high-density screens, in
    // the other modes, and when painted.
    void programIconAnswersAsItsFiles_data()
    {
        QTest::addColumn<QSize>("size");
        // Qt Test requires the type of each value to match its column, so ratios are written 1.0
        // and not 1.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QIcon::Mode>("mode");

        QTest::newRow("32, a file's size") << QSize(32, 32) << 1.0 << QIcon::Normal;
        QTest::newRow("48, a file's size") << QSize(48, 48) << 1.0 << QIcon::Normal;
        QTest::newRow("256, a file's size") << QSize(256, 256) << 1.0 << QIcon::Normal;
        QTest::newRow("16, below every file") << QSize(16, 16) << 1.0 << QIcon::Normal;
        QTest::newRow("40, between files") << QSize(40, 40) << 1.0 << QIcon::Normal;
        // QIcon does not enlarge a pixmap beyond its source, so the 256 px file is the most this
        // request can yield.
        QTest::newRow("512, beyond every file") << QSize(512, 512) << 1.0 << QIcon::Normal;
        QTest::newRow("not square") << QSize(64, 20) << 1.0 << QIcon::Normal;
        // 24 at ratio 2 and 32 at ratio 1.5 both come to 48 device pixels, the size of one of the
        // files.
        QTest::newRow("24 at twice the density") << QSize(24, 24) << 2.0 << QIcon::Normal;
        QTest::newRow("32 at 1.5 times the density") << QSize(32, 32) << 1.5 << QIcon::Normal;
        QTest::newRow("48, disabled") << QSize(48, 48) << 1.0 << QIcon::Disabled;
        QTest::newRow("32, active") << QSize(32, 32) << 1.0 << QIcon::Active;
        QTest::newRow("32, selected") << QSize(32, 32) << 1.0 << QIcon::Selected;
    }

    void programIconAnswersAsItsFiles()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QIcon::Mode, mode);

        const QIcon icon = programIcon();
        // The reference icon. Lists of sizes are compared with their order, so the files must be
        // added in the order in which programIcon() reports them.
        QIcon files;
        for (const char* file : {":/furrowquill.png", ":/furrowquill-48.png", ":/furrowquill-32.png"})
            files.addFile(QString::fromLatin1(file));

        // Two empty icons would agree with each other in the checks that follow, so this rules
        // that case out.
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), files.availableSizes());
        QCOMPARE(icon.availableSizes(QIcon::Disabled), files.availableSizes(QIcon::Disabled));
        QCOMPARE(icon.actualSize(size, mode), files.actualSize(size, mode));
        const QPixmap shown = icon.pixmap(size, ratio, mode);
        const QPixmap expected = files.pixmap(size, ratio, mode);
        QCOMPARE(shown.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(shown.toImage(), expected.toImage());

        // Draws an icon on a canvas of its own, because paint() can take another path through the
        // icon than pixmap() does.
        const auto painted = [&](const QIcon& drawn) {
            // The canvas is in device pixels: 32 by 32 at ratio 1.5 becomes 48 by 48. With the
            // ratio set on it, the painter works in logical units, so a rectangle of `size` covers
            // it fully.
            QImage canvas(size * ratio, QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(ratio);
            // A new QImage holds undefined pixels; without the fill, the two canvases could differ
            // where the icon draws nothing.
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            drawn.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
            return canvas;
        };
        QCOMPARE(painted(icon), painted(files));
    }
};

QTEST_MAIN(TstSkystyle)
#include "tst_skystyle.moc"
