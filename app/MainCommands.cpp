// The main window's commands: the document commands of the "Datei" menu, the preview, the check,
// the about window and the update link. Each runs through the error report (MainWindow.cpp binds them), so
// an error thrown here ends the command at that step and is shown; nothing is caught here.

#include "app/MainWindow.h"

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
#include <QScopeGuard>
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

bool isEnglish(const QString& language)
{
    return language == TextCatalogue::English;
}

// The question before saving over a file that holds what the form does not show. At most a dozen
// paths are listed, the rest counted.
enum KeepAnswer { KeepThem, RemoveThem, CancelSaving };

UserDialogs::Choice keepQuestion(const QString& language, const QString& path, const QStringList& removed)
{
    constexpr qsizetype listed = 12;
    QStringList lines;
    for (const QString& element : removed.mid(0, listed))
        lines << QStringLiteral("    ") + element;
    const qsizetype more = removed.size() - listed;
    const bool english = isEnglish(language);
    if (more > 0)
        lines << (english ? QStringLiteral("    and %1 more") : QStringLiteral("    und %1 weitere")).arg(more);
    UserDialogs::Choice choice;
    if (english) {
        choice.caption = QStringLiteral("Keep elements?");
        choice.text = QStringLiteral("The file \"%1\" holds elements that the form does not show. Saving the "
                                     "form alone removes them:\n\n%2\n\n\"Keep them\" saves the form and keeps "
                                     "them; \"Remove them\" saves the form alone.");
        choice.buttons = {QStringLiteral("Keep them"), QStringLiteral("Remove them"), QStringLiteral("Cancel")};
    } else {
        choice.caption = QStringLiteral("Elemente behalten?");
        choice.text = QStringLiteral("Die Datei \"%1\" enthält Elemente, die das Formular nicht zeigt. Wird nur "
                                     "das Formular gespeichert, fallen sie weg:\n\n%2\n\n\"Behalten\" speichert "
                                     "das Formular und behält sie; \"Entfernen\" speichert nur das Formular.");
        choice.buttons = {QStringLiteral("Behalten"), QStringLiteral("Entfernen"), QStringLiteral("Abbrechen")};
    }
    choice.text = choice.text.arg(path, lines.join(u'\n'));
    choice.defaultButton = KeepThem;
    choice.escapeButton = CancelSaving;
    return choice;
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
    showOpenedFileState();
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

void TForm1::Elementebehalten1Click()
{
    m_settings.WriteString(ConfigKeys::Section, ConfigKeys::KeepOtherElements,
                           Elementebehalten1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TForm1::Vorschau1Click()
{
    TForm3& preview = *Form3->get();
    const QString language = Button2->text();
    if (const LanguageTexts* texts = textsForLanguage(language))
        applyPreviewTexts(preview, m_settings, language, *texts);
    runWriter();
    setEnabled(false);
    preview.showCentred();
}

// The check looks at the form as Save would write it, beside the current file.
void TForm1::Pruefen1Click()
{
    if (!Form4)
        return;
    const QString language = Button2->text();
    TForm4& check = *Form4->get();
    if (textsForLanguage(language))
        check.Button1->setText(closeCaption(m_settings, language));
    const QList<DescriptorCheck::Finding> findings =
        DescriptorCheck::check(m_workspace.fields, m_workspace.document, m_workspace.currentFileName,
                               DescriptorCheck::knownNames(m_settings, m_data), &m_workspace.opened);
    check.showFindings(findings, language == TextCatalogue::English);
    setEnabled(false);
    check.showCentred();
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
    TForm2& about = *Form2->get();
    if (isInterfaceLanguage(language))
        applyAboutTexts(about, m_settings, language);
    setEnabled(false);
    about.showCentred();
}

// The writer's lines go into the preview editor as well, so that it always shows what the writer
// produced last, also while it is hidden; a preview not made yet takes them when it is made. The
// preview shows what Save writes when the File menu's setting keeps what the form does not show.
void TForm1::runWriter()
{
    DocumentCommands::writeDescriptor(m_workspace, previewedOtherElements());
    showDescriptorLines();
}

// A form built without its auxiliary windows, or whose preview is not made yet, has only the lines.
void TForm1::showDescriptorLines()
{
    if (TForm3* preview = Form3 ? Form3->made() : nullptr)
        showDescriptorLinesIn(*preview);
}

void TForm1::showDescriptorLinesIn(TForm3& preview) const
{
    preview.AdvMemo1->setLines(m_workspace.descriptorLines);
}

Extra::OtherElements TForm1::previewedOtherElements() const
{
    return Elementebehalten1->isChecked() ? Extra::OtherElements::Keep : Extra::OtherElements::Remove;
}

// Save As: the chosen path receives the descriptor, and the current file name stays as it was.
void TForm1::saveAs()
{
    if (!SaveDialog1.Execute(m_dialogs, this))
        return;
    saveTo(SaveDialog1.FileName());
}

// False when the user cancelled; an error is thrown on.
bool TForm1::saveTo(const QString& path)
{
    const std::optional<Extra::OtherElements> mode = otherElementsWhenSaving(path);
    if (!mode)
        return false;
    // The editor holds the new descriptor also when the file cannot be written.
    const auto showLines = qScopeGuard([this] { showDescriptorLines(); });
    DocumentCommands::SaveTo(m_workspace, path, *mode);
    return true;
}

// Whether a save over `path` keeps what the form does not show: the setting keeps it without
// asking; a file that holds nothing the save would remove needs no question; otherwise the user
// chooses, and nothing is saved when they cancel.
std::optional<Extra::OtherElements> TForm1::otherElementsWhenSaving(const QString& path)
{
    if (Elementebehalten1->isChecked())
        return Extra::OtherElements::Keep;
    const QStringList removed = DocumentCommands::elementsSaveWouldRemove(m_workspace, path);
    if (removed.isEmpty())
        return Extra::OtherElements::Remove;
    switch (m_dialogs.askChoice(this, keepQuestion(Button2->text(), path, removed))) {
    case KeepThem:
        return Extra::OtherElements::Keep;
    case RemoveThem:
        return Extra::OtherElements::Remove;
    default:
        return std::nullopt;
    }
}
