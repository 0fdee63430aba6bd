// The main window's commands: the document commands of the "Datei" menu, the preview, the check,
// the about window and the update link. Each runs through the error report (MainWindow.cpp binds them), so
// an error thrown here ends the command at that step and is shown; nothing is caught here.

#include "app/MainWindow.h"

#include "descriptor/DescriptorWriter.h"
#include "engine/ConfigKeys.h"
#include "engine/DescriptorCheck.h"
#include "engine/SettingsStore.h"
#include "lang/TextCatalogue.h"
#include "shell/UserDialogs.h"
#include "windows/AboutWindow.h"
#include "windows/CheckWindow.h"
#include "windows/PreviewWindow.h"
#include "windows/TAdvMemo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

const char* const TForm1::homepageAddress = "https://www.farming-simulator.com/mods.php";

namespace {

// The fixed texts an auxiliary window takes from the current language; the Close caption comes
// from the language's section of the settings file.
struct LanguageTexts {
    QString locationPrefix;
    QString sizePrefix;
    QString noFileText;
};

const LanguageTexts germanTexts{QStringLiteral("Speicherort: "), QStringLiteral("Dateigröße: "),
                                QStringLiteral("<kein>")};
const LanguageTexts englishTexts{QStringLiteral("File Location: "), QStringLiteral("File Size: "),
                                 QStringLiteral("<none>")};

// The texts for the language button's caption, compared exactly; none for any other caption, and
// the windows then keep the texts they hold.
const LanguageTexts* textsForLanguage(const QString& caption)
{
    if (caption == TextCatalogue::German)
        return &germanTexts;
    if (caption == TextCatalogue::English)
        return &englishTexts;
    return nullptr;
}

bool isInterfaceLanguage(const QString& caption)
{
    return textsForLanguage(caption) != nullptr;
}

QString closeCaption(const SettingsStore& settings, const QString& language)
{
    return settings.ReadString(language, QStringLiteral("Close"), QString());
}

void applyPreviewTexts(TForm3& preview, const SettingsStore& settings, const QString& language,
                       const LanguageTexts& texts)
{
    preview.Button1->setText(closeCaption(settings, language));
    preview.LocationPrefix = texts.locationPrefix;
    preview.SizePrefix = texts.sizePrefix;
    preview.NoFileText = texts.noFileText;
}

// The title line is the window title of the language.
void applyAboutTexts(TForm2& about, const SettingsStore& settings, const QString& language)
{
    about.Button1->setText(closeCaption(settings, language));
    about.Label1->setText(TextCatalogue::windowTitle(language));
}

} // namespace

void TForm1::Neu1Click()
{
    DocumentCommands::New(m_workspace, m_settings, m_data);
}

void TForm1::ffnen1Click()
{
    if (!OpenDialog1.Execute(m_dialogs, this))
        return;
    openDescriptor(OpenDialog1.FileName());
}

void TForm1::Speichern1Click()
{
    if (m_workspace.currentFileName.isEmpty())
        saveAs();
    else
        saveTo(m_workspace.currentFileName);
}

void TForm1::Speichernals1Click()
{
    saveAs();
}

void TForm1::Beenden1Click()
{
    if (m_workspace.currentFileName.isEmpty() &&
        m_dialogs.askYesNo(this, QStringLiteral("Save? | Speichern?"),
                           QStringLiteral("Do you want to save the file?\nMöchten Sie die Datei speichern?")))
        saveAs(); // a cancelled dialog saves nothing, and Exit goes on all the same
    m_settings.WriteString(ConfigKeys::Section, ConfigKeys::Language, Button2->text());
    m_settings.WriteString(ConfigKeys::Section, ConfigKeys::LastAuthor, m_workspace.fields.AdvEdit1.text());
    QCoreApplication::quit();
}

void TForm1::Vorschau1Click()
{
    const QString language = Button2->text();
    if (const LanguageTexts* texts = textsForLanguage(language))
        applyPreviewTexts(*Form3, m_settings, language, *texts);
    runWriter();
    setEnabled(false);
    Form3->showCentred();
}

// The check looks at the form as Save would write it, beside the current file.
void TForm1::Pruefen1Click()
{
    if (!Form4)
        return;
    const QString language = Button2->text();
    if (textsForLanguage(language))
        Form4->Button1->setText(closeCaption(m_settings, language));
    const QList<DescriptorCheck::Finding> findings =
        DescriptorCheck::check(m_workspace.fields, m_workspace.document, m_workspace.currentFileName,
                               DescriptorCheck::knownNames(m_settings, m_data));
    Form4->showFindings(findings, language == TextCatalogue::English);
    setEnabled(false);
    Form4->showCentred();
}

void TForm1::focusField(const QString& field)
{
    if (auto* control = findChild<QWidget*>(field)) {
        activateWindow();
        control->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::Update1Click()
{
    m_dialogs.showInformation(this, QStringLiteral("Update..."),
                              QStringLiteral("Mod-Homepage will be opened to look for a new version!\nMod-Homepage "
                                             "wird geöffnet, damit Sie nach einer neuen Version suchen können."));
    m_dialogs.openUrl(QUrl(QString::fromLatin1(homepageAddress)));
}

void TForm1::Info1Click()
{
    const QString language = Button2->text();
    if (isInterfaceLanguage(language))
        applyAboutTexts(*Form2, m_settings, language);
    setEnabled(false);
    Form2->showCentred();
}

// The writer's lines go into the preview editor as well, so that it always shows what the writer
// produced last, also while it is hidden. A form built without its auxiliary windows has only the
// lines.
void TForm1::runWriter()
{
    Extra::writeDescriptor(m_workspace.fields, m_workspace.document, m_workspace.descriptorLines);
    if (Form3)
        Form3->AdvMemo1->setLines(m_workspace.descriptorLines);
}

// Save As: the chosen path receives the descriptor, and the current file name stays as it was.
void TForm1::saveAs()
{
    if (!SaveDialog1.Execute(m_dialogs, this))
        return;
    saveTo(SaveDialog1.FileName());
}

void TForm1::saveTo(const QString& path)
{
    runWriter();
    DocumentCommands::writeSavedFile(m_workspace.descriptorLines, path);
}
