#pragma once

#include <QByteArray>
#include <QString>

struct DescriptorFields;
class ListField;
struct OpenedDescriptor;
class XmlDocument;

namespace Extra {

// Fills the fields from the descriptor file at `path`, starting from the state New leaves.
// `currentFileName` becomes `path` first, before the file is read. The file is loaded into
// `document`; the shop switch is ticked when the file has a store item and cleared when it has
// none; then author, version, titles, descriptions, icon, multiplayer and the first shop
// item with its specializations and functions are read, each element looked up by name as the
// first of that name under its parent. An element or attribute that is absent leaves its fields
// as they are, and reading goes on. A fill type or function that its list lacks is added to the
// end of the list and selected, so that nothing the mod names is lost on the next Save.
//
// Reading never stops at what the form cannot take as it stands; `opened` records it, with the
// fields' values once read:
// - a text in parts (texts, sections, comments) is shown joined;
// - markup where a text belongs leaves the field empty, as one the user cannot edit;
// - a shop name given as one text shows in both shop-name fields;
// - a function given in several languages is one item of the function list, shown by its text in
//   `shownLanguage` ("de", "en"; showFunctionsIn() shows it in another);
// - a store item given by attributes is not read into the fields.
// Throws Error when the file does not load (the document is then empty).
void readDescriptor(const QString& path, DescriptorFields& fields, XmlDocument& document, QString& currentFileName,
                    OpenedDescriptor& opened, const QString& shownLanguage);

// The same for a descriptor whose bytes were taken from elsewhere, such as a mod archive at `path`:
// `sourceName` names it in messages and becomes the document's fileName().
void readDescriptorBytes(const QString& path, const QByteArray& bytes, const QString& sourceName,
                         DescriptorFields& fields, XmlDocument& document, QString& currentFileName,
                         OpenedDescriptor& opened, const QString& shownLanguage);

// Names the items of the functions given in several languages by their texts in `language`.
void showFunctionsIn(ListField& functions, const OpenedDescriptor& opened, const QString& language);

} // namespace Extra
