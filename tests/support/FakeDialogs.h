#pragma once

#include "shell/UserDialogs.h"

#include <QList>
#include <QStringList>

// Stands in for the user: answers the file and folder dialogs from a queue (an empty answer, or an
// empty queue, cancels), the yes-or-no question with `answerYes` and the questions with buttons from
// `choiceAnswers` (an empty queue presses Escape), and records everything the program asks and
// shows, in order.
class FakeDialogs : public UserDialogs {
public:
    // One dialog, message or address, as the program gave it.
    struct Shown {
        QString kind;        // "open", "save", "folder", "question", "choice", "information", "error" or "url"
        QString caption;     // a file dialog: its filter; a folder dialog: its title
        QString text;        // a file or folder dialog: the path it offers; "url": the address
        FileRequest request; // a file dialog: the request whole
    };

    QStringList fileAnswers;
    bool answerYes = false;
    QList<int> choiceAnswers;
    QList<Choice> choicesAsked; // each "choice" whole, buttons included
    QList<Shown> shown;

    QString askOpenFile(QWidget*, const FileRequest& request) override { return answerFile("open", request); }
    QString askSaveFile(QWidget*, const FileRequest& request) override { return answerFile("save", request); }
    QString askFolder(QWidget*, const QString& caption, const QString& initialFolder) override
    {
        shown.append({"folder", caption, initialFolder, {}});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override
    {
        shown.append({"question", caption, text, {}});
        return answerYes;
    }
    int askChoice(QWidget*, const Choice& choice) override
    {
        shown.append({"choice", choice.caption, choice.text, {}});
        choicesAsked.append(choice);
        return choiceAnswers.isEmpty() ? choice.escapeButton : choiceAnswers.takeFirst();
    }
    void showInformation(QWidget*, const QString& caption, const QString& text) override
    {
        shown.append({"information", caption, text, {}});
    }
    void showError(QWidget*, const QString& text) override { shown.append({"error", {}, text, {}}); }
    void openUrl(const QUrl& address) override { shown.append({"url", {}, address.toString(), {}}); }

    // The kinds of everything shown, in order.
    QStringList kinds() const
    {
        QStringList result;
        for (const Shown& entry : shown)
            result << entry.kind;
        return result;
    }

    // The texts of everything of one kind, in order.
    QStringList errors() const { return textsOf("error"); }
    QStringList informations() const { return textsOf("information"); }
    QStringList questions() const { return textsOf("question"); }
    QStringList urls() const { return textsOf("url"); }

    // The open and save dialogs, in order.
    QList<Shown> fileRequests() const
    {
        QList<Shown> result;
        for (const Shown& entry : shown) {
            if (entry.kind == "open" || entry.kind == "save")
                result << entry;
        }
        return result;
    }

private:
    QString answerFile(const QString& kind, const FileRequest& request)
    {
        shown.append({kind, request.filter, request.initialPath, request});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    QStringList textsOf(const QString& kind) const
    {
        QStringList result;
        for (const Shown& entry : shown) {
            if (entry.kind == kind)
                result << entry.text;
        }
        return result;
    }
};
