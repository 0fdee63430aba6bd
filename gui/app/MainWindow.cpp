// The main window's form: its controls at their places with their design texts, the menus, the
// start-up (FormCreate), the pickers, the two switches and the interface language. The document
// commands and the auxiliary windows' commands are in MainCommands.cpp.

#include "app/MainWindow.h"

#include "app/FieldControls.h"
#include "app/PlatformTranslation.h"
#include "base/Error.h"
#include "descriptor/FieldTable.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "lang/TextCatalogue.h"
#include "shell/ErrorReport.h"
#include "shell/IconOnRequest.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"
#include "widgets/TAdvEdit.h"
#include "windows/LanguagesWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <type_traits>

namespace {

// Open lists descriptors and mod archives together, and offers every XML file for a descriptor
// saved under another name; Save As offers each kind on its own.
const QString openDescriptorFilter =
    QStringLiteral("LS15 modDesc-File, Mod-Archiv|modDesc.xml;*.zip|LS15 modDesc-File|modDesc.xml|LS15 "
                   "Mod-Archiv|*.zip|XML-Dateien|*.xml");
const QString saveDescriptorFilter = QStringLiteral("LS15 modDesc-File|modDesc.xml|LS15 Mod-Archiv|*.zip");
const QString descriptorFileName = QStringLiteral("modDesc.xml");
const QString pictureFilter = QStringLiteral("Kompatible Bilddateien|*.png;*.dds");
const QString itemFileFilter = QStringLiteral("XML-Dateien|*.xml");

constexpr QSize clientSize(822, 504);
constexpr QSize flagSize(20, 12);

// The window font. The form is laid out for Tahoma 8 pt, 11 pixels high at 96 dots per inch; Wine's
// Tahoma, which the program adds where the desktop has none, has the same metrics. Where no Tahoma
// is to be had at all, the desktop's sans font takes its place at the pixel size below, which is
// chosen so that every caption still fits its fixed place: the usual replacements (DejaVu Sans
// first) run a good deal wider than Tahoma. Pixel sizes, because the places are in pixels.
constexpr int tahomaPixelSize = 11;
constexpr int replacementPixelSize = 9;

// The gap between a check box or radio button and its caption, as narrow as the form was designed
// with; the usual styles leave twice as much, and "Nein" or "Benötigte" would then be cut off.
const QString captionSpacing = QStringLiteral("spacing: 2px");

QFont windowFont()
{
    return designFont(isDesignTypefaceInstalled() ? tahomaPixelSize : replacementPixelSize);
}

// Under an application style sheet a control does not take its parent's font, so each is given it
// as it is made: measured and polished only in the font it is shown in.
template <typename Widget> Widget* inParentFont(Widget* widget)
{
    widget->setFont(widget->parentWidget()->font());
    return widget;
}

template <typename Widget> Widget* placed(Widget* widget, const char* name, const QRect& place)
{
    inParentFont(widget);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    return placed(new QGroupBox(caption, parent), name, place);
}

// A labelled edit bound to the field the field table names for it.
TAdvEdit* advEdit(QWidget* parent, DescriptorFields& fields, const char* name, const QString& labelCaption,
                  const QRect& place, bool centred = false)
{
    auto* edit = new TAdvEdit(FieldTable::editField(fields, name), labelCaption, place, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCentred(centred);
    return edit;
}

// Marks a label that takes the width of its text, as the form's one-line labels do.
const char* const fitsTextProperty = "fitsText";
// A centred label's place on the form, whose centre it keeps.
const char* const centredPlaceProperty = "centredPlace";

// Sizes such a label to its text. A right-aligned label keeps its right edge, so that it stays
// next to the control it names; a centred one keeps the centre of its place and grows beyond the
// place only as far as its text needs; any other keeps its left edge.
void fitToText(QLabel* label)
{
    if (label->alignment() & Qt::AlignHCenter) {
        const QRect place = label->property(centredPlaceProperty).toRect();
        const int width = std::max(place.width(), label->sizeHint().width());
        label->setGeometry(place.x() - (width - place.width()) / 2, place.y(), width, place.height());
        return;
    }
    const QRect old = label->geometry();
    QRect fitted(old.topLeft(), QSize(label->sizeHint().width(), old.height()));
    if (label->alignment() & Qt::AlignRight)
        fitted.moveRight(old.right());
    label->setGeometry(fitted);
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& place,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* result = placed(new QLabel(caption, parent), name, place);
    result->setAlignment(alignment);
    return result;
}

// A label at `left`, `top` that takes the width of its text (sized once the window font is set);
// a right-aligned one grows to the left when its text grows.
QLabel* fittingLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* result = label(parent, name, caption, QRect(left, top, 0, 13), alignment);
    result->setProperty(fitsTextProperty, true);
    return result;
}

// A label centred in `place` that widens about the same centre when its text needs more room.
QLabel* centredLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    QLabel* result = label(parent, name, caption, place, Qt::AlignCenter);
    result->setProperty(fitsTextProperty, true);
    result->setProperty(centredPlaceProperty, place);
    return result;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

QAction* separator(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu* menu(QWidget* parent, const char* name, const QString& caption)
{
    auto* result = inParentFont(new QMenu(caption, parent));
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// Gives every widget of the window that is not in the window's font yet the font itself: the parts
// Qt makes inside the controls, and the menus and pop-ups, which are windows of their own.
void useFontThroughout(QWidget* window)
{
    const QFont& font = window->font();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->font() != font)
            widget->setFont(font);
    }
}

Error cannotOpen(const QString& path, const QString& reason)
{
    return Error(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(path, reason));
}

// Loads a flag from a Windows bitmap file into `flag`.
void loadFlag(QPixmap& flag, const QString& path)
{
    // Checked before opening: opening a FIFO would block.
    const QFileInfo info(path);
    if (info.isDir())
        throw cannotOpen(path, QStringLiteral("Der Pfad ist ein Ordner, keine Datei."));
    if (info.exists() && !info.isFile())
        throw cannotOpen(path, QStringLiteral("Es ist keine gewöhnliche Datei."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpen(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotOpen(path, file.errorString());
    if (!flag.loadFromData(bytes, "BMP"))
        throw cannotOpen(path, QStringLiteral("Die Datei ist keine gültige Bitmap."));
}

// A flag as an icon that stays sharp at any scale factor: the list's picture and its enlargements
// for the usual factors, each pixel repeated rather than blended with its neighbours. The
// enlargements are made when they are asked for, not kept beside the flag.
QIcon flagIcon(const QPixmap& flag)
{
    static constexpr qreal scales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
    const auto picture = [flag](qsizetype scale) {
        return scale == 0 ? flag
                          : flag.scaled(flag.size() * scales[scale], Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const auto makeIcon = [picture] {
        QIcon icon;
        for (qsizetype scale = 0; scale < qsizetype(std::size(scales)); ++scale)
            icon.addPixmap(picture(scale));
        return icon;
    };
    if (flag.isNull())
        return makeIcon();
    QList<QSize> sizes;
    for (const qreal scale : scales)
        sizes.append(flag.size() * scale);
    return iconOnRequest(makeIcon, sizes, picture);
}

// The descriptor file a drag carries: the path of its one local file when that is a file named
// modDesc.xml or a mod archive (the name compared without regard to case, as the game's own file
// system does); else why it is refused.
struct DraggedFile {
    enum class Refusal { None, NotOneFile, NotLocal, NotAFile, OtherName };
    QString path;
    Refusal refusal = Refusal::None;
};

DraggedFile draggedDescriptor(const QMimeData& data)
{
    using Refusal = DraggedFile::Refusal;
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1)
        return {{}, Refusal::NotOneFile};
    if (!urls.first().isLocalFile())
        return {{}, Refusal::NotLocal};
    const QFileInfo file(urls.first().toLocalFile());
    if (!file.isFile())
        return {file.absoluteFilePath(), Refusal::NotAFile};
    if (file.fileName().compare(descriptorFileName, Qt::CaseInsensitive) != 0 &&
        !ModArchive::isArchivePath(file.fileName()))
        return {file.absoluteFilePath(), Refusal::OtherName};
    return {file.absoluteFilePath(), Refusal::None};
}

// Why a drop is refused, in the interface language.
QString refusalText(const DraggedFile& dragged, bool inEnglish)
{
    const QString name = QFileInfo(dragged.path).fileName();
    switch (dragged.refusal) {
    case DraggedFile::Refusal::NotOneFile:
        return inEnglish ? QStringLiteral("Drop one file at a time.")
                         : QStringLiteral("Legen Sie nur eine Datei auf einmal ab.");
    case DraggedFile::Refusal::NotLocal:
        return inEnglish ? QStringLiteral("Only a file on this computer can be opened.")
                         : QStringLiteral("Nur eine Datei auf diesem Rechner kann geöffnet werden.");
    case DraggedFile::Refusal::NotAFile:
        return (inEnglish ? QStringLiteral("\"%1\" is not a file.") : QStringLiteral("\"%1\" ist keine Datei."))
            .arg(name);
    case DraggedFile::Refusal::OtherName:
        return (inEnglish ? QStringLiteral("\"%1\" is neither a modDesc.xml nor a mod archive (.zip). Open other "
                                           "XML files with File > Open.")
                          : QStringLiteral("\"%1\" ist weder eine modDesc.xml noch ein Mod-Archiv (.zip). Andere "
                                           "XML-Dateien öffnen Sie mit Datei > Öffnen."))
            .arg(name);
    case DraggedFile::Refusal::None:
        break;
    }
    return {};
}

// The captions of one menu with a mnemonic each: the first letter or digit that no caption before
// it took (an "&" of the text itself doubled, so that it shows). A caption without a free letter
// gets none.
QStringList withMnemonics(const QStringList& captions)
{
    QString taken;
    QStringList result;
    for (const QString& caption : captions) {
        QString text = QString(caption).replace(u'&', QStringLiteral("&&"));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar letter = text.at(i).toLower();
            if (letter.isLetterOrNumber() && !taken.contains(letter)) {
                taken += letter;
                text.insert(i, u'&');
                break;
            }
        }
        result << text;
    }
    return result;
}

// A menu's or an item's caption without its mnemonic, as the text catalogue set it.
QString withoutMnemonic(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

// A flag as the image list holds it: 20 × 12 pixels.
QPixmap listImage(const QPixmap& flag)
{
    if (flag.size() == flagSize)
        return flag;
    return flag.scaled(flagSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The file-name part of a path: the text after its last separator, extension included.
QString fileNamePart(const QString& path)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

} // namespace

TForm1::TForm1(SettingsStore& settings, DataFolder dataFolder, QPixmap& germanFlag, QPixmap& englishFlag,
               UserDialogs& dialogs)
    : OpenDialog1(FileDialog::Kind::Open, openDescriptorFilter, descriptorFileName),
      SaveDialog1(FileDialog::Kind::Save, saveDescriptorFilter, descriptorFileName),
      OpenDialog2(FileDialog::Kind::Open, pictureFilter), OpenDialog3(FileDialog::Kind::Open, itemFileFilter),
      XMLDocument1(m_workspace.document), m_settings(settings), m_preferences(settings), m_data(std::move(dataFolder)),
      m_germanFlag(germanFlag), m_englishFlag(englishFlag), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Form1"));
    // Minimize and close only: the window has one fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_titleText = TextCatalogue::windowTitle(TextCatalogue::German);
    setWindowTitle(m_titleText);

    setFont(windowFont());
    createMenus();
    createClientArea();
    // The menu bar above a client area of fixed size, and the window exactly around them. Placed
    // before the controls are made: where the form has to go into a scroll area, moving controls
    // that are already there would have the style sheet style every one of them once more.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    placeOnScreen();
    createControls();
    useFontThroughout(this);
    // The labels that take the width of their text, measured in the window font.
    for (QLabel* fitting : {Label4, Label5, Label6})
        fitting->resize(fitting->sizeHint().width(), fitting->height());
    fitToText(Label3);
    bindHandlers();
    addMnemonics();

    setAcceptDrops(true);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->installEventFilter(this);
    nameListsForScreenReaders();

    ErrorReport::run(m_dialogs, this, [this] { FormCreate(); });
    DocumentCommands::markUnchanged(m_workspace);
    updateTitle();
    watchFieldChanges();
}

TForm1::~TForm1() = default;

void TForm1::setAuxiliaryWindows(OnDemand<TForm2>* about, OnDemand<TForm3>* preview)
{
    Form2 = about;
    Form3 = preview;
}

void TForm1::setCheckWindow(OnDemand<CheckWindow>* check)
{
    m_checkWindow = check;
}

void TForm1::setModsFolderWindow(OnDemand<ModsFolderWindow>* modsFolder)
{
    m_modsFolderWindow = modsFolder;
}

void TForm1::setLanguagesWindow(OnDemand<LanguagesWindow>* languages)
{
    m_languagesWindow = languages;
}

void TForm1::createMenus()
{
    QMenuBar* MainMenu1 = inParentFont(menuBar());
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    Datei1 = menu(this, "Datei1", QStringLiteral("Datei"));
    Neu1 = menuItem(Datei1, "Neu1", QStringLiteral("Neu"), QKeySequence(Qt::CTRL | Qt::Key_N));
    ffnen1 = menuItem(Datei1, "ffnen1", QStringLiteral("Öffnen..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    N1 = separator(Datei1, "N1");
    Speichern1 = menuItem(Datei1, "Speichern1", QStringLiteral("Speichern"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Speichernals1 =
        menuItem(Datei1, "Speichernals1", QStringLiteral("Speichern als..."), QKeySequence(Qt::ALT | Qt::Key_S));
    keepOtherElementsAction =
        menuItem(Datei1, "keepOtherElementsAction", TextCatalogue::keepOtherElementsCaption(TextCatalogue::German),
                 QKeySequence(Qt::CTRL | Qt::Key_E));
    keepOtherElementsAction->setCheckable(true);
    N2 = separator(Datei1, "N2");
    Beenden1 = menuItem(Datei1, "Beenden1", QStringLiteral("Beenden"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    MainMenu1->addMenu(Datei1);

    Ansicht1 = menu(this, "Ansicht1", QStringLiteral("Ansicht"));
    Vorschau1 = menuItem(Ansicht1, "Vorschau1", QStringLiteral("Vorschau..."), QKeySequence(Qt::Key_F5));
    checkAction =
        menuItem(Ansicht1, "checkAction", TextCatalogue::checkCaption(TextCatalogue::German), QKeySequence(Qt::Key_F6));
    modsFolderAction = menuItem(Ansicht1, "modsFolderAction", TextCatalogue::modsFolderCaption(TextCatalogue::German),
                                QKeySequence(Qt::SHIFT | Qt::Key_F6));
    languagesAction = menuItem(Ansicht1, "languagesAction", TextCatalogue::languagesCaption(TextCatalogue::German),
                               QKeySequence(Qt::Key_F7));
    MainMenu1->addMenu(Ansicht1);

    Hilfe1 = menu(this, "Hilfe1", QStringLiteral("Hilfe"));
    Update1 = menuItem(Hilfe1, "Update1", QStringLiteral("Update"), QKeySequence(Qt::Key_F2));
    N3 = separator(Hilfe1, "N3");
    Info1 = menuItem(Hilfe1, "Info1", QStringLiteral("Info..."), QKeySequence(Qt::Key_F1));
    MainMenu1->addMenu(Hilfe1);

    // F10 opens the first menu, as on other desktops.
    auto* openMenuBar = new QAction(this);
    openMenuBar->setObjectName(QStringLiteral("openMenuBar"));
    openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(openMenuBar);
    connect(openMenuBar, &QAction::triggered, this, [this] { menuBar()->setActiveAction(Datei1->menuAction()); });

    // The language menu: the drop-down part of Button2. Its items carry the flags (FormCreate sets
    // them) and never a check mark.
    PopupMenu1 = menu(this, "PopupMenu1", QString());
    Deutsch1 = menuItem(PopupMenu1, "Deutsch1", TextCatalogue::German);
    English1 = menuItem(PopupMenu1, "English1", TextCatalogue::English);
}

// The form's client area, still empty, as the window's central widget.
void TForm1::createClientArea()
{
    clientArea = inParentFont(new QWidget(this));
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->setFixedSize(clientSize);
    setCentralWidget(clientArea);
}

// The controls are made in the form's tab order, box by box, which gives Qt's focus chain that
// order; places are within the parent box.
void TForm1::createControls()
{
    DescriptorFields& fields = m_workspace.fields;

    GroupBox1 = groupBox(clientArea, "GroupBox1", QStringLiteral(" 1. Mod-Info "), {8, 8, 217, 145});
    AdvEdit1 = advEdit(GroupBox1, fields, "AdvEdit1", QStringLiteral("Autor:"), {56, 24, 145, 21});
    AdvEdit2 = advEdit(GroupBox1, fields, "AdvEdit2", QStringLiteral("Version:"), {56, 51, 65, 21}, true);
    Label1 = label(GroupBox1, "Label1", QString(46, u'-'), {17, 85, 184, 13});
    Label3 =
        centredLabel(GroupBox1, "Label3", QStringLiteral("Ist dieser Mod Multiplayertauglich?"), {27, 100, 165, 13});
    RadioButton1 = placed(new QRadioButton(QStringLiteral("Ja"), GroupBox1), "RadioButton1", {27, 119, 41, 17});
    RadioButton2 = placed(new QRadioButton(QStringLiteral("Nein"), GroupBox1), "RadioButton2", {151, 119, 41, 17});

    // The function list lies on the client area over the shop box; raised below, once that box exists.
    GroupBox11 = groupBox(clientArea, "GroupBox11", QStringLiteral("Funktionen"), {255, 183, 306, 98});
    ListBox1 = placed(new QListWidget(GroupBox11), "ListBox1", {16, 24, 273, 65});

    GroupBox2 = groupBox(clientArea, "GroupBox2", QStringLiteral(" 2. Modname "), {231, 8, 226, 89});
    AdvEdit3 = advEdit(GroupBox2, fields, "AdvEdit3", QStringLiteral("Deutsch:"), {64, 24, 145, 21});
    AdvEdit4 = advEdit(GroupBox2, fields, "AdvEdit4", QStringLiteral("Englisch:"), {64, 51, 145, 21});

    GroupBox3 = groupBox(clientArea, "GroupBox3", QStringLiteral(" 3. Modbeschreibung "), {463, 8, 351, 89});
    AdvEdit5 = advEdit(GroupBox3, fields, "AdvEdit5", QStringLiteral("Deutsch:"), {64, 24, 273, 21});
    AdvEdit6 = advEdit(GroupBox3, fields, "AdvEdit6", QStringLiteral("Englisch:"), {64, 51, 273, 21});

    GroupBox4 = groupBox(clientArea, "GroupBox4", QStringLiteral("4. Dateien"), {231, 103, 583, 50});
    AdvEdit7 = advEdit(GroupBox4, fields, "AdvEdit7", QStringLiteral("Icon:"), {64, 19, 145, 21});
    Button1 = placed(new QPushButton(QStringLiteral("..."), GroupBox4), "Button1", {215, 17, 41, 25});
    AdvEdit13 = advEdit(GroupBox4, fields, "AdvEdit13", QStringLiteral("XML-Datei:"), {350, 19, 162, 21});
    Button3 = placed(new QPushButton(QStringLiteral("..."), GroupBox4), "Button3", {518, 17, 41, 25});

    GroupBox5 = groupBox(clientArea, "GroupBox5", QStringLiteral(" 5. Shop-Info "), {8, 159, 806, 258});
    GroupBox11->raise();

    GroupBox8 = groupBox(GroupBox5, "GroupBox8", QStringLiteral(" Shopname "), {17, 48, 224, 74});
    AdvEdit8 = advEdit(GroupBox8, fields, "AdvEdit8", QStringLiteral("Deutsch:"), {64, 16, 145, 21});
    AdvEdit9 = advEdit(GroupBox8, fields, "AdvEdit9", QStringLiteral("Englisch:"), {64, 43, 145, 21});

    GroupBox9 = groupBox(GroupBox5, "GroupBox9", QStringLiteral("Hersteller"), {17, 128, 345, 113});
    AdvEdit14 = advEdit(GroupBox9, fields, "AdvEdit14", QStringLiteral("Hersteller:"), {80, 24, 145, 21});
    ComboBox1 = placed(new QComboBox(GroupBox9), "ComboBox1", {80, 51, 249, 21});
    Label4 =
        fittingLabel(GroupBox9, "Label4", QStringLiteral("Herstellerbild:"), 10, 54, Qt::AlignRight | Qt::AlignVCenter);
    ComboBox2 = placed(new QComboBox(GroupBox9), "ComboBox2", {80, 78, 145, 21});
    Label5 = fittingLabel(GroupBox9, "Label5", QStringLiteral("Kategorie:"), 26, 81);
    for (QComboBox* list : {ComboBox1, ComboBox2}) {
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
    }
    Label4->setBuddy(ComboBox1);
    Label5->setBuddy(ComboBox2);

    GroupBox10 = groupBox(GroupBox5, "GroupBox10", QStringLiteral("Daten"), {368, 128, 185, 113});
    AdvEdit10 = advEdit(GroupBox10, fields, "AdvEdit10", QStringLiteral("Rotation:"), {96, 24, 65, 21}, true);
    AdvEdit11 = advEdit(GroupBox10, fields, "AdvEdit11", QStringLiteral("Preis:"), {96, 51, 65, 21}, true);
    AdvEdit12 = advEdit(GroupBox10, fields, "AdvEdit12", QStringLiteral("Tägl. Kosten:"), {96, 78, 65, 21}, true);

    GroupBox12 = groupBox(GroupBox5, "GroupBox12", QStringLiteral("Specializations"), {559, 24, 233, 217});
    AdvEdit15 = advEdit(GroupBox12, fields, "AdvEdit15", QStringLiteral("Kapazität (Liter):"), {152, 19, 65, 21}, true);
    AdvEdit16 = advEdit(GroupBox12, fields, "AdvEdit16", QStringLiteral("Kombination:"), {80, 46, 137, 21});
    ListBox2 = placed(new QListWidget(GroupBox12), "ListBox2", {80, 73, 137, 82});
    Label6 =
        fittingLabel(GroupBox12, "Label6", QStringLiteral("Fruchtarten:"), 15, 72, Qt::AlignRight | Qt::AlignVCenter);
    AdvEdit17 = advEdit(GroupBox12, fields, "AdvEdit17", QStringLiteral("Leistung:"), {152, 161, 65, 21}, true);
    AdvEdit18 = advEdit(GroupBox12, fields, "AdvEdit18", QStringLiteral("Arbeitsbreite:"), {152, 188, 65, 21}, true);
    // Its caption and AdvEdit17's label read as one phrase: "Benötigte Leistung:".
    CheckBox2 = placed(new QCheckBox(QStringLiteral("Benötigte"), GroupBox12), "CheckBox2", {33, 162, 64, 17});
    for (QListWidget* list : {ListBox1, ListBox2})
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{RadioButton1, RadioButton2, CheckBox2})
        button->setStyleSheet(captionSpacing);

    CheckBox1 = placed(new QCheckBox(QStringLiteral("Shop aktivieren"), GroupBox5), "CheckBox1", {17, 25, 120, 17});
    CheckBox1->setStyleSheet(captionSpacing);

    GroupBox6 = groupBox(clientArea, "GroupBox6", QStringLiteral(" Lizenzvereinbarung "), {8, 423, 593, 73});
    Label2 = label(GroupBox6, "Label2", QString(), {17, 20, 560, 40}, Qt::AlignLeft | Qt::AlignTop);
    Label2->setWordWrap(true);

    GroupBox7 = groupBox(clientArea, "GroupBox7", QStringLiteral(" Sprache/Language "), {607, 423, 207, 73});
    // A split button showing the language and its flag; either part opens the language menu.
    Button2 = placed(new QToolButton(GroupBox7), "Button2", {40, 30, 129, 25});
    Button2->setText(TextCatalogue::German);
    Button2->setPopupMode(QToolButton::MenuButtonPopup);
    Button2->setMenu(PopupMenu1);
    Button2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button2->setIconSize(flagSize);
    connect(Button2, &QToolButton::clicked, Button2, &QToolButton::showMenu);

    FieldControls::bindAll(this, fields);
}

// The menus' captions are set by the language; their mnemonics follow each time.
void TForm1::addMnemonics()
{
    const auto apply = [](const QList<QAction*>& actions) {
        QStringList captions;
        for (const QAction* action : actions)
            captions << withoutMnemonic(action->text());
        const QStringList marked = withMnemonics(captions);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (!actions.at(i)->isSeparator())
                actions.at(i)->setText(marked.at(i));
        }
    };
    apply(menuBar()->actions());
    for (const QMenu* menu : {Datei1, Ansicht1, Hilfe1})
        apply(menu->actions());
}

// Every change of a field marks the title, and brings the check window up to date a moment
// after the last one.
void TForm1::watchFieldChanges()
{
    m_titleUpdate.setSingleShot(true);
    m_titleUpdate.setInterval(0);
    connect(&m_titleUpdate, &QTimer::timeout, this, [this] { updateTitle(); });
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(recheckDelayMs);
    ErrorReport::bind(&m_recheck, &QTimer::timeout, m_dialogs, this, [this] { recheckForm(); });
    const auto changed = [this] {
        m_titleUpdate.start();
        m_recheck.start();
    };
    DescriptorFields& fields = m_workspace.fields;
    for (const FieldTable::Field& field : FieldTable::fields()) {
        std::visit(
            [&](auto DescriptorFields::*member) {
                using FieldType = std::remove_reference_t<decltype(fields.*member)>;
                if constexpr (std::is_same_v<FieldType, EditField>)
                    connect(&(fields.*member), &EditField::changed, this, changed);
                else if constexpr (std::is_same_v<FieldType, ComboField>)
                    connect(&(fields.*member), &ComboField::textChanged, this, changed);
                else if constexpr (std::is_same_v<FieldType, ListField>)
                    connect(&(fields.*member), &ListField::selectionChanged, this, changed);
                else
                    connect(&(fields.*member), &FieldType::toggled, this, changed);
            },
            field.member);
    }
    // The languages window changes texts beside the fields.
    connect(&m_workspace.texts, &ModTexts::textChanged, this, changed);
}

void TForm1::updateTitle()
{
    m_titleUpdate.stop();
    QString title = m_titleText;
    const QString fileName = QFileInfo(m_workspace.currentFileName).fileName();
    if (!fileName.isEmpty())
        title += QStringLiteral(" - ") + fileName;
    if (DocumentCommands::isChanged(m_workspace))
        title += u'*';
    setWindowTitle(title);
}

void TForm1::bindHandlers()
{
    const auto onTriggered = [this](QAction* action, void (TForm1::*handler)()) {
        ErrorReport::bind(action, &QAction::triggered, m_dialogs, this, [this, handler] { (this->*handler)(); });
    };
    onTriggered(Neu1, &TForm1::Neu1Click);
    onTriggered(ffnen1, &TForm1::ffnen1Click);
    onTriggered(Speichern1, &TForm1::Speichern1Click);
    onTriggered(Speichernals1, &TForm1::Speichernals1Click);
    onTriggered(Beenden1, &TForm1::Beenden1Click);
    onTriggered(keepOtherElementsAction, &TForm1::keepOtherElementsClick);
    // The language button and the keeping setting show the preferences, whoever changes them.
    connect(&m_preferences, &Preferences::languageChanged, this, [this] { showLanguageOnButton2(); });
    connect(&m_preferences, &Preferences::keepOtherElementsChanged, keepOtherElementsAction, &QAction::setChecked);
    onTriggered(Vorschau1, &TForm1::Vorschau1Click);
    onTriggered(checkAction, &TForm1::showCheckClick);
    onTriggered(modsFolderAction, &TForm1::checkModsFolderClick);
    onTriggered(languagesAction, &TForm1::showLanguagesClick);
    onTriggered(Update1, &TForm1::Update1Click);
    onTriggered(Info1, &TForm1::Info1Click);
    onTriggered(Deutsch1, &TForm1::Deutsch1Click);
    onTriggered(English1, &TForm1::English1Click);

    ErrorReport::bind(Button1, &QPushButton::clicked, m_dialogs, this, [this] { Button1Click(); });
    ErrorReport::bind(Button3, &QPushButton::clicked, m_dialogs, this, [this] { Button3Click(); });
    // Every change of state, the reader's and New's included, not only the user's click.
    ErrorReport::bind(&m_workspace.fields.shopEnabled, &SwitchField::toggled, m_dialogs, this,
                      [this] { CheckBox1Click(); });
    ErrorReport::bind(&m_workspace.fields.powerIsNeeded, &SwitchField::toggled, m_dialogs, this,
                      [this] { CheckBox2Click(); });
}

void TForm1::FormCreate()
{
    loadFlag(m_germanFlag, m_data.germanFlag());
    loadFlag(m_englishFlag, m_data.englishFlag());
    ImageList1.append(listImage(m_germanFlag));
    ImageList1.append(listImage(m_englishFlag));
    for (const QPixmap& flag : ImageList1)
        m_flagIcons.append(flagIcon(flag));
    Deutsch1->setIcon(m_flagIcons.at(0));
    English1->setIcon(m_flagIcons.at(1));

    // The stored language, before any list is filled. A text other than the two languages shows
    // on the button as it stands, without a flag and without texts.
    m_preferences.load();
    showLanguageOnButton2();
    if (m_preferences.language() == Language::German)
        ApplyGermanTexts();
    else if (m_preferences.language() == Language::English)
        ApplyEnglishTexts();

    keepOtherElementsAction->setChecked(m_preferences.keepOtherElements());
    DocumentCommands::fillAtStart(m_workspace, m_settings, m_data);
}

void TForm1::Button1Click()
{
    if (OpenDialog2.execute(m_dialogs, this))
        m_workspace.fields.iconFilename.setText(fileNamePart(OpenDialog2.fileName()));
}

void TForm1::Button3Click()
{
    if (OpenDialog3.execute(m_dialogs, this))
        m_workspace.fields.xmlFilename.setText(fileNamePart(OpenDialog3.fileName()));
}

void TForm1::CheckBox1Click()
{
    // A store item that the form cannot edit stays locked.
    const bool shopInUse = m_workspace.fields.shopEnabled.isChecked() && shopSectionEditable();
    for (QGroupBox* box : {GroupBox8, GroupBox9, GroupBox10, GroupBox11, GroupBox12})
        box->setEnabled(shopInUse);
}

// The section is the language as the settings file names it, so for a language the program does
// not know it is whatever the file named.
void TForm1::CheckBox2Click()
{
    if (m_workspace.fields.powerIsNeeded.isChecked())
        CheckBox2->setText(m_settings.ReadString(m_preferences.languageName(), QStringLiteral("Needed"), QString()));
    else
        CheckBox2->setText(QString());
}

void TForm1::Deutsch1Click()
{
    m_preferences.setLanguage(Language::German);
    ApplyGermanTexts();
}

void TForm1::English1Click()
{
    m_preferences.setLanguage(Language::English);
    ApplyEnglishTexts();
}

void TForm1::ApplyGermanTexts()
{
    applyTexts(TextCatalogue::German);
}

void TForm1::ApplyEnglishTexts()
{
    applyTexts(TextCatalogue::English);
}

// Every step runs, whatever it reads: a missing key leaves only the fixed part of its text. Qt's own
// texts follow the language too; without Qt's German catalogue they stay English, which is no error.
void TForm1::applyTexts(const QString& language)
{
    PlatformTranslation::use(language);
    DocumentCommands::showTextsIn(m_workspace, m_preferences.language());
    showOpenedFileState();
    m_titleText = TextCatalogue::windowTitle(language);
    updateTitle();
    for (const TextCatalogue::Step& step : TextCatalogue::keyedSteps()) {
        const QString value = m_settings.ReadString(language, QString::fromLatin1(step.key), QString());
        const QString text = TextCatalogue::compose(step, value, language);
        QObject* control = namedControl(step.control);
        Q_ASSERT_X(control, "TForm1::applyTexts", step.control);
        if (step.property == TextCatalogue::Property::LabelCaption)
            qobject_cast<TAdvEdit*>(control)->setLabelCaption(text);
        else if (auto* box = qobject_cast<QGroupBox*>(control))
            box->setTitle(text);
        else if (auto* textLabel = qobject_cast<QLabel*>(control)) {
            textLabel->setText(text);
            if (textLabel->property(fitsTextProperty).toBool())
                fitToText(textLabel);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
        else if (auto* submenu = qobject_cast<QMenu*>(control))
            submenu->setTitle(text);
        else if (auto* item = qobject_cast<QAction*>(control))
            item->setText(text);
    }
    m_workspace.fields.power.setSuffix(TextCatalogue::powerSuffix(language));
    for (TAdvEdit* edit : findChildren<TAdvEdit*>())
        edit->setTooLongNote(TextCatalogue::tooLongToEditNote(language, edit->maxLength()));
    keepOtherElementsAction->setText(TextCatalogue::keepOtherElementsCaption(language));
    checkAction->setText(TextCatalogue::checkCaption(language));
    modsFolderAction->setText(TextCatalogue::modsFolderCaption(language));
    languagesAction->setText(TextCatalogue::languagesCaption(language));
    if (LanguagesWindow* languages = m_languagesWindow ? m_languagesWindow->made() : nullptr)
        languages->showIn(m_preferences.language());
    addMnemonics();
    nameListsForScreenReaders();
}

// The control or menu item of the form named `name`, or null. The names are gathered in one pass
// the first time one is asked for, once every control exists: applying a language and showing a
// file's state each look up dozens of them, and a search of the whole window for each took longer
// than the rest of those steps.
QObject* TForm1::namedControl(const char* name)
{
    if (m_namedControls.isEmpty()) {
        for (QObject* object : findChildren<QObject*>()) {
            if (!object->objectName().isEmpty() && !m_namedControls.contains(object->objectName()))
                m_namedControls.insert(object->objectName(), object);
        }
    }
    return m_namedControls.value(QString::fromLatin1(name));
}

// The caption is the language as the settings file names it; only the two languages have a flag.
void TForm1::showLanguageOnButton2()
{
    Button2->setText(m_preferences.languageName());
    if (m_preferences.language() == Language::German)
        setButton2ImageIndex(0);
    else if (m_preferences.language() == Language::English)
        setButton2ImageIndex(1);
}

// An index the image list does not hold (no flags loaded) shows no picture, as an image list does.
void TForm1::setButton2ImageIndex(int index)
{
    m_button2ImageIndex = index;
    const bool held = index >= 0 && index < m_flagIcons.size();
    Button2->setIcon(held ? m_flagIcons.at(index) : QIcon());
}

// The frame centred on the screen's available area. Along a side where the frame is larger than the
// area, it starts at the area's edge instead, so that the title bar and the menus stay on screen.
// The frame's margins are known once the window has its platform window (placed again when first
// shown); until then the window is placed as if it had none.
void TForm1::placeOnScreen()
{
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    placeInScrollAreaWhenTooLarge();
    const QRect area = shownOn->availableGeometry();
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize frame = size().grownBy(margins);
    const auto start = [](int areaStart, int areaLength, int length) {
        return length <= areaLength ? areaStart + (areaLength - length) / 2 : areaStart;
    };
    const QPoint frameTopLeft(start(area.left(), area.width(), frame.width()),
                              start(area.top(), area.height(), frame.height()));
    setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), size()));
}

// On a screen whose available area is smaller than the window (a high scale factor on a small
// screen), the form goes into a scroll area and the window takes the area's size, so that its
// title bar, its menus and every control stay within reach. On a screen large enough nothing
// changes: the form is the window's client area, at its designed size.
void TForm1::placeInScrollAreaWhenTooLarge()
{
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize available = screen()->availableGeometry().size().shrunkBy(margins);
    const QSize designed(clientSize.width(), clientSize.height() + menuBar()->height());
    if (designed.width() <= available.width() && designed.height() <= available.height())
        return;
    if (!qobject_cast<QScrollArea*>(centralWidget())) {
        auto* scroller = new QScrollArea(this);
        scroller->setObjectName(QStringLiteral("clientScroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        // Tab runs through the form's controls alone, as without the scroll area.
        scroller->setFocusPolicy(Qt::NoFocus);
        scroller->setWidget(takeCentralWidget());
        setCentralWidget(scroller);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    setFixedSize(designed.boundedTo(available));
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!m_placedWhenShown && !event->spontaneous()) {
        m_placedWhenShown = true;
        placeOnScreen();
    }
    QMainWindow::showEvent(event);
}

// The lists have their labels beside them rather than bound to them, as the edit fields do; the
// function list is named by its box.
void TForm1::nameListsForScreenReaders()
{
    ComboBox1->setAccessibleName(spokenLabel(Label4->text()));
    ComboBox2->setAccessibleName(spokenLabel(Label5->text()));
    ListBox2->setAccessibleName(spokenLabel(Label6->text()));
    ListBox1->setAccessibleName(spokenLabel(GroupBox11->title()));
}

// What Open leaves counts as unchanged, also the new form a file that does not open leaves.
void TForm1::openDescriptor(const QString& path)
{
    const auto settle = qScopeGuard([this] {
        DocumentCommands::markUnchanged(m_workspace);
        updateTitle();
    });
    try {
        DocumentCommands::openDescriptor(m_workspace, m_settings, m_data, path);
    } catch (const Error&) {
        // The form is a new one again, unlocked like any other.
        showOpenedFileState();
        throw;
    }
    showOpenedFileState();
    tellWhatTheFormShowsOtherwise();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!decideOnFileDrag(event))
        event->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (!decideOnFileDrag(event))
        event->ignore();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (!decideOnFileDrag(event))
        event->ignore();
}

// Takes a drag of files and returns true: a descriptor is accepted and, when dropped, opened as
// Open opens it, after the same question on a changed form; other files are refused when dropped,
// with a message saying why, and so are taken while they are dragged. Returns false, deciding
// nothing, for a drag without files.
bool TForm1::decideOnFileDrag(QDropEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    if (!mimeData || !mimeData->hasUrls())
        return false;
    const DraggedFile dragged = draggedDescriptor(*mimeData);
    if (event->type() != QEvent::Drop) {
        event->acceptProposedAction();
        return true;
    }
    if (dragged.refusal != DraggedFile::Refusal::None) {
        event->ignore();
        refuseDrop(refusalText(dragged, m_preferences.inEnglish()));
        return true;
    }
    event->acceptProposedAction();
    ErrorReport::run(m_dialogs, this, [this, path = dragged.path] {
        if (changesMayBeDropped())
            openDescriptor(path);
    });
    return true;
}

void TForm1::refuseDrop(const QString& reason)
{
    m_dialogs.showInformation(this, QStringLiteral("Furrowquill"), reason);
}

// The language button opens its menu from the keyboard by Enter or Alt+Down as well as by Space,
// which clicks it.
bool TForm1::opensLanguageMenu(const QKeyEvent& key) const
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return modifiers == Qt::NoModifier;
    return key.key() == Qt::Key_Down && modifiers == Qt::AltModifier;
}

namespace {

// A key that is one of the window's shortcuts, such as Ctrl+E, which an edit field would take as
// its own binding (the end of the line).
bool isWindowShortcut(const QWidget& window, const QKeyEvent& key)
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
            return true;
    }
    return false;
}

} // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Left unaccepted, the key goes to the window's shortcut rather than to the control.
        if (isWindowShortcut(*this, *static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return decideOnFileDrag(static_cast<QDropEvent*>(event));
    case QEvent::KeyPress:
        if (watched == Button2 && opensLanguageMenu(*static_cast<QKeyEvent*>(event))) {
            Button2->showMenu();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Quitting closes the windows too: after Exit nothing is asked again.
    bool mayClose = m_exiting;
    if (!mayClose)
        ErrorReport::run(m_dialogs, this, [this, &mayClose] { mayClose = changesMayBeDropped(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    // The about and preview windows are only hidden, never closed; a visible one must not keep the
    // program running once the main window is gone.
    QCoreApplication::quit();
}
