#include "common/ScopeExit.h"
#include "exporter/styles/TPriceListXMLStyle6.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/PeriodWorkerFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// The runs on the period fixture: package 4711, hotels ANT01 and ANT02, today 2024-05-15.
class TPriceListXMLStyle6Test : public PeriodWorkerFixture<TPriceListXMLStyle6Test>
{
protected:
  QString Scalar(const QString& sql) const { return Db().Scalar(sql); }
  // The style-6 bookings as "Hotel|FileName|URL|WithEB" in CatXMLExp, then CatXMLExpDet.
  QString Bookings(const QString& table) const
  {
    return Scalar(
        u"select string_agg(Hotel || '|' || coalesce(FileName, '') || '|' || "
        "coalesce(URL, '') || '|' || coalesce(WithEB, -1), ' ' order by Hotel, RecID) "
        "from %1 where StyleNo = 6"_s.arg(table));
  }
};

TEST_F(TPriceListXMLStyle6Test, ARefusedConnectionRecordsNothing)
{
  for (const bool earlyBooking : {false, true}) {
    RunSettings s = Snapshot(6, earlyBooking);
    s.MainConnection.DataBaseName = Db().Name() + u"_none"_s;
    if (earlyBooking)
      TPriceListXMLStyleEB6(s).Execute();
    else
      TPriceListXMLStyle6(s).Execute();
    EXPECT_EQ(FLog.Count(u"Connection error for "_s + s.ClassName + u'.'), 1) << FLog.Text();
  }
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExp"_s), u"0"_s);
}

// New pairs are booked under their item name, with WithEB 1 and no file; the trace lines appear
// in the process's first run only. Without a URL the URL stays empty.
TEST_F(TPriceListXMLStyle6Test, PairsAreBookedUnderTheirItemNameAndTheTraceShowsOnce)
{
  TPriceListXMLStyle6 first(Snapshot(6));
  first.Execute();
  EXPECT_EQ(Bookings(u"CatXMLExp"_s),
            u"ANT01|4711_ANT01_20240601_20240930_20240515_101530|"
            "4711_ANT01_20240601_20240930_20240515_101530|1 "
            "ANT02|4711_ANT02_20240601_20240630_20240515_101530|"
            "4711_ANT02_20240601_20240630_20240515_101530|1"_s);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(Lines(), (QStringList{u"<clear>"_s, u"Batch Executed"_s, u"SearchHotelExQry Executed"_s,
                                  u"TmpQry Executed"_s, u"UpdCatXMLExp Executed"_s}));

  // Both pairs waiting again: the second run books them, silently.
  Db().Exec(u"update CatXMLExp set ExpDate = null"_s);
  RunSettings noUrl = Snapshot(6);
  noUrl.Fields.XMLURL.clear();
  TPriceListXMLStyle6 second(noUrl);
  second.Execute();
  EXPECT_EQ(Lines().mid(5),
            (QStringList{u"<clear>"_s, u"Batch Executed"_s, u"SearchHotelExQry Executed"_s}));
  EXPECT_EQ(Scalar(u"select string_agg(coalesce(URL, 'null'), ' ') from CatXMLExp"_s), u" "_s);
}

// A pair whose style-6 master carries IsCacheProcStart is passed over, its whole pair and its
// periods alike; skipped rows leave the trace on for the first handled row.
TEST_F(TPriceListXMLStyle6Test, APairMarkedAsStartedIsPassedOver)
{
  Master(u"ANT01"_s, 6, /*waiting=*/true);
  Db().Exec(u"update CatXMLExp set IsCacheProcStart = 1"_s);
  WaitingPeriod(u"ANT01"_s, 6, u"2024-06-01"_s, u"2024-06-10"_s);
  TPriceListXMLStyle6(Snapshot(6)).Execute();
  // Rows: ANT01 whole (skipped), ANT02 whole (booked), ANT01's period (skipped).
  EXPECT_EQ(Bookings(u"CatXMLExp"_s),
            u"ANT01|/out/master.XML||-1 ANT02|4711_ANT02_20240601_20240630_20240515_101530|"
            "4711_ANT02_20240601_20240630_20240515_101530|1"_s);
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExpDet where ExpDate is not null"_s), u"0"_s);
  EXPECT_EQ(Lines().count(u"TmpQry Executed"_s), 2) << Lines().join(u", "_s).toStdString();
  EXPECT_EQ(Lines().count(u"UpdCatXMLExp Executed"_s), 1);
}

// The early-booking run withdraws every master of a package whose sale ended before today and
// that holds an exported style-6 master; a package still on sale today stays.
TEST_F(TPriceListXMLStyle6Test, TheEarlyBookingRunWithdrawsPackagesWhoseSaleHasEnded)
{
  Db().Exec(
      u"insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, "
      "SaleEndDate, BegDate, EndDate, Ready, PasEBValid, PackType, PLSpoExists) values "
      "(4712, 'HP1', 'DE', 'DE', 'OP1', '2024-01-01', '2024-05-14', '2024-06-01', '2024-09-30', "
      "'Y', 'N', 'H', 0), "
      "(4713, 'HP1', 'DE', 'DE', 'OP1', '2024-01-01', '2024-05-15', '2024-06-01', '2024-09-30', "
      "'Y', 'N', 'H', 0); "
      "insert into CatXMLExp (CatPackID, Hotel, StyleNo, ExpDate, LastExpDate, FileName) values "
      "(4712, 'ANT01', 6, '2024-05-01 08:00', null, 'a'), "
      "(4712, 'ANT01', 1, '2024-05-02 08:00', null, '/out/b.XML'), "
      "(4712, 'ANT02', 1, null, '2024-04-01 08:00', '/out/c.XML'), "
      "(4713, 'ANT01', 6, '2024-05-01 08:00', null, 'd')"_s);
  TPriceListXMLStyleEB6(Snapshot(6, true)).Execute();
  EXPECT_EQ(Scalar(u"select string_agg(CatPackID || '|' || StyleNo || '|' || FileName || '|' || "
                   "coalesce(to_char(ExpDate, 'MM-DD HH24:MI'), '') || '|' || "
                   "coalesce(to_char(LastExpDate, 'MM-DD HH24:MI'), ''), ' ' order by RecID) "
                   "from CatXMLExp"_s),
            u"4712|6|deleted||05-01 08:00 4712|1|deleted||05-02 08:00 "
            "4712|1|deleted||04-01 08:00 4713|6|d|05-01 08:00|"_s);
}

// The early-booking run books the pair whose hotel offer changed as its period; a row it could
// not book counts in the shortfall notice.
TEST_F(TPriceListXMLStyle6Test, TheEarlyBookingRunBooksAChangedPairAndNoticesAShortfall)
{
  SmtpSink sink;
  for (const bool refused : {false, true}) {
    Clean();
    TPriceListXMLStyle6(Snapshot(6)).Execute();  // both pairs booked whole, with signatures
    Db().Exec(u"update HotelFeed set SupPer = 15 where RecID = 17"_s);
    if (refused)
      Db().Exec(
          u"create function pg_temp_refuse() returns trigger language plpgsql as "
          "$$ begin raise exception 'booking refused'; end $$; "
          "create trigger refuse before insert on CatXMLExpDet for each row "
          "execute function pg_temp_refuse()"_s);
    const ScopeExit undo([&] {
      Db().Exec(u"update HotelFeed set SupPer = 10 where RecID = 17"_s);
      if (refused)
        Db().Exec(u"drop trigger refuse on CatXMLExpDet; drop function pg_temp_refuse()"_s);
    });
    RunSettings s = Snapshot(6, true);
    s.Fields.XMLErrMail = u"ops@t.test"_s;
    s.Mail.SMTPServer = u"127.0.0.1"_s;
    s.Mail.SMTPPort = sink.Port();
    const size_t seen = sink.Records(u"message"_s).size();
    TPriceListXMLStyleEB6 worker(s);
    worker.Execute();
    EXPECT_EQ(worker.RowsFound(), 1) << refused;
    const auto messages = sink.Records(u"message"_s, seen);
    if (!refused) {
      EXPECT_EQ(Bookings(u"CatXMLExpDet"_s),
                u"ANT01|4711_ANT01_20240601_20240930_20240515_101530|"
                "4711_ANT01_20240601_20240930_20240515_101530|1"_s);
      EXPECT_TRUE(messages.empty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
              u"An Error Occured While XML Files with PEB are Created. (Cache Proc.)"_s);
    EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
        u"Style = Cache Proc.----- Total Price List Number of XML to be Created : 1 ----- Total "
        "Price List number of XML that is Created : 0 "_s))
        << messages[0][u"body"_s].toString().toStdString();
  }
}

// The process's first normal run passes over two marked pairs, then handles three whole pairs:
// each row tested logs "TmpQry Executed" up to the first handled row, which alone logs
// "UpdCatXMLExp Executed"; a second run adds neither.
TEST_F(TPriceListXMLStyle6Test, TwoSkippedRowsThenThreeHandledTraceUpToTheFirstHandledRow)
{
  TPriceListXMLStyle6::TraceDone = false;
  for (const int package : {4712, 4713, 4714})
    CopyPackage(package);
  Master(u"ANT01"_s, 6, /*waiting=*/true);
  Master(u"ANT02"_s, 6, /*waiting=*/true);
  Db().Exec(u"update CatXMLExp set IsCacheProcStart = 1"_s);
  TPriceListXMLStyle6(Snapshot(6)).Execute();
  EXPECT_EQ(Lines(), (QStringList{u"<clear>"_s, u"Batch Executed"_s, u"SearchHotelExQry Executed"_s,
                                  u"TmpQry Executed"_s, u"TmpQry Executed"_s, u"TmpQry Executed"_s,
                                  u"UpdCatXMLExp Executed"_s}));
  EXPECT_EQ(Scalar(u"select string_agg(CatPackID || Hotel, ' ' order by CatPackID, Hotel) from "
                   "CatXMLExp where ExpDate is not null"_s),
            u"4712ANT01 4713ANT01 4714ANT01"_s);

  Db().Exec(u"update CatXMLExp set ExpDate = null where CatPackID <> 4711"_s);
  TPriceListXMLStyle6(Snapshot(6)).Execute();
  EXPECT_EQ(Lines().mid(7),
            (QStringList{u"<clear>"_s, u"Batch Executed"_s, u"SearchHotelExQry Executed"_s}));
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExp where ExpDate is not null"_s), u"3"_s);
}

// Five changed pairs of which one cannot be booked: the run books four, then runs the "deleted"
// statement, then mails the counts 5 and 4. A failing "deleted" statement ends the run before
// the notice.
TEST_F(TPriceListXMLStyle6Test, TheNoticeOfFourOfFiveRowsFollowsTheDeletedStatement)
{
  SmtpSink sink;
  struct Case
  {
    const char* name;
    bool deletedFails;
    QString ended;  // package 4716's masters afterwards
    size_t mails;
  };
  const std::vector<Case> cases = {
      {"statement done", false, u"6|deleted 1|deleted"_s, 1},
      {"statement failed", true, u"6|a 1|b"_s, 0},
  };
  for (const Case& c : cases) {
    Clean();
    for (const int package : {4712, 4713, 4714, 4715})
      CopyPackage(package);
    TPriceListXMLStyle6(Snapshot(6)).Execute();  // every pair booked whole, with signatures
    ASSERT_EQ(Scalar(u"select count(*) from CatXMLExp where ExpDate is not null"_s), u"6"_s);
    // A package whose sale ended yesterday, exported by styles 6 and 1.
    Db().Exec(
        u"create temp table cp as select * from CatalogPack where RecID = 4711; "
        "update cp set RecID = 4716, SaleEndDate = '2024-05-14'; "
        "insert into CatalogPack select * from cp; drop table cp; "
        "insert into CatXMLExp (CatPackID, Hotel, StyleNo, ExpDate, FileName) values "
        "(4716, 'ANT01', 6, '2024-05-01 08:00', 'a'), (4716, 'ANT01', 1, '2024-05-01 08:00', 'b')"_s);
    Db().Exec(u"update HotelFeed set SupPer = 15 where RecID = 17"_s);  // ANT01's five pairs
    Db().Exec(
        u"create function pg_temp_refuse() returns trigger language plpgsql as "
        "$$ begin raise exception 'refused'; end $$; "
        "create trigger refuse before insert on CatXMLExpDet for each row "
        "when (new.CatPackID = 4713) execute function pg_temp_refuse()"_s);
    if (c.deletedFails)
      Db().Exec(
          u"create trigger refuse_deleted before update on CatXMLExp for each row "
          "when (new.FileName = 'deleted') execute function pg_temp_refuse()"_s);
    const ScopeExit undo([&] {
      Db().Exec(
          u"update HotelFeed set SupPer = 10 where RecID = 17; "
          "drop trigger if exists refuse_deleted on CatXMLExp; "
          "drop trigger refuse on CatXMLExpDet; drop function pg_temp_refuse()"_s);
    });
    RunSettings s = Snapshot(6, true);
    s.Fields.XMLErrMail = u"ops@t.test"_s;
    s.Mail.SMTPServer = u"127.0.0.1"_s;
    s.Mail.SMTPPort = sink.Port();
    const size_t seen = sink.Records(u"message"_s).size();
    TPriceListXMLStyleEB6 worker(s);
    worker.Execute();
    EXPECT_EQ(worker.RowsFound(), 5) << c.name;
    EXPECT_EQ(worker.RowsRecorded(), 4) << c.name;
    EXPECT_EQ(Scalar(u"select string_agg(CatPackID::text, ' ' order by CatPackID) from "
                     "CatXMLExpDet where StyleNo = 6"_s),
              u"4711 4712 4714 4715"_s)
        << c.name;
    EXPECT_EQ(Scalar(u"select string_agg(StyleNo || '|' || FileName, ' ' order by StyleNo desc) "
                     "from CatXMLExp where CatPackID = 4716"_s),
              c.ended)
        << c.name;
    const auto messages = sink.Records(u"message"_s, seen);
    ASSERT_EQ(messages.size(), c.mails) << c.name;
    if (c.mails == 1) {
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"Style = Cache Proc.----- Total Price List Number of XML to be Created : 5 ----- Total "
          "Price List number of XML that is Created : 4 "_s))
          << messages[0][u"body"_s].toString().toStdString();
    }
  }
}

// A session lost before any step of either run is reconnected and the step repeated: the run
// books what it books without the loss, once.
TEST_F(TPriceListXMLStyle6Test, ALostSessionBeforeAStepStillBooksEveryRowOnce)
{
  // Normal run: ANT02 whole (UpdCatXMLExp), ANT01's waiting period (UpdCatXMLExpEx, ...Det).
  const auto normalRun = [this] {
    Master(u"ANT01"_s, 6);
    WaitingPeriod(u"ANT01"_s, 6, u"2024-06-01"_s, u"2024-06-10"_s);
    return Snapshot(6);
  };
  // Early-booking run: ANT01's changed pair, and a package whose sale ended yesterday.
  const auto earlyBookingRun = [this] {
    TPriceListXMLStyle6(Snapshot(6)).Execute();
    Db().Exec(
        u"update HotelFeed set SupPer = 15 where RecID = 17; "
        "create temp table cp as select * from CatalogPack where RecID = 4711; "
        "update cp set RecID = 4716, SaleEndDate = '2024-05-14'; "
        "insert into CatalogPack select * from cp; drop table cp; "
        "insert into CatXMLExp (CatPackID, Hotel, StyleNo, ExpDate, FileName) values "
        "(4716, 'ANT01', 6, '2024-05-01 08:00', 'a')"_s);
    return Snapshot(6, true);
  };
  const ScopeExit undo([&] { Db().Exec(u"update HotelFeed set SupPer = 10 where RecID = 17"_s); });
  const auto state = [this] {
    return Scalar(
               u"select string_agg(CatPackID || '|' || Hotel || '|' || FileName || '|' || "
               "coalesce(to_char(ExpDate, 'HH24:MI'), '') || '|' || "
               "coalesce(to_char(LastExpDate, 'HH24:MI'), ''), ' ' order by CatPackID, Hotel) "
               "from CatXMLExp"_s) +
           u" / "_s +
           Scalar(
               u"select string_agg(Hotel || '|' || to_char(CheckIn1, 'MM-DD') || '|' || "
               "to_char(CheckIn2, 'MM-DD') || '|' || FileName || '|' || "
               "coalesce(to_char(ExpDate, 'HH24:MI'), '') || '|' || "
               "coalesce(to_char(LastExpDate, 'HH24:MI'), ''), ' ' order by Hotel, CheckIn1) "
               "from CatXMLExpDet"_s);
  };
  struct Case
  {
    bool earlyBooking;
    QString component;  // empty: no loss
  };
  std::vector<Case> cases;
  for (const QString& component :
       {QString(), u"BatchForSPOQry"_s, u"SearchHotelExQry"_s, u"ReConfigureDetQry"_s, u"TmpQry"_s,
        u"UpdCatXMLExp"_s, u"UpdCatXMLExpEx"_s, u"UpdCatXMLExpDet"_s})
    cases.push_back({false, component});
  for (const QString& component : {QString(), u"SearchHotelExEBQry"_s, u"UpdCatXMLExpEx"_s,
                                   u"UpdCatXMLExpDet"_s, u"Deleted"_s})
    cases.push_back({true, component});
  QString expected[2];
  for (const Case& c : cases) {
    Clean();
    Db().Exec(u"update HotelFeed set SupPer = 10 where RecID = 17"_s);
    const RunSettings s = c.earlyBooking ? earlyBookingRun() : normalRun();
    std::unique_ptr<TCacheProcessWorker> worker;
    if (c.earlyBooking)
      worker = std::make_unique<TPriceListXMLStyleEB6>(s);
    else
      worker = std::make_unique<TPriceListXMLStyle6>(s);
    bool killed = false;
    worker->Observer = [&](const db::StatementEvent& e) {
      if (killed || !e.Before || e.Index != 0 || e.Component != c.component)
        return;
      killed = true;
      Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(e.BackendPid));
    };
    worker->Execute();
    const std::string name =
        (c.earlyBooking ? "early booking, " : "normal, ") + c.component.toStdString();
    if (c.component.isEmpty()) {
      expected[c.earlyBooking] = state();
      continue;
    }
    EXPECT_TRUE(killed) << name;
    EXPECT_EQ(state().toStdString(), expected[c.earlyBooking].toStdString()) << name << FLog.Text();
  }
  // The cases lost nothing the run without a loss booked.
  EXPECT_TRUE(expected[0].contains(u"4711|ANT02|4711_ANT02_"_s)) << expected[0].toStdString();
  EXPECT_TRUE(expected[0].contains(u"ANT01|06-01|06-10|4711_ANT01_"_s))
      << expected[0].toStdString();
  EXPECT_TRUE(expected[1].contains(u"4716|ANT01|deleted||08:00"_s)) << expected[1].toStdString();
  EXPECT_TRUE(expected[1].contains(u"ANT01|06-01|09-30|4711_ANT01_"_s))
      << expected[1].toStdString();
}
