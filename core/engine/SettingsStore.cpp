#include "engine/SettingsStore.h"

#include "base/AtomicFileWrite.h"
#include "base/Error.h"
#include "base/FileName.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "base/TextEncoding.h"
#include "base/TextLines.h"
#include "engine/DataFolder.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using TextEncoding::Encoding;

namespace {

// Delphi's TIniFile reads a value into a buffer of 2,048 characters, one of them the closing NUL.
constexpr qsizetype maxValueLength = 2047;

bool isBlank(QChar c)
{
    return (c.unicode() >= 0x09 && c.unicode() <= 0x0D) || c.unicode() == 0x20;
}

QString trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start).toString();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isEnclosedInQuotes(const QString& value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
}

// The settings file as text, together with what it takes to write it back in its own bytes: the
// byte-order mark it began with, its encoding, and for UTF-16 a last odd byte, which is no text
// but must not be lost.
struct FileText {
    QString text;
    Encoding encoding = Encoding::Utf8;
    QByteArray mark;
    QByteArray oddByte;
};

FileText decodeFile(const QByteArray& bytes)
{
    FileText file;
    const QByteArray utf8Mark = TextEncoding::byteOrderMark(Encoding::Utf8);
    const QByteArray utf16LEMark = TextEncoding::byteOrderMark(Encoding::Utf16LE);
    const QByteArray utf16BEMark = TextEncoding::byteOrderMark(Encoding::Utf16BE);
    if (bytes.startsWith(utf16LEMark) || bytes.startsWith(utf16BEMark)) {
        const bool bigEndian = bytes.startsWith(utf16BEMark);
        file.encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        file.mark = bytes.first(2);
        QByteArray units = bytes.sliced(2);
        if (units.size() % 2 != 0) {
            file.oddByte = units.last(1);
            units.chop(1);
        }
        file.text = TextEncoding::decodeUtf16(units, bigEndian);
        return file;
    }
    if (bytes.startsWith(utf8Mark))
        file.mark = utf8Mark;
    // A UTF-8 mark before bytes that are not UTF-8 is kept as it stands, and the rest read as
    // Windows-1252, so that a write gives every byte back.
    const QByteArray body = bytes.sliced(file.mark.size());
    if (TextEncoding::firstInvalidUtf8(body) < 0) {
        file.encoding = Encoding::Utf8;
        file.text = QString::fromUtf8(body);
    } else {
        file.encoding = Encoding::Windows1252;
        file.text = TextEncoding::decodeWindows1252(body);
    }
    return file;
}

// Whether bytes written as Windows-1252 would be taken for UTF-8 when the file is read again: they
// hold bytes above 0x7F and all of them form valid UTF-8.
bool readsBackAsUtf8(const QByteArray& bytes)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; });
    return !ascii && TextEncoding::firstInvalidUtf8(bytes) < 0;
}

// The file's text in the encoding it was read in. Windows would write '?' for what the code page
// lacks and so lose the user's text; a Windows-1252 file that has to take such a character is
// written as UTF-8 instead. So is one whose Windows-1252 bytes would read back as UTF-8 (the last
// byte that is not UTF-8 was just replaced): "Ã¤" would come back as "ä". Either way every line
// keeps its text, converted from Windows-1252; only the bytes of the characters above 0x7F change.
QByteArray encodeFile(const FileText& file)
{
    if (file.encoding == Encoding::Windows1252) {
        if (TextEncoding::canEncode(file.text, Encoding::Windows1252)) {
            const QByteArray body = TextEncoding::encode(file.text, Encoding::Windows1252, false);
            if (!readsBackAsUtf8(body))
                return file.mark + body;
        }
        return file.mark + TextEncoding::encode(file.text, Encoding::Utf8, false);
    }
    return file.mark + TextEncoding::encode(file.text, file.encoding, false) + file.oddByte;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file: where its text ends and the next line begins, and what the line is after
// trimming; for a key line also where its value begins.
struct Line {
    qsizetype end = 0;
    qsizetype next = 0;
    LineKind kind = LineKind::Other;
    QString name;
    qsizetype valueStart = 0;
};

Line classify(const QString& text, qsizetype start, qsizetype end, qsizetype next)
{
    Line line;
    line.end = end;
    line.next = next;
    const QStringView content = QStringView(text).sliced(start, end - start);
    const QString trimmedContent = trimmed(content);
    if (trimmedContent.isEmpty()) {
        line.kind = LineKind::Blank;
    } else if (trimmedContent.front() == u';') {
        line.kind = LineKind::Comment;
    } else if (trimmedContent.front() == u'[' && trimmedContent.contains(u']')) {
        line.kind = LineKind::Section;
        const qsizetype close = trimmedContent.lastIndexOf(u']');
        line.name = trimmed(QStringView(trimmedContent).sliced(1, close - 1));
    } else if (const qsizetype equals = content.indexOf(u'='); equals >= 0) {
        line.kind = LineKind::Key;
        line.name = trimmed(content.first(equals));
        line.valueStart = start + equals + 1;
    }
    return line;
}

std::vector<Line> classifyLines(const QString& text)
{
    std::vector<Line> lines;
    for (const TextLines::LineSpan& span : TextLines::lineSpans(text))
        lines.push_back(classify(text, span.start, span.end, span.next));
    return lines;
}

// The line break the file already uses; CR LF, as Windows writes, for a file that has none.
QString lineBreakOf(const QString& text, const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        if (line.next > line.end)
            return text.sliced(line.end, line.next - line.end);
    }
    return QStringLiteral("\r\n");
}

// The lines of the first section named `section`: from its header to the line before the next
// header, as indexes [header, end).
struct SectionRange {
    std::size_t header = 0;
    std::size_t end = 0;
};

std::optional<SectionRange> findSection(const std::vector<Line>& lines, const QString& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !sameName(lines[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != LineKind::Section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionRange& range, const QString& key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key))
            return i;
    }
    return std::nullopt;
}

// A value as it has to stand in the file to read back unchanged: the reader drops blanks at both
// ends and one pair of enclosing quotes, so such values get a pair of double quotes around them.
// A line break inside the value would end the line and turn the rest into a line of its own, so
// each CR and LF becomes a blank.
QString storedValue(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool blankAtEnds = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    if (blankAtEnds || isEnclosedInQuotes(value))
        return u'"' + value + u'"';
    return value;
}

// Inserts `newText` (ending in a line break) at `position`, first ending the line before it when
// the file's last line has no line break.
void insertLines(QString& text, qsizetype position, const QString& newText, const QString& lineBreak)
{
    const bool afterOpenLine = position > 0 && text.at(position - 1) != u'\r' && text.at(position - 1) != u'\n';
    text.insert(position, afterOpenLine ? lineBreak + newText : newText);
}

QString withValue(const QString& text, const std::vector<Line>& lines, const QString& section, const QString& key,
                  const QString& value)
{
    QString result = text;
    const QString lineBreak = lineBreakOf(text, lines);
    const QString keyLine = key + u'=' + value;
    const std::optional<SectionRange> range = findSection(lines, section);
    if (!range) {
        insertLines(result, result.size(), u'[' + section + u']' + lineBreak + keyLine + lineBreak, lineBreak);
        return result;
    }
    if (const std::optional<std::size_t> found = findKey(lines, *range, key)) {
        const Line& line = lines[*found];
        result.replace(line.valueStart, line.end - line.valueStart, value);
        return result;
    }
    std::size_t last = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (lines[i].kind != LineKind::Blank && lines[i].kind != LineKind::Comment)
            last = i;
    }
    insertLines(result, lines[last].next, keyLine + lineBreak, lineBreak);
    return result;
}

Error cannotWrite(const QString& path)
{
    return Error(QStringLiteral("In %1 kann nicht geschrieben werden").arg(MessageText::fileName(path)));
}

// How long to wait for another program's write to the settings file to end.
constexpr int lockWaitMs = 10000;

// An advisory lock (flock) on the folder that holds the settings file, held while the file is
// read, changed and written. The system drops it when the program ends, however it ends, so a
// program killed in the middle of a write leaves no lock behind, and no lock file is needed.
class FolderLock {
public:
    explicit FolderLock(const QString& filePath)
        : m_fd(::open(FileName::encode(QFileInfo(filePath).absolutePath()).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool lock(int waitMs)
    {
        if (m_fd < 0)
            return false;
        QDeadlineTimer deadline(waitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
        return true;
    }

private:
    int m_fd;
};

// A file time within this span of the moment of reading may still change without showing in the
// file's stamp: file systems keep times in coarse ticks, so a second write in the same tick gives
// the same time.
constexpr qint64 settleNs = 1000000000;

qint64 nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

// Whether a write could replace `file`: its folder takes a new file, and the file, if there, may
// be written.
bool canReplace(const QString& file)
{
    const QByteArray path = FileName::encode(file);
    const QByteArray folder = FileName::encode(QFileInfo(file).absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

// The user's own settings file as the XDG base directories name it; empty when the environment
// names no home. A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
QString userSettingsFile()
{
    QString config = FileName::decode(qgetenv("XDG_CONFIG_HOME"));
    if (!config.startsWith(u'/')) {
        const QString home = FileName::decode(qgetenv("HOME"));
        if (!home.startsWith(u'/'))
            return {};
        config = home + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/furrowquill/Config.ini");
}

} // namespace

// The settings file as text and as lines, with the stamp of the state it was read from.
struct SettingsStore::ParsedFile {
    FileText file;
    std::vector<Line> lines;
    FileRead::FileStamp stamp;
    // Whether a later change of the file is sure to change its stamp.
    bool settled = false;
};

SettingsStore::SettingsStore(QString filePath) : m_filePath(std::move(filePath)) {}

SettingsStore::SettingsStore(QString userFile, QString defaultsFile)
    : m_filePath(std::move(userFile)), m_defaults(std::make_shared<const SettingsStore>(std::move(defaultsFile)))
{
}

SettingsStore SettingsStore::forDataFolder(const DataFolder& data)
{
    const QString file = data.settingsFile();
    const QString userFile = userSettingsFile();
    // A missing data folder, or one whose file can be written, is used as it is: a write then
    // fails, or succeeds, there.
    if (!QFileInfo(data.folder()).isDir() || canReplace(file) || userFile.isEmpty())
        return SettingsStore(file);
    return SettingsStore(userFile, file);
}

SettingsStore::~SettingsStore() = default;

std::shared_ptr<const SettingsStore::ParsedFile> SettingsStore::parsedFile() const
{
    if (m_parsed && m_parsed->settled && FileRead::currentStamp(m_filePath) == m_parsed->stamp)
        return m_parsed;
    m_parsed.reset();
    const qint64 readAt = nowNs();
    const std::optional<FileRead::FileContents> contents = FileRead::readFileIfPresent(m_filePath);
    if (!contents)
        return nullptr;
    auto parsed = std::make_shared<ParsedFile>();
    parsed->file = decodeFile(contents->bytes);
    parsed->lines = classifyLines(parsed->file.text);
    parsed->stamp = contents->stamp;
    parsed->settled = readAt - contents->stamp.modifiedNs > settleNs;
    m_parsed = parsed;
    return m_parsed;
}

std::optional<QString> SettingsStore::find(const QString& section, const QString& key) const
{
    // As GetPrivateProfileString does, a file that cannot be read gives the default.
    std::shared_ptr<const ParsedFile> parsed;
    try {
        parsed = parsedFile();
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!parsed)
        return std::nullopt;
    const std::vector<Line>& lines = parsed->lines;
    const std::optional<SectionRange> range = findSection(lines, trimmed(section));
    if (!range)
        return std::nullopt;
    const std::optional<std::size_t> found = findKey(lines, *range, trimmed(key));
    if (!found)
        return std::nullopt;

    const Line& line = lines[*found];
    QString value = trimmed(QStringView(parsed->file.text).sliced(line.valueStart, line.end - line.valueStart));
    if (isEnclosedInQuotes(value))
        value = value.sliced(1, value.size() - 2);
    value.truncate(maxValueLength);
    return value;
}

QString SettingsStore::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (std::optional<QString> value = find(section, key))
        return *value;
    return m_defaults ? m_defaults->ReadString(section, key, defaultValue) : defaultValue;
}

void SettingsStore::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The user's folder is made on the first write.
    if (m_defaults && !QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        throw cannotWrite(m_filePath);

    // Read, change and write under the lock, so that a write by another program between our read
    // and our rename is not lost.
    FolderLock lock(m_filePath);
    if (!lock.lock(lockWaitMs))
        throw cannotWrite(m_filePath);

    // A file that exists but cannot be read would be replaced by one holding this key alone.
    FileText file;
    std::vector<Line> lines;
    try {
        if (const std::shared_ptr<const ParsedFile> parsed = parsedFile()) {
            file = parsed->file;
            lines = parsed->lines;
        }
    } catch (const Error&) {
        throw cannotWrite(m_filePath);
    }
    file.text = withValue(file.text, lines, trimmed(section), trimmed(key), storedValue(value));
    const QByteArray bytes = encodeFile(file);
    m_parsed.reset();

    if (AtomicFileWrite::writeFile(m_filePath, bytes))
        throw cannotWrite(m_filePath);
}

void SettingsStore::removeLeftoversOfInterruptedWrites() const
{
    AtomicFileWrite::removeLeftovers(m_filePath);
}
