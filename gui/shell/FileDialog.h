#pragma once

#include "shell/UserDialogs.h"

#include <QString>

// One of the form's file dialogs: its filter, the name it first offers, and the path last chosen
// in it, which it offers the next time it is shown (for as long as the window lives).
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, QString filter, QString initialFileName = {});

    // Shows the dialog; true when the user chose a file, which fileName() then holds. A save dialog
    // asks before it takes a file that exists (replaceQuestion()), and comes again on No.
    bool execute(UserDialogs& dialogs, QWidget* parent);

    // The question before an existing file is replaced, Yes or No (the default, and Escape).
    static UserDialogs::Choice replaceQuestion(const QString& path);

    const QString& fileName() const { return m_fileName; }

private:
    Kind m_kind;
    QString m_filter;
    QString m_fileName;
};
