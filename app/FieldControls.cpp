#include "app/FieldControls.h"

#include "base/Overloaded.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <memory>

namespace {

// Set while one side of a binding is being brought in line with the other, so that the signals
// this raises are not passed back. Shared by the binding's connections.
using Guard = std::shared_ptr<bool>;

Guard newGuard()
{
    return std::make_shared<bool>(false);
}

// An auto-exclusive button refuses to be cleared while it is the checked one of its group; the
// field may still clear it (both buttons of a pair unselected).
void showRadioState(QRadioButton* control, bool checked)
{
    if (control->isChecked() == checked)
        return;
    if (checked || !control->autoExclusive()) {
        control->setChecked(checked);
        return;
    }
    control->setAutoExclusive(false);
    control->setChecked(false);
    control->setAutoExclusive(true);
}

// Shows `text`, with the item of that exact text current when there is one.
void showComboText(QComboBox* control, const QString& text)
{
    control->setCurrentIndex(control->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (control->currentText() != text)
        control->setEditText(text);
}

void showComboItems(QComboBox* control, const ComboField& field)
{
    control->clear();
    control->addItems(field.items());
    showComboText(control, field.text());
}

void showListSelection(QListWidget* control, const ListField& field)
{
    const int count = std::min(control->count(), field.count());
    for (int i = 0; i < count; ++i)
        control->item(i)->setSelected(field.isSelected(i));
}

void showListItems(QListWidget* control, const ListField& field)
{
    control->clear();
    control->addItems(field.items());
    showListSelection(control, field);
}

void takeListSelection(const QListWidget* control, ListField& field)
{
    const int count = std::min(control->count(), field.count());
    for (int i = 0; i < count; ++i)
        field.setSelected(i, control->item(i)->isSelected());
}

template <typename Control> Control* controlNamed(QWidget* form, const char* name)
{
    auto* control = form->findChild<Control*>(QString::fromLatin1(name));
    Q_ASSERT_X(control, "FieldControls::bindAll", name);
    return control;
}

} // namespace

namespace FieldControls {

void bind(QCheckBox* control, SwitchField& field)
{
    control->setChecked(field.isChecked());
    QObject::connect(&field, &SwitchField::toggled, control, &QCheckBox::setChecked);
    QObject::connect(control, &QCheckBox::toggled, &field, &SwitchField::setChecked);
}

void bind(QRadioButton* control, RadioField& field)
{
    showRadioState(control, field.isChecked());
    QObject::connect(&field, &RadioField::toggled, control,
                     [control](bool checked) { showRadioState(control, checked); });
    QObject::connect(control, &QRadioButton::toggled, &field, &RadioField::setChecked);
}

void bind(QComboBox* control, ComboField& field)
{
    control->setEditable(true);
    control->setInsertPolicy(QComboBox::NoInsert);
    const Guard guard = newGuard();
    showComboItems(control, field);

    QObject::connect(&field, &ComboField::itemsChanged, control, [control, &field, guard] {
        const QScopedValueRollback bringing(*guard, true);
        showComboItems(control, field);
    });
    // The text the user is typing comes back equal and is left alone, so the cursor stays put.
    QObject::connect(&field, &ComboField::textChanged, control, [control, &field, guard] {
        if (*guard || control->currentText() == field.text())
            return;
        const QScopedValueRollback bringing(*guard, true);
        showComboText(control, field.text());
    });
    QObject::connect(control, &QComboBox::editTextChanged, &field, [&field, guard](const QString& text) {
        if (*guard)
            return;
        const QScopedValueRollback bringing(*guard, true);
        field.setText(text);
    });
}

void bind(QListWidget* control, ListField& field)
{
    if (control->selectionMode() != QAbstractItemView::ExtendedSelection &&
        control->selectionMode() != QAbstractItemView::MultiSelection)
        control->setSelectionMode(QAbstractItemView::ExtendedSelection);
    control->setSortingEnabled(false);
    const Guard guard = newGuard();
    showListItems(control, field);

    QObject::connect(&field, &ListField::itemsChanged, control, [control, &field, guard] {
        const QScopedValueRollback bringing(*guard, true);
        showListItems(control, field);
    });
    QObject::connect(&field, &ListField::selectionChanged, control, [control, &field, guard] {
        if (*guard)
            return;
        const QScopedValueRollback bringing(*guard, true);
        showListSelection(control, field);
    });
    // One change of the user's may select or clear several items at once; the field takes them
    // all before the control is compared with it again.
    QObject::connect(control, &QListWidget::itemSelectionChanged, &field, [control, &field, guard] {
        if (*guard)
            return;
        const QScopedValueRollback bringing(*guard, true);
        takeListSelection(control, field);
    });
}

void bindAll(QWidget* form, DescriptorFields& fields)
{
    using D = DescriptorFields;
    for (const FieldTable::Field& field : FieldTable::fields()) {
        const char* name = field.control;
        std::visit(Overloaded{
                       [](EditField D::*) {},
                       [&](ComboField D::*member) { bind(controlNamed<QComboBox>(form, name), fields.*member); },
                       [&](SwitchField D::*member) { bind(controlNamed<QCheckBox>(form, name), fields.*member); },
                       [&](RadioField D::*member) { bind(controlNamed<QRadioButton>(form, name), fields.*member); },
                       [&](ListField D::*member) { bind(controlNamed<QListWidget>(form, name), fields.*member); },
                   },
                   field.member);
    }
}

} // namespace FieldControls
