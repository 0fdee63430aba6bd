/*
 * Converts the viewed UTF-8 bytes to a QString anew on each call, caching nothing.
 */
#include "xml/XmlText.h"

#include "xml/XmlCharacters.h"

QString XmlText::toString() const
{
    return Xml::fromUtf8(m_utf8.data(), m_utf8.size());
}
