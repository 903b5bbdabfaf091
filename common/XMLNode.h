#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

class IXMLDocument;

// A handle to a node of an XML document. It holds its document, so a node stays usable after
// every IXMLDocument handle of its document is gone; the document dies with its last node or
// document handle. A default-constructed handle is the null node (IsNull): reading it gives empty
// text and null nodes, writing to it changes nothing. Two handles are equal when they name the
// same node of the same document. As with a pointer, const applies to the handle, not to the
// node: the modifying operations are const.
//
// Children are what the parser keeps: elements, text that is not only white space, and CDATA
// sections. Comments, processing instructions, the declaration and white-space-only text are
// dropped when a document is loaded.
//
// Every node handed out by this layer is an IXMLNode; the parser's own node type never crosses a
// function boundary and is never stored, because it would dangle once its document dies.
//
// Thread: a document and all handles to its nodes belong to one thread at a time.
class IXMLNode
{
public:
  IXMLNode() = default;

  bool IsNull() const { return !FNode; }
  bool IsElement() const { return FNode.type() == pugi::node_element; }
  bool operator==(const IXMLNode& other) const { return FNode == other.FNode; }

  // The element's name; empty for text and for the null node.
  QString NodeName() const;

  // The element's text: the value of its first text or CDATA child, or empty. For a text or CDATA
  // node its own value.
  QString Text() const;
  // Replaces the value of the first text or CDATA child, or appends a text child when there is
  // none.
  void SetText(const QString& text) const;

  // A missing attribute reads as empty text; HasAttribute tells a present but empty attribute from
  // a missing one.
  QString Attribute(QStringView name) const;
  bool HasAttribute(QStringView name) const;
  // Replaces the value of an existing attribute in place, or appends the attribute after the
  // others (attributes keep the order in which they were added).
  void SetAttribute(QStringView name, const QString& value) const;

  // The first child element named name; when there is none an empty one is appended and returned.
  IXMLNode ChildNodes(QStringView name) const;
  // The first child element named name, or the null node; creates nothing.
  IXMLNode FindNode(QStringView name) const;

  IXMLNode FirstChild() const;
  IXMLNode NextSibling() const;
  IXMLNode ParentNode() const;
  int ChildCount() const;

  // Appends a new element named name as the last child and returns it.
  IXMLNode AddChild(QStringView name) const;
  // Appends node as the last child. A node of another document is appended as a deep copy, so
  // that its source may die afterwards; a node of this document is moved here. Returns the
  // appended node, or the null node when it cannot go here (a null node, a document, an
  // ancestor of this node).
  IXMLNode AppendChild(const IXMLNode& node) const;
  // Inserts node as the first child, or before child, with AppendChild's rule (another
  // document's node as a deep copy, this document's moved). Returns the inserted node, or the null
  // node when it cannot go there (as AppendChild, or child is not a child of this node); nothing
  // changes then.
  IXMLNode PrependChild(const IXMLNode& node) const;
  IXMLNode InsertBefore(const IXMLNode& node, const IXMLNode& child) const;
  // Puts node in child's place with AppendChild's rule and removes child with all its
  // descendants. Returns the node now in that place, or the null node when node cannot go there
  // or child is not a child of this node; nothing changes then. Replacing a child by itself
  // changes nothing and returns it.
  // REQUIRES: as RemoveChild, for child (unless node is child).
  IXMLNode ReplaceChild(const IXMLNode& node, const IXMLNode& child) const;
  // Removes child with all its descendants; they die at once. Returns false when child is not a
  // child of this node.
  // REQUIRES: the caller drops every handle to child and its descendants; they dangle afterwards.
  bool RemoveChild(const IXMLNode& child) const;

  IXMLDocument OwnerDocument() const;

private:
  friend class IXMLDocument;
  friend class THelper;

  IXMLNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
      : FDocument(std::move(document)), FNode(node)
  {
    if (!FNode)
      FDocument.reset();
  }

  std::shared_ptr<pugi::xml_document> FDocument;
  pugi::xml_node FNode;
};

// A handle to an XML document; copies share the document. The default-constructed handle is the
// null document, whose nodes are all null.
//
// Loading accepts UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark and
// ISO-8859-1; a document that declares any other encoding is refused, since it would be misread.
// Loading never throws: a missing or malformed file gives the parser's reason and offset.
//
// Saving writes UTF-8 without a byte-order mark: the declaration
// <?xml version="1.0" encoding="utf-8"?>, then the document without indentation or line breaks,
// empty elements as <x/>. Before it is written, every text and attribute value loses in place the
// characters that XML 1.0 forbids (U+0000 to U+0008, U+000B, U+000C, U+000E to U+001F, U+FFFE,
// U+FFFF), and bytes that are not UTF-8 become U+FFFD; tab, line feed and carriage return stay.
class IXMLDocument
{
public:
  IXMLDocument() = default;

  // A new, empty document.
  static IXMLDocument Create();

  // A new document parsed from a file or from bytes. On failure document is the null document.
  static Status LoadFromFile(const QString& path, IXMLDocument& document);
  static Status LoadFromBytes(const QByteArray& bytes, IXMLDocument& document);

  bool IsNull() const { return !FDocument; }
  bool operator==(const IXMLDocument& other) const { return FDocument == other.FDocument; }

  // The document node, parent of the document element.
  IXMLNode Node() const;
  // The first element child of the document node, or the null node.
  IXMLNode DocumentElement() const;
  // Shortcuts for Node().ChildNodes, FindNode and AddChild.
  IXMLNode ChildNodes(QStringView name) const { return Node().ChildNodes(name); }
  IXMLNode FindNode(QStringView name) const { return Node().FindNode(name); }
  IXMLNode AddChild(QStringView name) const { return Node().AddChild(name); }

  // The saved form (see above).
  QByteArray SaveToBytes() const;
  // Writes the saved form to path through the atomic publish (temporary file in the target
  // folder, fsync, rename), mode 0644.
  Status SaveToFile(const QString& path) const;

private:
  friend class IXMLNode;
  explicit IXMLDocument(std::shared_ptr<pugi::xml_document> document)
      : FDocument(std::move(document))
  {
  }

  std::shared_ptr<pugi::xml_document> FDocument;
};

// The one cleaner of the characters XML 1.0 forbids: hands value's bytes to emit in order, as
// runs, leaving out the control characters other than tab, line feed and carriage return and
// U+FFFE/U+FFFF, with U+FFFD for every broken UTF-8 sequence. Returns false when value was clean
// (then emit saw it whole, once; never for an empty value).
bool CleanXmlValue(std::string_view value, const std::function<void(std::string_view)>& emit);
// Fills out with the cleaned value and returns true; returns false (out untouched) when value is
// clean already. value is NUL-terminated.
bool CleanXmlValue(const char* value, std::string& out);
// The number of bytes (0 to 3) at the end of data that begin a UTF-8 sequence still missing its
// continuation: a caller that cleans a stream chunk by chunk keeps them for the next chunk.
size_t IncompleteUtf8Tail(std::string_view data);

// Cleans (CleanXmlValue) a text that arrives in chunks, as if it came whole: Write hands the
// clean bytes of a chunk to emit and keeps back a UTF-8 sequence cut at the chunk's end, which
// the next chunk completes; Finish hands on what is still kept (a cut sequence at the very end
// becomes U+FFFD). Keeps at most 3 bytes: the chunks themselves are never copied.
class XmlStreamCleaner
{
public:
  explicit XmlStreamCleaner(std::function<void(std::string_view)> emit) : FEmit(std::move(emit)) {}

  void Write(std::string_view chunk);
  void Finish();

private:
  std::function<void(std::string_view)> FEmit;
  std::string FHeld;
};
