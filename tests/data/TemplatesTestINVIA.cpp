// INVIANewQry, INVIAQry and INVIAFacPresQry: the group list of the INVIA runs, the INVIA price
// list of one group and the hotel's presentations. Documents are compared byte for byte with
// those under tests/data/invia (each case's arithmetic is in its .sql file).
//
// PostgreSQL writes characters outside ASCII in attribute values as character references
// ("&#x41D;"); the expected documents are written that way.

#include "tests/data/GroupTemplatesTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <pugixml.hpp>
#include <vector>

using namespace Qt::StringLiterals;
using templates_test::Parses;
using templates_test::SameDocument;

class INVIATemplatesTest : public GroupTemplateTest<INVIATemplatesTest>
{
public:
  static constexpr const char* kFixtures = "invia";
  static constexpr const char* kGroupList = "INVIANewQry";
  static constexpr const char* kPriceList = "INVIAQry";
  static constexpr const char* kPriceMacro = "INVIAMacro";
  static constexpr bool kGroupRecId = true;

  struct Group : group_templates::Group
  {
    QString ImageFilesUrl = QStringLiteral("http://img/");
    int HotelRecId = 12;
  };
  void StyleParameters(db::Statement& q, const Group& group)
  {
    q.ParamByName(u"ImageFilesUrl").SetString(group.ImageFilesUrl);
    q.ParamByName(u"HotelRecId").SetInteger(group.HotelRecId);
  }

protected:
  // The worker's photo list on the test connection: pg_temp.FileList holding the names.
  void Photos(std::initializer_list<const char*> names)
  {
    db::Statement(FConnection,
                  u"create temporary table if not exists pg_temp.FileList "
                  u"(Line varchar(512))"_s)
        .Execute();
    db::Statement(FConnection, u"truncate pg_temp.FileList"_s).Execute();
    for (const char* name : names) {
      db::Statement insert(FConnection, u"insert into pg_temp.FileList (Line) values (:Line)"_s);
      if (name)
        insert.ParamByName(u"Line").SetString(QString::fromUtf8(name));
      else
        insert.ParamByName(u"Line").SetNull(db::FieldType::ftString);
      insert.Execute();
    }
  }

  bool HasFileList()
  {
    db::Query q(FConnection, u"select to_regclass('pg_temp.filelist') is not null as there"_s);
    q.Open();
    return q.FieldByName(u"there").AsBoolean();
  }

  // The presentations document of a hotel and market, as INVIAFacPresQry returns it.
  QByteArray Presentations(const QString& hotel, const QString& market)
  {
    db::Statement q(FConnection, SqlTemplate(u"INVIAFacPresQry"_s), u"INVIAFacPresQry"_s);
    q.ParamByName(u"Hotel").SetString(hotel);
    q.ParamByName(u"Market").SetString(market);
    QByteArray document;
    EXPECT_TRUE(q.ExecuteXml(document));
    return document;
  }
};

namespace {

// An attribute of the Price element with UKey ukey; "absent" when there is no such Price, "-"
// when it has no such attribute.
std::string PriceAttribute(const QByteArray& document, const char* ukey, const char* name)
{
  pugi::xml_document doc;
  if (!doc.load_buffer(document.constData(), static_cast<size_t>(document.size())))
    return "unparsable";
  const pugi::xml_node price = doc.find_node([ukey](const pugi::xml_node& node) {
    return std::string_view(node.name()) == "Price" &&
           std::string_view(node.attribute("UKey").value()) == ukey;
  });
  if (!price)
    return "absent";
  const pugi::xml_attribute attribute = price.attribute(name);
  return attribute ? attribute.value() : "-";
}

// The text of an element: its character data and CDATA sections joined.
std::string Text(const pugi::xml_node& node)
{
  std::string text;
  for (const pugi::xml_node& child : node.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
  return text;
}

}  // namespace

TEST_F(INVIATemplatesTest, DocumentsFollowTheRules)
{
  struct Case
  {
    const char* document;
    std::vector<QString> fixtures;
    const char* change;
    const char* market;
    int hasEB;
  };
  const Case cases[] = {
      {"basic", {}, "", "RU", 0},
      // Two local hotel names, the package category's name in the group's market, the
      // placeholder of a facility row (of any hotel).
      {"names", {u"names.sql"_s}, "", "DE", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Reload({u"base.sql"_s});
    for (const QString& file : c.fixtures)
      Load(file);
    if (*c.change)
      Exec(QString::fromLatin1(c.change));
    Photos({"b_L.JPG", "B_L.JPG", nullptr});
    Group group;
    group.Market = QString::fromLatin1(c.market);
    const Priced p = Price(group);
    EXPECT_TRUE(p.HasDocument);
    EXPECT_TRUE(SameDocument(QString::fromLatin1(c.document), p.Document, Fixtures()));
    std::string error;
    EXPECT_TRUE(Parses(p.Document, &error)) << error;
    EXPECT_EQ(p.HasEB, c.hasEB);
    EXPECT_EQ(p.HasPrice, 1);
    // The photo list goes with the document.
    EXPECT_FALSE(HasFileList());
  }
}

// The pricing rules, each case's prices looked up by UKey (the arithmetic is in the fixtures).
TEST_F(INVIATemplatesTest, PricesFollowTheRules)
{
  struct Expect
  {
    const char* ukey;
    const char* attribute;
    const char* value;
  };
  struct Case
  {
    const char* name;
    std::vector<QString> fixtures;
    const char* change;
    int hasEB;
    std::vector<Expect> expected;
  };
  const Case cases[] = {
      {"newest price list",
       {u"newer.sql"_s},
       "",
       0,
       {{"1002-1-21-501", "AdlPrice", "1100.00"},
        {"1001-1-11-501", "AdlPrice", "absent"},
        {"1001-1-12-501", "AdlPrice", "1000.00"}}},
      {"early booking, the board not tested",
       {u"earlybooking.sql"_s},
       "",
       1,
       {{"1001-1-11-501", "SalePrice", "910.00"},
        {"1001-1-11-501", "SaleAdl", "455.00"},
        {"1001-1-11-501", "PasEBPer", "10.00"},
        {"1001-1-11-502", "SalePrice", "1200.10"},
        {"1001-1-11-502", "SaleAdl", "461.58"},
        {"1001-1-11-503", "SalePrice", "1000.00"},
        {"1001-1-11-503", "SaleAdl", "454.55"},
        {"1001-1-11-504", "SalePrice", "1380.10"},
        {"1001-1-11-504", "SaleAdl", "460.03"}}},
      {"no latest-rule switch, no board in the order",
       {u"earlybooking.sql"_s, u"ebrules.sql"_s},
       "",
       1,
       {{"1001-1-11-501", "PasEBPer", "10.00"}, {"1001-1-11-501", "SalePrice", "910.00"}}},
      {"second period, the board not tested",
       {u"earlybooking.sql"_s, u"ebsplit.sql"_s},
       "",
       1,
       {{"1001-1-11-501", "SalePrice", "929.29"},
        {"1001-1-11-501", "SaleAdl", "464.64"},
        {"1001-1-11-502", "SalePrice", "1221.51"},
        {"1001-1-11-502", "SaleAdl", "469.81"}}},
      {"kick-back",
       {u"kickback.sql"_s},
       "",
       0,
       {{"1001-1-11-501", "SalePrice", "950.00"},
        {"1001-1-11-501", "SaleAdl", "475.00"},
        {"1001-1-11-502", "SalePrice", "1225.00"},
        {"1001-1-11-502", "SaleAdl", "471.15"}}},
      // 950.00 - (900 - 50) x 10 % = 865.00, adults 475.00 x 865.00 / 950.00.
      {"kick-back, then early booking",
       {u"earlybooking.sql"_s, u"kickback.sql"_s},
       "",
       1,
       {{"1001-1-11-501", "SalePrice", "865.00"}, {"1001-1-11-501", "SaleAdl", "432.50"}}},
      {"kick-back excluded by early booking",
       {u"earlybooking.sql"_s, u"kickback.sql"_s},
       "update HotelFeed set EBOpt = 1",
       1,
       {{"1001-1-11-501", "SalePrice", "910.00"}, {"1001-1-11-501", "SaleAdl", "455.00"}}},
      // A price of 0 cannot scale the adult price: it stays.
      {"kick-back on a price of 0",
       {u"kickback.sql"_s},
       "update CatPriceP set SalePrice = 0",
       0,
       {{"1001-1-11-501", "SalePrice", "-50.00"}, {"1001-1-11-501", "SaleAdl", "500.00"}}},
      {"early booking on a price of 0",
       {u"earlybooking.sql"_s},
       "update CatPriceP set SalePrice = 0",
       1,
       {{"1001-1-11-501", "SalePrice", "-90.00"}, {"1001-1-11-501", "SaleAdl", "500.00"}}},
      {"early booking on no nights",
       {u"earlybooking.sql"_s, u"ebsplit.sql"_s},
       "update CatPriceP set Night = 0",
       1,
       {{"1001-1-11-501", "SalePrice", "1000.00"},
        {"1001-1-11-501", "SaleAdl", "500.00"},
        {"1001-1-11-501", "PasEBPer", "10.00"}}},
      {"each price list its own offer, boards tested",
       {u"offers.sql"_s},
       "",
       0,
       {{"1001-1-11-501", "SaleAdl", "550.00"},
        {"1001-1-11-501", "SalePrice", "1100.00"},
        {"1001-1-11-502", "SalePrice", "1430.00"},
        {"1001-1-11-503", "SalePrice", "1210.00"},
        {"1002-1-21-601", "SaleAdl", "420.00"},
        {"1002-1-21-601", "SalePrice", "840.00"}}},
      {"amount per child",
       {u"amountoffer.sql"_s},
       "",
       0,
       {{"1001-1-11-505", "SaleChdG1", "240.00"},
        {"1001-1-11-505", "SalePrice", "1240.00"},
        {"1001-1-11-503", "SaleChdG1", "120.00"},
        {"1001-1-11-503", "SalePrice", "1120.00"},
        {"1001-1-11-501", "SalePrice", "1000.00"}}},
      // The label names the adults even when there are none.
      {"no adults",
       {},
       "update HotelAccomPax set Adult = 0 where RecID = 503",
       0,
       {{"1001-1-11-503", "Accomodation", "0 Adl+1 Chd(2.00-12.00)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload({u"base.sql"_s});
    for (const QString& file : c.fixtures)
      Load(file);
    if (*c.change)
      Exec(QString::fromLatin1(c.change));
    const Priced p = Price(Group());
    ASSERT_TRUE(p.HasDocument);
    EXPECT_EQ(p.HasEB, c.hasEB);
    EXPECT_EQ(p.HasPrice, 1);
    for (const Expect& e : c.expected)
      EXPECT_EQ(PriceAttribute(p.Document, e.ukey, e.attribute), e.value)
          << e.ukey << ' ' << e.attribute;
  }
}

// The reference cities and countries are those of the highest price list and of the hotel.
TEST_F(INVIATemplatesTest, ReferencePlacesComeFromTheHighestPriceList)
{
  Reload({u"base.sql"_s, u"newer.sql"_s});
  const QByteArray document = Price(Group()).Document;
  EXPECT_TRUE(document.contains(
      "<Cities><City City=\"21\" LatinName=\"Side\" Code=\"SID\"/><City City=\"31\" "
      "LatinName=\"Istanbul\" Code=\"IST\"/></Cities>"))
      << document.toStdString();
  EXPECT_TRUE(document.contains(
      "<Countries><Country Country=\"2\" LatinName=\"Turkey\" Code=\"TR\"/></Countries>"));
}

// Without any line the template says so and returns no document.
TEST_F(INVIATemplatesTest, AGroupWithoutLinesHasNoPrice)
{
  ExpectNoPrice({
      {"other hotel", "", "XYZ", ""},
      {"filtered out by the macro", "update CatalogPack set TargetMarket = 'DE'", "ABC1",
       " and CP.TargetMarket in ('RU') "},
      {"header status NULL", "update CatPriceA set Status = null", "ABC1", ""},
  });
}

// The presentations: the facility names in facility order and the market's HTML texts other
// than the general one, each as CDATA; a "]]>" is split and reads back the same; characters
// that XML forbids are removed (else the statement would fail).
TEST_F(INVIATemplatesTest, PresentationsHoldFacilitiesAndTexts)
{
  Reload({u"base.sql"_s});
  EXPECT_EQ(Presentations(u"ABC1"_s, u"RU"_s),
            QByteArray("<Presentations><![CDATA[]]></Presentations>"));

  const QByteArray expected =
      "<Presentations><![CDATA[Pool;Spa]]><Presentation ID=\"7\" "
      "name=\"&#x41D;&#x43E;&#x43C;&#x435;&#x440;&#x430;\"><![CDATA[a]]]]><![CDATA[>b]]>"
      "</Presentation></Presentations>";
  const char* changes[] = {
      "",
      "update Facility set Name = 'Po' || chr(1) || 'ol' where RecId = 1; "
      "update HotelPres set PresTextLUMO = 'a' || chr(1) || ']]>b' where RecID = 7; "
      "update LocalName set Name = 'Но' || chr(31) || 'мера' where NameID = 8001",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    Reload({u"base.sql"_s, u"presentations.sql"_s});
    if (*change)
      Exec(QString::fromUtf8(change));
    const QByteArray document = Presentations(u"ABC1"_s, u"RU"_s);
    EXPECT_EQ(document, expected);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(document.constData(), static_cast<size_t>(document.size())));
    const pugi::xml_node root = doc.child("Presentations");
    EXPECT_EQ(Text(root), "Pool;Spa");
    EXPECT_EQ(Text(root.child("Presentation")), "a]]>b");
  }
  // Without a category the name is left out; a text without a name of its own stays empty.
  Reload({u"base.sql"_s, u"presentations.sql"_s});
  Exec(
      u"delete from HotelFacility; delete from HotelTextCat; "
      u"update HotelPres set PresTextLUMO = null where RecID = 7"_s);
  EXPECT_EQ(Presentations(u"ABC1"_s, u"RU"_s),
            QByteArray("<Presentations><![CDATA[]]><Presentation ID=\"7\"><![CDATA[]]>"
                       "</Presentation></Presentations>"));
}

// The group list: a table of back-office states and what INVIANewQry lists under style 7 and
// in the early-booking run (StyleNo NULL), each group with its hotel's record id.
TEST_F(INVIATemplatesTest, GroupListShowsNewAndWaitingGroups)
{
  const QString group = u"12 ABC1/PK01/RU/OP1 2030-02-14 00:00"_s;
  const QString waiting = u"12 ABC1/PK01/RU/OP1 2030-01-15 10:00"_s;
  const char* const booked =
      "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
      "FileName) values ";
  struct Case
  {
    const char* name;
    QString change;
    QStringList style7;
    QStringList early;
  };
  const Case cases[] = {
      {"new group", u""_s, {group}, {group}},
      {"waiting",
       QString::fromLatin1(booked) + u"(0, 'ABC1', 'PK01', 'RU', 'OP1', 7, null, 'f.XML')"_s,
       {waiting},
       {group}},
      {"deleted",
       QString::fromLatin1(booked) + u"(0, 'ABC1', 'PK01', 'RU', 'OP1', 7, null, 'deleted')"_s,
       {},
       {group}},
      {"no file name",
       QString::fromLatin1(booked) + u"(0, 'ABC1', 'PK01', 'RU', 'OP1', 7, null, null)"_s,
       {},
       {group}},
      // Booked under style 7 for another market: the hotel and package are no longer new.
      {"booked for another market",
       QString::fromLatin1(booked) +
           u"(0, 'ABC1', 'PK01', 'UA', 'OP1', 7, '2030-01-01', 'f.XML')"_s,
       {},
       {group}},
      {"booked under style 2",
       QString::fromLatin1(booked) +
           u"(0, 'ABC1', 'PK01', 'RU', 'OP1', 2, '2030-01-01', 'f.XML')"_s,
       {group},
       {group}},
      {"agency only",
       u"insert into CatPackAgency (CatPackID, Agency) values (1001, 'AG1')"_s,
       {},
       {}},
      {"no flight or transport", u"update HolPackPlan set Service = 'HOTEL'"_s, {}, {}},
      {"hotel gone",
       QString::fromLatin1(booked) +
           u"(0, 'ABC1', 'PK01', 'RU', 'OP1', 7, null, 'f.XML'); delete from Hotel"_s,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload({u"base.sql"_s});
    if (!c.change.isEmpty())
      Exec(c.change);
    EXPECT_EQ(Groups(7), c.style7);
    EXPECT_EQ(Groups(std::nullopt), c.early);
  }
}

// The photos are the names of the worker's list under the URL and the hotel's record id, values
// escaped; without a list, or with an empty one, the hotel reference has no Photos.
TEST_F(INVIATemplatesTest, PhotosComeFromTheWorkersList)
{
  Reload({u"base.sql"_s});
  db::Statement(FConnection, u"drop table if exists pg_temp.FileList"_s).Execute();
  Priced p = Price(Group());
  ASSERT_TRUE(p.HasDocument);
  EXPECT_TRUE(p.Document.contains("Category=\"4*\"/></Hotels>")) << p.Document.toStdString();

  Photos({});
  p = Price(Group());
  EXPECT_TRUE(p.Document.contains("Category=\"4*\"/></Hotels>")) << p.Document.toStdString();

  Photos({"a\"<b>&_L.JPG"});
  Group group;
  group.ImageFilesUrl = u"http://img/?a=1&b=2/"_s;
  p = Price(group);
  EXPECT_TRUE(p.Document.contains(
      "<Photos><Photo Photo=\"http://img/?a=1&amp;b=2/12/a&quot;&lt;b&gt;&amp;_L.JPG\"/></Photos>"))
      << p.Document.toStdString();
  std::string error;
  EXPECT_TRUE(Parses(p.Document, &error)) << error;
}
