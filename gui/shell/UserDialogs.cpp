#include "shell/UserDialogs.h"

#include <cstdio>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The form's filters, "description|pattern;pattern|…", as Qt's name filters
// "description (pattern pattern)". A description without patterns after it is dropped.
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            patterns << pattern.trimmed();
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns.join(u' '));
    }
    return filters;
}

} // namespace

// Qt's own words for a folder that is not there, which Qt's catalogue gives in the interface
// language.
QString UserDialogs::missingFolderMessage(const QString& folder)
{
    return QFileDialog::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
        .arg(QDir::toNativeSeparators(folder));
}

namespace {

// Takes a file only in a folder that exists: a path typed into a folder that is not there is
// refused with a message and the dialog stays open, so the user chooses again.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.first());
            if (!chosen.isDir() && !chosen.dir().exists()) {
                QMessageBox::warning(this, windowTitle(), UserDialogs::missingFolderMessage(chosen.path()));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// Qt's own dialog rather than the desktop's, so that it behaves the same on every desktop and the
// checks above apply.
void prepare(QFileDialog& dialog, const UserDialogs::FileRequest& request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters(request.filter));
    // A bare file name (nothing chosen yet) is offered in the home folder, not in whatever folder
    // the program happened to be started from.
    dialog.setDirectory(QDir::homePath());
    if (!request.initialPath.isEmpty())
        dialog.selectFile(request.initialPath);
}

QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QString DesktopDialogs::askOpenFile(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    prepare(dialog, request);
    return chosenFile(dialog);
}

QString DesktopDialogs::askSaveFile(QWidget* parent, const FileRequest& request)
{
    SaveFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // FileDialog asks before an existing file is replaced, through the dialogs the tests answer.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    prepare(dialog, request);
    return chosenFile(dialog);
}

QString DesktopDialogs::askFolder(QWidget* parent, const QString& caption, const QString& initialFolder)
{
    QFileDialog dialog(parent, caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(initialFolder.isEmpty() ? QDir::homePath() : initialFolder);
    return chosenFile(dialog);
}

bool DesktopDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

int DesktopDialogs::askChoice(QWidget* parent, const Choice& choice)
{
    QMessageBox box(QMessageBox::Question, choice.caption, choice.text, QMessageBox::NoButton, parent);
    QList<QPushButton*> buttons;
    // One role for all, so that the buttons stand in the order given on every desktop.
    for (const QString& caption : choice.buttons)
        buttons << box.addButton(caption, QMessageBox::ActionRole);
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.value(choice.defaultButton, buttons.first()));
        box.setEscapeButton(buttons.value(choice.escapeButton, buttons.first()));
    }
    box.exec();
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return chosen < 0 ? choice.escapeButton : chosen;
}

void DesktopDialogs::showInformation(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox::information(parent, caption, text);
}

void DesktopDialogs::showError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QStringLiteral("Furrowquill"), text);
}

void DesktopDialogs::openUrl(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

void UnattendedDialogs::showError(QWidget*, const QString& text)
{
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
}
