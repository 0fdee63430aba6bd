// The main window with any input device and on any screen: descriptors dropped on it, the
// language button from the keyboard and by its flag, the keyboard's reach, focus that shows,
// names for screen readers, flags that stay sharp when scaled, and the window's place on a screen
// smaller than itself. The test runs at the scale factor QT_SCALE_FACTOR gives (1, 1.5 and 2 in
// the test list), on a screen of 1280 × 1024 pixels.

#include "engine/FormJson.h"
#include "shell/SkyStyle.h"
#include "tests/support/FileContents.h"
#include "tests/support/FormFixture.h"
#include "widgets/TAdvEdit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString sample = QStringLiteral(FURROWQUILL_TEST_DATA "/samples/fs15-followme.xml");

// The fields before a drop or an open, so that New's reset shows.
void fillSomething(DescriptorFields& fields)
{
    fields.author.setText(u"Somebody"_s);
    fields.xmlFilename.setText(u"old.xml"_s);
    fields.power.setText(u"99"_s);
}

// Offers `data` to `target` as a drag entering and, when the target accepts, drops it there.
// Returns whether the drag was accepted.
bool dragAndDrop(QWidget* target, const QMimeData& data)
{
    const QPointF point = QPointF(target->rect().center());
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

std::unique_ptr<QMimeData> filesData(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // File managers offer the paths as text as well, which an edit field would take.
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.toString();
    data->setText(paths.join(u'\n'));
    return data;
}

// Counts how often `menu` opens and closes it each time once it is up, so that no test waits on
// the menu's own event loop; `whileOpen` runs in the open menu first.
class MenuWatch {
public:
    explicit MenuWatch(QMenu* menu, const std::function<void(QMenu*)>& whileOpen = {})
    {
        m_connection = QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, whileOpen] {
            ++opened;
            QTimer::singleShot(0, menu, [menu, whileOpen] {
                if (whileOpen)
                    whileOpen(menu);
                menu->close();
            });
        });
    }
    ~MenuWatch() { QObject::disconnect(m_connection); }

    int opened = 0;

private:
    QMetaObject::Connection m_connection;
};

// A Windows bitmap of 20 × 12 pixels, red on its left half and blue on its right.
QByteArray twoColourFlag()
{
    QImage image(20, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 12; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixelColor(x, y, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    const QImage plain = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            colours.insert(plain.pixel(x, y));
    return colours;
}

enum class Drag { Descriptor, DescriptorOtherCase, UnreadableDescriptor, OtherXml, TwoDescriptors, Folder, Remote };

} // namespace

Q_DECLARE_METATYPE(Drag)

class TstWindowaccess : public QObject {
    Q_OBJECT

private slots:
    // A descriptor dropped on the window, or on an edit field in it, ends as Open ends with the same
    // file: the same question on the changed form (answered Discard), the same fields, the same
    // current file name, the same messages.
    void droppedDescriptorOpensAsOpenDoes_data()
    {
        QTest::addColumn<Drag>("drag");
        QTest::addColumn<QString>("target");
        QTest::newRow("descriptor on the window") << Drag::Descriptor << u"Form1"_s;
        QTest::newRow("descriptor on an edit field") << Drag::Descriptor << u"AdvEdit3"_s;
        QTest::newRow("descriptor on the language button") << Drag::Descriptor << u"Button2"_s;
        QTest::newRow("moddesc.xml in other letter case") << Drag::DescriptorOtherCase << u"Form1"_s;
        QTest::newRow("unreadable descriptor: New, then the reader's error")
            << Drag::UnreadableDescriptor << u"Form1"_s;
    }

    void droppedDescriptorOpensAsOpenDoes()
    {
        QFETCH(Drag, drag);
        QFETCH(QString, target);

        QTemporaryDir folder;
        const QString path = folder.filePath(drag == Drag::DescriptorOtherCase ? u"moddesc.xml"_s : u"modDesc.xml"_s);
        writeContents(path, drag == Drag::UnreadableDescriptor ? QByteArray("<modDesc><author>") : contents(sample));

        FormFixture dropped;
        TForm1& window = dropped.show();
        fillSomething(dropped.fields());
        dropped.dialogs.choiceAnswers = {1};
        QWidget* widget = target == u"Form1"_s ? &window : window.findChild<QWidget*>(target);
        QVERIFY(widget);
        QVERIFY(dragAndDrop(widget, *filesData({QUrl::fromLocalFile(path)})));

        FormFixture opened;
        opened.start();
        fillSomething(opened.fields());
        opened.dialogs.choiceAnswers = {1};
        opened.dialogs.fileAnswers = {path};
        opened.window().ffnen1->trigger();

        QCOMPARE(dropped.dialogs.choicesAsked.size(), 1);
        QCOMPARE(dropped.dialogs.choicesAsked.first().caption, opened.dialogs.choicesAsked.first().caption);

        QCOMPARE(FormJson::toJson(dropped.fields()), FormJson::toJson(opened.fields()));
        QCOMPARE(window.currentFileName(), opened.window().currentFileName());
        QCOMPARE(dropped.dialogs.errors(), opened.dialogs.errors());
        QCOMPARE(dropped.dialogs.errors().isEmpty(), drag != Drag::UnreadableDescriptor);
        // The edit field took nothing of the drag as text.
        QCOMPARE(window.AdvEdit3->text(), opened.window().AdvEdit3->text());
    }

    // Everything but one descriptor file is refused wherever it is dropped, with a message that
    // says why in the interface language, and nothing changes.
    void otherDragsAreRefused_data()
    {
        QTest::addColumn<Drag>("drag");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another XML file on the window")
            << Drag::OtherXml << u"Form1"_s << false
            << u"\"store.xml\" ist weder eine modDesc.xml noch ein Mod-Archiv (.zip). Andere XML-Dateien öffnen Sie "
               u"mit Datei > Öffnen."_s;
        QTest::newRow("another XML file on an edit field, in English")
            << Drag::OtherXml << u"AdvEdit3"_s << true
            << u"\"store.xml\" is neither a modDesc.xml nor a mod archive (.zip). Open other XML files with File > "
               u"Open."_s;
        QTest::newRow("two descriptors") << Drag::TwoDescriptors << u"Form1"_s << false
                                         << u"Legen Sie nur eine Datei auf einmal ab."_s;
        QTest::newRow("a folder named modDesc.xml")
            << Drag::Folder << u"Form1"_s << true << u"\"modDesc.xml\" is not a file."_s;
        QTest::newRow("a descriptor on the web")
            << Drag::Remote << u"AdvEdit1"_s << false << u"Nur eine Datei auf diesem Rechner kann geöffnet werden."_s;
    }

    void otherDragsAreRefused()
    {
        QFETCH(Drag, drag);
        QFETCH(QString, target);
        QFETCH(bool, english);
        QFETCH(QString, reason);

        QTemporaryDir folder;
        QList<QUrl> urls;
        switch (drag) {
        case Drag::OtherXml:
            writeContents(folder.filePath(u"store.xml"_s), contents(sample));
            urls << QUrl::fromLocalFile(folder.filePath(u"store.xml"_s));
            break;
        case Drag::TwoDescriptors:
            for (const QString& sub : {u"a"_s, u"b"_s}) {
                QVERIFY(QDir(folder.path()).mkdir(sub));
                writeContents(folder.filePath(sub + u"/modDesc.xml"_s), contents(sample));
                urls << QUrl::fromLocalFile(folder.filePath(sub + u"/modDesc.xml"_s));
            }
            break;
        case Drag::Folder:
            QVERIFY(QDir(folder.path()).mkdir(u"modDesc.xml"_s));
            urls << QUrl::fromLocalFile(folder.filePath(u"modDesc.xml"_s));
            break;
        case Drag::Remote:
            urls << QUrl(u"https://example.invalid/mods/modDesc.xml"_s);
            break;
        default:
            QFAIL("not a refused drag");
        }

        FormFixture form;
        TForm1& window = form.show();
        fillSomething(form.fields());
        const QByteArray before = FormJson::toJson(form.fields());
        QWidget* widget = target == u"Form1"_s ? &window : window.findChild<QWidget*>(target);
        QVERIFY(widget);

        if (english)
            window.English1->trigger();
        QVERIFY(!dragAndDrop(widget, *filesData(urls)));
        QCOMPARE(FormJson::toJson(form.fields()), before);
        QCOMPARE(window.currentFileName(), QString());
        QCOMPARE(form.dialogs.informations(), QStringList{reason});
        QCOMPARE(form.dialogs.kinds(), QStringList{u"information"_s});
    }

    // While the preview or the about window is open the main window is disabled, and a descriptor
    // dropped on it then changes nothing under the open window.
    void dropOnTheDisabledWindowIsRefused()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"modDesc.xml"_s);
        writeContents(path, contents(sample));
        FormFixture form;
        TForm1& window = form.show();
        fillSomething(form.fields());
        const QByteArray before = FormJson::toJson(form.fields());
        window.setEnabled(false);

        QVERIFY(!dragAndDrop(&window, *filesData({QUrl::fromLocalFile(path)})));
        QVERIFY(!dragAndDrop(window.AdvEdit3, *filesData({QUrl::fromLocalFile(path)})));
        QCOMPARE(FormJson::toJson(form.fields()), before);
        QCOMPARE(window.currentFileName(), QString());
    }

    // Dragged text still goes into an edit field, as it always did.
    void draggedTextStillReachesEditFields()
    {
        FormFixture form;
        TForm1& window = form.show();
        QMimeData text;
        text.setText(u"Hans"_s);
        QVERIFY(dragAndDrop(window.AdvEdit1, text));
        QCOMPARE(form.fields().author.text(), u"Hans"_s);
    }

    // Space, Enter and Alt+Down on the focused language button, and a click on either of its
    // parts, open the language menu once; other keys do not.
    void languageMenuOpens_data()
    {
        QTest::addColumn<int>("key"); // 0 for a click
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onArrow");
        QTest::addColumn<int>("openings");
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << false << 1;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << false << 1;
        QTest::newRow("Down alone") << int(Qt::Key_Down) << 0 << false << 0;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0;
        QTest::newRow("click on the flag") << 0 << 0 << false << 1;
        QTest::newRow("click on the arrow") << 0 << 0 << true << 1;
    }

    void languageMenuOpens()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, onArrow);
        QFETCH(int, openings);

        FormFixture form;
        TForm1& window = form.show();
        MenuWatch watch(window.PopupMenu1);
        if (key != 0) {
            window.Button2->setFocus();
            QTest::keyClick(window.Button2, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        } else {
            const QRect button = window.Button2->rect();
            const QPoint at = onArrow ? QPoint(button.right() - 3, button.center().y())
                                      : QPoint(button.left() + 12, button.center().y());
            QTest::mouseClick(window.Button2, Qt::LeftButton, {}, at);
        }
        QCOMPARE(watch.opened, openings);
        QCOMPARE(window.Button2->text(), u"Deutsch"_s);
    }

    // The whole switch by keyboard: Alt+Down, then the arrow keys and Enter in the menu.
    void languageChosenByKeyboard()
    {
        FormFixture form;
        TForm1& window = form.show();
        MenuWatch watch(window.PopupMenu1, [](QMenu* menu) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() && menu->activeAction()->objectName() != u"English1"_s)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        window.Button2->setFocus();
        QTest::keyClick(window.Button2, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(watch.opened, 1);
        QCOMPARE(window.Button2->text(), u"English"_s);
        QCOMPARE(window.GroupBox4->title(), u"4. Files"_s);
    }

    // Every command of the menus has a key of its own, and every button and switch of the form
    // is reached by Tab.
    void everyCommandIsReachedByKeyboard()
    {
        FormFixture form;
        TForm1& window = form.start();
        QList<QKeySequence> keys;
        for (const QMenu* menu : {window.Datei1, window.Ansicht1, window.Hilfe1}) {
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->objectName()));
                QVERIFY2(!keys.contains(action->shortcut()), qPrintable(action->objectName()));
                keys << action->shortcut();
            }
        }
        for (const QAbstractButton* button : window.clientArea->findChildren<QAbstractButton*>())
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
    }

    // In the Sky look each kind of control looks different while it has the focus.
    void focusShows_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"AdvEdit1", "ComboBox2", "ListBox2", "CheckBox1", "RadioButton1", "Button1", "Button2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void focusShows()
    {
        QFETCH(QString, name);

        FakeDialogs styleDialogs;
        const auto plainLookAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QVERIFY(applyStyle(*qApp, u"Sky"_s, styleDialogs));
        FormFixture form;
        TForm1& window = form.show();
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        window.AdvEdit16->setFocus();
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasFocus());
        QVERIFY2(control->grab().toImage() != unfocused, "focus does not show");
    }

    // Each edit field, drop-down list and list is named by its label for screen readers, in the
    // language shown.
    void fieldsAreNamedByTheirLabels()
    {
        FormFixture form;
        TForm1& window = form.start();
        QCOMPARE(window.AdvEdit1->accessibleName(), u"Autor"_s);
        QCOMPARE(window.ComboBox1->accessibleName(), u"Herstellerbild"_s);
        QCOMPARE(window.ListBox1->accessibleName(), u"Funktionen"_s);

        window.English1->trigger();
        QCOMPARE(window.AdvEdit1->accessibleName(), u"Author"_s);
        QCOMPARE(window.ComboBox1->accessibleName(), u"Brand image"_s);
        for (const TAdvEdit* edit : window.findChildren<TAdvEdit*>()) {
            QVERIFY2(!edit->accessibleName().isEmpty(), qPrintable(edit->objectName()));
            QCOMPARE(edit->accessibleName(), spokenLabel(edit->LabelCaption()));
        }
        const QList<std::pair<QWidget*, QLabel*>> labelled = {
            {window.ComboBox1, window.Label4}, {window.ComboBox2, window.Label5}, {window.ListBox2, window.Label6}};
        for (const auto& [list, label] : labelled)
            QCOMPARE(list->accessibleName(), spokenLabel(label->text()));
        QCOMPARE(window.ListBox1->accessibleName(), window.GroupBox11->title().trimmed());
    }

    // The flags are enlarged pixel by pixel for the usual scale factors, never blended.
    void flagsStaySharpWhenScaled_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("1") << 1.0 << QSize(20, 12);
        QTest::newRow("1.25") << 1.25 << QSize(25, 15);
        QTest::newRow("1.5") << 1.5 << QSize(30, 18);
        QTest::newRow("2") << 2.0 << QSize(40, 24);
        QTest::newRow("3") << 3.0 << QSize(60, 36);
    }

    void flagsStaySharpWhenScaled()
    {
        QFETCH(qreal, scale);
        QFETCH(QSize, pixels);

        FormFixture form;
        writeContents(form.data().germanFlag(), twoColourFlag());
        TForm1& window = form.start();
        const QSet<QRgb> flagColours = {QColor(Qt::red).rgb(), QColor(Qt::blue).rgb()};
        for (const QIcon& icon : {window.Button2->icon(), window.Deutsch1->icon()}) {
            const QPixmap shown = icon.pixmap(QSize(20, 12), scale);
            QCOMPARE(shown.size(), pixels);
            QCOMPARE(coloursOf(shown.toImage()), flagColours);
        }
    }

    // On the screen as the test is run: where the form does not fit the available area at the
    // scale factor (at 2 the 1280 × 1024 screen is 640 × 512), the window fits the area and the
    // form lies in a scroll area, through which Tab brings every control into view; where it fits,
    // the form is the window's client area as designed.
    void fitsTheScreen()
    {
        FormFixture form;
        TForm1& window = form.show();
        const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble();
        const QRect area = window.screen()->availableGeometry();
        QVERIFY(area.contains(window.frameGeometry()));
        const bool formFits = window.clientArea->width() <= area.width() &&
                              window.clientArea->height() + window.menuBar()->height() <= area.height();
        QCOMPARE(formFits, scale < 2);
        QCOMPARE(window.clientArea->size(), QSize(822, 504));
        auto* scroller = qobject_cast<QScrollArea*>(window.centralWidget());
        if (formFits) {
            QCOMPARE(window.centralWidget(), window.clientArea);
            return;
        }
        QVERIFY(scroller);
        QCOMPARE(scroller->widget(), window.clientArea);
        QCOMPARE(window.frameGeometry().size(), area.size());

        // Tab brings each control it reaches into view, at least where its text cursor is.
        QStringList reached;
        window.AdvEdit1->setFocus(Qt::TabFocusReason);
        do {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && window.clientArea->isAncestorOf(focused));
            const QRect shown(focused->mapTo(scroller->viewport(), QPoint()), focused->size());
            QVERIFY2(scroller->viewport()->rect().intersects(shown), qPrintable(focused->objectName()));
            reached << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        } while (QApplication::focusWidget() != window.AdvEdit1 && reached.size() < 100);
        for (const char* name : {"AdvEdit1", "AdvEdit6", "AdvEdit13", "Button3", "ListBox2", "AdvEdit18", "Button2"})
            QVERIFY2(reached.contains(QString::fromLatin1(name)), name);

        // And the scroll bars show each control whole.
        for (QWidget* control : window.clientArea->findChildren<QWidget*>()) {
            // The controls of the form, not its boxes, some wider than the screen, nor the pop-ups of its
            // drop-down lists, windows of their own.
            if (qobject_cast<QGroupBox*>(control) || control->window() != &window ||
                !control->isVisibleTo(window.clientArea) || control->objectName().isEmpty())
                continue;
            const QRect place(control->mapTo(window.clientArea, QPoint()), control->size());
            const auto scrollTo = [](QScrollBar* bar, int start, int end, int length) {
                bar->setValue(std::clamp(end - length, bar->minimum(), bar->maximum()));
                if (start < bar->value())
                    bar->setValue(start);
            };
            scrollTo(scroller->horizontalScrollBar(), place.left(), place.right() + 1, scroller->viewport()->width());
            scrollTo(scroller->verticalScrollBar(), place.top(), place.bottom() + 1, scroller->viewport()->height());
            const QRect shown(control->mapTo(scroller->viewport(), QPoint()), control->size());
            QVERIFY2(scroller->viewport()->rect().contains(shown), qPrintable(control->objectName()));
        }
    }

    // The window's shortcuts reach their command from every control, from an edit field too, which
    // would otherwise take Ctrl+E as the end of its line.
    void shortcutsWorkFromEveryControl_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* name : {"AdvEdit1", "AdvEdit13", "ComboBox1", "ListBox2", "CheckBox1", "Button2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shortcutsWorkFromEveryControl()
    {
        QFETCH(QString, control);
        FormFixture form;
        TForm1& window = form.show();
        auto* widget = window.findChild<QWidget*>(control);
        QVERIFY(widget);
        QWidget* focused = widget;
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            focused = combo->lineEdit();
        focused->setFocus();
        QVERIFY(!window.keepOtherElementsAction->isChecked());
        QTest::keyClick(focused, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(window.keepOtherElementsAction->isChecked());
        QTest::keyClick(focused, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!window.keepOtherElementsAction->isChecked());
    }

    // Each menu's items have mnemonics of their own, in both languages, and F10 opens the first menu.
    void menusHaveMnemonicsAndF10OpensThem_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << u"Deutsch"_s;
        QTest::newRow("English") << u"English"_s;
    }

    void menusHaveMnemonicsAndF10OpensThem()
    {
        QFETCH(QString, language);
        FormFixture form;
        form.setSetting(u"Config"_s, u"Language"_s, language);
        TForm1& window = form.show();
        const auto checkMnemonics = [](const QList<QAction*>& actions) {
            QSet<QChar> letters;
            for (const QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const QString text = action->text();
                const qsizetype marker = text.indexOf(u'&');
                QVERIFY2(marker >= 0 && marker + 1 < text.size(), qPrintable(text));
                const QChar letter = text.at(marker + 1).toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(text));
                letters.insert(letter);
            }
        };
        checkMnemonics(window.menuBar()->actions());
        for (const QMenu* menu : {window.Datei1, window.Ansicht1, window.Hilfe1})
            checkMnemonics(menu->actions());

        MenuWatch watch(window.Datei1);
        window.AdvEdit3->setFocus();
        QTest::keyClick(window.AdvEdit3, Qt::Key_F10);
        QTRY_COMPARE(watch.opened, 1);
    }

    // Centred where the window fits the screen's available area; along a side where it does not,
    // its frame starts at the area's edge. At scale 2 the 1280 × 1024 screen is 640 × 512 and the
    // window starts at the area's top left corner.
    void placedOnTheScreen()
    {
        FormFixture form;
        TForm1& window = form.show();
        const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble();
        QCOMPARE(window.devicePixelRatioF(), scale);

        const QRect area = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        const auto checkSide = [](int areaStart, int areaLength, int start, int length, const char* side) {
            if (length > areaLength)
                QVERIFY2(start == areaStart, side);
            else
                QVERIFY2(qAbs(start - (areaStart + (areaLength - length) / 2)) <= 1, side);
        };
        checkSide(area.left(), area.width(), frame.left(), frame.width(), "horizontally");
        checkSide(area.top(), area.height(), frame.top(), frame.height(), "vertically");
        if (scale >= 2)
            QCOMPARE(frame.topLeft(), area.topLeft());
        else
            QVERIFY(area.contains(frame));
    }
};

QTEST_MAIN(TstWindowaccess)
#include "tst_windowaccess.moc"
