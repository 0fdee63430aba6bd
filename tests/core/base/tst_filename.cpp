/*
 * Checks that file names of arbitrary bytes survive the way into a QString and back, and that such
 * a name reaches the right file on disk. A table pairs bytes with their decoded form and is tested
 * in both directions. Bytes that are not valid UTF-8 become lone low surrogates, 0xDC00 plus the
 * byte. The last test makes a file through POSIX calls, then reads and replaces it under its
 * decoded name.
 */
#include "base/AtomicFileWrite.h"
#include "base/FileName.h"
#include "base/FileRead.h"

#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TstFilename : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void fileWithSuchANameIsReadAndWritten();
};

void TstFilename::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    QTest::newRow("ASCII") << QByteArray("modDesc.xml") << u"modDesc.xml"_s;
    QTest::newRow("UTF-8") << QByteArray("M\xC3\xBCller/\xD0\x96.xml") << u"Müller/Ж.xml"_s;
    QTest::newRow("UTF-8 beyond the first plane") << QByteArray("\xF0\x9F\x92\x80.xml") << u"💀.xml"_s;
    // The literal is split because a hex escape takes every hex digit that follows: "\xBFa" would
    // be read as one escape. Other rows are split for the same reason.
    QTest::newRow("leading U+FEFF kept") << QByteArray("\xEF\xBB\xBF"
                                                       "a")
                                         << u"\uFEFFa"_s;
    // 0xDC00 + 0xFF is 0xDCFF, a low surrogate with no high one before it, which valid UTF-8 never
    // yields.
    QTest::newRow("byte 0xFF") << QByteArray("a\xFF"
                                             "b")
                               << u"a\xDCFF"
                                  "b"_s;
    QTest::newRow("Latin-1 umlaut") << QByteArray("M\xFCller")
                                    << u"M\xDCFC"
                                       "ller"_s;
    // Each byte is kept by itself, so the overlong form of a slash does not turn into a path
    // separator.
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << u"\xDCC0\xDCAF"_s;
    // These three bytes would spell U+DCFF. Decoded that way, they would give the same name as the
    // single byte 0xFF, and encode() could not tell the two apart.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xB3\xBF") << u"\xDCED\xDCB3\xDCBF"_s;
    QTest::newRow("cut sequence before ASCII") << QByteArray("\xE2\x82"
                                                             "a")
                                               << u"\xDCE2\xDC82"
                                                  "a"_s;
    QTest::newRow("cut sequence at the end") << QByteArray("a\xE2\x82") << u"a\xDCE2\xDC82"_s;
}

void TstFilename::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QCOMPARE(FileName::decode(bytes), name);
    QCOMPARE(FileName::encode(name), bytes);
}

void TstFilename::fileWithSuchANameIsReadAndWritten()
{
    // Declared before the guard that unlinks the file, so it is destroyed after it and finds its
    // folder empty.
    QTemporaryDir dir;
    // The name is put together as bytes, so 0xFF never passes through a QString before the test
    // decodes it.
    const QByteArray native = QFile::encodeName(dir.path()) + "/mod\xFF"
                                                              "Desc.xml";
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    // QTemporaryDir cannot remove it: Qt's own names lose the byte.
    const auto removeFile = qScopeGuard([&] { ::unlink(native.constData()); });
    QCOMPARE(::write(fd, "old", 3), ssize_t(3));
    ::close(fd);

    const QString path = FileName::decode(native);
    QCOMPARE(FileRead::readFile(path), QByteArray("old"));
    // An empty optional is what a successful write returns.
    QCOMPARE(AtomicFileWrite::writeFile(path, "new"), std::nullopt);
    QCOMPARE(FileRead::readFile(path), QByteArray("new"));
    // The one file, not a second one under a mangled name.
    int files = 0;
    DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(folder);
    while (const dirent* entry = ::readdir(folder))
        files += entry->d_name[0] != '.';
    ::closedir(folder);
    // The dot test above leaves out "." and "..". Had the write gone to another visible name, the
    // count would be 2.
    QCOMPARE(files, 1);
}

QTEST_GUILESS_MAIN(TstFilename)
#include "tst_filename.moc"
