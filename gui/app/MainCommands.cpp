// The main window's commands: the document commands of the "Datei" menu, the preview, the check with
// its fixes, the mods folder check, the about window and the update link. Each runs through the error report
// (MainWindow.cpp binds them), so an error thrown here ends the command at that step and is shown; nothing is caught
// here.

#include "app/MainWindow.h"

#include "base/MessageText.h"
#include "engine/DescriptorCheck.h"
#include "engine/DescriptorLocation.h"
#include "engine/ModArchive.h"
#include "engine/ModFix.h"
#include "engine/SettingsStore.h"
#include "lang/TextCatalogue.h"
#include "shell/UserDialogs.h"
#include "widgets/TAdvMemo.h"
#include "windows/AboutWindow.h"
#include "windows/CheckWindow.h"
#include "windows/LanguagesWindow.h"
#include "windows/ModsFolderWindow.h"
#include "windows/PreviewWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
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

// The question before saving a descriptor that holds what the form does not show, from `source`
// to `target`. At most a dozen paths are listed, the rest counted.
enum KeepAnswer { KeepThem, RemoveThem, CancelSaving };

UserDialogs::Choice keepQuestion(const QString& language, const QString& source, const QString& target,
                                 const QStringList& removed)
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
                                     "form alone to \"%2\" removes them:\n\n%3\n\n\"Keep them\" saves the form "
                                     "and keeps them; \"Remove them\" saves the form alone.");
        choice.buttons = {QStringLiteral("Keep them"), QStringLiteral("Remove them"), QStringLiteral("Cancel")};
    } else {
        choice.caption = QStringLiteral("Elemente behalten?");
        choice.text = QStringLiteral("Die Datei \"%1\" enthält Elemente, die das Formular nicht zeigt. Wird nur "
                                     "das Formular nach \"%2\" gespeichert, fallen sie weg:\n\n%3\n\n\"Behalten\" "
                                     "speichert das Formular und behält sie; \"Entfernen\" speichert nur das "
                                     "Formular.");
        choice.buttons = {QStringLiteral("Behalten"), QStringLiteral("Entfernen"), QStringLiteral("Abbrechen")};
    }
    choice.text = choice.text.arg(source, target, lines.join(u'\n'));
    choice.defaultButton = KeepThem;
    choice.escapeButton = CancelSaving;
    return choice;
}

// The question before a command drops a changed form.
enum UnsavedAnswer { SaveChanges, DiscardChanges, CancelCommand };

UserDialogs::Choice unsavedChangesQuestion(const QString& language, const QString& fileName)
{
    UserDialogs::Choice choice;
    if (isEnglish(language)) {
        choice.caption = QStringLiteral("Save changes?");
        choice.text = fileName.isEmpty()
                          ? QStringLiteral("The form has changes that are not saved. Save them?")
                          : QStringLiteral("The form has changes that are not saved in \"%1\". Save them?");
        choice.buttons = {QStringLiteral("Save"), QStringLiteral("Discard"), QStringLiteral("Cancel")};
    } else {
        choice.caption = QStringLiteral("Änderungen speichern?");
        choice.text = fileName.isEmpty()
                          ? QStringLiteral("Das Formular enthält Änderungen, die nicht gespeichert sind. Speichern?")
                          : QStringLiteral("Das Formular enthält Änderungen, die nicht in \"%1\" gespeichert sind. "
                                           "Speichern?");
        choice.buttons = {QStringLiteral("Speichern"), QStringLiteral("Verwerfen"), QStringLiteral("Abbrechen")};
    }
    if (!fileName.isEmpty())
        choice.text = choice.text.arg(fileName);
    choice.defaultButton = SaveChanges;
    choice.escapeButton = CancelCommand;
    return choice;
}

// Exit's question when the descriptor has no file: the text in both languages whatever the
// interface language, the buttons in the interface language.
enum ExitAnswer { ExitSaving, ExitWithoutSaving, CancelExit };

UserDialogs::Choice exitQuestion(const QString& language)
{
    UserDialogs::Choice choice;
    choice.caption = QStringLiteral("Save? | Speichern?");
    choice.text = QStringLiteral("Do you want to save the file?\nMöchten Sie die Datei speichern?");
    choice.buttons = isEnglish(language)
                         ? QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}
                         : QStringList{QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Abbrechen")};
    choice.defaultButton = ExitSaving;
    choice.escapeButton = CancelExit;
    return choice;
}

// The question before Save writes over a file that something else changed since it was opened or
// saved here.
enum ChangedFileAnswer { OverwriteChangedFile, KeepChangedFile };

UserDialogs::Choice changedOnDiskQuestion(const QString& language, const QString& path)
{
    UserDialogs::Choice choice;
    if (isEnglish(language)) {
        choice.caption = QStringLiteral("File changed");
        choice.text = QStringLiteral("The file \"%1\" was changed on disk since it was opened or saved here. "
                                     "Saving replaces those changes with the form. Save over it anyway?");
        choice.buttons = {QStringLiteral("Save over it"), QStringLiteral("Cancel")};
    } else {
        choice.caption = QStringLiteral("Datei geändert");
        choice.text = QStringLiteral("Die Datei \"%1\" wurde auf dem Datenträger geändert, seit sie hier geöffnet "
                                     "oder gespeichert wurde. Speichern ersetzt diese Änderungen durch das Formular. "
                                     "Trotzdem darüber speichern?");
        choice.buttons = {QStringLiteral("Überschreiben"), QStringLiteral("Abbrechen")};
    }
    choice.text = choice.text.arg(path);
    choice.defaultButton = KeepChangedFile;
    choice.escapeButton = KeepChangedFile;
    return choice;
}

// The question before a fix is made, with the change as a diff.
enum FixAnswer { ApplyFix, CancelFix };

UserDialogs::Choice fixQuestion(const QString& language, const ModFix& change)
{
    UserDialogs::Choice choice;
    if (isEnglish(language)) {
        choice.caption = QStringLiteral("Apply the fix?");
        choice.text = QStringLiteral("The fix writes \"%1\" with this change:\n\n%2");
        choice.buttons = {QStringLiteral("Apply"), QStringLiteral("Cancel")};
    } else {
        choice.caption = QStringLiteral("Korrektur anwenden?");
        choice.text = QStringLiteral("Die Korrektur schreibt „%1“ mit dieser Änderung:\n\n%2");
        choice.buttons = {QStringLiteral("Anwenden"), QStringLiteral("Abbrechen")};
    }
    choice.text = choice.text.arg(MessageText::fileName(change.target()), change.diff());
    choice.defaultButton = CancelFix;
    choice.escapeButton = CancelFix;
    return choice;
}

QString modsFolderDialogCaption(const QString& language)
{
    return isEnglish(language) ? QStringLiteral("Choose the mods folder") : QStringLiteral("Mods-Ordner wählen");
}

// The mod whose descriptor `descriptorPath` is: the archive, or the folder of a file named
// modDesc.xml; none for any other file, whose folder need not be a mod.
QString modOf(const QString& descriptorPath)
{
    if (descriptorPath.isEmpty())
        return {};
    const DescriptorLocation location = DescriptorLocation::of(descriptorPath);
    if (location.isArchiveEntry())
        return location.path();
    const QFileInfo file(descriptorPath);
    return file.fileName() == QLatin1String("modDesc.xml") ? file.path() : QString();
}

// The findings of the mod at `mod` that one exact fix mends.
QList<ModCheck::Finding> fixableFindings(const QString& mod, const ModCheck::Context& context)
{
    QList<ModCheck::Finding> fixable;
    if (mod.isEmpty())
        return fixable;
    for (const ModCheck::Finding& finding : ModCheck::checkMod(mod, context).findings) {
        if (finding.fix)
            fixable << finding;
    }
    return fixable;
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
    if (!changesMayBeDropped())
        return;
    const auto showTitle = qScopeGuard([this] { updateTitle(); });
    DocumentCommands::newDescriptor(m_workspace, m_settings, m_data);
    showOpenedFileState();
    DocumentCommands::markUnchanged(m_workspace);
}

void TForm1::ffnen1Click()
{
    if (!changesMayBeDropped() || !OpenDialog1.execute(m_dialogs, this))
        return;
    openDescriptor(OpenDialog1.fileName());
}

void TForm1::Speichern1Click()
{
    saveForm();
}

void TForm1::Speichernals1Click()
{
    saveAs();
}

void TForm1::Beenden1Click()
{
    if (!mayExit())
        return;
    m_preferences.rememberForNextStart(m_workspace.fields.author.text());
    m_exiting = true;
    QCoreApplication::quit();
}

void TForm1::keepOtherElementsClick()
{
    m_preferences.setKeepOtherElements(!m_preferences.keepOtherElements());
}

void TForm1::Vorschau1Click()
{
    TForm3& preview = *Form3->get();
    const QString& language = m_preferences.languageName();
    if (const LanguageTexts* texts = textsForLanguage(language))
        applyPreviewTexts(preview, m_settings, language, *texts);
    runWriter();
    showDescriptorLinesIn(preview);
    setEnabled(false);
    preview.showCentred();
}

// The languages window, beside the form, which stays usable: its German and English cells are the
// form's fields.
void TForm1::showLanguagesClick()
{
    if (!m_languagesWindow)
        return;
    LanguagesWindow& languages = *m_languagesWindow->get();
    languages.showIn(m_preferences.language());
    languages.showBesideMainWindow();
}

// The check looks at the form as Save would write it, beside the current file. Its window stays
// open beside the form, which stays usable.
void TForm1::showCheckClick()
{
    if (!m_checkWindow)
        return;
    const QString& language = m_preferences.languageName();
    CheckWindow& check = *m_checkWindow->get();
    if (textsForLanguage(language))
        check.Button1->setText(closeCaption(m_settings, language));
    m_knownNames = DescriptorCheck::knownNames(m_settings, m_data);
    m_lastFullCheck = DescriptorCheck::check(m_workspace.fields, m_workspace.document, m_workspace.currentFileName,
                                             *m_knownNames, &m_workspace.opened, &m_workspace.texts);
    m_lastFixable =
        fixableFindings(modOf(m_workspace.currentFileName), ModCheck::Context{m_settings, m_data, *m_knownNames});
    check.showFindings(m_lastFullCheck, m_preferences.language(), m_lastFixable);
    check.showBesideMainWindow();
}

// A fix changes the mod's file as it lies on disk, so a changed form is saved or dropped first; a
// fix of the descriptor goes through Save (ModFix), and the form then shows the file as saved.
void TForm1::applyFixClick(const ModCheck::Fix& fix)
{
    const QString mod = modOf(m_workspace.currentFileName);
    if (mod.isEmpty() || !changesMayBeDropped())
        return;
    ModFix change(mod, fix, m_settings, m_data);
    if (m_dialogs.askChoice(this, fixQuestion(m_preferences.languageName(), change)) != ApplyFix)
        return;
    change.apply();
    // A copy: opening starts with a new form, which empties the current file name.
    const QString descriptor = m_workspace.currentFileName;
    if (fix.kind == ModCheck::Fix::Kind::ReplaceValue)
        openDescriptor(descriptor);
    showCheckClick();
}

// The window reads the folder while the program stays usable; a second command while it reads
// does nothing.
void TForm1::checkModsFolderClick()
{
    if (!m_modsFolderWindow)
        return;
    if (const ModsFolderWindow* shown = m_modsFolderWindow->made(); shown && shown->isReading())
        return;
    const QString& language = m_preferences.languageName();
    const QString folder = m_dialogs.askFolder(this, modsFolderDialogCaption(language), m_lastModsFolder);
    if (folder.isEmpty())
        return;
    m_lastModsFolder = folder;
    ModsFolderWindow& window = *m_modsFolderWindow->get();
    if (textsForLanguage(language))
        window.Button1->setText(closeCaption(m_settings, language));
    const ModCheck::Context context{m_settings, m_data, DescriptorCheck::knownNames(m_settings, m_data)};
    window.checkFolder(folder, context, m_preferences.language());
}

void TForm1::openModClick(const QString& modPath)
{
    if (!changesMayBeDropped())
        return;
    openDescriptor(ModArchive::isArchivePath(modPath) ? modPath : modPath + QStringLiteral("/modDesc.xml"));
    activateWindow();
}

// The rules that read no file, on the form as it is now, beside what the rules that read files
// found at the last full check.
void TForm1::recheckForm()
{
    CheckWindow* check = m_checkWindow ? m_checkWindow->made() : nullptr;
    if (!check || !check->isVisible() || !m_knownNames)
        return;
    const QList<DescriptorCheck::Finding> formFindings = DescriptorCheck::checkForm(
        m_workspace.fields, m_workspace.document, *m_knownNames, &m_workspace.opened, &m_workspace.texts);
    check->showFindings(DescriptorCheck::withFileFindingsOf(formFindings, m_lastFullCheck), m_preferences.language(),
                        m_lastFixable);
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
    const QString& language = m_preferences.languageName();
    TForm2& about = *Form2->get();
    if (isInterfaceLanguage(language))
        applyAboutTexts(about, m_settings, language);
    setEnabled(false);
    about.showCentred();
}

// The writer's lines go into the preview editor while it is shown, so that it shows what the writer
// produced last; a hidden preview takes them when it is shown (Vorschau1Click), and a preview not
// made yet when it is made. The preview shows what Save writes when the File menu's setting keeps
// what the form does not show.
void TForm1::runWriter()
{
    DocumentCommands::updateDescriptorLines(m_workspace, previewedOtherElements());
    showDescriptorLines();
}

// A form built without its auxiliary windows, or whose preview is not made yet or hidden, has only
// the lines.
void TForm1::showDescriptorLines()
{
    TForm3* preview = Form3 ? Form3->made() : nullptr;
    if (preview && preview->isVisible())
        showDescriptorLinesIn(*preview);
}

void TForm1::showDescriptorLinesIn(TForm3& preview) const
{
    preview.AdvMemo1->setLines(m_workspace.descriptorLines);
}

Extra::OtherElements TForm1::previewedOtherElements() const
{
    return m_preferences.keepOtherElements() ? Extra::OtherElements::Keep : Extra::OtherElements::Remove;
}

// Save: to the current file, or to the file chosen as Save As does when there is none. False when
// the user cancelled; an error is thrown on.
bool TForm1::saveForm()
{
    if (m_workspace.currentFileName.isEmpty())
        return saveAs();
    return saveTo(m_workspace.currentFileName);
}

// Save As: the chosen path receives the descriptor, and the current file name stays as it was.
// The save dialog asks before it offers an existing file.
bool TForm1::saveAs()
{
    return SaveDialog1.execute(m_dialogs, this) && saveTo(SaveDialog1.fileName());
}

// False when the user cancelled; an error is thrown on.
bool TForm1::saveTo(const QString& path)
{
    if (path == m_workspace.currentFileName && !overwritingAChangedFileConfirmed())
        return false;
    const std::optional<Extra::OtherElements> mode = otherElementsWhenSaving(path);
    if (!mode)
        return false;
    // The editor holds the new descriptor also when the file cannot be written.
    const auto showLines = qScopeGuard([this] {
        showDescriptorLines();
        updateTitle();
    });
    DocumentCommands::saveTo(m_workspace, path, *mode);
    return true;
}

// Whether a command that replaces the form may go on: at once when the form is unchanged; else
// the user chooses to save first (and the command goes on only once saved), to discard, or to
// cancel.
bool TForm1::changesMayBeDropped()
{
    if (!DocumentCommands::isChanged(m_workspace))
        return true;
    const QString fileName = QFileInfo(m_workspace.currentFileName).fileName();
    switch (m_dialogs.askChoice(this, unsavedChangesQuestion(m_preferences.languageName(), fileName))) {
    case SaveChanges:
        return saveForm();
    case DiscardChanges:
        return true;
    default:
        return false;
    }
}

// Exit without a current file asks whether to save whatever the form holds, and Yes ends the
// program even when the save dialog is then cancelled; with a current file it asks only about
// changes, as the other commands do.
bool TForm1::mayExit()
{
    if (!m_workspace.currentFileName.isEmpty())
        return changesMayBeDropped();
    switch (m_dialogs.askChoice(this, exitQuestion(m_preferences.languageName()))) {
    case ExitSaving:
        saveAs();
        return true;
    case ExitWithoutSaving:
        return true;
    default:
        return false;
    }
}

// Something else wrote to the current file since it was opened or saved: Save replaces that only
// when the user says so.
bool TForm1::overwritingAChangedFileConfirmed()
{
    if (!DocumentCommands::changedOnDisk(m_workspace))
        return true;
    return m_dialogs.askChoice(this, changedOnDiskQuestion(m_preferences.languageName(),
                                                           m_workspace.currentFileName)) == OverwriteChangedFile;
}

// Whether a save to `path` keeps what the opened descriptor holds beyond the form: the setting
// keeps it without asking; a descriptor that holds nothing the save would remove needs no
// question; otherwise the user chooses, and nothing is saved when they cancel.
std::optional<Extra::OtherElements> TForm1::otherElementsWhenSaving(const QString& path)
{
    if (m_preferences.keepOtherElements())
        return Extra::OtherElements::Keep;
    const QStringList removed = DocumentCommands::elementsSaveWouldRemove(m_workspace);
    if (removed.isEmpty())
        return Extra::OtherElements::Remove;
    const QString source = m_workspace.currentFileName.isEmpty() ? m_workspace.document.fileName()
                                                                 : DocumentCommands::location(m_workspace);
    switch (m_dialogs.askChoice(this, keepQuestion(m_preferences.languageName(), source, path, removed))) {
    case KeepThem:
        return Extra::OtherElements::Keep;
    case RemoveThem:
        return Extra::OtherElements::Remove;
    default:
        return std::nullopt;
    }
}
