#pragma once

#include <QString>
#include <utility>

// Where a descriptor lives: a descriptor file, or the descriptor entry (modDesc.xml) of a mod
// archive. It is decided once, from the path the user gave (an archive's name ends in ".zip", in any
// case), where a command takes the path, and handed down to what reads and writes it.
class DescriptorLocation {
public:
    enum class Kind { File, ArchiveEntry };

    static DescriptorLocation of(const QString& path);

    const QString& path() const { return m_path; }
    Kind kind() const { return m_kind; }
    bool isArchiveEntry() const { return m_kind == Kind::ArchiveEntry; }

private:
    DescriptorLocation(QString path, Kind kind) : m_path(std::move(path)), m_kind(kind) {}

    QString m_path;
    Kind m_kind;
};
