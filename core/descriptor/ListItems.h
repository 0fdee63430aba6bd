#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The items of a list, each found by its text without regard to letter case, as
// QString::toCaseFolded() ignores it. The texts are kept as UTF-8, one after another in one block,
// and a QString is made only when one is asked for: a reader may add hundreds of thousands of
// names read from a file, which then cost little more than their bytes. One index, by the folded
// text, holds the position of the first item of each fold, so that a look-up does not walk the
// list; ASCII texts, nearly all, are hashed and compared as bytes, without being converted.
class ListItems {
public:
    int count() const { return int(m_ends.size()); }
    void clear();

    QString text(int index) const;
    // The item's text in UTF-8; nothing for an item that has none, a text with a lone surrogate.
    std::optional<QByteArrayView> utf8(int index) const
    {
        const qsizetype first = begin(index);
        const qsizetype size = qsizetype(m_ends[size_t(index)]) - first;
        if (size == 0 && m_withoutUtf8.contains(index))
            return std::nullopt;
        return QByteArrayView(m_bytes.constData() + first, size);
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

    // Gives the item at `index` another text.
    void replace(int index, const QString& text);

private:
    class Folded;
    // A place in the index: the position of the first item of one folded text, with (a part of)
    // that text's hash, so that a look-up compares only texts of the same hash; a position of -1
    // while free.
    struct Slot {
        quint32 hash = 0;
        qint32 position = -1;
    };

    qsizetype begin(int index) const { return index == 0 ? 0 : m_ends[size_t(index) - 1]; }
    Folded foldedItem(int index) const;
    void store(const QString& text);
    int indexOrTake(const Folded& folded, int position);
    int find(const Folded& folded) const;
    // The slot that holds the folded text, or the free one where it goes; the index is not empty.
    size_t slotFor(const Folded& folded) const;
    // Whether the item at `index` is the folded text.
    bool holds(int index, const Folded& folded) const;
    void makeRoomForOneMore();
    void rebuildIndex();

    // Every item's UTF-8, one after another; m_ends[i] is where item i ends.
    QByteArray m_bytes;
    std::vector<quint32> m_ends;
    // The items that have no UTF-8, by position; their bytes are empty.
    QHash<int, QString> m_withoutUtf8;
    // Open addressing: a size of a power of two, at most three quarters of it used.
    std::vector<Slot> m_slots;
    qsizetype m_used = 0;
};
