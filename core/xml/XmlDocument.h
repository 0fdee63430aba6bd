#pragma once

#include "base/Error.h"
#include "base/FileRead.h"
#include "base/TextLines.h"
#include "xml/XmlLoadError.h"
#include "xml/XmlText.h"
#include "xml/XmlTextForm.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

class XmlNodeList;

// A handle to one node of an XmlDocument (element, text, CDATA, comment, processing instruction).
// Handles are cheap to copy; a default-constructed handle is null. A handle is valid as long as its
// document holds the node.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : m_node(node) {}

    bool isNull() const { return !m_node; }
    bool isElement() const { return m_node.type() == pugi::node_element; }

    // The element's name; "#text", "#cdata-section", "#comment" or the target of a processing
    // instruction for other nodes.
    QString nodeName() const;
    // The name of an element or the target of a processing instruction as the document holds it,
    // in UTF-8, for comparing and counting names without converting them; empty for other nodes.
    // Valid while the document holds the node.
    std::string_view utf8Name() const { return m_node.name(); }

    XmlNodeList ChildNodes() const; // platform name, kept as the XML interface spells it
    // The first child element named `name` (in UTF-8, as the format's names are given), or a null
    // node; also a null node for a null node, so that a path of names is followed without a test at
    // each step.
    XmlNode childNamed(const char* name) const;
    XmlNode parentNode() const;

    // The first child node and the next node under the same parent, or a null node: a walk over
    // the children that visits each once, where count() and item() each walk the list again.
    XmlNode firstChild() const { return XmlNode(m_node.first_child()); }
    XmlNode nextSibling() const { return XmlNode(m_node.next_sibling()); }
    // The last child node, or a null node; in one step.
    XmlNode lastChild() const { return XmlNode(m_node.last_child()); }

    // Whether this is a text or a character-data node.
    bool isText() const { return m_node.type() == pugi::node_pcdata || m_node.type() == pugi::node_cdata; }

    // Appends an element named `name` as the last child, with the line breaks and tabs that keep the
    // text indented: when this element had no children yet, first a line break and indent(this) tabs;
    // then one tab; then the new element; then a line break and indent(this) tabs, so that this
    // element's end tag stands on a line of its own. indent() is the number of elements above an
    // element, 0 for the document element. Throws Error when this node is not an element or `name`
    // is not an XML name.
    XmlNode AddChild(const QString& name); // platform name, kept as the XML interface spells it

    // Appends a copy of `source` (any node, with everything below it, from any document) as the
    // last child, laid out as AddChild lays out a new element; inside the copy, every element that
    // holds elements and no text gets the same line breaks and tabs, so the copy reads as indented
    // text and loads back as the same tree. Text and character data are appended without layout,
    // as any white space beside them would become part of them. Throws Error when this node is not
    // an element or `source` is null.
    XmlNode appendCopy(const XmlNode& source);

    // Puts a copy of `source` in this node's place, laid out inside as appendCopy() does, and
    // removes this node; this handle is then null. Throws Error as appendCopy() does, and when
    // this node has no parent.
    XmlNode replaceWithCopy(const XmlNode& source);

    // An element's text: empty when it has no children, the content of its one text or CDATA node,
    // and otherwise XmlNodeError "Element \"<name>\" enthält keinen einzelnen Textknoten". For a text,
    // CDATA, comment or processing-instruction node, its content. A null node throws Error.
    QString text() const;

    // The same text as text() as the document holds it, in UTF-8, with the same errors: no copy and
    // no conversion, for a reader that looks many texts up. Valid as long as the node is unchanged.
    QByteArrayView utf8Text() const;

    // Whether text() can take the element's content: it holds nothing, or one text or
    // character-data node.
    bool holdsText() const;

    // The UTF-8 of the one text or character-data node of an element that holds just that, as
    // utf8Text() gives it, when it is not empty; nothing for an element that holds anything else,
    // nothing or an empty text, and for any other node, a null node included. Fewer steps into the
    // tree than holdsText() and utf8Text(), for a reader that looks at many such elements.
    std::optional<QByteArrayView> nonEmptySingleTextUtf8() const
    {
        // The value of the first text or character-data child, "" when there is none; only an
        // element or the document has children, and the document holds no text.
        const char* const text = m_node.child_value();
        if (*text == 0 || m_node.first_child().next_sibling())
            return std::nullopt;
        return QByteArrayView(text);
    }

    // The text of an element whose children are only texts, character-data sections and comments,
    // such as a text beside a comment or a text followed by a CDATA section: its texts and sections
    // joined in document order, the comments left out. Nothing for an element that holds an element
    // or a processing instruction, and for any other node.
    std::optional<QString> joinedText() const;
    // The same in UTF-8, for a reader of many texts: one text as the document holds it, several
    // joined into `joined`. Valid as long as the node is unchanged and `joined` is not reused.
    std::optional<QByteArrayView> utf8JoinedText(QByteArray& joined) const;
    // Of an element that holds one text or character-data section and nothing else, that text up
    // to the NUL the document ends it with, without measuring it; null for any other node.
    const char* utf8OnlyText() const;

    bool isComment() const { return m_node.type() == pugi::node_comment; }
    bool hasAttributes() const { return bool(m_node.first_attribute()); }

    // Whether both handles name the same node.
    friend bool operator==(const XmlNode& a, const XmlNode& b) { return a.m_node == b.m_node; }
    // A value that tells nodes apart, for sets of nodes.
    size_t hashValue() const { return m_node.hash_value(); }

    // Replaces all children of the element by one text node holding `text` (none when empty text:
    // the element then has one empty text node, written as start and end tag). Throws Error naming
    // the element when `text` holds a character that XML 1.0 cannot carry, leaving the element as
    // it was, and when this node is not an element.
    void setText(const QString& text);

    // The same with a text taken from a document: it needs no check, so this throws only when this
    // node is not an element.
    void setText(const XmlText& text);

    // The attribute's value, or nothing when the element has no attribute of that name.
    std::optional<QString> attribute(const QString& name) const;
    // The same for a name in UTF-8, such as the format's names, which then need no conversion.
    std::optional<QString> attribute(const char* utf8Name) const;
    // The value as the document holds it, in UTF-8, without a conversion, for a reader of many
    // values. Valid as long as the node is unchanged.
    std::optional<QByteArrayView> utf8Attribute(const char* utf8Name) const;

    // The element's attributes, names and values, in document order.
    QList<std::pair<QString, QString>> attributes() const;

    // Sets the attribute, adding it after the existing ones when new. Throws Error as setText does,
    // and for a name that is not an XML name.
    void setAttribute(const QString& name, const QString& value);

    // Appends the attribute after the existing ones without looking for one of that name, so that
    // copying many attributes takes no longer than their number: for an attribute the element is
    // known not to have. Throws Error as setAttribute() does.
    void appendAttribute(const QString& name, const QString& value);

private:
    friend class XmlDocument;

    void checkAttribute(const QString& name, const QString& value) const;

    pugi::xml_node m_node;
};

// An error about the content of one node, such as an element that holds no single text. Whoever
// loaded the document can tell the user where the node stands (XmlDocument::lineOf()); the node is
// valid as long as its document holds it.
class XmlNodeError : public Error {
public:
    XmlNodeError(QString message, XmlNode node) : Error(std::move(message)), m_node(node) {}

    XmlNode node() const { return m_node; }

private:
    XmlNode m_node;
};

// The children of one node, in document order.
class XmlNodeList {
public:
    explicit XmlNodeList(pugi::xml_node parent) : m_parent(parent) {}

    int count() const;
    XmlNode item(int index) const;

    // Removes every child node: elements, text, comments (without recursion, so a very deep tree
    // cannot overflow the stack).
    void clear();

    // The first child element named `name`, or a null node.
    XmlNode FindNode(const QString& name) const; // platform name, kept as the XML interface spells it

    // The position of the first child element named `name` among all children, or -1.
    int IndexOf(const QString& name) const; // platform name, kept as the XML interface spells it

private:
    pugi::xml_node m_parent;
};

// The descriptor document: one XML document, loaded from a file and turned back into text lines.
//
// Loading is strict where the parser underneath is lenient: what loads is well-formed XML 1.0,
// decoded in its true encoding (byte-order mark, else the declaration: UTF-8, UTF-16, ISO-8859-1,
// Windows-1252, US-ASCII), with one document element, no text outside it, no duplicate attributes,
// only the five predefined entities and valid character references. Nothing from a DTD is expanded
// and nothing outside the file is ever read. White-space-only text between elements is dropped;
// comments, processing instructions and CDATA sections are kept.
class XmlDocument {
public:
    // The largest file LoadFromFile reads, and so the largest the program may save.
    static constexpr qint64 maxFileSize = FileRead::maxFileSize;

    XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loads the file, replacing what the document held. On any error the document is left empty
    // (not loaded) and Error is thrown, naming the file and, for a file that is not well-formed,
    // the reason with line and column. Folders, devices, FIFOs and files over 16 MiB are refused
    // before they are read.
    void LoadFromFile(const QString& path); // platform name, kept as the XML interface spells it

    // The same for bytes held in memory; `sourceName` stands for the file name in messages and
    // becomes fileName(). Bytes in UTF-8 are parsed where they are, so that bytes handed over
    // (moved) are never copied.
    void loadFromBytes(QByteArray bytes, const QString& sourceName);

    // Empties the document: no file name, no content, not loaded.
    void clear();

    bool isLoaded() const { return m_loaded; }
    const QString& fileName() const { return m_fileName; }

    // The document element, or a null node when nothing is loaded.
    XmlNode DocumentElement() const; // platform name, kept as the XML interface spells it

    // Rebuilding the document element from the loaded one, as a save does. beginRebuild() sets the
    // document element aside with everything inside it, the first time after a load, and puts in
    // its place an element of the same name and attributes; it empties that element and returns
    // it. The element set aside stays in this document, unchanged and out of the text, as
    // loadedDocumentElement(); reading alone changes nothing. appendKept() and replaceWithKept()
    // then put parts of loadedDocumentElement() into the rebuilt tree, where XML() writes them as
    // XmlNode::appendCopy() and XmlNode::replaceWithCopy() would, and throw as they do. What they
    // put in place of an element is an empty element of its name that stands in for it: nothing is
    // copied or laid out, as the part set aside does not change. The stand-ins hold until the next
    // rebuild; the rebuilt tree is for the text, and nothing else changes it.
    XmlNode beginRebuild();
    XmlNode appendKept(XmlNode parent, const XmlNode& source);
    XmlNode replaceWithKept(XmlNode& node, const XmlNode& source);

    // The bytes the document was loaded from, which its unchanged names and values point into, as
    // utf8Text() and utf8Attribute() give them, and which nothing changes once loaded (a value set
    // later is given memory of its own): a text read from the document can share them, as long as
    // it keeps them, rather than be copied, also after this document is cleared or loaded again.
    const QByteArray& loadedBytes() const { return m_buffer; }

    // The document element as the file held it when it was loaded: the one set aside, or while
    // there is none the document element itself, which nothing has changed yet. A null node when
    // nothing is loaded.
    XmlNode loadedDocumentElement() const;
    // The line of the file where the node's markup begins, or 0 for a node the file did not hold.
    qsizetype lineOf(XmlNode node) const;
    // The column (from 1, in characters) of that line where the node's markup begins, or 0.
    qsizetype columnOf(XmlNode node) const;

    // An element's text as text() gives it, as an XmlText that outlives the node, for a value that
    // is read now and may be written back later; the same errors as XmlNode::text(). A long text of
    // the file shares the bytes the document was loaded from, and keeps them in memory while it is
    // held; a short one is copied, so that it does not keep a whole file alive.
    XmlText textOf(const XmlNode& element) const;

    // Sets the element's text as XmlNode::setText() does. A long text taken by textOf() that the
    // loaded tree still holds where it was read is copied from there, and so shares the loaded
    // bytes rather than being copied into the document again.
    void setText(XmlNode& element, const XmlText& text);

    // Sets the values of the XML declaration written as the text's first line.
    void setDeclaration(const QString& version, const QString& encoding, const QString& standalone);

    // The document as text lines: line 1 the declaration, written as
    // <?xml version="…" encoding="…" standalone="…"?> with the encoding in lower case and only the
    // values the document has; then every node outside the document element on a line of its own,
    // in document order, the document element among them. Characters that XML reserves are
    // escaped, and text is written so that it reads back unchanged, even from a file whose lines
    // lost their trailing blanks, but for blanks and tabs right before a line break inside it: they
    // are left out, as the saved file trims them. Line breaks inside the text (from text nodes) split
    // lines. Empty when nothing is loaded.
    TextLines::Utf8Lines XML() const; // platform name, kept as the XML interface spells it

private:
    // Loads the bytes; the error, named by no file, when they are not a document this class loads.
    std::optional<Xml::LoadError> load(QByteArray bytes);

    // The text pugixml parsed in place, from m_textStart on (after a UTF-8 byte-order mark), with the
    // closing NUL every QByteArray has; the document's unchanged names and values point into it, so
    // it lives as long as the document's content. Nothing writes to it after loading, as texts taken
    // by textOf() may share it.
    QByteArray m_buffer;
    qsizetype m_textStart = 0;
    pugi::xml_document m_document;
    // The document element as loaded, behind the rebuilt one, once set aside.
    pugi::xml_node m_loadedElement;

    void setLoadedDocumentElementAside();
    std::vector<int> placeInLoadedTree(pugi::xml_node element) const;
    // The text node of the loaded tree that holds `text` where textOf() took it; null when there
    // is none.
    pugi::xml_node loadedTextNode(const XmlText& text) const;
    XmlNode standFor(pugi::xml_node standIn, const XmlNode& source);
    // The elements of the rebuilt tree that stand in for elements of the loaded one.
    Xml::StandIns m_standIns;

    Xml::LineIndex m_lines;
    bool m_loaded = false;
    QString m_fileName;
    QString m_version;
    QString m_encoding;
    QString m_standalone;
};
