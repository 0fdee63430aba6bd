// Renders the program's windows to PNG files, for the README and for checking that no text is cut
// off: the main window in German and English with the shop section on and off, the preview, the
// check and the about window. Runs on the offscreen platform; the windows are those the program shows, built
// on a copy of the shipped data folder.
//
// Usage: furrowquill-screenshots [--main-only NAME] OUTPUT_FOLDER
//
// With --main-only it writes the German main window alone, as OUTPUT_FOLDER/NAME.png: run under
// QT_SCALE_FACTOR=2, that is the picture of the window at scale factor 2.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "engine/FormJson.h"
#include "engine/SettingsStore.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"
#include "widgets/TAdvEdit.h"
#include "windows/AboutWindow.h"
#include "windows/CheckWindow.h"
#include "windows/PreviewWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool copyFolder(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
}

// An example descriptor, set through the JSON form's keys.
void fillExample(TForm1& form)
{
    DescriptorFields& fields = form.workspace().fields;
    FormJson::apply(
        QJsonObject{
            {"author", "Jörg Müller"},
            {"version", "1.2.0"},
            {"titleDe", "Silopresse"},
            {"titleEn", "Silo baler"},
            {"descriptionDe", "Presst Gras und Häcksel zu Silageballen."},
            {"descriptionEn", "Bales grass and chaff into silage bales."},
            {"iconFilename", "store_siloBaler.png"},
            {"multiplayer", true},
            {"shopNameDe", "Silopresse 1290"},
            {"shopNameEn", "Silo baler 1290"},
            {"rotation", "180"},
            {"brandImage", "$data/vehicles/store/brand_newholland.png"},
            {"price", "190000"},
            {"dailyUpkeep", "175"},
            {"xmlFilename", "siloBaler.xml"},
            {"brand", "New Holland"},
            {"category", "baling"},
            {"capacity", "4500"},
            {"combination", "ab 130 PS"},
            {"fillTypes", QJsonArray{"chaff", "grass"}},
            {"power", "130"},
            {"workingWidth", "2.5"},
        },
        fields);
    if (fields.functions.count() > 0)
        fields.functions.select(0);
}

bool save(QWidget* window, const QString& path)
{
    QApplication::processEvents();
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

void setShop(TForm1& form, bool on)
{
    if (form.CheckBox1->isChecked() != on)
        form.CheckBox1->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QString mainOnly;
    if (arguments.size() == 3 && arguments.first() == "--main-only") {
        mainOnly = arguments.at(1);
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || mainOnly.contains(u'/')) {
        std::fprintf(stderr, "Usage: furrowquill-screenshots [--main-only NAME] OUTPUT_FOLDER\n");
        return 2;
    }
    const QString output = arguments.first();
    QDir().mkpath(output);

    UnattendedDialogs dialogs; // the screenshots need no dialog
    applyStyle(application, "Sky", dialogs);
    QTemporaryDir data;
    if (!copyFolder(DataFolder::besideExecutable().folder(), data.path())) {
        std::fprintf(stderr, "cannot copy the data folder\n");
        return 1;
    }
    Program program{DataFolder(data.path()), dialogs};
    TForm1& form = *program.Form1;
    form.show();
    fillExample(form);
    if (!mainOnly.isEmpty()) {
        form.Deutsch1Click();
        return save(&form, output + "/" + mainOnly + ".png") ? 0 : 1;
    }

    bool ok = true;
    for (const QString& language : {QStringLiteral("de"), QStringLiteral("en")}) {
        if (language == "de")
            form.Deutsch1Click();
        else
            form.English1Click();
        setShop(form, true);
        ok &= save(&form, output + "/main-" + language + ".png");
        setShop(form, false);
        ok &= save(&form, output + "/main-" + language + "-shop-off.png");
        setShop(form, true);
    }

    form.Deutsch1Click();
    form.Vorschau1Click();
    ok &= save(program.Form3.get(), output + "/preview.png");
    program.Form3->Button1Click();

    // The check of the example with two gaps: no English description, a misspelt category.
    DescriptorFields& fields = form.workspace().fields;
    const QString description = fields.descriptionEn.text();
    const QString category = fields.category.text();
    fields.descriptionEn.setText(QString());
    fields.category.setText("balers");
    form.showCheckClick();
    ok &= save(program.checkWindow.get(), output + "/check.png");
    program.checkWindow->Button1Click();
    form.English1Click();
    form.showCheckClick();
    ok &= save(program.checkWindow.get(), output + "/check-en.png");
    program.checkWindow->Button1Click();
    form.Deutsch1Click();
    fields.descriptionEn.setText(description);
    fields.category.setText(category);

    form.Info1Click();
    ok &= save(program.Form2.get(), output + "/about.png");
    program.Form2->Button1Click();
    form.English1Click();
    form.Info1Click();
    ok &= save(program.Form2.get(), output + "/about-en.png");
    program.Form2->Button1Click();
    return ok ? 0 : 1;
}
