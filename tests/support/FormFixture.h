#pragma once

#include "app/MainWindow.h"
#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"

#include <QPixmap>
#include <QtTest>
#include <memory>

// The main window on its own copy of the shipped data folder (beside the test executable), with
// a fake for the dialogs. Change the copy before start().
class FormFixture {
public:
    const DataFolder& data() const { return m_copy.data(); }
    void setSetting(const QString& section, const QString& key, const QString& value)
    {
        SettingsStore(data().settingsFile()).WriteString(section, key, value);
    }

    TForm1& start()
    {
        m_settings = std::make_unique<SettingsStore>(data().settingsFile());
        m_window = std::make_unique<TForm1>(*m_settings, data(), germanFlag, englishFlag, dialogs);
        return *m_window;
    }

    // Started, shown and active, as the user sees it.
    TForm1& show()
    {
        start().show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("the main window did not become active");
        return *m_window;
    }

    TForm1& window() { return *m_window; }
    DescriptorFields& fields() { return m_window->workspace().fields; }

    FakeDialogs dialogs;
    QPixmap germanFlag;
    QPixmap englishFlag;

private:
    DataFolderCopy m_copy;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<TForm1> m_window;
};
