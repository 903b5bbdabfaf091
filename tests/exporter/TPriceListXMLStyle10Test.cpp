/*
 * Checks how a market setting and a hotel list become work for numbered workers, and when such a
 * worker calls the sale-price routine. The planning tests call static functions with plain values,
 * while the fixture tests run workers against a test database. Those judge a run by two traces:
 * the routine calls recorded in demo.CallLog and the messages in the captured event log. Rows in
 * OHotelSalePriceLog outlast a launch and decide whether the next one calls the routine, so each
 * repeated run depends on what was cleared before it.
 */
#include "exporter/styles/TPriceListXMLStyle10.h"
#include "tests/exporter/StyleLaunchFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A comma ends a piece instead of opening a new one: "RU," is one piece, "RU,," is RU and an empty
// one, and "," is a single empty piece. An empty piece still matters, because '' selects rows
// whose market is empty, whereas an empty setting drops the condition altogether. Single quotes
// are doubled and backslashes stay as they are.
TEST(TPriceListXMLStyle10Planning, MarketSettingsBecomeLiteralListsAndNoPieceMeansEveryMarket)
{
  struct Case
  {
    QString Market;
    QString List;  // empty: both macros empty
  } cases[] = {
      {u"RU,,UA"_s, u"'RU','','UA'"_s},
      {u"RU,"_s, u"'RU'"_s},
      {u"RU,,"_s, u"'RU',''"_s},
      {u","_s, u"''"_s},
      {u"R'U"_s, u"'R''U'"_s},
      {u"A\\'); drop table Hotel; --"_s, u"'A\\''); drop table Hotel; --'"_s},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    const auto [market1, market2] = TPriceListXMLStyle10::MarketMacros(c.Market);
    EXPECT_EQ(market1, c.List.isEmpty() ? QString() : u" and S.Market in ("_s + c.List + u')')
        << c.Market.toStdString();
    EXPECT_EQ(market2, c.List.isEmpty() ? QString() : u" and Market in ("_s + c.List + u')')
        << c.Market.toStdString();
  }
}

// Ten entries over three threads give 4, 3, 3, as the remainder goes to the first blocks. There
// are never empty lists: two entries for five threads give two lists, and no entries give none. A
// thread count of 0 acts like 1.
TEST(TPriceListXMLStyle10Planning, EntriesAreDealtInContiguousBlocksTheLargerFirst)
{
  struct Case
  {
    int Entries;
    int ThreadCount;
    std::vector<size_t> Sizes;
  } cases[] = {{10, 3, {4, 3, 3}}, {2, 5, {1, 1}}, {7, 0, {7}}, {0, 4, {}}, {6, 3, {2, 2, 2}}};
  for (const Case& c : cases) {
    THotelSaleList entries;
    for (int i = 0; i < c.Entries; ++i)
      entries.push_back({u"H%1"_s.arg(i), u"RU"_s});
    const std::vector<THotelSaleList> lists =
        TPriceListXMLStyle10::SplitEntries(entries, c.ThreadCount);
    std::vector<size_t> sizes;
    THotelSaleList joined;
    for (const THotelSaleList& list : lists) {
      sizes.push_back(list.size());
      joined.insert(joined.end(), list.begin(), list.end());
    }
    EXPECT_EQ(sizes, c.Sizes) << c.Entries << " entries, " << c.ThreadCount << " threads";
    // The sizes alone would miss a lost, repeated or reordered entry; joining the lists in order
    // must give back the input exactly.
    EXPECT_EQ(joined, entries) << c.Entries << " entries, " << c.ThreadCount << " threads";
  }
}

// Style 10 over the back office's sale-price routine: ten hotels H01-H10 in hotel sales in
// market RU, each with a season and a special offer on sale on 2019-03-04.
class TPriceListXMLStyle10Test : public StyleLaunchFixture<TPriceListXMLStyle10Test>
{
protected:
  void SetUp() override
  {
    StyleLaunchFixture::SetUp();
    // The price log starts empty, so no hotel has a logged signature and a first run calls the
    // routine for all ten. The padded codes keep text order equal to number order, which the
    // sorted comparisons rely on.
    Db().Exec(
        u"truncate Hotel, HotelSeason, HotelSpo, SpoHotelDet, OHotelSalePriceLog, "
        "HotelSalePrice restart identity;"
        "insert into Hotel (Code, HotelSaleChk) select 'H' || lpad(h::text, 2, '0'), 1 "
        "from generate_series(1, 10) h;"
        "insert into HotelSeason (Hotel, Market, BegDate, EndDate, HotelSaleChk) "
        "select Code, 'RU', '2019-01-01', '2019-12-31', 1 from Hotel;"
        "insert into HotelSpo (Hotel, SpoType, SaleFromDate, SaleToDate) "
        "select Code, 2, '2019-02-01', '2019-03-31' from Hotel;"
        "update HbQMXMLExpParams set Market = 'RU' where StyleNo = 10"_s);
  }

  // Runs one worker directly over entries.
  void RunWorker(const THotelSaleList& entries, const QString& database = {})
  {
    // Filling WorkList by hand leaves out the planner's search, so the worker handles these
    // entries even if the search would not have found them.
    RunSettings settings = Snapshot(u"TPriceListXMLStyle10"_s, 10);
    settings.WorkerNumber = 1;
    settings.WorkList = entries;
    if (!database.isEmpty())
      settings.MainConnection.DataBaseName = database;
    TPriceListXMLStyle10(settings).Execute();
  }
  // Starts the program with row 10 active and runs the pool once through its button.
  void LaunchPool(int threadCount, const TWorkerRegistry& registry = ProductionWorkerRegistry())
  {
    // Only the first call uses threadCount and registry; later calls reuse the running form. A
    // test that changes either, or the parameter row, must reset FForm first.
    if (!FForm) {
      Start(registry);
      PostRow(10, {{fiActive, 1}, {fiThreadCount, threadCount}});
    }
    FForm->RunNow(u"Hotel Sales"_s);
    QElapsedTimer clock;
    clock.start();
    // The workers' ends reach the form through the event loop, so it has to be pumped while
    // waiting. After 60 seconds the loop gives up without failing the test, which is why callers
    // check the thread count or the results themselves.
    while ((FForm->ThrCount() > 0 || FForm->IsStyleRunning(10)) && clock.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // The hotels and markets the routine was called with, in call order.
  QStringList Called() const
  {
    QStringList pairs;
    for (const QString& args : Calls(u"usp_GenerateHotelSalePrice"_s)) {
      // Strips the brackets and splits at comma plus space, so ["H01", "RU", ...] becomes H01|RU.
      // A market such as R,U stays whole because its comma has no space after it.
      const QStringList values = args.mid(1, args.size() - 2).split(u", "_s);
      pairs.push_back(values.value(0).remove(u'"') + u'|' + values.value(1).remove(u'"'));
    }
    return pairs;
  }
  int Logged(const QString& message) const
  {
    int n = 0;
    for (const EventLogCapture::Entry& entry : FLog.Entries())
      n += entry.Message == message ? 1 : 0;
    return n;
  }
};

TEST_F(TPriceListXMLStyle10Test, TheProcedureRunsOnlyWhenTheSignatureChangedAndNothingIsInProgress)
{
  // Taken once, before any case runs. It stays valid because each pass removes the DE season that
  // the last case adds.
  const QString h1Signature = Db().Scalar(u"select dbo.HotelSaleSignature('H01', '2019-03-04')"_s);
  // The newest log row of the entry's own market decides, so an older match does not count. A row
  // with Status 0 blocks the hotel in whatever market it stands. In the last case the logged
  // signature predates the added season, so a call would mean that season had entered the
  // signature.
  struct Case
  {
    const char* What;
    QString Setup;
    bool Called;
  } cases[] = {
      {"no log yet", {}, true},
      {"the signature logged",
       u"insert into OHotelSalePriceLog (Hotel, Market, Status, LogXML) "
       "values ('H01', 'RU', 1, '%1')"_s.arg(h1Signature),
       false},
      {"an older equal log and a newer other one",
       u"insert into OHotelSalePriceLog (Hotel, Market, Status, LogXML) values ('H01', 'RU', 1, "
       "'%1'), ('H01', 'RU', 1, '<P/>')"_s.arg(h1Signature),
       true},
      {"the signature logged in another market only",
       u"insert into OHotelSalePriceLog (Hotel, Market, Status, LogXML) values ('H01', 'DE', 1, "
       "'%1')"_s.arg(h1Signature),
       true},
      {"a regeneration in progress in another market",
       u"insert into OHotelSalePriceLog (Hotel, Market, Status) values ('H01', 'DE', 0)"_s, false},
      {"a season with HotelSaleChk NULL is no part of the signature",
       u"insert into OHotelSalePriceLog (Hotel, Market, Status, LogXML) values ('H01', 'RU', 1, "
       "'%1'); insert into HotelSeason (Hotel, Market, BegDate, EndDate, HotelSaleChk) values "
       "('H01', 'DE', '2019-01-01', '2019-12-31', null)"_s.arg(h1Signature),
       false},
  };
  for (const Case& c : cases) {
    Db().Exec(
        u"truncate OHotelSalePriceLog, demo.CallLog; delete from HotelSeason where "
        "Market = 'DE'"_s);
    if (!c.Setup.isEmpty())
      Db().Exec(c.Setup);
    RunWorker({{u"H01"_s, u"RU"_s}});
    EXPECT_EQ(Called(), c.Called ? QStringList{u"H01|RU"_s} : QStringList()) << c.What;
  }
  // The worker writes its line for an entry whether or not it goes on to call the routine, hence
  // one line per case.
  EXPECT_EQ(Lines().count(u"1 : H01-RU"_s), int(std::size(cases)));
}

TEST_F(TPriceListXMLStyle10Test, APoolRunsEachHotelOnceAndAgainOnlyWhenItsStateChanges)
{
  LaunchPool(3);
  for (int h = 1; h <= 10; ++h) {
    // The 4, 3, 3 split of ten hotels: H01-H04 for worker 1, H05-H07 for worker 2 and H08-H10 for
    // worker 3.
    const int worker = h <= 4 ? 1 : h <= 7 ? 2 : 3;
    EXPECT_EQ(Logged(u"%1 : H%2-RU"_s.arg(worker).arg(h, 2, 10, QChar(u'0'))), 1)
        << h << FLog.Text();
  }
  QStringList expected;
  for (int h = 1; h <= 10; ++h)
    expected.push_back(
        u"[\"H%1\", \"RU\", \"2019-03-04T00:00:00\", null, \"2019-03-04T00:00:00\", "
        "null, null]"_s.arg(h, 2, 10, QChar(u'0')));
  QStringList calls = Calls(u"usp_GenerateHotelSalePrice"_s);
  // Three workers call side by side, so the order of the calls is not fixed.
  calls.sort();
  EXPECT_EQ(calls, expected);

  // The session's signature agrees with the back office's: nothing changed, nothing is called.
  Db().Exec(u"truncate demo.CallLog"_s);
  LaunchPool(3);
  EXPECT_EQ(Called(), QStringList());
  // The offer is still on sale on 2019-03-04; only its end date differs, which is enough to change
  // the signature of H05 and of no other hotel.
  Db().Exec(u"update HotelSpo set SaleToDate = '2019-04-30' where Hotel = 'H05'"_s);
  LaunchPool(3);
  EXPECT_EQ(Called(), QStringList{u"H05|RU"_s});
  EXPECT_TRUE(FForm->Timer(10, TRunVariant::rvNormal).Enabled());
}

TEST_F(TPriceListXMLStyle10Test, TheMarketListSelectsHotelsAndCodesTravelAsTheyAre)
{
  // H1's market contains a quote, H2's is empty and A-1's contains a comma, which no market list
  // can name. With "R'U," H2 stays out, since the trailing comma adds no empty piece.
  Db().Exec(
      u"truncate Hotel, HotelSeason, HotelSpo;"
      "insert into Hotel (Code, HotelSaleChk) values ('H1', 1), ('H2', 1), ('A-1', 0);"
      "insert into HotelSeason (Hotel, Market, BegDate, EndDate, HotelSaleChk) values "
      "('H1', 'R''U', '2019-01-01', '2019-12-31', 1), ('H2', '', '2019-01-01', "
      "'2019-12-31', 1), ('A-1', 'R,U', '2019-01-01', '2019-12-31', 1);"
      "insert into OHotelSalePriceLog (Hotel, Market, Status, LogXML) values "
      "('A-1', 'R''U', 1, 'old')"_s);
  struct Case
  {
    QString Market;
    QStringList Called;
  } cases[] = {
      // A-1 is found through its log row and runs with its season's market.
      {u"R'U,"_s, {u"A-1|R,U"_s, u"H1|R'U"_s}},
      {QString(), {u"A-1|R,U"_s, u"H1|R'U"_s, u"H2|"_s}},
  };
  for (const Case& c : cases) {
    FForm.reset();
    // Removes the signatures logged by the previous pass, which would otherwise suppress the
    // calls, but keeps the 'old' row through which A-1 is found. The form was reset first so that
    // the next launch starts with the new Market value.
    Db().Exec(
        u"truncate demo.CallLog; delete from OHotelSalePriceLog where Status = 1 and LogXML "
        "<> 'old'; update HbQMXMLExpParams set Market = '%1' where StyleNo = 10"_s.arg(
            QString(c.Market).replace(u"'"_s, u"''"_s)));
    LaunchPool(1);
    QStringList called = Called();
    called.sort();
    EXPECT_EQ(called, c.Called) << c.Market.toStdString() << FLog.Text();
  }
  // A regeneration in progress stops the hotel's call.
  FForm.reset();
  // The Market setting is still empty from the last case, so H1 is held back only by the Status 0
  // row, although that row names another market. Emptying the log also removes A-1's way into the
  // search, which leaves H2.
  Db().Exec(
      u"truncate demo.CallLog, OHotelSalePriceLog;"
      "insert into OHotelSalePriceLog (Hotel, Market, Status) values ('H1', 'X', 0)"_s);
  LaunchPool(1);
  QStringList called = Called();
  called.sort();
  EXPECT_EQ(called, QStringList({u"H2|"_s}));
}

TEST_F(TPriceListXMLStyle10Test, AFailingEntryIsLoggedAndTheRestOfItsListRuns)
{
  Db().Exec(u"insert into demo.CallFault values ('usp_GenerateHotelSalePrice', 'H02', 'raise')"_s);
  LaunchPool(3);
  // Thread 1 holds H01-H04: the entries after the failing one still ran.
  QStringList called = Called();
  called.sort();
  QStringList expected;
  for (int h : {1, 3, 4, 5, 6, 7, 8, 9, 10})
    expected.push_back(u"H%1|RU"_s.arg(h, 2, 10, QChar(u'0')));
  EXPECT_EQ(called, expected);
  EXPECT_EQ(FLog.Count(u"Hotel Sale thread 1: H02-RU failed: demo back office: "
                       "usp_GenerateHotelSalePrice refused H02"_s),
            1)
      << FLog.Text();
  // A failed entry must not keep its worker from reporting its end: the count returns to 0 and the
  // pool's timer is armed again.
  EXPECT_EQ(FForm->ThrCount(), 0);
  EXPECT_TRUE(FForm->Timer(10, TRunVariant::rvNormal).Enabled());

  // A worker without a connection says how much it left undone.
  RunWorker({{u"H01"_s, u"RU"_s}, {u"H02"_s, u"RU"_s}}, u"no_such_database_s10"_s);
  // The connection fails before the first entry, so the number is the full length of the list.
  EXPECT_EQ(FLog.Count(u"Hotel Sale thread 1: no connection, 2 entries not run: "_s), 1)
      << FLog.Text();
}

TEST_F(TPriceListXMLStyle10Test, LostOrRefusedConnectionsSayHowManyEntriesWereNotRun)
{
  // A second loss at the first entry ends the worker with its whole list undone.
  RunSettings settings = Snapshot(u"TPriceListXMLStyle10"_s, 10);
  settings.WorkerNumber = 2;
  settings.WorkList = THotelSaleList{{u"H01"_s, u"RU"_s}, {u"H02"_s, u"RU"_s}, {u"H03"_s, u"RU"_s}};
  TPriceListXMLStyle10 worker(settings);
  // Has to be set before Execute. The entry at which the connection is lost counts as not run, so
  // all three are reported and the routine is never reached.
  worker.Observer = Killer(u"Style10Qry"_s, 2);
  worker.Execute();
  EXPECT_EQ(FLog.Count(u"Hotel Sale thread 2: connection lost, 3 entries not run: "_s), 1)
      << FLog.Text();
  EXPECT_EQ(Called(), QStringList());

  // The database refuses connections once the search has run: every worker says so, the pool
  // ends and its timer runs again.
  TWorkerRegistry registry = ProductionWorkerRegistry();
  const QString name = Db().Name();
  // Wraps the real planner so that the database closes between the search and the workers' own
  // connections. The name is captured by value because the form, which outlives this test body,
  // may hold on to the registry.
  for (TWorkerClass& entry : registry)
    if (entry.ClassName == u"TPriceListXMLStyle10"_s)
      entry.Planner = [name](TMainForm& form, const RunSettings& s) {
        std::vector<std::any> lists = TPriceListXMLStyle10::Planner(form, s);
        TestDatabase::AdminExec(u"alter database %1 allow_connections false"_s.arg(name));
        return lists;
      };
  // No form exists yet in this test, so this call starts one with the altered registry.
  LaunchPool(3, registry);
  TestDatabase::AdminExec(u"alter database %1 allow_connections true"_s.arg(name));
  // The counts are again the 4, 3, 3 split, so together the messages account for all ten hotels.
  for (const auto& [number, count] : {std::pair{1, 4}, {2, 3}, {3, 3}})
    EXPECT_EQ(
        FLog.Count(
            u"Hotel Sale thread %1: no connection, %2 entries not run: "_s.arg(number).arg(count)),
        1)
        << FLog.Text();
  EXPECT_EQ(FForm->ThrCount(), 0);
  EXPECT_TRUE(FForm->Timer(10, TRunVariant::rvNormal).Enabled());
}
