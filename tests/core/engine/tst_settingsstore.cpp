/*
 * Exercises SettingsStore against real INI-style files in temporary folders: what ReadString makes
 * of their text, and which bytes WriteString leaves on disk. Most tests write a fixture byte for
 * byte, point a store at its path, call the store and compare either the returned string or the
 * raw file. Functions ending in _data supply rows that the test of the same name fetches by column
 * name. The last tests go beyond single calls: failing writes, files that are not regular,
 * repeated look-ups timed against a large file, and two processes writing the same file at once.
 */
#include "base/Error.h"
#include "engine/SettingsStore.h"

#include <QStringEncoder>
#include <QtTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Bytes of a literal that may hold NUL characters.
template <std::size_t N> QByteArray raw(const char (&text)[N])
{
    // N counts the literal's closing NUL, so it is taken off: raw("ab") has N = 3 and gives 2
    // bytes. The explicit length matters because QByteArray built from a bare pointer stops at the
    // first NUL.
    return QByteArray(text, N - 1);
}

// Writes to the fixed name Config.ini, so a second call with the same folder overwrites the first
// fixture. Tests use this to change a file behind a store's back.
QString writeFixture(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // The path is returned to the caller, but the file lives only as long as the QTemporaryDir,
    // which must therefore outlive the store under test.
    QString path = dir.filePath(u"Config.ini"_s);
    QFile file(path);
    // WriteOnly empties an existing file and rewrites it in place rather than putting a new file
    // there. Text mode is left off so that CR and LF reach the disk exactly as the row spells
    // them. A short write stops the whole program, since results on a damaged fixture would mean
    // nothing.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the fixture %s", qPrintable(path));
    return path;
}

// Gives the file without any decoding, so a comparison also covers line breaks, byte order marks
// and encoding.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from an empty one, and shows up in
    // the failure message of the comparison.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The mark FF FE is put in front by hand because QStringEncoder writes none unless asked to. With
// an empty text the result is the mark alone.
QByteArray utf16LE(const QString& text)
{
    return QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(text);
}

// Same as utf16LE with the bytes of each unit swapped: "[" is 5B 00 there and 00 5B here, after
// the mark FE FF.
QByteArray utf16BE(const QString& text)
{
    return QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(text);
}

// A settings file with what users' files hold besides keys: a line before the first section,
// comments, blank lines, spacing around names and values.
const QByteArray richFile = "top=before any section\r\n"
                            "; Furrowquill settings\r\n"
                            "\r\n"
                            "[Config]\r\n"
                            "  Language = Deutsch   \r\n"
                            "LastAuthor=Old\r\n"
                            "\r\n"
                            "; end of Config\r\n"
                            "\r\n"
                            "[Deutsch]\r\n"
                            "Titel  =  Neu\r\n";

// Derives an expected file from a fixture by exchanging the first occurrence of a text; the bytes
// around it stay as they are. The parameter bytes is a copy, so richFile itself is not changed.
QByteArray replaced(QByteArray bytes, const QByteArray& before, const QByteArray& after)
{
    // A text that is not found ends the program. Otherwise an edit to richFile could leave the
    // expected bytes equal to the input, and a row would then demand that a write changes nothing.
    const qsizetype at = bytes.indexOf(before);
    if (at < 0)
        qFatal("Fixture text %s not found", before.constData());
    return bytes.replace(at, before.size(), after);
}

} // namespace

// Qt Test calls the private slots in the order declared here. A slot named like a test plus _data
// is not a test itself: it runs first and fills the table, and the test then runs once per row.
// Renaming one of such a pair without the other breaks the link. The tests share no members, and
// each makes its own temporary folder, so they do not depend on one another.
class TstSettingsstore : public QObject {
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void readMissingOrUnreadableFileGivesDefault_data();
    void readMissingOrUnreadableFileGivesDefault();
    void readSeesEveryChangeOnDisk();

    void writeStringChangesOnlyItsLine_data();
    void writeStringChangesOnlyItsLine();
    void writeStringKeepsEncoding_data();
    void writeStringKeepsEncoding();
    void writeCreatesMissingFileAsUtf8();
    void successiveWritesBuildSectionsInOrder();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void writeFailure_data();
    void writeFailure();
    void specialFileIsNeitherReadNorReplaced_data();
    void specialFileIsNeitherReadNorReplaced();
    void fileIsParsedOncePerChange();
    void twoProgramsWritingLoseNoUpdate();
};

// Each row is a file, the section and key to ask for, and the expected answer. Values must be
// streamed in the order and with the exact types of the columns below, hence the explicit
// QByteArray and QString literals.
void TstSettingsstore::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Must be the same text as the default that readString passes. A row expecting it says that
    // the key was not found, which an empty string could not tell from a key with an empty value.
    const QString fallback = u"<default>"_s;

    // Names.
    QTest::newRow("plain key") << QByteArray("[Config]\r\nLanguage=English\r\n") << u"Config"_s << u"Language"_s
                               << u"English"_s;
    QTest::newRow("section and key without regard to case")
        << QByteArray("[config]\nlanguage=English\n") << u"CONFIG"_s << u"LANGUAGE"_s << u"English"_s;
    // Needs case folding beyond ASCII: Ä must match ä and Ö must match ö, both in the section and
    // in the key.
    QTest::newRow("umlaut names without regard to case")
        << QByteArray("[ÄRGER]\nÖL=1\n") << u"ärger"_s << u"öl"_s << u"1"_s;
    QTest::newRow("requested names trimmed")
        << QByteArray("[Config]\nLanguage=English\n") << u" Config "_s << u"\tLanguage "_s << u"English"_s;
    QTest::newRow("key name in the file trimmed")
        << QByteArray("[C]\n  Spaced Key \t=v\n") << u"C"_s << u"Spaced Key"_s << u"v"_s;
    QTest::newRow("header trimmed, text after its bracket ignored")
        << QByteArray("  [ Deutsch ] x\nTitel=Hallo\n") << u"Deutsch"_s << u"Titel"_s << u"Hallo"_s;
    // In "[a]b]" the name ends at the last bracket, giving "a]b"; stopping at the first would give
    // "a".
    QTest::newRow("section name runs to the last bracket")
        << QByteArray("[a]b]\nk=1\n") << u"a]b"_s << u"k"_s << u"1"_s;
    // Without a closing bracket the line is no header, so it is split at its equals sign like any
    // other: key "[open", value "yes".
    QTest::newRow("bracket line without closing bracket is a key")
        << QByteArray("[C]\n[open=yes\n") << u"C"_s << u"[open"_s << u"yes"_s;
    // Here the bracket line has no equals sign either, so it is neither header nor key, and k
    // after it still belongs to C.
    QTest::newRow("bracket line without closing bracket ends no section")
        << QByteArray("[C]\n[open\nk=1\n") << u"C"_s << u"k"_s << u"1"_s;

    // Values.
    QTest::newRow("blanks around the value dropped")
        << QByteArray("[C]\r\nk =  English \t\r\n") << u"C"_s << u"k"_s << u"English"_s;
    QTest::newRow("vertical tab and form feed are blanks")
        << QByteArray("[C]\nk=\x0bv\x0c\n") << u"C"_s << u"k"_s << u"v"_s;
    // Byte 1A stays part of the value, so the set of characters trimmed is not simply all control
    // characters.
    QTest::newRow("end-of-file character is no blank")
        << QByteArray("[C]\nk=v\x1a\n") << u"C"_s << u"k"_s << u"v\x1a"_s;
    QTest::newRow("split at the first equals sign") << QByteArray("[C]\nk=a=b\n") << u"C"_s << u"k"_s << u"a=b"_s;
    // The key exists, so the answer is its empty value and not the default. QCOMPARE treats a null
    // QString and an empty one as equal.
    QTest::newRow("empty value is no default") << QByteArray("[C]\nk=\n") << u"C"_s << u"k"_s << QString();
    QTest::newRow("semicolon inside a value kept")
        << QByteArray("[C]\nk=v ; note\n") << u"C"_s << u"k"_s << u"v ; note"_s;
    QTest::newRow("double quotes removed") << QByteArray("[C]\nk=\"a b\"\n") << u"C"_s << u"k"_s << u"a b"_s;
    QTest::newRow("single quotes removed") << QByteArray("[C]\nk='a'\n") << u"C"_s << u"k"_s << u"a"_s;
    QTest::newRow("quotes keep blanks") << QByteArray("[C]\nk=  \" x \"  \n") << u"C"_s << u"k"_s << u" x "_s;
    // The value ""string"" loses its outer quotes and keeps the inner ones, giving "string" with
    // quotes. Writing relies on this when it puts a second pair around a value already quoted.
    QTest::newRow("only one pair of quotes removed")
        << QByteArray("[C]\nk=\"\"string\"\"\n") << u"C"_s << u"k"_s << u"\"string\""_s;
    QTest::newRow("empty quotes give an empty value") << QByteArray("[C]\nk=\"\"\n") << u"C"_s << u"k"_s << QString();
    QTest::newRow("mismatched quotes kept") << QByteArray("[C]\nk=\"abc'\n") << u"C"_s << u"k"_s << u"\"abc'"_s;
    // A single character cannot be both the opening and the closing quote, so it is kept.
    QTest::newRow("lone quote kept") << QByteArray("[C]\nk=\"\n") << u"C"_s << u"k"_s << u"\""_s;
    QTest::newRow("opening quote only kept") << QByteArray("[C]\nk=\"abc\n") << u"C"_s << u"k"_s << u"\"abc"_s;
    QTest::newRow("value cut to 2047 characters")
        << QByteArray("[C]\nk=" + QByteArray(3000, 'x') + "\n") << u"C"_s << u"k"_s << QString(2047, u'x');
    // Shows the order of the two steps. Cutting first would leave the opening quote and 2046
    // letters with no closing quote, and the quote would then stay in the value. Unquoting first
    // leaves 3000 letters, cut to 2047.
    QTest::newRow("quotes removed before the value is cut")
        << QByteArray("[C]\nk=\"" + QByteArray(3000, 'y') + "\"\n") << u"C"_s << u"k"_s << QString(2047, u'y');

    // Lines that are no keys, and which key and section win.
    QTest::newRow("comment line is no key") << QByteArray("[C]\n;k=1\n") << u"C"_s << u"k"_s << fallback;
    // Asks for ";k" rather than "k", to show that the indented line is not taken as a key whose
    // name starts with a semicolon.
    QTest::newRow("indented comment line is no key") << QByteArray("[C]\n  ;k=1\n") << u"C"_s << u";k"_s << fallback;
    QTest::newRow("hash starts no comment") << QByteArray("[C]\n#k=1\n") << u"C"_s << u"#k"_s << u"1"_s;
    QTest::newRow("line without equals sign is no key") << QByteArray("[C]\nk\n") << u"C"_s << u"k"_s << fallback;
    QTest::newRow("first key of a name wins") << QByteArray("[C]\nk=1\nK=2\n") << u"C"_s << u"k"_s << u"1"_s;
    // The look-up ends with the first [C] even though it lacks k; the later [c] is the same name
    // and is not searched as a fallback.
    QTest::newRow("first section of a name hides later ones")
        << QByteArray("[C]\na=1\n[c]\nk=2\n") << u"C"_s << u"k"_s << fallback;
    QTest::newRow("key of the next section not found") << QByteArray("[A]\n[B]\nk=1\n") << u"A"_s << u"k"_s << fallback;
    QTest::newRow("key before the first section belongs to none")
        << QByteArray("k=1\n[C]\n") << u"C"_s << u"k"_s << fallback;
    QTest::newRow("missing section") << QByteArray("[A]\nk=1\n") << u"B"_s << u"k"_s << fallback;
    QTest::newRow("missing key") << QByteArray("[A]\nk=1\n") << u"A"_s << u"j"_s << fallback;

    // Line breaks.
    QTest::newRow("CR line breaks") << QByteArray("[C]\rk=1\rj=2") << u"C"_s << u"j"_s << u"2"_s;
    QTest::newRow("mixed line breaks and blank lines")
        << QByteArray("\r\n\n[C]\r\r\n   \nk=1\r\n") << u"C"_s << u"k"_s << u"1"_s;

    // Encodings.
    QTest::newRow("UTF-8") << QByteArray("[C]\nk=M\xC3\xBCller\n") << u"C"_s << u"k"_s << u"Müller"_s;
    // If the mark were left in the text, the first line would not start with a bracket and section
    // C would not be found.
    QTest::newRow("UTF-8 with mark before the first header")
        << QByteArray("\xEF\xBB\xBF[C]\nk=M\xC3\xBCller\n") << u"C"_s << u"k"_s << u"Müller"_s;
    // FC cannot occur in UTF-8, so the file is read as Windows-1252, where FC is ü and 80 is the
    // euro sign.
    QTest::newRow("Windows-1252") << QByteArray("[C]\nk=M\xFCller \x80\n") << u"C"_s << u"k"_s << u"Müller €"_s;
    // The mark alone does not settle the encoding: the FC after it is not valid UTF-8, so the text
    // is still read as Windows-1252, with the mark dropped.
    QTest::newRow("UTF-8 mark before Windows-1252 text")
        << QByteArray("\xEF\xBB\xBF[C]\nk=M\xFCller\n") << u"C"_s << u"k"_s << u"Müller"_s;
    QTest::newRow("UTF-16 LE with mark") << utf16LE(u"[C]\r\nk=Војводина 😀\r\n"_s) << u"C"_s << u"k"_s
                                         << u"Војводина 😀"_s;
    QTest::newRow("UTF-16 BE with mark") << utf16BE(u"[C]\r\nk=Војводина\r\n"_s) << u"C"_s << u"k"_s << u"Војводина"_s;
}

// Runs once per row with a new folder and a new store, so nothing remembered from one file can
// answer for the next.
void TstSettingsstore::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const SettingsStore store(writeFixture(dir, content));
    QCOMPARE(store.ReadString(section, key, u"<default>"_s), expected);
}

void TstSettingsstore::readMissingOrUnreadableFileGivesDefault_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing file") << u"Config.ini"_s;
    QTest::newRow("missing folder") << u"Missing/Config.ini"_s;
    // An empty name makes filePath return the temporary folder itself, so the store is given a
    // path that exists but is a folder.
    QTest::newRow("path is a folder") << QString();
}

void TstSettingsstore::readMissingOrUnreadableFileGivesDefault()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const SettingsStore store(dir.filePath(fileName));
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, u"Deutsch"_s), u"Deutsch"_s);
    // A second look-up with an empty default checks that the caller's default comes back, not some
    // fixed text.
    QCOMPARE(store.ReadString(u"Config"_s, u"LastAuthor"_s, QString()), QString());
}

// Keeps one store through three states of the file. English and Deutsch both have seven letters,
// so the rewritten file has the same size as before and its size cannot reveal the change.
void TstSettingsstore::readSeesEveryChangeOnDisk()
{
    QTemporaryDir dir;
    const QString path = writeFixture(dir, "[Config]\r\nLanguage=English\r\n");
    const SettingsStore store(path);
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, u"Deutsch"_s), u"English"_s);

    writeFixture(dir, "[Config]\r\nLanguage=Deutsch\r\n");
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, QString()), u"Deutsch"_s);

    QVERIFY(QFile::remove(path));
    // Once the file is gone the store must fall back to the default, not to the Deutsch it read a
    // moment ago.
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, u"<none>"_s), u"<none>"_s);
}

// The column after holds the whole expected file, not just the changed line, so any byte altered
// elsewhere fails the row.
void TstSettingsstore::writeStringChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Around the other lines of a file as users keep it.
    QTest::newRow("existing key: text after its equals sign replaced")
        << richFile << u"Config"_s << u"Language"_s << u"English"_s
        << replaced(richFile, "  Language = Deutsch   \r\n", "  Language =English\r\n");
    QTest::newRow("existing key found without regard to case")
        << richFile << u"config"_s << u"LANGUAGE"_s << u"English"_s
        << replaced(richFile, "  Language = Deutsch   \r\n", "  Language =English\r\n");
    QTest::newRow("new key after the section's last key, before blank and comment lines")
        << richFile << u"Config"_s << u"Categories"_s << u"a,b"_s
        << replaced(richFile, "LastAuthor=Old\r\n", "LastAuthor=Old\r\nCategories=a,b\r\n");
    QTest::newRow("new key in the last section")
        << richFile << u"Deutsch"_s << u"Hilfe"_s << u"x"_s << richFile + "Hilfe=x\r\n";
    QTest::newRow("new section at the end")
        << richFile << u"English"_s << u"Titel"_s << u"New"_s << richFile + "[English]\r\nTitel=New\r\n";
    // The key top exists, but above the first header, where it belongs to no section. The write
    // therefore leaves that line alone and adds a new one to Config.
    QTest::newRow("key before the first section is not the section's")
        << richFile << u"Config"_s << u"top"_s << u"x"_s
        << replaced(richFile, "LastAuthor=Old\r\n", "LastAuthor=Old\r\ntop=x\r\n");
    QTest::newRow("NUL bytes before the first section kept")
        << raw("\0\0junk\0\r\n[A]\r\nk=1\r\n") << u"A"_s << u"k"_s << u"2"_s << raw("\0\0junk\0\r\n[A]\r\nk=2\r\n");

    // Where new lines go.
    QTest::newRow("empty file") << QByteArray() << u"A"_s << u"k"_s << u"v"_s << QByteArray("[A]\r\nk=v\r\n");
    QTest::newRow("names written trimmed")
        << QByteArray() << u" A "_s << u"\tk "_s << u"v"_s << QByteArray("[A]\r\nk=v\r\n");
    QTest::newRow("section with only its header")
        << QByteArray("[A]\r\n[B]\r\n") << u"A"_s << u"k"_s << u"v"_s << QByteArray("[A]\r\nk=v\r\n[B]\r\n");
    // The new key goes below the last line of the section that is neither blank nor a comment. The
    // line "note" counts although it is no key, so k=v lands after it and before the blank line.
    QTest::newRow("line without equals sign counts as the section's")
        << QByteArray("[A]\r\nnote\r\n\r\n[B]\r\n") << u"A"_s << u"k"_s << u"v"_s
        << QByteArray("[A]\r\nnote\r\nk=v\r\n\r\n[B]\r\n");
    // Writing picks the same section as reading. Were k changed in the later [a], ReadString would
    // look in the first [A] and not find it.
    QTest::newRow("key goes to the first of two sections of a name")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\n[a]\r\nk=old\r\n") << u"A"_s << u"k"_s << u"new"_s
        << QByteArray("[A]\r\nx=1\r\nk=new\r\n[B]\r\n[a]\r\nk=old\r\n");
    QTest::newRow("only the first of two keys of a name changed")
        << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << u"A"_s << u"k"_s << u"9"_s << QByteArray("[A]\r\nk=9\r\nK=2\r\n");
    QTest::newRow("empty value") << QByteArray("[A]\r\nk=old\r\n") << u"A"_s << u"k"_s << QString()
                                 << QByteArray("[A]\r\nk=\r\n");

    // Files that do not end in a line break.
    QTest::newRow("no final break: break added before the new section")
        << QByteArray("[A]\r\nk=1") << u"B"_s << u"j"_s << u"2"_s << QByteArray("[A]\r\nk=1\r\n[B]\r\nj=2\r\n");
    QTest::newRow("no final break: new key on a line of its own")
        << QByteArray("[A]\nk=1") << u"A"_s << u"j"_s << u"2"_s << QByteArray("[A]\nk=1\nj=2\n");
    // Two breaks are needed, one to end the header line and one after the new key. The file has
    // none to copy, so CR LF is used, as for an empty file.
    QTest::newRow("no final break: header alone")
        << QByteArray("[A]") << u"A"_s << u"k"_s << u"v"_s << QByteArray("[A]\r\nk=v\r\n");
    // Replacing a value adds no final break: the file ends right after the 2, as it ended right
    // after the 1.
    QTest::newRow("no final break: existing last key")
        << QByteArray("[A]\nk=1") << u"A"_s << u"k"_s << u"2"_s << QByteArray("[A]\nk=2");

    // The file's own line break.
    QTest::newRow("LF file gets LF") << QByteArray("[A]\nk=1\n") << u"B"_s << u"j"_s << u"2"_s
                                     << QByteArray("[A]\nk=1\n[B]\nj=2\n");
    QTest::newRow("CR file gets CR") << QByteArray("[A]\rk=1\r") << u"A"_s << u"j"_s << u"2"_s
                                     << QByteArray("[A]\rk=1\rj=2\r");
    // The first break is LF and the last is CR LF; the new lines follow the first, while the
    // existing CR LF is left as it was.
    QTest::newRow("first line break of the file decides")
        << QByteArray("[A]\nk=1\r\n") << u"B"_s << u"j"_s << u"2"_s << QByteArray("[A]\nk=1\r\n[B]\nj=2\n");

    // Values that need quotes or lose their line breaks.
    QTest::newRow("leading blank quoted")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u" x"_s << QByteArray("[A]\r\nk=\" x\"\r\n");
    QTest::newRow("trailing tab quoted") << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"x\t"_s
                                         << QByteArray("[A]\r\nk=\"x\t\"\r\n");
    // Reading strips one pair of quotes, so the value's own pair survives only if another is
    // written around it.
    QTest::newRow("double-quoted value quoted again")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"\"x\""_s << QByteArray("[A]\r\nk=\"\"x\"\"\r\n");
    QTest::newRow("single-quoted value quoted")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"'x'"_s << QByteArray("[A]\r\nk=\"'x'\"\r\n");
    // A lone quote is read back unchanged, so it needs no pair around it.
    QTest::newRow("lone quote stays bare")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"\""_s << QByteArray("[A]\r\nk=\"\r\n");
    QTest::newRow("inner blank stays bare")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"a b"_s << QByteArray("[A]\r\nk=a b\r\n");
    QTest::newRow("CR LF inside becomes two blanks")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"a\r\nb"_s << QByteArray("[A]\r\nk=a  b\r\n");
    // The break must become a blank before the need for quotes is judged. Judged on "a" plus LF
    // after the swap, the value ends in a blank, which reading would trim if it stood bare.
    QTest::newRow("LF at the end becomes a quoted blank")
        << QByteArray("[A]\r\n") << u"A"_s << u"k"_s << u"a\n"_s << QByteArray("[A]\r\nk=\"a \"\r\n");
}

void TstSettingsstore::writeStringChangesOnlyItsLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    SettingsStore store(writeFixture(dir, before));
    store.WriteString(section, key, value);
    QCOMPARE(fileBytes(store.fileName()), after);
}

// The rows write key k in section A. Most files also hold a key n whose text must keep its meaning
// even where its bytes have to change.
void TstSettingsstore::writeStringKeepsEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString utf16Text = u"; Kommentar\r\n\r\n[A]\r\n  k = alt \r\nn=Војводина\r\n"_s;
    const QString utf16Written = u"; Kommentar\r\n\r\n[A]\r\n  k =Ж😀\r\nn=Војводина\r\n"_s;
    QTest::newRow("UTF-16 LE stays UTF-16 LE") << utf16LE(utf16Text) << u"Ж😀"_s << utf16LE(utf16Written);
    QTest::newRow("UTF-16 BE stays UTF-16 BE") << utf16BE(utf16Text) << u"Ж😀"_s << utf16BE(utf16Written);
    // The mark is enough to fix the encoding, although the file has no text yet from which to tell
    // it.
    QTest::newRow("UTF-16 LE mark only") << QByteArray("\xFF\xFE") << u"ä"_s << utf16LE(u"[A]\r\nk=ä\r\n"_s);
    // UTF-16 units take two bytes, so the single x at the end decodes to nothing. It must still be
    // carried over behind the rewritten text.
    QTest::newRow("UTF-16 odd last byte kept")
        << utf16LE(u"[A]\r\nk=1\r\n"_s) + 'x' << u"2"_s << utf16LE(u"[A]\r\nk=2\r\n"_s) + 'x';
    QTest::newRow("UTF-8 mark kept") << QByteArray("\xEF\xBB\xBF[A]\r\nk=1\r\n") << u"ä"_s
                                     << QByteArray("\xEF\xBB\xBF[A]\r\nk=\xC3\xA4\r\n");
    QTest::newRow("UTF-8 stays UTF-8") << QByteArray("[A]\r\nn=M\xC3\xBCller\r\nk=1\r\n") << u"é"_s
                                       << QByteArray("[A]\r\nn=M\xC3\xBCller\r\nk=\xC3\xA9\r\n");
    // Pure ASCII reads the same in UTF-8 and in Windows-1252; the row settles that a first
    // character beyond it is written as UTF-8.
    QTest::newRow("ASCII file takes UTF-8")
        << QByteArray("[A]\r\nk=1\r\n") << u"é"_s << QByteArray("[A]\r\nk=\xC3\xA9\r\n");
    QTest::newRow("Windows-1252 stays Windows-1252")
        << QByteArray("[A]\r\nn=M\xFCller\r\nk=1\r\n") << u"é€"_s << QByteArray("[A]\r\nn=M\xFCller\r\nk=\xE9\x80\r\n");
    // Windows-1252 has no Ж, and a file can have only one encoding, so the other line is converted
    // too: its ü goes from FC to C3 BC.
    QTest::newRow("Windows-1252 becomes UTF-8 for a character it lacks")
        << QByteArray("[A]\r\nn=M\xFCller\r\nk=1\r\n") << u"Ж"_s
        << QByteArray("[A]\r\nn=M\xC3\xBCller\r\nk=\xD0\x96\r\n");
    QTest::newRow("UTF-8 mark before Windows-1252 text kept byte for byte")
        << QByteArray("\xEF\xBB\xBF[A]\r\nn=\xFC\r\nk=1\r\n") << u"é"_s
        << QByteArray("\xEF\xBB\xBF[A]\r\nn=\xFC\r\nk=\xE9\r\n");
    // The F6 in k makes the file Windows-1252, so C3 A4 in n means the two characters Ã and ¤.
    // Writing Joe removes the F6, and the remaining bytes would be valid UTF-8 in which C3 A4
    // means ä. To keep n's meaning the file is converted: Ã becomes C3 83 and ¤ becomes C2 A4.
    QTest::newRow("Windows-1252 that would read back as UTF-8 becomes UTF-8")
        << QByteArray("[A]\r\nn=\xC3\xA4\r\nk=J\xF6rg\r\n") << u"Joe"_s
        << QByteArray("[A]\r\nn=\xC3\x83\xC2\xA4\r\nk=Joe\r\n");
    // With the F6 gone just ASCII is left, which both encodings read alike, so no conversion is
    // needed.
    QTest::newRow("Windows-1252 that becomes ASCII stays as it is")
        << QByteArray("[A]\r\nn=x\r\nk=J\xF6rg\r\n") << u"Joe"_s << QByteArray("[A]\r\nn=x\r\nk=Joe\r\n");
}

void TstSettingsstore::writeStringKeepsEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    SettingsStore store(writeFixture(dir, before));
    const QString otherLine = store.ReadString(u"A"_s, u"n"_s, u"<none>"_s);
    store.WriteString(u"A"_s, u"k"_s, value);
    QCOMPARE(fileBytes(store.fileName()), after);
    QCOMPARE(store.ReadString(u"A"_s, u"k"_s, QString()), value);
    // Read afresh, as at the next start, the other line means what it meant.
    QCOMPARE(SettingsStore(store.fileName()).ReadString(u"A"_s, u"n"_s, u"<none>"_s), otherLine);
}

// The folder exists but the file does not: the first write creates it, without a byte order mark
// and with CR LF breaks.
void TstSettingsstore::writeCreatesMissingFileAsUtf8()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"Config.ini"_s));
    store.WriteString(u"Config"_s, u"LastAuthor"_s, u"Jürgen"_s);
    QCOMPARE(fileBytes(store.fileName()), QByteArray("[Config]\r\nLastAuthor=J\xC3\xBCrgen\r\n"));
}

void TstSettingsstore::successiveWritesBuildSectionsInOrder()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"Config.ini"_s));
    store.WriteString(u"App1"_s, u"key1"_s, u"string1"_s);
    store.WriteString(u"App1"_s, u"key2"_s, u"string2"_s);
    store.WriteString(u"App2"_s, u"key4"_s, u"string4"_s);
    // By now App2 follows App1, so key3 must be inserted in the middle of the file, not appended.
    store.WriteString(u"App1"_s, u"key3"_s, u"string3"_s);
    store.WriteString(u"App3"_s, u"key5"_s, u"string5"_s);
    QCOMPARE(fileBytes(store.fileName()), QByteArray("[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n"
                                                     "[App2]\r\nkey4=string4\r\n"
                                                     "[App3]\r\nkey5=string5\r\n"));
}

// The two columns differ just for line breaks, which a one-line value cannot hold; the other
// values must survive writing and reading unchanged.
void TstSettingsstore::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("leading and trailing blanks") << u"  two  "_s << u"  two  "_s;
    QTest::newRow("only a blank") << u" "_s << u" "_s;
    QTest::newRow("enclosed in double quotes") << u"\"Deutsch\""_s << u"\"Deutsch\""_s;
    QTest::newRow("enclosed in single quotes") << u"'x'"_s << u"'x'"_s;
    // Written bare, these two characters would be read as an empty quoted value.
    QTest::newRow("two double quotes") << u"\"\""_s << u"\"\""_s;
    QTest::newRow("quote, blank, quote") << u"\" \""_s << u"\" \""_s;
    QTest::newRow("mismatched quotes") << u"\"x'"_s << u"\"x'"_s;
    QTest::newRow("equals signs and semicolon") << u"a=b ; c"_s << u"a=b ; c"_s;
    QTest::newRow("looks like a section") << u"[English]"_s << u"[English]"_s;
    QTest::newRow("beyond Windows-1252") << u"Ж 😀 „€“"_s << u"Ж 😀 „€“"_s;
    // Each CR and each LF becomes one blank, so CR LF gives two: "a", two blanks, "b", a blank,
    // "c" and a final blank, which quotes protect.
    QTest::newRow("line breaks become blanks") << u"a\r\nb\rc\n"_s << u"a  b c "_s;
}

void TstSettingsstore::writtenValueReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, readBack);

    QTemporaryDir dir;
    SettingsStore store(writeFixture(dir, richFile));
    // LastAuthor is already in richFile and NewKey is not, so the same value goes through both
    // ways of writing: replacing a line and inserting one.
    store.WriteString(u"Config"_s, u"LastAuthor"_s, value);
    store.WriteString(u"Config"_s, u"NewKey"_s, value);
    QCOMPARE(store.ReadString(u"Config"_s, u"LastAuthor"_s, u"<default>"_s), readBack);
    QCOMPARE(store.ReadString(u"Config"_s, u"NewKey"_s, u"<default>"_s), readBack);
    // Two keys that were not written are checked as well, since a badly written value could split
    // a line or start a new section.
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, QString()), u"Deutsch"_s);
    QCOMPARE(store.ReadString(u"Deutsch"_s, u"Titel"_s, QString()), u"Neu"_s);
}

void TstSettingsstore::writeFailure_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing folder") << u"Data/Config.ini"_s;
    QTest::newRow("path is a folder") << u"Folder"_s;
}

void TstSettingsstore::writeFailure()
{
    QFETCH(QString, fileName);

    QTemporaryDir dir;
    // Made for both rows, so that the check of the folder's contents at the end is the same
    // whichever path is used.
    QVERIFY(QDir(dir.path()).mkdir(u"Folder"_s));
    const QString path = dir.filePath(fileName);
    SettingsStore store(path);
    try {
        store.WriteString(u"Config"_s, u"Language"_s, u"English"_s);
        // Reached only if WriteString returns normally. QFAIL then ends the test, so a write that
        // fails silently is caught.
        QFAIL("WriteString did not throw");
    } catch (const Error& error) {
        QCOMPARE(error.message(), u"In %1 kann nicht geschrieben werden"_s.arg(path));
    }
    // The missing folder Data must not have been created by the attempt, and the existing Folder
    // is still there and empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"Folder"_s});
    QVERIFY(QDir(dir.filePath(u"Folder"_s)).isEmpty());
}

// Opening a pipe that has no writer blocks a plain read-only open, and /dev/zero never reaches its
// end. A store that simply opened and read the path would hang on one and fill memory on the
// other.
void TstSettingsstore::specialFileIsNeitherReadNorReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << u"pipe"_s;
    QTest::newRow("link to /dev/zero") << u"zero"_s;
}

void TstSettingsstore::specialFileIsNeitherReadNorReplaced()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Config.ini"_s);
    // Calls mkfifo directly, with the path turned into the bytes the system uses for file names.
    // The fixture helper is not used, as it would create a regular file under that name.
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(u"/dev/zero"_s, path));

    // Neither blocks nor reads without end: the look-up gives the default at once.
    SettingsStore store(path);
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, u"Deutsch"_s), u"Deutsch"_s);
    try {
        store.WriteString(u"Config"_s, u"Language"_s, u"English"_s);
        QFAIL("WriteString did not throw");
    } catch (const Error& error) {
        QCOMPARE(error.message(), u"In %1 kann nicht geschrieben werden"_s.arg(path));
    }
    const QFileInfo after(path);
    // isFile follows links, so it is false for the pipe and for the link to the device. It would
    // be true if the write had put a regular file in their place.
    QVERIFY(!after.isFile());
    // The link must still be a link and the pipe must not have become one.
    QCOMPARE(after.isSymLink(), kind == u"zero");
}

void TstSettingsstore::fileIsParsedOncePerChange()
{
    // One key, then a comment of 8 MiB: parsing the file takes long, a look-up in the parsed file
    // does not.
    QTemporaryDir dir;
    const QByteArray comment = ";" + QByteArray(8 * 1024 * 1024, 'x') + "\r\n";
    const QString path = writeFixture(dir, "[Config]\r\nLanguage=English\r\n" + comment);
    // Fixed once, so that both calls of setOld give the file exactly the same modification time.
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // ReadWrite opens the file without emptying it, which WriteOnly would do. A failed QVERIFY in
    // here marks the test as failed but returns only from the lambda.
    const auto setOld = [&] {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
    };
    setOld();
    const SettingsStore store(path);

    // This first look-up pays for the parsing and is kept out of the timed part.
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, QString()), u"English"_s);
    QElapsedTimer timer;
    timer.start();
    // Parsing anew each time would mean going through about 800 MiB. The limit of 3000 ms allows
    // 30 ms per look-up, ample for a search in text already parsed.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, QString()), u"English"_s);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(u"100 more look-ups took %1 ms"_s.arg(timer.elapsed())));

    // Changed in place, same size, its modification time put back: still seen.
    writeFixture(dir, "[Config]\r\nLanguage=Deutsch\r\n" + comment);
    setOld();
    // Size and modification time are the same as before, so a store that compared just these two
    // would still answer English.
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, QString()), u"Deutsch"_s);
}

// Every write has to read the file, change it and put it back. If two processes read the same
// state and each put back its own version, the later one would drop the other's key. Two writers
// with 150 keys each in one section give that many chances to collide.
void TstSettingsstore::twoProgramsWritingLoseNoUpdate()
{
    QTemporaryDir dir;
    const QString path = writeFixture(dir, "[Config]\r\nLanguage=Deutsch\r\n");
    constexpr int keysEach = 150;
    const QStringList writers{u"A"_s, u"B"_s};
    std::vector<pid_t> children;
    for (const QString& writer : writers) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must leave through _exit. Returning from here would run the rest of the tests
        // a second time and let the child's copy of dir delete the folder the others still use.
        if (child == 0) {
            // A store of its own in a process of its own, as a second program has.
            int status = 0;
            // An exception must not escape into the test framework running in the child, so it is
            // turned into exit status 1 for the parent to see.
            try {
                SettingsStore store(path);
                for (int i = 0; i < keysEach; ++i)
                    store.WriteString(u"Config"_s, writer + QString::number(i), QString::number(i));
            } catch (const Error&) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    // Waits for both children before anything is read, so the check sees the final file. The order
    // does not matter: a child that ended earlier keeps its status until it is asked for.
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Must come before the exit status is looked at, which has a meaning only after a normal
        // exit. A child killed by a signal fails here.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    const SettingsStore store(path);
    // Collects the names of missing or wrong keys, A0 to A149 and B0 to B149, so that one failure
    // message lists them all instead of stopping at the first. The empty default cannot equal a
    // number.
    QStringList lost;
    for (const QString& writer : writers) {
        for (int i = 0; i < keysEach; ++i) {
            if (store.ReadString(u"Config"_s, writer + QString::number(i), QString()) != QString::number(i))
                lost << writer + QString::number(i);
        }
    }
    QVERIFY2(lost.isEmpty(), qPrintable(u"lost: "_s + lost.join(u", "_s)));
    QCOMPARE(store.ReadString(u"Config"_s, u"Language"_s, QString()), u"Deutsch"_s);
    // Hidden entries are included, so a helper file left beside Config.ini by either writer would
    // fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"Config.ini"_s});
}

// Provides main with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSettingsstore)
#include "tst_settingsstore.moc"
