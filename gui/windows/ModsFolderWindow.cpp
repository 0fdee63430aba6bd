#include "windows/ModsFolderWindow.h"

#include "base/MessageText.h"
#include "engine/ModsFolder.h"
#include "shell/ErrorReport.h"
#include "shell/SkyStyle.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int designWidth = 860;
constexpr int designHeight = 520;
constexpr int margin = 8;
constexpr int countWidth = 80;
constexpr int severityWidth = 70;
constexpr int placeWidth = 260;

constexpr int modRole = Qt::UserRole; // the index of the row's mod in m_mods

struct WindowTexts {
    const char* title;
    const char* mod;
    const char* errors;
    const char* warnings;
    const char* info;
    const char* severity;
    const char* place;
    const char* message;
    const char* error;
    const char* warning;
    const char* infoOne;
    const char* reading; // %1 the folder, %2 mods read, %3 mods found
    const char* summary; // %1 mods, %2 the folder, %3 with errors, %4 with warnings
};

const WindowTexts germanTexts{"Furrowquill - Mods-Ordner prüfen",
                              "Mod",
                              "Fehler",
                              "Warnungen",
                              "Hinweise",
                              "Art",
                              "Datei",
                              "Befund",
                              "Fehler",
                              "Warnung",
                              "Hinweis",
                              "„%1“ wird gelesen: %2 von %3 Mods.",
                              "%1 Mods in „%2“, %3 mit Fehlern, %4 mit Warnungen. Ein Doppelklick öffnet einen Mod."};
const WindowTexts englishTexts{"Furrowquill - Check mods folder",
                               "Mod",
                               "Errors",
                               "Warnings",
                               "Info",
                               "Kind",
                               "File",
                               "Finding",
                               "Error",
                               "Warning",
                               "Info",
                               "Reading \"%1\": %2 of %3 mods.",
                               "%1 mods in \"%2\", %3 with errors, %4 with warnings. Double-click a mod to open it."};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const WindowTexts& textsFor(Language language)
{
    return language == Language::English ? englishTexts : germanTexts;
}

QString severityText(ModCheck::Severity severity, const WindowTexts& texts)
{
    switch (severity) {
    case ModCheck::Severity::Error:
        return text(texts.error);
    case ModCheck::Severity::Warning:
        return text(texts.warning);
    default:
        return text(texts.infoOne);
    }
}

int countOf(const ModCheck::ModReport& mod, ModCheck::Severity severity)
{
    return int(std::count_if(mod.findings.begin(), mod.findings.end(),
                             [severity](const ModCheck::Finding& f) { return f.severity == severity; }));
}

QTreeWidget* list(QWidget* parent, const char* name)
{
    auto* view = new QTreeWidget(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setWordWrap(false);
    view->header()->setStretchLastSection(false);
    return view;
}

} // namespace

ModsFolderWindow::ModsFolderWindow(QWidget* mainWindow, UserDialogs& dialogs) : AuxiliaryWindow(mainWindow, dialogs)
{
    setObjectName(QStringLiteral("modsFolderWindow"));
    setFont(designFont(11));
    createControls();
    showTexts();
    resize(designWidth, designHeight);
}

void ModsFolderWindow::createControls()
{
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));

    modsList = list(this, "modsList");
    modsList->setColumnCount(4);
    modsList->header()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    for (int column : {errorsColumn, warningsColumn, infoColumn})
        modsList->setColumnWidth(column, countWidth);
    connect(modsList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { ErrorReport::run(dialogs(), this, [this, row] { chooseMod(row); }); });
    connect(modsList, &QTreeWidget::currentItemChanged, this,
            [this](const QTreeWidgetItem* row) { showFindingsOf(row); });
    modsList->installEventFilter(this);

    findingsList = list(this, "findingsList");
    findingsList->setColumnCount(3);
    findingsList->header()->setSectionResizeMode(messageColumn, QHeaderView::Stretch);
    findingsList->setColumnWidth(severityColumn, severityWidth);
    findingsList->setColumnWidth(placeColumn, placeWidth);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin / 2);
    layout->addWidget(summaryLabel);
    layout->addWidget(modsList, 3);
    layout->addWidget(findingsList, 2);
    layout->addWidget(progressBar);
    layout->addWidget(Button1);
    setTabOrder(modsList, findingsList);
    setTabOrder(findingsList, Button1);
}

void ModsFolderWindow::showTexts()
{
    const WindowTexts& texts = textsFor(m_language);
    setWindowTitle(text(texts.title));
    modsList->setHeaderLabels({text(texts.mod), text(texts.errors), text(texts.warnings), text(texts.info)});
    findingsList->setHeaderLabels({text(texts.severity), text(texts.place), text(texts.message)});
}

// The reading answers the user between two mods; closing the window stops it there.
void ModsFolderWindow::checkFolder(const QString& folder, const ModCheck::Context& context, Language language)
{
    if (m_reading)
        return;
    m_reading = true;
    const auto done = qScopeGuard([this] {
        m_reading = false;
        progressBar->hide();
    });
    m_language = language;
    m_folder = folder;
    m_mods.clear();
    modsList->clear();
    findingsList->clear();
    showTexts();
    showBesideMainWindow();

    const QStringList mods = ModsFolder::findMods({folder}).mods;
    const QString reading = text(textsFor(language).reading);
    const QString shownFolder = MessageText::fileName(folder);
    progressBar->show();
    progressBar->setRange(0, int(mods.size()));
    progressBar->setValue(0);
    summaryLabel->setText(reading.arg(shownFolder).arg(0).arg(mods.size()));
    QCoreApplication::processEvents();
    m_mods = ModsFolder::checkAll(mods, context, [&](qsizetype checked) {
        progressBar->setValue(int(checked));
        summaryLabel->setText(reading.arg(shownFolder).arg(checked).arg(mods.size()));
        QCoreApplication::processEvents();
        return isVisible();
    });
    listMods();
}

void ModsFolderWindow::listMods()
{
    const WindowTexts& texts = textsFor(m_language);
    int withErrors = 0;
    int withWarnings = 0;
    for (qsizetype i = 0; i < m_mods.size(); ++i) {
        const ModCheck::ModReport& mod = m_mods.at(i);
        const int errors = countOf(mod, ModCheck::Severity::Error);
        const int warnings = countOf(mod, ModCheck::Severity::Warning);
        withErrors += errors > 0 ? 1 : 0;
        withWarnings += warnings > 0 ? 1 : 0;
        auto* row = new QTreeWidgetItem(modsList);
        row->setText(nameColumn, mod.name);
        row->setToolTip(nameColumn, mod.path);
        row->setText(errorsColumn, QString::number(errors));
        row->setText(warningsColumn, QString::number(warnings));
        row->setText(infoColumn, QString::number(countOf(mod, ModCheck::Severity::Info)));
        for (int column : {errorsColumn, warningsColumn, infoColumn})
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(nameColumn, modRole, int(i));
    }
    summaryLabel->setText(
        text(texts.summary).arg(m_mods.size()).arg(MessageText::fileName(m_folder)).arg(withErrors).arg(withWarnings));
    if (modsList->topLevelItemCount() > 0)
        modsList->setCurrentItem(modsList->topLevelItem(0));
    modsList->setFocus();
}

void ModsFolderWindow::showFindingsOf(const QTreeWidgetItem* row)
{
    findingsList->clear();
    const ModCheck::ModReport* mod = modOf(row);
    if (!mod)
        return;
    const WindowTexts& texts = textsFor(m_language);
    for (const ModCheck::Finding& finding : mod->findings) {
        auto* line = new QTreeWidgetItem(findingsList);
        line->setText(severityColumn, severityText(finding.severity, texts));
        line->setText(placeColumn,
                      finding.line > 0 ? QStringLiteral("%1:%2").arg(finding.file).arg(finding.line) : finding.file);
        line->setText(messageColumn, finding.message(m_language));
        line->setToolTip(messageColumn, finding.message(m_language));
    }
}

bool ModsFolderWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == modsList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QTreeWidgetItem* row = modsList->currentItem();
            ErrorReport::run(dialogs(), this, [this, row] { chooseMod(row); });
            return true;
        }
    }
    return AuxiliaryWindow::eventFilter(watched, event);
}

const ModCheck::ModReport* ModsFolderWindow::modOf(const QTreeWidgetItem* row) const
{
    if (!row)
        return nullptr;
    const int index = row->data(nameColumn, modRole).toInt();
    return index >= 0 && index < m_mods.size() ? &m_mods.at(index) : nullptr;
}

void ModsFolderWindow::chooseMod(QTreeWidgetItem* row)
{
    const ModCheck::ModReport* mod = modOf(row);
    if (mod && onModChosen)
        onModChosen(mod->path);
}
