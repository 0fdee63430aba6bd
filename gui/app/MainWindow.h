#pragma once

// The main window, the descriptor form: the top layer of the windows library. It builds on shell/
// (dialog seam, error report, style) and windows/ (the preview and about windows) and leaves every
// value and every rule to the engine library below; docs/architecture.md shows the layers.
//
// The form's values live in the engine's Workspace (fields, descriptor document, current file name,
// descriptor text); every control of the window is bound to its field, so whatever the reader or
// New sets shows at once, and whatever the user types is what the writer reads. The document
// commands, the language switch and the auxiliary windows' commands are the handlers below, each
// bound through ErrorReport, so an error that escapes one is shown and the program carries on.
// The settings store, the flags and the dialog seam belong to the Program and are lent to the
// window; the about, preview and check windows are handed over with setAuxiliaryWindows() and
// setCheckWindow() as holders that make each window the first time a command needs it.

#include "engine/DataFolder.h"
#include "engine/DescriptorCheck.h"
#include "engine/DocumentCommands.h"
#include "engine/ModCheck.h"
#include "engine/Preferences.h"
#include "shell/AuxiliaryWindow.h"
#include "shell/FileDialog.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <optional>

class QAction;
class QCheckBox;
class QDropEvent;
class QKeyEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class SettingsStore;
class TAdvEdit;
class TForm2;
class TForm3;
class CheckWindow;
class ModsFolderWindow;
class LanguagesWindow;
class UserDialogs;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the form with its design texts and runs FormCreate.
    TForm1(SettingsStore& settings, DataFolder data, QPixmap& germanFlag, QPixmap& englishFlag, UserDialogs& dialogs);
    ~TForm1() override;

    void setAuxiliaryWindows(OnDemand<TForm2>* about, OnDemand<TForm3>* preview);
    void setCheckWindow(OnDemand<CheckWindow>* check);
    void setModsFolderWindow(OnDemand<ModsFolderWindow>* modsFolder);
    void setLanguagesWindow(OnDemand<LanguagesWindow>* languages);
    // Puts the lines the writer produced last into `preview`'s editor (none before it first ran).
    void showDescriptorLinesIn(TForm3& preview) const;

    Workspace& workspace() { return m_workspace; }
    // The language and the keeping setting, which the language button and the File menu show.
    Preferences& preferences() { return m_preferences; }
    const QString& currentFileName() const { return m_workspace.currentFileName; }

    // Start-up: flags, language, brand list, categories, functions, last author, template, current
    // file name. An error ends it at the failing step and is shown once.
    void FormCreate();

    // Document commands.
    void Neu1Click();
    void ffnen1Click();
    void Speichern1Click();
    void Speichernals1Click();
    void Beenden1Click();
    // The File menu's setting: keep the elements the form does not show, without asking.
    void keepOtherElementsClick();

    // The form's own controls: the icon and XML pickers, the shop and needed-power switches.
    void Button1Click();
    void Button3Click();
    void CheckBox1Click();
    void CheckBox2Click();

    // Language.
    void Deutsch1Click();
    void English1Click();
    void ApplyGermanTexts();
    void ApplyEnglishTexts();

    // The auxiliary windows and the update link.
    void Vorschau1Click();
    // The check: the findings for the form, in the interface language, in the check window.
    void showCheckClick();
    void showLanguagesClick();
    // Puts the focus on the control of the form's field named `field`.
    void focusField(const QString& field);
    // The rules of the check that need no file, again, in the shown check window.
    void recheckForm();
    // The fix of a finding of the check window: shown as a diff, made when the user says so, and
    // the form opened and checked again.
    void applyFixClick(const ModCheck::Fix& fix);
    // The mods folder check: a folder chosen, every mod in it checked in the mods folder window.
    void checkModsFolderClick();
    // Opens the mod folder or archive `modPath` as Open opens the file chosen in its dialog.
    void openModClick(const QString& modPath);
    void Update1Click();
    void Info1Click();

    // The address the Update command opens: the game's official mod hub.
    static const char* const homepageAddress;

    // The controls, under the form's names (also their object names).
    QWidget* clientArea;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5, *GroupBox6, *GroupBox7, *GroupBox8,
        *GroupBox9, *GroupBox10, *GroupBox11, *GroupBox12;
    TAdvEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5, *AdvEdit6, *AdvEdit7, *AdvEdit8, *AdvEdit9,
        *AdvEdit10, *AdvEdit11, *AdvEdit12, *AdvEdit13, *AdvEdit14, *AdvEdit15, *AdvEdit16, *AdvEdit17, *AdvEdit18;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QRadioButton *RadioButton1, *RadioButton2;
    QCheckBox *CheckBox1, *CheckBox2;
    QComboBox *ComboBox1, *ComboBox2;
    QListWidget *ListBox1, *ListBox2;
    QPushButton *Button1, *Button3;
    QToolButton* Button2; // the split language button
    QMenu *Datei1, *Ansicht1, *Hilfe1, *PopupMenu1;
    QAction *Neu1, *ffnen1, *N1, *Speichern1, *Speichernals1, *N2, *Beenden1, *Vorschau1, *Update1, *N3, *Info1,
        *Deutsch1, *English1;
    QAction* keepOtherElementsAction; // Datei: checkable, the setting KeepOtherElements
    QAction* checkAction;             // Ansicht: the check
    QAction* modsFolderAction;        // Ansicht: the mods folder check
    QAction* languagesAction;         // Ansicht: the languages window
    QList<QPixmap> ImageList1;        // the flags, 20 × 12: German first, English second
    FileDialog OpenDialog1, SaveDialog1, OpenDialog2, OpenDialog3;
    XmlDocument& XMLDocument1;

    // The flag Button2 shows: -1 for none, else an index into ImageList1.
    int button2ImageIndex() const { return m_button2ImageIndex; }

    // The window title: the language's title, then after a dash the current file's name, and "*"
    // while the form is changed.
    void updateTitle();

    // How long the check window waits after the last change of the form before it checks again.
    static constexpr int recheckDelayMs = 300;

protected:
    // Closing by the close box, the system menu or Alt+F4 writes no settings; on a changed form
    // it asks first whether to save, and a cancelled question keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // Places the window on its screen the first time it is shown, when its frame is known.
    void showEvent(QShowEvent* event) override;
    // A descriptor file dropped anywhere on the window is opened as Open opens the file chosen in
    // its dialog; any other file, several files or a folder are refused with a message saying why,
    // and change nothing. Text dragged into an edit field goes there as usual.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Sees the drags over the window's controls first (the edit fields would take a file's path as
    // text), the keys that open the language menu, and the window's shortcuts that an edit field
    // would otherwise take for itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createClientArea();
    void createControls();
    // The opened file's state in the form (OpenedFileState.cpp).
    bool shopSectionEditable() const;
    void showOpenedFileState();
    void tellWhatTheFormShowsOtherwise();
    void placeOnScreen();
    void nameListsForScreenReaders();
    bool decideOnFileDrag(QDropEvent* event);
    bool opensLanguageMenu(const QKeyEvent& key) const;
    void openDescriptor(const QString& path);
    void createMenus();
    void addMnemonics();
    void bindHandlers();
    void watchFieldChanges();
    void placeInScrollAreaWhenTooLarge();
    void showLanguageOnButton2();
    void setButton2ImageIndex(int index);
    void applyTexts(const QString& language);
    QObject* namedControl(const char* name);
    void runWriter();
    void showDescriptorLines();
    bool saveForm();
    bool saveAs();
    bool saveTo(const QString& path);
    bool changesMayBeDropped();
    bool mayExit();
    bool overwritingAChangedFileConfirmed();
    void refuseDrop(const QString& reason);
    std::optional<Extra::OtherElements> otherElementsWhenSaving(const QString& path);
    Extra::OtherElements previewedOtherElements() const;

    Workspace m_workspace;
    SettingsStore& m_settings;
    Preferences m_preferences;
    DataFolder m_data;
    QPixmap& m_germanFlag;
    QPixmap& m_englishFlag;
    UserDialogs& m_dialogs;
    OnDemand<TForm2>* Form2 = nullptr;
    OnDemand<TForm3>* Form3 = nullptr;
    OnDemand<CheckWindow>* m_checkWindow = nullptr;
    OnDemand<ModsFolderWindow>* m_modsFolderWindow = nullptr;
    OnDemand<LanguagesWindow>* m_languagesWindow = nullptr;
    int m_button2ImageIndex = -1;
    // The image list's flags as icons, made once: the language menu's items and Button2 share them.
    QList<QIcon> m_flagIcons;
    bool m_placedWhenShown = false;
    // The form's controls and menu items by their object names (namedControl()).
    QHash<QString, QObject*> m_namedControls;
    // The controls showOpenedFileState() locked, so that it frees them again.
    QSet<QWidget*> m_lockedControls;
    // Set by Exit once it ends the program: the windows' closing asks nothing more.
    bool m_exiting = false;
    // The title of the interface language (or the design title), before the file and the marker.
    QString m_titleText;
    // The title follows the fields' changes once control returns to the event loop, so that a
    // reader setting thousands of items compares the form once.
    QTimer m_titleUpdate;
    QTimer m_recheck;
    // What the last full check found, and the names it knew: the check window's form rules run
    // again on their own, the rules that read files only with a full check.
    QList<DescriptorCheck::Finding> m_lastFullCheck;
    std::optional<DescriptorCheck::KnownNames> m_knownNames;
    // The findings of the current file's mod that have a fix, from the last full check.
    QList<ModCheck::Finding> m_lastFixable;
    // The folder the mods folder check read last, which its dialog offers next.
    QString m_lastModsFolder;
};
