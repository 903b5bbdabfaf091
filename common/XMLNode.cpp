#include "common/XMLNode.h"

#include "common/FileAccess.h"

#include <cstring>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A node or attribute name as the parser wants it: NUL-terminated UTF-8. Names are short ASCII
// in practice, so they are converted on the stack without an allocation.
class Utf8Name
{
public:
  explicit Utf8Name(QStringView name)
  {
    // Strictly less than the buffer size, which leaves a byte for the terminator: up to 63
    // characters fit. A longer name, or one with a NUL or non-ASCII character, takes the heap
    // conversion below.
    if (name.size() < qsizetype(sizeof FBuffer)) {
      qsizetype i = 0;
      for (; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c == 0 || c >= 0x80)
          break;
        FBuffer[i] = static_cast<char>(c);
      }
      if (i == name.size()) {
        FBuffer[i] = '\0';
        FData = FBuffer;
        return;
      }
    }
    FHeap = name.toUtf8();
    FData = FHeap.constData();
  }
  // Not copyable, because FData may point into this object's own FBuffer and a copy would keep
  // pointing at the original.
  Utf8Name(const Utf8Name&) = delete;
  Utf8Name& operator=(const Utf8Name&) = delete;

  const char* c_str() const { return FData; }

private:
  char FBuffer[64];
  QByteArray FHeap;
  const char* FData = nullptr;
};

// Decodes one UTF-8 sequence at p (left > 0 bytes available). Returns the code point and sets used
// to its length, or returns -1 and sets used to the length of the maximal invalid subpart (at
// least 1), so that each broken sequence becomes one U+FFFD.
int DecodeUtf8(const unsigned char* p, size_t left, size_t& used)
{
  const unsigned c = p[0];
  size_t need;
  unsigned cp;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  // The lead byte fixes the sequence length. Continuation bytes, C0 and C1 (overlong forms) and F5
  // to FF cannot start a sequence and fall through to the last branch.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0)
      lo = 0xA0;  // no overlong forms
    if (c == 0xED)
      hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0)
      lo = 0x90;
    if (c == 0xF4)
      hi = 0x8F;  // nothing above U+10FFFF
  } else {
    used = 1;
    return -1;
  }
  for (size_t k = 1; k <= need; ++k) {
    // The length test comes first so that p[k] is never read past the input. With E2 82 at the end
    // of the text, k reaches 2, used becomes 2 and the pair counts as one broken sequence.
    if (k >= left || p[k] < lo || p[k] > hi) {
      used = k;
      return -1;
    }
    // The narrowed range applies to the first continuation byte alone; later ones may be anything
    // from 80 to BF.
    lo = 0x80;
    hi = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  used = need + 1;
  return static_cast<int>(cp);
}

// Cleans every text, CDATA and attribute value of the document in place.
void CleanDocument(pugi::xml_document& document)
{
  // One buffer serves all values; this works because set_value copies the string into the
  // document.
  std::string cleaned;
  pugi::xml_node node = document.first_child();
  while (node) {
    switch (node.type()) {
      case pugi::node_element:
        for (pugi::xml_attribute attribute : node.attributes()) {
          if (CleanXmlValue(attribute.value(), cleaned))
            attribute.set_value(cleaned.c_str());
        }
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (CleanXmlValue(node.value(), cleaned))
          node.set_value(cleaned.c_str());
        break;
      default:
        break;
    }
    // Depth-first walk without recursion, so deep nesting costs no call stack. After a leaf it
    // climbs until a node has a next sibling; climbing past the document node gives the null node,
    // which ends the outer loop.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling())
      node = node.parent();
    if (node)
      node = node.next_sibling();
  }
}

// Appends the chunks pugixml emits to a caller's array, keeping what is already there. The array
// must outlive the writer.
class ByteWriter : public pugi::xml_writer
{
public:
  explicit ByteWriter(QByteArray& out) : FOut(out) {}
  void write(const void* data, size_t size) override
  {
    FOut.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
  }

private:
  QByteArray& FOut;
};

bool IsXmlSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of the encoding pseudo-attribute of the declaration at the start of text, or an empty
// view when there is no declaration or it names no encoding.
QByteArrayView DeclaredEncoding(QByteArrayView text)
{
  // The white space after the five characters rules out other instructions such as
  // <?xml-stylesheet, and the size test guards text[5].
  if (!text.startsWith("<?xml") || text.size() < 6 || !IsXmlSpace(text[5]))
    return {};
  const qsizetype end = text.indexOf("?>");
  if (end < 0)
    return {};
  const QByteArrayView declaration = text.first(end);
  qsizetype at = 5;
  while ((at = declaration.indexOf("encoding", at)) >= 0) {
    // Requires white space before the word, so a longer name that merely ends in "encoding" is
    // passed over. The search starts at 5, so at - 1 is a valid index.
    const bool wordStart = IsXmlSpace(declaration[at - 1]);
    at += 8;
    if (!wordStart)
      continue;
    qsizetype k = at;
    while (k < declaration.size() && IsXmlSpace(declaration[k]))
      ++k;
    if (k >= declaration.size() || declaration[k] != '=')
      continue;
    ++k;
    while (k < declaration.size() && IsXmlSpace(declaration[k]))
      ++k;
    if (k >= declaration.size() || (declaration[k] != '"' && declaration[k] != '\''))
      return {};
    const char quote = declaration[k++];
    const qsizetype close = declaration.indexOf(quote, k);
    if (close < 0)
      return {};
    // A view into text, valid as long as the caller's bytes. For <?xml version="1.0"
    // encoding="utf-8"?> the word is found at 20, the value starts at 30 and the quote closes at
    // 35, giving the five characters utf-8.
    return declaration.sliced(k, close - k);
  }
  return {};
}

// Picks the parser's encoding for bytes; false with a reason when the document declares an
// encoding the parser would misread.
bool ChooseEncoding(const QByteArray& bytes, pugi::xml_encoding& encoding, QString& reason)
{
  if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE")) {
    encoding = pugi::encoding_auto;  // the parser reads the byte-order mark
    return true;
  }
  const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
  // The mark is skipped because DeclaredEncoding expects the declaration at the very start.
  const QByteArrayView declared = DeclaredEncoding(QByteArrayView(bytes).sliced(utf8Mark ? 3 : 0));
  encoding = pugi::encoding_utf8;
  if (declared.isEmpty())
    return true;
  const QByteArray name = declared.toByteArray().toLower();
  // US-ASCII is a subset of UTF-8 and so read exactly.
  if (name == "utf-8" || name == "us-ascii" || name == "ascii")
    return true;
  // A UTF-8 mark contradicts a Latin-1 declaration, so that combination is refused below.
  if (!utf8Mark && (name == "iso-8859-1" || name == "iso_8859-1" || name == "latin1")) {
    encoding = pugi::encoding_latin1;
    return true;
  }
  reason = u"unsupported encoding "_s + QString::fromLatin1(declared);
  return false;
}

}  // namespace

bool CleanXmlValue(std::string_view value, const std::function<void(std::string_view)>& emit)
{
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const size_t n = value.size();
  size_t i = 0, copied = 0;
  bool changed = false;
  auto cut = [&](size_t length, std::string_view replacement) {
    changed = true;
    if (i > copied)
      emit(value.substr(copied, i - copied));
    if (!replacement.empty())
      emit(replacement);
    i += length;
    copied = i;
  };
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        cut(1, {});
      else
        ++i;
      continue;
    }
    size_t used = 0;
    const int cp = DecodeUtf8(p + i, n - i, used);
    if (cp < 0)
      cut(used, "\xEF\xBF\xBD");
    else if (cp == 0xFFFE || cp == 0xFFFF)
      cut(used, {});
    else
      i += used;
  }
  if (n > copied)
    emit(value.substr(copied));
  return changed;
}

bool CleanXmlValue(const char* value, std::string& out)
{
  std::string cleaned;
  const std::string_view whole(value);
  const bool changed = CleanXmlValue(whole, [&](std::string_view run) {
    if (run.data() == whole.data() && run.size() == whole.size())
      return;  // clean: the value itself, nothing to copy
    if (cleaned.empty())
      cleaned.reserve(whole.size());
    cleaned.append(run);
  });
  if (changed)
    out = std::move(cleaned);
  return changed;
}

size_t IncompleteUtf8Tail(std::string_view data)
{
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned c = p[n - back];
    if ((c & 0xC0) == 0x80)
      continue;  // a continuation byte: its lead lies further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

QString IXMLNode::NodeName() const
{
  return QString::fromUtf8(FNode.name());
}

QString IXMLNode::Text() const
{
  return QString::fromUtf8(FNode.text().get());
}

void IXMLNode::SetText(const QString& text) const
{
  // Without this test a document node would receive a text child directly, beside its root
  // element.
  if (FNode.type() != pugi::node_element && FNode.type() != pugi::node_pcdata &&
      FNode.type() != pugi::node_cdata)
    return;
  FNode.text().set(text.toUtf8().constData());
}

QString IXMLNode::Attribute(QStringView name) const
{
  return QString::fromUtf8(FNode.attribute(Utf8Name(name).c_str()).value());
}

bool IXMLNode::HasAttribute(QStringView name) const
{
  // In pugixml, empty() on an attribute tests for a null handle, not for an empty value.
  return !FNode.attribute(Utf8Name(name).c_str()).empty();
}

void IXMLNode::SetAttribute(QStringView name, const QString& value) const
{
  if (!IsElement())
    return;
  const Utf8Name key(name);
  // A local copy of the handle, since pugixml's modifying calls are non-const and FNode is const
  // here. It names the same node, so the change lands in the document.
  pugi::xml_node node = FNode;
  pugi::xml_attribute attribute = node.attribute(key.c_str());
  if (!attribute)
    attribute = node.append_attribute(key.c_str());
  attribute.set_value(value.toUtf8().constData());
}

IXMLNode IXMLNode::ChildNodes(QStringView name) const
{
  const Utf8Name key(name);
  pugi::xml_node node = FNode;
  pugi::xml_node child = node.child(key.c_str());
  // A node that cannot hold children, such as a text node or the null node, makes append_child
  // fail, and the result is the null node.
  if (!child)
    child = node.append_child(key.c_str());
  return IXMLNode(FDocument, child);
}

IXMLNode IXMLNode::FindNode(QStringView name) const
{
  return IXMLNode(FDocument, FNode.child(Utf8Name(name).c_str()));
}

IXMLNode IXMLNode::FirstChild() const
{
  return IXMLNode(FDocument, FNode.first_child());
}

IXMLNode IXMLNode::NextSibling() const
{
  return IXMLNode(FDocument, FNode.next_sibling());
}

IXMLNode IXMLNode::ParentNode() const
{
  return IXMLNode(FDocument, FNode.parent());
}

int IXMLNode::ChildCount() const
{
  int count = 0;
  // Walks the sibling list, so the cost grows with the number of children; avoid calling it in a
  // loop condition.
  for (pugi::xml_node child = FNode.first_child(); child; child = child.next_sibling())
    ++count;
  return count;
}

IXMLNode IXMLNode::AddChild(QStringView name) const
{
  pugi::xml_node node = FNode;
  return IXMLNode(FDocument, node.append_child(Utf8Name(name).c_str()));
}

IXMLNode IXMLNode::AppendChild(const IXMLNode& node) const
{
  if (IsNull() || node.IsNull())
    return {};
  pugi::xml_node parent = FNode;
  // pugixml moves nodes only within one document, hence the copy for a foreign node. After a move,
  // existing handles to the node stay valid and see its new place.
  if (node.FDocument == FDocument)
    return IXMLNode(FDocument, parent.append_move(node.FNode));
  return IXMLNode(FDocument, parent.append_copy(node.FNode));
}

IXMLNode IXMLNode::PrependChild(const IXMLNode& node) const
{
  if (IsNull() || node.IsNull())
    return {};
  pugi::xml_node parent = FNode;
  if (node.FDocument == FDocument)
    return IXMLNode(FDocument, parent.prepend_move(node.FNode));
  return IXMLNode(FDocument, parent.prepend_copy(node.FNode));
}

IXMLNode IXMLNode::InsertBefore(const IXMLNode& node, const IXMLNode& child) const
{
  if (IsNull() || node.IsNull() || child.IsNull() || child.FNode.parent() != FNode)
    return {};
  pugi::xml_node parent = FNode;
  if (node.FDocument == FDocument)
    return IXMLNode(FDocument, parent.insert_move_before(node.FNode, child.FNode));
  return IXMLNode(FDocument, parent.insert_copy_before(node.FNode, child.FNode));
}

IXMLNode IXMLNode::ReplaceChild(const IXMLNode& node, const IXMLNode& child) const
{
  if (node == child && !IsNull() && child.FNode.parent() == FNode)
    return child;
  const IXMLNode inserted = InsertBefore(node, child);
  if (inserted.IsNull())
    return {};
  pugi::xml_node parent = FNode;
  parent.remove_child(child.FNode);
  return inserted;
}

bool IXMLNode::RemoveChild(const IXMLNode& child) const
{
  if (IsNull() || child.IsNull() || child.FNode.parent() != FNode)
    return false;
  pugi::xml_node parent = FNode;
  return parent.remove_child(child.FNode);
}

IXMLDocument IXMLNode::OwnerDocument() const
{
  return IXMLDocument(FDocument);
}

IXMLDocument IXMLDocument::Create()
{
  return IXMLDocument(std::make_shared<pugi::xml_document>());
}

Status IXMLDocument::LoadFromFile(const QString& path, IXMLDocument& document)
{
  // Reset before anything can fail, so that each error return leaves the null document.
  document = {};
  QByteArray bytes;
  bool missing = false;
  const Status read = ReadWholeFile(path, bytes, &missing);
  if (!read)
    return read;
  if (missing)
    return Status::Error(u"File was not found"_s);
  return LoadFromBytes(bytes, document);
}

Status IXMLDocument::LoadFromBytes(const QByteArray& bytes, IXMLDocument& document)
{
  document = {};
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  QString reason;
  if (!ChooseEncoding(bytes, encoding, reason))
    return Status::Error(reason);
  auto parsed = std::make_shared<pugi::xml_document>();
  // load_buffer works on its own copy, so bytes need not outlive the call. Input without any
  // element, including an empty file, is reported as an error.
  const pugi::xml_parse_result result = parsed->load_buffer(
      bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, encoding);
  if (!result) {
    // pugixml counts the offset in its converted text, so for UTF-16 or ISO-8859-1 input it can
    // differ from the position in the file.
    return Status::Error(
        u"%1 at offset %2"_s.arg(QLatin1StringView(result.description())).arg(result.offset));
  }
  document = IXMLDocument(std::move(parsed));
  return Status::Ok();
}

IXMLNode IXMLDocument::Node() const
{
  if (!FDocument)
    return {};
  return IXMLNode(FDocument, *FDocument);
}

IXMLNode IXMLDocument::DocumentElement() const
{
  if (!FDocument)
    return {};
  return IXMLNode(FDocument, FDocument->document_element());
}

QByteArray IXMLDocument::SaveToBytes() const
{
  if (!FDocument)
    return {};
  // This changes the live document although the method is const: handles read the repaired values
  // afterwards.
  CleanDocument(*FDocument);
  QByteArray out("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  ByteWriter writer(out);
  // The declaration is already in out, so pugixml is told not to write its own; a second one would
  // make the document malformed.
  FDocument->save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out;
}

Status IXMLDocument::SaveToFile(const QString& path) const
{
  if (!FDocument)
    return Status::Error(path + u": no document"_s);
  const Status written = AtomicWriteFile(path, SaveToBytes(), FileMode{0644});
  if (!written)
    return Status::Error(path + u": "_s + written.Message());
  return Status::Ok();
}

void XmlStreamCleaner::Write(std::string_view chunk)
{
  // A sequence kept from the last chunk takes its continuation bytes from this one first.
  while (!FHeld.empty() && !chunk.empty()) {
    FHeld.push_back(chunk.front());
    chunk.remove_prefix(1);
    if (IncompleteUtf8Tail(FHeld) == 0) {
      CleanXmlValue(std::string_view(FHeld), FEmit);
      FHeld.clear();
    }
  }
  if (chunk.empty())
    return;
  const size_t cut = IncompleteUtf8Tail(chunk);
  CleanXmlValue(chunk.substr(0, chunk.size() - cut), FEmit);
  FHeld.assign(chunk.substr(chunk.size() - cut));
}

void XmlStreamCleaner::Finish()
{
  CleanXmlValue(std::string_view(FHeld), FEmit);
  FHeld.clear();
}
