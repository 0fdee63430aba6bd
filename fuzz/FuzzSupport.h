#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// What the fuzz targets share: the engine reads files by path, so each input is written to a file
// of this process's own before it is read, and a broken expectation ends the run as a crash does,
// so libFuzzer keeps the input that shows it.
namespace FuzzSupport {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A file name for this process in the temporary folder; `suffix` tells two files of one target
// apart.
inline QString scratchFile(const char* suffix)
{
    const QByteArray folder = qEnvironmentVariableIsSet("TMPDIR") ? qgetenv("TMPDIR") : QByteArray("/tmp");
    return QStringLiteral("%1/furrowquill-fuzz-%2-%3").arg(QString::fromLocal8Bit(folder)).arg(getpid()).arg(suffix);
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

[[noreturn]] inline void failExpectation(const char* what, const QByteArray& first, const QByteArray& second = {})
{
    std::fprintf(stderr, "expectation failed: %s\n--- first ---\n%s\n--- second ---\n%s\n", what,
                 first.left(4000).constData(), second.left(4000).constData());
    std::abort();
}

} // namespace FuzzSupport
