// The period templates: the bookkeeping of exported check-in periods (UpdCatXMLExpEx,
// UpdCatXMLExpDet), the period search (SearchHotelExQry), the early-booking period search
// (SearchHotelExEBQry), the reconfiguration (ReConfigureDetQry) and the batch (BatchForSPOQry).

#include "applib/SqlUtils.h"
#include "db/EDatabaseError.h"
#include "tests/data/TemplatesTest.h"
#include "tests/support/EventLogCapture.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The macros a worker builds.
struct Macros
{
  // Each macro carries a piece of an SQL condition that ends in "and ", as in "P.Market in ('RU')
  // and ", because the template's own condition goes on after it. An empty text adds no condition.
  // The defaults let a case name just the macro it sets, as in {.Market = ...}.
  QString B2B = {};
  QString B2C = {};
  QString HbSearchPub = {};
  QString OnlyHotel = {};
  QString Market = {};
};

// One exported period as a worker books it.
struct Period
{
  // The defaults describe one complete booking of ANT01 in package 4711 under style 5. The
  // expected rows of several tests spell these values out, so changing a default means changing
  // those rows too.
  QString Hotel = u"ANT01"_s;
  int CatPackID = 4711;
  QDate MinCheckIn{2024, 6, 1};
  QDate MaxCheckIn{2024, 6, 20};
  int StyleNo = 5;
  int WithEB = 0;
  QString FileName = u"/out/4711_S5_ANT01_20240601_20240620_20240515_101530.XML"_s;
  QString URL = u"http://h/x/4711_S5_ANT01_20240601_20240620_20240515_101530.XML"_s;
  // Thirty seconds before kClock, so that a booked row shows which time it took: 10:15:00 is the
  // caller's, 10:15:30 the clock's.
  QDateTime ExpDate{QDate(2024, 5, 15), QTime(10, 15, 0)};
};

}  // namespace

// The tests put rows into the master table CatXMLExp and the period table CatXMLExpDet, run a
// template through BookEx, BookDet or Search, and compare the outcome as text. In both tables a
// NULL ExpDate means that the row waits for export, and the file name 'deleted' means that it is
// withdrawn.
class PeriodsTest : public TemplateTest<PeriodsTest>
{
public:
  // This also fixes "today" as 2024-05-15: a period whose last day is 05-14 is past, one whose
  // last day is 05-15 still counts. Dates in the cases are chosen around that border.
  static constexpr const char* kClock = "2024-05-15 10:15:30";
  static constexpr const char* kFixtures = "periods";

protected:
  void SetUp() override
  {
    TemplateTest::SetUp();
    // Tests that loop over cases load base.sql again for each case, since the rows a case adds or
    // changes would otherwise still be there for the next one.
    Reload({u"base.sql"_s});
  }

  // A master row of a pair and style (exported at 2024-05-01 08:00 unless waiting).
  void Master(const QString& hotel, int styleNo, bool waiting = false,
              const QString& fileName = u"/out/master.XML"_s)
  {
    // The stay window comes from the pair's own price lines. An aggregate without GROUP BY returns
    // exactly one row, so a pair without prices still gets its master, with a NULL window.
    db::Statement s(FConnection,
                    uR"(
      insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate,
                             FileName, BegDate, EndDate)
      select 4711, :Hotel, 'HP1', 'DE', 'OP1', :StyleNo,
             case when :Waiting then null else timestamp '2024-05-01 08:00:00' end, :FileName,
             w.MinCheckIn, w.MaxCheckIn
      from (select min(pp.CheckIn) as MinCheckIn, max(pp.CheckIn) as MaxCheckIn
            from CatPriceA pa join CatPriceP pp on pp.CatPackID = pa.CatPackID
                                               and pp.PriceAID = pa.RecNo
            where pa.CatPackID = 4711 and pa.Hotel = :Hotel) w)"_s);
    s.ParamByName(u"Hotel").SetString(hotel);
    s.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(styleNo));
    s.ParamByName(u"Waiting").SetBoolean(waiting);
    s.ParamByName(u"FileName").SetString(fileName);
    s.Execute();
  }

  // Refreshes the early-booking flag and the stored signatures of the master. The days of the
  // period are not passed: the signatures cover the whole window of the pair, not the part that
  // was exported.
  void BookEx(const Period& p)
  {
    db::Statement s(FConnection, SqlTemplate(u"UpdCatXMLExpEx"_s), u"UpdCatXMLExpEx"_s);
    s.ParamByName(u"CatPackID").SetInteger(p.CatPackID);
    s.ParamByName(u"Hotel").SetString(p.Hotel);
    s.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(p.WithEB));
    s.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(p.StyleNo));
    s.Execute();
  }

  // Books the period itself. No master is passed: the template looks one up by package, hotel and
  // style, and without a match it writes nothing and raises nothing. Existing rows of exactly
  // these days are updated; otherwise one row is inserted.
  void BookDet(const Period& p)
  {
    db::Statement s(FConnection, SqlTemplate(u"UpdCatXMLExpDet"_s), u"UpdCatXMLExpDet"_s);
    s.ParamByName(u"CatPackID").SetInteger(p.CatPackID);
    s.ParamByName(u"Hotel").SetString(p.Hotel);
    s.ParamByName(u"MinCheckIn").SetDate(p.MinCheckIn);
    s.ParamByName(u"MaxCheckIn").SetDate(p.MaxCheckIn);
    s.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(p.StyleNo));
    s.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(p.WithEB));
    s.ParamByName(u"FileName").SetString(p.FileName);
    s.ParamByName(u"URL").SetString(p.URL);
    s.ParamByName(u"ExpDate").SetDateTime(p.ExpDate);
    s.Execute();
  }

  // The period rows in RecID order: master, pair, style, days, flag, file, export times.
  QStringList Details()
  {
    // concat_ws leaves out NULL arguments, which would shift the fields after them, so the
    // nullable columns are turned into '-'. An empty file name stays empty and remains distinct
    // from NULL: "06-12|06-20|-||-|-" has no flag, an empty file name and no export times.
    db::Query q(FConnection,
                uR"(
      select concat_ws('|', coalesce(MasRecID::text, '-'), CatPackID, Hotel, StyleNo,
                       to_char(CheckIn1, 'MM-DD'), to_char(CheckIn2, 'MM-DD'),
                       coalesce(WithEB::text, '-'), coalesce(FileName, '-'),
                       coalesce(to_char(ExpDate, 'YYYY-MM-DD HH24:MI:SS'), '-'),
                       coalesce(to_char(LastExpDate, 'YYYY-MM-DD HH24:MI:SS'), '-')) as r
      from CatXMLExpDet order by RecID)"_s);
    QStringList rows;
    for (q.Open(); !q.Eof(); q.Next())
      rows << q.FieldByName(u"r").AsString();
    return rows;
  }

  // The rows of a search, "type package hotel first last" ("package hotel first last" for the
  // early-booking search), in its order; the days are read as dates.
  QStringList Search(const QString& component, const Macros& macros = {}, int styleNo = 5)
  {
    // Runs either search template. The rows keep the order the query gives them and the tests
    // compare whole lists, so a change in a template's ordering fails the tests as well.
    db::Query q(FConnection, SqlTemplate(component), component);
    q.ParamByName(u"DBName").SetString(Db().Name());
    q.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(styleNo));
    q.SetMacro(u"B2B", macros.B2B);
    q.SetMacro(u"B2C", macros.B2C);
    // The other macros are set for both searches; this one only where the template text contains
    // it.
    if (q.HasMacro(u"HbSearchPub"))
      q.SetMacro(u"HbSearchPub", macros.HbSearchPub);
    q.SetMacro(u"OnlyHotel", macros.OnlyHotel);
    q.SetMacro(u"Market", macros.Market);
    QStringList rows;
    for (q.Open(); !q.Eof(); q.Next()) {
      QString row;
      // A result without a Type column gives a negative index, and its row then starts with the
      // package number.
      if (q.FieldIndex(u"Type") >= 0)
        row = QString::number(q.FieldByName(u"Type").AsInteger()) + u' ';
      // The three texts go into a single arg call, which replaces its placeholders in one pass, so
      // a percent sign in a hotel code is not taken for a later placeholder.
      rows << row + u"%1 %2 %3 %4"_s.arg(q.FieldByName(u"CatPackID").AsInteger())
                        .arg(q.FieldByName(u"Hotel").AsString(),
                             q.FieldByName(u"MinCheckIn").AsDate().toString(u"MM-dd"_s),
                             q.FieldByName(u"MaxCheckIn").AsDate().toString(u"MM-dd"_s));
    }
    return rows;
  }
};

// Books the same days twice. The first call inserts a row, the second finds it by its days and
// updates it.
TEST_F(PeriodsTest, ThePeriodIsBookedUnderItsMasterAndAgainOnTheSameRow)
{
  // The master has to exist first, because BookDet writes no row without one.
  Master(u"ANT01"_s, 5);
  Period p;
  BookEx(p);
  BookDet(p);
  // A new row takes the caller's time; the master keeps its file and export time.
  EXPECT_EQ(Details(), QStringList{u"1|4711|ANT01|5|06-01|06-20|0|"_s + p.FileName +
                                   u"|2024-05-15 10:15:00|-"_s});
  EXPECT_EQ(Scalar(u"select FileName || ' ' || ExpDate from CatXMLExp"_s),
            u"/out/master.XML 2024-05-01 08:00:00"_s);

  // Again: the same row takes the clock, the first export goes to LastExpDate.
  p.WithEB = 1;
  // The days and ExpDate of p stay as they were. The days lead the second call to the same row,
  // and since ExpDate is still 10:15:00, the 10:15:30 expected below can come only from the clock.
  p.FileName = u"/out/second.XML"_s;
  BookDet(p);
  EXPECT_EQ(Details(), QStringList{u"1|4711|ANT01|5|06-01|06-20|1|/out/second.XML|"
                                   "2024-05-15 10:15:30|2024-05-15 10:15:00"_s});
}

// Runs the default period against different masters and existing rows, to pin down which master
// takes it and which rows count as its own.
TEST_F(PeriodsTest, APeriodIsBookedOnlyUnderAMasterAndOnlyOnRowsOfItsExactDays)
{
  struct Case
  {
    const char* Name;
    const char* Setup;
    QStringList Expected;
  };
  const QString file = Period().FileName;
  // In "other days" the existing rows miss the default period 06-01 to 06-20 by one day at either
  // end, so neither is touched and a third row appears under master 8. In "waiting rows of the
  // days" there is no earlier ExpDate to move, so LastExpDate stays at 04-01 09:00 in one row and
  // NULL in the other, and even the row marked 'deleted' gets the new file.
  const Case cases[] = {
      {"no master", "", {}},
      {"master of another style",
       "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo) "
       "values (3, 4711, 'ANT01', 6)",
       {}},
      {"master with RecID 0",
       "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo) "
       "values (0, 4711, 'ANT01', 5)",
       {}},
      // Of two masters of the key the latest takes the period; rows of other days stay apart.
      {"other days",
       "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo, HolPack) values "
       "(3, 4711, 'ANT01', 5, 'A'), (8, 4711, 'ANT01', 5, 'B'); "
       "insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) values "
       "(3, 4711, 'ANT01', 5, '2024-06-01', '2024-06-19'), "
       "(3, 4711, 'ANT01', 5, '2024-06-02', '2024-06-20')",
       {u"3|4711|ANT01|5|06-01|06-19|-|-|-|-"_s, u"3|4711|ANT01|5|06-02|06-20|-|-|-|-"_s,
        u"8|4711|ANT01|5|06-01|06-20|0|"_s + file + u"|2024-05-15 10:15:00|-"_s}},
      // Every waiting row of the days is booked, each keeping its own LastExpDate.
      {"waiting rows of the days",
       "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo) values (3, 4711, 'ANT01', 5); "
       "insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2, "
       "FileName, LastExpDate) values "
       "(3, 4711, 'ANT01', 5, '2024-06-01', '2024-06-20', '', '2024-04-01 09:00'), "
       "(3, 4711, 'ANT01', 5, '2024-06-01', '2024-06-20', 'deleted', null)",
       {u"3|4711|ANT01|5|06-01|06-20|0|"_s + file + u"|2024-05-15 10:15:30|2024-04-01 09:00:00"_s,
        u"3|4711|ANT01|5|06-01|06-20|0|"_s + file + u"|2024-05-15 10:15:30|-"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reload({u"base.sql"_s});
    if (*c.Setup)
      Exec(QString::fromUtf8(c.Setup));
    // The empty braces stand for a Period with all its defaults; the setups above are written
    // around its days, style and hotel.
    BookDet({});
    EXPECT_EQ(Details(), c.Expected);
  }
}

// Compares the signatures BookEx stores in a period's master with those UpdCatXMLExp stores for
// the whole pair, with early booking and without it.
TEST_F(PeriodsTest, TheMasterTakesTheFlagAndTheSignaturesOfTheWholeWindowAsUpdCatXMLExpStoresThem)
{
  // The rule covers stays from 09-01 to 10-31, well outside the booked period of 06-01 to 06-10.
  // If BookEx looked at the period's days alone, the rule would be absent from EBStr.
  Exec(
      u"update CatalogPack set PasEBValid = 'Y'; "
      "insert into PasEB (RecID, Market, OwnerMarket) values (51, 'DE', 'DE'); "
      "insert into PasEBHot (PasEBID, Hotel) values (51, 'ANT01'); "
      "insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, "
      "MinDay, MaxDay, DoW, PasEBPer) values "
      "(61, 51, '2024-05-15 08:00', '2024-12-31', '2024-09-01', '2024-10-31', 7, null, "
      "'1111111', 10)"_s);
  // The whole-pair booking of style 5 and a copy of it that the period booking refreshes.
  for (int withEB : {1, 0}) {
    SCOPED_TRACE(withEB);
    // Clears the rows of the previous round, so that the queries by StyleNo below each read a
    // single row.
    Exec(u"truncate CatXMLExp"_s);
    db::Statement whole(FConnection, SqlTemplate(u"UpdCatXMLExp"_s), u"UpdCatXMLExp"_s);
    whole.ParamByName(u"CatPackID").SetInteger(4711);
    whole.ParamByName(u"Hotel").SetString(u"ANT01"_s);
    whole.ParamByName(u"HolPack").SetString({});
    whole.ParamByName(u"Market").SetString({});
    whole.ParamByName(u"Operator").SetString({});
    whole.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(withEB));
    // The reference row goes under style 1 and the master below under style 5, which lets both
    // stand in the table side by side and be told apart by style.
    whole.ParamByName(u"StyleNo").SetSmallInt(1);
    whole.ParamByName(u"ExpDate").SetDateTime(QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    whole.ParamByName(u"FileName").SetString(u"/out/whole.XML"_s);
    whole.ParamByName(u"URL").SetString({});
    whole.Execute();
    // The flag 7 and the signature 'old' are values the booking does not produce, so a column that
    // BookEx left untouched would show up in the comparisons.
    Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
        "FileName, URL, BegDate, EndDate, WithEB, KBStr) "
        "values (4711, 'ANT01', 'HP1', 'DE', 'OP1', 5, '2024-05-01 08:00', '/out/master.XML', "
        "'u', '2024-06-01', '2024-06-10', 7, 'old')"_s);
    Period p;
    p.WithEB = withEB;
    p.MinCheckIn = QDate(2024, 6, 1);
    p.MaxCheckIn = QDate(2024, 6, 10);
    BookEx(p);
    // Concatenating a NULL makes the whole text NULL, so each column is replaced on its own. The
    // marker '<null>' also keeps a missing signature apart from an empty one.
    const QString signatures =
        u"coalesce(EBStr, '<null>') || '/' || coalesce(KBStr, '<null>') || '/' || "
        "coalesce(FlgPLSpoStr, '<null>') || '/' || coalesce(HotPLSpoStr, '<null>')"_s;
    // Equality alone would also hold if both templates stored nothing, so the two checks after it
    // compare KBStr and EBStr with fixed texts.
    EXPECT_EQ(Scalar(u"select %1 from CatXMLExp where StyleNo = 5"_s.arg(signatures)),
              Scalar(u"select %1 from CatXMLExp where StyleNo = 1"_s.arg(signatures)));
    EXPECT_EQ(Scalar(u"select KBStr from CatXMLExp where StyleNo = 5"_s),
              u"17_2024-01-01_2024-12-31_2024-06-01_2024-09-30_1111111_0_999___10.00"_s);
    EXPECT_EQ(Scalar(u"select coalesce(EBStr, '<null>') from CatXMLExp where StyleNo = 5"_s),
              withEB == 1 ? u"61_2024-05-15_2024-12-31_2024-09-01_2024-10-31_7_999_1111111_10.00"_s
                          : u"<null>"_s);
    // Only the flag and the signatures change.
    EXPECT_EQ(Scalar(u"select concat_ws('|', WithEB, ExpDate, FileName, URL, BegDate, EndDate) "
                     "from CatXMLExp where StyleNo = 5"_s),
              u"%1|2024-05-01 08:00:00|/out/master.XML|u|2024-06-01 00:00:00|"
              "2024-06-10 00:00:00"_s.arg(withEB));
  }
  // Without a master nothing changes.
  Period other;
  // No master of style 6 exists here. The booking may update a master but must not create one,
  // hence the count of 0.
  other.StyleNo = 6;
  BookEx(other);
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExp where StyleNo = 6"_s), u"0"_s);
}

namespace {

// A waiting master of ANT01 (style 5) with one waiting period, and what the search returns then.
constexpr const char* kWaiting =
    "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo, ExpDate, FileName) "
    "values (1, 4711, 'ANT01', 5, null, '/out/m.XML'); "
    "insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) "
    "values (1, 4711, 'ANT01', 5, '2024-06-01', '2024-06-10');";
// An exported master of a hotel.
QString Exported(const char* hotel, int recId)
{
  // Because the row has an export time, its pair is neither new nor waiting and drops out of the
  // period search. Cases use it to keep one hotel out of the expected rows. RecID 1 belongs to
  // kWaiting, so a case that combines the two passes 2.
  return u"insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo, ExpDate, FileName) "
         "values (%1, 4711, '%2', 5, '2024-05-01 08:00', '/out/m.XML');"_s.arg(recId)
             .arg(QString::fromLatin1(hotel));
}

}  // namespace

// Type 0 rows stand for whole pairs, either new or with a waiting master; type 1 rows stand for
// single waiting periods. The cases check which conditions hold for which of these branches.
TEST_F(PeriodsTest, ThePeriodSearchReturnsNewAndWaitingPairsThenWaitingPeriods)
{
  struct Case
  {
    const char* Name;
    QString Setup;
    Macros Use;
    QStringList Expected;
  };
  // A type 0 row reports the first and last check-in of the pair's prices. The period below
  // reports its own days instead, 06-01 to 06-10, although its hotel is priced until 09-30.
  const QString newPairs[] = {u"0 4711 ANT01 06-01 09-30"_s, u"0 4711 ANT02 06-01 06-30"_s};
  const QString waitingPeriod = u"1 4711 ANT01 06-01 06-10"_s;
  // Moves the prices under header 2, which belong to ANT02, so that the last check-in is exactly
  // today. The one on 05-01 is already past, yet the pair is still reported from that day.
  const QString pricedToToday =
      u"update CatPriceP set CheckIn = case RecNo when 5 then timestamp '2024-05-01' "
      "else timestamp '2024-05-15' end where PriceAID = 2;"_s;
  // In "waiting master and periods" six periods are added to that of kWaiting and two of them come
  // back: 06-11 to 06-20, and 05-10 to 05-15, which ends today. The others are exported (07-01),
  // withdrawn (08-01), ended yesterday (05-14) or of style 6. Periods follow the pairs and are
  // ordered by their first day.
  const Case cases[] = {
      {"new pairs", {}, {}, {newPairs[0], newPairs[1]}},
      {"waiting master and periods",
       QString::fromLatin1(kWaiting) + Exported("ANT02", 2) +
           u"insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2, "
           "ExpDate, FileName) values "
           "(1, 4711, 'ANT01', 5, '2024-06-11', '2024-06-20', null, null), "
           "(1, 4711, 'ANT01', 5, '2024-07-01', '2024-07-05', '2024-05-01', '/out/p.XML'), "
           "(1, 4711, 'ANT01', 5, '2024-08-01', '2024-08-05', null, 'deleted'), "
           "(1, 4711, 'ANT01', 5, '2024-05-01', '2024-05-14', null, ''), "
           "(1, 4711, 'ANT01', 5, '2024-05-10', '2024-05-15', null, ''), "
           "(1, 4711, 'ANT01', 6, '2024-06-21', '2024-06-22', null, '')"_s,
       {},
       {newPairs[0], u"1 4711 ANT01 05-10 05-15"_s, waitingPeriod, u"1 4711 ANT01 06-11 06-20"_s}},
      {"deleted master",
       u"insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo, ExpDate, FileName) "
       "values (1, 4711, 'ANT01', 5, null, 'deleted');"_s +
           Exported("ANT02", 2),
       {},
       {}},
      // A new pair counts while its last check-in is today, a waiting master only after today.
      {"new pair priced until today",
       pricedToToday + Exported("ANT01", 1),
       {},
       {u"0 4711 ANT02 05-01 05-15"_s}},
      {"waiting master priced until today",
       pricedToToday + Exported("ANT01", 1) +
           u"insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo) values (2, 4711, 'ANT02', 5)"_s,
       {},
       {}},
      // New pairs need no ready package; masters and periods do.
      {"unready package",
       u"update CatalogPack set Ready = 'N';"_s + QString::fromLatin1(kWaiting),
       {},
       {newPairs[1]}},
      // Packages sold through agencies only and the run's markets exclude new pairs only.
      {"agency only",
       u"insert into CatPackAgency (CatPackID, Agency) values (4711, 'AG1');"_s +
           QString::fromLatin1(kWaiting),
       {},
       {newPairs[0], waitingPeriod}},
      {"other market",
       QString::fromLatin1(kWaiting),
       {.Market = u"P.Market in ('RU') and "_s},
       {newPairs[0], waitingPeriod}},
      {"market of the package",
       QString::fromLatin1(kWaiting),
       {.Market = u"P.Market in ('DE') and "_s},
       {newPairs[0], newPairs[1], waitingPeriod}},
      // The Hb search publication and the package type hold for every branch.
      {"not published for the Hb search",
       QString::fromLatin1(kWaiting),
       {.HbSearchPub = u"P.HbSearchPub = 1 and "_s},
       {}},
      {"published for the Hb search",
       u"update CatalogPack set HbSearchPub = 1;"_s + QString::fromLatin1(kWaiting),
       {.HbSearchPub = u"P.HbSearchPub = 1 and "_s},
       {newPairs[0], newPairs[1], waitingPeriod}},
      {"not hotel-only",
       u"update CatalogPack set PackType = 'F';"_s + QString::fromLatin1(kWaiting),
       {.OnlyHotel = u"coalesce(P.PackType, 'H') = 'H' and "_s},
       {}},
      // A period counts only while its pair keeps an active price line.
      {"no active header",
       u"update CatPriceA set Status = 0 where Hotel = 'ANT01';"_s + QString::fromLatin1(kWaiting),
       {},
       {newPairs[1]}},
      {"off sale",
       u"update CatalogPack set SaleEndDate = '2024-05-14';"_s + QString::fromLatin1(kWaiting),
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reload({u"base.sql"_s});
    if (!c.Setup.isEmpty())
      Exec(c.Setup);
    EXPECT_EQ(Search(u"SearchHotelExQry"_s, c.Use), c.Expected);
  }
}

// Passes the dates from the search to the booking as a worker would, using a period that starts on
// a day without a local midnight. A date shifted on the way would miss the waiting row and add a
// second one.
TEST_F(PeriodsTest, ASkippedMidnightNeitherRaisesNorShiftsAPeriod)
{
  // 2024-09-08 begins at 01:00 in America/Santiago (scripts/test runs the suite there too): the
  // period comes as days, is read as dates and booked on its own row.
  Exec(Exported("ANT01", 1) +
       u"insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) "
       "values (1, 4711, 'ANT01', 5, '2024-09-08', '2024-09-14')"_s);
  // The query is run directly instead of through Search, because the test needs the column types
  // and the date values, which the helper turns into text.
  db::Query q(FConnection, SqlTemplate(u"SearchHotelExQry"_s), u"SearchHotelExQry"_s);
  q.ParamByName(u"DBName").SetString(Db().Name());
  q.ParamByName(u"StyleNo").SetSmallInt(5);
  // Starts with the default days 06-01 to 06-20, so if no type 1 row came back the assertions on
  // September dates would fail.
  Period p;
  q.Open();
  // Days, not times of day: a midnight that the local zone skips is no value.
  EXPECT_EQ(q.FieldTypeOf(q.FieldIndex(u"MinCheckIn")), db::FieldType::ftDate);
  EXPECT_EQ(q.FieldTypeOf(q.FieldIndex(u"MaxCheckIn")), db::FieldType::ftDate);
  for (; !q.Eof(); q.Next())
    if (q.FieldByName(u"Type").AsInteger() == 1) {
      p.MinCheckIn = q.FieldByName(u"MinCheckIn").AsDate();
      p.MaxCheckIn = q.FieldByName(u"MaxCheckIn").AsDate();
    }
  ASSERT_EQ(p.MinCheckIn, QDate(2024, 9, 8));
  ASSERT_EQ(p.MaxCheckIn, QDate(2024, 9, 14));
  // The expected row shows that the waiting row itself was booked: it has the clock's 10:15:30,
  // while a newly inserted row would have the caller's 10:15:00. LastExpDate stays empty since
  // there was no earlier export.
  BookDet(p);
  EXPECT_EQ(Details(), QStringList{u"1|4711|ANT01|5|09-08|09-14|0|"_s + p.FileName +
                                   u"|2024-05-15 10:15:30|-"_s});
}

namespace {

// The whole export of ANT01 by style 5 (the master of its periods) and the early-booking rule 51
// of market DE for it (sale all of 2024, stays 09-01 to 10-31), which the package does not use
// while PasEBValid is 'N'.
constexpr const char* kEarlyBooking =
    "insert into PasEB (RecID, Market, OwnerMarket) values (51, 'DE', 'DE'); "
    "insert into PasEBHot (PasEBID, Hotel) values (51, 'ANT01'); "
    "insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, "
    "MinDay, MaxDay, DoW, PasEBPer) values "
    "(61, 51, '2024-01-01', '2024-12-31', '2024-09-01', '2024-10-31', 7, null, '1111111', 10)";

}  // namespace

// Each case sets up the data, books the whole export so that the master stores the signatures of
// that state, changes the data, and then searches. What comes back are the date ranges of entries
// that differ between the stored and the current signatures, merged per pair.
TEST_F(PeriodsTest, TheEarlyBookingSearchReturnsTheMergedRangesThatChangesTouch)
{
  struct Case
  {
    const char* Name;
    QString Before;  // before the whole export
    QString After;   // after it
    QStringList Expected;
  };
  // A hotel offer that replaces offer 17's entry: its range is what changed.
  const QString pastOffer =
      u"insert into HotelFeed (RecID, Hotel, ForSale, SaleBegDate, SaleEndDate, BegDate, "
      "EndDate, AccomDays, SupPer) values (%1, 'ANT01', 1, '2024-01-01', '2024-12-31', '%2', "
      "'%3', '1111111', 5);"_s;
  // In the base data ANT01 has its first check-in on 06-01. This price line moves the start of its
  // window back to 05-01, so that offers in May fall inside it.
  const QString checkInMay =
      u"insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, "
      "SaleAdl) values (4711, 1, 9, '2024-05-01', 7, 100);"_s;
  // The two past-range cases differ by one day. An offer ending 05-14 meets the one starting
  // 05-15, and together they give 05-01 to 06-01; ending 05-13 it leaves a gap, is dropped as
  // past, and only 05-15 to 06-01 remains. Where the end date moves from 09-30 to 09-29, both the
  // old and the new entry count, so the range runs to 09-30. Ranges are not cut at the last price:
  // the early-booking rule is reported up to 10-31.
  const Case cases[] = {
      {"nothing changed", {}, {}, {}},
      {"hotel offer changed",
       {},
       u"update HotelFeed set SupPer = 15 where RecID = 17"_s,
       {u"4711 ANT01 06-01 09-30"_s}},
      // Entries compare as a set without their record ids: a renumbered rule is no change.
      {"rule renumbered", {}, u"update HotelFeed set RecID = 18 where RecID = 17"_s, {}},
      // A changed range that ended before today counts only through a later one it meets (the
      // pair is priced from 05-01 on).
      {"past range meeting a later one",
       checkInMay + pastOffer.arg(20).arg(u"2024-05-15"_s, u"2024-06-01"_s) +
           pastOffer.arg(21).arg(u"2024-05-01"_s, u"2024-05-14"_s),
       u"update HotelFeed set SupPer = 7 where RecID in (20, 21)"_s,
       {u"4711 ANT01 05-01 06-01"_s}},
      {"past range alone",
       checkInMay + pastOffer.arg(20).arg(u"2024-05-15"_s, u"2024-06-01"_s) +
           pastOffer.arg(21).arg(u"2024-05-01"_s, u"2024-05-13"_s),
       u"update HotelFeed set SupPer = 7 where RecID in (20, 21)"_s,
       {u"4711 ANT01 05-15 06-01"_s}},
      // A code holding the separators splits its entry; what follows it is no range, and the
      // search still runs.
      {"room with separators, dates changed",
       u"update HotelFeed set Room = 'D_B;L'"_s,
       u"update HotelFeed set EndDate = '2024-09-29'"_s,
       {u"4711 ANT01 06-01 09-30"_s}},
      {"room with separators, percentage changed",
       u"update HotelFeed set Room = 'D_B;L'"_s,
       u"update HotelFeed set SupPer = 15"_s,
       {}},
      // Stored by the target market, current by the market.
      {"market other than the target market",
       QString::fromLatin1(kEarlyBooking) +
           u"; update CatalogPack set TargetMarket = 'AT', PasEBValid = 'Y'"_s,
       {},
       {u"4711 ANT01 09-01 10-31"_s}},
      // While the package no longer sells early booking, every stored entry has changed.
      {"early booking no longer valid",
       QString::fromLatin1(kEarlyBooking) + u"; update CatalogPack set PasEBValid = 'Y'"_s,
       u"update CatalogPack set PasEBValid = 'N'"_s,
       {u"4711 ANT01 09-01 10-31"_s}},
      {"withdrawn master",
       {},
       u"update HotelFeed set SupPer = 15; "
       "update CatXMLExp set FileName = 'deleted'"_s,
       {}},
      {"unready package",
       {},
       u"update HotelFeed set SupPer = 15; "
       "update CatalogPack set Ready = 'N'"_s,
       {}},
      {"sold through agencies only",
       {},
       u"update HotelFeed set SupPer = 15; "
       "insert into CatPackAgency values (4711, 'AG1')"_s,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reload({u"base.sql"_s});
    if (!c.Before.isEmpty())
      Exec(c.Before);
    // This booking fixes the state that the search compares with. Run after c.After it would store
    // the changed data, and no case could show a difference made by c.After.
    db::Statement whole(FConnection, SqlTemplate(u"UpdCatXMLExp"_s), u"UpdCatXMLExp"_s);
    whole.ParamByName(u"CatPackID").SetInteger(4711);
    whole.ParamByName(u"Hotel").SetString(u"ANT01"_s);
    whole.ParamByName(u"HolPack").SetString({});
    whole.ParamByName(u"Market").SetString({});
    whole.ParamByName(u"Operator").SetString({});
    // The flag follows the package as c.Before left it, because early-booking entries are stored
    // only with the flag 1. The case that later sets PasEBValid to 'N' depends on those entries
    // being there.
    whole.ParamByName(u"WithEB").SetSmallInt(
        Scalar(u"select PasEBValid from CatalogPack"_s) == u"Y"_s ? 1 : 0);
    // Has to be the style that Search asks for by default, since the search looks at the masters
    // of one style.
    whole.ParamByName(u"StyleNo").SetSmallInt(5);
    whole.ParamByName(u"ExpDate").SetDateTime(QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    whole.ParamByName(u"FileName").SetString(u"/out/whole.XML"_s);
    whole.ParamByName(u"URL").SetString({});
    whole.Execute();
    if (!c.After.isEmpty())
      Exec(c.After);
    EXPECT_EQ(Search(u"SearchHotelExEBQry"_s), c.Expected);
  }
}

namespace {

// Masters of styles 6 and 5 for both hotels, covering June (RecIDs 1 to 4: ANT01 6, ANT02 6,
// ANT01 5, ANT02 5).
constexpr const char* kMasters =
    "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo, ExpDate, FileName, BegDate, "
    "EndDate) values "
    "(1, 4711, 'ANT01', 6, '2024-05-01 08:00', '/out/m', '2024-06-01', '2024-09-30'), "
    "(2, 4711, 'ANT02', 6, '2024-05-01 08:00', '/out/m', '2024-06-01', '2024-06-30'), "
    "(3, 4711, 'ANT01', 5, '2024-05-01 08:00', '/out/m', '2024-06-01', '2024-09-30'), "
    "(4, 4711, 'ANT02', 5, '2024-05-01 08:00', '/out/m', '2024-06-01', '2024-06-30');";

// Period rows under master 3 (ANT01, style 5): (first day, last day, ExpDate, FileName).
QString Periods(std::initializer_list<const char*> rows, int masRecId = 3,
                const char* hotel = "ANT01", int styleNo = 5)
{
  // A row text supplies five values in the order of the last five columns: CheckIn1, CheckIn2,
  // ExpDate, LastExpDate and FileName. The package, the master, the hotel and the style come from
  // the arguments and are the same for all rows of one call.
  QString sql =
      u"insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, "
      "CheckIn2, ExpDate, LastExpDate, FileName) values "_s;
  bool first = true;
  // The list needs at least one row, as "values" with nothing after it is not valid SQL.
  for (const char* row : rows) {
    sql += (first ? u""_s : u", "_s) + u"(%1, 4711, '%2', %3, %4)"_s.arg(masRecId)
                                           .arg(QString::fromLatin1(hotel))
                                           .arg(styleNo)
                                           .arg(QString::fromLatin1(row));
    first = false;
  }
  // The closing semicolon lets a case join several of these texts and other statements into one
  // Exec.
  return sql + u';';
}

}  // namespace

// Covers which periods merge, what happens when the merged range already has a row, and which
// periods must be left as they are.
TEST_F(PeriodsTest, TheReconfigurationMergesWaitingPeriodsThatOverlapOrMeetPerMaster)
{
  struct Case
  {
    const char* Name;
    QString Setup;
    QStringList Expected;
  };
  // Ends on 06-10, the day before waitingB starts. They share no day, so merging them shows that
  // adjoining periods count as well as overlapping ones.
  const char* waitingA = "'2024-06-01', '2024-06-10', null, null, null";
  const char* waitingB = "'2024-06-11', '2024-06-20', null, null, null";
  // In the "merged onto" cases the two halves join to 06-01 to 06-10, exactly the days of an
  // existing row. The halves go and that row remains: its export time of 05-02 09:00 moves to
  // LastExpDate, and the name 'deleted' becomes empty. In "periods left alone" the periods ending
  // 05-14 and starting 05-15 adjoin, but the first is past and takes no part.
  const Case cases[] = {
      {"meeting periods", Periods({waitingA, waitingB}), {u"3|4711|ANT01|5|06-01|06-20|-|-|-|-"_s}},
      {"a day apart",
       Periods({waitingA, "'2024-06-12', '2024-06-20', null, null, ''"}),
       {u"3|4711|ANT01|5|06-01|06-10|-|-|-|-"_s, u"3|4711|ANT01|5|06-12|06-20|-||-|-"_s}},
      {"the same period twice",
       Periods({waitingA, waitingA}),
       {u"3|4711|ANT01|5|06-01|06-10|-|-|-|-"_s}},
      // The merged range meets an exported period: that one waits again, keeping its export time.
      {"merged onto an exported period",
       Periods({"'2024-06-01', '2024-06-10', '2024-05-02 09:00', null, '/out/p.XML'",
                "'2024-06-01', '2024-06-05', null, null, null",
                "'2024-06-06', '2024-06-10', null, null, null"}),
       {u"3|4711|ANT01|5|06-01|06-10|-|/out/p.XML|-|2024-05-02 09:00:00"_s}},
      {"merged onto a withdrawn period",
       Periods({"'2024-06-01', '2024-06-10', '2024-05-02 09:00', null, 'deleted'",
                "'2024-06-01', '2024-06-05', null, null, null",
                "'2024-06-06', '2024-06-10', null, null, null"}),
       {u"3|4711|ANT01|5|06-01|06-10|-||-|2024-05-02 09:00:00"_s}},
      // Only waiting, live periods of the style, of ready packages, from today on, per master.
      {"periods left alone",
       Periods({"'2024-06-01', '2024-06-10', '2024-05-02 09:00', null, '/out/p.XML'",
                "'2024-06-11', '2024-06-20', null, null, 'deleted'",
                "'2024-05-01', '2024-05-14', null, null, null",
                "'2024-05-15', '2024-05-31', null, null, null"}) +
           Periods({waitingB}, 1, "ANT01", 6) +
           Periods({"'2024-06-21', '2024-06-30', null, null, null"}, 9),
       {u"3|4711|ANT01|5|06-01|06-10|-|/out/p.XML|2024-05-02 09:00:00|-"_s,
        u"3|4711|ANT01|5|06-11|06-20|-|deleted|-|-"_s, u"3|4711|ANT01|5|05-01|05-14|-|-|-|-"_s,
        u"3|4711|ANT01|5|05-15|05-31|-|-|-|-"_s, u"1|4711|ANT01|6|06-11|06-20|-|-|-|-"_s,
        u"9|4711|ANT01|5|06-21|06-30|-|-|-|-"_s}},
      {"unready package",
       u"update CatalogPack set Ready = 'N';"_s + Periods({waitingA, waitingB}),
       {u"3|4711|ANT01|5|06-01|06-10|-|-|-|-"_s, u"3|4711|ANT01|5|06-11|06-20|-|-|-|-"_s}},
      // Waiting periods of a pair without any price header go, of every style; exported ones
      // stay. Inactive headers keep the periods, unmerged.
      {"no price header",
       Periods({waitingA, "'2024-06-11', '2024-06-20', '2024-05-02 09:00', null, '/out/p.XML'"}, 5,
               "ANT03", 6) +
           u"update CatPriceA set Status = 0 where Hotel = 'ANT02';"_s +
           Periods({waitingA, waitingB}, 4, "ANT02"),
       {u"5|4711|ANT03|6|06-11|06-20|-|/out/p.XML|2024-05-02 09:00:00|-"_s,
        u"4|4711|ANT02|5|06-01|06-10|-|-|-|-"_s, u"4|4711|ANT02|5|06-11|06-20|-|-|-|-"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reload({u"base.sql"_s});
    // The masters come first with fixed RecIDs, which the setups refer to by number. Masters 5 and
    // 9, used in two cases, are deliberately not among them.
    Exec(QString::fromLatin1(kMasters) + c.Setup);
    db::Statement s(FConnection, SqlTemplate(u"ReConfigureDetQry"_s), u"ReConfigureDetQry"_s);
    s.ParamByName(u"StyleNo").SetSmallInt(5);
    s.Execute();
    EXPECT_EQ(Details(), c.Expected);
    // Once merged, a second run changes nothing.
    s.Execute();
    EXPECT_EQ(Details(), c.Expected);
  }
}

// Takes the clock, the fixtures and the helpers from PeriodsTest. The batch has no parameters: it
// reads its requests from CatXMLExpDetBatch, where Status 0 marks a waiting request and 1 a
// finished one.
class BatchTest : public PeriodsTest
{
protected:
  void Batch()
  {
    db::Statement s(FConnection, SqlTemplate(u"BatchForSPOQry"_s), u"BatchForSPOQry"_s);
    s.Execute();
  }
  QString Statuses()
  {
    return Scalar(u"select string_agg(Status::text, ',' order by RecID) from CatXMLExpDetBatch"_s);
  }
};

// A request names a package, days and possibly a hotel. Every master of styles 6 and 5 whose
// window overlaps the days gets a waiting period, or has its existing one reset.
TEST_F(BatchTest, ARequestMakesThePeriodWaitForStylesSixAndFiveAndIsDone)
{
  struct Case
  {
    const char* Name;
    QString Setup;
    QStringList Expected;
  };
  // The hotel is filled in as a complete SQL literal, so a case supplies the quotes itself or
  // passes null.
  const QString request =
      u"insert into CatXMLExpDetBatch (CatPackID, Hotel, CheckIn1, CheckIn2) "
      "values (4711, %1, '2024-06-01', '2024-06-10');"_s;
  // Two equal requests still give one period per master, four rows and not eight. In "one hotel,
  // one master overlapping" master 1 starts on 06-11, the day after the request ends, and master 3
  // has no end date, so neither takes a period. The request is finished all the same, as it is
  // when there is no master at all.
  const Case cases[] = {
      // Without a hotel: each hotel of the package, style 6 first.
      {"every hotel",
       request.arg(u"''"_s),
       {u"1|4711|ANT01|6|06-01|06-10|-|-|-|-"_s, u"2|4711|ANT02|6|06-01|06-10|-|-|-|-"_s,
        u"3|4711|ANT01|5|06-01|06-10|-|-|-|-"_s, u"4|4711|ANT02|5|06-01|06-10|-|-|-|-"_s}},
      // Blanks or NULL name no hotel; only headers of Status exactly 1 name one then.
      {"blanks, one active header",
       u"update CatPriceA set Status = null where Hotel = 'ANT02';"_s + request.arg(u"'  '"_s),
       {u"1|4711|ANT01|6|06-01|06-10|-|-|-|-"_s, u"3|4711|ANT01|5|06-01|06-10|-|-|-|-"_s}},
      {"NULL hotel, the same request twice",
       request.arg(u"null"_s) + request.arg(u"null"_s),
       {u"1|4711|ANT01|6|06-01|06-10|-|-|-|-"_s, u"2|4711|ANT02|6|06-01|06-10|-|-|-|-"_s,
        u"3|4711|ANT01|5|06-01|06-10|-|-|-|-"_s, u"4|4711|ANT02|5|06-01|06-10|-|-|-|-"_s}},
      // A master whose stay window misses the days takes no period.
      {"one hotel, one master overlapping",
       u"update CatXMLExp set BegDate = '2024-06-11' where RecID = 1; "
       "update CatXMLExp set EndDate = null where RecID = 3;"_s +
           request.arg(u"'ANT01'"_s),
       {}},
      // Existing periods of the days wait again: "deleted" becomes empty, the export time moves.
      {"periods of the days",
       Periods({"'2024-06-01', '2024-06-10', '2024-05-02 09:00', null, 'deleted'"}) +
           Periods({"'2024-06-01', '2024-06-10', null, '2024-04-01 09:00', '/out/p.XML'"}, 1,
                   "ANT01", 6) +
           request.arg(u"'ANT01'"_s),
       {u"3|4711|ANT01|5|06-01|06-10|-||-|2024-05-02 09:00:00"_s,
        u"1|4711|ANT01|6|06-01|06-10|-|/out/p.XML|-|2024-04-01 09:00:00"_s}},
      {"no master", u"truncate CatXMLExp;"_s + request.arg(u"''"_s), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reload({u"base.sql"_s});
    Exec(QString::fromLatin1(kMasters) + c.Setup);
    Batch();
    EXPECT_EQ(Details(), c.Expected);
    // The table name occurs once per request in the setup text, so two occurrences mean that two
    // requests must be finished.
    EXPECT_EQ(Statuses(), c.Setup.count(u"CatXMLExpDetBatch"_s) == 2 ? u"1,1"_s : u"1"_s);
    // Done requests are not read again.
    Exec(u"update CatXMLExpDet set ExpDate = '2024-05-15 10:00'"_s);
    // The update above gives all periods an export time. Had the second run read a finished
    // request again, its periods would be waiting once more and the count would not be 0.
    Batch();
    EXPECT_EQ(Scalar(u"select count(*) from CatXMLExpDet where ExpDate is null"_s), u"0"_s);
  }
}

// The batch first resets existing periods and then inserts the ones that are lacking. A trigger
// makes the insert fail, to show that the reset, the inserts and the request's status stand or
// fall together.
TEST_F(BatchTest, AFailingStepChangesNothing)
{
  // The order within this text matters: the trigger is created after the period row is inserted,
  // as it would refuse that row too. The row has the days of the request, so the batch has
  // something to reset before it reaches the insert.
  Exec(QString::fromLatin1(kMasters) +
       Periods({"'2024-06-01', '2024-06-10', '2024-05-02 09:00', null, 'deleted'"}) +
       u"insert into CatXMLExpDetBatch (CatPackID, Hotel, CheckIn1, CheckIn2) values "
       "(4711, '', '2024-06-01', '2024-06-10'); "
       "create function refuse() returns trigger language plpgsql as "
       "$$ begin raise exception 'refused'; end $$; "
       "create trigger refuse before insert on CatXMLExpDet for each row "
       "execute function refuse();"_s);
  const QStringList before = Details();
  // Caught by hand because the message is checked too: it must be the trigger's own and not that
  // of some other database error.
  try {
    Batch();
    ADD_FAILURE() << "no error";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"refused"_s);
  }
  // The reset before the failing insert is gone with it, and the request still waits.
  EXPECT_EQ(Details(), before);
  EXPECT_EQ(Statuses(), u"0"_s);
}

// Runs three situations through ExecuteRetryingConflicts: a conflict that keeps coming back, one
// that goes away, and an error that is no conflict. The trigger function is replaced between them,
// while the statement stays the same.
TEST_F(BatchTest, ConflictsAreRepeatedWithAWarningAndTheFourthReachesTheCaller)
{
  Exec(QString::fromLatin1(kMasters) +
       u"insert into CatXMLExpDetBatch (CatPackID, Hotel, CheckIn1, CheckIn2) values "
       "(4711, '', '2024-06-01', '2024-06-10'); "
       "create table Conflicts (Left_ integer); insert into Conflicts values (1); "
       "create function conflict() returns trigger language plpgsql as $$ begin "
       "  if (select Left_ from Conflicts) > 0 then "
       "    update Conflicts set Left_ = Left_ - 1; "
       "    raise exception 'deadlock detected' using errcode = '40P01'; "
       "  end if; return new; end $$; "
       "create trigger conflict before insert on CatXMLExpDet for each row "
       "execute function conflict();"_s);
  EventLogCapture log;
  std::vector<int> waits;
  // Records each pause instead of sleeping, which keeps the test quick and lets it check the
  // lengths.
  const auto pause = [&waits](int ms) { waits.push_back(ms); };
  db::Statement s(FConnection, SqlTemplate(u"BatchForSPOQry"_s), u"BatchForSPOQry"_s);
  // The server rolled back the decrement with the statement: the trigger raises every time.
  try {
    ExecuteRetryingConflicts(s, u"BatchForSPOQry"_s, pause);
    ADD_FAILURE() << "no error";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.SqlState(), u"40P01"_s);
  }
  // Four attempts have three pauses between them, each twice as long as the one before; after the
  // fourth failure the error is passed on without another pause.
  EXPECT_EQ(waits, (std::vector<int>{50, 100, 200}));
  EXPECT_EQ(log.Count(u"BatchForSPOQry: deadlock detected (retry 3 of 3)"_s), 1) << log.Text();
  EXPECT_EQ(log.Count(u"(retry "_s), 3) << log.Text();
  EXPECT_EQ(Details(), QStringList{});
  EXPECT_EQ(Statuses(), u"0"_s);

  // A conflict that the repeat does not meet again: one warning, the rows of a plain run.
  Exec(
      u"create or replace function conflict() returns trigger language plpgsql as $$ begin "
      "  if nextval('ConflictOnce') = 1 then "
      "    raise exception 'deadlock detected' using errcode = '40P01'; "
      "  end if; return new; end $$; create sequence ConflictOnce"_s);
  // Unlike the counter in the table, nextval is not undone by a rollback. The first insert draws 1
  // and raises; the repeat draws 2 or more and goes through.
  waits.clear();
  // A capture of its own, so that the three warnings of the first part do not count here.
  EventLogCapture once;
  ExecuteRetryingConflicts(s, u"BatchForSPOQry"_s, pause);
  EXPECT_EQ(waits, std::vector<int>{50});
  EXPECT_EQ(once.Count(u"BatchForSPOQry: deadlock detected (retry 1 of 3)"_s), 1) << once.Text();
  EXPECT_EQ(once.Count(u"(retry "_s), 1) << once.Text();
  // One period for each of the four masters, two hotels in two styles.
  EXPECT_EQ(Details().size(), 4);
  EXPECT_EQ(Statuses(), u"1"_s);

  // Other errors are not repeated.
  Exec(
      u"insert into CatXMLExpDetBatch (CatPackID, Hotel, CheckIn1, CheckIn2) values "
      "(4711, '', '2024-07-01', '2024-07-10'); "
      "create or replace function conflict() returns trigger language plpgsql as $$ begin "
      "  raise exception 'refused'; end $$"_s);
  // The request added above is needed: the first one is finished, and without new work the batch
  // would insert nothing and the trigger would not fire. An exception raised without an errcode
  // has the general state P0001, which is no conflict.
  waits.clear();
  EXPECT_THROW(ExecuteRetryingConflicts(s, u"BatchForSPOQry"_s, pause), db::EDatabaseError);
  EXPECT_EQ(waits, std::vector<int>{});
}

// The last request starts 199 weeks after 2024-06-01, in March 2028. The masters' windows are
// therefore extended to 2030, since requests outside a window give no period. Each of the 200
// requests then meets four masters, which makes 800 rows.
TEST_F(BatchTest, BatchesOnFourConnectionsAtOnceGiveTheRowsOfOne)
{
  // 200 requests of different weeks for both hotels: 800 periods.
  Exec(QString::fromLatin1(kMasters) +
       u"update CatXMLExp set EndDate = '2030-12-31'; "
       "insert into CatXMLExpDetBatch (CatPackID, Hotel, CheckIn1, CheckIn2) "
       "select 4711, '', timestamp '2024-06-01' + n * interval '7 days', "
       "timestamp '2024-06-07' + n * interval '7 days' from generate_series(0, 199) n"_s);
  // One slot per thread. Each thread writes only its own element and the test reads them after the
  // joins, so no lock is needed.
  std::vector<std::string> errors(4);
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([this, i, &errors] {
      // An exception that leaves a thread's function ends the whole process, so it is caught here
      // and its text is checked on the main thread.
      try {
        // Each worker opens its own connection, so the four batches run in separate sessions and
        // really compete for the same requests.
        db::Connection connection;
        connection.SetSettings(Db().Settings());
        if (!connection.Open())
          throw std::runtime_error("no connection");
        db::Statement s(connection, SqlTemplate(u"BatchForSPOQry"_s), u"BatchForSPOQry"_s);
        s.Execute();
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  // All threads have to be joined before errors is read, and before the vectors go out of scope,
  // because destroying a thread that is still joinable terminates the program.
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(errors, std::vector<std::string>(4));
  // The first number would exceed 800 if two batches had handled the same request, and the second
  // would fall short if a period were lost or doubled.
  EXPECT_EQ(Scalar(u"select count(*) || ' ' || count(distinct (MasRecID, CheckIn1)) "
                   "from CatXMLExpDet"_s),
            u"800 800"_s);
  EXPECT_EQ(Scalar(u"select string_agg(distinct Status::text, ',') from CatXMLExpDetBatch"_s),
            u"1"_s);
}

// While the back office marks a package as busy, both searches must leave it out, and they must
// find the same rows again once the mark is gone.
TEST_F(PeriodsTest, APackageMidRebuildIsFoundByNoSearch)
{
  // ANT01 waits with a period; ANT02 is exported; neither master stores the hotel offers that
  // came since.
  Exec(QString::fromLatin1(kWaiting) +
       u"insert into HotelFeed (RecID, Hotel, ForSale, SaleBegDate, SaleEndDate, BegDate, "
       "EndDate, AccomDays, SupPer) values (18, 'ANT02', 1, '2024-01-01', '2024-12-31', "
       "'2024-06-01', '2024-06-30', '1111111', 5); "
       "insert into CatXMLExp (RecID, CatPackID, Hotel, StyleNo, ExpDate, FileName) "
       "values (2, 4711, 'ANT02', 5, '2024-05-01 08:00', '/out/m.XML')"_s);
  const QStringList periods{u"0 4711 ANT01 06-01 09-30"_s, u"1 4711 ANT01 06-01 06-10"_s};
  // The masters were inserted without signatures, so all current hotel offers count as changed,
  // for the exported ANT02 as well as for the waiting ANT01.
  const QStringList changed{u"4711 ANT01 06-01 09-30"_s, u"4711 ANT02 06-01 06-30"_s};
  // Both searches must find something beforehand; otherwise the empty results during the rebuild
  // would prove nothing.
  ASSERT_EQ(Search(u"SearchHotelExQry"_s), periods);
  ASSERT_EQ(Search(u"SearchHotelExEBQry"_s), changed);
  {
    // The mark is set from a second session, as the back office would do it, so the searches have
    // to notice it across connections. The block closes this connection before the final searches.
    db::Connection backOffice;
    backOffice.SetSettings(Db().Settings());
    ASSERT_TRUE(backOffice.Open());
    db::Statement(backOffice, u"select dbo.pl_busy_begin(4711)"_s).Execute();
    EXPECT_EQ(Search(u"SearchHotelExQry"_s), QStringList{});
    EXPECT_EQ(Search(u"SearchHotelExEBQry"_s), QStringList{});
    db::Statement(backOffice, u"select dbo.pl_busy_end(4711)"_s).Execute();
  }
  EXPECT_EQ(Search(u"SearchHotelExQry"_s), periods);
  EXPECT_EQ(Search(u"SearchHotelExEBQry"_s), changed);
}
