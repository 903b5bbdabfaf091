#include "common/ScopeExit.h"
#include "exporter/SearchMacros.h"
#include "exporter/styles/TPriceListXMLStyle5.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/PeriodWorkerFixture.h"
#include "tests/exporter/SchedulerFixture.h"
#include "tests/exporter/WorkerFixture.h"
#include "tests/support/ProcessZone.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Rows 1..n of package 4711, one per hotel, so that a dealt list shows which rows it got.
TPoolTable NumberedRows(int n)
{
  TPoolTable rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back({1, QDate(2024, 6, 1), QDate(2024, 6, 20), 4711, u"H%1"_s.arg(i)});
  return rows;
}

std::vector<std::vector<int>> RowNumbers(const std::vector<TPoolTable>& lists)
{
  std::vector<std::vector<int>> numbers;
  for (const TPoolTable& list : lists) {
    numbers.emplace_back();
    for (const TPoolRecord& row : list)
      numbers.back().push_back(row.Hotel.mid(1).toInt());
  }
  return numbers;
}

}  // namespace

TEST(TPriceListXMLStyle5DealTest, OneListForAPoolOfOneElseRowKToListKModN)
{
  struct Case
  {
    int threadCount;
    int rows;
    std::vector<std::vector<int>> lists;
  };
  const std::vector<Case> cases = {
      {1, 5, {{1, 2, 3, 4, 5}}},  {0, 5, {{1, 2, 3, 4, 5}}},
      {-2, 5, {{1, 2, 3, 4, 5}}}, {3, 7, {{1, 4, 7}, {2, 5}, {3, 6}}},
      {4, 2, {{1}, {2}, {}, {}}},  // every worker gets its list, an empty one too
      {2, 0, {{}, {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowNumbers(TPriceListXMLStyle5::Deal(NumberedRows(c.rows), c.threadCount)), c.lists)
        << "ThreadCount " << c.threadCount << ", " << c.rows << " rows";
}

// The period searches' macros: the pool also takes the PoolHotelOnly clients; HbSearchPub only
// in style 6's normal run with its HbS flag set.
TEST(PeriodSearchMacrosTest, OnlyHotelAndHbSearchPubFollowTheRun)
{
  struct Case
  {
    const char* name;
    SearchVariant variant;
    int style;
    bool earlyBooking;
    bool hotelOnly, poolHotelOnly;
    bool onlyHotel, hbSearchPub;
  };
  const std::vector<Case> cases = {
      {"pool, PoolHotelOnly client", SearchVariant::PeriodPool, 5, false, false, true, true, false},
      {"pool, HotelOnly client", SearchVariant::PeriodPool, 5, false, true, false, true, false},
      {"style 5 daily, PoolHotelOnly client", SearchVariant::Period, 5, true, false, true, false,
       false},
      {"style 6, HotelOnly client", SearchVariant::Period, 6, false, true, false, true, true},
      {"style 6 daily", SearchVariant::Period, 6, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    RunSettings s;
    s.Style = c.style;
    s.EarlyBooking = c.earlyBooking;
    s.HotelOnly = c.hotelOnly;
    s.PoolHotelOnly = c.poolHotelOnly;
    s.XMLHbS = 1;
    s.Fields.XMLB2C = 1;
    std::map<QString, QString> macros;
    for (const auto& [name, text] : SearchMacros(s, c.variant))
      macros[name] = text;
    EXPECT_EQ(macros[u"OnlyHotel"_s],
              c.onlyHotel ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString())
        << c.name;
    EXPECT_EQ(macros[u"HbSearchPub"_s], c.hbSearchPub ? u"HbSearchPub=1 and "_s : QString())
        << c.name;
    EXPECT_EQ(macros[u"B2C"_s], u"B2CPub=1 and pg_temp.HbNow() >= B2CPubDate and "_s) << c.name;
  }
}

// The pool's numbering and gate on the scheduler, with test workers and a planner giving
// FPoolLists lists.
class Style5PoolTest : public SchedulerFixture<Style5PoolTest>
{
protected:
  std::vector<int> StartedNumbers()
  {
    std::lock_guard<std::mutex> guard(FWorkers.Lock);
    std::vector<int> numbers;
    for (const RunSettings& s : FWorkers.Started)
      numbers.push_back(s.WorkerNumber);
    return numbers;
  }
  int Lines(const QString& what, int number, int count) const
  {
    return FLog.Count(
        u"Thread %1 is %2 at 15.01.2030 06:01. Current running threads count : %3"_s.arg(number)
            .arg(what)
            .arg(count));
  }
};

struct PoolNumbering
{
  const char* name;
  int style;
  QVariant threadCount;  // null: empty
  int lists;
  std::vector<int> numbers;
};

void PrintTo(const PoolNumbering& c, std::ostream* os)
{
  *os << c.name;
}

class Style5PoolNumberingTest : public Style5PoolTest,
                                public ::testing::WithParamInterface<PoolNumbering>
{
};

TEST_P(Style5PoolNumberingTest, APoolOfOneIsWorkerZeroElseTheWorkersCountFromOne)
{
  const PoolNumbering& c = GetParam();
  Start();
  SetRow(c.style, {{fiActive, 1},
                   {fiTimePeriod, 1},
                   {fiThreadCount, c.threadCount},
                   {fiFilePath, FOut.Path()}});
  FPoolLists = c.lists;
  FWorkers.Next = TestWorker::block;
  Advance(60000);
  ASSERT_EQ(StartedNumbers(), c.numbers);
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ThrCount() == 0; }));
  for (size_t i = 0; i < c.numbers.size(); ++i)
    EXPECT_EQ(Lines(u"start"_s, c.numbers[i], int(i) + 1), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u" is terminate at 15.01.2030 06:01. Current running threads count : 0"_s),
            1)
      << FLog.Text();
  if (c.numbers == std::vector<int>{0}) {
    EXPECT_EQ(Lines(u"terminate"_s, 0, 0), 1) << FLog.Text();
  }
  EXPECT_TRUE(FForm->Timer(c.style, TRunVariant::rvNormal).Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Pools, Style5PoolNumberingTest,
    ::testing::Values(PoolNumbering{"Style5OfOne", 5, 1, 1, {0}},
                      PoolNumbering{"Style5WithEmptyThreadCount", 5, QVariant(), 1, {0}},
                      PoolNumbering{"Style5OfThree", 5, 3, 3, {1, 2, 3}},
                      PoolNumbering{"Style10OfOne", 10, 1, 1, {1}}),
    [](const ::testing::TestParamInfo<PoolNumbering>& param) { return param.param.name; });

TEST_F(Style5PoolTest, APoolOfStyle10StillRunningHoldsTheLaunchBack)
{
  Start();
  SetRow(10, {{fiActive, 1}, {fiThreadCount, 1}, {fiFilePath, FOut.Path()}});
  SetRow(5, {{fiActive, 1}, {fiTimePeriod, 2}, {fiThreadCount, 1}, {fiFilePath, FOut.Path()}});
  FWorkers.Next = TestWorker::block;
  Advance(60000);  // style 10's tick: its pool starts and blocks
  ASSERT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle10"_s});
  const QDateTime lastRun = Row(5).LastRun();
  Advance(60000);  // style 5's tick finds it running
  EXPECT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle10"_s});
  EXPECT_EQ(Row(5).LastRun(), lastRun) << "the launch went no further than its gate";
  SetRow(10, {{fiActive, 0}});
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ThrCount() == 0; }));
  // The pool's end opens the gate: the next tick launches style 5.
  Advance(2 * 60000);
  EXPECT_EQ(StartedClasses().back(), u"TPriceListXMLStyle5"_s);
}

class TPriceListXMLStyle5Test : public WorkerFixture<TPriceListXMLStyle5Test>
{
protected:
  // Style 5's run settings with row on the pool worker's list.
  RunSettings Style5(bool earlyBooking,
                     const TPoolRecord& row = {1, QDate(2024, 6, 1), QDate(2024, 6, 20), 12345,
                                               u"ABC1"_s}) const
  {
    RunSettings s = Snapshot(5, earlyBooking);
    s.ReadOnlyConnection = Db().Settings();
    s.WorkList = TPoolTable{row};
    return s;
  }
};

// The second pair must reach a writable server; a read-only one or none at all stops the run
// before anything is exported, with the class's connection error.
TEST_F(TPriceListXMLStyle5Test, ASecondConnectionThatIsReadOnlyOrRefusedExportsNothing)
{
  const QString readOnly = Db().Name() + u"_ro"_s;
  TestDatabase::AdminExec(u"drop database if exists "_s + readOnly);
  TestDatabase::AdminExec(u"create database "_s + readOnly);
  TestDatabase::AdminExec(u"alter database "_s + readOnly +
                          u" set default_transaction_read_only = on"_s);
  const ScopeExit drop([&] { TestDatabase::AdminExec(u"drop database if exists "_s + readOnly); });
  struct Case
  {
    bool earlyBooking;
    QString database;
    QString error;
    QString warning;  // empty: the server's own reason
  };
  const QString kReadOnly =
      u"second database connection is read-only; style 5 needs a writable server"_s;
  const std::vector<Case> cases = {
      {false, readOnly, u"Program halting...Connection error for TPriceListXMLStyle5."_s,
       kReadOnly},
      {true, readOnly, u"Connection error for TPriceListXMLStyleEB5."_s, kReadOnly},
      {false, Db().Name() + u"_none"_s,
       u"Program halting...Connection error for TPriceListXMLStyle5."_s, Db().Name() + u"_none"_s},
  };
  for (const Case& c : cases) {
    Clean();
    const int before = FLog.Count(c.error);
    RunSettings s = Style5(c.earlyBooking);
    s.ReadOnlyConnection.DataBaseName = c.database;
    if (c.earlyBooking)
      TPriceListXMLStyleEB5(s).Execute();
    else
      TPriceListXMLStyle5(s).Execute();
    EXPECT_EQ(FLog.Count(c.error), before + 1) << c.error.toStdString() << FLog.Text();
    EXPECT_GE(FLog.Count(c.warning), 1) << FLog.Text();
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"0"_s);
  }
  EXPECT_EQ(FLog.Count(u"Program halting...Connection error for TPriceListXMLStyleEB5."_s), 0);
}

// The workers on the period fixture: package 4711, hotels ANT01 and ANT02, today 2024-05-15.
class Style5WorkerTest : public PeriodWorkerFixture<Style5WorkerTest>
{
protected:
  RunSettings Pool(const TPoolTable& rows, int zip = 0)
  {
    RunSettings s = Snapshot(5);
    s.Fields.XMLZip = static_cast<qint16>(zip);
    s.Fields.XMLPEB = 0;
    s.WorkList = rows;
    return s;
  }
  QString Scalar(const QString& sql) const { return Db().Scalar(sql); }
};

const TPoolRecord kPeriod{1, QDate(2024, 6, 1), QDate(2024, 6, 20), 4711, u"ANT01"_s};
const TPoolRecord kWhole{0, QDate(2024, 6, 1), QDate(2024, 9, 30), 4711, u"ANT01"_s};

// A period's file carries the period in its name and is booked on the period's row under the
// master, which keeps its own file and time; a whole pair is booked on the master alone.
TEST_F(Style5WorkerTest, EachRowIsPublishedUnderItsPeriodAndBookedByItsType)
{
  struct Case
  {
    const char* name;
    TPoolRecord row;
    int zip;
  };
  const std::vector<Case> cases = {
      {"period", kPeriod, 0},
      {"period, zipped", kPeriod, 1},
      {"whole pair", kWhole, 0},
  };
  for (const Case& c : cases) {
    Clean();
    Master(u"ANT01"_s, 5);
    TPriceListXMLStyle5 worker(Pool({c.row}, c.zip));
    worker.Execute();
    const QString name = u"4711_S5_ANT01_%1_20240515_101530"_s.arg(
        TPriceListXMLStyle5::PeriodName(c.row).chopped(1));
    const QString file = name + (c.zip == 1 ? u".Zip"_s : u".XML"_s);
    EXPECT_EQ(Files(), QStringList{file}) << c.name << FLog.Text();
    const QString master = Scalar(
        u"select FileName || '|' || coalesce(to_char(ExpDate, 'YYYY-MM-DD HH24:MI:SS'), '')"
        " from CatXMLExp where StyleNo = 5"_s);
    const QString period = Scalar(
        u"select string_agg(FileName || '|' || URL || '|' || WithEB || '|' || "
        "to_char(ExpDate, 'YYYY-MM-DD HH24:MI:SS') || '|' || to_char(CheckIn1, 'YYYY-MM-DD') || "
        "'|' || to_char(CheckIn2, 'YYYY-MM-DD'), ' ') from CatXMLExpDet"_s);
    if (c.row.Type == 1) {
      EXPECT_EQ(master, u"/out/master.XML|2024-05-01 08:00:00"_s) << c.name;
      EXPECT_EQ(period, FOut.File(file) + u"|http://h/x/"_s + file +
                            u"|0|2024-05-15 10:15:30|2024-06-01|2024-06-20"_s)
          << c.name;
    } else {
      EXPECT_EQ(master, FOut.File(file) + u"|2024-05-15 10:15:30"_s) << c.name;
      EXPECT_EQ(period, QString()) << c.name;
    }
    EXPECT_EQ(Restarts(), 0) << c.name;
  }
}

// Failed flights skip the row (it would carry another package's flights); a failed booking is
// logged by its kind. Each asks for the restart, and the next row still runs.
TEST_F(Style5WorkerTest, AFailingStepIsLoggedAsksForTheRestartAndTheNextRowRuns)
{
  const TPoolRecord other{1, QDate(2024, 6, 1), QDate(2024, 6, 30), 4711, u"ANT02"_s};
  struct Case
  {
    const char* name;
    QString fault;  // makes the step fail
    QString undo;
    TPoolRecord row;
    QString entry;
    int files;  // of the two rows
  };
  const QString trigger =
      u"create function pg_temp_refuse() returns trigger language plpgsql as "
      "$$ begin raise exception 'booking refused'; end $$; "
      "create trigger refuse before insert or update on %1 for each row "
      "when (new.Hotel = 'ANT01') execute function pg_temp_refuse()"_s;
  const QString untrigger = u"drop trigger refuse on %1; drop function pg_temp_refuse()"_s;
  const std::vector<Case> cases = {
      {"flights", u"alter table HolPackSer rename to HolPackSerGone"_s,
       u"alter table HolPackSerGone rename to HolPackSer"_s, kPeriod, u"Error (Flights): "_s, 0},
      {"whole pair's booking", trigger.arg(u"CatXMLExp"_s), untrigger.arg(u"CatXMLExp"_s), kWhole,
       u"Error (UpCatXml1): "_s, 2},
      {"period's booking", trigger.arg(u"CatXMLExpDet"_s), untrigger.arg(u"CatXMLExpDet"_s),
       kPeriod, u"Error (UpCatXml2): "_s, 2},
  };
  for (const Case& c : cases) {
    Clean();
    Master(u"ANT01"_s, 5);
    Master(u"ANT02"_s, 5);
    const int before = FLog.Count(c.entry);
    const int logged = FLog.Count(u".Program will restart"_s);
    Db().Exec(c.fault);
    const ScopeExit undo([&] { Db().Exec(c.undo); });
    TPriceListXMLStyle5 worker(Pool({c.row, other}));
    worker.Execute();
    // Failed flights fail for every package: both rows skipped, each logged.
    const int failures = c.files == 0 ? 2 : 1;
    EXPECT_EQ(FLog.Count(c.entry), before + failures) << c.name << FLog.Text();
    EXPECT_EQ(FLog.Count(u".Program will restart"_s), logged + failures) << c.name;
    EXPECT_EQ(Restarts(), failures) << c.name;
    EXPECT_EQ(Files().size(), c.files) << c.name << Files().join(u' ').toStdString();
    // The second row is booked whenever its file was written.
    if (c.files > 0) {
      EXPECT_EQ(Scalar(u"select count(*) from CatXMLExpDet where Hotel = 'ANT02'"_s), u"1"_s)
          << c.name;
    }
  }
}

// A session lost at any step, on either connection, is recovered by that step: each period
// still gets one file and one booked row, and nothing asks for a restart.
TEST_F(Style5WorkerTest, ALostSessionAtEachStepStillGivesOneFileAndOneRowPerPeriod)
{
  const TPoolRecord other{1, QDate(2024, 6, 1), QDate(2024, 6, 30), 4711, u"ANT02"_s};
  for (const QString& component : {u"TmpFlightQry"_s, u"InsTmpFlight"_s, u"TourIndexQry"_s,
                                   u"UpdCatXMLExpEx"_s, u"UpdCatXMLExpDet"_s}) {
    Clean();
    Master(u"ANT01"_s, 5);
    Master(u"ANT02"_s, 5);
    TPriceListXMLStyle5 worker(Pool({kPeriod, other}));
    bool killed = false;
    worker.Observer = [&](const db::StatementEvent& e) {
      if (killed || !e.Before || e.Index != 0 || e.Component != component)
        return;
      killed = true;
      Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(e.BackendPid));
    };
    worker.Execute();
    const std::string name = component.toStdString();
    EXPECT_TRUE(killed) << name;
    EXPECT_EQ(Files().size(), 2) << name << Files().join(u' ').toStdString() << FLog.Text();
    EXPECT_EQ(Scalar(u"select count(*) || '|' || count(distinct Hotel) from CatXMLExpDet "
                     "where ExpDate is not null"_s),
              u"2|2"_s)
        << name;
    EXPECT_EQ(Restarts(), 0) << name;
  }
}

// A period that starts on a day whose local midnight does not exist is read from the search and
// booked on its own row.
TEST_F(Style5WorkerTest, APeriodStartingOnASkippedMidnightIsBookedOnItsRow)
{
  ProcessZone zone("America/Santiago");
  Master(u"ANT01"_s, 5);
  WaitingPeriod(u"ANT01"_s, 5, u"2024-09-08"_s, u"2024-09-14"_s);
  RunSettings s = Pool({});
  db::Connection connection;
  connection.SetSettings(Db().Settings());
  ASSERT_TRUE(connection.Open());
  TPoolTable rows;
  ASSERT_NO_THROW(rows = TPriceListXMLStyle5::SearchPool(connection, s));
  std::erase_if(rows, [](const TPoolRecord& row) { return row.Type != 1; });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].MinCheckIn, QDate(2024, 9, 8));
  s.WorkList = rows;
  TPriceListXMLStyle5(s).Execute();
  EXPECT_EQ(Scalar(u"select count(*) || '|' || count(ExpDate) || '|' || "
                   "min(to_char(CheckIn1, 'YYYY-MM-DD HH24:MI')) from CatXMLExpDet"_s),
            u"1|1|2024-09-08 00:00"_s)
      << FLog.Text();
  EXPECT_EQ(Files().size(), 1) << FLog.Text();
}

// The early-booking run exports the pair whose hotel offer changed since its whole export, as
// its period, and books it with WithEB 1; a row without a file counts in the shortfall notice.
TEST_F(Style5WorkerTest, TheEarlyBookingRunExportsAChangedPairAsItsPeriod)
{
  SmtpSink sink;
  struct Case
  {
    const char* name;
    bool folder;
    int mails;
  };
  const std::vector<Case> cases = {{"written", true, 0}, {"no folder", false, 1}};
  for (const Case& c : cases) {
    Clean();
    Master(u"ANT01"_s, 5);
    TPriceListXMLStyle5(Pool({kWhole})).Execute();  // stores the pair's signatures
    Db().Exec(u"update HotelFeed set SupPer = 15 where RecID = 17"_s);
    const ScopeExit undo(
        [&] { Db().Exec(u"update HotelFeed set SupPer = 10 where RecID = 17"_s); });
    RunSettings s = Snapshot(5, true);
    s.Fields.XMLErrMail = u"ops@t.test"_s;
    s.Mail.SMTPServer = u"127.0.0.1"_s;
    s.Mail.SMTPPort = sink.Port();
    if (!c.folder)
      s.Fields.XMLFilePath = FOut.File(u"gone"_s);
    const size_t seen = sink.Records(u"message"_s).size();
    TPriceListXMLStyleEB5 worker(s);
    worker.Execute();
    EXPECT_EQ(worker.RowsFound(), 1) << c.name << FLog.Text();
    const auto messages = sink.Records(u"message"_s, seen);
    ASSERT_EQ(int(messages.size()), c.mails) << c.name;
    if (c.mails == 1) {
      EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
                u"An Error Occured While XML Files with PEB are Created. (TourIndex Ex)"_s);
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"Style = TourIndex Ex----- Total Price List Number of XML to be Created : 1 ----- "
          "Total Price List number of XML that is Created : 0 "_s))
          << messages[0][u"body"_s].toString().toStdString();
      continue;
    }
    ASSERT_EQ(Files().size(), 2) << Files().join(u' ').toStdString();
    EXPECT_EQ(Scalar(u"select string_agg(to_char(CheckIn1, 'MM-DD') || '|' || "
                     "to_char(CheckIn2, 'MM-DD') || '|' || WithEB || '|' || "
                     "(FileName like '%_S5_ANT01_20240601_20240930_%'), ' ') from CatXMLExpDet"_s),
              u"06-01|09-30|1|true"_s)
        << FLog.Text();
  }
}

// Ten changed pairs, two of which give no document (their room is none of the hotel's): one
// notice for the run, counts 10 and 8.
TEST_F(Style5WorkerTest, AnEarlyBookingRunOfTenRowsAndEightFilesMailsOnce)
{
  SmtpSink sink;
  TPoolTable whole;
  for (int package = 4711; package <= 4720; ++package) {
    if (package != 4711)
      CopyPackage(package);
    whole.push_back({0, QDate(2024, 6, 1), QDate(2024, 9, 30), package, u"ANT01"_s});
  }
  TPriceListXMLStyle5(Pool(whole)).Execute();  // stores the pairs' signatures
  ASSERT_EQ(Files().size(), 10) << FLog.Text();
  for (const QString& file : Files())
    QFile::remove(FOut.File(file));
  Db().Exec(
      u"update HotelFeed set SupPer = 15 where RecID = 17; "
      "update CatPriceA set Room = 'SGL' where CatPackID in (4715, 4719)"_s);
  const ScopeExit undo([&] { Db().Exec(u"update HotelFeed set SupPer = 10 where RecID = 17"_s); });
  RunSettings s = Snapshot(5, true);
  s.Fields.XMLErrMail = u"ops@t.test"_s;
  s.Mail.SMTPServer = u"127.0.0.1"_s;
  s.Mail.SMTPPort = sink.Port();
  TPriceListXMLStyleEB5 worker(s);
  worker.Execute();
  EXPECT_EQ(worker.RowsFound(), 10) << FLog.Text();
  EXPECT_EQ(worker.RowsCreated(), 8);
  EXPECT_EQ(Files().size(), 8) << Files().join(u' ').toStdString();
  const auto messages = sink.Records(u"message"_s);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
            u"An Error Occured While XML Files with PEB are Created. (TourIndex Ex)"_s);
  EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
      u"Style = TourIndex Ex----- Total Price List Number of XML to be Created : 10 ----- "
      "Total Price List number of XML that is Created : 8 "_s))
      << messages[0][u"body"_s].toString().toStdString();
}

// The pool on the scheduler with its real workers and planner, over the period fixture.
class Style5ServiceTest : public SchedulerFixture<Style5ServiceTest>
{
public:
  static void PrepareDatabase(TestDatabase& db)
  {
    PeriodWorkerFixture<Style5ServiceTest>::PrepareDatabase(db);
  }

protected:
  void SetUp() override
  {
    SchedulerFixture::SetUp();
    UseEmbeddedSessionScripts();
    FRegistry = ProductionWorkerRegistry();
    FClock.SetWall(QDateTime(QDate(2024, 5, 15), QTime(10, 15, 30)));
  }
};

// A booking that always fails for one pair: its worker logs it once and asks for the restart,
// which in service mode ends the process at once with the status that starts it again; what
// was booked names whole files.
TEST_F(Style5ServiceTest, AFailingBookingRestartsTheServiceOnceAndAtOnce)
{
  Db().Exec(
      u"create function pg_temp_refuse() returns trigger language plpgsql as "
      "$$ begin raise exception 'booking refused'; end $$; "
      "create trigger refuse before insert or update on CatXMLExp for each row "
      "when (new.Hotel = 'ANT01' and new.StyleNo = 5) execute function pg_temp_refuse()"_s);
  // Every package of the fixture, unpublished, unfiltered.
  Db().Exec(
      u"update HbQMXMLExpParams set B2B = false, B2C = false, Market = '' "
      "where StyleNo = 5"_s);
  Start();
  SetRow(5, {{fiActive, 1},
             {fiTimePeriod, 1},
             {fiThreadCount, 3},
             {fiFilePath, FOut.Path()},
             {fiURL, u"http://h/x"_s}});
  Advance(60000);
  ASSERT_TRUE(WaitUntil([&] { return !FExits.empty(); })) << FLog.Text();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ThrCount() == 0; })) << FLog.Text();
  EXPECT_EQ(FExits, std::vector<int>{75});
  EXPECT_EQ(FLog.Count(u"Error (UpCatXml1): booking refused.Program will restart"_s), 1)
      << FLog.Text();
  EXPECT_EQ(FLog.Count(u".Program will restart"_s), 1) << FLog.Text();
  for (const QString& name :
       Db().Scalar(u"select string_agg(FileName, ' ') from CatXMLExp where StyleNo = 5"_s)
           .split(u' ', Qt::SkipEmptyParts)) {
    EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
    EXPECT_FALSE(QFileInfo(name).fileName().startsWith(u'.')) << name.toStdString();
  }
}

// ThreadCount 3 over seven waiting periods: three workers, each logged as it starts and ends,
// row k exported by worker k mod 3 in the search's order (worker 1: rows 1, 4 and 7).
TEST_F(Style5ServiceTest, APoolOfThreeDealsSevenRowsToItsWorkers)
{
  Db().Exec(
      u"update HbQMXMLExpParams set B2B = false, B2C = false, Market = '' where StyleNo = 5; "
      "insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values "
      "(4711, 2, 7, '2024-06-10', 7, 90.00); "
      "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
      "FileName) values (4711, 'ANT01', 'HP1', 'DE', 'OP1', 5, '2024-05-01 08:00', 'm1'), "
      "(4711, 'ANT02', 'HP1', 'DE', 'OP1', 5, '2024-05-01 08:00', 'm2'); "
      "insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2, "
      "FileName) select M.RecID, 4711, M.Hotel, 5, d, d, '' from CatXMLExp M join (values "
      "('ANT01', date '2024-06-01'), ('ANT01', '2024-06-20'), ('ANT01', '2024-09-08'), "
      "('ANT01', '2024-09-30'), ('ANT02', '2024-06-01'), ('ANT02', '2024-06-10'), "
      "('ANT02', '2024-06-30')) as P(Hotel, d) on P.Hotel = M.Hotel; "
      // Which session booked which period: one session per worker.
      "create table BookedBy (N serial, Pid integer, Hotel varchar(10), CheckIn date); "
      "create function pg_temp_booked() returns trigger language plpgsql as $$ begin "
      "insert into BookedBy (Pid, Hotel, CheckIn) values (pg_backend_pid(), new.Hotel, "
      "new.CheckIn1); return new; end $$; "
      "create trigger booked after update on CatXMLExpDet for each row "
      "when (new.ExpDate is not null) execute function pg_temp_booked()"_s);
  const ScopeExit undo([&] {
    Db().Exec(
        u"drop trigger booked on CatXMLExpDet; drop function pg_temp_booked(); "
        "drop table BookedBy; delete from CatPriceP where RecNo = 7"_s);
  });
  Start();
  SetRow(5, {{fiActive, 1},
             {fiTimePeriod, 1},
             {fiThreadCount, 3},
             {fiFilePath, FOut.Path()},
             {fiURL, u"http://h/x"_s}});
  Advance(60000);
  ASSERT_TRUE(WaitUntil([&] {
    return FLog.Count(u" is terminate at "_s) == 3 && FForm->ThrCount() == 0;
  })) << FLog.Text();
  EXPECT_TRUE(FExits.empty());
  EXPECT_EQ(QDir(FOut.Path()).entryList(QDir::Files).size(), 7);
  // Rows in the search's order: ANT01's four periods, then ANT02's three.
  EXPECT_EQ(Db().Scalar(u"select string_agg(rows, ' / ' order by rows) from (select "
                        "string_agg(Hotel || ' ' || to_char(CheckIn, 'MM-DD'), ', ' order by N) "
                        "as rows from BookedBy group by Pid) as W"_s),
            u"ANT01 06-01, ANT01 09-30, ANT02 06-30 / ANT01 06-20, ANT02 06-01 / "
            "ANT01 09-08, ANT02 06-10"_s);
  const QRegularExpression line(
      u"^Thread (\\d) is (start|terminate) at \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\. "
      "Current running threads count : (\\d)$"_s);
  std::vector<QString> starts, ends;
  for (const EventLogCapture::Entry& entry : FLog.Entries()) {
    const QRegularExpressionMatch m = line.match(entry.Message);
    if (m.hasMatch())
      (m.captured(2) == u"start"_s ? starts : ends).push_back(m.captured(1) + m.captured(3));
  }
  // Started one after the other (the count growing); the last to end leaves none running.
  EXPECT_EQ(starts, (std::vector<QString>{u"11"_s, u"22"_s, u"33"_s})) << FLog.Text();
  ASSERT_EQ(ends.size(), 3u) << FLog.Text();
  EXPECT_EQ(ends.back().back(), u'0');
}
