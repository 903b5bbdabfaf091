// MerlinNewQry and MerlinQry: the group list of the group styles and the MerlinX price list of
// one group, the documents compared byte for byte with those under tests/data/merlinx (each
// case's arithmetic is in its .sql file).
//
// PostgreSQL writes characters outside ASCII in attribute values as character references
// ("&#x422;"); the expected documents are written that way.

#include "tests/data/GroupTemplatesTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using templates_test::Parses;
using templates_test::SameDocument;

namespace {

// Keeps the definition of a back-office function and puts it back when it goes, so that a case
// may replace the function with a stand-in without changing the cases after it.
class KeptFunction
{
public:
  KeptFunction(TestDatabase& db, const QString& name)
      : FDb(db), FDefinition(db.Scalar(u"select pg_get_functiondef('%1'::regproc)"_s.arg(name)))
  {
  }
  ~KeptFunction()
  {
    try {
      FDb.Exec(FDefinition);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "cannot restore a back-office function: " << error.what();
    }
  }
  KeptFunction(const KeptFunction&) = delete;
  KeptFunction& operator=(const KeptFunction&) = delete;

private:
  TestDatabase& FDb;
  QString FDefinition;
};

}  // namespace

class MerlinTemplatesTest : public GroupTemplateTest<MerlinTemplatesTest>
{
public:
  static constexpr const char* kFixtures = "merlinx";
  static constexpr const char* kGroupList = "MerlinNewQry";
  static constexpr const char* kPriceList = "MerlinQry";
  static constexpr const char* kPriceMacro = "MerlinMacro";
  static constexpr bool kGroupRecId = false;

  struct Group : group_templates::Group
  {
    int LatestEB = 0;
  };
  void StyleParameters(db::Statement& q, const Group& group)
  {
    q.ParamByName(u"LatestEB").SetSmallInt(static_cast<qint16>(group.LatestEB));
  }

protected:
  // Rows left in the session's working tables.
  QString WorkingRows()
  {
    db::Query q(FConnection,
                uR"(
      select (select count(*) from pg_temp.X1) + (select count(*) from pg_temp.GroupFlights)
             + (select count(*) from pg_temp.GroupXXX) + (select count(*) from pg_temp.GroupEBTbl)
             + (select count(*) from pg_temp.ZZZ) as n)"_s);
    q.Open();
    return q.FieldByName(u"n").AsString();
  }
};

TEST_F(MerlinTemplatesTest, DocumentsFollowTheRules)
{
  struct Case
  {
    const char* document;
    std::vector<QString> fixtures;
    const char* change;
    int latestEB;
    int hasEB;
  };
  const Case cases[] = {
      {"basic", {}, "", 0, 0},
      {"newer", {u"newer.sql"_s}, "", 0, 0},
      {"markets", {u"markets.sql"_s}, "", 0, 0},
      {"references", {u"references.sql"_s}, "", 0, 0},
      {"earlybooking", {u"earlybooking.sql"_s}, "", 0, 1},
      // A base of 999.99 counts as 999 (the base is kept in whole units).
      {"ebbase", {u"earlybooking.sql"_s, u"ebbase.sql"_s}, "", 0, 1},
      {"ebsplit", {u"ebsplit.sql"_s}, "", 0, 1},
      // A split whose two shares make an exact half cent: one rounding, up.
      {"ebhalfcent", {u"ebsplit.sql"_s, u"ebhalfcent.sql"_s}, "", 0, 1},
      {"zeronights", {u"earlybooking.sql"_s, u"zeronights.sql"_s}, "", 0, 1},
      {"offers", {u"offers.sql"_s}, "", 0, 0},
      {"kickback", {u"kickback.sql"_s}, "", 0, 0},
      {"names", {u"names.sql"_s}, "", 0, 0},
      // A kick-back in a currency without a rate takes nothing off (else the price would be
      // NULL and leave the file); one that excludes early booking is dropped where a
      // percentage applies.
      {"basic", {u"kickback.sql"_s}, "update HotelFeed set Cur = 'USD'", 0, 0},
      {"earlybooking",
       {u"earlybooking.sql"_s, u"kickback.sql"_s},
       "update HotelFeed set EBOpt = 1",
       0,
       1},
      // Without the package's PasEBValid the rules give nothing.
      {"basic", {u"earlybooking.sql"_s}, "update CatalogPack set PasEBValid = 'N'", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const KeptFunction base(Db(), u"dbo.ufn_GetEBAmountPL"_s);
    Reload({u"base.sql"_s});
    for (const QString& file : c.fixtures)
      Load(file);
    if (*c.change)
      Exec(QString::fromLatin1(c.change));
    Group group;
    group.LatestEB = c.latestEB;
    const Priced p = Price(group);
    EXPECT_TRUE(p.HasDocument);
    EXPECT_TRUE(SameDocument(QString::fromLatin1(c.document), p.Document, Fixtures()));
    std::string error;
    EXPECT_TRUE(Parses(p.Document, &error)) << error;
    EXPECT_EQ(p.HasEB, c.hasEB);
    EXPECT_EQ(p.HasPrice, 1);
    // The working tables live with the session; a call leaves none of its rows.
    EXPECT_EQ(WorkingRows(), u"0"_s);
  }
}

// Without any line the template says so and returns no document: another hotel, a package
// that the run's macro filters out, a header that is not active.
TEST_F(MerlinTemplatesTest, AGroupWithoutLinesHasNoPrice)
{
  ExpectNoPrice({
      {"other hotel", "", "XYZ", ""},
      {"not published", "update CatalogPack set WebPub = 'N'", "ABC1",
       " and CP.WebPub='Y' and pg_temp.HbNow() >= CP.WebPubDate "},
      {"header status NULL", "update CatPriceA set Status = null", "ABC1", ""},
      {"package type T", "update CatalogPack set PackType = 'T'", "ABC1", ""},
      {"accommodation hidden", "update HotelAccom set VisiblePL = 'N'", "ABC1", ""},
  });
  // The same macro lets a published package through.
  Reload({u"base.sql"_s});
  Exec(u"update CatalogPack set WebPub = 'Y', WebPubDate = '2030-01-01'"_s);
  Group group;
  group.Macro = u" and CP.WebPub='Y' and pg_temp.HbNow() >= CP.WebPubDate "_s;
  EXPECT_EQ(Price(group).HasPrice, 1);
}

// With LatestEB 0 the rule order falls to the codes (a rule for the package beats one for any
// package); with 1 the rule with the higher RecID wins first.
TEST_F(MerlinTemplatesTest, LatestEBChoosesTheRule)
{
  Reload({u"base.sql"_s, u"earlybooking.sql"_s});
  Exec(
      uR"(
    insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate)
      values (2, 'RU', 'RU', 'OP1', 'OP1', '', '2029-12-01');
    insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, DoW,
                          PasEBPer, CinAccom)
      values (21, 2, '2030-01-01', '2030-01-31', '2030-02-01', '2030-03-31', '1111111', 20, 0);
    insert into PasEBHot (PasEBID, Hotel, Room, Board) values (2, 'ABC1', '', ''))"_s);
  for (const auto& [latestEB, percent] : {std::pair{0, "10.00"}, std::pair{1, "20.00"}}) {
    Group group;
    group.LatestEB = latestEB;
    const Priced p = Price(group);
    EXPECT_TRUE(p.Document.contains(QByteArray("PasEBPer=\"") + percent + '"'))
        << latestEB << ": " << p.Document.toStdString();
    EXPECT_FALSE(p.Document.contains(QByteArray("PasEBPer=\"") + (latestEB ? "10.00" : "20.00")));
  }
}

// The group list: a table of back-office states and what MerlinNewQry lists under style 2 and
// in the early-booking run (StyleNo NULL).
TEST_F(MerlinTemplatesTest, GroupListShowsNewGroupsAndRequests)
{
  const QString group = u"ABC1/PK01/RU/OP1 2030-02-14 00:00"_s;
  const QString request = u"ABC1/PK01/RU/OP1 2030-01-15 10:00"_s;
  struct Case
  {
    const char* name;
    const char* change;
    QStringList style2;
    QStringList early;
  };
  const Case cases[] = {
      {"new group", "", {group}, {group}},
      // Booked by group under style 2 for any market: no longer new, unless requested again.
      {"booked",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (0, 'ABC1', 'PK01', 'UA', 'OP9', 2, '2030-01-01', 'f.XML')",
       {},
       {group}},
      {"booked under style 7 only",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 7, '2030-01-01', 'f.XML')",
       {group},
       {group}},
      {"requested again",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 2, null, 'f.XML')",
       {request},
       {group}},
      {"request withdrawn",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 2, null, 'deleted')",
       {},
       {group}},
      {"request without file",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 2, null, null)",
       {},
       {group}},
      {"agency only", "insert into CatPackAgency (CatPackID, Agency) values (1001, 'AG1')", {}, {}},
      {"no flight or transport", "update HolPackPlan set Service = 'HOTEL'", {}, {}},
      {"transport", "update HolPackPlan set Service = 'TRANSPORT'", {group}, {group}},
      {"last check-in yesterday", "update CatPriceP set CheckIn = '2030-01-14'", {}, {}},
      {"header status NULL", "update CatPriceA set Status = null", {group}, {group}},
      {"not ready", "update CatalogPack set Ready = 'N'", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload({u"base.sql"_s});
    if (*c.change)
      Exec(QString::fromLatin1(c.change));
    EXPECT_EQ(Groups(2), c.style2);
    EXPECT_EQ(Groups(std::nullopt), c.early);
  }
}

// The group macros narrow the new groups only; groups come ordered by their codes.
TEST_F(MerlinTemplatesTest, GroupListMacrosAndOrder)
{
  Reload({u"base.sql"_s, u"markets.sql"_s});
  Exec(
      uR"(
    update CatalogPack set WebPub = 'Y', WebPubDate = '2030-01-01' where RecID = 2001;
    insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate,
                           FileName)
      values (0, 'ABB2', 'PK01', 'DE', 'OP1', 2, null, 'f.XML'))"_s);
  const QString ru = u"ABC1/PK01/RU/OP1 2030-02-14 00:00"_s;
  const QString ua = u"ABC1/PK01/UA/OP1 2030-02-21 00:00"_s;
  const QString request = u"ABB2/PK01/DE/OP1 2030-01-15 10:00"_s;
  EXPECT_EQ(Groups(2), (QStringList{request, ru, ua}));
  EXPECT_EQ(Groups(2, {{u"B2B"_s, u"WebPub='Y' and pg_temp.HbNow() >= WebPubDate and "_s}}),
            (QStringList{request, ua}));
  EXPECT_EQ(Groups(2, {{u"Market"_s, u"P.TargetMarket in ('RU')  and "_s}}),
            (QStringList{request, ru}));
  EXPECT_EQ(Groups(2, {{u"B2C"_s, u"B2CPub=1 and pg_temp.HbNow() >= B2CPubDate and "_s}}),
            (QStringList{request}));
}

// The back-office functions the template calls, replaced by recording stand-ins: each gets the
// arguments its interface names (the empty client id, the hotel offers' leading mode 2, the sale
// date and time, the fixed option arguments), and the package offers are asked for once per key,
// not once per occupancy.
TEST_F(MerlinTemplatesTest, BackOfficeFunctionsGetTheirArguments)
{
  const char* const routines[] = {
      "DateOnly",   "ufn_GetLocationName", "FindLocalName",      "IfZero",
      "GetCountry", "HotChdCalc",          "ufn_GetEBAmountPL",  "PLSpoValsForFlight",
      "PLSpoVals",  "ufn_Exchange",        "Calc_HotKickBack_PS"};
  std::vector<std::unique_ptr<KeptFunction>> kept;
  for (const char* routine : routines)
    kept.push_back(std::make_unique<KeptFunction>(Db(), u"dbo."_s + QLatin1String(routine)));
  // Two packages (RU with board AI, UA with HB) of one check-in and stay, four occupancies
  // each, on flight FL1 with its reference lists; early booking, package and hotel offers and
  // a kick-back on the RU package.
  Reload({u"base.sql"_s, u"references.sql"_s, u"offers.sql"_s, u"earlybooking.sql"_s,
          u"kickback.sql"_s, u"standins.sql"_s});
  Exec(u"update CatalogPack set DepCity = 31, ArrCity = 21; truncate demo.CallLog"_s);
  Group group;
  const Priced p = Price(group);
  ASSERT_TRUE(p.HasDocument);
  EXPECT_TRUE(Parses(p.Document));

  // The distinct values one argument (1-based) took over every call of a routine, sorted.
  const auto values = [&](const char* routine, int position) {
    return Scalar(
        u"select string_agg(distinct coalesce(Args ->> %2, 'NULL'), ',') "
        "from demo.CallLog where Routine = '%1'"_s.arg(QLatin1String(routine))
            .arg(position - 1));
  };
  const QString now = u"2030-01-15T10:00:00"_s;
  struct Argument
  {
    const char* routine;
    int position;
    QString expected;
  };
  const Argument arguments[] = {
      {"DateOnly", 1, now},
      {"ufn_GetLocationName", 1, u"21,31"_s},
      {"FindLocalName", 2, u"RU,UA"_s},
      {"GetCountry", 1, u"21,31"_s},
      // The child rule's 16 prices (0 without a rule), the rule's ChdG1Out ('N' without one),
      // the price list, four zeros.
      {"HotChdCalc", 1, u"0"_s},
      {"HotChdCalc", 16, u"0"_s},
      {"HotChdCalc", 17, u"0,1"_s},
      {"HotChdCalc", 22, u"N"_s},
      {"HotChdCalc", 31, u"1001,3001"_s},
      {"HotChdCalc", 32, u"0"_s},
      {"HotChdCalc", 35, u"0"_s},
      {"ufn_GetEBAmountPL", 4, u"501,502,503,504"_s},
      {"ufn_GetEBAmountPL", 21, u"0"_s},
      {"ufn_GetEBAmountPL", 22, QString()},
      {"PLSpoValsForFlight", 1, u"1001,3001"_s},
      {"PLSpoValsForFlight", 2, now},
      {"PLSpoValsForFlight", 3, u"2030-02-14T00:00:00"_s},
      {"PLSpoValsForFlight", 6, QString()},  // no offer value names a room or accommodation
      {"PLSpoValsForFlight", 7, QString()},
      {"PLSpoValsForFlight", 8, QString()},
      {"PLSpoValsForFlight", 9, u"21"_s},
      {"PLSpoValsForFlight", 10, u"4*"_s},
      {"PLSpoValsForFlight", 11, u"0"_s},
      {"PLSpoValsForFlight", 12, u"FL1"_s},
      {"PLSpoValsForFlight", 13, QString()},
      {"PLSpoValsForFlight", 14, QString()},
      {"PLSpoVals", 1, u"2"_s},
      {"PLSpoVals", 2, u"1001,3001"_s},
      {"PLSpoVals", 3, now},
      {"PLSpoVals", 9, u"AI,HB"_s},
      {"PLSpoVals", 11, u"2,3,5"_s},
      {"PLSpoVals", 18, u"0"_s},
      {"PLSpoVals", 19, u"FL1"_s},
      {"PLSpoVals", 20, QString()},
      {"PLSpoVals", 21, QString()},
      {"ufn_Exchange", 1, now},
      {"ufn_Exchange", 4, u"1"_s},
      {"ufn_Exchange", 5, u"1"_s},
      {"ufn_Exchange", 6, u"RU"_s},
      {"Calc_HotKickBack_PS", 13, u"1001"_s},
      {"Calc_HotKickBack_PS", 17, QString()},
  };
  for (const Argument& a : arguments)
    EXPECT_EQ(values(a.routine, a.position), a.expected) << a.routine << " #" << a.position;

  // Calls per routine ("calls/distinct argument lists"): the package offers once per key (two
  // packages, one key each), the hotel offers and the early-booking base once per occupancy row
  // (eight), the rate once per currency pair and market, the kick-back once per row that has one
  // (the RU package's four).
  const auto calls = [&](const char* routine) {
    return Scalar(
        u"select count(*) || '/' || count(distinct Args) from demo.CallLog "
        "where Routine = '%1'"_s.arg(QLatin1String(routine)));
  };
  EXPECT_EQ(calls("PLSpoValsForFlight"), u"2/2"_s);
  EXPECT_EQ(calls("PLSpoVals"), u"8/8"_s);
  EXPECT_EQ(calls("ufn_GetEBAmountPL"), u"8/8"_s);
  EXPECT_EQ(calls("ufn_Exchange"), u"1/1"_s);
  EXPECT_EQ(Scalar(u"select count(*) from demo.CallLog where Routine = 'Calc_HotKickBack_PS'"_s),
            u"4"_s);
}
