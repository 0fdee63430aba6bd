// The main window's form: what it shows after start-up in each situation the data folder can be
// in, its controls and places, the pickers, the two switches, the language, the menus and closing.
// Each test builds TForm1 on its own copy of the shipped data folder, with a fake for the dialogs.

#include "app/MainWindow.h"
#include "base/CommaText.h"
#include "base/Error.h"
#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"
#include "shell/ErrorReport.h"
#include "shell/FileDialog.h"
#include "shell/SkyStyle.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileContents.h"
#include "tests/support/FormFixture.h"
#include "tests/support/GameFillTypes.h"
#include "widgets/TAdvEdit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The titles of an unchanged form; a form with changed fields adds "*" to them, as
// switchingLanguage expects. The German title is also the design text, so it stays where no
// language could be applied.
const QString germanTitle = u"Furrowquill :: modDesc Generator für LS15"_s;
const QString englishTitle = u"Furrowquill :: modDesc Generator for LS15"_s;

// A Windows bitmap of one colour, as the flag files are.
QByteArray bitmapBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

using Form = FormFixture;

// Looks a control up by type and object name together, so a control of another class counts as
// missing as well. qFatal ends the whole test program at once; callers can therefore use the
// result without a null check.
template <typename Control> Control* control(TForm1& window, const QString& name)
{
    auto* found = window.findChild<Control*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QString labelOf(TForm1& window, const QString& name)
{
    return control<TAdvEdit>(window, name)->LabelCaption();
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// QImage compares the pixel format as well as the pixels. Both sides are brought to RGB32 first,
// so a flag that went through an icon can equal the one in the image list. Transparency is lost in
// this and takes no part in the result.
bool sameImage(const QPixmap& a, const QPixmap& b)
{
    return a.toImage().convertToFormat(QImage::Format_RGB32) == b.toImage().convertToFormat(QImage::Format_RGB32);
}

// Returns the object names, which no language changes, where the texts would depend on it.
// Separators are among the actions and have names such as N1, so a list from here also fixes their
// places.
QStringList actionNames(const QWidget* menu)
{
    QStringList names;
    for (const QAction* action : menu->actions())
        names << action->objectName();
    return names;
}

// The texts the form shows, by control: a group box's title, a label's or button's text, an edit's
// label, a menu's title or a menu item's text.
QString shownCaption(TForm1& window, const QString& name)
{
    // The search takes any QObject, since menu items are no widgets. The casts are then tried in
    // turn, and QAbstractButton covers check boxes, radio buttons, push buttons and the tool
    // button alike. For an unknown name object is null, qobject_cast gives null each time, and the
    // function ends in qFatal, which does not return.
    QObject* object = window.findChild<QObject*>(name);
    if (auto* edit = qobject_cast<TAdvEdit*>(object))
        return edit->LabelCaption();
    if (auto* box = qobject_cast<QGroupBox*>(object))
        return box->title();
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    // A menu's caption as it reads, without the "&" that marks its mnemonic.
    if (auto* menu = qobject_cast<QMenu*>(object))
        return QString(menu->title()).remove(u'&');
    if (auto* action = qobject_cast<QAction*>(object))
        return QString(action->text()).remove(u'&');
    qFatal("no captioned control %s", qPrintable(name));
}

// The states of the data folder that startUp prepares, one per row. Apart from Shipped, each
// stands for a single edit or removal made before the window reads the folder.
enum class Situation {
    Shipped,
    NoSettingsFile,
    English,
    UnrecognisedLanguage,
    GermanFlagMissing,
    EnglishFlagNotABitmap,
    BrandListMissing,
};

} // namespace

// Lets the enum be a column type of a test table. The macro belongs outside the unnamed namespace,
// at global scope, since it specialises a Qt template.
Q_DECLARE_METATYPE(Situation)

// What one row of a table reads off a shown window.
using WindowProbe = std::function<QVariant(TForm1&)>;
Q_DECLARE_METATYPE(WindowProbe)

class TstMainwindow : public QObject {
    Q_OBJECT

private slots:
    // What the window shows after FormCreate, for each state of the data folder. The brand file
    // is given out of order, and the last author is set, wherever the settings file is there.
    void startUp_data()
    {
        // startUp compares the columns from language on with the window one by one. imageIndex is
        // the place of the shown flag in the image list: 0 for the German one, 1 for the English
        // one and -1 for a button with no flag.
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("imageIndex");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filesCaption");       // GroupBox4
        QTest::addColumn<QString>("descriptionCaption"); // GroupBox3
        QTest::addColumn<QString>("authorLabel");        // AdvEdit1
        QTest::addColumn<QString>("questionCaption");    // Label3
        QTest::addColumn<QString>("powerSuffix");
        QTest::addColumn<QStringList>("brands");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<int>("functionCount");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("error"); // the start of the one error shown, or empty for none

        // The brand list the test writes, sorted; the shipped categories in the settings file's order.
        const QStringList brands = {u"$data/vehicles/store/brand_caseIH.png"_s,
                                    u"$data/vehicles/store/brand_kuhn.png"_s,
                                    u"$data/vehicles/store/brand_newholland.png"_s};
        // Read from the shipped file with the program's own splitting and not written out here, so
        // the row stays right when the shipped categories change. The brands above are fixed
        // because startUp writes that file itself.
        const QStringList categories = CommaText::split(
            SettingsStore(shippedDataFolder().settingsFile()).ReadString(u"Config"_s, u"Categories"_s, QString()));
        const QString designDescription = u" 3. Modbeschreibung "_s;
        // The design question differs from the German one of the settings file, so this column
        // shows whether the texts were applied at all. "4. Dateien" reads the same in both cases
        // and can't tell.
        const QString designQuestion = u"Ist dieser Mod Multiplayertauglich?"_s;

        QTest::newRow("shipped settings: German texts, lists and author")
            << Situation::Shipped << u"Deutsch"_s << 0 << germanTitle << u"4. Dateien"_s << designDescription
            << u"Autor:"_s << u"Ist der Mod multiplayerfähig?"_s << u" PS"_s << brands << categories << 3
            << u"Hans Huber"_s << QString();
        // Each key reads as empty here. What is left is the part the code adds: "4. " before the
        // files text and ":" after the author label, while the German description caption has no
        // such part and is empty. The brands come from a file of their own and are still there;
        // the last author went with the settings file.
        QTest::newRow("no settings file: German with the fixed parts of the texts only")
            << Situation::NoSettingsFile << u"Deutsch"_s << 0 << germanTitle << u"4. "_s << QString() << u":"_s
            << QString() << u" PS"_s << brands << QStringList() << 0 << QString() << QString();
        QTest::newRow("Language=English: English texts, numbered description, HP")
            << Situation::English << u"English"_s << 1 << englishTitle << u"4. Files"_s << u"3. Mod description"_s
            << u"Author:"_s << u"Is the mod multiplayer-ready?"_s << u" HP"_s << brands << categories << 3
            << u"Hans Huber"_s << QString();
        // Language names are compared with their case: "english" is not "English". The button
        // shows the name as written, without a flag, and the captions stay as designed, but the
        // lists and the author are there as after a normal start.
        QTest::newRow("Language=english: no flag, design captions, lists filled all the same")
            << Situation::UnrecognisedLanguage << u"english"_s << -1 << germanTitle << u"4. Dateien"_s
            << designDescription << u"Autor:"_s << designQuestion << u" PS"_s << brands << categories << 3
            << u"Hans Huber"_s << QString();
        // A missing flag ends the start early: neither texts nor lists nor the author follow. The
        // text ends in a blank because the test compares only the beginning of the message; what
        // comes after it is left open. %1 becomes the data folder.
        QTest::newRow("GER.bmp missing: one error, design captions, empty lists")
            << Situation::GermanFlagMissing << u"Deutsch"_s << -1 << germanTitle << u"4. Dateien"_s << designDescription
            << u"Autor:"_s << designQuestion << u" PS"_s << QStringList() << QStringList() << 0 << QString()
            << u"Datei %1/GER.bmp kann nicht geöffnet werden. "_s;
        QTest::newRow("ENG.bmp not a bitmap: the start ends before the language")
            << Situation::EnglishFlagNotABitmap << u"Deutsch"_s << -1 << germanTitle << u"4. Dateien"_s
            << designDescription << u"Autor:"_s << designQuestion << u" PS"_s << QStringList() << QStringList() << 0
            << QString() << u"Datei %1/ENG.bmp kann nicht geöffnet werden. Die Datei ist keine gültige Bitmap."_s;
        // The question is the one from the settings file and the flag is shown, so the texts were
        // applied before the brand list was read. Categories, functions and author are empty
        // although the settings file has them, so they come after it.
        QTest::newRow("Brands.txt missing: texts applied, then the lists stay empty")
            << Situation::BrandListMissing << u"Deutsch"_s << 0 << germanTitle << u"4. Dateien"_s << designDescription
            << u"Autor:"_s << u"Ist der Mod multiplayerfähig?"_s << u" PS"_s << QStringList() << QStringList() << 0
            << QString() << u"Datei %1/Brands.txt kann nicht geöffnet werden. "_s;
    }

    void startUp()
    {
        QFETCH(Situation, situation);
        QFETCH(QString, language);
        QFETCH(int, imageIndex);
        QFETCH(QString, title);
        QFETCH(QString, filesCaption);
        QFETCH(QString, descriptionCaption);
        QFETCH(QString, authorLabel);
        QFETCH(QString, questionCaption);
        QFETCH(QString, powerSuffix);
        QFETCH(QStringList, brands);
        QFETCH(QStringList, categories);
        QFETCH(int, functionCount);
        QFETCH(QString, author);
        QFETCH(QString, error);

        Form form;
        // The folder is changed between the making of the fixture and form.start(), because the
        // window reads it in the start; a later change would not be seen by this test.
        const DataFolder& data = form.data();
        // The lines end in CR LF and are not in order; the expected items are sorted and hold no
        // line ends.
        writeContents(data.brandList(), "$data/vehicles/store/brand_newholland.png\r\n"
                                        "$data/vehicles/store/brand_caseIH.png\r\n"
                                        "$data/vehicles/store/brand_kuhn.png\r\n");
        form.setSetting(u"Config"_s, u"LastAuthor"_s, u"Hans Huber"_s);
        switch (situation) {
        case Situation::Shipped:
            break;
        case Situation::NoSettingsFile:
            QVERIFY(QFile::remove(data.settingsFile()));
            break;
        case Situation::English:
            form.setSetting(u"Config"_s, u"Language"_s, u"English"_s);
            break;
        case Situation::UnrecognisedLanguage:
            form.setSetting(u"Config"_s, u"Language"_s, u"english"_s);
            break;
        case Situation::GermanFlagMissing:
            QVERIFY(QFile::remove(data.germanFlag()));
            break;
        case Situation::EnglishFlagNotABitmap:
            writeContents(data.englishFlag(), "not a bitmap");
            break;
        case Situation::BrandListMissing:
            QVERIFY(QFile::remove(data.brandList()));
            break;
        }

        TForm1& window = form.start();
        DescriptorFields& fields = form.fields();

        if (error.isEmpty()) {
            QCOMPARE(form.dialogs.errors(), QStringList());
        } else {
            QCOMPARE(form.dialogs.errors().size(), 1);
            QVERIFY2(form.dialogs.errors().first().startsWith(error.arg(data.folder())),
                     qPrintable(form.dialogs.errors().first()));
        }
        QCOMPARE(window.Button2->text(), language);
        QCOMPARE(window.button2ImageIndex(), imageIndex);
        QCOMPARE(window.Button2->icon().isNull(), imageIndex < 0);
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(window.GroupBox4->title(), filesCaption);
        QCOMPARE(window.GroupBox3->title(), descriptionCaption);
        QCOMPARE(window.AdvEdit1->LabelCaption(), authorLabel);
        QCOMPARE(window.Label3->text(), questionCaption);
        QCOMPARE(fields.power.suffix(), powerSuffix);
        QCOMPARE(itemsOf(window.ComboBox1), brands);
        QCOMPARE(itemsOf(window.ComboBox2), categories);
        QCOMPARE(window.ListBox1->count(), functionCount);
        // The fill types are expected in all rows alike, even where the start broke off, so this
        // list must not depend on the files read there.
        QCOMPARE(itemsOf(window.ListBox2), gameFillTypes);
        QCOMPARE(window.AdvEdit1->text(), author);
        QCOMPARE(window.currentFileName(), QString());
        // Filling the list must not make its first brand the text: an untouched form would then
        // already name a brand image.
        QCOMPARE(window.ComboBox1->currentText(), QString());
    }

    // Without a settings file every keyed caption shows only the fixed part of its composition.
    void noSettingsFileLeavesOnlyFixedParts()
    {
        Form form;
        QVERIFY(QFile::remove(form.data().settingsFile()));
        TForm1& window = form.start();

        // These captions consist of the settings value alone, so a missing value leaves nothing.
        // GroupBox3 belongs here because the language is German; in English its caption has a
        // fixed "3. ".
        const QStringList empty = {u"GroupBox6"_s,    u"Label2"_s,       u"Datei1"_s,        u"Neu1"_s,
                                   u"ffnen1"_s,       u"Speichern1"_s,   u"Speichernals1"_s, u"Beenden1"_s,
                                   u"Ansicht1"_s,     u"Vorschau1"_s,    u"Hilfe1"_s,        u"Label3"_s,
                                   u"RadioButton1"_s, u"RadioButton2"_s, u"GroupBox3"_s,     u"GroupBox11"_s,
                                   u"GroupBox9"_s,    u"GroupBox10"_s,   u"CheckBox1"_s,     u"CheckBox2"_s};
        for (const QString& name : empty)
            QVERIFY2(shownCaption(window, name).isEmpty(), qPrintable(name));
        // These are made of the settings value and a colon. AdvEdit2 is not among them, as its
        // label stays "Version:" in either language.
        const QStringList colonOnly = {u"AdvEdit1"_s,  u"AdvEdit3"_s,  u"AdvEdit4"_s,  u"AdvEdit5"_s,  u"AdvEdit6"_s,
                                       u"AdvEdit8"_s,  u"AdvEdit9"_s,  u"AdvEdit11"_s, u"AdvEdit12"_s, u"AdvEdit13"_s,
                                       u"AdvEdit14"_s, u"AdvEdit15"_s, u"AdvEdit16"_s, u"AdvEdit17"_s, u"AdvEdit18"_s,
                                       u"Label4"_s,    u"Label5"_s,    u"Label6"_s};
        for (const QString& name : colonOnly)
            QVERIFY2(shownCaption(window, name) == u":"_s, qPrintable(name));
        // No step touches these.
        QCOMPARE(window.GroupBox1->title(), u" 1. Mod-Info "_s);
        QCOMPARE(labelOf(window, u"AdvEdit2"_s), u"Version:"_s);
        QCOMPARE(window.Update1->text(), u"&Update"_s);
        QCOMPARE(window.Deutsch1->text(), u"Deutsch"_s);
    }

    void flagsAreHeldAtTheListsSize()
    {
        Form form;
        // The flag is twice the list's size in both directions, 40 × 24 against 20 × 12, so it has
        // to be scaled by half. One colour makes the result easy to test: the pixel at (10, 6)
        // lies in the middle and must be red however the scaling mixes its neighbours.
        writeContents(form.data().germanFlag(), bitmapBytes({40, 24}, Qt::red));
        TForm1& window = form.start();

        QCOMPARE(form.dialogs.errors(), QStringList());
        QCOMPARE(window.ImageList1.size(), 2);
        QCOMPARE(window.ImageList1.at(0).size(), QSize(20, 12));
        QCOMPARE(window.ImageList1.at(0).toImage().pixelColor(10, 6), QColor(Qt::red));
        QCOMPARE(window.ImageList1.at(1).size(), QSize(20, 12));
        // The bitmaps the program lent the window hold the files as they are.
        QCOMPARE(form.germanFlag.size(), QSize(40, 24));
        QVERIFY(!window.Deutsch1->icon().isNull());
        QVERIFY(!window.English1->icon().isNull());
    }

    void controls_data()
    {
        // Names the control, its exact class, its parent and its place in the parent's
        // coordinates. AdvEdit1 at x 56 in GroupBox1, which itself starts at 8, is therefore 64
        // pixels from the left edge of the client area.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");

        const auto row = [](const char* name, const char* className, const char* parent, QRect place) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                                << QString::fromLatin1(parent) << place;
        };
        row("GroupBox1", "QGroupBox", "clientArea", {8, 8, 217, 145});
        row("GroupBox2", "QGroupBox", "clientArea", {231, 8, 226, 89});
        row("GroupBox3", "QGroupBox", "clientArea", {463, 8, 351, 89});
        row("GroupBox4", "QGroupBox", "clientArea", {231, 103, 583, 50});
        row("GroupBox5", "QGroupBox", "clientArea", {8, 159, 806, 258});
        row("GroupBox6", "QGroupBox", "clientArea", {8, 423, 593, 73});
        row("GroupBox7", "QGroupBox", "clientArea", {607, 423, 207, 73});
        // A child of the client area although it lies inside the area of GroupBox5: 255 to 560
        // across and 183 to 280 down, within 8 to 813 and 159 to 416. It is therefore not disabled
        // or moved along with GroupBox5 but has to be handled by itself.
        row("GroupBox11", "QGroupBox", "clientArea", {255, 183, 306, 98});
        row("GroupBox8", "QGroupBox", "GroupBox5", {17, 48, 224, 74});
        row("GroupBox9", "QGroupBox", "GroupBox5", {17, 128, 345, 113});
        row("GroupBox10", "QGroupBox", "GroupBox5", {368, 128, 185, 113});
        row("GroupBox12", "QGroupBox", "GroupBox5", {559, 24, 233, 217});
        row("CheckBox1", "QCheckBox", "GroupBox5", {17, 25, 120, 17});
        row("AdvEdit1", "TAdvEdit", "GroupBox1", {56, 24, 145, 21});
        row("Label1", "QLabel", "GroupBox1", {17, 85, 184, 13});
        row("Label3", "QLabel", "GroupBox1", {27, 100, 165, 13});
        row("RadioButton2", "QRadioButton", "GroupBox1", {151, 119, 41, 17});
        row("ListBox1", "QListWidget", "GroupBox11", {16, 24, 273, 65});
        row("AdvEdit6", "TAdvEdit", "GroupBox3", {64, 51, 273, 21});
        row("AdvEdit13", "TAdvEdit", "GroupBox4", {350, 19, 162, 21});
        row("Button3", "QPushButton", "GroupBox4", {518, 17, 41, 25});
        row("AdvEdit9", "TAdvEdit", "GroupBox8", {64, 43, 145, 21});
        row("ComboBox1", "QComboBox", "GroupBox9", {80, 51, 249, 21});
        row("ComboBox2", "QComboBox", "GroupBox9", {80, 78, 145, 21});
        row("AdvEdit12", "TAdvEdit", "GroupBox10", {96, 78, 65, 21});
        row("ListBox2", "QListWidget", "GroupBox12", {80, 73, 137, 82});
        row("AdvEdit17", "TAdvEdit", "GroupBox12", {152, 161, 65, 21});
        row("CheckBox2", "QCheckBox", "GroupBox12", {33, 162, 64, 17});
        row("Label2", "QLabel", "GroupBox6", {17, 20, 560, 40});
        row("Button2", "QToolButton", "GroupBox7", {40, 30, 129, 25});
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parent);
        QFETCH(QRect, place);

        Form form;
        // show() and not start(), since isVisible() is true only for a control whose window is
        // shown.
        TForm1& window = form.show();
        QWidget* widget = control<QWidget>(window, name);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), place);
        QVERIFY(widget->isVisible());
    }

    // Each labelled edit shows and takes the value of the field of its own name.
    void editsAreBoundToTheirFields()
    {
        Form form;
        TForm1& window = form.start();
        DescriptorFields& fields = form.fields();
        // The order is that of the edit numbers, one less for the index: index 10 holds price,
        // which belongs to AdvEdit11. A new edit needs an entry at the same place in both tables.
        const QList<EditField*> byNumber = {
            &fields.author,        &fields.version,      &fields.titleDe,     &fields.titleEn,    &fields.descriptionDe,
            &fields.descriptionEn, &fields.iconFilename, &fields.shopNameDe,  &fields.shopNameEn, &fields.rotation,
            &fields.price,         &fields.dailyUpkeep,  &fields.xmlFilename, &fields.brand,      &fields.capacity,
            &fields.combination,   &fields.power,        &fields.workingWidth};
        const TAdvEdit* members[] = {
            window.AdvEdit1,  window.AdvEdit2,  window.AdvEdit3,  window.AdvEdit4,  window.AdvEdit5,  window.AdvEdit6,
            window.AdvEdit7,  window.AdvEdit8,  window.AdvEdit9,  window.AdvEdit10, window.AdvEdit11, window.AdvEdit12,
            window.AdvEdit13, window.AdvEdit14, window.AdvEdit15, window.AdvEdit16, window.AdvEdit17, window.AdvEdit18};
        for (int i = 0; i < byNumber.size(); ++i) {
            const QString name = u"AdvEdit%1"_s.arg(i + 1);
            const auto* edit = control<TAdvEdit>(window, name);
            // The public member and the object name must lead to the same widget; the field is
            // then compared by address, because two fields with equal texts would hide a wrong
            // binding.
            QVERIFY2(members[i] == edit, qPrintable(name));
            QVERIFY2(&edit->field() == byNumber.at(i), qPrintable(name));
        }
        // The number fields are centred; the text fields are not.
        for (const TAdvEdit* edit : {window.AdvEdit2, window.AdvEdit10, window.AdvEdit11, window.AdvEdit12,
                                     window.AdvEdit15, window.AdvEdit17, window.AdvEdit18})
            QVERIFY2(edit->alignment() & Qt::AlignHCenter, qPrintable(edit->objectName()));
        for (const TAdvEdit* edit : {window.AdvEdit1, window.AdvEdit7, window.AdvEdit13, window.AdvEdit16})
            QVERIFY2(edit->alignment() & Qt::AlignLeft, qPrintable(edit->objectName()));
    }

    // The standard controls pass the user's input to their own fields, and show the program's.
    void standardControlsAreBoundToTheirFields()
    {
        Form form;
        TForm1& window = form.show();
        DescriptorFields& fields = form.fields();

        QTest::mouseClick(window.RadioButton1, Qt::LeftButton);
        QVERIFY(fields.multiplayerYes.isChecked());
        QVERIFY(!fields.multiplayerNo.isChecked());

        window.ComboBox1->setEditText(u"brand_kuhn.png"_s);
        QCOMPARE(fields.brandImage.text(), u"brand_kuhn.png"_s);
        window.ComboBox2->setCurrentIndex(1);
        QCOMPARE(fields.category.text(), window.ComboBox2->itemText(1));
        // Checked again after the change in ComboBox2: the two boxes must not write into each
        // other's field.
        QCOMPARE(fields.brandImage.text(), u"brand_kuhn.png"_s);

        window.ListBox1->item(2)->setSelected(true);
        QCOMPARE(fields.functions.selectedItems(), QStringList{u"$l10n_function_sprayer"_s});
        QCOMPARE(fields.fillTypes.selectedItems(), QStringList());
        fields.fillTypes.select(fields.fillTypes.indexOf(u"wheat"_s));
        fields.fillTypes.select(fields.fillTypes.indexOf(u"barley"_s));
        QCOMPARE(window.ListBox2->selectedItems().size(), 2);
        QCOMPARE(window.ListBox2->item(0)->text(), u"barley"_s);
        QVERIFY(window.ListBox2->item(0)->isSelected());
        // Several items stay selected when the user clicks another.
        const QListWidgetItem* first = window.ListBox1->item(0);
        // A click without a modifier toggles one item in the MultiSelection mode. Item 2 is still
        // selected from above, so the field then holds two functions, in list order.
        QTest::mouseClick(window.ListBox1->viewport(), Qt::LeftButton, {},
                          window.ListBox1->visualItemRect(first).center());
        QCOMPARE(fields.functions.selectedItems(),
                 (QStringList{u"$l10n_function_baler"_s, u"$l10n_function_sprayer"_s}));

        fields.powerIsNeeded.setChecked(false);
        QVERIFY(!window.CheckBox2->isChecked());
        QTest::mouseClick(window.CheckBox1, Qt::LeftButton);
        QVERIFY(!fields.shopEnabled.isChecked());
    }

    // A list of thousands of functions, selected one by one as the reader does, shows exactly the
    // field's selection, and the user's next click in it keeps it.
    void longListsShowEverySelection()
    {
        Form form;
        TForm1& window = form.show();
        ListField& functions = form.fields().functions;
        QStringList names;
        // The numbers are padded to four digits, so the order by name is the order by number:
        // f0002 stands before f0010, where f2 would come after f10. Row i thus holds function i
        // even in a sorted list.
        for (int i = 0; i < 5000; ++i)
            names << u"$l10n_function_f%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        functions.setItems(names);
        for (int i = 0; i < functions.count(); ++i) {
            // Leaves out rows 3, 10, 17 and so on up to 4994: 714 of the 5000, so 4286 are
            // selected. The gaps make a range selected too far visible, and row 3 stays free for
            // the click below.
            if (i % 7 != 3)
                functions.select(i);
        }
        // Row 10 is already free, as 10 % 7 is 3. Clearing it after thousands of selections must
        // change neither the field nor the list.
        functions.setSelected(10, false);
        QVERIFY(window.ListBox1->item(0)->isSelected()); // the first changes show at once
        // The list may show the later changes only when the event loop runs. QTRY_COMPARE keeps
        // running it until the counts agree or its time is up; a plain QCOMPARE could look too
        // early.
        QTRY_COMPARE(window.ListBox1->selectedItems().size(), functions.selectedItems().size());
        for (int i = 0; i < functions.count(); ++i)
            QCOMPARE(window.ListBox1->item(i)->isSelected(), functions.isSelected(i));

        window.ListBox1->scrollToItem(window.ListBox1->item(3));
        // The click toggles row 3 on and passes the list's selection to the field; the two must
        // still hold the same number afterwards, and row 10 must still be free.
        QTest::mouseClick(window.ListBox1->viewport(), Qt::LeftButton, {},
                          window.ListBox1->visualItemRect(window.ListBox1->item(3)).center());
        QVERIFY(functions.isSelected(3));
        QCOMPARE(functions.selectedItems().size(), window.ListBox1->selectedItems().size());
        QVERIFY(!functions.isSelected(10));

        // No waiting here: clearing the field has to empty the list at once.
        functions.clearSelection();
        QCOMPARE(window.ListBox1->selectedItems().size(), 0);
    }

    void typingThroughTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");

        // Characters the field doesn't take are dropped one by one: from "1a.0-2" the a and the
        // minus go and 1.02 stays. The price loses its point as well, so "-12.5" becomes 125 and
        // not 12 or 13.
        QTest::newRow("version takes digits and points only") << u"AdvEdit2"_s << u"1a.0-2"_s << u"1.02"_s << u"1.02"_s;
        QTest::newRow("price takes digits only, shown after its prefix")
            << u"AdvEdit11"_s << u"-12.5"_s << u"125"_s << u"€ 125"_s;
        // The unit is the German one, as the shipped settings start in German; it belongs to what
        // is shown and not to the value.
        QTest::newRow("power shows its unit after the value") << u"AdvEdit17"_s << u"120"_s << u"120"_s << u"120 PS"_s;
    }

    void typingThroughTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, shown);

        Form form;
        TForm1& window = form.show();
        auto* edit = control<TAdvEdit>(window, name);
        edit->setFocus();
        // Selects what the edit already holds, such as the price's 0, so that the typed text
        // replaces it and doesn't join it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);

        QCOMPARE(edit->field().text(), value);
        QCOMPARE(edit->shownText(), shown);
    }

    void priceLeftEmptyHoldsZero()
    {
        Form form;
        TForm1& window = form.show();
        window.AdvEdit11->setFocus();
        window.AdvEdit11->selectAll();
        QTest::keyClick(window.AdvEdit11, Qt::Key_Backspace);
        // Moving the focus on ends the editing of the price. The zero is filled in for an edit
        // left empty, and it must reach both the field and the edit.
        window.AdvEdit12->setFocus();

        QCOMPARE(form.fields().price.text(), u"0"_s);
        QCOMPARE(window.AdvEdit11->text(), u"0"_s);
    }

    // Tab runs through the boxes in the form's order: the function list, which lies over the shop
    // box, comes second, and the shop switch after the shop's boxes.
    void tabOrder()
    {
        Form form;
        TForm1& window = form.show();
        const QStringList expected = {
            u"AdvEdit1"_s,  u"AdvEdit2"_s,  u"RadioButton1"_s, u"RadioButton2"_s, u"ListBox1"_s,  u"AdvEdit3"_s,
            u"AdvEdit4"_s,  u"AdvEdit5"_s,  u"AdvEdit6"_s,     u"AdvEdit7"_s,     u"Button1"_s,   u"AdvEdit13"_s,
            u"Button3"_s,   u"AdvEdit8"_s,  u"AdvEdit9"_s,     u"AdvEdit14"_s,    u"ComboBox1"_s, u"ComboBox2"_s,
            u"AdvEdit10"_s, u"AdvEdit11"_s, u"AdvEdit12"_s,    u"AdvEdit15"_s,    u"AdvEdit16"_s, u"ListBox2"_s,
            u"AdvEdit17"_s, u"AdvEdit18"_s, u"CheckBox2"_s,    u"CheckBox1"_s,    u"Button2"_s};

        QStringList chain;
        QWidget* widget = window.AdvEdit1;
        // Goes once round Qt's focus chain, which is a ring, and stops when it is back at
        // AdvEdit1. The chain also holds widgets that aren't listed, such as group boxes and inner
        // parts of controls; they are passed over. A listed control that is not in the chain makes
        // the result shorter and fails the comparison.
        do {
            if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName()))
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != window.AdvEdit1);
        QCOMPARE(chain, expected);
    }

    // One property of the shown window per row: its frame, its place on the screen, and the state
    // and kind of the controls that the design fixes.
    void windowFrame_data()
    {
        QTest::addColumn<WindowProbe>("probe");
        QTest::addColumn<QVariant>("expected");
        // Probe and expected value are both QVariants, so one column serves sizes, truth values,
        // numbers and strings. Both sides must give the same type, which is why the selection
        // modes below are turned into int on each side.
        auto row = [](const char* name, const WindowProbe& probe, const QVariant& expected) {
            QTest::newRow(name) << probe << expected;
        };
        row(
            "client area of 822 × 504", [](TForm1& w) { return QVariant(w.clientArea->size()); }, QSize(822, 504));
        row(
            "client area is the central widget", [](TForm1& w) { return QVariant(w.centralWidget() == w.clientArea); },
            true);
        row(
            "menu bar has a height", [](TForm1& w) { return QVariant(w.menuBar()->height() > 0); }, true);
        row(
            "client area right under the menu bar",
            [](TForm1& w) { return QVariant(w.clientArea->pos() == QPoint(0, w.menuBar()->height())); }, true);
        row(
            "window is the client area and the menu bar",
            [](TForm1& w) { return QVariant(w.size() == QSize(822, 504 + w.menuBar()->height())); }, true);
        row(
            "fixed size", [](TForm1& w) { return QVariant(w.minimumSize() == w.maximumSize()); }, true);
        row(
            "centred on the screen",
            [](TForm1& w) {
                // The frame may miss the centre by rounding: manhattanLength adds the distances
                // across and down, so 2 allows one pixel each way. The available geometry leaves
                // out areas such as a task bar.
                const QPoint offCentre = w.frameGeometry().center() - w.screen()->availableGeometry().center();
                return QVariant(offCentre.manhattanLength() <= 2);
            },
            true);
        row(
            "no maximize button",
            [](TForm1& w) { return QVariant(bool(w.windowFlags() & Qt::WindowMaximizeButtonHint)); }, false);
        row(
            "minimize button", [](TForm1& w) { return QVariant(bool(w.windowFlags() & Qt::WindowMinimizeButtonHint)); },
            true);
        row(
            "close button", [](TForm1& w) { return QVariant(bool(w.windowFlags() & Qt::WindowCloseButtonHint)); },
            true);
        // Above GroupBox5, which it lies on.
        row(
            "function list above the shop box",
            [](TForm1& w) {
                // childAt gives the topmost child at a point, going down into the children. The
                // middle of GroupBox11 is (407, 231), which GroupBox5 covers too; in GroupBox11 it
                // is (152, 48), inside ListBox1. If GroupBox5 lay on top, the answer would not be
                // the list's viewport.
                return QVariant(w.clientArea->childAt(w.GroupBox11->geometry().center()) == w.ListBox1->viewport());
            },
            true);
        row(
            "Label1 is a line of 46 dashes", [](TForm1& w) { return QVariant(w.Label1->text()); }, QString(46, u'-'));
        row(
            "Label2 wraps its words", [](TForm1& w) { return QVariant(w.Label2->wordWrap()); }, true);
        row(
            "ComboBox1 is editable", [](TForm1& w) { return QVariant(w.ComboBox1->isEditable()); }, true);
        row(
            "ComboBox2 is editable", [](TForm1& w) { return QVariant(w.ComboBox2->isEditable()); }, true);
        row(
            "ListBox1 selects many", [](TForm1& w) { return QVariant(int(w.ListBox1->selectionMode())); },
            int(QAbstractItemView::MultiSelection));
        row(
            "ListBox2 selects many", [](TForm1& w) { return QVariant(int(w.ListBox2->selectionMode())); },
            int(QAbstractItemView::MultiSelection));
        row(
            "shop switch on", [](TForm1& w) { return QVariant(w.CheckBox1->isChecked()); }, true);
        row(
            "needed power ticked", [](TForm1& w) { return QVariant(w.CheckBox2->isChecked()); }, true);
        row(
            "multiplayer answered no", [](TForm1& w) { return QVariant(w.RadioButton2->isChecked()); }, true);
        row(
            "rotation shows 0 °", [](TForm1& w) { return QVariant(w.AdvEdit10->shownText()); }, u"0 °"_s);
        row(
            "rotation holds 0", [](TForm1& w) { return QVariant(w.AdvEdit10->field().text()); }, u"0"_s);
    }
    void windowFrame()
    {
        QFETCH(WindowProbe, probe);
        QFETCH(QVariant, expected);
        Form form;
        QCOMPARE(probe(form.show()), expected);
    }

    // The design texts, before any language: a start in the Unrecognised state keeps them, and the
    // language button shows the unrecognised name.
    void designCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Expected are the bare texts: shownCaption drops the "&" of menus and menu items only, so
        // one in a button or label would show up here. Button2 is the exception to the design
        // texts, as it shows the language name the test writes.
        const QList<std::pair<QString, QString>> captions = {
            {u"GroupBox1"_s, u" 1. Mod-Info "_s},
            {u"GroupBox2"_s, u" 2. Modname "_s},
            {u"GroupBox5"_s, u" 5. Shop-Info "_s},
            {u"GroupBox6"_s, u" Lizenzvereinbarung "_s},
            {u"GroupBox7"_s, u" Sprache/Language "_s},
            {u"GroupBox8"_s, u" Shopname "_s},
            {u"GroupBox9"_s, u"Hersteller"_s},
            {u"GroupBox10"_s, u"Daten"_s},
            {u"GroupBox11"_s, u"Funktionen"_s},
            {u"GroupBox12"_s, u"Specializations"_s},
            {u"Label2"_s, QString()},
            {u"Label4"_s, u"Herstellerbild:"_s},
            {u"Label5"_s, u"Kategorie:"_s},
            {u"Label6"_s, u"Fruchtarten:"_s},
            {u"RadioButton1"_s, u"Ja"_s},
            {u"RadioButton2"_s, u"Nein"_s},
            {u"CheckBox1"_s, u"Shop aktivieren"_s},
            {u"CheckBox2"_s, u"Benötigte"_s},
            {u"Button1"_s, u"..."_s},
            {u"Button2"_s, u"Klingonisch"_s},
            {u"Button3"_s, u"..."_s},
            {u"AdvEdit3"_s, u"Deutsch:"_s},
            {u"AdvEdit4"_s, u"Englisch:"_s},
            {u"AdvEdit7"_s, u"Icon:"_s},
            {u"AdvEdit10"_s, u"Rotation:"_s},
            {u"AdvEdit12"_s, u"Tägl. Kosten:"_s},
            {u"AdvEdit13"_s, u"XML-Datei:"_s},
            {u"AdvEdit15"_s, u"Kapazität (Liter):"_s},
            {u"AdvEdit16"_s, u"Kombination:"_s},
            {u"AdvEdit17"_s, u"Leistung:"_s},
            {u"AdvEdit18"_s, u"Arbeitsbreite:"_s},
            {u"Datei1"_s, u"Datei"_s},
            {u"ffnen1"_s, u"Öffnen..."_s},
            {u"Speichernals1"_s, u"Speichern als..."_s},
            {u"Vorschau1"_s, u"Vorschau..."_s},
            {u"Info1"_s, u"Info..."_s},
            {u"English1"_s, u"English"_s},
        };
        for (const auto& [name, caption] : captions)
            QTest::newRow(qPrintable(name)) << name << caption;
    }
    void designCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        Form form;
        // No such language is known, so no texts are applied over the design. The name must differ
        // from "Deutsch" and "English"; the row for Button2 expects exactly this one.
        form.setSetting(u"Config"_s, u"Language"_s, u"Klingonisch"_s);
        TForm1& window = form.start();
        QCOMPARE(shownCaption(window, name), caption);
    }

    // No caption is cut off at its fixed place and no label runs into its neighbour, in the design
    // texts and in both shipped languages, with the window font the machine offers.
    void textsFitTheirPlaces_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("sky");
        // "none" is no known language name, so the captions stay as designed. Each of the three
        // text sets is measured in both looks.
        QTest::newRow("design texts") << u"none"_s << false;
        QTest::newRow("German texts") << u"Deutsch"_s << false;
        QTest::newRow("English texts") << u"English"_s << false;
        QTest::newRow("design texts in the Sky look") << u"none"_s << true;
        QTest::newRow("German texts in the Sky look") << u"Deutsch"_s << true;
        QTest::newRow("English texts in the Sky look") << u"English"_s << true;
    }

    void textsFitTheirPlaces()
    {
        QFETCH(QString, language);
        QFETCH(bool, sky);

        FakeDialogs styleDialogs;
        // The style sheet belongs to the application and outlives the test, so it is taken away
        // again however the test ends; a failing QCOMPARE returns at once. Made before the form,
        // the guard runs after the window is gone.
        const auto plainLookAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        if (sky)
            QVERIFY(applyStyle(*qApp, u"Sky"_s, styleDialogs));

        Form form;
        form.setSetting(u"Config"_s, u"Language"_s, language);
        TForm1& window = form.show();

        // Measured in the design font itself, which the test machine has from fonts-wine.
        const QFontInfo shownFont(window.AdvEdit1->font());
        // QFontInfo tells which font is really used, where QFont would repeat the wanted name.
        // With a substitute font the widths below would say nothing about the design, so the test
        // stops here without it.
        QCOMPARE(shownFont.family(), u"Tahoma"_s);
        QCOMPARE(shownFont.pixelSize(), 11);
        for (const QAbstractButton* button : window.clientArea->findChildren<QAbstractButton*>()) {
            // A push button's size hint has a minimum width of its own; its caption is what must fit.
            const int needed = qobject_cast<const QPushButton*>(button)
                                   ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                                   : button->sizeHint().width();
            // For a push button, needed holds the caption's width plus 8 pixels; Button3, 41
            // pixels wide, thus leaves 33 for its caption. For the other buttons the size hint
            // counts the box or icon in.
            QVERIFY2(needed <= button->width(),
                     qPrintable(u"%1 needs %2 pixels"_s.arg(button->objectName()).arg(needed)));
        }
        for (const QLabel* label : window.clientArea->findChildren<QLabel*>()) {
            if (label->wordWrap()) {
                // A wrapped label may be wider than its place in one line; what counts is its
                // height at the given width. Label2 has 560 × 40 pixels for its text.
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->objectName()));
                continue;
            }
            QVERIFY2(label->sizeHint().width() <= label->width(),
                     qPrintable(u"%1 needs %2 pixels"_s.arg(label->objectName()).arg(label->sizeHint().width())));
            // A label aligned to the right grows to the left and could leave its box on that side,
            // which the width alone doesn't show.
            QVERIFY2(label->x() >= 0, qPrintable(label->objectName()));
            // A label overlaps none of the controls beside it.
            for (const QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Only direct children of the same parent are compared, since their geometries
                // share one coordinate system. Pairs of labels are left out of the check.
                if (sibling != label && !qobject_cast<const QLabel*>(sibling))
                    QVERIFY2(!label->geometry().intersects(sibling->geometry()),
                             qPrintable(label->objectName() + u" overlaps "_s + sibling->objectName()));
            }
        }
        for (const QGroupBox* box : window.clientArea->findChildren<QGroupBox*>()) {
            // Leaves 16 pixels for the frame and the space beside the title: GroupBox10 with its
            // 185 pixels can take a title of 169.
            const int titleWidth = box->fontMetrics().horizontalAdvance(box->title());
            QVERIFY2(titleWidth + 16 <= box->width(), qPrintable(box->objectName()));
        }
        // "Benötigte" ends before "Leistung:" begins.
        QVERIFY(window.CheckBox2->geometry().right() < window.AdvEdit17->label()->geometry().left());
    }

    // Every control of the window is in the window font, the parts Qt makes inside the controls and
    // the menus and pop-ups (windows of their own) too, with or without the style sheet, which keeps
    // a control from taking its parent's font by itself.
    void everyControlIsInTheWindowFont_data()
    {
        QTest::addColumn<bool>("sky");
        QTest::newRow("plain look") << false;
        QTest::newRow("Sky look") << true;
    }

    void everyControlIsInTheWindowFont()
    {
        QFETCH(bool, sky);
        FakeDialogs styleDialogs;
        const auto plainLookAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        if (sky)
            QVERIFY(applyStyle(*qApp, u"Sky"_s, styleDialogs));

        Form form;
        TForm1& window = form.show();
        const QFont windowFont = window.font();
        QCOMPARE(QFontInfo(windowFont).family(), u"Tahoma"_s);
        // findChildren goes down through all levels, so the line edits in combo boxes, the
        // viewports of lists and the menus are reached too.
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            // The menus are all named; the unnamed one is the menu bar's extension menu, Qt's own,
            // which the window's fixed width never needs.
            if (qobject_cast<const QMenu*>(widget) && widget->objectName().isEmpty())
                continue;
            // Compares the whole font, size and weight included, and names the widget, its class
            // and its font, because some of the widgets found have no object name.
            QVERIFY2(widget->font() == windowFont,
                     qPrintable(u"%1 (%2) is in %3"_s.arg(widget->objectName(),
                                                          QString::fromLatin1(widget->metaObject()->className()),
                                                          widget->font().toString())));
        }
    }

    // The labels of the lists take the width of their text and keep the edge they are aligned to:
    // the right one beside the list for Label4 and Label6, the left one for Label5.
    void listLabelsFollowTheirText()
    {
        Form form;
        TForm1& window = form.start();
        // The right edges are taken before the texts change and serve as the measure after each
        // change.
        const int brandImageRight = window.Label4->geometry().right();
        const int fillTypesRight = window.Label6->geometry().right();
        QCOMPARE(window.Label4->x(), 10);
        QCOMPARE(window.Label5->x(), 26);
        QCOMPARE(window.Label6->x(), 15);
        QVERIFY(brandImageRight < window.ComboBox1->x());
        QVERIFY(fillTypesRight < window.ListBox2->x());

        // Longer than the design texts, so that the labels have to grow. They are written after
        // the start and show when Deutsch1 is triggered, which reads the file again.
        form.setSetting(u"Deutsch"_s, u"BrandLogo"_s, u"Bild des Herstellers"_s);
        form.setSetting(u"Deutsch"_s, u"Category"_s, u"Kategorie im Shop"_s);
        form.setSetting(u"Deutsch"_s, u"FruitTypes"_s, u"Fruchtarten im Tank"_s);
        for (QAction* language : {window.Deutsch1, window.English1}) {
            language->trigger();
            for (const QLabel* label : {window.Label4, window.Label5, window.Label6})
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            // The right edge stays while the width changes, so x has to move: a label 20 pixels
            // wider starts 20 pixels further left. Label5 is the opposite case and keeps its x of
            // 26.
            QCOMPARE(window.Label4->geometry().right(), brandImageRight);
            QCOMPARE(window.Label6->geometry().right(), fillTypesRight);
            QCOMPARE(window.Label5->x(), 26);
        }
        QCOMPARE(window.Label4->text(), u"Brand image:"_s);
    }

    void pickers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("filter");

        const QString pictures = u"Kompatible Bilddateien|*.png;*.dds"_s;
        const QString items = u"XML-Dateien|*.xml"_s;
        QTest::newRow("icon picker keeps only the file name")
            << u"Button1"_s << u"/home/bauer/mods/Fendt 939/store_fendt.dds"_s << u"store_fendt.dds"_s << pictures;
        // The name has to be found after a backslash as well, whatever platform the test runs on.
        QTest::newRow("icon picker with a Windows path")
            << u"Button1"_s << u"C:\\Mods\\icon.png"_s << u"icon.png"_s << pictures;
        // An empty answer stands for a cancelled dialog; "alt.png" is the text the test puts into
        // the field beforehand.
        QTest::newRow("icon picker cancelled keeps the value") << u"Button1"_s << QString() << u"alt.png"_s << pictures;
        QTest::newRow("XML picker keeps only the file name")
            << u"Button3"_s << u"/home/bauer/mods/fendt939.xml"_s << u"fendt939.xml"_s << items;
        QTest::newRow("XML picker cancelled keeps the value") << u"Button3"_s << QString() << u"alt.png"_s << items;
    }

    void pickers()
    {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        QFETCH(QString, value);
        QFETCH(QString, filter);

        Form form;
        TForm1& window = form.show();
        EditField& field = button == u"Button1"_s ? form.fields().iconFilename : form.fields().xmlFilename;
        EditField& other = button == u"Button1"_s ? form.fields().xmlFilename : form.fields().iconFilename;
        field.setText(u"alt.png"_s);
        form.dialogs.fileAnswers = {chosen};

        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);

        QCOMPARE(form.dialogs.fileRequests().size(), 1);
        QCOMPARE(form.dialogs.fileRequests().first().kind, u"open"_s);
        QCOMPARE(form.dialogs.fileRequests().first().request.filter, filter);
        QCOMPARE(form.dialogs.fileRequests().first().request.initialPath, QString());
        QVERIFY(form.dialogs.fileRequests().first().request.mustExist);
        QCOMPARE(field.text(), value);
        QCOMPARE(other.text(), QString());
        QCOMPARE(form.dialogs.errors(), QStringList());
    }

    // Each dialog first offers its initial name, then the path last chosen in it; a cancel keeps
    // that path, and the dialogs remember each its own.
    void fileDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("initialName");

        // The filter holds four pairs of description and patterns, the first joining the two that
        // follow it. The two adjacent literals form one string.
        QTest::newRow("OpenDialog1 opens descriptors and mod archives")
            << u"OpenDialog1"_s << u"open"_s
            << u"LS15 modDesc-File, Mod-Archiv|modDesc.xml;*.zip|LS15 modDesc-File|modDesc.xml|LS15 Mod-Archiv|*.zip|"
               u"XML-Dateien|*.xml"_s
            << u"modDesc.xml"_s;
        QTest::newRow("SaveDialog1 saves descriptors or into mod archives")
            << u"SaveDialog1"_s << u"save"_s << u"LS15 modDesc-File|modDesc.xml|LS15 Mod-Archiv|*.zip"_s
            << u"modDesc.xml"_s;
        QTest::newRow("OpenDialog2 opens pictures")
            << u"OpenDialog2"_s << u"open"_s << u"Kompatible Bilddateien|*.png;*.dds"_s << QString();
        QTest::newRow("OpenDialog3 opens item files")
            << u"OpenDialog3"_s << u"open"_s << u"XML-Dateien|*.xml"_s << QString();
    }

    void fileDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, kind);
        QFETCH(QString, filter);
        QFETCH(QString, initialName);

        Form form;
        TForm1& window = form.start();
        FileDialog* dialogs[] = {&window.OpenDialog1, &window.SaveDialog1, &window.OpenDialog2, &window.OpenDialog3};
        const QStringList names = {u"OpenDialog1"_s, u"SaveDialog1"_s, u"OpenDialog2"_s, u"OpenDialog3"_s};
        // dialogs and names are parallel: the index of the name picks the dialog, so both must
        // list the four in the same order.
        FileDialog& tested = *dialogs[names.indexOf(dialog)];
        FakeDialogs& answers = form.dialogs;

        // Three calls in a row: a choice, a cancel by an empty answer list, and a second choice.
        // Each request records what was offered before the answer came.
        answers.fileAnswers = {u"/mods/first/modDesc.xml"_s};
        QVERIFY(tested.execute(answers, &window));
        QCOMPARE(tested.fileName(), u"/mods/first/modDesc.xml"_s);
        answers.fileAnswers.clear();
        QVERIFY(!tested.execute(answers, &window));
        QCOMPARE(tested.fileName(), u"/mods/first/modDesc.xml"_s);
        answers.fileAnswers = {u"/mods/second/modDesc.xml"_s};
        QVERIFY(tested.execute(answers, &window));

        QCOMPARE(answers.fileRequests().size(), 3);
        const QStringList offered = {answers.fileRequests().at(0).request.initialPath,
                                     answers.fileRequests().at(1).request.initialPath,
                                     answers.fileRequests().at(2).request.initialPath};
        // The third request still offers the first path: the cancel changed nothing, and the
        // second path was not yet chosen when the dialog opened.
        QCOMPARE(offered, (QStringList{initialName, u"/mods/first/modDesc.xml"_s, u"/mods/first/modDesc.xml"_s}));
        for (const FakeDialogs::Shown& request : answers.fileRequests()) {
            QCOMPARE(request.kind, kind);
            QCOMPARE(request.request.filter, filter);
            QCOMPARE(request.request.mustExist, kind == u"open"_s);
        }
        for (FileDialog* other : dialogs) {
            if (other != &tested)
                QVERIFY(other->fileName() != u"/mods/second/modDesc.xml"_s);
        }
    }

    void shopSwitch()
    {
        Form form;
        TForm1& window = form.show();
        // GroupBox11 lies on GroupBox5 but is not its child, so the switch has to reach it
        // separately. GroupBox5 is in the other list: it holds CheckBox1, and disabling it would
        // leave no way to switch the shop on again.
        const QList<QGroupBox*> shopBoxes = {window.GroupBox8, window.GroupBox9, window.GroupBox10, window.GroupBox11,
                                             window.GroupBox12};
        const QList<QGroupBox*> otherBoxes = {window.GroupBox1, window.GroupBox2, window.GroupBox3, window.GroupBox4,
                                              window.GroupBox5, window.GroupBox6, window.GroupBox7};

        QTest::mouseClick(window.CheckBox1, Qt::LeftButton);
        for (const QGroupBox* box : shopBoxes)
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        for (const QGroupBox* box : otherBoxes)
            QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
        QVERIFY(window.CheckBox1->isEnabled());
        // These are disabled through their group boxes, as Qt disables the children of a disabled
        // widget. The type is written out because the pointers are of different classes, from
        // which no common one is deduced.
        for (const QWidget* inside : std::initializer_list<const QWidget*>{
                 window.ListBox2, window.CheckBox2, window.AdvEdit17, window.ComboBox1, window.ListBox1})
            QVERIFY2(!inside->isEnabled(), qPrintable(inside->objectName()));
        QVERIFY(!form.fields().shopEnabled.isChecked());

        QTest::mouseClick(window.CheckBox1, Qt::LeftButton);
        for (const QGroupBox* box : shopBoxes)
            QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
        QVERIFY(window.ListBox2->isEnabled());
        QVERIFY(form.fields().shopEnabled.isChecked());
    }

    void neededPowerSwitch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("needed");
        QTest::newRow("German") << u"Deutsch"_s << u"Benötigte"_s;
        QTest::newRow("English") << u"English"_s << u"Needed"_s;
        // The section is the button's caption as it stands.
        QTest::newRow("unrecognised language reads its own section") << u"Plattdeutsch"_s << u"Bruukte"_s;
    }

    void neededPowerSwitch()
    {
        QFETCH(QString, language);
        QFETCH(QString, needed);

        Form form;
        form.setSetting(u"Config"_s, u"Language"_s, language);
        form.setSetting(u"Plattdeutsch"_s, u"Needed"_s, u"Bruukte"_s);
        TForm1& window = form.show();

        // On the box itself: without its caption, that is all there is to click.
        const QPoint box(6, window.CheckBox2->height() / 2);
        // QTest clicks the middle of a widget by default. For CheckBox2, 64 pixels wide, that is x
        // 32, which is beside the box when the caption is gone; (6, 8) hits the box with and
        // without it.
        QTest::mouseClick(window.CheckBox2, Qt::LeftButton, {}, box);
        QCOMPARE(window.CheckBox2->text(), QString());
        QTest::mouseClick(window.CheckBox2, Qt::LeftButton, {}, box);
        QCOMPARE(window.CheckBox2->text(), needed);

        // A change by the program (the reader, New) runs the switch as well, and reads the file afresh.
        form.fields().powerIsNeeded.setChecked(false);
        QCOMPARE(window.CheckBox2->text(), QString());
        // The file changes while the switch is off. The new word after switching on shows that the
        // text is read at that moment and not kept from the start.
        form.setSetting(language, u"Needed"_s, u"Erforderliche"_s);
        form.fields().powerIsNeeded.setChecked(true);
        QCOMPARE(window.CheckBox2->text(), u"Erforderliche"_s);
    }

    void applyingTextsWhileClearedStillShowsNeeded()
    {
        Form form;
        TForm1& window = form.start();
        // Clearing the switch empties its caption. Applying a language writes the caption without
        // looking at the switch, so the word comes back while the box stays unticked.
        form.fields().powerIsNeeded.setChecked(false);
        window.English1->trigger();
        QCOMPARE(window.CheckBox2->text(), u"Needed"_s);
        QVERIFY(!window.CheckBox2->isChecked());
    }

    void switchingLanguage()
    {
        Form form;
        TForm1& window = form.show();
        DescriptorFields& fields = form.fields();
        // Gives the unit a value to stand behind and marks the form as changed, hence the "*" in
        // the titles below.
        fields.power.setText(u"120"_s);
        // Kept as raw bytes for the comparison at the end: choosing a language must not write the
        // settings.
        const QByteArray settingsBefore = contents(form.data().settingsFile());

        window.English1->trigger();
        QCOMPARE(window.Button2->text(), u"English"_s);
        QCOMPARE(window.button2ImageIndex(), 1);
        QVERIFY(sameImage(window.Button2->icon().pixmap(20, 12), window.ImageList1.at(1)));
        // Without this the check above would prove little: two equal flags would also pass with
        // the wrong one on the button.
        QVERIFY(!sameImage(window.ImageList1.at(0), window.ImageList1.at(1)));
        QCOMPARE(window.windowTitle(), englishTitle + u"*"_s); // the power typed above
        QCOMPARE(window.GroupBox3->title(), u"3. Mod description"_s);
        QCOMPARE(window.GroupBox4->title(), u"4. Files"_s);
        QCOMPARE(window.GroupBox6->title(), u" Licence notice "_s);
        QCOMPARE(window.Datei1->title(), u"&File"_s);
        QCOMPARE(window.Speichernals1->text(), u"S&ave as..."_s);
        QCOMPARE(labelOf(window, u"AdvEdit3"_s), u"German:"_s);
        QCOMPARE(labelOf(window, u"AdvEdit5"_s), u"German:"_s);
        QCOMPARE(labelOf(window, u"AdvEdit9"_s), u"English:"_s);
        QCOMPARE(labelOf(window, u"AdvEdit14"_s), u"Brand:"_s);
        QCOMPARE(window.GroupBox9->title(), u"Brand"_s);
        QCOMPARE(window.CheckBox1->text(), u"Enable shop"_s);
        QVERIFY(window.Label2->text().startsWith(u"Furrowquill is provided"_s));
        // Only the unit changes with the language; the number is not converted, so 120 PS becomes
        // 120 HP and the field keeps 120.
        QCOMPARE(window.AdvEdit17->shownText(), u"120 HP"_s);
        QCOMPARE(fields.power.text(), u"120"_s);
        // Untouched by either language.
        QCOMPARE(window.AdvEdit11->shownText(), u"€ 0"_s);
        QCOMPARE(window.AdvEdit18->field().suffix(), u" m"_s);
        QCOMPARE(labelOf(window, u"AdvEdit2"_s), u"Version:"_s);
        QCOMPARE(window.GroupBox12->title(), u"Specializations"_s);

        // The way back must undo each change, among them the GroupBox3 title: "3. Mod description"
        // becomes " 3. Modbeschreibung ", with the blanks of the design text.
        window.Deutsch1->trigger();
        QCOMPARE(window.Button2->text(), u"Deutsch"_s);
        QCOMPARE(window.button2ImageIndex(), 0);
        QCOMPARE(window.windowTitle(), germanTitle + u"*"_s);
        QCOMPARE(window.GroupBox3->title(), u" 3. Modbeschreibung "_s);
        QCOMPARE(window.GroupBox4->title(), u"4. Dateien"_s);
        QCOMPARE(window.Speichernals1->text(), u"S&peichern unter..."_s);
        QCOMPARE(labelOf(window, u"AdvEdit9"_s), u"Englisch:"_s);
        QCOMPARE(window.AdvEdit17->shownText(), u"120 PS"_s);
        QCOMPARE(fields.power.text(), u"120"_s);

        QCOMPARE(contents(form.data().settingsFile()), settingsBefore);
        QCOMPARE(form.dialogs.errors(), QStringList());
    }

    // Choosing the language that is shown reads every text again; an edit of the file shows.
    void choosingTheShownLanguageRereadsTheFile()
    {
        Form form;
        TForm1& window = form.start();
        // This value and the next carry a colon of their own. It is kept as it stands, so a label
        // with its added colon ends in two, while GroupBox4 only gets "4. " in front.
        form.setSetting(u"Deutsch"_s, u"Files"_s, u"Dateien:"_s);
        form.setSetting(u"Deutsch"_s, u"German"_s, u"Hochdeutsch:"_s);
        form.setSetting(u"Deutsch"_s, u"Brand"_s, u"Marke"_s);
        // An empty value is taken as the text; there is no fall back to the design text.
        form.setSetting(u"Deutsch"_s, u"Open"_s, QString());

        window.Deutsch1->trigger();
        QCOMPARE(window.GroupBox4->title(), u"4. Dateien:"_s);
        // One key serves three labels, and Brand serves both a box title and, with a colon, a
        // label.
        for (const char* name : {"AdvEdit3", "AdvEdit5", "AdvEdit8"})
            QCOMPARE(labelOf(window, QString::fromLatin1(name)), u"Hochdeutsch::"_s);
        QCOMPARE(window.GroupBox9->title(), u"Marke"_s);
        QCOMPARE(labelOf(window, u"AdvEdit14"_s), u"Marke:"_s);
        QCOMPARE(window.ffnen1->text(), QString());
    }

    // From the Unrecognised state a choice leads to the language; the flag and texts follow.
    void choosingALanguageFromTheUnrecognisedState()
    {
        Form form;
        form.setSetting(u"Config"_s, u"Language"_s, u"english"_s);
        TForm1& window = form.start();
        QCOMPARE(window.button2ImageIndex(), -1);

        window.English1->trigger();
        QCOMPARE(window.Button2->text(), u"English"_s);
        QCOMPARE(window.button2ImageIndex(), 1);
        QCOMPARE(window.GroupBox4->title(), u"4. Files"_s);
    }

    void menus()
    {
        Form form;
        TForm1& window = form.start();

        QStringList bar;
        for (const QAction* action : window.menuBar()->actions())
            bar << action->menu()->objectName();
        QCOMPARE(bar, (QStringList{u"Datei1"_s, u"Ansicht1"_s, u"Hilfe1"_s}));
        QCOMPARE(window.menuBar()->objectName(), u"MainMenu1"_s);
        // Order matters here, as the lists are compared as a whole. A new menu item has to be
        // added at its place, with an object name.
        QCOMPARE(actionNames(window.Datei1),
                 (QStringList{u"Neu1"_s, u"ffnen1"_s, u"N1"_s, u"Speichern1"_s, u"Speichernals1"_s,
                              u"keepOtherElementsAction"_s, u"N2"_s, u"Beenden1"_s}));
        QCOMPARE(actionNames(window.Ansicht1),
                 (QStringList{u"Vorschau1"_s, u"checkAction"_s, u"modsFolderAction"_s, u"languagesAction"_s}));
        QCOMPARE(actionNames(window.Hilfe1), (QStringList{u"Update1"_s, u"N3"_s, u"Info1"_s}));
        for (const QAction* separator : {window.N1, window.N2, window.N3})
            QVERIFY(separator->isSeparator());

        QCOMPARE(actionNames(window.PopupMenu1), (QStringList{u"Deutsch1"_s, u"English1"_s}));
        // The items carry no tick; the chosen language is shown by the text and flag of Button2.
        for (const QAction* item : {window.Deutsch1, window.English1})
            QVERIFY(!item->isCheckable());
        QCOMPARE(window.Button2->menu(), window.PopupMenu1);
        // In this mode the arrow opens the menu, while the button proper keeps a click of its own.
        QCOMPARE(window.Button2->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(window.Button2->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Neu1") << u"Neu1"_s << QKeySequence(u"Ctrl+N"_s);
        QTest::newRow("ffnen1") << u"ffnen1"_s << QKeySequence(u"Ctrl+O"_s);
        QTest::newRow("Speichern1") << u"Speichern1"_s << QKeySequence(u"Ctrl+S"_s);
        QTest::newRow("Speichernals1") << u"Speichernals1"_s << QKeySequence(u"Alt+S"_s);
        QTest::newRow("keepOtherElementsAction") << u"keepOtherElementsAction"_s << QKeySequence(u"Ctrl+E"_s);
        QTest::newRow("Beenden1") << u"Beenden1"_s << QKeySequence(u"Ctrl+Q"_s);
        QTest::newRow("Vorschau1") << u"Vorschau1"_s << QKeySequence(u"F5"_s);
        QTest::newRow("checkAction") << u"checkAction"_s << QKeySequence(u"F6"_s);
        QTest::newRow("modsFolderAction") << u"modsFolderAction"_s << QKeySequence(u"Shift+F6"_s);
        QTest::newRow("languagesAction") << u"languagesAction"_s << QKeySequence(u"F7"_s);
        QTest::newRow("Update1") << u"Update1"_s << QKeySequence(u"F2"_s);
        QTest::newRow("Info1") << u"Info1"_s << QKeySequence(u"F1"_s);
    }

    void shortcuts()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);

        Form form;
        TForm1& window = form.start();
        QCOMPARE(control<QAction>(window, item)->shortcut(), shortcut);
    }

    // A shortcut pressed in the shown window runs its command.
    void shortcutsReachTheirCommands()
    {
        Form form;
        TForm1& window = form.show();
        window.activateWindow();
        // Shortcuts work only in the active window, and activation comes through the event loop,
        // so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // With the focus in an edit, the keys must still reach the menu commands and not be taken
        // as input.
        window.AdvEdit3->setFocus();

        // No file answer is set, so the dialog counts as cancelled: the request is recorded and
        // nothing is loaded.
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(form.dialogs.fileRequests().size(), 1);
        QCOMPARE(form.dialogs.fileRequests().last().kind, u"open"_s);
        QVERIFY(form.dialogs.fileRequests().last().request.filter.startsWith(u"LS15 modDesc-File"_s));

        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(form.dialogs.fileRequests().size(), 2);
        QCOMPARE(form.dialogs.fileRequests().last().kind, u"save"_s);

        // F2 leads to one information and one address to open; both are read back from the fake.
        QTest::keyClick(&window, Qt::Key_F2);
        QCOMPARE(form.dialogs.informations().size(), 1);
        QCOMPARE(form.dialogs.urls().size(), 1);
        QCOMPARE(form.dialogs.errors(), QStringList());
    }

    // The close box writes no settings, whatever was chosen meanwhile. On a changed form it asks
    // first: Discard closes, Escape keeps the window open, Save saves first.
    void closingByTheCloseBoxWritesNothing_data()
    {
        QTest::addColumn<bool>("changed");
        // An answer is the number of the chosen button: 0 for Save and 1 for Discard. An empty
        // list stands for Escape.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("expectedDialogs");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unchanged: nothing asked") << false << QList<int>{} << QStringList{} << true;
        QTest::newRow("changed, Discard") << true << QList<int>{1} << QStringList{u"choice"_s} << true;
        QTest::newRow("changed, Escape") << true << QList<int>{} << QStringList{u"choice"_s} << false;
        // Save opens the save dialog, since the form has no file name yet. No path is prepared for
        // it, so it is cancelled, and with nothing saved the window must stay open.
        QTest::newRow("changed, Save, then cancel the dialog")
            << true << QList<int>{0} << QStringList{u"choice"_s, u"save"_s} << false;
    }

    void closingByTheCloseBoxWritesNothing()
    {
        QFETCH(bool, changed);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, expectedDialogs);
        QFETCH(bool, closed);

        Form form;
        TForm1& window = form.show();
        const QByteArray before = contents(form.data().settingsFile());
        // A language change alone doesn't count as a change of the form, as the first row shows;
        // it gives the settings a difference that must not be written.
        window.English1->trigger();
        if (changed)
            form.fields().author.setText(u"Somebody Else"_s);
        form.dialogs.choiceAnswers = answers;

        QCOMPARE(window.close(), closed);

        QCOMPARE(window.isVisible(), !closed);
        QCOMPARE(contents(form.data().settingsFile()), before);
        QCOMPARE(form.dialogs.kinds(), expectedDialogs);
        if (changed)
            QCOMPARE(form.dialogs.choicesAsked.first().caption, u"Save changes?"_s);
    }

    // Whatever a handler throws is shown once, and the next handler runs as usual.
    void errorReport_data()
    {
        // The number selects the branch of the handler below: an Error, a standard exception or an
        // int.
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Error: its message") << 0 << u"Datei C:\\x\\modDesc.xml kann nicht geöffnet werden."_s;
        QTest::newRow("standard exception: its text read as UTF-8") << 1 << u"Größe überschritten"_s;
        QTest::newRow("anything else: an empty message") << 2 << QString();
    }

    void errorReport()
    {
        QFETCH(int, thrown);
        QFETCH(QString, shown);

        FakeDialogs dialogs;
        QWidget window;
        const auto handler = [thrown] {
            switch (thrown) {
            case 0:
                throw Error(u"Datei C:\\x\\modDesc.xml kann nicht geöffnet werden."_s);
            case 1:
                throw std::runtime_error("Größe überschritten");
            default:
                // An int is no exception class and has no message, so only a catch-all handler can
                // take it.
                throw 42;
            }
        };
        // run() must return normally whatever is thrown and report to the fake dialogs; an
        // exception that got out would end this test.
        ErrorReport::run(dialogs, &window, handler);
        QCOMPARE(dialogs.errors(), QStringList{shown});

        QPushButton button;
        int runs = 0;
        // Qt gives no support for exceptions that leave a slot, so bind has to stop them before
        // they reach the signal code. runs is captured by reference to count the calls, handler by
        // copy.
        ErrorReport::bind(&button, &QPushButton::clicked, dialogs, &window, [&runs, handler] {
            ++runs;
            handler();
        });
        button.click();
        button.click();
        QCOMPARE(runs, 2);
        // One error from run() and one from each click, three in all; the same text comes each
        // time.
        QCOMPARE(dialogs.errors(), (QStringList{shown, shown, shown}));

        ErrorReport::run(dialogs, &window, [] {});
        QCOMPARE(dialogs.errors().size(), 3);
    }

    // An error in a command bound by the window is reported, and the window goes on working.
    void errorInACommandIsReported()
    {
        Form form;
        TForm1& window = form.show();
        // The folder "missing" does not exist in the copy, so opening the chosen file fails.
        form.dialogs.fileAnswers = {form.data().folder() + u"/missing/modDesc.xml"_s};
        window.ffnen1->trigger();
        QCOMPARE(form.dialogs.errors().size(), 1);
        QVERIFY(form.dialogs.errors().first().contains(u"missing/modDesc.xml"_s));

        window.English1->trigger();
        QCOMPARE(window.Button2->text(), u"English"_s);
    }
};

// QTEST_MAIN makes the application object the widgets need and runs the slots. The .moc include is
// needed because the class with Q_OBJECT stands in a .cpp file and not in a header.
QTEST_MAIN(TstMainwindow)
#include "tst_mainwindow.moc"
