/*
 * Writes raw bytes to a file in a temporary folder, hands its path to readBrandList and compares
 * the entries that come back with the expected ones. The rows hold bytes, not text, so that line
 * breaks and encodings reach the reader exactly as given. A second pair of slots feeds it paths
 * that cannot be opened and checks the Error it throws. Qt Test runs the slot ending in _data
 * first and then the slot of the same name once for each row.
 */
#include "base/Error.h"
#include "engine/BrandList.h"

#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The file is closed when `file` goes out of scope, so the bytes are written out before the caller
// reads the path. The path is good only while the caller's `dir` lives.
QString writeFixture(const QTemporaryDir& dir, const QByteArray& bytes)
{
    QString path = dir.filePath(u"Brands.txt"_s);
    QFile file(path);
    // Opened without QIODevice::Text, which on Windows would turn each LF into CR LF and spoil the
    // rows about breaks.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the fixture %s", qPrintable(path));
    return path;
}

// The encoder writes no byte order mark by default, so the mark is put in front by hand.
QByteArray utf16(const QByteArray& mark, QStringConverter::Encoding encoding, const QString& text)
{
    return mark + QStringEncoder(encoding).encode(text);
}

} // namespace

class TstBrandlist : public QObject {
    Q_OBJECT

private slots:
    void readBrandList_data();
    void readBrandList();
    void unreadableFile_data();
    void unreadableFile();
};

void TstBrandlist::readBrandList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("brands");

    // Lines and their breaks.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("one line without break") << QByteArray("Fendt") << QStringList{u"Fendt"_s};
    QTest::newRow("break after the last line adds nothing") << QByteArray("Fendt\r\n") << QStringList{u"Fendt"_s};
    QTest::newRow("CR LF") << QByteArray("Fendt\r\nClaas\r\n") << QStringList{u"Fendt"_s, u"Claas"_s};
    QTest::newRow("LF") << QByteArray("Fendt\nClaas") << QStringList{u"Fendt"_s, u"Claas"_s};
    QTest::newRow("CR") << QByteArray("Fendt\rClaas\r") << QStringList{u"Fendt"_s, u"Claas"_s};
    QTest::newRow("mixed breaks") << QByteArray("A\r\nB\nC\rD") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    // Only CR followed by LF counts as one break: here LF ends "A" and CR ends an empty line.
    QTest::newRow("LF CR is two breaks") << QByteArray("A\n\rB") << QStringList{u"A"_s, QString(), u"B"_s};
    // Four breaks end four entries, and nothing follows the last one.
    QTest::newRow("empty lines are empty entries")
        << QByteArray("A\r\n\r\nB\r\n\r\n") << QStringList{u"A"_s, QString(), u"B"_s, QString()};
    QTest::newRow("only a break is one empty entry") << QByteArray("\n") << QStringList{QString()};
    QTest::newRow("blanks kept") << QByteArray("  John Deere \t\r\n ") << QStringList{u"  John Deere \t"_s, u" "_s};
    QTest::newRow("order kept, not sorted")
        << QByteArray("Valtra\nAGCO\nclaas\nClaas\n") << QStringList{u"Valtra"_s, u"AGCO"_s, u"claas"_s, u"Claas"_s};

    // Encodings.
    QTest::newRow("UTF-8 without mark") << QByteArray("P\xC3\xB6ttinger\nLemken\n")
                                        << QStringList{u"Pöttinger"_s, u"Lemken"_s};
    QTest::newRow("UTF-8 mark not part of the first brand")
        << QByteArray("\xEF\xBB\xBFP\xC3\xB6ttinger\n") << QStringList{u"Pöttinger"_s};
    // The byte F6 followed by "t" is not valid UTF-8, so the reader must fall back to
    // Windows-1252, where 80 is the euro sign.
    QTest::newRow("Windows-1252 without mark")
        << QByteArray("P\xF6ttinger\r\nKr\xF6ger \x80\r\n") << QStringList{u"Pöttinger"_s, u"Kröger €"_s};
    QTest::newRow("UTF-16 LE mark") << utf16("\xFF\xFE", QStringConverter::Utf16LE, u"Беларус\r\nPöttinger\r\n"_s)
                                    << QStringList{u"Беларус"_s, u"Pöttinger"_s};
    QTest::newRow("UTF-16 BE mark") << utf16("\xFE\xFF", QStringConverter::Utf16BE, u"Беларус\nPöttinger"_s)
                                    << QStringList{u"Беларус"_s, u"Pöttinger"_s};
}

void TstBrandlist::readBrandList()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, brands);

    QTemporaryDir dir;
    // The leading :: is needed because the slot of the same name hides the free function.
    QCOMPARE(::readBrandList(writeFixture(dir, content)), brands);
}

void TstBrandlist::unreadableFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");

    // An empty reason accepts whatever non-blank text follows the fixed start.
    QTest::newRow("missing file") << u"Brands.txt"_s << QString();
    QTest::newRow("missing folder") << u"Data/Brands.txt"_s << QString();
    QTest::newRow("path is a folder") << u"Folder"_s << u"Der Pfad ist ein Ordner, keine Datei."_s;
}

void TstBrandlist::unreadableFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"Folder"_s));
    const QString path = dir.filePath(fileName);
    try {
        ::readBrandList(path);
        QFAIL("readBrandList did not throw");
    } catch (const Error& error) {
        const QString start = u"Datei %1 kann nicht geöffnet werden. "_s.arg(path);
        // Must hold before the next step, which cuts off the start by its length alone.
        QVERIFY2(error.message().startsWith(start), qPrintable(error.message()));
        const QString given = error.message().mid(start.size());
        QVERIFY2(!given.trimmed().isEmpty(), "the message gives no reason");
        if (!reason.isEmpty())
            QCOMPARE(given, reason);
    }
}

QTEST_GUILESS_MAIN(TstBrandlist)
#include "tst_brandlist.moc"
