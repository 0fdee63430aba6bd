// Writes a mods folder for the mods folder check's benchmark: COUNT mod archives of TOTAL_MIB MiB
// together, each a clean LS15 mod (descriptor, icon, store item XML, script, i3d) whose bulk is
// an i3d.shapes file and a texture of random bytes, stored, so that the archives are as large as
// they say and no compression shrinks them.
//
//   furrowquill-bench-mods FOLDER COUNT TOTAL_MIB
//
// A folder already written with the same COUNT and TOTAL_MIB is left as it is.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <zip.h>

namespace {

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// A 256 × 256 DXT1 picture: its header and its data, as the game's store pictures are.
QByteArray storePicture()
{
    QByteArray header = "DDS " + littleEndian(124) + littleEndian(0x1007) + littleEndian(256) + littleEndian(256);
    header += QByteArray(76 - header.size(), '\0');
    header += littleEndian(32) + littleEndian(0x4) + "DXT1";
    header += QByteArray(128 - header.size(), '\0');
    return header + QByteArray(64 * 64 * 8, '\0');
}

// Bytes no compression shrinks (xorshift64*), different for every `seed`.
QByteArray randomBytes(qint64 size, quint64 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint64 state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qint64 i = 0; i < size; i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const quint64 value = state * 0x2545F4914F6CDD1Dull;
        for (qint64 j = 0; j < 8 && i + j < size; ++j)
            bytes[i + j] = char(value >> (8 * j));
    }
    return bytes;
}

// A mod name the game takes and that ends in no version: letters only after "FS15_Bench".
QString modName(int index)
{
    QString letters;
    for (int i = 0; i < 3; ++i, index /= 26)
        letters.prepend(QChar(u'a' + index % 26));
    return QStringLiteral("FS15_Bench") + letters;
}

QByteArray descriptor(const QString& name)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no" ?>
<modDesc descVersion="23">
    <author>Bench</author>
    <version>1.0</version>
    <title><de>%1</de><en>%1</en></title>
    <description><de>Beschreibung</de><en>Description</en></description>
    <iconFilename>store.dds</iconFilename>
    <multiplayer supported="true"/>
    <extraSourceFiles><sourceFile filename="scripts/bench.lua"/></extraSourceFiles>
    <storeItems>
        <storeItem>
            <name><de>Name</de><en>Name</en></name>
            <rotation>0</rotation>
            <image active="store.dds" brand="$data/vehicles/store/brand_kuhn.png"/>
            <price>1000</price>
            <dailyUpkeep>10</dailyUpkeep>
            <xmlFilename>vehicles/item.xml</xmlFilename>
            <brand>Kuhn</brand>
            <category>feeding</category>
            <specs><fillTypes>silage grass</fillTypes></specs>
            <functions><function>$l10n_function_feederBale</function></functions>
        </storeItem>
    </storeItems>
</modDesc>
)")
        .arg(name)
        .toUtf8();
}

struct Entry {
    const char* name;
    QByteArray bytes;
};

void fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "furrowquill-bench-mods: %s %s\n", what, qPrintable(path));
    std::exit(1);
}

void writeArchive(const QString& path, const QList<Entry>& entries)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        fail("cannot create", path);
    for (const Entry& entry : entries) {
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            fail("cannot add to", path);
    }
    if (zip_close(zip) != 0)
        fail("cannot write", path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: furrowquill-bench-mods FOLDER COUNT TOTAL_MIB\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const qint64 total = qint64(std::atoll(argv[3])) * 1024 * 1024;
    if (count <= 0 || total <= 0)
        return 2;
    const QString marker = folder + QStringLiteral("/.written");
    const QByteArray settings = QByteArray::number(count) + ' ' + QByteArray::number(total);
    QFile written(marker);
    if (written.open(QIODevice::ReadOnly) && written.readAll() == settings)
        return 0;
    written.close();
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        fail("cannot create", folder);

    const QByteArray picture = storePicture();
    const QByteArray item = "<vehicle><filename>vehicles/item.i3d</filename></vehicle>\n";
    const QByteArray script = "-- bench\nBench = {}\n";
    const QByteArray scene = "<i3D><Files><File filename=\"texture_diffuse.dds\"/></Files>"
                             "<Shapes externalShapesFile=\"item.i3d.shapes\"/></i3D>\n";
    for (int index = 0; index < count; ++index) {
        const QString name = modName(index);
        // Each archive's share of the total, the bulk split between the shapes and the texture.
        const qint64 bulk = total / count - picture.size() - 4096;
        writeArchive(folder + u'/' + name + QStringLiteral(".zip"),
                     {{"modDesc.xml", descriptor(name)},
                      {"store.dds", picture},
                      {"scripts/bench.lua", script},
                      {"vehicles/item.xml", item},
                      {"vehicles/item.i3d", scene},
                      {"vehicles/item.i3d.shapes", randomBytes(bulk * 3 / 5, 2 * index)},
                      {"vehicles/texture_diffuse.dds", randomBytes(bulk - bulk * 3 / 5, 2 * index + 1)}});
    }
    if (!written.open(QIODevice::WriteOnly) || written.write(settings) != settings.size())
        fail("cannot write", marker);
    return 0;
}
