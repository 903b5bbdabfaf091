/*
 * Checks the THelper functions that walk and filter XML nodes, clean HTML, decode percent escapes
 * and give two fixed dates. The XML tests start from RoomItems, which builds a new document at
 * each call, so a walk that changes the tree can't disturb another case. The text functions are
 * run on byte arrays from tables and once on a QString.
 */
#include "common/EConvertError.h"
#include "common/Helper.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A price list's hotel with five room items and a text node between them.
IXMLNode RoomItems()
{
  IXMLDocument document;
  // An ASSERT would return without a value, which this function can't do, hence EXPECT.
  const Status loaded = IXMLDocument::LoadFromBytes(
      "<Hotel><Room Room=\"1\"/><Room Room=\"2\"/>note<Room Room=\"3\"/><Room Room=\"4\"/>"
      "<Room Room=\"5\"/></Hotel>",
      document);
  EXPECT_TRUE(loaded);
  return document.DocumentElement();  // the node keeps its document
}

QString Rooms(const IList<IXMLNode>& list)
{
  QStringList rooms;
  for (const IXMLNode& node : *list)
    rooms << (node.IsElement() ? node.Attribute(u"Room") : node.Text());
  return rooms.join(u' ');
}

}  // namespace

TEST(HelperTest, EnumerateNodeWalksTheChildrenPresentAtTheStart)
{
  struct Case
  {
    const char* Name;
    int StopAt;  // the call that sets Continue to false; 0 = never
    bool Append;
    QString Visited;
  };
  const Case cases[] = {
      {"whole walk", 0, false, u"1 2 note 3 4 5"_s},
      {"stop at the second child", 2, false, u"1 2"_s},
      {"stop at the last child", 6, false, u"1 2 note 3 4 5"_s},
      {"appended children are not visited", 0, true, u"1 2 note 3 4 5"_s},
  };
  for (const Case& c : cases) {
    const IXMLNode hotel = RoomItems();
    QStringList visited;
    THelper::EnumerateNode(hotel, [&](const IXMLNode& item, bool& Continue) {
      EXPECT_TRUE(Continue) << c.Name;
      visited << (item.IsElement() ? item.Attribute(u"Room") : item.Text());
      if (c.Append && visited.size() < 20)  // bounded, so that a walk that sees them ends
        hotel.AddChild(u"Room").SetAttribute(u"Room", u"new"_s);
      // StopAt 0 never matches, since the list has at least one entry here.
      if (visited.size() == c.StopAt)
        Continue = false;
    });
    EXPECT_EQ(visited.join(u' '), c.Visited) << c.Name;
    // Each of the six visits adds one room, so the parent ends with 12 children although the walk
    // saw 6.
    EXPECT_EQ(hotel.ChildCount(), c.Append ? 12 : 6) << c.Name;
  }

  int calls = 0;
  const TMtdHelper<IXMLNode> count = [&](const IXMLNode&, bool&) { ++calls; };
  // An unset callback, a null node, a leaf and an empty document end quietly without a call.
  THelper::EnumerateNode(RoomItems(), TMtdHelper<IXMLNode>());
  THelper::EnumerateNode(IXMLNode(), count);
  THelper::EnumerateNode(RoomItems().FindNode(u"Room"), count);  // no children
  THelper::EnumerateXMLData(IXMLDocument(), count);
  EXPECT_EQ(calls, 0);
  // The count is 6 because the walk covers the root element's children, not the root itself.
  THelper::EnumerateXMLData(RoomItems().OwnerDocument(), count);
  EXPECT_EQ(calls, 6);
}

TEST(HelperTest, WhereNodeGivesMatchingChildrenInDocumentOrder)
{
  const IXMLNode hotel = RoomItems();
  // An unset filter or a null node gives an empty list, not a null handle, so callers can use the
  // result at once.
  const IList<IXMLNode> none = THelper::WhereNode(hotel, TFuncWhere<IXMLNode>());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0);
  ASSERT_TRUE(THelper::WhereNode(IXMLNode(), [](const IXMLNode&) { return true; }));

  const IList<IXMLNode> all = THelper::WhereNode(hotel, [](const IXMLNode&) { return true; });
  EXPECT_EQ(Rooms(all), u"1 2 note 3 4 5"_s);
  EXPECT_EQ(all->First(), hotel.FirstChild());  // the children themselves, not copies

  // The text node drops out because toInt() gives 0 for text that is no number.
  const IList<IXMLNode> odd = THelper::WhereNode(
      hotel, [](const IXMLNode& n) { return n.Attribute(u"Room").toInt() % 2 == 1; });
  EXPECT_EQ(Rooms(odd), u"1 3 5"_s);
  EXPECT_TRUE(
      THelper::WhereNode(hotel, [](const IXMLNode& n) { return n.Attribute(u"Room") == u"9"_s; })
          ->FirstOrDefault(IXMLNode())
          .IsNull());
  EXPECT_THROW(THelper::WhereNode(hotel, [](const IXMLNode&) -> bool { throw EConvertError({}); }),
               EConvertError);
}

TEST(HelperTest, StripHTMLRemovesTagsThenNbsp)
{
  struct Case
  {
    QByteArray Html;
    bool AllowHarmlessTags;
    QByteArray Text;
  };
  // A tag runs from the first opening bracket to the next closing one, so the doubled brackets
  // leave one closing bracket behind. Tags go before the entity: an nbsp split by a tag is joined
  // first and then removed as well. The entity must match in case and have its semicolon.
  const Case cases[] = {
      {"<p>Pool\r\n&nbsp;<b\n>big</b></p>", false, "Pool\r\nbig"},
      {"a < b", false, "a < b"},
      {"a > b <i", false, "a > b <i"},
      {"&nb<i>sp;", false, ""},
      {"x&NBSP;y&nbsp", false, "x&NBSP;y&nbsp"},
      {"<<b>>", false, ">"},
      {"", false, ""},
      {"\xC3<b>\xFF</b>\xA9", false, "\xC3\xFF\xA9"},  // not UTF-8: bytes pass unchanged
      {"<p>a&nbsp;b</p>", true, "<p>ab</p>"},
      {"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD <em>k\xC5\xAF\xC5\x88</em>", false,
       "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(THelper::StripHTML(c.Html, c.AllowHarmlessTags), c.Text) << c.Html.constData();
  EXPECT_EQ(THelper::StripHTML(u"<b>Vila \u00e9t\u00e9</b>&nbsp;"_s, false),
            u"Vila \u00e9t\u00e9"_s);
}

TEST(HelperTest, HTTPDecodeFollowsTheEscapeRules)
{
  struct Case
  {
    QByteArray Encoded;
    QByteArray Decoded;
    std::optional<QString> Error;
  };
  // A doubled percent sign is a literal one, so %%41 gives %41. An escape cut off by the end of
  // the text empties the whole result, while a wrong digit throws and quotes the three characters
  // at fault. A decoded code counts as a character, not as a UTF-8 byte, so %C3%A9 gives two
  // characters in four bytes.
  const Case cases[] = {
      {"50%25 off", "50% off", {}},
      {"A+B%20C", "A+B C", {}},
      {"%C3%A9", "\xC3\x83\xC2\xA9", {}},  // "Ã©": each code taken as it is
      {"caf%e9", "caf\xC3\xA9", {}},
      {"%%41", "%41", {}},
      {"100%%", "100%", {}},
      {"%00", QByteArray("\0", 1), {}},
      {"off%2", "", {}},
      {"off%", "", {}},
      {"%", "", {}},
      {"", "", {}},
      {"\xC5\xBElu\xC5\xA5", "\xC5\xBElu\xC5\xA5", {}},
      {"\xFF%41\xC3", "\xFF\x41\xC3", {}},  // not UTF-8: bytes pass unchanged
      {"sleva 20% na", {}, u"HTTPDecode: invalid escape \"% n\""_s},
      {"%G1", {}, u"HTTPDecode: invalid escape \"%G1\""_s},
      {"%1g%", {}, u"HTTPDecode: invalid escape \"%1g\""_s},
      {"%+1", {}, u"HTTPDecode: invalid escape \"%+1\""_s},
  };
  for (const Case& c : cases) {
    try {
      const QByteArray decoded = THelper::HTTPDecode(c.Encoded);
      EXPECT_FALSE(c.Error) << c.Encoded.constData();
      EXPECT_EQ(decoded, c.Decoded) << c.Encoded.constData();
    } catch (const EConvertError& e) {
      // value_or turns an unexpected throw into a failed comparison with "no error".
      EXPECT_EQ(e.Message(), c.Error.value_or(u"no error"_s)) << c.Encoded.constData();
    }
  }
  EXPECT_EQ(THelper::HTTPDecode(u"Ko%C5%A1ice%20\u00e9"_s), u"Ko\u00c5\u00a1ice \u00e9"_s);
}

TEST(HelperTest, MinDateIsEarlierThanEveryRealDateAndXSNowIsYearOne)
{
  const QDateTime min = THelper::MinDate();
  ASSERT_TRUE(min.isValid());
  EXPECT_EQ(min.date(), QDate(1899, 12, 30));
  EXPECT_EQ(min.time(), QTime(0, 0));
  // The first entry is one second past the minimum, the closest case.
  const QDateTime real[] = {
      QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)),
      QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
      QDateTime(QDate(2024, 2, 29), QTime(10, 15)),
  };
  for (const QDateTime& d : real)
    EXPECT_GT(d, min) << d.toString(Qt::ISODate).toStdString();
  EXPECT_FALSE(min > THelper::MinDate());

  // Despite the name, the expected value is fixed and not the current time; it is also earlier
  // than MinDate.
  const QDateTime xs = THelper::XSNow();
  ASSERT_TRUE(xs.isValid());
  EXPECT_EQ(xs.date(), QDate(1, 1, 1));
  EXPECT_EQ(xs.time(), QTime(0, 0));
}
