/*
 * Checks the texts TextCatalogue supplies for a window: the list of language keys, the caption
 * composed for a control from its value and language, and the fixed window title and power suffix.
 * The compose rows name a control, and stepFor() finds the step that compose() takes, so such a
 * row depends on the catalogue having a step for that control. The last test runs all keyed steps
 * with an empty value, which leaves just what compose() adds itself, a colon or a number. The
 * tests share no state and can run alone.
 */
#include "lang/TextCatalogue.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The reference returned points into what keyedSteps() hands out, so those steps have to outlive
// the call. Of several steps for one control the first is taken. A control without a step ends the
// whole test program through qFatal(), not just the one row, and because that call does not come
// back no return follows the loop.
const TextCatalogue::Step& stepFor(const QString& control)
{
    for (const TextCatalogue::Step& step : TextCatalogue::keyedSteps()) {
        if (control == QLatin1String(step.control))
            return step;
    }
    qFatal("No step sets %s", qPrintable(control));
}

} // namespace

class TstTextcatalogue : public QObject {
    Q_OBJECT

private slots:
    void keysOfEachLanguageSection();
    void compose_data();
    void compose();
    void fixedTexts_data();
    void fixedTexts();
    void emptyValuesLeaveOnlyTheFixedParts_data();
    void emptyValuesLeaveOnlyTheFixedParts();
};

// The keys a language section must hold, each once, in the order the steps read them.
void TstTextcatalogue::keysOfEachLanguageSection()
{
    // The list holds 35 keys while 39 steps are checked further down, so keys and steps do not
    // pair off one to one. The comparison is by position: two swapped keys fail it just as a
    // missing one does.
    const QStringList expected = {
        u"LV"_s,       u"LVText"_s,    u"File"_s,         u"New"_s,        u"Open"_s,     u"Save"_s,
        u"SaveAs"_s,   u"Exit"_s,      u"View"_s,         u"Preview"_s,    u"Help"_s,     u"Author"_s,
        u"MP"_s,       u"Yes"_s,       u"No"_s,           u"German"_s,     u"English"_s,  u"XMLFile"_s,
        u"Moddesc"_s,  u"Files"_s,     u"Functions"_s,    u"Brand"_s,      u"Data"_s,     u"BrandLogo"_s,
        u"Category"_s, u"Price"_s,     u"DailyCosts"_s,   u"FruitTypes"_s, u"Capacity"_s, u"Combination"_s,
        u"Power"_s,    u"WorkWidth"_s, u"ActivateShop"_s, u"Needed"_s,     u"Close"_s,
    };
    QCOMPARE(TextCatalogue::keys(), expected);
}

void TstTextcatalogue::compose_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const QString de = TextCatalogue::German;
    const QString en = TextCatalogue::English;

    QTest::newRow("menu item unchanged") << u"Datei1"_s << de << u"Datei"_s << u"Datei"_s;
    QTest::newRow("unchanged caption keeps its blanks") << u"GroupBox6"_s << en << u" Licence "_s << u" Licence "_s;
    QTest::newRow("field label gets a colon") << u"AdvEdit1"_s << de << u"Autor"_s << u"Autor:"_s;
    QTest::newRow("plain label gets a colon") << u"Label4"_s << en << u"Brand image"_s << u"Brand image:"_s;
    // The value is neither trimmed nor examined before the colon is appended. A trailing blank
    // therefore ends up in front of the colon, and a value that brings its own colon shows two, as
    // the next row expects.
    QTest::newRow("colon added after a trailing blank") << u"AdvEdit11"_s << de << u"Preis "_s << u"Preis :"_s;
    QTest::newRow("value ending in a colon shows two") << u"AdvEdit18"_s << en << u"Width:"_s << u"Width::"_s;
    QTest::newRow("empty value on a label gives a colon alone") << u"Label6"_s << de << QString() << u":"_s;
    QTest::newRow("brand box caption without colon") << u"GroupBox9"_s << de << u"Hersteller"_s << u"Hersteller"_s;
    QTest::newRow("brand field label with colon") << u"AdvEdit14"_s << de << u"Hersteller"_s << u"Hersteller:"_s;
    QTest::newRow("German needed-power caption unchanged") << u"CheckBox2"_s << de << u"Benötigte"_s << u"Benötigte"_s;

    // GroupBox4 gets its number in front in both languages, GroupBox3 in English alone. The German
    // value of GroupBox3 passes through untouched, whether it carries a number and outer blanks or
    // not, so the language has to reach compose() along with the step.
    QTest::newRow("German files box numbered") << u"GroupBox4"_s << de << u"Dateien"_s << u"4. Dateien"_s;
    QTest::newRow("English files box numbered") << u"GroupBox4"_s << en << u"Files"_s << u"4. Files"_s;
    QTest::newRow("empty files value gives the number alone") << u"GroupBox4"_s << en << QString() << u"4. "_s;
    QTest::newRow("German description box unchanged")
        << u"GroupBox3"_s << de << u" 3. Modbeschreibung "_s << u" 3. Modbeschreibung "_s;
    QTest::newRow("English description box numbered")
        << u"GroupBox3"_s << en << u"Mod description"_s << u"3. Mod description"_s;
    QTest::newRow("German description box takes an unnumbered value as it is")
        << u"GroupBox3"_s << de << u"Mod description"_s << u"Mod description"_s;
    QTest::newRow("empty English description gives the number alone") << u"GroupBox3"_s << en << QString() << u"3. "_s;
    QTest::newRow("empty German description stays empty") << u"GroupBox3"_s << de << QString() << QString();
}

void TstTextcatalogue::compose()
{
    QFETCH(QString, control);
    QFETCH(QString, language);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(TextCatalogue::compose(stepFor(control), value, language), shown);
}

void TstTextcatalogue::fixedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("German") << TextCatalogue::German << u"Furrowquill :: modDesc Generator für LS15"_s << u" PS"_s;
    QTest::newRow("English") << TextCatalogue::English << u"Furrowquill :: modDesc Generator for LS15"_s << u" HP"_s;
    // Only the exact name selects English; anything else keeps the German design texts.
    QTest::newRow("English in lower case")
        << u"english"_s << u"Furrowquill :: modDesc Generator für LS15"_s << u" PS"_s;
}

void TstTextcatalogue::fixedTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, suffix);
    QCOMPARE(TextCatalogue::windowTitle(language), title);
    QCOMPARE(TextCatalogue::powerSuffix(language), suffix);
}

void TstTextcatalogue::emptyValuesLeaveOnlyTheFixedParts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("emptyCaptions");
    QTest::addColumn<QStringList>("colonOnly");
    QTest::addColumn<QStringList>("numberOnly");

    // The three lists of a row together account for all 39 steps: 20 + 18 + 1 in German and 19 +
    // 18 + 2 in English. The difference is GroupBox3, which moves from the empty captions to the
    // numbered ones. A step added to the catalogue has to be entered here as well, or both rows
    // fail.
    const QStringList captions = {u"GroupBox6"_s,    u"Label2"_s,       u"Datei1"_s,        u"Neu1"_s,
                                  u"ffnen1"_s,       u"Speichern1"_s,   u"Speichernals1"_s, u"Beenden1"_s,
                                  u"Ansicht1"_s,     u"Vorschau1"_s,    u"Hilfe1"_s,        u"Label3"_s,
                                  u"RadioButton1"_s, u"RadioButton2"_s, u"GroupBox11"_s,    u"GroupBox9"_s,
                                  u"GroupBox10"_s,   u"CheckBox1"_s,    u"CheckBox2"_s};
    const QStringList labels = {u"AdvEdit1"_s,  u"AdvEdit3"_s,  u"AdvEdit4"_s,  u"AdvEdit5"_s,  u"AdvEdit6"_s,
                                u"AdvEdit8"_s,  u"AdvEdit9"_s,  u"AdvEdit11"_s, u"AdvEdit12"_s, u"AdvEdit13"_s,
                                u"AdvEdit14"_s, u"AdvEdit15"_s, u"AdvEdit16"_s, u"AdvEdit17"_s, u"AdvEdit18"_s,
                                u"Label4"_s,    u"Label5"_s,    u"Label6"_s};
    QTest::newRow("German") << TextCatalogue::German << (captions + QStringList{u"GroupBox3"_s}) << labels
                            << QStringList{u"GroupBox4"_s};
    QTest::newRow("English") << TextCatalogue::English << captions << labels
                             << QStringList{u"GroupBox4"_s, u"GroupBox3"_s};
}

void TstTextcatalogue::emptyValuesLeaveOnlyTheFixedParts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, emptyCaptions);
    QFETCH(QStringList, colonOnly);
    QFETCH(QStringList, numberOnly);

    // Compared as "control=text" lines, so that a missing, extra or misdirected step names its control.
    QStringList expected;
    for (const QString& control : emptyCaptions)
        expected.append(control + u'=');
    for (const QString& control : colonOnly)
        expected.append(control + u"=:"_s);
    // A name in this list other than GroupBox4 is taken to carry the number 3, so a further
    // numbered control needs its own case here.
    for (const QString& control : numberOnly)
        expected.append(control + (control == u"GroupBox4"_s ? u"=4. "_s : u"=3. "_s));
    // Both lists are sorted because the expected one is grouped by kind of text and the shown one
    // follows the order of the steps. Sorting keeps duplicates, so a control set by two steps
    // still makes the lists differ.
    expected.sort();

    QStringList shown;
    for (const TextCatalogue::Step& step : TextCatalogue::keyedSteps())
        shown.append(QLatin1String(step.control) + u'=' + TextCatalogue::compose(step, QString(), language));
    shown.sort();
    QCOMPARE(shown, expected);
}

// The main function made here creates no GUI application, so the catalogue has to work without
// one. The class is declared in a source file with Q_OBJECT, which is why the generated moc file
// is included after it.
QTEST_GUILESS_MAIN(TstTextcatalogue)
#include "tst_textcatalogue.moc"
