#include "widgets/TAdvMemo.h"

#include "widgets/XmlHighlighter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>
#include <utility>

TAdvMemo::TAdvMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFont(editorFont(10));
    updateTabStops();

    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Base, Qt::white);
        colours.setColor(group, QPalette::Text, Qt::black);
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);
    // A style sheet's selection colours would win over the palette's; the editor's own sheet wins
    // over the application's.
    setStyleSheet(QStringLiteral("TAdvMemo { selection-background-color: #000080; selection-color: #ffffff; }"));
}

namespace {

// The lines as the editor's document holds them once given `lines`: a document breaks lines at
// line feeds, carriage returns (CR LF counting as one break), paragraph separators and its own
// two frame marks.
QStringList asDocumentLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return {QString()};
    const auto breaksLine = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1);
    };
    QStringList result;
    for (const QString& line : lines) {
        if (std::none_of(line.begin(), line.end(), breaksLine)) {
            result << line;
            continue;
        }
        qsizetype start = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!breaksLine(line.at(i)))
                continue;
            result << line.mid(start, i - start);
            if (line.at(i) == u'\r' && i + 1 < line.size() && line.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        // A carriage return at the end of a line and the line feed after it are one break.
        const bool brokenByTheLineFeedAfter = line.endsWith(u'\r') && &line != &lines.back();
        if (!brokenByTheLineFeedAfter)
            result << line.mid(start);
    }
    return result;
}

// The lines joined by line feeds, as the editor's document takes them.
QString joinedLines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

QString joinedLines(const TextLines::Utf8Lines& lines)
{
    return lines.joined(QLatin1Char('\n'));
}

QStringList asStringList(const QStringList& lines)
{
    return lines;
}

QStringList asStringList(const TextLines::Utf8Lines& lines)
{
    return lines.toStringList();
}

} // namespace

QStringList TAdvMemo::waitingLines() const
{
    return std::visit([](const auto& lines) { return asStringList(lines); }, m_waitingLines);
}

QStringList TAdvMemo::Lines() const
{
    if (m_waiting)
        return asDocumentLines(waitingLines());
    QStringList lines;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

template <typename Given> void TAdvMemo::setOrKeepLines(const Given& lines)
{
    if (m_filledWhenShown && !isVisible()) {
        m_waitingLines = lines;
        m_waiting = true;
        return;
    }
    fill(joinedLines(lines));
}

void TAdvMemo::setLines(const QStringList& lines)
{
    m_givenUtf8Lines.reset();
    setOrKeepLines(lines);
}

void TAdvMemo::setLines(const TextLines::Utf8Lines& lines)
{
    m_givenUtf8Lines = lines;
    setOrKeepLines(lines);
}

const TextLines::Utf8Lines* TAdvMemo::givenUtf8Lines() const
{
    return m_givenUtf8Lines ? &*m_givenUtf8Lines : nullptr;
}

void TAdvMemo::setFilledWhenShown(bool filledWhenShown)
{
    m_filledWhenShown = filledWhenShown;
    if (!m_filledWhenShown)
        fillWaitingLines();
}

void TAdvMemo::fillWaitingLines()
{
    if (m_waiting)
        fill(std::visit([](const auto& lines) { return joinedLines(lines); }, m_waitingLines));
}

void TAdvMemo::showEvent(QShowEvent* event)
{
    fillWaitingLines();
    QPlainTextEdit::showEvent(event);
}

void TAdvMemo::fill(const QString& text)
{
    m_waiting = false;
    m_waitingLines = QStringList();
    setPlainText(text);
    // The first lines are coloured before their layouts are made for showing them.
    if (m_highlighter)
        colourVisibleLines();
}

QFont TAdvMemo::editorFont(qreal pointSize)
{
    // Asked of the font database once: the answer takes it a good while.
    static const bool courierNewInstalled = QFontDatabase::hasFamily(QStringLiteral("Courier New"));
    QFont font = courierNewInstalled ? QFont(QStringLiteral("Courier New"))
                                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pointSize);
    return font;
}

void TAdvMemo::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateTabStops();
}

void TAdvMemo::colourOnDemand(XmlHighlighter* highlighter)
{
    m_highlighter = highlighter;
    if (m_highlighter)
        m_highlighter->setColouringOnDemand(true);
    viewport()->update();
}

// The margin line goes under the text.
void TAdvMemo::paintEvent(QPaintEvent* event)
{
    if (m_highlighter)
        colourVisibleLines();
    {
        QPainter painter(viewport());
        painter.setPen(rightMarginColour());
        const int x = qRound(rightMarginX());
        painter.drawLine(x, 0, x, viewport()->height());
    }
    QPlainTextEdit::paintEvent(event);
}

// Only plain text reaches the clipboard. The selection marks line breaks with the paragraph
// separator, which other programs do not read as one.
QMimeData* TAdvMemo::createMimeDataFromSelection() const
{
    auto* plainText = new QMimeData;
    plainText->setText(textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    return plainText;
}

// The descriptor indents by tabs, one per level; Qt's default stop of 80 pixels would push a
// store item's lines halfway across the preview.
void TAdvMemo::updateTabStops()
{
    setTabStopDistance(tabColumns * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
}

// The lines in view, and of each the columns between the view's left and right edges. Both are
// reckoned from the font rather than from the lines' layouts, which would otherwise be made once
// without colours and then again with them: no line is lower than one of the editor's font, no
// character narrower than one of the highlighter's smaller fonts, none wider than a tab.
void TAdvMemo::colourVisibleLines()
{
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    const qreal narrowest =
        QFontMetricsF(XmlHighlighter::format(QStringLiteral("delimiter")).font()).horizontalAdvance(QLatin1Char(' '));
    if (lineHeight <= 0 || narrowest <= 0)
        return;
    const qreal left = std::max<qreal>(0, -contentOffset().x() - document()->documentMargin());
    const int from = int(left / std::max(tabStopDistance(), narrowest));
    const int to = int(std::ceil((left + viewport()->width()) / narrowest)) + 1;
    const int lines = int(std::ceil(viewport()->height() / lineHeight)) + 1;
    QTextBlock block = firstVisibleBlock();
    for (int line = 0; line < lines && block.isValid(); ++line, block = block.next())
        m_highlighter->colourColumns(block, from, to);
}

qreal TAdvMemo::rightMarginX() const
{
    const qreal column = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
    return contentOffset().x() + document()->documentMargin() + rightMarginColumn * column;
}
