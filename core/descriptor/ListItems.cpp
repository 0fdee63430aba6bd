#include "descriptor/ListItems.h"

#include "xml/XmlCharacters.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// What QString::toCaseFolded() makes of an ASCII character.
constexpr char foldedAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool holdsOnlyAscii(QByteArrayView utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One step of the hash: the product of the state, with the next eight bytes in, and an odd
// constant, its two halves folded together so that every bit of the input moves the low bits.
quint64 mixed(quint64 state, quint64 word)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(state ^ word) * 0x9E3779B97F4A7C15U;
    return quint64(product) ^ quint64(product >> 64);
}

// The hash's first state, another in each run of the program, so that a file cannot be made of
// names whose hashes agree in every run and fill one run of the index's slots.
quint64 firstState()
{
    static const quint64 state = mixed(0x243F6A8885A308D3U, quint64(QHashSeed::globalSeed()));
    return state;
}

quint64 eightBytesAt(const char* bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, 8);
    return word;
}

} // namespace

// A text as the index compares texts. A text from UTF-8 is first compared as spelled, byte for
// byte: the texts of a file are mostly spelled as the list spells them. Then an ASCII text is
// compared by its bytes without regard to letter case, and any other by its fold, which QString
// makes.
class ListItems::Folded {
public:
    static Folded ofAscii(QByteArrayView ascii) { return Folded(ascii, true, true, {}); }
    static Folded ofOtherUtf8(QByteArrayView utf8) { return Folded(utf8, true, false, foldOf(utf8)); }
    static Folded ofUtf8(QByteArrayView utf8) { return holdsOnlyAscii(utf8) ? ofAscii(utf8) : ofOtherUtf8(utf8); }
    static Folded ofText(const QString& text) { return Folded({}, false, false, text.toCaseFolded()); }

    bool isAscii() const { return m_isAscii; }
    const QString& fold() const { return m_fold; }

    // Whether this is a text from UTF-8 spelled as `utf8`.
    bool isSpelled(QByteArrayView utf8) const { return m_isUtf8 && m_utf8 == utf8; }

    friend bool operator==(const Folded& a, const Folded& b)
    {
        if (a.m_isAscii && b.m_isAscii)
            return a.m_utf8.size() == b.m_utf8.size() &&
                   std::equal(a.m_utf8.begin(), a.m_utf8.end(), b.m_utf8.begin(),
                              [](char x, char y) { return foldedAscii(x) == foldedAscii(y); });
        if (a.m_isAscii || b.m_isAscii)
            return a.m_isAscii ? a.foldsTo(b.m_fold) : b.foldsTo(a.m_fold);
        return a.m_fold == b.m_fold;
    }

private:
    Folded(QByteArrayView utf8, bool isUtf8, bool isAscii, QString fold)
        : m_utf8(utf8), m_isUtf8(isUtf8), m_isAscii(isAscii), m_fold(std::move(fold))
    {
    }

    static QString foldOf(QByteArrayView utf8) { return Xml::fromUtf8(utf8.data(), utf8.size()).toCaseFolded(); }

    // Whether this ASCII text folds to `fold`.
    bool foldsTo(const QString& fold) const
    {
        return m_utf8.size() == fold.size() &&
               std::equal(m_utf8.begin(), m_utf8.end(), fold.begin(),
                          [](char x, QChar y) { return char16_t(foldedAscii(x)) == y.unicode(); });
    }

    // The text as spelled, for a text from UTF-8.
    QByteArrayView m_utf8;
    bool m_isUtf8;
    bool m_isAscii;
    // The fold of a text that is not ASCII.
    QString m_fold;
};

void ListItems::clear()
{
    m_bytes.clear();
    m_shared.clear();
    m_ranges.clear();
    m_withoutUtf8.clear();
    m_slots.clear();
}

QString ListItems::text(int index) const
{
    if (const std::optional<QByteArrayView> bytes = utf8(index))
        return Xml::fromUtf8(bytes->data(), bytes->size());
    return m_withoutUtf8.value(index);
}

// The hash of the bytes with bit 5 of each set (or 0x20), and whether they are all ASCII, in one
// pass, eight bytes at a time. Setting bit 5 gives both cases of an ASCII letter the value of the
// small letter and leaves any other ASCII character one of its own, so that an ASCII text hashes
// as its fold does. The last eight bytes are read where they end, overlapping the eight before,
// and a text of fewer than eight bytes as two overlapping halves or as its first, middle and last
// byte: the hash has to take in every byte, but may take one twice.
ListItems::Hashed ListItems::hashOfUtf8(QByteArrayView utf8)
{
    constexpr quint64 bit5 = 0x2020202020202020U;
    const char* bytes = utf8.data();
    const auto size = size_t(utf8.size());
    quint64 state = mixed(firstState(), size);
    quint64 allBits = 0;
    const auto take = [&](quint64 word) {
        allBits |= word;
        state = mixed(state, word | bit5);
    };
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8)
            take(eightBytesAt(bytes + i));
        take(eightBytesAt(bytes + size - 8));
    } else if (size >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + size - 4, 4);
        take(quint64(first) << 32 | last);
    } else if (size > 0) {
        const auto byteAt = [&](size_t i) { return quint64(static_cast<unsigned char>(bytes[i])); };
        take(byteAt(0) << 16 | byteAt(size / 2) << 8 | byteAt(size - 1));
    }
    return {quint32(state), (allBits & 0x8080808080808080U) == 0};
}

// A text beyond ASCII is hashed by the UTF-8 of its fold, as an ASCII text is, so that one whose
// fold is an ASCII text (the Kelvin sign, the long s) meets that text.
quint32 ListItems::hashOfFold(const QString& fold)
{
    return hashOfUtf8(fold.toUtf8()).hash;
}

int ListItems::indexOf(const QString& text) const
{
    const Folded folded = Folded::ofText(text);
    return find(hashOfFold(folded.fold()), [&](int index) { return holds(index, folded); });
}

int ListItems::indexOfUtf8(QByteArrayView utf8) const
{
    const Hashed hashed = hashOfUtf8(utf8);
    if (hashed.isAscii)
        return find(hashed.hash, [&](int index) { return holdsAscii(index, utf8); });
    const Folded folded = Folded::ofOtherUtf8(utf8);
    return find(hashOfFold(folded.fold()), [&](int index) { return holds(index, folded); });
}

void ListItems::append(const QString& text)
{
    const Folded folded = Folded::ofText(text);
    indexOrTake(hashOfFold(folded.fold()), count(), [&](int index) { return holds(index, folded); });
    store(text);
}

int ListItems::indexOfOrAppend(const QString& text)
{
    const Folded folded = Folded::ofText(text);
    const int position =
        indexOrTake(hashOfFold(folded.fold()), count(), [&](int index) { return holds(index, folded); });
    if (position == count())
        store(text);
    return position;
}

int ListItems::indexOfOrAppendUtf8(QByteArrayView utf8)
{
    const Hashed hashed = hashOfUtf8(utf8);
    return hashed.isAscii ? indexOfOrAppendAscii(utf8, hashed.hash, nullptr) : indexOfOrAppendOtherUtf8(utf8, nullptr);
}

// In parts: the texts are hashed, their first slots read, then each found where its first slot
// names an item spelled as it is, or else looked up. The first slots of a part are read without
// one read waiting for another, so that their memory comes in for the part at once. A slot, once
// taken, holds the same until the index grows.
void ListItems::indexesOfOrAppendUtf8(std::span<const QByteArrayView> texts, const QByteArray& holder, int* indexes)
{
    constexpr size_t partSize = 32;
    Hashed hashed[partSize];
    quint32 firstSlots[partSize];
    for (size_t at = 0; at < texts.size(); at += partSize) {
        const size_t size = std::min(partSize, texts.size() - at);
        for (size_t i = 0; i < size; ++i)
            hashed[i] = hashOfUtf8(texts[at + i]);
        const quint32 mask = positionMask();
        for (size_t i = 0; i < size; ++i)
            firstSlots[i] = m_slots.empty() ? freeSlot : m_slots[hashed[i].hash & mask];
        for (size_t i = 0; i < size; ++i) {
            const QByteArrayView utf8 = texts[at + i];
            const quint32 slot = firstSlots[i];
            const int position = int(slot & mask);
            if (hashed[i].isAscii && positionMask() == mask && slot != freeSlot &&
                (slot & ~mask) == (hashed[i].hash & ~mask) && isSpelled(position, utf8))
                indexes[at + i] = position;
            else
                indexes[at + i] = hashed[i].isAscii ? indexOfOrAppendAscii(utf8, hashed[i].hash, &holder)
                                                    : indexOfOrAppendOtherUtf8(utf8, &holder);
        }
    }
}

// indexOrTake() and holdsAscii() written out, as nearly every look-up of a reader comes here.
int ListItems::indexOfOrAppendAscii(QByteArrayView ascii, quint32 hash, const QByteArray* holder)
{
    if (needsRoomForOneMore())
        growIndex();
    const quint32 mask = positionMask();
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint32 slot = m_slots[i];
        if (slot == freeSlot) {
            const int position = count();
            m_slots[i] = (hash & ~mask) | quint32(position);
            appendUtf8(ascii, holder);
            return position;
        }
        const int position = int(slot & mask);
        if ((slot & ~mask) == (hash & ~mask) && (isSpelled(position, ascii) || holdsIgnoringCase(position, ascii)))
            return position;
    }
}

int ListItems::indexOfOrAppendOtherUtf8(QByteArrayView utf8, const QByteArray* holder)
{
    const Folded folded = Folded::ofOtherUtf8(utf8);
    const int position =
        indexOrTake(hashOfFold(folded.fold()), count(), [&](int index) { return holds(index, folded); });
    if (position == count())
        appendUtf8(utf8, holder);
    return position;
}

void ListItems::appendUtf8(QByteArrayView utf8, const QByteArray* holder)
{
    const std::less_equal<const char*> notAfter;
    if (holder && notAfter(holder->constData(), utf8.data()) &&
        notAfter(utf8.data() + utf8.size(), holder->constData() + holder->size())) {
        // Texts of one document at a time: those of another before it become the list's own.
        if (m_shared.constData() != holder->constData()) {
            keepOwnCopies();
            m_shared = *holder;
        }
        const auto begin = quint32(utf8.data() - m_shared.constData());
        m_ranges.push_back({begin | sharedBit, begin + quint32(utf8.size())});
        return;
    }
    const auto begin = quint32(m_bytes.size());
    m_bytes.append(utf8);
    m_ranges.push_back({begin, quint32(m_bytes.size())});
}

void ListItems::keepOwnCopies()
{
    if (m_shared.isNull())
        return;
    for (Range& range : m_ranges) {
        if (!(range.begin & sharedBit))
            continue;
        const quint32 begin = range.begin & ~sharedBit;
        const auto ownBegin = quint32(m_bytes.size());
        m_bytes.append(m_shared.constData() + begin, qsizetype(range.end - begin));
        range = {ownBegin, quint32(m_bytes.size())};
    }
    m_shared = QByteArray();
}

// An item with a lone surrogate has no UTF-8 of its own: toUtf8() would stand in a replacement
// character, which a file's text could spell without naming this item.
void ListItems::store(const QString& text)
{
    if (text.isValidUtf16()) {
        appendUtf8(text.toUtf8());
        return;
    }
    m_withoutUtf8.insert(count(), text);
    const auto end = quint32(m_bytes.size());
    m_ranges.push_back({end, end});
}

// An item's own text is replaced where it stands, the own texts behind it moved along; one that
// shares a document's bytes gets its new text at the end of the list's own block.
void ListItems::replace(int index, const QString& text)
{
    const QByteArray bytes = text.isValidUtf16() ? text.toUtf8() : QByteArray();
    Range& range = m_ranges.at(size_t(index));
    if (range.begin & sharedBit) {
        range.begin = quint32(m_bytes.size());
        m_bytes.append(bytes);
    } else {
        const quint32 oldEnd = range.end;
        m_bytes.replace(range.begin, range.end - range.begin, bytes);
        const qint64 shift = bytes.size() - qint64(oldEnd - range.begin);
        for (Range& other : m_ranges) {
            if (!(other.begin & sharedBit) && other.begin >= oldEnd && &other != &range) {
                other.begin = quint32(other.begin + shift);
                other.end = quint32(other.end + shift);
            }
        }
    }
    range.end = range.begin + quint32(bytes.size());
    if (text.isValidUtf16())
        m_withoutUtf8.remove(index);
    else
        m_withoutUtf8.insert(index, text);
    rebuildIndex();
}

ListItems::Folded ListItems::foldedItem(int index) const
{
    if (const std::optional<QByteArrayView> bytes = utf8(index))
        return Folded::ofUtf8(*bytes);
    return Folded::ofText(m_withoutUtf8.value(index));
}

template <typename Holds> int ListItems::indexOrTake(quint32 hash, int position, const Holds& holds)
{
    if (needsRoomForOneMore())
        growIndex();
    return take(hash, position, holds);
}

template <typename Holds> int ListItems::take(quint32 hash, int position, const Holds& holds)
{
    quint32& slot = m_slots[slotFor(hash, holds)];
    if (slot == freeSlot)
        slot = (hash & ~positionMask()) | quint32(position);
    return int(slot & positionMask());
}

template <typename Holds> int ListItems::find(quint32 hash, const Holds& holds) const
{
    if (m_slots.empty())
        return -1;
    const quint32 slot = m_slots[slotFor(hash, holds)];
    return slot == freeSlot ? -1 : int(slot & positionMask());
}

template <typename Holds> size_t ListItems::slotFor(quint32 hash, const Holds& holds) const
{
    const quint32 mask = positionMask();
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint32 slot = m_slots[i];
        if (slot == freeSlot || ((slot & ~mask) == (hash & ~mask) && holds(int(slot & mask))))
            return i;
    }
}

// The bytes as spelled first: a file mostly spells a name as the list does.
bool ListItems::holdsAscii(int index, QByteArrayView ascii) const
{
    return isSpelled(index, ascii) || holdsIgnoringCase(index, ascii);
}

bool ListItems::holdsIgnoringCase(int index, QByteArrayView ascii) const
{
    return foldedItem(index) == Folded::ofAscii(ascii);
}

bool ListItems::holds(int index, const Folded& folded) const
{
    const std::optional<QByteArrayView> bytes = utf8(index);
    return (bytes && folded.isSpelled(*bytes)) || foldedItem(index) == folded;
}

void ListItems::growIndex()
{
    indexItemsIn(std::max(2 * m_slots.size(), indexSizeFor(std::max(count() + 1, m_expected))));
}

void ListItems::rebuildIndex()
{
    indexItemsIn(indexSizeFor(count()));
}

size_t ListItems::indexSizeFor(int items)
{
    size_t size = 16;
    while (4 * size_t(items) > 3 * size)
        size *= 2;
    return size;
}

// In the items' order, so that the first item of each fold is the one found.
void ListItems::indexItemsIn(size_t size)
{
    m_slots.assign(size, freeSlot);
    for (int i = 0; i < count(); ++i) {
        if (const std::optional<QByteArrayView> bytes = utf8(i)) {
            if (const Hashed hashed = hashOfUtf8(*bytes); hashed.isAscii) {
                take(hashed.hash, i, [&](int index) { return holdsAscii(index, *bytes); });
                continue;
            }
        }
        const Folded folded = foldedItem(i);
        take(hashOfFold(folded.fold()), i, [&](int index) { return holds(index, folded); });
    }
}
