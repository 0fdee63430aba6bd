#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text of an element as a document holds it, in UTF-8, taken from the document with
// XmlNode::xmlText(). Every character in it is one XML allows, as the document checked each text
// on its way in (by loading or by XmlNode::setText()), so it goes into a document again without a
// second check or a conversion. It holds its own bytes and outlives the document.
class XmlText {
public:
    XmlText() = default;

    QByteArrayView utf8() const { return m_utf8; }
    bool isEmpty() const { return m_utf8.isEmpty(); }
    // The text as XmlNode::Text() gives it.
    QString toString() const;

    friend bool operator==(const XmlText& a, const XmlText& b) { return a.m_utf8 == b.m_utf8; }

private:
    friend class XmlNode;
    explicit XmlText(QByteArray utf8) : m_utf8(std::move(utf8)) {}

    QByteArray m_utf8;
};
