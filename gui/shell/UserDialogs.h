#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// Everything the program asks of the user or hands to the desktop goes through this one seam: file
// dialogs, message boxes, the error report and opening a web address. The program uses the real
// dialogs (DesktopDialogs); tests put in their own answers.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    struct FileRequest {
        QString filter;         // "description|pattern;pattern|…", as the form's dialogs give it
        QString initialPath;    // the file the dialog offers: the last path chosen, or the initial name
        bool mustExist = false; // open dialogs: the file must exist
    };

    // The chosen full path, or an empty text when the user cancels.
    virtual QString askOpenFile(QWidget* parent, const FileRequest& request) = 0;
    virtual QString askSaveFile(QWidget* parent, const FileRequest& request) = 0;
    // A folder that exists, chosen in a dialog titled `caption` that starts in `initialFolder` (the
    // home folder when empty); an empty text when the user cancels.
    virtual QString askFolder(QWidget* parent, const QString& caption, const QString& initialFolder) = 0;

    // A question with the question icon and the buttons Yes and No; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;

    // A question with the question icon and buttons of the given captions, in this order.
    struct Choice {
        QString caption;
        QString text;
        QStringList buttons;
        int defaultButton = 0; // the one Enter takes
        int escapeButton = 0;  // the one Escape and the close box take
    };

    // The index of the button chosen.
    virtual int askChoice(QWidget* parent, const Choice& choice) = 0;

    // A message with the information icon and one OK button; returns when the user has dismissed it.
    virtual void showInformation(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The standard error report: a message box with the error's text. The program carries on.
    virtual void showError(QWidget* parent, const QString& text) = 0;

    // Hands the address to the desktop's default browser; a failure is not reported.
    virtual void openUrl(const QUrl& address) = 0;

    // What the save dialog says when the folder of the path typed does not exist.
    static QString missingFolderMessage(const QString& folder);
};

// The dialogs of a run with nobody at the screen (the start-up check, the screenshots, the
// benchmarks): file dialogs are cancelled, questions answered No, choices given their Escape
// button, messages and addresses dropped; an error is printed on standard error.
class UnattendedDialogs : public UserDialogs {
public:
    QString askOpenFile(QWidget*, const FileRequest&) override { return {}; }
    QString askSaveFile(QWidget*, const FileRequest&) override { return {}; }
    QString askFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    int askChoice(QWidget*, const Choice& choice) override { return choice.escapeButton; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    void showError(QWidget* parent, const QString& text) override;
    void openUrl(const QUrl&) override {}
};

// The real dialogs of the desktop.
class DesktopDialogs : public UserDialogs {
public:
    QString askOpenFile(QWidget* parent, const FileRequest& request) override;
    QString askSaveFile(QWidget* parent, const FileRequest& request) override;
    QString askFolder(QWidget* parent, const QString& caption, const QString& initialFolder) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    int askChoice(QWidget* parent, const Choice& choice) override;
    void showInformation(QWidget* parent, const QString& caption, const QString& text) override;
    void showError(QWidget* parent, const QString& text) override;
    void openUrl(const QUrl& address) override;
};
