#include "shell/SkyStyle.h"
#include "tests/support/FakeDialogs.h"
#include "windows/AboutWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QtTest>

namespace {

// An about window over a plain stand-in for the main window, as the program creates it.
struct About {
    QWidget mainWindow;
    FakeDialogs dialogs;
    TForm2 form{&mainWindow, dialogs};

    // What the About command does once the texts are in place.
    void open()
    {
        mainWindow.setEnabled(false);
        form.showCentred();
    }
};

// The look of a fresh start: the platform's default style with no sheet and its own palette.
void resetLook()
{
    qApp->setStyleSheet(QString());
    qApp->setStyle(QStyleFactory::create("Fusion"));
}

} // namespace

class TstAboutwindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { resetLook(); }

    void design()
    {
        About about;
        TForm2& form = about.form;

        QCOMPARE(form.windowTitle(), "Furrowquill - Info");
        QVERIFY(form.isWindow());
        QCOMPARE(form.parentWidget(), nullptr);
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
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
        QVERIFY(form.Button1->focusPolicy() & Qt::TabFocus);
    }

    void controlPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");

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
        form.Button1Click();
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
            QVERIFY2(label->geometry().right() < form.Image2->x(), qPrintable(label->text()));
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
        if (skyStyle)
            QVERIFY(applyStyle(*qApp, "Sky", styleDialogs));
        About about;
        about.open();

        // Between the pictures, below the labels and above the button.
        const QImage image = about.form.grab().toImage();
        QCOMPARE(image.pixelColor(300, 110), QColor(50, 200, 250));
        QCOMPARE(image.pixelColor(505, 150), QColor(50, 200, 250));
    }

    void windowShowsBothPictures()
    {
        About about;
        const QImage image1 = about.form.Image1->pixmap().toImage();
        const QImage image2 = about.form.Image2->pixmap().toImage();
        QCOMPARE(image1.size(), QSize(96, 96));
        QCOMPARE(image2.size(), QSize(96, 96));
        QVERIFY(image1.hasAlphaChannel() && image2.hasAlphaChannel());
        QVERIFY(image1 != image2);
    }
};

QTEST_MAIN(TstAboutwindow)
#include "tst_aboutwindow.moc"
