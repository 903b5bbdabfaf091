#include "common/ScopeExit.h"
#include "exporter/styles/TPriceListXMLStyle3.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/SchedulerFixture.h"
#include "tests/exporter/ScriptedPairStyle.h"
#include "tests/exporter/WorkerFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pugixml.hpp>

using namespace Qt::StringLiterals;

using ScriptedStyle3 = ScriptedPairStyle<TPriceListXMLStyle3>;

// Style 3 over the worker fixture's packages 12345 (hotels ABC1, "A B", "A/B") and 12346 (a
// flight package, hotel XYZ1).
class TPriceListXMLStyle3Test : public WorkerFixture<TPriceListXMLStyle3Test>
{
protected:
  void SetUp() override
  {
    WorkerFixture::SetUp();
    Db().Exec(u"truncate WorkerCall"_s);
  }
  // Hotel "A/B" is booked already: two hotels of package 12345 and one of 12346 are searched.
  void ThreePairs() const
  {
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
        "ExpDate, FileName) values (12345, 'A/B', 'HP1', 'DE', 'OP1', 3, '2019-03-01', 'f')"_s);
  }
  QString Booked() const
  {
    return Db().Scalar(
        u"select string_agg(CatPackID || ' ' || Hotel, ',' order by CatPackID, Hotel) from "
        "CatXMLExp where StyleNo = 3 and FileName <> 'f'"_s);
  }
};

TEST_F(TPriceListXMLStyle3Test, EveryPackageTypeFlightsOncePerPackageAndTheWritersParameters)
{
  struct Case
  {
    const char* name;
    bool listed;
    qint16 b2b;
    QString markets;
    QString booked;
  };
  const std::vector<Case> cases = {
      {"listed client", true, 0, {}, u"12345 A B,12345 ABC1,12346 XYZ1"_s},
      {"not listed", false, 0, {}, u"12345 A B,12345 ABC1,12346 XYZ1"_s},
      {"B2B", true, 1, {}, u"12345 A B,12345 ABC1"_s},
      {"market RU", true, 0, u"RU,"_s, u"12346 XYZ1"_s},
  };
  for (const Case& c : cases) {
    Clean();
    Db().Exec(u"truncate WorkerCall"_s);
    ThreePairs();
    Queue({{Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}});
    RunSettings settings = Snapshot(3);
    settings.HotelOnly = c.listed;
    settings.Fields.XMLB2B = c.b2b;
    settings.Fields.XMLMarket = c.markets;
    ScriptedStyle3 worker(settings);
    std::map<QString, int> statements;
    worker.Observer = [&statements](const db::StatementEvent& e) {
      if (e.Before && e.Index == 0)
        ++statements[e.Component];
    };
    worker.Execute();
    EXPECT_EQ(Booked(), c.booked) << c.name << FLog.Text();
    const int packages = c.booked.count(u"12345"_s) > 0 ? 1 : 0;
    const int flights = packages + (c.booked.contains(u"12346"_s) ? 1 : 0);
    EXPECT_EQ(statements[u"TmpFlightQry"_s], flights) << c.name;
    EXPECT_EQ(statements[u"InsTmpFlight"_s], flights) << c.name;
  }
  // The last run's window is NULL and typed; WithEB is the run's IncPEB.
  EXPECT_EQ(Db().Scalar(u"select concat_ws('|', CatPackID, Hotel, MinCheckIn, MaxCheckIn, "
                        "WithEB) from WorkerCall"_s),
            u"12346|XYZ1|timestamp without time zone|timestamp without time zone|1"_s);
  EXPECT_EQ(FLog.Count(u"error"_s), 0) << FLog.Text();
}

TEST_F(TPriceListXMLStyle3Test, NamesCarryTheStyleAndTheEarlyBookingMark)
{
  struct Case
  {
    qint16 zip;
    int hasEB;
    QString booking;
  };
  const std::vector<Case> cases = {
      {0, 0, u"12345_S3_ABC1_20190304_101500.XML|http://h/x/12345_S3_ABC1_20190304_101500.XML|0"_s},
      {1, 1,
       u"12345_S3_ABC1_EB_20190304_101500.Zip|http://h/x/12345_S3_ABC1_EB_20190304_101500.Zip|1"_s},
  };
  for (const Case& c : cases) {
    Clean();
    // Only (12345, ABC1) is searched.
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
        "ExpDate, FileName) values (12345, 'A B', 'HP1', 'DE', 'OP1', 3, '2019-03-01', 'f'), "
        "(12345, 'A/B', 'HP1', 'DE', 'OP1', 3, '2019-03-01', 'f'), "
        "(12346, 'XYZ1', 'HP2', 'RU', 'OP1', 3, '2019-03-01', 'f')"_s);
    Queue({{Document(5000), c.hasEB}});
    RunSettings settings = Snapshot(3);
    settings.Fields.XMLZip = c.zip;
    ScriptedStyle3 worker(settings);
    worker.Execute();
    EXPECT_EQ(Bookings(3).filter(u"_S3_"_s), QStringList{c.booking}) << FLog.Text();
    EXPECT_EQ(Files(), QStringList{c.booking.section(u'|', 0, 0)});
  }
}

TEST_F(TPriceListXMLStyle3Test, EarlyBookingShortfallMailsOneNoticeAndTheNormalRunNone)
{
  SmtpSink sink;
  struct Case
  {
    const char* name;
    bool earlyBooking;
    QString errMail;
    int mails;
  };
  const std::vector<Case> cases = {
      {"early booking, 3 and 2", true, u"ops@t.test"_s, 1},
      {"early booking, no address", true, QString(), 0},
      {"normal run", false, u"ops@t.test"_s, 0},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    Clean();
    ThreePairs();
    Queue({{Document(5000), 1}, {Document(5000), 1}});  // the third pair gets none
    RunSettings settings = Snapshot(3, c.earlyBooking);
    settings.Fields.XMLErrMail = c.errMail;
    settings.Mail.SMTPServer = u"127.0.0.1"_s;
    settings.Mail.SMTPPort = sink.Port();
    // The early-booking run takes its pairs from the normal search here.
    ScriptedStyle3 worker(settings, u"SearchHotelQry"_s);
    worker.Execute();
    EXPECT_EQ(worker.RowsFound(), 3) << c.name;
    EXPECT_EQ(worker.RowsCreated(), 2) << c.name;
    const auto messages = sink.Records(u"message"_s, seen);
    ASSERT_EQ(int(messages.size()), c.mails) << c.name;
    seen += messages.size() + sink.Records(u"auth"_s, seen).size();
    if (c.mails == 1) {
      EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
                u"An Error Occured While XML Files with PEB are Created. (Style3)"_s);
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"Style = Style3 ----- Total Price List Number of XML to be Created : 3 ----- Total "
          "Price List number of XML that is Created : 2 "_s))
          << messages[0][u"body"_s].toString().toStdString();
    }
  }
}

TEST_F(TPriceListXMLStyle3Test, RefusedConnectionLogsOneLineNamingTheClass)
{
  struct Case
  {
    QString className;
    std::function<std::unique_ptr<TExportWorker>(RunSettings)> make;
  };
  const std::vector<Case> cases = {
      {u"TPriceListXMLStyle3"_s,
       [](RunSettings s) { return std::make_unique<TPriceListXMLStyle3>(std::move(s)); }},
      {u"TPriceListXMLStyleEB3"_s,
       [](RunSettings s) { return std::make_unique<TPriceListXMLStyleEB3>(std::move(s)); }},
  };
  for (const Case& c : cases) {
    RunSettings settings = Snapshot(3, c.className.contains(u"EB"_s));
    settings.MainConnection.DataBaseName = u"no_such_database_x"_s;
    c.make(settings)->Execute();
    EXPECT_EQ(FLog.Count(u"Connection error for "_s + c.className + u'.'), 1)
        << c.className.toStdString() << FLog.Text();
  }
  EXPECT_EQ(FLog.Count(u"Connection error for"_s), 2) << FLog.Text();
}

TEST_F(TPriceListXMLStyle3Test, RealTemplatesWriteStyle3FilesOverEveryPackageType)
{
  Db().Exec(u"update CatPriceP set SalePrice = 200.00 where CatPackID in (12345, 12346)"_s);
  RunSettings settings = Snapshot(3);
  settings.HotelOnly = true;  // the flight package 12346 all the same
  TPriceListXMLStyle3 worker(settings);
  std::map<QString, int> statements;
  worker.Observer = [&statements](const db::StatementEvent& e) {
    if (e.Before && e.Index == 0)
      ++statements[e.Component];
  };
  worker.Execute();
  const QStringList files = Files();
  ASSERT_EQ(files.size(), 4) << files.join(u' ').toStdString() << FLog.Text();
  for (const QString& file : files) {
    EXPECT_TRUE(file.contains(u"_S3_"_s) && file.endsWith(u".XML"_s)) << file.toStdString();
    const QByteArray text = FOut.Read(file);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(text.constData(), size_t(text.size()))) << file.toStdString();
    EXPECT_STREQ(document.document_element().name(), "PriceLists") << file.toStdString();
  }
  EXPECT_EQ(Booked(), u"12345 A B,12345 A/B,12345 ABC1,12346 XYZ1"_s);
  EXPECT_EQ(statements[u"TmpFlightQry"_s], 2);
  EXPECT_EQ(statements[u"Style3Qry"_s], 4);
}

TEST_F(TPriceListXMLStyle3Test, BackOfficeWithoutItsPriceViewFailsEveryRowWithTheServersMessage)
{
  // Style 3's runs on the real template; the early-booking run takes its pairs from the normal
  // search.
  class RealStyle3 : public TPriceListXMLWorker
  {
  public:
    explicit RealStyle3(RunSettings settings)
        : TPriceListXMLWorker(settings, Searching(settings.EarlyBooking))
    {
    }

  private:
    static TPriceListStyle Searching(bool earlyBooking)
    {
      TPriceListStyle style = TPriceListXMLStyle3::Style(earlyBooking);
      style.SearchComponent = u"SearchHotelQry"_s;
      return style;
    }
    void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override
    {
      TPriceListXMLStyle3::SetPairParams(statement, Settings(), CatPackID, Hotel);
    }
  };
  Db().Exec(u"alter view PriceListExtV rename to PriceListExtV_gone"_s);
  const ScopeExit restore(
      [this] { Db().Exec(u"alter view PriceListExtV_gone rename to PriceListExtV"_s); });
  SmtpSink sink;
  size_t seen = 0;
  for (const bool earlyBooking : {false, true}) {
    Clean();
    ThreePairs();
    RunSettings settings = Snapshot(3, earlyBooking);
    settings.Fields.XMLErrMail = u"ops@t.test"_s;
    settings.Mail.SMTPServer = u"127.0.0.1"_s;
    settings.Mail.SMTPPort = sink.Port();
    const int before = int(FLog.Entries().size());
    RealStyle3 worker(settings);
    worker.Execute();
    EXPECT_TRUE(Files().isEmpty()) << earlyBooking;
    EXPECT_EQ(Booked(), QString()) << earlyBooking;
    // The rows stay silent; the run's end names the server's reason once.
    const auto entries = FLog.Entries();
    ASSERT_EQ(int(entries.size()) - before, 1) << FLog.Text();
    EXPECT_TRUE(entries.back().Message.contains(u"3 of 3 packages not exported"_s))
        << entries.back().Message.toStdString();
    EXPECT_TRUE(entries.back().Message.contains(u"pricelistextv"_s, Qt::CaseInsensitive))
        << entries.back().Message.toStdString();
    const auto messages = sink.Records(u"message"_s, seen);
    seen += messages.size() + sink.Records(u"auth"_s, seen).size();
    ASSERT_EQ(messages.size(), earlyBooking ? 1u : 0u);
    if (earlyBooking) {
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"to be Created : 3 ----- Total Price List number of XML that is Created : 0 "_s))
          << messages[0][u"body"_s].toString().toStdString();
    }
  }
}

// Style 3's early-booking launcher over the scheduler with test workers.
class Style3LaunchTest : public SchedulerFixture<Style3LaunchTest>
{
protected:
  // Runs sql on the job-table file as another program would; the first column of the first row,
  // "NULL" for NULL.
  QString JobTable(const char* sql) const
  {
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open(QFile::encodeName(FHome.File(u"XMLExport.qmf"_s)).constData(), &db) ==
        SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        result =
            sqlite3_column_type(stmt, 0) == SQLITE_NULL
                ? u"NULL"_s
                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
  }
  // Starts the form at h:m on day, steps the clock four minutes and returns the classes started.
  std::vector<QString> RunFourMinutesFrom(const QDate& day, int h, int m)
  {
    FClock.SetWall(QDateTime(day, QTime(h, m)));
    Start();
    Advance(4 * 60000);
    EXPECT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(3); }));
    std::vector<QString> started = StartedClasses();
    std::lock_guard<std::mutex> guard(FWorkers.Lock);
    FWorkers.Started.clear();
    return started;
  }
};

TEST_F(Style3LaunchTest, EarlyBookingTimeOfTheJobTableFileStartsOnceAndAGridPostClearsIt)
{
  const QDate today(2030, 1, 15);
  Db().Exec(u"update HbQMXMLExpParams set IncPEB = true where StyleNo = 3"_s);
  Start();
  SetRow(3, {{fiActive, 1}, {fiTimePeriod, 0}, {fiFilePath, FOut.Path()}});
  FForm.reset();
  // The grid cannot set the time: the file holds it, as an older job table would.
  JobTable("update TblXMLExport set PEBExportTime = '06:30:00' where Style = 3");

  EXPECT_EQ(RunFourMinutesFrom(today, 6, 29), std::vector<QString>{u"TPriceListXMLStyleEB3"_s});
  SetRow(3, {{fiTimePeriod, 0}});  // row 3 posted from the grid
  EXPECT_EQ(JobTable("select PEBExportTime from TblXMLExport where Style = 3"), u"NULL"_s);
  FForm.reset();
  EXPECT_TRUE(RunFourMinutesFrom(today.addDays(1), 6, 29).empty());
}
