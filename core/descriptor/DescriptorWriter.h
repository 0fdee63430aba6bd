#pragma once

#include "base/TextLines.h"

#include <QStringList>

struct DescriptorFields;
class ModTexts;
struct OpenedDescriptor;
class XmlDocument;
class XmlNode;

namespace Extra {

// What a save does with what the opened descriptor holds beyond the form: elements the form does
// not show (`l10n`, `specializations`, …), further languages and store items, attributes the
// writer does not set, and the content of elements the form carries but could not take.
enum class OtherElements {
    Remove, // the descriptor holds the form's elements only
    Keep,   // they stay, behind the form's elements
};

// Rebuilds the descriptor from the fields: sets the declaration, empties the document element
// (keeping its name, its attributes and every node outside it), appends the descriptor's elements
// in document order, and replaces `previewLines` with the document's text. Validates nothing: any
// field text goes into the document as it stands. What the opened descriptor held beyond the form
// is removed.
// Throws Error when no document is loaded; `previewLines` then stays as it was, as it does for
// any error the document raises while the tree is built.
void buildDescriptor(const DescriptorFields& fields, XmlDocument& document, TextLines::Utf8Lines& previewLines);

// The same, with `mode` saying what becomes of what the descriptor held beyond the form when it
// was loaded (the document keeps that apart from the tree it rebuilds, so one run that removes
// does not cost a later run that keeps). Keeping, the writer's tree comes first, then every other
// child of the loaded document element in its order, comments included; further languages stay in
// `title`, `description` and `name` behind `de` and `en`, further store items behind the first,
// other children of a store item and of `specs` behind the known ones; an element whose content
// the form could not take stays as it was in place of the one the writer built. Returns the paths
// of what was removed (none when keeping), as elementsLeftOut() names them.
//
// With `opened`, what the reader recorded of the descriptor `document` was loaded from, the writer
// changes only what the user changed: an element the file did not have is not added while its
// fields are unchanged; keeping, every element whose fields are unchanged is written as the file
// had it; an element the form shows otherwise than the file has it (markup where a text belongs, a
// shop name given as one text, a store item given by attributes, a function in several languages)
// is written as read in either mode while its fields are unchanged; an attribute whose field is
// unchanged keeps the file's value; the file's functions stay at their places.
//
// With `texts`, the mod's texts own what they hold, which stays in either mode and is never
// listed: the further languages of title, description and the first store item's name follow
// German and English (the file's in its order, then new ones), each as read while unchanged; the
// l10n section is written at its place (Extra::appendSection), or behind the other elements when
// the file had none and texts are added to it.
QStringList buildDescriptor(const DescriptorFields& fields, XmlDocument& document, TextLines::Utf8Lines& previewLines,
                            OtherElements mode, const OpenedDescriptor* opened = nullptr,
                            const ModTexts* texts = nullptr);

// What writing the fields over `descriptor` (a document element) would remove, by path from the
// document element in document order: "l10n", "title/fr", "storeItems/storeItem[2]",
// "storeItems/storeItem/@rootNode", and the path of an element whose content the form could not
// take ("description/en"). Comments are kept when keeping, but not listed.
// With `opened`, `descriptor` is the document element the reader read it from, and the writer
// works as buildDescriptor() with `opened` does.
QStringList elementsLeftOut(const DescriptorFields& fields, XmlNode descriptor,
                            const OpenedDescriptor* opened = nullptr, const ModTexts* texts = nullptr);

} // namespace Extra
