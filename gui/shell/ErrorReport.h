#pragma once

#include "shell/UserDialogs.h"

#include <QObject>
#include <functional>

class QWidget;

// The standard error report, the one place where an error that ends a command or an event is
// caught: every handler of the windows is bound through these functions, so an Error (or any other
// exception) that escapes it is shown in a message box with its text, and the program carries on.
namespace ErrorReport {

// Runs `handler`; an exception that escapes it is shown through `dialogs`.
void run(UserDialogs& dialogs, QWidget* window, const std::function<void()>& handler);

// Connects `signal` of `sender` to `handler`, run as run() does.
template <typename Sender, typename Signal>
QMetaObject::Connection bind(Sender* sender, Signal signal, UserDialogs& dialogs, QWidget* window,
                             std::function<void()> handler)
{
    return QObject::connect(sender, signal, window,
                            [&dialogs, window, handler = std::move(handler)] { run(dialogs, window, handler); });
}

} // namespace ErrorReport
