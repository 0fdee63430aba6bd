#pragma once

#include <QString>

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

private:
    QString m_folder;
};

// The folder of the running executable, links resolved, ending in a path separator.
QString programFolder();
