#pragma once

#include "base/Language.h"

#include <QString>
#include <QStringList>
#include <vector>

// The interface text catalogue: which key of the settings file labels which control of the main
// window, and how the shown text is made from the value read. The texts themselves live in the
// sections [Deutsch] and [English] of Data/Config.ini; the catalogue holds none of them, only the
// window title and the power unit, which are fixed per language. It is data for the windows to
// apply: it reads no file and touches no control.
namespace TextCatalogue {

// The two interface languages by the names of the settings sections holding their texts.
inline const QString& German = LanguageName::German;
inline const QString& English = LanguageName::English;

// The property of the control that a step sets.
enum class Property {
    Caption,      // the caption of the window, a group box, label, radio button, check box or menu item
    LabelCaption, // the label shown to the left of an edit field
};

// How the shown text is made from the value T read from the settings file.
enum class Composition {
    Unchanged,           // T
    WithColon,           // T + ":"
    FilesNumbering,      // "4. " + T in both languages
    DescriptionNumbering // T in German, "3. " + T in English
};

// One keyed step of applying a language: the value of `key` is composed and set on `control`.
struct Step {
    const char* key;
    const char* control;
    Property property;
    Composition composition;
};

// The 39 keyed steps in the order they are applied. The window title and the power unit, which
// need no key, are set around them: the title first, the unit last.
const std::vector<Step>& keyedSteps();

// The 35 keys every language section must hold, in the order of the steps: the 34 keys the steps
// read, each once, then "Close", the caption of the Close buttons of the preview and about windows.
QStringList keys();

// The text that `step` shows for `value` in `language`. Nothing is trimmed: a value that already
// ends in a colon shows two, and an empty value leaves only the fixed part (":", "4. " or "3. ").
QString compose(const Step& step, const QString& value, const QString& language);

// The window title in `language`; any language other than English gets the German title, which is
// also the one the form shows before a language is applied.
QString windowTitle(const QString& language);

// The caption of the check command in the Ansicht/View menu: "Check" in English, "Prüfen" otherwise.
QString checkCaption(const QString& language);
// The View menu's item of the languages window.
QString languagesCaption(const QString& language);

// The caption of the mods folder check in the Ansicht/View menu: "Check mods folder..." in English,
// "Mods-Ordner prüfen..." otherwise.
QString modsFolderCaption(const QString& language);

// The unit shown after the power value, with its leading blank: " HP" in English, " PS" otherwise.
QString powerSuffix(const QString& language);

// The caption of the File menu's setting that keeps what the form does not show: English for
// English, German otherwise.
QString keepOtherElementsCaption(const QString& language);

// The tool tip of a form field whose text is longer than the field can hold (`limit` characters):
// the field shows its start and takes no edit, and the text is kept whole.
QString tooLongToEditNote(const QString& language, int limit);

} // namespace TextCatalogue
