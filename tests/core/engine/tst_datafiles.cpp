/*
 * Checks the data files shipped with the program: settings, brand list, template descriptor and
 * flag bitmaps. The text files are read twice over, as raw bytes for their encoding and line
 * breaks and through SettingsStore, CommaText or pugixml for what they hold. The bitmaps are
 * decoded by hand from fixed offsets, so their tests check the size before they touch a pixel. The
 * tests share no state: each reads its files anew and changes none of them.
 */
#include "base/CommaText.h"
#include "engine/SettingsStore.h"
#include "lang/TextCatalogue.h"
#include "tests/support/DataFolderCopy.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtTest>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace {

// The Data folder that the build copies beside the programs, so that the copy is checked as well.
QString shippedFile(const QString& name)
{
    return shippedDataFolder().filePath(name);
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// indexes into the bytes must check their number first.
QByteArray readShipped(const QString& name)
{
    QFile file(shippedFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

SettingsStore shippedSettings()
{
    return SettingsStore(shippedFile(u"Config.ini"_s));
}

// Ends the whole run when no step has that control, so a caller never has to handle a missing
// step.
const TextCatalogue::Step& stepFor(const QString& control)
{
    for (const TextCatalogue::Step& step : TextCatalogue::keyedSteps()) {
        if (control == QLatin1String(step.control))
            return step;
    }
    qFatal("No step sets %s", qPrintable(control));
}

// The lowest byte comes first: 06 03 00 00 is 6 + 3 * 256 = 774. Each byte goes through quint8
// because char may be signed, and a byte from 80 up would otherwise spread its sign over the
// higher bits. The caller makes sure that offset + 3 lies in the array.
quint32 littleEndian32(const QByteArray& bytes, int offset)
{
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8 |
           quint32(quint8(bytes[offset + 2])) << 16 | quint32(quint8(bytes[offset + 3])) << 24;
}

// Works as littleEndian32 does, for two bytes: 18 00 gives 24.
quint16 littleEndian16(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8);
}

constexpr int flagWidth = 20;
constexpr int flagHeight = 12;
// The 14 bytes of the file header and the 40 of the info header; the pixels start at byte 54.
constexpr int bitmapHeaderSize = 14 + 40;

// One pixel with channels from 0 to 255, held as int so that comparisons need no casts.
struct Rgb {
    int red;
    int green;
    int blue;
};

// The pixel at column x of row y counted from the top, in a 24-bit bitmap stored bottom-up.
Rgb flagPixel(const QByteArray& bitmap, int x, int y)
{
    // A bitmap row is padded to a multiple of 4 bytes. 20 pixels take 60 bytes and need no
    // padding; 21 would take 63 and be padded to 64.
    const int rowSize = (flagWidth * 3 + 3) / 4 * 4;
    // The top row is stored last: y = 0 starts at 54 + 11 * 60 = 714, and y = 11 at 54.
    const int offset = bitmapHeaderSize + (flagHeight - 1 - y) * rowSize + x * 3;
    // The file stores blue, green, red in that order, so they are turned round here.
    return {quint8(bitmap[offset + 2]), quint8(bitmap[offset + 1]), quint8(bitmap[offset])};
}

// The colour tests take ranges, so a flag may use its own shade. The ranges do not overlap where
// two colours could be confused: red needs green below 80 and gold needs it above 150, while black
// needs blue below 64 and isBlue needs it above 80.
bool isBlack(Rgb c)
{
    return c.red < 64 && c.green < 64 && c.blue < 64;
}
bool isRed(Rgb c)
{
    return c.red > 150 && c.green < 80 && c.blue < 80;
}
bool isGold(Rgb c)
{
    return c.red > 200 && c.green > 150 && c.blue < 80;
}
bool isBlue(Rgb c)
{
    return c.blue > 80 && c.red < 64 && c.green < 80;
}

} // namespace

class TstDatafiles : public QObject {
    Q_OBJECT

private slots:
    void textFilesAreUtf8WithLineFeeds_data();
    void textFilesAreUtf8WithLineFeeds();

    void everyTextIsSetInBothLanguages_data();
    void everyTextIsSetInBothLanguages();
    void numberedBoxesShowTheirNumberOnce_data();
    void numberedBoxesShowTheirNumberOnce();
    void configStartsInGermanWithoutAuthor();
    void commaListsHoldSingleWordNames_data();
    void commaListsHoldSingleWordNames();

    void brandListHoldsGameBrandImages();
    void everyListedNameHasASource();

    void flagsAreSmall24BitBitmaps_data();
    void flagsAreSmall24BitBitmaps();
    void germanFlagShowsBlackRedGoldFromTheTop();
    void englishFlagShowsARedCrossOnBlue();

    void templateHoldsOnlyTheDocumentElement();
};

void TstDatafiles::textFilesAreUtf8WithLineFeeds_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("settings file") << u"Config.ini"_s;
    QTest::newRow("brand list") << u"Brands.txt"_s;
    QTest::newRow("template descriptor") << u"modDesc.xml"_s;
}

void TstDatafiles::textFilesAreUtf8WithLineFeeds()
{
    QFETCH(QString, fileName);
    const QByteArray bytes = readShipped(fileName);
    QVERIFY2(!bytes.isEmpty(), qPrintable(shippedFile(fileName) + u" is missing or empty"_s));

    // A UTF-8 mark would spoil the first line for the Windows profile functions.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // A copy whose line breaks were turned into CR LF fails here.
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith('\n'));
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    // Decoding happens on the conversion to QString, so hasError tells something only after this
    // line.
    const QString text = decoder(bytes);
    QVERIFY2(!decoder.hasError(), "the file is not valid UTF-8");
    QVERIFY(!text.isEmpty());
}

void TstDatafiles::everyTextIsSetInBothLanguages_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // Makes one row for each pair of language and key, so a failure names the very text that is
    // wrong, and a new catalogue key is tested without a change here.
    for (const QString& section : {TextCatalogue::German, TextCatalogue::English}) {
        for (const QString& key : TextCatalogue::keys())
            QTest::addRow("%s %s", qPrintable(section), qPrintable(key)) << section << key;
    }
}

void TstDatafiles::everyTextIsSetInBothLanguages()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    // Serves as the default, so that a missing key can be told from a key whose value is empty.
    const QString absent = u"\x01absent"_s;
    const QString value = shippedSettings().ReadString(section, key, absent);

    QVERIFY2(value != absent, "the key is missing");
    QVERIFY2(!value.trimmed().isEmpty(), "the text is empty");
    // The program adds the colon after labels itself.
    QVERIFY2(!value.endsWith(u':'), qPrintable(value));
}

void TstDatafiles::numberedBoxesShowTheirNumberOnce_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("number");
    QTest::newRow("German description box") << TextCatalogue::German << u"GroupBox3"_s << u"3."_s;
    QTest::newRow("English description box") << TextCatalogue::English << u"GroupBox3"_s << u"3."_s;
    QTest::newRow("German files box") << TextCatalogue::German << u"GroupBox4"_s << u"4."_s;
    QTest::newRow("English files box") << TextCatalogue::English << u"GroupBox4"_s << u"4."_s;
}

void TstDatafiles::numberedBoxesShowTheirNumberOnce()
{
    QFETCH(QString, language);
    QFETCH(QString, control);
    QFETCH(QString, number);
    // Tests the caption as composed, not the bare value. If the settings text and the composing
    // both brought the number, the caption would begin "3. 3. " and fail the second check.
    const TextCatalogue::Step& step = stepFor(control);
    const QString value = shippedSettings().ReadString(language, QLatin1String(step.key), QString());
    const QString shown = TextCatalogue::compose(step, value, language).trimmed();

    QVERIFY2(shown.startsWith(number + u' '), qPrintable(shown));
    QVERIFY2(!shown.sliced(number.size()).contains(number), qPrintable(shown));
}

void TstDatafiles::configStartsInGermanWithoutAuthor()
{
    const SettingsStore settings = shippedSettings();
    // The default "absent" differs from both expected values, so a missing key fails instead of
    // passing as empty.
    QCOMPARE(settings.ReadString(u"Config"_s, u"Language"_s, u"absent"_s), TextCatalogue::German);
    // The key is there, empty, so that the file shows where the last author goes.
    QCOMPARE(settings.ReadString(u"Config"_s, u"LastAuthor"_s, u"absent"_s), QString());
}

void TstDatafiles::commaListsHoldSingleWordNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("shop categories") << u"Categories"_s << QString();
    QTest::newRow("store item functions") << u"Functions"_s << u"$l10n_function_"_s;
}

void TstDatafiles::commaListsHoldSingleWordNames()
{
    QFETCH(QString, key);
    QFETCH(QString, prefix);
    const QString value = shippedSettings().ReadString(u"Config"_s, key, QString());
    // The settings store gives at most 2,047 characters of a value; a longer list would lose its end.
    QVERIFY2(value.size() < 2047, qPrintable(QString::number(value.size())));
    // An empty value must not pass, as the loop below would then check nothing.
    const QStringList items = CommaText::split(value);
    QVERIFY(!items.isEmpty());
    // A blank would split a name in two without a trace in the list, so the items must be exactly
    // the parts between the commas.
    QCOMPARE(items, value.split(u','));

    // The anchors and the + make the whole item match, so an empty item, a blank or an umlaut
    // fails.
    static const QRegularExpression name(u"^[A-Za-z0-9_$]+$"_s);
    QSet<QString> seen;
    for (const QString& item : items) {
        QVERIFY2(name.match(item).hasMatch(), qPrintable(u"\""_s + item + u"\""_s));
        // The item must go on after the prefix: "$l10n_function_" alone fails. With an empty
        // prefix this only asks that the item is not empty.
        QVERIFY2(item.startsWith(prefix) && item.size() > prefix.size(), qPrintable(item));
        QVERIFY2(!seen.contains(item), qPrintable(item + u" is listed twice"_s));
        seen.insert(item);
    }
}

void TstDatafiles::brandListHoldsGameBrandImages()
{
    const QString text = QString::fromUtf8(readShipped(u"Brands.txt"_s));
    QStringList lines = text.split(u'\n');
    // "A\nB\n" splits into "A", "B" and an empty part. Taking that part off also proves that the
    // file ends with a line break.
    QCOMPARE(lines.takeLast(), QString()); // the line break after the last line adds no entry
    QVERIFY(!lines.isEmpty());

    // The dollar sign and the dots are escaped to stand for themselves. The anchors make a stray
    // blank at either end fail.
    static const QRegularExpression gameBrandImage(u"^\\$data/vehicles/store/brand_[A-Za-z0-9]+\\.png$"_s);
    QSet<QString> seen;
    for (const QString& line : lines) {
        QVERIFY2(gameBrandImage.match(line).hasMatch(), qPrintable(u"\""_s + line + u"\""_s));
        QVERIFY2(!seen.contains(line), qPrintable(line + u" is listed twice"_s));
        seen.insert(line);
    }
}

// Each name the lists offer is named, with its evidence, in the document of sources.
void TstDatafiles::everyListedNameHasASource()
{
    // The macro is a string literal that the compiler joins with the rest, so the document is
    // found from the test data folder, whatever the working directory is.
    QFile sources(QStringLiteral(FURROWQUILL_TEST_DATA "/../../docs/data-sources.md"));
    QVERIFY(sources.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sources.readAll());
    const SettingsStore settings = shippedSettings();
    QStringList names = CommaText::split(settings.ReadString(u"Config"_s, u"Categories"_s, QString())) +
                        CommaText::split(settings.ReadString(u"Config"_s, u"Functions"_s, QString()));
    static const QRegularExpression brandName(u"brand_([A-Za-z0-9]+)\\.png"_s);
    // Cuts the bare name out of the path: "$data/vehicles/store/brand_abc.png" gives "abc". The
    // form of the lines is left to brandListHoldsGameBrandImages.
    for (const QString& line : QString::fromUtf8(readShipped(u"Brands.txt"_s)).split(u'\n', Qt::SkipEmptyParts))
        names << brandName.match(line).captured(1);
    for (const QString& name : names) {
        // The name must stand by itself: "abc" is not found in "abcd" or "brand_abc". Escaping
        // matters for the function names, whose leading $ would otherwise mean the end of the
        // text.
        const QRegularExpression mentioned(u"(^|[^A-Za-z0-9_$])"_s + QRegularExpression::escape(name) +
                                           u"([^A-Za-z0-9_]|$)"_s);
        QVERIFY2(mentioned.match(text).hasMatch(), qPrintable(name + u" has no source"_s));
    }
}

void TstDatafiles::flagsAreSmall24BitBitmaps_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("German flag") << u"GER.bmp"_s;
    QTest::newRow("English flag") << u"ENG.bmp"_s;
}

void TstDatafiles::flagsAreSmall24BitBitmaps()
{
    QFETCH(QString, fileName);
    const QByteArray bitmap = readShipped(fileName);
    // Guards the reads below, which go up to byte 33.
    QVERIFY2(bitmap.size() >= bitmapHeaderSize, qPrintable(shippedFile(fileName)));

    const int rowSize = (flagWidth * 3 + 3) / 4 * 4;
    QVERIFY(bitmap.startsWith("BM"));
    // The header's own size field must agree with the real length, which shows a cut or padded
    // file.
    QCOMPARE(littleEndian32(bitmap, 2), quint32(bitmap.size()));
    QCOMPARE(littleEndian32(bitmap, 10), quint32(bitmapHeaderSize)); // pixels right after the headers
    QCOMPARE(littleEndian32(bitmap, 14), 40u);                       // BITMAPINFOHEADER
    QCOMPARE(qint32(littleEndian32(bitmap, 18)), flagWidth);
    QCOMPARE(qint32(littleEndian32(bitmap, 22)), flagHeight); // positive: rows stored bottom-up
    QCOMPARE(littleEndian16(bitmap, 26), quint16(1));         // planes
    QCOMPARE(littleEndian16(bitmap, 28), quint16(24));        // bits per pixel
    QCOMPARE(littleEndian32(bitmap, 30), 0u);                 // BI_RGB, uncompressed
    // 54 + 12 * 60 = 774 bytes, with nothing after the last row.
    QCOMPARE(bitmap.size(), qsizetype(bitmapHeaderSize + flagHeight * rowSize));
}

void TstDatafiles::germanFlagShowsBlackRedGoldFromTheTop()
{
    const QByteArray bitmap = readShipped(u"GER.bmp"_s);
    // Keeps every flagPixel call below within the array, also when the file is missing. The row
    // size can leave out padding because 60 is a multiple of 4.
    QCOMPARE(bitmap.size(), qsizetype(bitmapHeaderSize + flagWidth * 3 * flagHeight));
    for (int x = 0; x < flagWidth; ++x) {
        for (int y = 0; y < flagHeight; ++y) {
            const Rgb pixel = flagPixel(bitmap, x, y);
            // Whole-number division gives each stripe four rows: y 0 to 3 is 0, 4 to 7 is 1, 8 to
            // 11 is 2.
            const int stripe = y * 3 / flagHeight;
            const bool right = stripe == 0 ? isBlack(pixel) : stripe == 1 ? isRed(pixel) : isGold(pixel);
            QVERIFY2(right, qPrintable(u"pixel %1,%2 is in the wrong stripe colour"_s.arg(x).arg(y)));
        }
    }
}

void TstDatafiles::englishFlagShowsARedCrossOnBlue()
{
    const QByteArray bitmap = readShipped(u"ENG.bmp"_s);
    QCOMPARE(bitmap.size(), qsizetype(bitmapHeaderSize + flagWidth * 3 * flagHeight));
    const int middleX = flagWidth / 2;
    const int middleY = flagHeight / 2;
    // Samples the centre at 10,6, then the top end of the upright arm and the left end of the
    // level arm, so the cross must reach those edges.
    QVERIFY(isRed(flagPixel(bitmap, middleX, middleY)));
    QVERIFY(isRed(flagPixel(bitmap, middleX, 0)));
    QVERIFY(isRed(flagPixel(bitmap, 0, middleY)));

    // Each quarter of the flag shows blue around the arms of the cross.
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The low bit of `quarter` picks the side and the high bit picks top or bottom: quarter 2
        // starts at column 0, row 8. Columns 8 to 11 and rows 4 to 7 belong to no quarter, which
        // leaves room for the arms.
        const int left = quarter % 2 ? middleX + 2 : 0;
        const int top = quarter / 2 ? middleY + 2 : 0;
        // One blue pixel is enough, so a quarter may hold other colours too.
        bool blue = false;
        for (int x = left; x < left + middleX - 2; ++x) {
            for (int y = top; y < top + middleY - 2; ++y)
                blue = blue || isBlue(flagPixel(bitmap, x, y));
        }
        QVERIFY2(blue, qPrintable(u"no blue in quarter %1"_s.arg(quarter)));
    }
}

void TstDatafiles::templateHoldsOnlyTheDocumentElement()
{
    const QByteArray bytes = readShipped(u"modDesc.xml"_s);
    // Compared byte for byte, since a parser would also accept other quotes, spacing or a leading
    // mark.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"));

    pugi::xml_document document;
    // By default pugixml drops the declaration; the added flag keeps it as a node, which the
    // checks on the document's children below need.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
    QVERIFY2(parsed, parsed.description());

    const pugi::xml_node root = document.document_element();
    QCOMPARE(QString::fromUtf8(root.name()), u"modDesc"_s);
    // Attributes are taken by position, so descVersion has to be the first one, and the check for
    // a next one makes it the only one.
    QVERIFY(root.first_attribute());
    QCOMPARE(QString::fromUtf8(root.first_attribute().name()), u"descVersion"_s);
    QCOMPARE(QString::fromUtf8(root.first_attribute().value()), u"23"_s);
    QVERIFY2(!root.first_attribute().next_attribute(), "the document element has a second attribute");
    // Blank text between the tags does not count as content, since pugixml drops it with these
    // flags.
    QVERIFY2(!root.first_child(), "the document element has content");

    // Outside the document element there is the declaration and nothing else.
    QVERIFY(document.first_child().type() == pugi::node_declaration);
    // Compares the nodes themselves, not their contents: the document element must directly follow
    // the declaration.
    QVERIFY(document.first_child().next_sibling() == root);
    QVERIFY(!root.next_sibling());
}

// Runs without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TstDatafiles)
#include "tst_datafiles.moc"
