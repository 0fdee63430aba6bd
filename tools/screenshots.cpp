// Renders the program's windows to PNG files, for the README and for checking that no text is cut
// off: the main window in German and English with the shop section on and off, the preview and
// the about window. Runs on the offscreen platform; the windows are those the program shows, built
// on a copy of the shipped data folder.
//
// Usage: furrowquill-screenshots OUTPUT_FOLDER

#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/TAdvEdit.h"
#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"
#include "windows/AboutWindow.h"
#include "windows/PreviewWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Answers nothing: the screenshots need no dialog, and an error is printed.
class NoDialogs : public UserDialogs {
public:
    // An empty path is the answer of a user who cancels.
    QString askOpenFile(QWidget*, const FileRequest&) override { return {}; }
    QString askSaveFile(QWidget*, const FileRequest&) override { return {}; }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    // Answers as if Escape had been pressed, the button each question names for that case.
    int askChoice(QWidget*, const Choice& choice) override { return choice.escapeButton; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    void showError(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void openUrl(const QUrl&) override {}
};

// Copies only the files directly in `from`, not its subfolders. `to` must exist and must not hold
// a file of the same name, as QFile::copy does not overwrite. Stops at the first failure and
// leaves the files copied so far.
bool copyFolder(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
}

void fillExample(TForm1& form)
{
    DescriptorFields& fields = form.workspace().fields;
    fields.AdvEdit1.setText("Jörg Müller");
    fields.AdvEdit2.setText("1.2.0");
    fields.AdvEdit3.setText("Silopresse");
    fields.AdvEdit4.setText("Silo baler");
    fields.AdvEdit5.setText("Presst Gras und Häcksel zu Silageballen.");
    fields.AdvEdit6.setText("Bales grass and chaff into silage bales.");
    fields.AdvEdit7.setText("store_siloBaler.png");
    fields.RadioButton1.setChecked(true);
    fields.AdvEdit8.setText("Silopresse 1290");
    fields.AdvEdit9.setText("Silo baler 1290");
    fields.AdvEdit10.setText("180");
    fields.ComboBox1.setText("$data/vehicles/store/brand_newholland.png");
    fields.AdvEdit11.setText("190000");
    fields.AdvEdit12.setText("175");
    fields.AdvEdit13.setText("siloBaler.xml");
    fields.AdvEdit14.setText("New Holland");
    fields.ComboBox2.setText("baling");
    fields.AdvEdit15.setText("4500");
    fields.AdvEdit16.setText("ab 130 PS");
    // Chosen by name, so the example does not depend on the order of the list.
    fields.ListBox2.select(fields.ListBox2.indexOf("chaff"));
    fields.ListBox2.select(fields.ListBox2.indexOf("grass"));
    fields.AdvEdit17.setText("130");
    fields.AdvEdit18.setText("2.5");
    // The list may be empty, and then there is no first entry to select.
    if (fields.ListBox1.count() > 0)
        fields.ListBox1.select(0);
}

bool save(QWidget* window, const QString& path)
{
    // Lets pending layout and repaint events run first, so the picture shows the state after the
    // last click.
    QApplication::processEvents();
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

void setShop(TForm1& form, bool on)
{
    // click() toggles, so it is called only when the state differs. Unlike setChecked(), it also
    // emits clicked(), as a user's click does.
    if (form.CheckBox1->isChecked() != on)
        form.CheckBox1->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Counted after QApplication has removed the options it knows: "-platform offscreen shots"
    // starts with an argc of 4 and arrives here as 2.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: furrowquill-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);

    NoDialogs dialogs;
    applyStyle(application, "Sky", dialogs);
    // Declared before the program, so the folder is deleted only after the program that uses it is
    // gone.
    QTemporaryDir data;
    if (!copyFolder(DataFolder::besideExecutable().folder(), data.path())) {
        std::fprintf(stderr, "cannot copy the data folder\n");
        return 1;
    }
    Program program{DataFolder(data.path()), dialogs};
    TForm1& form = *program.Form1;
    form.show();
    fillExample(form);

    // `&=` always evaluates the call to save(), so one failed picture does not stop the others; it
    // only turns the exit code into 1.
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
        // Leaves the shop section on for the next language and for the preview.
        setShop(form, true);
    }

    // The loop ended in English, so the language is set back before the preview and the first
    // about picture.
    form.Deutsch1Click();
    form.Vorschau1Click();
    ok &= save(program.Form3.get(), output + "/preview.png");
    // Closed through its own button, as a user would, before the next window opens.
    program.Form3->Button1Click();

    form.Info1Click();
    ok &= save(program.Form2.get(), output + "/about.png");
    program.Form2->Button1Click();
    form.English1Click();
    form.Info1Click();
    ok &= save(program.Form2.get(), output + "/about-en.png");
    // Closing the about window also enables the main window again.
    program.Form2->Button1Click();
    return ok ? 0 : 1;
}
