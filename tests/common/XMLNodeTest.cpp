/*
 * Parses small XML literals, changes the trees through node handles and compares the saved bytes,
 * or a one-line list of children, with what is expected. A handle keeps its document alive and
 * equals any other handle of the same node, so one test drops its document on purpose and goes on
 * using the nodes. A lookup or move that cannot succeed gives the null node, which can be read
 * like an empty one. The last test feeds the character cleaner one text whole and in pieces.
 */
#include "common/XMLNode.h"
#include "tests/common/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A failed load marks the test as failed but does not end it, since ASSERT cannot be used in a
// function that returns a value. The caller then goes on with a null document.
IXMLDocument Parse(const QByteArray& bytes)
{
  IXMLDocument document;
  const Status loaded = IXMLDocument::LoadFromBytes(bytes, document);
  EXPECT_TRUE(loaded) << loaded.Message().toStdString();
  return document;
}

// The children of node, one word each: an element's name, or the value of a text or CDATA node
// in quotes.
QString Children(const IXMLNode& node)
{
  // The quotes keep text apart from an element of the same name and make its outer spaces visible:
  // <r><a/> tail </r> gives a ' tail '.
  QStringList parts;
  for (IXMLNode child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    parts << (child.IsElement() ? child.NodeName() : u'\'' + child.Text() + u'\'');
  return parts.join(u' ');
}

// Saved documents start with exactly these bytes, and the root element follows without a line
// break.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

}  // namespace

TEST(XMLNodeTest, ANodeKeepsItsDocumentAlive)
{
  IXMLDocument document = IXMLDocument::Create();
  IXMLNode hotel = document.AddChild(u"Hotels").AddChild(u"Hotel");
  hotel.SetAttribute(u"Hotel", u"PRG01"_s);
  const IXMLNode same = document.DocumentElement().FindNode(u"Hotel");
  // Lets go of the document handle. From here the node handles alone hold the tree; if they did
  // not, the reads below would use freed memory.
  document = IXMLDocument();
  EXPECT_EQ(hotel.Attribute(u"Hotel"), u"PRG01"_s);
  EXPECT_EQ(hotel.ParentNode().NodeName(), u"Hotels"_s);
  // One handle came from AddChild, the other from a lookup: equality means the same node in the
  // tree, not the same handle.
  EXPECT_EQ(hotel, same);
  EXPECT_FALSE(hotel.OwnerDocument().IsNull());
  EXPECT_EQ(hotel.OwnerDocument().SaveToBytes(),
            kDeclaration + QByteArray("<Hotels><Hotel Hotel=\"PRG01\"/></Hotels>"));
}

TEST(XMLNodeTest, ChildNodesCreatesAMissingElementAndFindNodeDoesNot)
{
  const IXMLDocument document = Parse("<PriceLists><References/><References/></PriceLists>");
  const IXMLNode root = document.DocumentElement();
  // Has to run before ChildNodes(u"Boards") below, which adds the element. The count of 2 after it
  // shows that the lookup added nothing.
  EXPECT_TRUE(root.FindNode(u"Boards").IsNull());
  EXPECT_EQ(root.ChildCount(), 2);

  const IXMLNode boards = root.ChildNodes(u"Boards");
  ASSERT_FALSE(boards.IsNull());
  EXPECT_EQ(boards.ChildCount(), 0);
  EXPECT_EQ(boards.Attribute(u"Board"), QString());
  // Asking again must return the element made by the first call, not add a second one.
  EXPECT_EQ(root.ChildNodes(u"Boards"), boards);
  EXPECT_EQ(root.FindNode(u"Boards"), boards);
  // Among children of the same name the first is returned.
  EXPECT_EQ(root.ChildNodes(u"References"), root.FirstChild());
  EXPECT_NE(root.FirstChild(), root.FirstChild().NextSibling());  // same name, other node
  EXPECT_EQ(Children(root), u"References References Boards"_s);

  // The null node reads as empty and changes nothing.
  const IXMLNode null;
  EXPECT_TRUE(null.ChildNodes(u"x").IsNull());
  // SetAttribute is const because it changes the tree, not the handle. With no tree behind the
  // handle it does nothing.
  null.SetAttribute(u"a", u"1"_s);
  EXPECT_FALSE(null.HasAttribute(u"a"));
  EXPECT_EQ(null.ChildCount(), 0);
}

TEST(XMLNodeTest, AttributesTellEmptyFromMissingAndKeepTheirOrder)
{
  const IXMLDocument document = Parse("<Hotel Name=\"\" Category=\"4*\"/>");
  const IXMLNode hotel = document.DocumentElement();
  EXPECT_TRUE(hotel.HasAttribute(u"Name"));
  // A null and an empty QString compare equal, so Attribute gives the same answer for Name, which
  // is empty, and LatinName, which is missing. HasAttribute is what tells them apart.
  EXPECT_EQ(hotel.Attribute(u"Name"), QString());
  EXPECT_FALSE(hotel.HasAttribute(u"LatinName"));
  EXPECT_EQ(hotel.Attribute(u"LatinName"), QString());
  EXPECT_FALSE(hotel.HasAttribute(u"name"));  // names are case-sensitive

  // A new attribute goes to the end, while a new value for an old one keeps its place: Name is set
  // last here and is still written first.
  hotel.SetAttribute(u"LatinName", u"Zlat\u00e1 husa"_s);
  hotel.SetAttribute(u"Name", u"Golden"_s);
  EXPECT_EQ(
      document.SaveToBytes(),
      kDeclaration +
          QByteArray("<Hotel Name=\"Golden\" Category=\"4*\" LatinName=\"Zlat\xc3\xa1 husa\"/>"));
}

TEST(XMLNodeTest, ChildrenAreElementsTextAndCdataOnly)
{
  struct Case
  {
    const char* Xml;
    // Written in the notation of the Children helper above.
    QString Children;
    QString Text;  // the root element's text
  };
  // Comments, processing instructions and text made of white space alone do not count as children.
  // Text with other characters keeps its outer spaces, and CDATA keeps its markup as plain
  // characters.
  const Case cases[] = {
      {"<r><!-- note --><a/></r>", u"a"_s, u""_s},
      {"<r><?app data?><a/></r>", u"a"_s, u""_s},
      {"<r>\n  <a/>\n  <b/>\n</r>", u"a b"_s, u""_s},
      {"<r><a/> tail </r>", u"a ' tail '"_s, u" tail "_s},
      {"<r><![CDATA[<b>x</b>]]><a/></r>", u"'<b>x</b>' a"_s, u"<b>x</b>"_s},
      {"<?xml version=\"1.0\"?><!DOCTYPE r><r>x&amp;y</r>", u"'x&y'"_s, u"x&y"_s},
  };
  for (const Case& c : cases) {
    const IXMLNode root = Parse(c.Xml).DocumentElement();
    EXPECT_EQ(Children(root), c.Children) << c.Xml;
    EXPECT_EQ(root.Text(), c.Text) << c.Xml;
  }
}

TEST(XMLNodeTest, LoadAcceptsUtf8Utf16AndLatin1AndRefusesOtherEncodings)
{
  struct Case
  {
    const char* Name;
    QByteArray Bytes;
  };
  // Has no XML declaration, so each row below can put its own mark or encoding in front. The one
  // character outside ASCII shows whether the bytes were decoded correctly.
  const QString text = u"<r a=\"\u00e9\"/>"_s;
  // Writes the byte order mark, then two bytes for each UTF-16 unit: U+00E9 becomes 00 E9 in
  // big-endian order and E9 00 in little-endian order.
  const auto utf16 = [&](bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
      const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode());
      bytes += bigEndian ? hi : lo;
      bytes += bigEndian ? lo : hi;
    }
    return bytes;
  };
  const Case accepted[] = {
      {"UTF-8", text.toUtf8()},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.toUtf8()},
      {"UTF-16LE with mark", utf16(false)},
      {"UTF-16BE with mark", utf16(true)},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><r a=\"\xE9\"/>"},
  };
  for (const Case& c : accepted) {
    IXMLDocument document;
    const Status loaded = IXMLDocument::LoadFromBytes(c.Bytes, document);
    ASSERT_TRUE(loaded) << c.Name << ": " << loaded.Message().toStdString();
    EXPECT_EQ(document.DocumentElement().Attribute(u"a"), u"\u00e9"_s) << c.Name;
  }

  struct Refused
  {
    QByteArray Bytes;
    QString Message;
  };
  // The second row shows that a UTF-8 mark does not override a declared encoding: the declaration
  // is still refused. In the third, the closing tag starts at offset 6 and the reported 8 is the
  // name inside it, after "</".
  const Refused refused[] = {
      {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><r a=\"\x9A\"/>",
       u"unsupported encoding windows-1250"_s},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r/>",
       u"unsupported encoding ISO-8859-2"_s},
      {"<a><b></a>", u"Start-end tags mismatch at offset 8"_s},
      {"", u"No document element found at offset 0"_s},
  };
  for (const Refused& c : refused) {
    // Starts as a real document, so the null check at the end proves that a failed load clears the
    // caller's document instead of leaving the old one.
    IXMLDocument document = IXMLDocument::Create();
    const Status loaded = IXMLDocument::LoadFromBytes(c.Bytes, document);
    EXPECT_FALSE(loaded) << c.Bytes.constData();
    EXPECT_EQ(loaded.Message(), c.Message);
    EXPECT_TRUE(document.IsNull());
  }

  TempFolder folder;
  IXMLDocument document;
  EXPECT_EQ(IXMLDocument::LoadFromFile(folder.File(u"missing.xml"_s), document).Message(),
            u"File was not found"_s);
  folder.Write(u"x.xml"_s, "<x>1</x>");
  ASSERT_TRUE(IXMLDocument::LoadFromFile(folder.File(u"x.xml"_s), document));
  EXPECT_EQ(document.DocumentElement().Text(), u"1"_s);
}

TEST(XMLNodeTest, SaveWritesUtf8WithoutForbiddenCharacters)
{
  // A document without a root element can be saved too and gives the bare declaration.
  EXPECT_EQ(IXMLDocument::Create().SaveToBytes(), QByteArray(kDeclaration));
  IXMLDocument empty = IXMLDocument::Create();
  empty.AddChild(u"x");
  EXPECT_EQ(empty.SaveToBytes(), kDeclaration + QByteArray("<x/>"));

  // A loaded document: a character reference to U+0001 and bytes that are not UTF-8.
  IXMLDocument document = Parse("<r a=\"&#1;x\">\xC3(\xED\xA0\x80</r>");
  const IXMLNode root = document.DocumentElement();
  // Raw tabs and line breaks in an attribute would come back as spaces, because XML parsers
  // normalize them. They have to be saved as character references, and the second parse below
  // checks that they survive.
  root.SetAttribute(u"tabs", u"a\tb\nc\rd"_s);
  // Characters that XML 1.0 forbids are dropped without a substitute: between "one" and " two" six
  // of them vanish, and the words end up one space apart.
  root.AddChild(u"t").SetText(u"\u0001one\u0008\u000b\u000c\u001f\ufffe\uffff two \u00e9"_s);
  // Broken bytes, unlike forbidden characters, turn into U+FFFD. The lone C3 gives one, and the
  // "(" after it is kept. ED A0 80 would encode a surrogate and gives three, one for each byte.
  // The reference to U+0001 in the attribute leaves just "x".
  const QByteArray expected =
      kDeclaration +
      QByteArray(
          "<r a=\"x\" tabs=\"a&#09;b&#10;c&#13;d\">\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD"
          "\xEF\xBF\xBD<t>one two \xC3\xA9</t></r>");
  const QByteArray saved = document.SaveToBytes();
  EXPECT_EQ(saved, expected);

  const IXMLNode again = Parse(saved).DocumentElement();
  EXPECT_EQ(again.Attribute(u"tabs"), u"a\tb\nc\rd"_s);
  EXPECT_EQ(again.FindNode(u"t").Text(), u"one two \u00e9"_s);

  TempFolder folder;
  const QString path = folder.File(u"Market.xml"_s);
  // The file must hold the same bytes as SaveToBytes returned, with no temporary file left beside
  // it.
  ASSERT_TRUE(document.SaveToFile(path));
  EXPECT_EQ(folder.Read(u"Market.xml"_s), expected);
  EXPECT_EQ(folder.Entries(), QStringList{u"Market.xml"_s});
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // The save does not create missing folders. Only the end of the message is compared, as the path
  // of the test folder changes.
  const Status refused = document.SaveToFile(folder.File(u"no/such/folder.xml"_s));
  EXPECT_FALSE(refused);
  EXPECT_TRUE(refused.Message().endsWith(u"No such file or directory"_s))
      << refused.Message().toStdString();
}

TEST(XMLNodeTest, NodesOfAnotherDocumentAreAppendedAsDeepCopies)
{
  IXMLDocument merged = IXMLDocument::Create();
  const IXMLNode accommodations = merged.AddChild(u"tour_operator").AddChild(u"accommodations");
  {
    IXMLDocument temporary = Parse(
        "<tour_operator><accommodations><accommodation code=\"H1\"><trips><trip id=\"1\"/>"
        "</trips></accommodation></accommodations></tour_operator>");
    const IXMLNode source = temporary.DocumentElement().FindNode(u"accommodations").FirstChild();
    const IXMLNode copy = accommodations.AppendChild(source);
    // Nodes cannot be shared between documents, so the returned handle is a new node owned by
    // merged and the source tree is untouched.
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy.OwnerDocument(), merged);
    EXPECT_EQ(source.ParentNode().ChildCount(), 1);  // the source keeps its node
    // The temporary document dies here.
  }
  // Read after the source document is gone: the whole subtree, down to the trip inside trips, must
  // have been copied and not referred to.
  EXPECT_EQ(
      merged.SaveToBytes(),
      kDeclaration + QByteArray("<tour_operator><accommodations><accommodation code=\"H1\"><trips>"
                                "<trip id=\"1\"/></trips></accommodation></accommodations>"
                                "</tour_operator>"));

  // Within one document a node moves; a node cannot go below itself.
  const IXMLNode accommodation = accommodations.FirstChild();
  const IXMLNode root = merged.DocumentElement();
  // A move returns the same node and takes it from its old parent, so accommodation now stands
  // beside accommodations.
  EXPECT_EQ(root.AppendChild(accommodation), accommodation);
  EXPECT_EQ(Children(root), u"accommodations accommodation"_s);
  // The root is an ancestor of accommodation, and putting it below would make a cycle. The call
  // returns the null node and the tree stays as it was.
  EXPECT_TRUE(accommodation.AppendChild(root).IsNull());

  // The node is still in the document but under another parent, and RemoveChild looks at direct
  // children.
  EXPECT_FALSE(accommodations.RemoveChild(accommodation));  // not its child any more
  EXPECT_TRUE(root.RemoveChild(accommodation));
  EXPECT_EQ(Children(root), u"accommodations"_s);
}

// Inserting before a child, as the first child and in a child's place: another document's node
// goes in as a deep copy that outlives its source, a node of the same document moves; a node that
// cannot go there, or a "child" of another parent, changes nothing.
TEST(XMLNodeTest, InsertAndReplaceFollowTheAppendRule)
{
  enum Op { prepend, before, replace };
  struct Case
  {
    const char* name;
    Op op;
    const char* node;      // "other": Presentations of a second document, else a path in the hotel
    const char* child;     // the hotel's child by name ("" for prepend)
    const char* children;  // the hotel's children afterwards
    // False means that the call returns the null node and the hotel keeps both children in their
    // order.
    bool inserted;
  };
  // When Photos/Photo replaces Photos, the new node must be taken out of the old one before the
  // old one goes, or it would be lost with it. Replacing a node by itself counts as done and
  // changes nothing. Photos/Photo as the child is a grandchild of the hotel, so nothing can be
  // inserted before it there.
  const Case cases[] = {
      {"replace by another document's node", replace, "other", "ReplaceStr", "Presentations Photos",
       true},
      {"prepend another document's node", prepend, "other", "", "Presentations ReplaceStr Photos",
       true},
      {"insert before, same document: moves", before, "Photos", "ReplaceStr", "Photos ReplaceStr",
       true},
      {"replace by a node of its own subtree", replace, "Photos/Photo", "Photos",
       "ReplaceStr Photo", true},
      {"replace by itself", replace, "Photos", "Photos", "ReplaceStr Photos", true},
      {"replace by an ancestor", replace, "..", "Photos", "ReplaceStr Photos", false},
      {"insert before a node that is no child", before, "other", "Photos/Photo",
       "ReplaceStr Photos", false},
      {"prepend the null node", prepend, "null", "", "ReplaceStr Photos", false},
  };
  for (const Case& c : cases) {
    IXMLDocument price = Parse(
        "<PriceLists><References><Hotels><Hotel Code=\"H1\"><ReplaceStr ReplaceStr=\"ReplaceStr\"/>"
        "<Photos><Photo Photo=\"u/a_L.JPG\"/></Photos></Hotel></Hotels></References></PriceLists>");
    const IXMLNode hotel =
        price.DocumentElement().FindNode(u"References").FindNode(u"Hotels").FindNode(u"Hotel");
    // Stays null for the "null" row, which is the input that row needs.
    IXMLNode node;
    {
      IXMLDocument presentations =
          Parse("<Presentations><![CDATA[Pool;Spa]]><Presentation ID=\"7\"/></Presentations>");
      const QString path = QString::fromLatin1(c.node);
      if (path == u"other"_s)
        node = presentations.DocumentElement();
      else if (path == u".."_s)
        node = hotel.ParentNode();
      else if (path != u"null"_s)
        for (const QString& step : path.split(u'/'))
          node = (node.IsNull() ? hotel : node).FindNode(step);
      // Each step starts from the node found before it, the first from the hotel. An empty path
      // has no steps, thanks to SkipEmptyParts, and leaves child null; prepend does not use it.
      IXMLNode child;
      for (const QString& step : QString::fromLatin1(c.child).split(u'/', Qt::SkipEmptyParts))
        child = (child.IsNull() ? hotel : child).FindNode(step);
      const IXMLNode result = c.op == prepend  ? hotel.PrependChild(node)
                              : c.op == before ? hotel.InsertBefore(node, child)
                                               : hotel.ReplaceChild(node, child);
      EXPECT_EQ(result.IsNull(), !c.inserted) << c.name;
      if (c.inserted) {
        EXPECT_EQ(result.ParentNode(), hotel) << c.name;
        EXPECT_EQ(result.OwnerDocument(), price) << c.name;
      }
      // The second document dies here; a copy must not.
    }
    // Checked for the refused rows as well: there the list must still be "ReplaceStr Photos".
    EXPECT_EQ(Children(hotel), QString::fromLatin1(c.children)) << c.name;
    // The rows are picked by the end of their name, so renaming one drops this check without a
    // failure. It shows that attributes and the CDATA form survive the copy.
    if (std::string(c.name).ends_with("another document's node")) {
      EXPECT_TRUE(price.SaveToBytes().contains(
          "<Presentations><![CDATA[Pool;Spa]]><Presentation ID=\"7\"/></Presentations>"))
          << c.name << price.SaveToBytes().toStdString();
    }
  }
}

TEST(XMLNodeTest, AStreamCleanedInAnyChunksEqualsTheWholeCleaned)
{
  // Characters of 2, 3 and 4 bytes, forbidden ones (U+0001, U+FFFF), broken and cut sequences.
  const std::string text =
      "<a>\xC3\xA9\x01\xE2\x82\xAC|\xF0\x9F\x98\x80\xEF\xBF\xBF\xE2\x82"
      "A\xC3</a>\xF0\x9F\x98";
  // The reference result. U+0001 and U+FFFF vanish; E2 82 cut short by "A", C3 cut short by "<"
  // and the unfinished F0 9F 98 at the end give one U+FFFD each.
  std::string whole;
  CleanXmlValue(std::string_view(text), [&](std::string_view run) { whole.append(run); });
  EXPECT_EQ(whole,
            "<a>\xC3\xA9\xE2\x82\xAC|\xF0\x9F\x98\x80\xEF\xBF\xBD"
            "A\xEF\xBF\xBD</a>\xEF\xBF\xBD");
  // A UTF-8 sequence has at most 4 bytes, so pieces of 1 to 4 bytes after a first piece of any
  // length, an empty one included, cut the sequences at each possible place.
  for (size_t chunk = 1; chunk <= 4; ++chunk)
    for (size_t first = 0; first <= text.size(); ++first) {
      std::string streamed;
      XmlStreamCleaner cleaner([&](std::string_view run) { streamed.append(run); });
      cleaner.Write(std::string_view(text).substr(0, first));
      for (size_t at = first; at < text.size(); at += chunk)
        cleaner.Write(std::string_view(text).substr(at, chunk));
      // Needed before the comparison: the cleaner cannot know that the last F0 9F 98 is incomplete
      // until it is told that no more bytes follow.
      cleaner.Finish();
      ASSERT_EQ(streamed, whole) << "first chunk " << first << ", then chunks of " << chunk;
    }
}
