#pragma once

#include "app/MainWindow.h"
#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"
#include "tests/support/FakeDialogs.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The main window on its own copy of the shipped data folder (beside the test executable), with
// a fake for the dialogs. Change the copy before start().
class FormFixture {
public:
    FormFixture() : m_data(m_folder.path())
    {
        const QString shipped = QStringLiteral(FURROWQUILL_BIN_DIR "/Data");
        for (const QString& name : QDir(shipped).entryList(QDir::Files)) {
            if (!QFile::copy(shipped + u'/' + name, m_data.filePath(name)))
                qFatal("cannot copy %s", qPrintable(name));
        }
    }

    const DataFolder& data() const { return m_data; }
    void setSetting(const QString& section, const QString& key, const QString& value)
    {
        SettingsStore(m_data.settingsFile()).WriteString(section, key, value);
    }

    TForm1& start()
    {
        m_settings = std::make_unique<SettingsStore>(m_data.settingsFile());
        m_window = std::make_unique<TForm1>(*m_settings, m_data, germanFlag, englishFlag, dialogs);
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
    QTemporaryDir m_folder;
    DataFolder m_data;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<TForm1> m_window;
};
