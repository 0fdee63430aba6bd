#pragma once

#include <QByteArray>
#include <QString>

struct DescriptorFields;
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
// Throws Error when the file does not load (the document is then empty), or when an element read
// for its text holds anything but a single text, naming the file and the element's line; fields
// set before that keep their new values.
void readDescriptor(const QString& path, DescriptorFields& fields, XmlDocument& document, QString& currentFileName);

// The same for a descriptor whose bytes were taken from elsewhere, such as a mod archive at `path`:
// `sourceName` names it in messages and becomes the document's FileName().
void readDescriptorBytes(const QString& path, const QByteArray& bytes, const QString& sourceName,
                         DescriptorFields& fields, XmlDocument& document, QString& currentFileName);

} // namespace Extra
