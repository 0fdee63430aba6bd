#pragma once

// The inputs the benchmarks run on: the files furrowquill-bench-inputs wrote, found in the folder
// named by the environment variable FURROWQUILL_BENCH_INPUTS, by kind and size
// ("<kind>-<size>.xml", as "multiline-4M.xml").

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

struct BenchInput {
    QString kind;
    QString size; // as written in the file name: "100K", "1M", …
    QString path;

    // "multiline-4M": the name the benchmarks give their figures.
    QString label() const { return kind + QLatin1Char('-') + size; }
};

inline QString benchInputFolder()
{
    const char* folder = std::getenv("FURROWQUILL_BENCH_INPUTS");
    if (!folder || !*folder)
        throw std::runtime_error("FURROWQUILL_BENCH_INPUTS names no folder of inputs");
    return QString::fromLocal8Bit(folder);
}

// The inputs of the given kinds, each kind in the order of its sizes.
inline QList<BenchInput> benchInputs(const QStringList& kinds)
{
    const QDir folder(benchInputFolder());
    QList<BenchInput> inputs;
    for (const QString& kind : kinds) {
        QFileInfoList files = folder.entryInfoList({kind + QStringLiteral("-*.xml")}, QDir::Files, QDir::Size);
        std::reverse(files.begin(), files.end()); // smallest first
        for (const QFileInfo& file : files)
            inputs.append({kind, file.completeBaseName().mid(kind.size() + 1), file.absoluteFilePath()});
    }
    return inputs;
}

inline QByteArray readBenchFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return file.readAll();
}
