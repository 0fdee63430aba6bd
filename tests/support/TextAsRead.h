#pragma once

#include "xml/XmlDocument.h"

#include <QString>

// `text` as the reader takes it from a descriptor: the UTF-8 of an element's text.
inline XmlText textAsRead(const QString& text)
{
    XmlDocument document;
    document.loadFromBytes("<a/>", QStringLiteral("text.xml"));
    XmlNode element = document.DocumentElement();
    element.setText(text);
    return document.textOf(element);
}
