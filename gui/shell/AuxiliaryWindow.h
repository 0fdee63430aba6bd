#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class UserDialogs;

// A window shown over the main window while the main window is disabled; however it is closed, the
// main window is enabled again. It is created once, when first needed (see OnDemand), and then only
// shown and hidden. It has a Close button, Button1, and Escape closes it too.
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
    // Shows the window beside the main window, which stays enabled.
    void showBesideMainWindow();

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

// Shows `window` beside `mainWindow`, to its right or else to its left where the screen has room,
// else as near as the screen allows, and brings it to the front.
void showBeside(QWidget& window, const QWidget& mainWindow);

// A window made the first time it is asked for, then kept until its holder goes: the windows the
// main window shows now and then cost nothing at start. get(), * and -> make it when it is not there
// yet; made() only tells whether it is.
template <typename Window> class OnDemand {
public:
    explicit OnDemand(std::function<std::unique_ptr<Window>()> make) : m_make(std::move(make)) {}

    Window* get()
    {
        if (!m_window)
            m_window = m_make();
        return m_window.get();
    }
    Window& operator*() { return *get(); }
    Window* operator->() { return get(); }

    Window* made() const { return m_window.get(); }

private:
    std::function<std::unique_ptr<Window>()> m_make;
    std::unique_ptr<Window> m_window;
};
