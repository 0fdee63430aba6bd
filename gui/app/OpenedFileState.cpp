// What the form shows of an opened file that it cannot edit as the file has it: fields locked
// where the file holds markup, the shop section locked for a store item given by attributes, the
// functions given in several languages named in the interface language, and the one message
// after Open that lists what the form shows otherwise than the file writes it.
#include "app/MainWindow.h"

#include "descriptor/FieldTable.h"
#include "engine/DescriptorCheck.h"
#include "lang/TextCatalogue.h"
#include "shell/UserDialogs.h"
#include "widgets/TAdvEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString keptFieldTip(bool english)
{
    return english ? QStringLiteral("The file holds elements here instead of a text. The field cannot be edited, "
                                    "and Save writes the elements back as they were.")
                   : QStringLiteral("Die Datei enthält hier Elemente statt eines Textes. Das Feld lässt sich nicht "
                                    "bearbeiten, und Speichern schreibt die Elemente zurück, wie sie waren.");
}

QString keptStoreItemTip(bool english)
{
    return english ? QStringLiteral("The file gives its store item in attributes, as later editions of the game "
                                    "write it. The shop section cannot be edited, and Save writes the store item "
                                    "back as it was.")
                   : QStringLiteral("Die Datei gibt ihren Shop-Artikel in Attributen an, wie spätere Ausgaben des "
                                    "Spiels ihn schreiben. Der Shop-Bereich lässt sich nicht bearbeiten, und "
                                    "Speichern schreibt den Shop-Artikel zurück, wie er war.");
}

// Locks a control or frees it: an edit becomes read-only, so its text can still be read and
// copied; any other control is disabled.
void lock(QWidget* control, bool locked, const QString& tip)
{
    if (auto* edit = qobject_cast<TAdvEdit*>(control)) {
        edit->setLocked(locked, tip);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setReadOnly(locked);
    else
        control->setEnabled(locked ? false : true);
    control->setToolTip(locked ? tip : QString());
}

} // namespace

bool TForm1::shopSectionEditable() const
{
    return !m_workspace.opened.storeItemKept;
}

void TForm1::showOpenedFileState()
{
    const OpenedDescriptor& opened = m_workspace.opened;
    const bool english = m_preferences.inEnglish();
    for (const FieldTable::Field& field : FieldTable::fields()) {
        const bool kept = opened.isKept(field.member);
        auto* control = qobject_cast<QWidget*>(namedControl(field.control));
        if (control && (kept || m_lockedControls.contains(control)))
            lock(control, kept, keptFieldTip(english));
        if (control && kept)
            m_lockedControls.insert(control);
    }
    for (QGroupBox* box : {GroupBox8, GroupBox9, GroupBox10, GroupBox11, GroupBox12}) {
        box->setEnabled(m_workspace.fields.shopEnabled.isChecked() && shopSectionEditable());
        box->setToolTip(shopSectionEditable() ? QString() : keptStoreItemTip(english));
    }
}

void TForm1::tellWhatTheFormShowsOtherwise()
{
    const QList<DescriptorCheck::Finding> notes = DescriptorCheck::readNotes(m_workspace.opened);
    if (notes.isEmpty())
        return;
    const bool english = m_preferences.inEnglish();
    QStringList lines;
    for (const DescriptorCheck::Finding& note : notes)
        lines << QStringLiteral("• ") + note.message(m_preferences.language());
    const QString text =
        english ? QStringLiteral("The file was read whole. The form shows some of it otherwise than the file "
                                 "writes it; Save writes that back as it was while you leave it unchanged:\n\n%1")
                : QStringLiteral("Die Datei wurde ganz gelesen. Einiges zeigt das Formular anders, als die Datei es "
                                 "schreibt; Speichern schreibt es zurück, wie es war, solange Sie es nicht "
                                 "ändern:\n\n%1");
    m_dialogs.showInformation(this, english ? QStringLiteral("Opened") : QStringLiteral("Geöffnet"),
                              text.arg(lines.join(u'\n')));
}
