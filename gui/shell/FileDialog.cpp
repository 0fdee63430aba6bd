#include "shell/FileDialog.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

enum ReplaceAnswer { Replace, DoNotReplace };

} // namespace

FileDialog::FileDialog(Kind kind, QString filter, QString initialFileName)
    : m_kind(kind), m_filter(std::move(filter)), m_fileName(std::move(initialFileName))
{
}

// The name the dialog offers is the one it holds: the initial name until the user first chooses a
// file, then the file last chosen. A cancelled dialog keeps it. A save dialog that is answered No
// to the question before replacing a file comes again, offering that file, as the platform's
// dialog stays open.
bool FileDialog::execute(UserDialogs& dialogs, QWidget* parent)
{
    UserDialogs::FileRequest request;
    request.filter = m_filter;
    request.initialPath = m_fileName;
    request.mustExist = m_kind == Kind::Open;
    for (;;) {
        const QString chosen =
            m_kind == Kind::Open ? dialogs.askOpenFile(parent, request) : dialogs.askSaveFile(parent, request);
        if (chosen.isEmpty())
            return false;
        if (m_kind == Kind::Open || !QFileInfo::exists(chosen) ||
            dialogs.askChoice(parent, replaceQuestion(chosen)) == Replace) {
            m_fileName = chosen;
            return true;
        }
        request.initialPath = chosen;
    }
}

// Qt's file dialog asks this in its own words, which Qt's catalogue gives in the interface language.
UserDialogs::Choice FileDialog::replaceQuestion(const QString& path)
{
    const auto qtText = [](const char* context, const char* text) {
        return QCoreApplication::translate(context, text);
    };
    UserDialogs::Choice choice;
    choice.caption = qtText("QFileDialog", "Save As");
    choice.text =
        qtText("QFileDialog", "%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
    choice.buttons = {qtText("QPlatformTheme", "&Yes"), qtText("QPlatformTheme", "&No")};
    choice.defaultButton = DoNotReplace;
    choice.escapeButton = DoNotReplace;
    return choice;
}
