/*
 * Turns one fix into bytes before and after, shows them as a diff and writes the change on
 * request. The constructor does the preparing: a file to create is only encoded, while a replaced
 * value is changed in the tree of a descriptor opened in a workspace, from which the new bytes are
 * made. apply() tells the two cases apart by whether that workspace exists, and checks first that
 * the target has not changed since.
 */
#include "engine/ModFix.h"

#include "base/AtomicFileWrite.h"
#include "base/Error.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "engine/DocumentCommands.h"
#include "engine/ModArchive.h"

#include <QFileInfo>

namespace {

// The element on `line` whose attribute value or whole text is `value`, as the fix names it.
// Gives the null node when there is none.
XmlNode holderOf(const XmlDocument& document, const XmlNode& element, qsizetype line, const QString& value,
                 QString* attributeName)
{
    // Siblings are taken by the loop and children by recursion, in document order, so the first
    // match wins.
    for (XmlNode node = element; !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        if (document.lineOf(node) == line) {
            for (const auto& [name, attributeValue] : node.attributes()) {
                if (attributeValue == value) {
                    *attributeName = name;
                    return node;
                }
            }
            // Text is compared without the white space around it, an attribute's value exactly as
            // it stands. The emptied attribute name tells the caller that the text matched.
            if (const auto text = node.joinedText(); text && text->trimmed() == value) {
                attributeName->clear();
                return node;
            }
        }
        // Children are searched whatever line their parent is on, since they may stand on a later
        // one.
        if (const XmlNode inner = holderOf(document, node.firstChild(), line, value, attributeName); !inner.isNull())
            return inner;
    }
    return {};
}

QString outOfDate(const QString& file)
{
    return QStringLiteral("Die Korrektur passt nicht mehr zu „%1“: Die Datei wurde seit der Prüfung geändert.")
        .arg(MessageText::fileName(file));
}

} // namespace

ModFix::ModFix(const QString& modPath, const ModCheck::Fix& fix, const SettingsStore& settings, const DataFolder& data)
    : m_fix(fix)
{
    const bool archive = ModArchive::isArchivePath(modPath);
    if (fix.kind == ModCheck::Fix::Kind::CreateFile) {
        if (archive)
            throw Error(QStringLiteral("In ein Archiv legt die Korrektur keine Datei; legen Sie „%1“ in den Modordner "
                                       "und packen Sie ihn neu.")
                            .arg(MessageText::fileName(fix.file)));
        m_target = modPath + u'/' + fix.file;
        m_shownName = fix.file;
        if (QFileInfo::exists(m_target))
            throw Error(outOfDate(m_target));
        m_after = fix.to.toUtf8();
        // m_workspace stays null here, which is how apply() knows that a file is to be created.
        return;
    }
    m_target = archive ? modPath : modPath + u'/' + fix.file;
    m_shownName = fix.file;
    // For an archive these are the descriptor's bytes, though m_target is the archive itself; the
    // diff is thus one of the descriptor.
    m_before = archive ? ModArchive::readDescriptor(modPath).bytes : FileRead::readFile(m_target);
    m_workspace = std::make_unique<Workspace>();
    DocumentCommands::fillAtStart(*m_workspace, settings, data);
    DocumentCommands::openDescriptor(*m_workspace, settings, data, m_target);
    DocumentCommands::markUnchanged(*m_workspace); // as Open leaves it: the file's stamp taken
    // The loaded tree, which Save writes back where the form changed nothing, takes the change.
    QString attribute;
    XmlNode holder =
        holderOf(m_workspace->document, m_workspace->document.DocumentElement(), fix.line, fix.from, &attribute);
    // No element on that line holds the old value any more, so nothing is changed on a guess.
    if (holder.isNull())
        throw Error(outOfDate(m_target));
    if (attribute.isEmpty())
        holder.setText(fix.to);
    else
        holder.setAttribute(attribute, fix.to);
    // Must follow the change of the tree: m_after is made from the lines brought up to date here.
    DocumentCommands::updateDescriptorLines(*m_workspace, Extra::OtherElements::Keep);
    m_after = DocumentCommands::savedFileBytes(m_workspace->descriptorLines);
}

// Defined here and not in the header, where Workspace is only declared: unique_ptr needs the whole
// type to delete it.
ModFix::~ModFix() = default;

QString ModFix::diff() const
{
    return unifiedDiff(m_shownName, m_before, m_after);
}

void ModFix::apply()
{
    if (!m_workspace) {
        // Tested again because the file may have appeared since the constructor looked. A second
        // apply() after a successful one throws here too.
        if (QFileInfo::exists(m_target))
            throw Error(outOfDate(m_target));
        if (const auto failure = AtomicFileWrite::writeFile(m_target, m_after))
            throw Error(QStringLiteral("Datei „%1“ kann nicht erstellt werden. %2")
                            .arg(MessageText::fileName(m_target), *failure));
        return;
    }
    // Compares with the state taken by markUnchanged in the constructor, so an edit made between
    // preview and apply() is not overwritten.
    if (DocumentCommands::changedOnDisk(*m_workspace))
        throw Error(outOfDate(m_target));
    DocumentCommands::saveTo(*m_workspace, m_target, Extra::OtherElements::Keep);
}

namespace {

// The lines of `bytes`, each with its line end.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // "a\nb" gives "a\n" and "b", empty input no lines. With the line end kept, a last line that
    // only gains its newline counts as changed.
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines << bytes.mid(start, next - start);
        start = next;
    }
    return lines;
}

void appendLine(QString& diff, char mark, const QByteArray& line)
{
    diff += QLatin1Char(mark);
    if (line.endsWith('\n')) {
        // Only the "\n" is cut off; a "\r" before it stays in the diff.
        diff += QString::fromUtf8(line.chopped(1)) + u'\n';
    } else {
        diff += QString::fromUtf8(line) + u'\n';
        diff += QStringLiteral("\\ No newline at end of file\n");
    }
}

QString hunkRange(qsizetype start, qsizetype count)
{
    // A range of no lines names the line before it.
    return QStringLiteral("%1,%2").arg(count == 0 ? start : start + 1).arg(count);
}

} // namespace

QString unifiedDiff(const QString& name, const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> a = linesOf(before);
    const QList<QByteArray> b = linesOf(after);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a.at(head) == b.at(head))
        ++head;
    qsizetype tail = 0;
    // Lines already counted in head are left out, or the two could overlap: from "x" to "x", "x"
    // head is 1 and tail stays 0, which leaves one added line.
    while (tail < a.size() - head && tail < b.size() - head && a.at(a.size() - 1 - tail) == b.at(b.size() - 1 - tail))
        ++tail;
    if (head == a.size() && head == b.size())
        return {};
    constexpr qsizetype context = 3;
    const qsizetype from = std::max<qsizetype>(0, head - context);
    const qsizetype aEnd = std::min(a.size(), a.size() - tail + context);
    const qsizetype bEnd = std::min(b.size(), b.size() - tail + context);
    // Both values go in with one call of arg, so a "%2" within the file's name is not taken for a
    // placeholder.
    QString diff = QStringLiteral("--- %1\n+++ b/%2\n")
                       .arg(before.isEmpty() ? QStringLiteral("/dev/null") : QStringLiteral("a/") + name, name);
    diff += QStringLiteral("@@ -%1 +%2 @@\n").arg(hunkRange(from, aEnd - from), hunkRange(from, bEnd - from));
    for (qsizetype i = from; i < head; ++i)
        appendLine(diff, ' ', a.at(i));
    for (qsizetype i = head; i < a.size() - tail; ++i)
        appendLine(diff, '-', a.at(i));
    for (qsizetype i = head; i < b.size() - tail; ++i)
        appendLine(diff, '+', b.at(i));
    // The common end is the same in both files, so taking it from `b` alone is enough.
    for (qsizetype i = b.size() - tail; i < bEnd; ++i)
        appendLine(diff, ' ', b.at(i));
    return diff;
}
