// Reads and writes arbitrary settings files as the program does. An input is one byte that picks
// the section and key, the file's bytes, and after the last NUL byte the value to write (UTF-8). A value written must
// read back as written (line breaks as blanks, at most 2,047 characters), and every other value must read as it did
// before the write.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "engine/SettingsStore.h"

#include <QStringDecoder>

namespace {

const QStringList sections = {"Config", " config ", "Deutsch", "[x]", ""};
const QStringList keys = {"Language", " LASTAUTHOR", "Categories", ""};

// Decodes the bytes as UTF-8 without dropping a leading U+FEFF, which a value may hold.
QString textOf(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// The value as ReadString gives it back after WriteString stored it.
QString readBack(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    value.truncate(2047);
    return value;
}

QStringList allValues(const SettingsStore& store)
{
    QStringList values;
    for (const QString& section : sections) {
        for (const QString& key : keys)
            values << store.ReadString(section, key, QStringLiteral("<absent>"));
    }
    return values;
}

// Section and key names match without regard to case and to blanks around them.
bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QByteArray joined(const QStringList& values)
{
    return values.join(u'\n').toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype sectionIndex = data[0] % sections.size();
    const qsizetype keyIndex = data[0] / sections.size() % keys.size();
    const QByteArray rest = FuzzSupport::bytesOf(data + 1, size - 1);
    const qsizetype lastNul = rest.lastIndexOf(char(0));
    const QByteArray file = lastNul < 0 ? rest : rest.first(lastNul);
    const QString value = lastNul < 0 ? QString() : textOf(rest.sliced(lastNul + 1));

    static const QString path = FuzzSupport::scratchFile("Config.ini");
    FuzzSupport::writeFile(path, file);
    SettingsStore store(path);
    QStringList expected = allValues(store);

    const QString& section = sections.at(sectionIndex);
    const QString& key = keys.at(keyIndex);
    try {
        store.WriteString(section, key, value);
    } catch (const Error& error) {
        FuzzSupport::failExpectation("a settings file that was read cannot be written", file, error.what());
    }

    const QString stored = store.ReadString(section, key, QStringLiteral("<absent>"));
    if (stored != readBack(value))
        FuzzSupport::failExpectation("the value written does not read back", value.toUtf8(), stored.toUtf8());

    // The written key reads the new value under every spelling of its names; all others keep theirs.
    const QStringList after = allValues(store);
    for (qsizetype s = 0; s < sections.size(); ++s) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (sameName(sections.at(s), section) && sameName(keys.at(k), key))
                expected[s * keys.size() + k] = stored;
        }
    }
    if (after != expected)
        FuzzSupport::failExpectation("a write changed another value", joined(expected), joined(after));
    return 0;
}
