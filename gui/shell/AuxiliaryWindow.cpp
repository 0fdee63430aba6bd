#include "shell/AuxiliaryWindow.h"

#include "shell/ErrorReport.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// `place` moved as little as needed to lie within `area`; its top left corner stays inside when it
// is the larger.
QRect keptWithin(QRect place, const QRect& area)
{
    place.moveRight(qMin(place.right(), area.right()));
    place.moveBottom(qMin(place.bottom(), area.bottom()));
    place.moveLeft(qMax(place.left(), area.left()));
    place.moveTop(qMax(place.top(), area.top()));
    return place;
}

} // namespace

AuxiliaryWindow::AuxiliaryWindow(QWidget* mainWindow, UserDialogs& dialogs)
    // No parent: a child window would be disabled together with the main window.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mainWindow(mainWindow),
      m_dialogs(dialogs)
{
    // The program ends with its main window; this one neither keeps it running nor ends it.
    setAttribute(Qt::WA_QuitOnClose, false);

    Button1 = new QPushButton(QStringLiteral("Schließen"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    ErrorReport::bind(Button1, &QPushButton::clicked, m_dialogs, this, [this] { Button1Click(); });
}

void AuxiliaryWindow::Button1Click()
{
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    close();
}

void AuxiliaryWindow::showCentred()
{
    showCentredOn(*this, m_mainWindow);
}

void AuxiliaryWindow::showBesideMainWindow()
{
    if (m_mainWindow)
        showBeside(*this, *m_mainWindow);
    else
        showCentredOn(*this, nullptr);
}

void AuxiliaryWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide is the window being minimised, not closed: the window is still open.
    if (!event->spontaneous() && m_mainWindow)
        m_mainWindow->setEnabled(true);
}

void AuxiliaryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void showCentredOn(QWidget& window, const QWidget* mainWindow)
{
    if (mainWindow) {
        // Client area on client area: the frame of a window not yet shown is not known, and both
        // windows' title bars move their centres alike.
        const QWidget* main = mainWindow->window();
        QRect place(QPoint(), window.size());
        place.moveCenter(main->geometry().center());
        if (const QScreen* screen = main->screen())
            place = keptWithin(place, screen->availableGeometry());
        window.setGeometry(place);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void showBeside(QWidget& window, const QWidget& mainWindow)
{
    const QWidget* main = mainWindow.window();
    const QRect mainFrame = main->frameGeometry();
    const QScreen* screen = main->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Client area beside the main window's frame: this window's frame is not known before it is shown.
    QRect place(QPoint(mainFrame.right() + 1, main->geometry().top()), window.size());
    if (!area.isEmpty() && !area.contains(place)) {
        const QRect left(QPoint(mainFrame.left() - window.width(), place.top()), window.size());
        place = area.contains(left) ? left : keptWithin(place, area);
    }
    window.setGeometry(place);
    window.show();
    window.raise();
    window.activateWindow();
}
