/*
 * Ties settings keys to window controls in one fixed table and turns each value read from the
 * settings into the text a control shows. A step taken from keyedSteps() goes to compose()
 * together with the value found under its key, while keys() derives from the same table what a
 * language section must hold. The other functions return wordings that are built in here and so
 * need no key. Nothing is kept between calls but the table, which is built once and then only
 * read.
 */
#include "lang/TextCatalogue.h"

#include <QLocale>

namespace TextCatalogue {

namespace {

// Short names for the rows of the table; the two numbering compositions occur once each and are
// written out there.
constexpr auto Caption = Property::Caption;
constexpr auto LabelCaption = Property::LabelCaption;
constexpr auto Unchanged = Composition::Unchanged;
constexpr auto WithColon = Composition::WithColon;

} // namespace

const std::vector<Step>& keyedSteps()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A key may stand in several rows: "Brand" captions GroupBox9 as it is and labels
    // AdvEdit14 with a colon, so one value "Marke" shows as "Marke" and as "Marke:".
    static const std::vector<Step> steps = {
        {"LV", "GroupBox6", Caption, Unchanged},
        {"LVText", "Label2", Caption, Unchanged},
        {"File", "Datei1", Caption, Unchanged},
        {"New", "Neu1", Caption, Unchanged},
        {"Open", "ffnen1", Caption, Unchanged},
        {"Save", "Speichern1", Caption, Unchanged},
        {"SaveAs", "Speichernals1", Caption, Unchanged},
        {"Exit", "Beenden1", Caption, Unchanged},
        {"View", "Ansicht1", Caption, Unchanged},
        {"Preview", "Vorschau1", Caption, Unchanged},
        {"Help", "Hilfe1", Caption, Unchanged},
        {"Author", "AdvEdit1", LabelCaption, WithColon},
        {"MP", "Label3", Caption, Unchanged},
        {"Yes", "RadioButton1", Caption, Unchanged},
        {"No", "RadioButton2", Caption, Unchanged},
        {"German", "AdvEdit3", LabelCaption, WithColon},
        {"German", "AdvEdit5", LabelCaption, WithColon},
        {"German", "AdvEdit8", LabelCaption, WithColon},
        {"English", "AdvEdit4", LabelCaption, WithColon},
        {"English", "AdvEdit6", LabelCaption, WithColon},
        {"English", "AdvEdit9", LabelCaption, WithColon},
        {"XMLFile", "AdvEdit13", LabelCaption, WithColon},
        {"Moddesc", "GroupBox3", Caption, Composition::DescriptionNumbering},
        {"Files", "GroupBox4", Caption, Composition::FilesNumbering},
        {"Functions", "GroupBox11", Caption, Unchanged},
        {"Brand", "GroupBox9", Caption, Unchanged},
        {"Data", "GroupBox10", Caption, Unchanged},
        {"Brand", "AdvEdit14", LabelCaption, WithColon},
        {"BrandLogo", "Label4", Caption, WithColon},
        {"Category", "Label5", Caption, WithColon},
        {"Price", "AdvEdit11", LabelCaption, WithColon},
        {"DailyCosts", "AdvEdit12", LabelCaption, WithColon},
        {"FruitTypes", "Label6", Caption, WithColon},
        {"Capacity", "AdvEdit15", LabelCaption, WithColon},
        {"Combination", "AdvEdit16", LabelCaption, WithColon},
        {"Power", "AdvEdit17", LabelCaption, WithColon},
        {"WorkWidth", "AdvEdit18", LabelCaption, WithColon},
        {"ActivateShop", "CheckBox1", Caption, Unchanged},
        {"Needed", "CheckBox2", Caption, Unchanged},
    };
    return steps;
}

QStringList keys()
{
    QStringList result;
    for (const Step& step : keyedSteps()) {
        const QString key = QString::fromLatin1(step.key);
        // A repeated key keeps its first place: German and English stand in three rows each and
        // Brand in two, so 39 rows give 34 keys.
        if (!result.contains(key))
            result.append(key);
    }
    // Added without the check for duplicates, as no step reads it; a row with this key would make
    // it appear twice.
    result.append(QStringLiteral("Close"));
    return result;
}

QString compose(const Step& step, const QString& value, const QString& language)
{
    // For the value "Dateien", the four cases give "Dateien", "Dateien:", "4. Dateien" and, in
    // English only, "3. Dateien".
    switch (step.composition) {
    case Composition::Unchanged:
        return value;
    case Composition::WithColon:
        return value + u':';
    case Composition::FilesNumbering:
        return QStringLiteral("4. ") + value;
    case Composition::DescriptionNumbering:
        // German texts carry the box's number themselves; English texts get it here.
        return language == English ? QStringLiteral("3. ") + value : value;
    }
    // Reached only when the composition is none of the enumerators; the value is then shown as it
    // is.
    return value;
}

QString windowTitle(const QString& language)
{
    // The comparison is exact and case-sensitive, here and in the functions below, so a
    // differently spelled or empty name falls to German.
    return language == English ? QStringLiteral("Furrowquill :: modDesc Generator for LS15")
                               : QStringLiteral("Furrowquill :: modDesc Generator für LS15");
}

QString checkCaption(const QString& language)
{
    return language == English ? QStringLiteral("Check") : QStringLiteral("Prüfen");
}

QString modsFolderCaption(const QString& language)
{
    return language == English ? QStringLiteral("Check mods folder...") : QStringLiteral("Mods-Ordner prüfen...");
}

QString languagesCaption(const QString& language)
{
    return language == English ? QStringLiteral("Languages...") : QStringLiteral("Sprachen...");
}

QString powerSuffix(const QString& language)
{
    return language == English ? QStringLiteral(" HP") : QStringLiteral(" PS");
}

QString keepOtherElementsCaption(const QString& language)
{
    return language == English ? QStringLiteral("Keep elements the form does not show")
                               : QStringLiteral("Elemente behalten, die das Formular nicht zeigt");
}

QString tooLongToEditNote(const QString& language, int limit)
{
    // The limit is written with the digit grouping of the note's own language, not the system's:
    // 32767 becomes "32,767" here and "32.767" in the German text.
    if (language == English)
        return QStringLiteral("This text is longer than %1 characters, more than this field holds. It is kept whole "
                              "and saved unchanged; it can be edited in the languages window (View menu).")
            .arg(QLocale(QLocale::English).toString(limit));
    return QStringLiteral("Dieser Text ist länger als %1 Zeichen, mehr als dieses Feld fasst. Er bleibt ganz "
                          "erhalten und wird unverändert gespeichert; bearbeiten lässt er sich im Fenster "
                          "„Sprachen“ (Menü Ansicht).")
        .arg(QLocale(QLocale::German).toString(limit));
}

} // namespace TextCatalogue
