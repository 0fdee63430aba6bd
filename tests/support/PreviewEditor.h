#pragma once

#include "widgets/TAdvMemo.h"
#include "widgets/XmlHighlighter.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// The preview editor with its highlighter, as the preview window has them, holding `lines`.
struct PreviewEditor {
    explicit PreviewEditor(const QStringList& lines = {}) { memo.setLines(lines); }

    QTextBlock line(int number) const { return memo.document()->findBlockByNumber(number); }

    TAdvMemo memo;
    XmlHighlighter highlighter{memo.document()};
};
