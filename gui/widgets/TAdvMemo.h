#pragma once

#include "base/TextLines.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <variant>

class XmlHighlighter;

// The preview editor: read-only text whose lines are the descriptor's text. The text can be
// selected and copied (as plain text), not changed; long lines scroll sideways; a light grey right
// margin is drawn at 80 columns; tabs stop every four columns; selected text is white on navy;
// the font is Courier New 10 pt where installed, else the desktop's fixed-width font.
class TAdvMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TAdvMemo(QWidget* parent = nullptr);

    // The lines, as the editor holds them (no line break at the end of each). An empty editor
    // holds one empty line.
    QStringList Lines() const; // platform name, kept as the editor component spells it
    // Replaces the whole text with `lines`.
    void setLines(const QStringList& lines);
    // The same for lines held as one UTF-8 text, such as the writer's: while they wait for the
    // editor to be shown, they are kept so, unconverted.
    void setLines(const TextLines::Utf8Lines& lines);
    // The lines as the last setLines() gave them when that was one UTF-8 text (sharing its bytes),
    // else null.
    const TextLines::Utf8Lines* givenUtf8Lines() const;

    // While on, lines given to a hidden editor are kept as they are and put into its document only
    // when it is shown: a text that nobody sees costs no layout and no colours. Lines() gives them
    // all the same. Off by default.
    void setFilledWhenShown(bool filledWhenShown);
    // Puts the waiting lines into the document now. The window that holds the editor calls it
    // just before it shows itself: once the editor is visible, filling it would lay the text out
    // before it is coloured, and the colours would lay it out once more.
    void fillWaitingLines();

    // Lets `highlighter`, which works on this editor's document, colour only the lines and columns
    // the editor shows, just before it paints them, so that a large text is shown as fast as a
    // plain one.
    void colourOnDemand(XmlHighlighter* highlighter);

    // Courier New at `pointSize` where it is installed, else the desktop's fixed-width font.
    static QFont editorFont(qreal pointSize);

    // The column at which the right margin line stands, and its colour.
    static constexpr int rightMarginColumn = 80;
    static QColor rightMarginColour() { return QColor(226, 226, 226); }
    // A tab reaches to the next multiple of this many columns.
    static constexpr int tabColumns = 4;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void updateTabStops();
    qreal rightMarginX() const;
    void colourVisibleLines();
    template <typename Given> void setOrKeepLines(const Given& lines);
    QStringList waitingLines() const;
    void fill(const QString& text);

    QPointer<XmlHighlighter> m_highlighter;
    bool m_filledWhenShown = false;
    // The lines waiting for the editor to be shown, when m_waiting, in the form they were given.
    std::variant<QStringList, TextLines::Utf8Lines> m_waitingLines;
    bool m_waiting = false;
    std::optional<TextLines::Utf8Lines> m_givenUtf8Lines;
};
