#include "app/FieldControls.h"

#include "base/Overloaded.h"
#include "descriptor/DescriptorFields.h"
#include "descriptor/FieldTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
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

// Shows `text`, with the item of that exact text current when there is one, from its start.
void showComboText(QComboBox* control, const QString& text)
{
    control->setCurrentIndex(control->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (control->currentText() != text)
        control->setEditText(text);
    if (control->lineEdit())
        control->lineEdit()->setCursorPosition(0);
}

void showComboItems(QComboBox* control, const ComboField& field)
{
    control->clear();
    control->addItems(field.items());
    showComboText(control, field.text());
}

// The whole selection in one step, as runs of selected items: item by item, the control's
// selection model would take time in proportion to the items selected so far for each.
void showListSelection(QListWidget* control, const ListField& field)
{
    const int count = std::min(control->count(), field.count());
    QItemSelection selection;
    for (int i = 0; i < count; ++i) {
        if (!field.isSelected(i))
            continue;
        const int first = i;
        while (i + 1 < count && field.isSelected(i + 1))
            ++i;
        selection.select(control->model()->index(first, 0), control->model()->index(i, 0));
    }
    control->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// How a list control follows its field's selection. A few changes of single items are shown one
// by one, at once; the control's selection model takes time in proportion to its runs for each,
// so beyond a few in one turn of the event loop (the reader selecting thousands of functions)
// the rest are shown together, once, when the loop next turns, before any input is handled.
struct ListSelectionShowing {
    static constexpr int singleChangesPerTurn = 64;

    bool bringing = false; // one side is being brought in line with the other
    int singleChangesThisTurn = 0;
    bool wholeShowingPending = false;
};

void showWholeSelectionLater(QListWidget* control, const ListField& field,
                             const std::shared_ptr<ListSelectionShowing>& showing)
{
    if (showing->wholeShowingPending)
        return;
    showing->wholeShowingPending = true;
    QMetaObject::invokeMethod(
        control,
        [control, &field, showing] {
            if (!showing->wholeShowingPending)
                return;
            showing->wholeShowingPending = false;
            const QScopedValueRollback bringing(showing->bringing, true);
            showListSelection(control, field);
        },
        Qt::QueuedConnection);
}

void showSelectionChange(QListWidget* control, const ListField& field,
                         const std::shared_ptr<ListSelectionShowing>& showing, int index)
{
    if (index < 0 || index >= control->count() || index >= field.count()) {
        showing->wholeShowingPending = false;
        showListSelection(control, field);
        return;
    }
    if (showing->wholeShowingPending)
        return;
    if (showing->singleChangesThisTurn == ListSelectionShowing::singleChangesPerTurn) {
        showWholeSelectionLater(control, field, showing);
        return;
    }
    if (showing->singleChangesThisTurn++ == 0)
        QMetaObject::invokeMethod(
            control, [showing] { showing->singleChangesThisTurn = 0; }, Qt::QueuedConnection);
    control->item(index)->setSelected(field.isSelected(index));
}

void showListItems(QListWidget* control, const ListField& field)
{
    control->clear();
    control->addItems(field.items());
    showListSelection(control, field);
}

// Read from the selection's runs once, not asked of the control item by item.
void takeListSelection(const QListWidget* control, ListField& field)
{
    const int count = std::min(control->count(), field.count());
    QList<bool> selected(count, false);
    for (const QItemSelectionRange& run : control->selectionModel()->selection()) {
        for (int row = std::max(run.top(), 0); row <= std::min(run.bottom(), count - 1); ++row)
            selected[row] = true;
    }
    for (int i = 0; i < count; ++i)
        field.setSelected(i, selected.at(i));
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
    const auto showing = std::make_shared<ListSelectionShowing>();
    showListItems(control, field);

    QObject::connect(&field, &ListField::itemsChanged, control, [control, &field, showing] {
        const QScopedValueRollback bringing(showing->bringing, true);
        showing->wholeShowingPending = false;
        showListItems(control, field);
    });
    QObject::connect(&field, &ListField::selectionChanged, control, [control, &field, showing](int index) {
        if (showing->bringing)
            return;
        const QScopedValueRollback bringing(showing->bringing, true);
        showSelectionChange(control, field, showing, index);
    });
    // One change of the user's may select or clear several items at once; the field takes them
    // all before the control is compared with it again.
    QObject::connect(control, &QListWidget::itemSelectionChanged, &field, [control, &field, showing] {
        if (showing->bringing)
            return;
        const QScopedValueRollback bringing(showing->bringing, true);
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
