#pragma once

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QWidget;
class ComboField;
class ListField;
class RadioField;
class SwitchField;
struct DescriptorFields;

// Binds the form's standard controls to their fields both ways: whatever sets the field (the
// reader, New) shows in the control, and whatever the user does in the control sets the field.
// The control shows the field's state at once when bound. A change is passed on once: the field's
// signals run once per change, whether the user or a program made it. The connections end with
// whichever of control and field goes first.
namespace FieldControls {

void bind(QCheckBox* control, SwitchField& field);
// Both buttons of a pair are bound, each to its own field; the fields clear each other.
void bind(QRadioButton* control, RadioField& field);
// An editable drop-down list: items from the field (sorted as the field keeps them; the control
// neither sorts nor adds items, not even on Return), text both ways.
void bind(QComboBox* control, ComboField& field);
// A list with several items selectable (extended selection unless the control allows several
// already); the items from the field, the selection both ways.
void bind(QListWidget* control, ListField& field);

// Binds each standard control among the children of `form` to the field the field table names
// for it. The labelled edits are left out: they are bound as they are made.
void bindAll(QWidget* form, DescriptorFields& fields);

} // namespace FieldControls
