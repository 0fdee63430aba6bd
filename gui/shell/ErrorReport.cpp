#include "shell/ErrorReport.h"

#include "base/Error.h"

#include <exception>

namespace ErrorReport {

void run(UserDialogs& dialogs, QWidget* window, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Error& error) {
        dialogs.showError(window, error.message());
    } catch (const std::exception& error) {
        dialogs.showError(window, QString::fromUtf8(error.what()));
    } catch (...) {
        // Whatever else is thrown carries no text we could show; the report still tells the user
        // that the command ended.
        dialogs.showError(window, QString());
    }
}

} // namespace ErrorReport
