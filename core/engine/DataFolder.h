#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// The data folder "Data" beside the running executable, and the files the program keeps there.
// The working directory plays no part.
class DataFolder {
public:
    // The folder Data beside the running executable (links resolved). Needs a QCoreApplication.
    static DataFolder besideExecutable();

    explicit DataFolder(QString folder);

    const QString& folder() const { return m_folder; }
    QString settingsFile() const { return filePath("Config.ini"); }
    QString brandList() const { return filePath("Brands.txt"); }
    QString germanFlag() const { return filePath("GER.bmp"); }
    QString englishFlag() const { return filePath("ENG.bmp"); }
    QString templateDescriptor() const { return filePath("modDesc.xml"); }

    QString filePath(const QString& fileName) const;

    // The template descriptor's bytes, read on the first call and kept for the later ones (and for
    // the copies of this data folder) while the file's size, times and file number stay the same,
    // as New loads the template each time it runs. Throws the Error of FileRead::readFile() while
    // the file cannot be read; nothing is kept then.
    QByteArray templateBytes() const;

private:
    struct Kept;

    QString m_folder;
    std::shared_ptr<Kept> m_kept;
};

// The folder of the running executable, links resolved, ending in a path separator.
QString programFolder();
