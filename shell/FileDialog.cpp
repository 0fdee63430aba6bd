#include "shell/FileDialog.h"

FileDialog::FileDialog(Kind kind, QString filter, QString initialFileName)
    : m_kind(kind), m_filter(std::move(filter)), m_fileName(std::move(initialFileName))
{
}

// The name the dialog offers is the one it holds: the initial name until the user first chooses a
// file, then the file last chosen. A cancelled dialog keeps it.
bool FileDialog::Execute(UserDialogs& dialogs, QWidget* parent)
{
    UserDialogs::FileRequest request;
    request.filter = m_filter;
    request.initialPath = m_fileName;
    request.mustExist = m_kind == Kind::Open;
    const QString chosen =
        m_kind == Kind::Open ? dialogs.askOpenFile(parent, request) : dialogs.askSaveFile(parent, request);
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen;
    return true;
}
