#pragma once

#include <QLineEdit>
#include <QPointer>

class EditField;
class QLabel;

// The labelled edit of the form, bound to one EditField: the value is the field's text; the
// field's prefix and suffix are drawn just before and after the value and are never part of it;
// typing and pasting follow the field's kind (a paste is taken only when the whole resulting text
// is one the field takes; a whole-number field left empty becomes "0"). Its label stands to its
// left, vertically centred, as a sibling in the same parent, and names the edit for screen readers.
//
// The field is the one place the value lives: whatever sets it (the reader, New, the language's
// power unit) shows here at once, and every edit of the user is passed on to it as it is made.
class TAdvEdit : public QLineEdit {
    Q_OBJECT
public:
    // Creates the edit at `geometry` within `parent`, bound to `field`, with the label `labelCaption`.
    // Fields other than text fields start centred, as the form's number fields are.
    TAdvEdit(EditField& field, const QString& labelCaption, const QRect& geometry, QWidget* parent);
    ~TAdvEdit() override;

    EditField& field() const;

    QString LabelCaption() const; // platform name, kept as the edit component spells it
    // Sets the label's text and resizes the label to it; its right edge stays where it was.
    void setLabelCaption(const QString& caption);
    // The label, placed (a hidden edit places it only when shown or asked for).
    QLabel* label() const;

    // The suffix drawn after the value (the power field's unit changes with the language). It is
    // the field's suffix, so it is set on the field.
    void setSuffix(const QString& suffix);

    // Centred text, as the number fields have it: prefix, value and suffix centred as one.
    void setCentred(bool centred);

    // The text as the user sees it: prefix, value and suffix.
    QString shownText() const;

    // The label shows and hides with the edit.
    void setVisible(bool visible) override;

    // Locks the edit or frees it: locked, it is read-only, so that its text can still be read and
    // copied, and `tip` is its tool tip.
    void setLocked(bool locked, const QString& tip);
    // What the edit tells the user, as its tool tip, while it shows a value longer than it can
    // hold (maxLength()): it then shows the value's start and takes no edit, since an edit would
    // hand the field the shortened text.
    void setTooLongNote(const QString& note);
    bool holdsWholeValue() const { return !m_valueTooLong; }

    // The gap between the label's right edge and the edit.
    static constexpr int labelGap = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFieldValue();
    void showWhetherValueFits(bool fits);
    void showReadOnlyState();
    void passEditOn(const QString& text);
    void finishEditing();
    bool acceptsResultingText(const QString& text) const;
    bool typesRefusedCharacter(const QString& typed) const;
    void updateTextMargins();
    void placeLabel();
    void placeLabelWhenPending() const;
    void placeLabelNow() const;

    QPointer<EditField> m_field;
    QPointer<QLabel> m_label;
    // The text as it stood before the change being checked.
    QString m_acceptedText;
    // Set while the field's value is put into the edit: a program's value is taken unchecked.
    bool m_showingField = false;
    // Set while an edit of the user is passed on, so that it is not put back into the edit.
    bool m_passingEditOn = false;
    // Set while a key other than paste is handled: its characters were checked one by one.
    bool m_typing = false;
    // Set while the field's value is longer than the edit holds.
    bool m_valueTooLong = false;
    QString m_tooLongNote;
    bool m_locked = false;
    QString m_lockedTip;
    // Set while the label waits to be placed until the edit is shown (placeLabel()).
    mutable bool m_labelPlacementPending = false;
};

// The name a screen reader gives a field labelled `caption`: the label's text without the colon
// that ends it on the form ("Autor:" is spoken "Autor").
QString spokenLabel(const QString& caption);
