#include "common/ScopeExit.h"
#include "exporter/styles/TPriceListXMLStyle4.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/SchedulerFixture.h"
#include "tests/exporter/ScriptedPairStyle.h"
#include "tests/exporter/WorkerFixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <pugixml.hpp>

using namespace Qt::StringLiterals;

using ScriptedStyle4 = ScriptedPairStyle<TPriceListXMLStyle4>;

// Style 4 over packages A-F of the worker fixture (the other packages held back).
class TPriceListXMLStyle4Test : public WorkerFixture<TPriceListXMLStyle4Test>
{
protected:
  void SetUp() override
  {
    WorkerFixture::SetUp();
    Db().Exec(
        u"update CatalogPack set Ready = case when RecID in (12345, 12346) then 'N' else 'Y' end; "
        "truncate WorkerCall"_s);
  }
  // The packages booked by style 4, in order.
  QString BookedPackages() const
  {
    return Db().Scalar(
        u"select string_agg(CatPackID::text, ',' order by CatPackID) from CatXMLExp "
        "where StyleNo = 4"_s);
  }
  // Counts the statements of each command the worker runs; "failed" counts the failures (a
  // failing search ends the run without an entry).
  static void CountStatements(TExportWorker& worker, std::map<QString, int>& counts)
  {
    worker.Observer = [&counts](const db::StatementEvent& e) {
      if (e.Before && e.Index == 0)
        ++counts[e.Component];
      if (!e.Before && !e.Ok)
        ++counts[u"failed"_s];
    };
  }
};

TEST_F(TPriceListXMLStyle4Test, SearchFollowsTheClientSwitchAndTheRunsFlagsAndBuildsNoFlights)
{
  struct Case
  {
    const char* name;
    bool listed;
    qint16 b2b, b2c;
    QString markets;
    QString packages;
  };
  const std::vector<Case> cases = {
      {"not listed, flags off", false, 0, 0, {}, u"302,305,306,4711"_s},
      {"not listed, B2B", false, 1, 0, {}, u"302"_s},
      {"not listed, B2C", false, 0, 1, {}, u"305"_s},
      {"not listed, markets A,B,", false, 0, 0, u"A,B,"_s, u"302,306,4711"_s},
      {"not listed, hostile market code", false, 0, 0, u"A\\' or 1=1 --"_s, {}},
      {"listed, flags off", true, 0, 0, {}, u"4711"_s},
      {"listed, B2B and B2C", true, 1, 1, {}, u"4711"_s},
      {"listed, markets A,B,", true, 0, 0, u"A,B,"_s, u"4711"_s},
      {"listed, market A", true, 0, 0, u"A"_s, {}},
      {"listed, hostile market code", true, 0, 0, u"B' or ''='"_s, {}},
  };
  for (const Case& c : cases) {
    Clean();
    Queue({{Document(500), 0}, {Document(500), 0}, {Document(500), 0}, {Document(500), 0}});
    RunSettings settings = Snapshot(4);
    settings.HotelOnly = c.listed;
    settings.Fields.XMLB2B = c.b2b;
    settings.Fields.XMLB2C = c.b2c;
    settings.Fields.XMLMarket = c.markets;
    ScriptedStyle4 worker(settings);
    std::map<QString, int> statements;
    CountStatements(worker, statements);
    worker.Execute();
    EXPECT_EQ(BookedPackages(), c.packages) << c.name << FLog.Text();
    EXPECT_EQ(Files().size(), c.packages.isEmpty() ? 0 : c.packages.count(u',') + 1) << c.name;
    EXPECT_EQ(statements[u"TmpFlightQry"_s] + statements[u"InsTmpFlight"_s], 0) << c.name;
    // The early-booking search takes the same macros; the pairs just booked are unchanged.
    settings.EarlyBooking = true;
    ScriptedStyle4 early(settings);
    std::map<QString, int> earlyStatements;
    CountStatements(early, earlyStatements);
    early.Execute();
    EXPECT_EQ(earlyStatements[u"SearchHotelEBQry"_s], 1) << c.name;
    EXPECT_EQ(statements[u"failed"_s] + earlyStatements[u"failed"_s], 0) << c.name;
    EXPECT_EQ(early.RowsFound(), 0) << c.name;
  }
  EXPECT_EQ(FLog.Count(u"error"_s), 0) << FLog.Text();
}

TEST_F(TPriceListXMLStyle4Test, NamesZipAndParametersOfBothRuns)
{
  struct Case
  {
    bool earlyBooking;
    qint16 zip, peb;
    int hasEB;
    QString booking;  // FileName|URL|WithEB
    QString call;     // the price list's parameters
  };
  const QString window = u"timestamp without time zone"_s;
  const std::vector<Case> cases = {
      {true, 1, 1, 1,
       u"4711_S4_ANT01_EB_20140501_101530.Zip|http://h/x/4711_S4_ANT01_EB_20140501_101530.Zip|1"_s,
       u"4711|ANT01|%1|%1|1"_s.arg(window)},
      {false, 0, 0, 0,
       u"4711_S4_ANT01_20140501_101530.XML|http://h/x/4711_S4_ANT01_20140501_101530.XML|0"_s,
       u"4711|ANT01|%1|%1|0"_s.arg(window)},
      {false, 1, 1, 0,
       u"4711_S4_ANT01_20140501_101530.Zip|http://h/x/4711_S4_ANT01_20140501_101530.Zip|0"_s,
       u"4711|ANT01|%1|%1|1"_s.arg(window)},
  };
  FClock.SetWall(QDateTime(QDate(2014, 5, 1), QTime(10, 15, 30)));
  for (const Case& c : cases) {
    Clean();
    Db().Exec(u"truncate WorkerCall"_s);
    Queue({{Document(5000), c.hasEB}});
    RunSettings settings = Snapshot(4, c.earlyBooking);
    settings.HotelOnly = true;  // package D only
    settings.Fields.XMLZip = c.zip;
    settings.Fields.XMLPEB = c.peb;
    // The early-booking run takes its pairs from the normal search here.
    ScriptedStyle4 worker(settings, u"SearchHotelQry"_s);
    worker.Execute();
    const std::string name = c.booking.toStdString();
    ASSERT_EQ(Bookings(4), QStringList{c.booking}) << name << FLog.Text();
    EXPECT_EQ(Files(), QStringList{c.booking.section(u'|', 0, 0)}) << name;
    EXPECT_EQ(Db().Scalar(u"select string_agg(concat_ws('|', CatPackID, Hotel, MinCheckIn, "
                          "MaxCheckIn, WithEB), ' ') from WorkerCall"_s),
              c.call)
        << name;
    if (c.zip == 1) {
      int error = 0;
      zip_t* archive =
          zip_open(QFile::encodeName(FOut.File(Files()[0])).constData(), ZIP_RDONLY, &error);
      ASSERT_NE(archive, nullptr) << name;
      ASSERT_EQ(zip_get_num_entries(archive, 0), 1) << name;
      const QString entry = Files()[0].replace(u".Zip"_s, u".XML"_s);
      EXPECT_EQ(QString::fromUtf8(zip_get_name(archive, 0, 0)), entry) << name;
      zip_close(archive);
    }
  }
}

TEST_F(TPriceListXMLStyle4Test, EarlyBookingShortfallMailsOneNoticeAndTheNormalRunNone)
{
  // Six more hotels of package B: ten pairs for a client not listed.
  Db().Exec(
      u"insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) "
      "select 302, 1 + g, 'N' || g, 'DBL', '2A', 'HB', 2, 'EUR', 1 from generate_series(1, 6) g; "
      "insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) "
      "select 302, 1 + g, 1 + g, '2019-06-01', 7, 100.00 from generate_series(1, 6) g"_s);
  const ScopeExit remove([this] {
    Db().Exec(
        u"delete from CatPriceP where CatPackID = 302 and PriceAID > 1; "
        "delete from CatPriceA where CatPackID = 302 and RecNo > 1"_s);
  });
  SmtpSink sink;
  struct Case
  {
    const char* name;
    bool earlyBooking;
    QString errMail;
    int mails;
  };
  const std::vector<Case> cases = {
      {"early booking, 10 and 7", true, u"ops@t.test"_s, 1},
      {"early booking, no address", true, QString(), 0},
      {"normal run", false, u"ops@t.test"_s, 0},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    Clean();
    // The first seven pairs get a document; the last three find none in three attempts.
    Queue(std::vector<std::pair<QByteArray, int>>(7, {Document(5000), 1}));
    RunSettings settings = Snapshot(4, c.earlyBooking);
    settings.Fields.XMLErrMail = c.errMail;
    settings.Mail.SMTPServer = u"127.0.0.1"_s;
    settings.Mail.SMTPPort = sink.Port();
    ScriptedStyle4 worker(settings, u"SearchHotelQry"_s);
    worker.Execute();
    EXPECT_EQ(worker.RowsFound(), 10) << c.name;
    EXPECT_EQ(worker.RowsCreated(), 7) << c.name;
    const auto messages = sink.Records(u"message"_s, seen);
    ASSERT_EQ(int(messages.size()), c.mails) << c.name;
    seen += messages.size() + sink.Records(u"auth"_s, seen).size();
    if (c.mails == 1) {
      EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
                u"An Error Occured While XML Files with PEB are Created. (Only Hotel)"_s);
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"Style = Only Hotel ----- Total Price List Number of XML to be Created : 10 ----- "
          "Total Price List number of XML that is Created : 7 "_s))
          << messages[0][u"body"_s].toString().toStdString();
    }
  }
}

TEST_F(TPriceListXMLStyle4Test, KilledBackendStillGivesOneFileAndOneRowPerPair)
{
  struct Case
  {
    QString component;
    bool bookFirst;  // the booking landed, only its reply was lost
  };
  const std::vector<Case> cases = {
      {u"TourIndexOnlyHotelQry"_s, false}, {u"UpdCatXMLExp"_s, false}, {u"UpdCatXMLExp"_s, true}};
  for (const Case& c : cases) {
    Clean();
    Queue({{Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}});
    ScriptedStyle4 worker(Snapshot(4));
    std::map<QString, int> statements;
    bool killed = false;
    worker.Observer = [&](const db::StatementEvent& e) {
      if (!e.Before || e.Index != 0)
        return;
      ++statements[e.Component];
      if (killed || e.Component != c.component)
        return;
      killed = true;
      if (c.bookFirst)  // the first pair in the search's order is (302, "ABC1")
        Db().Exec(
            u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
            "ExpDate, FileName) values (302, 'ABC1', '', '', '', 4, '2019-03-04 10:15', '%1')"_s
                .arg(worker.XMLFileName));
      Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(e.BackendPid));
    };
    worker.Execute();
    const std::string name = c.component.toStdString() + (c.bookFirst ? " (booked first)" : "");
    EXPECT_TRUE(killed) << name;
    EXPECT_EQ(Files().size(), 4) << name << Files().join(u' ').toStdString() << FLog.Text();
    EXPECT_EQ(BookedPackages(), u"302,305,306,4711"_s) << name;
    EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp where StyleNo <> 4"_s), u"0"_s);
    EXPECT_EQ(statements[u"TmpFlightQry"_s] + statements[u"InsTmpFlight"_s], 0) << name;
  }
}

TEST_F(TPriceListXMLStyle4Test, RefusedConnectionLogsOneLineNamingTheClass)
{
  struct Case
  {
    QString className;
    std::function<std::unique_ptr<TExportWorker>(RunSettings)> make;
  };
  const std::vector<Case> cases = {
      {u"TPriceListXMLStyle4"_s,
       [](RunSettings s) { return std::make_unique<TPriceListXMLStyle4>(std::move(s)); }},
      {u"TPriceListXMLStyleEB4"_s,
       [](RunSettings s) { return std::make_unique<TPriceListXMLStyleEB4>(std::move(s)); }},
  };
  for (const Case& c : cases) {
    RunSettings settings = Snapshot(4, c.className.contains(u"EB"_s));
    settings.MainConnection.DataBaseName = u"no_such_database_w"_s;
    const QString line = u"Connection error for "_s + c.className + u'.';
    c.make(settings)->Execute();
    EXPECT_EQ(FLog.Count(line), 1) << c.className.toStdString() << FLog.Text();
  }
  EXPECT_EQ(FLog.Count(u"Connection error for"_s), 2) << FLog.Text();
}

TEST_F(TPriceListXMLStyle4Test, RealTemplatesWriteOnlyHotelFilesWithoutFlights)
{
  Db().Exec(u"update CatPriceP set SalePrice = 200.00 where CatPackID not in (12345, 12346)"_s);
  RunSettings settings = Snapshot(4);
  settings.Fields.XMLZip = 1;
  TPriceListXMLStyle4 worker(settings);
  std::map<QString, int> statements;
  CountStatements(worker, statements);
  worker.Execute();
  const QStringList files = Files();
  ASSERT_EQ(files.size(), 4) << files.join(u' ').toStdString() << FLog.Text();
  for (const QString& file : files) {
    EXPECT_TRUE(file.contains(u"_S4_"_s) && file.endsWith(u".Zip"_s)) << file.toStdString();
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(FOut.File(file)).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr) << file.toStdString();
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &stat), 0);
    QByteArray text(qsizetype(stat.size), Qt::Uninitialized);
    zip_file_t* entry = zip_fopen_index(archive, 0, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(zip_fread(entry, text.data(), stat.size), zip_int64_t(stat.size));
    zip_fclose(entry);
    zip_close(archive);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(text.constData(), size_t(text.size()))) << file.toStdString();
    EXPECT_STREQ(document.document_element().name(), "PriceLists") << file.toStdString();
    EXPECT_TRUE(document.select_nodes("//Flights | //Airlines | //Airports | //FClass").empty())
        << file.toStdString();
  }
  EXPECT_EQ(BookedPackages(), u"302,305,306,4711"_s);
  EXPECT_EQ(statements[u"TourIndexOnlyHotelQry"_s], 4);
  EXPECT_EQ(statements[u"TmpFlightQry"_s] + statements[u"InsTmpFlight"_s], 0);
}

// Style 4's run-now button over the scheduler with test workers.
class Style4LaunchTest : public SchedulerFixture<Style4LaunchTest>
{
};

TEST_F(Style4LaunchTest, PebOnlyHotelStartsAtOnceUnlessAStyleUpToSixIsRunning)
{
  FClock.SetWall(QDateTime(QDate(2030, 1, 15), QTime(14, 5)));
  Start();
  SetRow(4, {{fiActive, 1},
             {fiTimePeriod, 0},
             {fiFilePath, FOut.Path()},
             {fiPEBExportTime, QTime(6, 30)}});
  ASSERT_TRUE(FForm->IsRunNowVisible(u"PEB Only Hotel"_s));
  FForm->RunNow(u"PEB Only Hotel"_s);
  EXPECT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyleEB4"_s});
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(4); }));

  // A run of style 5 in progress: the button starts nothing.
  FWorkers.Next = TestWorker::block;
  SetRow(5, {{fiActive, 1}, {fiTimePeriod, 1}, {fiFilePath, FOut.Path()}});
  Advance(60000);
  ASSERT_TRUE(FForm->IsStyleRunning(5));
  const size_t before = StartedClasses().size();
  FForm->RunNow(u"PEB Only Hotel"_s);
  EXPECT_EQ(StartedClasses().size(), before);
  EXPECT_FALSE(FForm->IsStyleRunning(4));
}
