/*
 * Checks that the data folder is found from where the executable lies: the program's folder ends
 * in a slash, Data lies below it, and the settings file keeps its path after a change of working
 * directory.
 */
#include "engine/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstDatafolder : public QObject {
    Q_OBJECT

private slots:
    void dataFolderIsBesideExecutable();
};

void TstDatafolder::dataFolderIsBesideExecutable()
{
    const QString expected = QFileInfo(QStringLiteral(FURROWQUILL_BIN_DIR)).canonicalFilePath() + u"/Data"_s;
    QCOMPARE(programFolder(), QFileInfo(QStringLiteral(FURROWQUILL_BIN_DIR)).canonicalFilePath() + u'/');
    QCOMPARE(DataFolder::besideExecutable().folder(), expected);

    // The working directory plays no part.
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString fromElsewhere = DataFolder::besideExecutable().settingsFile();
    // Set back before the comparison, because a failing QCOMPARE returns at once.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(fromElsewhere, expected + u"/Config.ini"_s);
}

QTEST_GUILESS_MAIN(TstDatafolder)
#include "tst_datafolder.moc"
