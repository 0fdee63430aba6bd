#include "descriptor/ListItems.h"

#include "xml/XmlCharacters.h"

#include <QVarLengthArray>
#include <algorithm>

namespace {

// What QString::toCaseFolded() makes of an ASCII character.
constexpr char foldedAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

enum class Letters {
    FoldedAscii, // ASCII without capitals: the text is its own fold
    Ascii,
    Other,
};

// Whether the UTF-8 is ASCII, and then whether it is already folded (has no capitals). One pass
// without an early exit, over bytes, which the compiler makes into few steps of many bytes.
Letters lettersOf(QByteArrayView utf8)
{
    unsigned char highBits = 0;
    unsigned char capitals = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        highBits |= byte;
        capitals |= static_cast<unsigned char>(byte - 'A') < 26;
    }
    return highBits >= 0x80 ? Letters::Other : capitals ? Letters::Ascii : Letters::FoldedAscii;
}

// The hash of the fold of an ASCII text.
size_t hashOfLowered(QByteArrayView ascii)
{
    QVarLengthArray<char, 64> lowered(ascii.size());
    std::transform(ascii.begin(), ascii.end(), lowered.begin(), foldedAscii);
    return qHash(QByteArrayView(lowered.data(), lowered.size()));
}

} // namespace

// A text as the index compares texts: its case-folded UTF-16, and the hash of the fold's UTF-8,
// which texts of one fold share. An ASCII text is kept as its bytes, which are compared a byte at a
// time, and hashed as they are when they hold no capital, else in lower case; any other text is
// folded by QString.
class ListItems::Folded {
public:
    static Folded ofUtf8(QByteArrayView utf8)
    {
        switch (lettersOf(utf8)) {
        case Letters::FoldedAscii:
            return Folded(utf8, qHash(utf8));
        case Letters::Ascii:
            return Folded(utf8, hashOfLowered(utf8));
        case Letters::Other:
            break;
        }
        return ofFold(Xml::fromUtf8(utf8.data(), utf8.size()).toCaseFolded());
    }

    static Folded ofText(const QString& text) { return ofFold(text.toCaseFolded()); }

    size_t hash() const { return m_hash; }

    // Whether the text is the ASCII text `utf8` spells: a short cut for the texts of a file, which
    // are mostly spelled as the list spells them.
    bool isSpelled(QByteArrayView utf8) const { return m_isAscii && m_ascii == utf8; }

    friend bool operator==(const Folded& a, const Folded& b)
    {
        if (a.m_isAscii && b.m_isAscii)
            return a.m_ascii.size() == b.m_ascii.size() &&
                   std::equal(a.m_ascii.begin(), a.m_ascii.end(), b.m_ascii.begin(),
                              [](char x, char y) { return foldedAscii(x) == foldedAscii(y); });
        if (a.m_isAscii || b.m_isAscii)
            return a.m_isAscii ? a.foldsTo(b.m_fold) : b.foldsTo(a.m_fold);
        return a.m_fold == b.m_fold;
    }

private:
    Folded(QByteArrayView ascii, size_t hash) : m_isAscii(true), m_ascii(ascii), m_hash(hash) {}
    Folded(QString fold, size_t hash) : m_isAscii(false), m_fold(std::move(fold)), m_hash(hash) {}

    static Folded ofFold(QString fold)
    {
        const size_t hash = qHash(fold.toUtf8());
        return Folded(std::move(fold), hash);
    }

    // Whether this ASCII text folds to `fold`.
    bool foldsTo(const QString& fold) const
    {
        return m_ascii.size() == fold.size() &&
               std::equal(m_ascii.begin(), m_ascii.end(), fold.begin(),
                          [](char x, QChar y) { return char16_t(foldedAscii(x)) == y.unicode(); });
    }

    bool m_isAscii;
    QByteArrayView m_ascii;
    QString m_fold;
    size_t m_hash;
};

void ListItems::clear()
{
    m_bytes.clear();
    m_ends.clear();
    m_withoutUtf8.clear();
    m_slots.clear();
    m_used = 0;
}

QString ListItems::text(int index) const
{
    if (const std::optional<QByteArrayView> bytes = utf8(index))
        return Xml::fromUtf8(bytes->data(), bytes->size());
    return m_withoutUtf8.value(index);
}

ListItems::Folded ListItems::foldedItem(int index) const
{
    if (const std::optional<QByteArrayView> bytes = utf8(index))
        return Folded::ofUtf8(*bytes);
    return Folded::ofText(m_withoutUtf8.value(index));
}

int ListItems::indexOf(const QString& text) const
{
    return find(Folded::ofText(text));
}

int ListItems::indexOfUtf8(QByteArrayView utf8) const
{
    return find(Folded::ofUtf8(utf8));
}

int ListItems::find(const Folded& folded) const
{
    if (m_slots.empty())
        return -1;
    return m_slots[slotFor(folded)].position;
}

void ListItems::append(const QString& text)
{
    indexOrTake(Folded::ofText(text), count());
    store(text);
}

int ListItems::indexOfOrAppend(const QString& text)
{
    const int position = indexOrTake(Folded::ofText(text), count());
    if (position == count())
        store(text);
    return position;
}

int ListItems::indexOfOrAppendUtf8(QByteArrayView utf8)
{
    const int position = indexOrTake(Folded::ofUtf8(utf8), count());
    if (position == count()) {
        m_bytes.append(utf8);
        m_ends.push_back(quint32(m_bytes.size()));
    }
    return position;
}

// The position of the first item of the folded text, or when the index has none, `position`,
// which the index then holds for it.
int ListItems::indexOrTake(const Folded& folded, int position)
{
    makeRoomForOneMore();
    Slot& slot = m_slots[slotFor(folded)];
    if (slot.position < 0) {
        slot = {quint32(folded.hash()), position};
        ++m_used;
    }
    return slot.position;
}

// An item with a lone surrogate has no UTF-8 of its own: toUtf8() would stand in a replacement
// character, which a file's text could spell without naming this item.
void ListItems::store(const QString& text)
{
    if (text.isValidUtf16())
        m_bytes.append(text.toUtf8());
    else
        m_withoutUtf8.insert(count(), text);
    m_ends.push_back(quint32(m_bytes.size()));
}

void ListItems::replace(int index, const QString& text)
{
    const qsizetype first = begin(index);
    const qsizetype oldSize = m_ends.at(size_t(index)) - first;
    const QByteArray bytes = text.isValidUtf16() ? text.toUtf8() : QByteArray();
    m_bytes.replace(first, oldSize, bytes);
    const qsizetype shift = bytes.size() - oldSize;
    for (size_t i = size_t(index); i < m_ends.size(); ++i)
        m_ends[i] = quint32(m_ends[i] + shift);
    if (text.isValidUtf16())
        m_withoutUtf8.remove(index);
    else
        m_withoutUtf8.insert(index, text);
    rebuildIndex();
}

size_t ListItems::slotFor(const Folded& folded) const
{
    const size_t mask = m_slots.size() - 1;
    const auto hash = quint32(folded.hash());
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.position < 0 || (slot.hash == hash && holds(slot.position, folded)))
            return i;
    }
}

bool ListItems::holds(int index, const Folded& folded) const
{
    const std::optional<QByteArrayView> bytes = utf8(index);
    return (bytes && folded.isSpelled(*bytes)) || foldedItem(index) == folded;
}

void ListItems::makeRoomForOneMore()
{
    if (4 * (m_used + 1) <= 3 * qsizetype(m_slots.size()))
        return;
    std::vector<Slot> old(std::max<size_t>(16, 2 * m_slots.size()));
    old.swap(m_slots);
    // The texts of the slots differ, so each goes to the first free place from its hash on.
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position < 0)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].position >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void ListItems::rebuildIndex()
{
    m_slots.clear();
    m_used = 0;
    for (int i = 0; i < count(); ++i)
        indexOrTake(foldedItem(i), i);
}
