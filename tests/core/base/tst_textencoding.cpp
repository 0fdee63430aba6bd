/*
 * Checks how TextEncoding recognises, decodes and encodes the text of data files. The tables cover
 * recognition by byte order mark or content, strict UTF-8 validation, the Windows-1252 mapping,
 * UTF-16 with broken surrogates, and the question mark that replaces what an encoding cannot hold.
 * Most tests look at one function. The last one encodes a text and lets decodeDataFile find the
 * encoding, the mark and the text again, which ties the two directions together.
 */
#include "base/TextEncoding.h"

#include <QtTest>

using TextEncoding::Encoding;
using namespace Qt::StringLiterals;

// Lets the enum be used as a column type in the tables below. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(TextEncoding::Encoding)

namespace {

// Makes a byte array with an explicit size. Built from a bare literal, a QByteArray ends at the
// first NUL, and UTF-16 has one in every ASCII letter. The size leaves out the literal's own
// closing NUL.
QByteArray bytes(const char* data, qsizetype size)
{
    return QByteArray(data, size);
}

} // namespace

class TstTextencoding : public QObject {
    Q_OBJECT

private slots:
    void decodeDataFile_data();
    void decodeDataFile();
    void firstInvalidUtf8_data();
    void firstInvalidUtf8();
    void windows1252EveryByteSurvivesRoundTrip();
    void windows1252Characters_data();
    void windows1252Characters();
    void encodeReplacesWhatCannotBeHeld_data();
    void encodeReplacesWhatCannotBeHeld();
    void canEncode_data();
    void canEncode();
    void encodeWithByteOrderMark_data();
    void encodeWithByteOrderMark();
    void decodeUtf16_data();
    void decodeUtf16();
    void encodedTextDecodesAgain_data();
    void encodedTextDecodesAgain();
};

// The rows show how the encoding is chosen: a byte order mark decides first, then valid UTF-8 is
// taken as such, and everything else is read as Windows-1252.
void TstTextencoding::decodeDataFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("mark");

    // No bytes means no invalid byte, so the UTF-8 check passes.
    QTest::newRow("empty file is UTF-8") << QByteArray() << QString() << Encoding::Utf8 << false;
    QTest::newRow("ASCII is UTF-8") << QByteArray("Claas") << u"Claas"_s << Encoding::Utf8 << false;
    // Split after \xBC because the d and e that follow are hex digits and would be drawn into the
    // escape.
    QTest::newRow("valid UTF-8 without mark") << QByteArray("D\xC3\xBC"
                                                            "del \xE2\x82\xAC")
                                              << u"Düdel €"_s << Encoding::Utf8 << false;
    QTest::newRow("UTF-8 mark removed") << QByteArray("\xEF\xBB\xBF"
                                                      "Fendt")
                                        << u"Fendt"_s << Encoding::Utf8 << true;
    QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << QString() << Encoding::Utf8 << true;
    // Six bytes: two for the mark and two for each letter, low byte first. The mark does not
    // appear in the text and is reported through the flag.
    QTest::newRow("UTF-16 LE mark") << bytes("\xFF\xFE"
                                             "D\0\xFC\0",
                                             6)
                                    << u"Dü"_s << Encoding::Utf16LE << true;
    QTest::newRow("UTF-16 BE mark") << bytes("\xFE\xFF"
                                             "\0D\0\xFC",
                                             6)
                                    << u"Dü"_s << Encoding::Utf16BE << true;
    // No text is left once the mark is gone, but the encoding is still reported, so a file can be
    // written back in the form it had.
    QTest::newRow("UTF-16 LE mark only") << QByteArray("\xFF\xFE") << QString() << Encoding::Utf16LE << true;
    // 0xFC can never occur in UTF-8, so the file falls to Windows-1252, where 0x80 is the euro
    // sign.
    QTest::newRow("Windows-1252 umlaut and euro")
        << QByteArray("M\xFCller \x80") << u"Müller €"_s << Encoding::Windows1252 << false;
    QTest::newRow("overlong UTF-8 read as Windows-1252")
        << QByteArray("\xC0\xAF") << u"À¯"_s << Encoding::Windows1252 << false;
    // The first two bytes alone would be a valid ü. The single 0xFC later on rules out UTF-8 for
    // the whole file, so they are read as two separate characters.
    QTest::newRow("one bad byte makes the whole file Windows-1252")
        << QByteArray("\xC3\xBC \xFC") << u"Ã¼ ü"_s << Encoding::Windows1252 << false;
}

void TstTextencoding::decodeDataFile()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(bool, mark);

    const TextEncoding::DecodedText decoded = TextEncoding::decodeDataFile(input);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.hasByteOrderMark, mark);
}

// The offset is -1 for valid input. Otherwise it is where the faulty sequence begins, not the byte
// at which it breaks off.
void TstTextencoding::firstInvalidUtf8_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qsizetype>("offset");

    QTest::newRow("empty") << QByteArray() << qsizetype(-1);
    QTest::newRow("ASCII") << QByteArray("abc") << qsizetype(-1);
    QTest::newRow("two, three and four bytes") << QByteArray("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80") << qsizetype(-1);
    // This row and those after it stand at the edges of the valid ranges, each the last or first
    // value before a forbidden one.
    QTest::newRow("smallest two-byte form U+0080") << QByteArray("\xC2\x80") << qsizetype(-1);
    QTest::newRow("smallest three-byte form U+0800") << QByteArray("\xE0\xA0\x80") << qsizetype(-1);
    QTest::newRow("last before surrogates U+D7FF") << QByteArray("\xED\x9F\xBF") << qsizetype(-1);
    QTest::newRow("first after surrogates U+E000") << QByteArray("\xEE\x80\x80") << qsizetype(-1);
    QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << qsizetype(-1);
    QTest::newRow("largest U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << qsizetype(-1);

    // The letters a and b fill offsets 0 and 1, so the bad lead byte is at 2.
    QTest::newRow("overlong two bytes C0") << QByteArray("ab\xC0\x80") << qsizetype(2);
    QTest::newRow("overlong two bytes C1") << QByteArray("\xC1\xBF") << qsizetype(0);
    // These bytes would give U+07FF, which fits in two bytes. After 0xE0 the second byte must be
    // at least 0xA0.
    QTest::newRow("overlong three bytes") << QByteArray("a\xE0\x9F\xBF") << qsizetype(1);
    // Would give U+FFFF, which fits in three bytes.
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << qsizetype(0);
    // 0xED 0xA0 0x80 would be U+D800. Surrogates belong to UTF-16 and are not allowed in UTF-8, so
    // 0xED may be followed by at most 0x9F.
    QTest::newRow("high surrogate U+D800") << QByteArray("x\xED\xA0\x80") << qsizetype(1);
    QTest::newRow("low surrogate U+DFFF") << QByteArray("\xED\xBF\xBF") << qsizetype(0);
    // Would give U+110000, one past the largest code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << qsizetype(0);
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << qsizetype(0);
    QTest::newRow("byte FF") << QByteArray("ok\xFF") << qsizetype(2);
    // The first two bytes form a complete ä, and the 0x80 at offset 2 has no lead byte.
    QTest::newRow("stray continuation byte") << QByteArray("\xC3\xA4\x80") << qsizetype(2);
    QTest::newRow("sequence cut by end of text") << QByteArray("ab\xE2\x82") << qsizetype(2);
    // The letter at offset 2 shows that the sequence is cut, but the offset reported is 0, that of
    // its lead byte.
    QTest::newRow("sequence cut by ASCII") << QByteArray("\xE2\x82"
                                                         "A")
                                           << qsizetype(0);
    QTest::newRow("four-byte sequence cut after three") << QByteArray("\xF0\x9F\x98"
                                                                      "a")
                                                        << qsizetype(0);
    QTest::newRow("Windows-1252 umlaut") << QByteArray("M\xFCller") << qsizetype(1);
    // ASCII is passed over sixteen bytes at a time: a fault is found wherever it falls.
    for (int ascii = 0; ascii <= 40; ++ascii) {
        // Up to 40 letters move the fault through two whole blocks of sixteen and into a third.
        // The twenty letters behind it keep it away from the end of the text.
        QTest::addRow("invalid byte after %d ASCII bytes", ascii)
            << QByteArray(ascii, 'a') + "\xFF" + QByteArray(20, 'b') << qsizetype(ascii);
        // The umlaut interrupts the ASCII run, so the second run starts at a different offset in
        // each row. With 3 letters, the umlaut takes offsets 3 and 4, three more letters 5 to 7,
        // and the stray byte is at 8, which is 2 * 3 + 2.
        QTest::addRow("invalid byte after %d ASCII bytes and an umlaut", ascii)
            << QByteArray(ascii, 'a') + "\xC3\xA4" + QByteArray(ascii, 'b') + "\x80" << qsizetype(2 * ascii + 2);
    }
}

void TstTextencoding::firstInvalidUtf8()
{
    QFETCH(QByteArray, input);
    QFETCH(qsizetype, offset);
    QCOMPARE(TextEncoding::firstInvalidUtf8(input), offset);
}

// Windows-1252 is the fallback for files that are not UTF-8, so no byte may be lost, even one
// without a defined character. Otherwise saving a file would change parts that nobody touched.
void TstTextencoding::windows1252EveryByteSurvivesRoundTrip()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = TextEncoding::decodeWindows1252(all);
    // One character for each byte, so no byte was dropped or merged with its neighbour.
    QCOMPARE(text.size(), 256);
    QCOMPARE(TextEncoding::encode(text, Encoding::Windows1252, false), all);
    // canEncode has to agree with encode: what was decoded from Windows-1252 can also be written
    // in it.
    QVERIFY(TextEncoding::canEncode(text, Encoding::Windows1252));
}

// Both columns are numbers, so a failed row can be compared with a code table directly.
void TstTextencoding::windows1252Characters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");

    QTest::newRow("0x41 is ASCII A") << 0x41 << 0x41;
    QTest::newRow("0x80 euro sign") << 0x80 << 0x20AC;
    // Five bytes have no character of their own. Each decodes to the control character with the
    // same number, which keeps the mapping reversible.
    QTest::newRow("0x81 undefined stays a control") << 0x81 << 0x81;
    QTest::newRow("0x84 low double quote") << 0x84 << 0x201E;
    QTest::newRow("0x8A S caron") << 0x8A << 0x0160;
    QTest::newRow("0x8D undefined stays a control") << 0x8D << 0x8D;
    QTest::newRow("0x8F undefined stays a control") << 0x8F << 0x8F;
    QTest::newRow("0x90 undefined stays a control") << 0x90 << 0x90;
    QTest::newRow("0x93 left double quote") << 0x93 << 0x201C;
    QTest::newRow("0x96 en dash") << 0x96 << 0x2013;
    QTest::newRow("0x99 trade mark") << 0x99 << 0x2122;
    QTest::newRow("0x9D undefined stays a control") << 0x9D << 0x9D;
    QTest::newRow("0x9F Y diaeresis") << 0x9F << 0x0178;
    // From 0xA0 upwards the byte and the code point are the same number, as in Latin-1. The
    // special cases lie between 0x80 and 0x9F.
    QTest::newRow("0xA0 no-break space is Latin-1") << 0xA0 << 0xA0;
    QTest::newRow("0xDF sharp s is Latin-1") << 0xDF << 0xDF;
    QTest::newRow("0xFF y diaeresis is Latin-1") << 0xFF << 0xFF;
}

void TstTextencoding::windows1252Characters()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    const QByteArray encoded(1, char(byte));
    // One QChar is enough because every character in the table fits in a single UTF-16 unit.
    const QString decoded{QChar(char16_t(character))};
    QCOMPARE(TextEncoding::decodeWindows1252(encoded), decoded);
    QCOMPARE(TextEncoding::encode(decoded, Encoding::Windows1252, false), encoded);
}

// Each character that the encoding lacks becomes exactly one question mark, and its neighbours
// stay as they are.
void TstTextencoding::encodeReplacesWhatCannotBeHeld_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("1252: Cyrillic letter") << u"aЖb"_s << Encoding::Windows1252 << QByteArray("a?b");
    // Byte 0x80 already means the euro sign, so the control U+0080 has no byte of its own. Written
    // as 0x80, it would come back as a different character.
    QTest::newRow("1252: U+0080 is no euro sign") << u"\u0080"_s << Encoding::Windows1252 << QByteArray("?");
    // The emoji takes two units in the QString, but a reader sees one character, so it gives one
    // question mark and not two.
    QTest::newRow("1252: surrogate pair is one character") << u"a😀b"_s << Encoding::Windows1252 << QByteArray("a?b");
    QTest::newRow("1252: lone surrogate") << QString(QChar(0xD800)) << Encoding::Windows1252 << QByteArray("?");
    QTest::newRow("Latin-1: euro sign") << u"5 €"_s << Encoding::Latin1 << QByteArray("5 ?");
    // Latin-1 has a byte for each code point up to U+00FF, so the control that Windows-1252 cannot
    // hold is kept here.
    QTest::newRow("Latin-1: U+0080 kept") << u"\u0080ÿ"_s << Encoding::Latin1 << QByteArray("\x80\xFF");
    QTest::newRow("Latin-1: surrogate pair is one character") << u"😀"_s << Encoding::Latin1 << QByteArray("?");
    // The tilde, 0x7E, is near the upper end of ASCII and is kept, while the umlaut lies beyond
    // it.
    QTest::newRow("ASCII: umlaut") << u"Müller~"_s << Encoding::Ascii << QByteArray("M?ller~");
    QTest::newRow("ASCII: U+0080") << u"\u0080"_s << Encoding::Ascii << QByteArray("?");
}

void TstTextencoding::encodeReplacesWhatCannotBeHeld()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, expected);
    QCOMPARE(TextEncoding::encode(text, encoding, false), expected);
}

// Tells beforehand whether encode would have to put in question marks. The characters refused here
// are of the kinds that the table above shows being replaced.
void TstTextencoding::canEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("possible");

    QTest::newRow("1252: umlauts, euro, quotes") << u"Müller „€“ Š"_s << Encoding::Windows1252 << true;
    // Byte 0x81 decodes to this control, so it can be written back. U+0080 in the next row has no
    // such byte.
    QTest::newRow("1252: undefined byte's control") << u"\u0081"_s << Encoding::Windows1252 << true;
    QTest::newRow("1252: U+0080") << u"\u0080"_s << Encoding::Windows1252 << false;
    QTest::newRow("1252: Cyrillic") << u"Војводина"_s << Encoding::Windows1252 << false;
    QTest::newRow("1252: emoji") << u"😀"_s << Encoding::Windows1252 << false;
    QTest::newRow("Latin-1: umlauts") << u"Müller"_s << Encoding::Latin1 << true;
    QTest::newRow("Latin-1: euro") << u"€"_s << Encoding::Latin1 << false;
    // Reaches from a control character up to U+007F, the last code point of ASCII.
    QTest::newRow("ASCII: all of it") << u"\u0001 ~\u007F"_s << Encoding::Ascii << true;
    QTest::newRow("ASCII: umlaut") << u"Müller"_s << Encoding::Ascii << false;
    QTest::newRow("UTF-8: anything") << u"Ж😀€"_s << Encoding::Utf8 << true;
    QTest::newRow("UTF-16 LE: anything") << u"Ж😀€"_s << Encoding::Utf16LE << true;
    QTest::newRow("UTF-16 BE: anything") << u"Ж😀€"_s << Encoding::Utf16BE << true;
}

void TstTextencoding::canEncode()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(bool, possible);
    QCOMPARE(TextEncoding::canEncode(text, encoding), possible);
}

// The mark is written only if it is asked for and the encoding has one. Otherwise the flag changes
// nothing.
void TstTextencoding::encodeWithByteOrderMark_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QByteArray>("expected");

    const QString text = u"Ä😀"_s;
    // Three bytes of mark, two for the umlaut and four for the emoji.
    QTest::newRow("UTF-8 with mark") << Encoding::Utf8 << true << QByteArray("\xEF\xBB\xBF\xC3\x84\xF0\x9F\x98\x80");
    QTest::newRow("UTF-8 without mark") << Encoding::Utf8 << false << QByteArray("\xC3\x84\xF0\x9F\x98\x80");
    // The emoji is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits, 0x3D, give the
    // high surrogate 0xD83D and whose lower ten, 0x200, the low one 0xDE00. Each unit has its low
    // byte first, and with mark and umlaut that makes eight bytes.
    QTest::newRow("UTF-16 LE with mark") << Encoding::Utf16LE << true << bytes("\xFF\xFE\xC4\x00\x3D\xD8\x00\xDE", 8);
    QTest::newRow("UTF-16 LE without mark") << Encoding::Utf16LE << false << bytes("\xC4\x00\x3D\xD8\x00\xDE", 6);
    // The same units as in little endian. Only the two bytes within each unit change places, the
    // mark included, while the high surrogate still comes first.
    QTest::newRow("UTF-16 BE with mark") << Encoding::Utf16BE << true << bytes("\xFE\xFF\x00\xC4\xD8\x3D\xDE\x00", 8);
    // The flag is set but no mark appears. The umlaut is the single byte 0xC4, and the emoji
    // becomes a question mark.
    QTest::newRow("Windows-1252 has no mark") << Encoding::Windows1252 << true << QByteArray("\xC4?");
    QTest::newRow("ASCII has no mark") << Encoding::Ascii << true << QByteArray("??");
}

void TstTextencoding::encodeWithByteOrderMark()
{
    QFETCH(Encoding, encoding);
    QFETCH(bool, mark);
    QFETCH(QByteArray, expected);
    // The text is fixed here and not fetched, so the expected bytes of every row depend on this
    // literal.
    QCOMPARE(TextEncoding::encode(u"Ä😀"_s, encoding, mark), expected);
}

// The inputs carry no byte order mark, so the byte order is given as a flag. firstInvalid is a
// position in the decoded text, counted in UTF-16 units, and -1 if there is no fault.
void TstTextencoding::decodeUtf16_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("firstInvalid");

    QTest::newRow("empty") << QByteArray() << false << QString() << qsizetype(-1);
    QTest::newRow("LE with a surrogate pair") << bytes("a\0\x3D\xD8\x00\xDE", 6) << false << u"a😀"_s << qsizetype(-1);
    QTest::newRow("BE with a surrogate pair") << bytes("\0a\xD8\x3D\xDE\x00", 6) << true << u"a😀"_s << qsizetype(-1);
    // The lone surrogate is kept in the text and not replaced. Its bytes begin at 4, but the
    // position is 2, after the letters a and b.
    QTest::newRow("LE lone high surrogate at the end")
        << bytes("a\0b\0\x3D\xD8", 6) << false << u"ab"_s + QChar(0xD83D) << qsizetype(2);
    // Split before the a, which is a hex digit and would otherwise belong to the escape.
    QTest::newRow("LE lone low surrogate first") << bytes("\x00\xDE"
                                                          "a\0",
                                                          4)
                                                 << false << QChar(0xDE00) + u"a"_s << qsizetype(0);
    QTest::newRow("LE high surrogate before a letter")
        << bytes("x\0\x3D\xD8y\0", 6) << false << u"x"_s + QChar(0xD83D) + u"y"_s << qsizetype(1);
    // Only the second high surrogate is followed by a low one. The first stays alone at position
    // 0, and it must not use up the unit after it, or the valid pair would be lost.
    QTest::newRow("LE two high surrogates then a low one")
        << bytes("\x3D\xD8\x3D\xD8\x00\xDE", 6) << false << QChar(0xD83D) + u"😀"_s << qsizetype(0);
    // The last byte is half a unit and cannot be decoded, so U+FFFD takes its place at position 1.
    QTest::newRow("LE odd last byte") << bytes("a\0b", 3) << false << u"a\uFFFD"_s << qsizetype(1);
}

void TstTextencoding::decodeUtf16()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, bigEndian);
    QFETCH(QString, text);
    QFETCH(qsizetype, firstInvalid);

    // A start value that no row expects. It shows that the function also writes its result when
    // the text is valid and the answer is -1.
    qsizetype reported = 99;
    QCOMPARE(TextEncoding::decodeUtf16(input, bigEndian, &reported), text);
    QCOMPARE(reported, firstInvalid);
    // The position may be left out, and the text must be the same without it.
    QCOMPARE(TextEncoding::decodeUtf16(input, bigEndian), text);
}

// Only encodings that decodeDataFile can report are listed. Plain ASCII bytes, for example, come
// back as UTF-8.
void TstTextencoding::encodedTextDecodesAgain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("mark");

    const QString sample = u"[Config]\r\nLastAuthor=Jürgen „Mähdrescher“ 😀\r\n"_s;
    QTest::newRow("UTF-8 with mark") << sample << Encoding::Utf8 << true;
    QTest::newRow("UTF-8 without mark") << sample << Encoding::Utf8 << false;
    // Both UTF-16 rows ask for the mark, since that is how decodeDataFile recognised UTF-16 in its
    // own table.
    QTest::newRow("UTF-16 LE") << sample << Encoding::Utf16LE << true;
    QTest::newRow("UTF-16 BE") << sample << Encoding::Utf16BE << true;
    // Has its own text because the emoji in the sample cannot be held. It also needs characters
    // beyond ASCII: without them the bytes would be valid UTF-8 and be reported as that.
    QTest::newRow("Windows-1252") << u"Jürgen „Mähdrescher“ Š€"_s << Encoding::Windows1252 << false;
}

void TstTextencoding::encodedTextDecodesAgain()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(bool, mark);

    // The encoding is not passed on to the decoder, which has to find it from the bytes alone.
    const TextEncoding::DecodedText decoded = TextEncoding::decodeDataFile(TextEncoding::encode(text, encoding, mark));
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.hasByteOrderMark, mark);
}

QTEST_GUILESS_MAIN(TstTextencoding)
#include "tst_textencoding.moc"
