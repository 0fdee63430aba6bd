#pragma once

#include "app/MainWindow.h"
#include "app/Program.h"
#include "tests/support/DataFolderCopy.h"
#include "tests/support/FakeDialogs.h"

#include <QtTest>
#include <memory>

// The program as Program builds it, on its own copy of the shipped data folder, its main window
// shown, with the dialogs answered by `dialogs`.
class RunningProgram {
public:
    RunningProgram()
    {
        m_program = std::make_unique<Program>(m_copy.data(), dialogs);
        window().show();
        if (!QTest::qWaitForWindowExposed(&window()))
            qWarning("the main window was not exposed");
    }

    Program& program() { return *m_program; }
    TForm1& window() { return *m_program->Form1; }
    QString dataFolder() const { return m_copy.data().folder(); }

    FakeDialogs dialogs;

private:
    DataFolderCopy m_copy;
    std::unique_ptr<Program> m_program;
};
