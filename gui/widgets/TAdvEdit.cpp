#include "widgets/TAdvEdit.h"

#include "descriptor/DescriptorFields.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QValidator>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace {

// QLineEdit's cursorRect() starts this many pixels left of the cursor itself.
constexpr int cursorRectLeftReach = 5;

// Asks the edit whether a change may stand. QLineEdit undoes a change called Invalid as a whole,
// so a paste with one refused character leaves the text as it was.
class ChangeValidator : public QValidator {
public:
    ChangeValidator(std::function<bool(const QString&)> accepts, QObject* parent)
        : QValidator(parent), m_accepts(std::move(accepts))
    {
    }

    State validate(QString& input, int&) const override { return m_accepts(input) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString&)> m_accepts;
};

// Whether the key press puts its text into the edit, by the same test QLineEdit applies: a
// printable text without Ctrl (AltGr, which arrives as Ctrl+Alt on some keyboards, still types).
bool insertsText(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QString typed = event.text();
    return !typed.isEmpty() && typed.at(0).category() != QChar::Other_Control;
}

// Whether `shorter` is `longer` with some characters taken out.
bool isShortenedFrom(const QString& shorter, const QString& longer)
{
    if (shorter.size() >= longer.size())
        return false;
    qsizetype at = 0;
    for (QChar c : longer) {
        if (at < shorter.size() && shorter.at(at) == c)
            ++at;
    }
    return at == shorter.size();
}

} // namespace

TAdvEdit::TAdvEdit(EditField& field, const QString& labelCaption, const QRect& geometry, QWidget* parent)
    : QLineEdit(parent), m_field(&field), m_label(new QLabel(labelCaption, parent))
{
    // The parent's font, which a control under an application style sheet does not take by itself;
    // set before the label is measured, so that it is measured once, in the font it is shown in.
    m_label->setFont(parent->font());
    setFont(parent->font());
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setAutoFillBackground(false);
    m_label->setBuddy(this);
    setAccessibleName(spokenLabel(labelCaption));
    connect(this, &QObject::objectNameChanged, m_label,
            [this](const QString& name) { m_label->setObjectName(name + QStringLiteral("Label")); });

    setValidator(new ChangeValidator([this](const QString& text) { return acceptsResultingText(text); }, this));
    setCentred(field.kind() != EditField::Kind::Text);

    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_acceptedText = text; });
    // The field is the context of the user's edits: once it is gone, there is nothing to pass on.
    connect(this, &QLineEdit::textEdited, &field, [this](const QString& text) { passEditOn(text); });
    connect(&field, &EditField::changed, this, &TAdvEdit::showFieldValue);

    showFieldValue();
    setGeometry(geometry);
    placeLabel();
}

TAdvEdit::~TAdvEdit()
{
    delete m_label;
}

EditField& TAdvEdit::field() const
{
    return *m_field;
}

QLabel* TAdvEdit::label() const
{
    placeLabelWhenPending();
    return m_label;
}

QString TAdvEdit::LabelCaption() const
{
    return m_label ? m_label->text() : QString();
}

void TAdvEdit::setLabelCaption(const QString& caption)
{
    if (!m_label)
        return;
    m_label->setText(caption);
    setAccessibleName(spokenLabel(caption));
    placeLabel();
}

void TAdvEdit::setSuffix(const QString& suffix)
{
    if (m_field)
        m_field->setSuffix(suffix);
}

void TAdvEdit::setCentred(bool centred)
{
    setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

QString TAdvEdit::shownText() const
{
    if (!m_field)
        return text();
    return m_field->prefix() + text() + m_field->suffix();
}

void TAdvEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (m_label)
        m_label->setVisible(visible);
}

// The prefix and suffix sit in the text margins, which keeps them out of the value's reach for
// the cursor, the selection and the mouse. QLineEdit centres the value between the margins, so
// prefix, value and suffix come out centred as one text; they are drawn against the value's
// actual place, which follows from the cursor's.
void TAdvEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!m_field || (m_field->prefix().isEmpty() && m_field->suffix().isEmpty()))
        return;

    QTextLayout layout(text(), font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();

    const QRect cursor = cursorRect();
    const qreal valueLeft = cursor.x() + cursorRectLeftReach - qRound(line.cursorToX(cursorPosition()));
    const qreal valueRight = valueLeft + line.naturalTextWidth();
    const qreal baseline = cursor.y() + line.ascent();

    QStyleOptionFrame option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setClipRect(style()->subElementRect(QStyle::SE_LineEditContents, &option, this));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetricsF metrics(font());
    painter.drawText(QPointF(valueLeft - metrics.horizontalAdvance(m_field->prefix()), baseline), m_field->prefix());
    painter.drawText(QPointF(valueRight, baseline), m_field->suffix());
}

void TAdvEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (insertsText(*event) && typesRefusedCharacter(event->text())) {
        event->accept();
        return;
    }
    {
        const QScopedValueRollback typing(m_typing, true);
        QLineEdit::keyPressEvent(event);
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        finishEditing();
}

void TAdvEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (typesRefusedCharacter(event->commitString())) {
        event->accept();
        return;
    }
    const QScopedValueRollback typing(m_typing, true);
    QLineEdit::inputMethodEvent(event);
}

// Leaving the edit for another control finishes the editing; a menu opening over it or another
// window coming to the front does not.
void TAdvEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finishEditing();
}

void TAdvEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (m_label)
            m_label->setEnabled(isEnabled());
        break;
    // The label takes the same font from the parent as the edit, so a new font or style sheet
    // reaches both.
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateTextMargins();
        placeLabel();
        break;
    default:
        break;
    }
}

void TAdvEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    placeLabelWhenPending();
}

void TAdvEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TAdvEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

// The user's own edit is not put back: an emptied whole-number edit stays empty while the field
// already holds "0", until the user leaves it.
void TAdvEdit::showFieldValue()
{
    if (!m_field)
        return;
    updateTextMargins();
    update();
    if (m_passingEditOn)
        return;
    const QString value = m_field->text();
    showWhetherValueFits(value.size() <= maxLength());
    if (text() == value)
        return;
    const QScopedValueRollback showing(m_showingField, true);
    setText(value);
    // A text the program set (Open, New, a picker) shows from its start, as the user reads it.
    setCursorPosition(0);
}

// QLineEdit keeps no more than maxLength() characters of what it is given. A longer value (a
// description of a mod may be long) is shown as far as it goes and kept whole in the field, so the
// edit takes no keys: each edit passes the edit's whole text on, which would cut the value.
void TAdvEdit::showWhetherValueFits(bool fits)
{
    if (m_valueTooLong == !fits)
        return;
    m_valueTooLong = !fits;
    showReadOnlyState();
}

void TAdvEdit::setLocked(bool locked, const QString& tip)
{
    m_locked = locked;
    m_lockedTip = tip;
    showReadOnlyState();
}

void TAdvEdit::setTooLongNote(const QString& note)
{
    m_tooLongNote = note;
    showReadOnlyState();
}

void TAdvEdit::showReadOnlyState()
{
    setReadOnly(m_locked || m_valueTooLong);
    setToolTip(m_locked ? m_lockedTip : m_valueTooLong ? m_tooLongNote : QString());
}

void TAdvEdit::passEditOn(const QString& text)
{
    const QScopedValueRollback passing(m_passingEditOn, true);
    m_field->setText(text);
}

void TAdvEdit::finishEditing()
{
    if (m_field && text() != m_field->text())
        showFieldValue();
}

// A typed key was checked character by character before it got here, and a value set by the
// program is taken as it stands. Anything else that brings text in (a paste, a drop) must leave a
// text the field takes whole; taking characters away is always allowed, even from a value the
// field would not take from the user.
bool TAdvEdit::acceptsResultingText(const QString& text) const
{
    if (m_showingField || m_typing || text.isEmpty() || !m_field)
        return true;
    return m_field->acceptsPastedText(text) || isShortenedFrom(text, m_acceptedText);
}

bool TAdvEdit::typesRefusedCharacter(const QString& typed) const
{
    return m_field &&
           std::any_of(typed.begin(), typed.end(), [this](QChar c) { return !m_field->acceptsTypedCharacter(c); });
}

void TAdvEdit::updateTextMargins()
{
    const QFontMetricsF metrics(font());
    const QMargins margins(qCeil(metrics.horizontalAdvance(m_field->prefix())), 0,
                           qCeil(metrics.horizontalAdvance(m_field->suffix())), 0);
    if (margins != textMargins())
        setTextMargins(margins);
}

// Measuring the label lays its text out, and a hidden edit's font, caption, style and place change
// several times before it is first shown (made, given the window font, the language's caption,
// polished): it is placed once, when it is shown or its label is asked for.
void TAdvEdit::placeLabel()
{
    if (!isVisible()) {
        m_labelPlacementPending = true;
        return;
    }
    placeLabelNow();
}

void TAdvEdit::placeLabelWhenPending() const
{
    if (m_labelPlacementPending)
        placeLabelNow();
}

void TAdvEdit::placeLabelNow() const
{
    m_labelPlacementPending = false;
    if (!m_label)
        return;
    m_label->adjustSize();
    const QRect edit = geometry();
    m_label->move(edit.left() - labelGap - m_label->width(), edit.top() + (edit.height() - m_label->height()) / 2);
}

QString spokenLabel(const QString& caption)
{
    QString spoken = caption.trimmed();
    if (spoken.endsWith(u':'))
        spoken.chop(1);
    return spoken.trimmed();
}
