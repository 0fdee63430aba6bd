#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// The text of an element as a document holds it, in UTF-8, taken from the document with
// XmlDocument::textOf(). Every character in it is one XML allows, as the document checked each text
// on its way in (by loading or by XmlNode::setText()), so it goes into a document again without a
// second check or a conversion. It keeps its bytes alive and outlives the document.
class XmlText {
public:
    XmlText() = default;

    QByteArrayView utf8() const { return m_utf8; }
    bool isEmpty() const { return m_utf8.isEmpty(); }
    // The text as XmlNode::text() gives it.
    QString toString() const;

    // Two copies of one text taken from a document hold the same bytes: they compare at once.
    friend bool operator==(const XmlText& a, const XmlText& b)
    {
        const bool sameBytes = a.m_utf8.data() == b.m_utf8.data() && a.m_utf8.size() == b.m_utf8.size();
        return sameBytes || a.m_utf8 == b.m_utf8;
    }

private:
    friend class XmlDocument;
    XmlText(QByteArray owner, QByteArrayView utf8, std::vector<int> place = {})
        : m_owner(std::move(owner)), m_utf8(utf8), m_place(std::move(place))
    {
    }

    // What keeps the bytes of m_utf8: a copy of them, or the whole text of the document.
    QByteArray m_owner;
    QByteArrayView m_utf8;
    // Where its element stood in the loaded tree, when the text shares the document's bytes: the
    // position among its parent's children of each element from the document element down.
    std::vector<int> m_place;
};
