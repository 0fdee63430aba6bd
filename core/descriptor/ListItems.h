#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

// The items of a list, each found by its text without regard to letter case, as
// QString::toCaseFolded() ignores it. The texts are kept as UTF-8 in one block, and a QString is
// made only when one is asked for: a reader may add hundreds of thousands of names read from a
// file, which then cost little more than their bytes, or nothing beyond where they are when they
// stay in the bytes of the document they were read from. One index, by the folded text, holds the
// position of the first item of each fold, so that a look-up does not walk the list; ASCII texts,
// nearly all, are hashed and compared as bytes, without being converted.
class ListItems {
public:
    int count() const { return int(m_ranges.size()); }
    void clear();

    QString text(int index) const;
    // The item's text in UTF-8; nothing for an item that has none, a text with a lone surrogate.
    std::optional<QByteArrayView> utf8(int index) const
    {
        const QByteArrayView bytes = bytesOf(index);
        if (bytes.isEmpty() && m_withoutUtf8.contains(index))
            return std::nullopt;
        return bytes;
    }

    // The position of the first item equal to the text when letter case is ignored, or -1. The
    // UTF-8 is valid UTF-8, as a loaded document holds it.
    int indexOf(const QString& text) const;
    int indexOfUtf8(QByteArrayView utf8) const;

    // Adds the text after the last item.
    void append(const QString& text);
    // indexOf(), or when there is no such item the position of the text, added after the last item.
    int indexOfOrAppend(const QString& text);
    int indexOfOrAppendUtf8(QByteArrayView utf8);
    // That of each text in turn, the positions into `indexes`, which has room for as many. The
    // same as one call each, but that where a text lies in `holder`, the bytes of a loaded
    // document, an added item shares them rather than copying its text, and keeps them in memory
    // until keepOwnCopies() or a text added from other such bytes. The texts are taken a few at a
    // time, so that the look-ups of texts whose places in the index are not in the cache wait for
    // the memory together rather than one after the other.
    void indexesOfOrAppendUtf8(std::span<const QByteArrayView> texts, const QByteArray& holder, int* indexes);
    // Copies the texts that share another's bytes into the list's own block, and lets go of them.
    void keepOwnCopies();

    // Gives the item at `index` another text.
    void replace(int index, const QString& text);

    // That `more` items may be added one by one: the index, the next time it grows, grows at once
    // for as many.
    void expectMore(int more)
    {
        m_expected = count() + more;
        m_ranges.reserve(size_t(m_expected));
    }

private:
    class Folded;
    // A text's hash, which texts of one fold share, and whether the text is ASCII, so that its
    // bytes without regard to letter case are its fold.
    struct Hashed {
        quint32 hash;
        bool isAscii;
    };
    // A free place in the index.
    static constexpr quint32 freeSlot = ~0U;

    // Where an item's UTF-8 is: bytes [begin, end) of m_bytes, or of m_shared where the begin has
    // `sharedBit` set.
    struct Range {
        quint32 begin;
        quint32 end;
    };
    static constexpr quint32 sharedBit = 0x80000000U;

    QByteArrayView bytesOf(int index) const
    {
        const Range range = m_ranges[size_t(index)];
        const quint32 begin = range.begin & ~sharedBit;
        const char* const block = range.begin & sharedBit ? m_shared.constData() : m_bytes.constData();
        return QByteArrayView(block + begin, qsizetype(range.end - begin));
    }
    static Hashed hashOfUtf8(QByteArrayView utf8);
    static quint32 hashOfFold(const QString& fold);
    int indexOfOrAppendAscii(QByteArrayView ascii, quint32 hash, const QByteArray* holder);
    int indexOfOrAppendOtherUtf8(QByteArrayView utf8, const QByteArray* holder);
    // Adds an item of the UTF-8, sharing the holder's bytes when it lies in them.
    void appendUtf8(QByteArrayView utf8, const QByteArray* holder = nullptr);
    void store(const QString& text);
    Folded foldedItem(int index) const;
    // The position of the first item whose text `holds` takes for its own, or when the index has
    // none, `position`, which the index then holds for the text.
    template <typename Holds> int indexOrTake(quint32 hash, int position, const Holds& holds);
    // The same in an index with room for one more.
    template <typename Holds> int take(quint32 hash, int position, const Holds& holds);
    template <typename Holds> int find(quint32 hash, const Holds& holds) const;
    // The slot of the first item whose text `holds` takes, or the free one where it goes; the
    // index is not empty.
    template <typename Holds> size_t slotFor(quint32 hash, const Holds& holds) const;
    // Whether the item's UTF-8 is these bytes, which are not empty: no look at the items that have
    // no UTF-8, whose bytes are empty.
    bool isSpelled(int index, QByteArrayView utf8) const
    {
        const QByteArrayView bytes = bytesOf(index);
        return bytes.size() == utf8.size() && !bytes.isEmpty() &&
               std::memcmp(bytes.data(), utf8.data(), size_t(bytes.size())) == 0;
    }
    // Whether the item at `index` is the ASCII text, or the folded text, ignoring letter case.
    bool holdsAscii(int index, QByteArrayView ascii) const;
    bool holdsIgnoringCase(int index, QByteArrayView ascii) const;
    bool holds(int index, const Folded& folded) const;
    quint32 positionMask() const { return quint32(m_slots.size() - 1); }
    // The index grows before the item that would use more than three quarters of it; its positions
    // need as many bits as the list has items, and the bits of the hashes beyond them are not kept,
    // so that every item is hashed again.
    bool needsRoomForOneMore() const { return 4 * (qsizetype(count()) + 1) > 3 * qsizetype(m_slots.size()); }
    void growIndex();
    void rebuildIndex();
    // The size of an index for as many items: the power of two of which they use at most three
    // quarters.
    static size_t indexSizeFor(int items);
    void indexItemsIn(size_t size);

    // The items' own UTF-8, and the bytes of the document the items read from it share.
    QByteArray m_bytes;
    QByteArray m_shared;
    std::vector<Range> m_ranges;
    // The items that have no UTF-8, by position; their bytes are empty.
    QHash<int, QString> m_withoutUtf8;
    // The index: open addressing, a size of a power of two, at most three quarters of it used. A
    // slot holds the position of the first item of one folded text in its low bits, as many as
    // the size of the index has (there are fewer items than slots), and in the others the same bits
    // of the text's hash, so that a look-up compares only texts whose hashes agree in those.
    std::vector<quint32> m_slots;
    // The count expectMore() last told of.
    int m_expected = 0;
};
