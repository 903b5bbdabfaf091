/*
 * Runs the price-list worker against a PostgreSQL database and an output folder, then checks that
 * the files on disk, the rows of CatXMLExp and the event log agree. The start data gives a default
 * search four hotel pairs, three in package 12345 and one in 12346, and a pair that has a
 * CatXMLExp row is not found again. Tests steer a run by booking pairs beforehand and by queuing
 * the documents that its price-list attempts draw. Clean empties bookings, queue and folder but
 * not the log or the other tables, so log checks inside one test build on what earlier runs of
 * that test wrote.
 */
#include "common/ScopeExit.h"
#include "common/TAtomicFile.h"
#include "exporter/styles/TPriceListXMLStyle1.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/WorkerFixture.h"
#include "tests/support/FaultyFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

using namespace Qt::StringLiterals;

class TPriceListXMLWorkerTest : public WorkerFixture<TPriceListXMLWorkerTest>
{
protected:
  // Only package 12345's hotel ABC1 is searched: the other pairs are booked already.
  void OnlyABC1() const
  {
    // Call this after Clean, which truncates CatXMLExp and would bring the three pairs back. The
    // file name 'f' stands for no file on disk; it lets a query tell these rows from a run's own
    // bookings.
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
        "ExpDate, FileName) values (12345, 'A B', 'HP1', 'DE', 'OP1', 1, '2019-03-01', 'f'), "
        "(12345, 'A/B', 'HP1', 'DE', 'OP1', 1, '2019-03-01', 'f'), "
        "(12346, 'XYZ1', 'HP2', 'RU', 'OP1', 1, '2019-03-01', 'f')"_s);
  }
  // The condition is pasted into the statement as it is, so it must be complete SQL with its own
  // quotes. The count comes back as text, which is why callers compare it with u"0"_s and not with
  // a number.
  QString Count(const QString& where) const
  {
    return Db().Scalar(u"select count(*) from CatXMLExp where "_s + where);
  }
};

TEST_F(TPriceListXMLWorkerTest, AttemptsKeepOnlyADocumentOfAtLeast400Bytes)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<QByteArray, int>> documents;
    int size;  // of the published file; 0: none
  };
  // One queued document is used up per attempt: with 399 and then 5000 bytes the first attempt is
  // turned down and the second one is published. An empty queue yields a null document, so in the
  // 400-byte case a rejection could not be hidden by a later attempt; no file would appear at all.
  const std::vector<Case> cases = {
      {"null, then 5000 bytes", {{QByteArray(), 0}, {Document(5000), 0}}, 5000},
      {"399, then 5000 bytes", {{Document(399), 0}, {Document(5000), 0}}, 5000},
      {"exactly 400 bytes", {{Document(400), 0}}, 400},
      {"399 bytes three times", {{Document(399), 0}, {Document(399), 0}, {Document(399), 0}}, 0},
      {"null three times", {{QByteArray(), 0}, {QByteArray(), 0}, {QByteArray(), 0}}, 0},
      {"empty three times", {{""_ba, 0}, {""_ba, 0}, {""_ba, 0}}, 0},
  };
  for (const Case& c : cases) {
    Clean();
    OnlyABC1();
    Queue(c.documents);
    ScriptedStyle1 worker(Snapshot());
    worker.Execute();
    const QStringList files = Files();
    if (c.size == 0) {
      EXPECT_TRUE(files.isEmpty()) << c.name << files.join(u' ').toStdString();
      EXPECT_EQ(Count(u"Hotel = 'ABC1'"_s), u"0"_s) << c.name;
      // There is no file to look at here, and files[0] below would be out of range.
      continue;
    }
    // This has to be an ASSERT, because the next line indexes the list.
    ASSERT_EQ(files.size(), 1) << c.name << files.join(u' ').toStdString();
    EXPECT_EQ(FOut.Read(files[0]), Document(c.size)) << c.name;
    EXPECT_EQ(Count(u"Hotel = 'ABC1'"_s), u"1"_s) << c.name;
  }
}

TEST_F(TPriceListXMLWorkerTest, BookedNameIsTheNameOnDisk)
{
  struct Case
  {
    qint16 zip;
    QString url;
    int hasEB;
    QStringList expected;
  };
  // Expected entries have the form "FileName|URL|WithEB" that Bookings builds. Hotel 'A B' loses
  // its blank and becomes AB, while 'A/B', whose slash cannot stand in a file name, becomes
  // Err_77. With no URL set the middle part is empty, which gives the "||" of the zip case.
  const std::vector<Case> cases = {
      {0,
       u"http://h/x"_s,
       1,
       {u"12345_S1_AB_EB_20190304_220509.XML|http://h/x/12345_S1_AB_EB_20190304_220509.XML|1"_s,
        u"12345_S1_ABC1_EB_20190304_220509.XML|http://h/x/12345_S1_ABC1_EB_20190304_220509.XML|1"_s,
        u"12345_S1_Err_77_EB_20190304_220509.XML|http://h/x/12345_S1_Err_77_EB_20190304_220509.XML|1"_s,
        u"12346_S1_XYZ1_EB_20190304_220509.XML|http://h/x/12346_S1_XYZ1_EB_20190304_220509.XML|1"_s}},
      {1,
       QString(),
       0,
       {u"12345_S1_AB_20190304_220509.Zip||0"_s, u"12345_S1_ABC1_20190304_220509.Zip||0"_s,
        u"12345_S1_Err_77_20190304_220509.Zip||0"_s, u"12346_S1_XYZ1_20190304_220509.Zip||0"_s}},
  };
  // An evening time with one-digit month, day, minute and second shows up a 12-hour clock or
  // missing zero padding: 4 March 2019, 22:05:09 must read 20190304_220509.
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(22, 5, 9)));
  for (const Case& c : cases) {
    Clean();
    Queue({{Document(5000), c.hasEB},
           {Document(5000), c.hasEB},
           {Document(5000), c.hasEB},
           {Document(5000), c.hasEB}});
    RunSettings settings = Snapshot();
    settings.Fields.XMLZip = c.zip;
    settings.Fields.XMLURL = c.url;
    ScriptedStyle1 worker(settings);
    worker.Execute();
    // The database orders by its own collation, which may differ from Qt's ordering. Sorting both
    // lists here takes that out of the comparison and also puts the names in the order in which
    // Files lists the folder.
    QStringList bookings = Bookings();
    bookings.sort();
    QStringList expected = c.expected;
    expected.sort();
    EXPECT_EQ(bookings, expected) << c.zip;
    // Every booked name exists, and nothing else is in the folder.
    QStringList names;
    for (const QString& entry : bookings)
      names.push_back(entry.section(u'|', 0, 0));
    EXPECT_EQ(Files(), names) << c.zip;
    if (c.zip == 1) {
      int error = 0;
      // The archive is opened by its booked .Zip name, yet its single entry must carry the .XML
      // name with the same time stamp.
      zip_t* archive =
          zip_open(QFile::encodeName(FOut.File(u"12345_S1_ABC1_20190304_220509.Zip"_s)).constData(),
                   ZIP_RDONLY, &error);
      ASSERT_NE(archive, nullptr);
      ASSERT_EQ(zip_get_num_entries(archive, 0), 1);
      EXPECT_STREQ(zip_get_name(archive, 0, 0), "12345_S1_ABC1_20190304_220509.XML");
      zip_stat_t stat;
      zip_stat_index(archive, 0, 0, &stat);
      EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
      // For libzip this size is the uncompressed one, so it equals the 5000 bytes of the document;
      // that compression took place is shown by the method checked above.
      EXPECT_EQ(stat.size, 5000u);
      zip_close(archive);
    }
  }
}

TEST_F(TPriceListXMLWorkerTest, RealTemplatesWriteTourIndexFilesAndBookThem)
{
  // This run uses the style's own price-list SQL in place of the scripted one, so nothing is
  // queued and the documents come from the fixture's price data.
  TPriceListXMLStyle1 worker(Snapshot());
  worker.Execute();
  const QStringList files = Files();
  ASSERT_EQ(files.size(), 4) << files.join(u' ').toStdString() << FLog.Text();
  for (const QString& file : files)
    EXPECT_TRUE(FOut.Read(file).startsWith("<PriceLists")) << file.toStdString();
  // LIKE is case-sensitive in PostgreSQL, so a booking that ends in ".xml" would not be counted.
  EXPECT_EQ(Count(u"StyleNo = 1 and FileName like '%.XML'"_s), u"4"_s);
  // The next run finds nothing new.
  TPriceListXMLStyle1 again(Snapshot());
  again.Execute();
  EXPECT_EQ(Files().size(), 4);
  EXPECT_EQ(again.RowsFound(), 0);
}

TEST_F(TPriceListXMLWorkerTest, SearchFollowsTheRunsFlagsAndQuotesTheMarkets)
{
  struct Case
  {
    const char* name;
    std::function<void(RunSettings&)> set;
    int pairs;
  };
  // A single market RU leaves one pair, the hotel of package 12346. The blank items in "DE,,RU,"
  // must drop out without matching anything or breaking the list, so all four pairs remain. The
  // last code holds a backslash, a quote and a comment mark; zero pairs means it was compared as
  // plain text, since "or 1=1" taking effect would have found rows.
  const std::vector<Case> cases = {
      {"all off", [](RunSettings&) {}, 4},
      {"B2B", [](RunSettings& s) { s.Fields.XMLB2B = 1; }, 3},
      {"B2C", [](RunSettings& s) { s.Fields.XMLB2C = 1; }, 3},
      {"market RU", [](RunSettings& s) { s.Fields.XMLMarket = u"RU"_s; }, 1},
      {"markets DE,,RU,", [](RunSettings& s) { s.Fields.XMLMarket = u"DE,,RU,"_s; }, 4},
      {"hotel only", [](RunSettings& s) { s.HotelOnly = true; }, 3},
      {"hostile market code", [](RunSettings& s) { s.Fields.XMLMarket = u"A\\' or 1=1 --"_s; }, 0},
  };
  // No Clean is needed between the cases: nothing is queued, so the attempts draw null documents,
  // no file is written and no pair gets booked. Each case therefore searches the same four pairs.
  // Queuing documents here would make later counts depend on earlier cases.
  for (const Case& c : cases) {
    RunSettings settings = Snapshot();
    c.set(settings);
    ScriptedStyle1 worker(settings);
    worker.Execute();
    EXPECT_EQ(worker.RowsFound(), c.pairs) << c.name << FLog.Text();
  }
  // A broken statement could also give zero rows, so the expected 0 of the last case means
  // something only together with a log free of errors.
  EXPECT_EQ(FLog.Count(u"error"_s), 0) << FLog.Text();
}

TEST_F(TPriceListXMLWorkerTest, FlightsOncePerPackageAndIncPEBZeroBooksNoEarlyBooking)
{
  std::vector<QString> statements;
  RunSettings settings = Snapshot();
  settings.Fields.XMLPEB = 0;
  TPriceListXMLStyle1 worker(settings);
  // The filter on Before and Index keeps one event per execution, so the counts below are
  // executions and not notifications.
  worker.Observer = [&](const db::StatementEvent& e) {
    if (e.Before && e.Index == 0)
      statements.push_back(e.Component);
  };
  worker.Execute();
  const auto count = [&](const QString& component) {
    return std::count(statements.begin(), statements.end(), component);
  };
  EXPECT_EQ(count(u"TmpFlightQry"_s), 2);  // packages 12345 and 12346
  EXPECT_EQ(count(u"InsTmpFlight"_s), 2);
  // Price list and booking run once per pair, three for package 12345 and one for 12346, whereas
  // the flight statements above run once per package.
  EXPECT_EQ(count(u"TourIndexQry"_s), 4);
  EXPECT_EQ(count(u"UpdCatXMLExp"_s), 4);
  // Aggregating the distinct values checks all rows in one comparison: if even one booking had
  // WithEB 1, the result would be "0,1".
  EXPECT_EQ(Db().Scalar(u"select string_agg(distinct WithEB::text, ',') from CatXMLExp"_s), u"0"_s);
}

TEST_F(TPriceListXMLWorkerTest, LostSessionAtEachStepStillGivesOneFileAndOneRowPerPair)
{
  struct Case
  {
    QString component;
    bool bookFirst;  // the booking landed, only its reply was lost
  };
  // The last two cases cut the session at the same statement. In the first the booking never
  // arrived and must be repeated; in the second the row is already there and a repeat must not add
  // another.
  const std::vector<Case> cases = {{u"TmpFlightQry"_s, false}, {u"InsTmpFlight"_s, false},
                                   {u"TourIndexQry"_s, false}, {u"MakeSafeFileNamePart"_s, false},
                                   {u"UpdCatXMLExp"_s, false}, {u"UpdCatXMLExp"_s, true}};
  for (const Case& c : cases) {
    Clean();
    TPriceListXMLStyle1 worker(Snapshot());
    bool killed = false;
    // The observer runs before the statement is sent, so ending the session here makes that
    // statement fail. The killed flag limits this to one hit per case; without it the worker's
    // repeat of the statement would be cut off as well.
    worker.Observer = [&](const db::StatementEvent& e) {
      if (killed || !e.Before || e.Index != 0 || !e.Component.startsWith(c.component))
        return;
      killed = true;
      // The row carries the worker's current XMLFileName, so it looks exactly like a booking by
      // this run whose confirmation never came back.
      if (c.bookFirst)  // the first pair in the search's order is (12345, "A B")
        Db().Exec(
            u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
            "ExpDate, FileName) values (12345, 'A B', 'HP1', 'DE', 'OP1', 1, "
            "'2019-03-04 10:15', '%1')"_s.arg(worker.XMLFileName));
      // The second argument makes the server wait up to 10000 ms for the backend to end, so the
      // worker does not slip its statement into a session that is still closing. The call goes
      // through the test's own connection, which survives.
      Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(e.BackendPid));
    };
    worker.Execute();
    const std::string name = c.component.toStdString() + (c.bookFirst ? " (booked first)" : "");
    EXPECT_TRUE(killed) << name;
    EXPECT_EQ(Files().size(), 4) << name << Files().join(u' ').toStdString();
    EXPECT_EQ(Count(u"true"_s), u"4"_s) << name;
    // Four rows alone could be one pair booked twice and another missing; four distinct pairs
    // among four rows rule that out.
    EXPECT_EQ(
        Db().Scalar(u"select count(*) from (select distinct CatPackID, Hotel from CatXMLExp) p"_s),
        u"4"_s)
        << name;
    EXPECT_EQ(Count(u"FileName not like '%.XML'"_s), u"0"_s) << name;
  }
}

TEST_F(TPriceListXMLWorkerTest, EarlyBookingShortfallSendsOneNotice)
{
  SmtpSink sink;
  struct Case
  {
    const char* name;
    std::vector<std::pair<QByteArray, int>> documents;  // for the two pairs of package 12345
    QString errMail;
    int mails;
  };
  // In the first case hotel 'A B' takes the 5000 bytes and the three nulls use up the attempts for
  // ABC1, so one of two is written. The last case has the same shortfall, because ABC1 finds the
  // queue empty, but without an address no mail may go out.
  const std::vector<Case> cases = {
      {"one of two fails",
       {{Document(5000), 1}, {QByteArray(), 0}, {QByteArray(), 0}, {QByteArray(), 0}},
       u"ops@t.test"_s,
       1},
      {"both written", {{Document(5000), 1}, {Document(5000), 1}}, u"ops@t.test"_s, 0},
      {"no address", {{Document(5000), 1}}, QString(), 0},
  };
  // The sink keeps its records over all cases, so this is the position from which the next case
  // reads. Login records lie between the messages and have to be counted in, or an old message
  // would be read again.
  size_t seen = 0;
  for (const Case& c : cases) {
    Clean();
    // This leaves the two pairs 'A B' and ABC1 of package 12345, which is the 2 that the notice
    // reports.
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
        "ExpDate, FileName) values (12345, 'A/B', 'HP1', 'DE', 'OP1', 1, '2019-03-01', 'f'), "
        "(12346, 'XYZ1', 'HP2', 'RU', 'OP1', 1, '2019-03-01', 'f')"_s);
    Queue(c.documents);
    RunSettings settings = Snapshot(1, true);
    settings.Fields.XMLErrMail = c.errMail;
    settings.Mail.SMTPServer = u"127.0.0.1"_s;
    settings.Mail.SMTPPort = sink.Port();
    // The pairs come from the normal search here; the notice is the early-booking run's.
    ScriptedStyle1 worker(settings, u"SearchHotelQry"_s);
    worker.Execute();
    const auto messages = sink.Records(u"message"_s, seen);
    // Stops the test before messages[0] is read from an empty list.
    ASSERT_EQ(int(messages.size()), c.mails) << c.name;
    seen += messages.size() + sink.Records(u"auth"_s, seen).size();
    if (c.mails == 1) {
      EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
                u"An Error Occured While XML Files with PEB are Created. (TourIndex)"_s);
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"Style = TourIndex ----- Total Price List Number of XML to be Created : 2 ----- Total "
          "Price List number of XML that is Created : 1 "_s))
          << messages[0][u"body"_s].toString().toStdString();
    }
  }
}

TEST_F(TPriceListXMLWorkerTest, FailuresLeaveNothingHalfDone)
{
  // A missing folder: every row fails, nothing is booked and no ".part" is left.
  Queue({{Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}});
  RunSettings missing = Snapshot();
  // The folder "gone" is never created, so opening the first file already fails. That file belongs
  // to hotel 'A B', which is why the log entry below names "12345_S1_AB_".
  missing.Fields.XMLFilePath = FOut.File(u"gone"_s);
  ScriptedStyle1 noFolder(missing);
  noFolder.Execute();
  EXPECT_EQ(noFolder.RowsCreated(), 0);
  EXPECT_EQ(Count(u"true"_s), u"0"_s);
  EXPECT_TRUE(Files().isEmpty());
  // The rows stay silent; the run's end says what was lost, once.
  ASSERT_EQ(FLog.Entries().size(), 1u) << FLog.Text();
  EXPECT_EQ(FLog.Entries()[0].Type, EventType::etWarning);
  EXPECT_EQ(FLog.Entries()[0].Message,
            u"TPriceListXMLStyle1: 4 of 4 packages not exported; first error: "_s +
                missing.Fields.XMLFilePath +
                u"/12345_S1_AB_20190304_101500.XML: No such file or directory"_s);

  // A booking that fails for one hotel: its file stays unbooked, the others are booked.
  Clean();
  // The trigger turns away one hotel's row inside the database, so the worker meets a real server
  // error while the other three inserts go through.
  Db().Exec(
      u"create or replace function pg_temp_fail() returns trigger language plpgsql as $$ "
      "begin if new.Hotel = 'ABC1' then raise exception 'refused'; end if; return new; end $$; "
      "create trigger RefuseABC1 before insert on CatXMLExp for each row execute function pg_temp_fail()"_s);
  Queue({{Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}, {Document(5000), 0}});
  ScriptedStyle1 refused(Snapshot());
  refused.Execute();
  // Clean truncates tables but leaves triggers in place, so without this drop later bookings of
  // ABC1 would go on failing.
  Db().Exec(u"drop trigger RefuseABC1 on CatXMLExp; drop function pg_temp_fail()"_s);
  // Four files against three bookings: the file is published before it is booked, and a refused
  // booking does not take it back.
  EXPECT_EQ(Files().size(), 4);
  EXPECT_EQ(Count(u"true"_s), u"3"_s);
  EXPECT_EQ(Count(u"Hotel = 'ABC1'"_s), u"0"_s);
  // The log still holds the entry of the missing folder, so the entry of this run is the second
  // one, at index 1.
  ASSERT_EQ(FLog.Entries().size(), 2u) << FLog.Text();
  EXPECT_TRUE(FLog.Entries()[1].Message.startsWith(
      u"TPriceListXMLStyle1: 1 of 4 packages not exported; first error: "_s))
      << FLog.Text();
  EXPECT_TRUE(FLog.Entries()[1].Message.contains(u"refused"_s)) << FLog.Text();

  // What a killed run left is removed at the next start (its temporary files, the zip writer's,
  // an older version's ".part"); other files stay.
  Clean();
  FOut.Write(u".12345_S1_ABC1_20190304_101500.XML.part"_s, "half");
  FOut.Write(u".12345_S1_ABC1_20190304_101500.XML.k3j9.tmp"_s, "half");
  FOut.Write(u".12345_S1_ABC1_20190304_101500.Zip.k3j9.tmp.Ab12Cd"_s, "half");
  FOut.Write(u"keep.txt"_s, "mine");
  ScriptedStyle1 cleaner(Snapshot());
  cleaner.Execute();
  // Files also lists hidden names, so a leftover with a leading dot would show up here. The queue
  // is empty, so the run adds no file of its own.
  EXPECT_EQ(Files(), QStringList{u"keep.txt"_s});
  EXPECT_EQ(FLog.Entries().size(), 2u) << "a run that exports nothing adds no entry";

  // A refused connection: one line naming the class, then the reason as a warning.
  RunSettings refusedConnection = Snapshot();
  refusedConnection.MainConnection.DataBaseName = u"no_such_database_v"_s;
  // From here on the entries are counted from this position, since the log already holds those of
  // the runs above.
  const int before = int(FLog.Entries().size());
  TPriceListXMLStyle1 cannotConnect(refusedConnection);
  cannotConnect.Execute();
  const auto entries = FLog.Entries();
  ASSERT_EQ(int(entries.size()) - before, 2) << FLog.Text();
  EXPECT_EQ(entries[before].Message, u"Connection error for TPriceListXMLStyle1."_s);
  EXPECT_EQ(entries[before].Type, EventType::etError);
  EXPECT_EQ(entries[before + 1].Type, EventType::etWarning);
  EXPECT_TRUE(entries[before + 1].Message.contains(u"no_such_database_v"_s));
}

// The workers of a pool share one folder and one FilePart and start together: the clean-up at a
// run's start takes what writers that have gone left, never the files of a sibling still writing.
TEST_F(TPriceListXMLWorkerTest, StartCleanUpLeavesTheFilesOfLiveWritersAndTakesAbandonedOnes)
{
  Clean();
  const QString xml = u"12345_S1_ABC1_20190304_101500.XML"_s;
  const QString zip = u"12345_S1_ABC1_20190304_101501.Zip"_s;
  // A sibling writing a document, and one whose archive libzip is writing beside its temporary.
  TAtomicFile liveXml(FOut.File(xml));
  ASSERT_TRUE(liveXml.Create());
  ASSERT_TRUE(liveXml.Write(Document(500)));
  TAtomicFile liveZip(FOut.File(zip));
  ASSERT_TRUE(liveZip.Create());
  // After Release the archive's content is expected at OutputPath and not through Write. libzip
  // first writes to a file of its own beside its target and renames it on close; the plain file
  // written below plays that part.
  ASSERT_TRUE(liveZip.Release());
  const QString libzipOwn = QFileInfo(liveZip.OutputPath()).fileName() + u".Xy12Ab"_s;
  FOut.Write(libzipOwn, "archive under way");

  struct Case
  {
    QString Name;
    bool Kept;
  };
  const Case cases[] = {
      {QFileInfo(liveXml.TempPath()).fileName(), true},
      {QFileInfo(liveZip.TempPath()).fileName(), true},
      {libzipOwn, true},
      // A killed writer's temporary, with libzip's output and libzip's own file beside it.
      {u".12345_S1_ABC1_20190304_101502.Zip.k3j9.tmp"_s, false},
      {u".12345_S1_ABC1_20190304_101502.Zip.k3j9.tmp.out"_s, false},
      {u".12345_S1_ABC1_20190304_101502.Zip.k3j9.tmp.out.Ab12Cd"_s, false},
      {u".12345_S1_ABC1_20190304_101503.XML.k3jb.tmp"_s, false},
      // Another style's temporary is its own worker's to clean.
      {u".12345_S2_ABC1_20190304_101503.XML.k3jc.tmp"_s, true},
  };
  // The live writers' files exist already and must not be overwritten, because their content is
  // compared after the commit. The rest are created here with no writer behind them.
  for (const Case& c : cases)
    if (!FOut.Exists(c.Name))
      FOut.Write(c.Name, "half");

  // Nothing is queued, so this run publishes no file, and what changes in the folder is the work
  // of its clean-up. Its file part is "_S1_", which is why the "_S2_" name has to survive.
  ScriptedStyle1 sibling(Snapshot());
  sibling.Execute();
  for (const Case& c : cases)
    EXPECT_EQ(FOut.Exists(c.Name), c.Kept) << c.Name.toStdString();

  // The live writers publish as if nobody had cleaned up.
  const Status xmlPublished = liveXml.Commit();
  EXPECT_TRUE(xmlPublished) << xmlPublished.Message().toStdString();
  EXPECT_EQ(FOut.Read(xml), Document(500));
  // Does what libzip does when it closes an archive: its own file takes the output name, which
  // Commit then publishes.
  QFile::rename(FOut.File(libzipOwn), liveZip.OutputPath());
  const Status zipPublished = liveZip.Commit();
  EXPECT_TRUE(zipPublished) << zipPublished.Message().toStdString();
  EXPECT_EQ(FOut.Read(zip), "archive under way");
  // The two published files and the other style's temporary are all that is left, so the commits
  // removed the live temporaries too. The dot sorts before the digits, hence the order.
  EXPECT_EQ(Files(), QStringList({u".12345_S2_ABC1_20190304_101503.XML.k3jc.tmp"_s, xml, zip}));
}

TEST_F(TPriceListXMLWorkerTest, InjectedWriteFailuresLeaveNoTemporaryNoFileAndNoBooking)
{
  struct Case
  {
    const char* name;
    FaultyFiles::Step step;
    qint16 zip;
    QString reason;
  };
  const std::vector<Case> cases = {
      {"part-way write", FaultyFiles::partial, 0, u"No space left on device"_s},
      {"disk full", FaultyFiles::write, 0, u"No space left on device"_s},
      {"fsync", FaultyFiles::fsync, 0, u"Input/output error"_s},
      {"rename", FaultyFiles::rename, 0, u"Permission denied"_s},
      {"fsync of an archive", FaultyFiles::fsync, 1, u"Input/output error"_s},
      {"rename of an archive", FaultyFiles::rename, 1, u"Permission denied"_s},
  };
  for (const Case& c : cases) {
    Clean();
    OnlyABC1();
    Queue({{Document(5000), 0}});
    // The worker keeps a pointer to this object, so it is declared before the worker and destroyed
    // after it.
    FaultyFiles files;
    files.Fail = c.step;
    RunSettings settings = Snapshot();
    settings.Fields.XMLZip = c.zip;
    ScriptedStyle1 worker(settings);
    worker.Files = &files;
    // Several cases share a reason, for example "Input/output error" for both fsync cases, so the
    // check below asks for exactly one more than before.
    const int before = FLog.Count(c.reason);
    worker.Execute();
    EXPECT_TRUE(Files().isEmpty()) << c.name << ": " << Files().join(u' ').toStdString();
    EXPECT_EQ(Count(u"Hotel = 'ABC1'"_s), u"0"_s) << c.name;
    EXPECT_EQ(worker.RowsCreated(), 0) << c.name;
    EXPECT_EQ(FLog.Count(c.reason), before + 1) << c.name << FLog.Text();
    if (c.step == FaultyFiles::partial) {
      // A short write is not an error in itself: the writer has to go on with the rest, and it is
      // this second call that fails with the full disk.
      EXPECT_EQ(files.Writes, 2) << "the first write must have landed half";
    }
  }
}

TEST_F(TPriceListXMLWorkerTest, NamesThatMeetInOneSecondNeverReplaceAFile)
{
  // Two hotels of package 12345 whose codes differ only in a blank give one name part.
  Db().Exec(
      u"insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) "
      "values (6, 'H 0006', 'Blank', null, 21, '4*', 0), (7, 'H0006', 'Plain', null, 21, "
      "'4*', 0); "
      "insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values "
      "('H 0006', 'DBL', 'Y', 1), ('H0006', 'DBL', 'Y', 1); "
      "insert into HotelBoard (Hotel, Code) values ('H 0006', 'HB'), ('H0006', 'HB'); "
      "insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values "
      "('H 0006', 'DBL', '2A', 3, 2), ('H0006', 'DBL', '2A', 3, 2); "
      "insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values "
      "(6, 'H 0006', 'DBL', '2A', 2), (7, 'H0006', 'DBL', '2A', 2); "
      "insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, "
      "Status) values (12345, 6, 'H 0006', 'DBL', '2A', 'HB', 2, 'EUR', 1), "
      "(12345, 7, 'H0006', 'DBL', '2A', 'HB', 2, 'EUR', 1); "
      "insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values "
      "(12345, 6, 6, '2019-06-01', 7, 100.00), (12345, 7, 7, '2019-06-01', 7, 100.00)"_s);
  // Clean does not touch these tables, and other tests rely on four pairs. The guard runs even
  // when an ASSERT leaves the test early. Rows that refer to a hotel go before the hotel itself.
  const ScopeExit remove([this] {
    Db().Exec(
        u"delete from CatPriceP where CatPackID = 12345 and PriceAID in (6, 7); "
        "delete from CatPriceA where CatPackID = 12345 and RecNo in (6, 7); "
        "delete from HotelAccomPax where RecID in (6, 7); "
        "delete from HotelAccom where Hotel in ('H 0006', 'H0006'); "
        "delete from HotelBoard where Hotel in ('H 0006', 'H0006'); "
        "delete from HotelRoom where Hotel in ('H 0006', 'H0006'); "
        "delete from Hotel where RecID in (6, 7)"_s);
  });
  for (const qint16 zip : {0, 1}) {
    Clean();
    OnlyABC1();
    // OnlyABC1 leaves ABC1 open, so booking it as well leaves just the two new hotels for the run.
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
        "ExpDate, FileName) values (12345, 'ABC1', 'HP1', 'DE', 'OP1', 1, '2019-03-01', "
        "'f')"_s);
    // A third file of that name is already there (an older run's, or another program's).
    const QString extension = zip == 1 ? u".Zip"_s : u".XML"_s;
    // 10:15:00 is the fixture clock's time, so this is the very name the first hotel would get.
    FOut.Write(u"12345_S1_H0006_20190304_101500"_s + extension, "older");
    // The two sizes differ so that the sum 11000 checked below proves both documents survived,
    // whichever hotel came first.
    Queue({{Document(5000), 0}, {Document(6000), 0}});
    RunSettings settings = Snapshot();
    settings.Fields.XMLZip = zip;
    ScriptedStyle1 worker(settings);
    worker.Execute();
    EXPECT_EQ(worker.RowsCreated(), 2) << zip << FLog.Text();
    // Gives entries such as "H0006=<path>", ordered by file name so that index 0 is the earlier
    // second; the condition drops the rows booked beforehand.
    const QStringList bookings = Db().Scalar(
                                         u"select string_agg(Hotel || '=' || FileName, '|' order "
                                         u"by FileName) from CatXMLExp "
                                         "where FileName <> 'f'"_s)
                                     .split(u'|');
    ASSERT_EQ(bookings.size(), 2) << zip;
    EXPECT_EQ(FOut.Read(u"12345_S1_H0006_20190304_101500"_s + extension), "older") << zip;
    // The next two seconds, one file each, each booked once; both hotels have their own file.
    EXPECT_EQ(Files(), (QStringList{u"12345_S1_H0006_20190304_101500"_s + extension,
                                    u"12345_S1_H0006_20190304_101501"_s + extension,
                                    u"12345_S1_H0006_20190304_101502"_s + extension}))
        << zip;
    EXPECT_TRUE(bookings[0].endsWith(FOut.File(u"12345_S1_H0006_20190304_101501"_s + extension)))
        << bookings[0].toStdString();
    EXPECT_TRUE(bookings[1].endsWith(FOut.File(u"12345_S1_H0006_20190304_101502"_s + extension)))
        << bookings[1].toStdString();
    // The file names alone do not show that both hotels were booked, as their codes give the same
    // name part.
    EXPECT_NE(bookings[0].section(u'=', 0, 0), bookings[1].section(u'=', 0, 0));
    if (zip == 0) {
      EXPECT_EQ(FOut.Read(u"12345_S1_H0006_20190304_101501.XML"_s).size() +
                    FOut.Read(u"12345_S1_H0006_20190304_101502.XML"_s).size(),
                11000);
    } else {
      int error = 0;
      zip_t* archive = zip_open(
          QFile::encodeName(FOut.File(u"12345_S1_H0006_20190304_101502.Zip"_s)).constData(),
          ZIP_RDONLY, &error);
      ASSERT_NE(archive, nullptr);
      // The entry inside must follow the second that was finally used, 101502, and not the one
      // first tried.
      EXPECT_STREQ(zip_get_name(archive, 0, 0), "12345_S1_H0006_20190304_101502.XML");
      zip_close(archive);
    }
  }
}

TEST_F(TPriceListXMLWorkerTest, ARunThatRaisesAfterMakingItsCommandsReleasesThemFirst)
{
  // Its price list lacks the in-out parameter the worker sets: Run raises after it made its
  // commands. Under the sanitizer build a command that outlives its connection is reported.
  class MissingParameter : public TPriceListXMLWorker
  {
  public:
    // Broken is static because it supplies an argument for the base class, at a time when this
    // object is not yet constructed.
    explicit MissingParameter(RunSettings settings)
        : TPriceListXMLWorker(std::move(settings), Broken())
    {
    }

  private:
    static TPriceListStyle Broken()
    {
      // Takes over the scripted style and swaps in a statement that has no hasEB, neither as
      // parameter nor as column.
      TPriceListStyle style = ScriptedStyle1::Style(false);
      style.PriceListSql = u"select cast(null as text) as doc"_s;
      return style;
    }
    void SetPriceListParams(db::Statement&, int, const QString&) override {}
  };
  // One open pair is enough, but it is needed: with none the run would not reach the price list.
  OnlyABC1();
  // Held by pointer so that the worker can be destroyed at a chosen point, after the exception and
  // while the fixture still exists.
  auto worker = std::make_unique<MissingParameter>(Snapshot());
  EXPECT_ANY_THROW(worker->Execute());
  worker.reset();
  EXPECT_TRUE(Files().isEmpty());
}
