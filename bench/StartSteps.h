#pragma once

// What both start-up programs do once their window is shown, so that they are timed to the same
// point: furrowquill-bench-start (the program) and furrowquill-bench-bare (its floor).

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

// Lets the window's pending events run (showing, layout, the first paint) and paints it whole.
inline void settle(QWidget& window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Ends the process without tearing the windows down, as both programs are timed to this point.
// With `idleMemory`, first waits half a second with nothing to do and prints the resident memory
// in KiB.
[[noreturn]] inline void finish(bool idleMemory)
{
    if (idleMemory) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("%ld\n", residentKiB());
    }
    std::fflush(stdout);
    _exit(0);
}
