#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class UserDialogs;

// A window shown over the main window while the main window is disabled; however it is closed, the
// main window is enabled again. It is created once, at start, and only shown and hidden. It has a
// Close button, Button1, and Escape closes it too.
class AuxiliaryWindow : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is the window this one is shown over; errors of its handlers go to `dialogs`.
    AuxiliaryWindow(QWidget* mainWindow, UserDialogs& dialogs);

    QPushButton* Button1; // Close

    // Enables the main window, then closes this one (which only hides it).
    void Button1Click();

    // Shows the window centred on the main window, without making it modal.
    void showCentred();

protected:
    UserDialogs& dialogs() const { return m_dialogs; }

    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_mainWindow;
    UserDialogs& m_dialogs;
};

// Shows `window` centred on `mainWindow` and kept on that window's screen, without making it
// modal, and brings it to the front. With no main window it is shown where it is.
void showCentredOn(QWidget& window, const QWidget* mainWindow);
