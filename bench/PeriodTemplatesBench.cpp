// The period templates at growing sizes: demo back offices of about 1,000, 4,000 and 16,000
// package and hotel pairs (300 hotels, one room), each pair with masters of styles 5 and 6 and
// about 3 periods under each, plus the generator's period requests. The stored signatures are
// current but for about 1 % of the rules, changed before the runs. After a warm-up, five runs of
// each template: the period search and the early-booking period search of style 5, the
// reconfiguration of style 5, the batch, and the bookkeeping of 100 periods (UpdCatXMLExpEx then
// UpdCatXMLExpDet); the writers run in a transaction that is rolled back, so every run finds the
// same rows. Beside the early-booking search runs a baseline that only builds the current
// signatures of the same candidates.
// Targets: each template's time per pair (the bookkeeping's per period) at the largest size at
// most 1.5 times that at the smallest; the early-booking search at most 1.25 times its baseline
// at every size.
//
// Runs in a database of its own, copied from the demo back office (HB_BENCH_DATABASE, else
// "backoffice") and dropped at the end. --smoke: one tiny size, no target.

#include "bench/BenchDatabase.h"
#include "data/SqlTemplates.h"
#include "db/Connection.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

enum Part { kSearch, kEBSearch, kEBBaseline, kReConfigure, kBatch, kBooking, kParts };
const char* const kPartNames[kParts] = {"SearchHotelExQry", "SearchHotelExEBQry",
                                        "EB baseline",      "ReConfigureDetQry",
                                        "BatchForSPOQry",   "UpdCatXMLExpEx+Det"};
constexpr int kBookings = 100;

struct Measure
{
  int Pairs = 0;
  int SearchRows = 0, ChangedRows = 0;
  double Ms[kParts] = {};
  // Per pair, the bookkeeping per period, in microseconds.
  double PerUnit(int part) const
  {
    return 1000.0 * Ms[part] / (part == kBooking ? kBookings : Pairs);
  }
};

// The early-booking search up to its comparison: the same candidates, stored rows and current
// signatures, summed so that none is left unbuilt.
QString EBBaseline()
{
  const QString search = SqlTemplate(u"SearchHotelExEBQry"_s);
  const qsizetype cut = search.indexOf(u",\nRanges as ("_s);
  if (cut < 0)
    throw db::EDatabaseError(u"SearchHotelExEBQry has no Ranges step"_s);
  return search.left(cut) +
         u"\nselect count(*) as Pairs, sum(length(concat(c.CurEBStr, c.CurKBStr, "
         "c.CurFlgPLSpoStr, c.CurHotPLSpoStr))) as Chars from Compared c"_s;
}

int ReadAll(db::Query& query)
{
  int rows = 0;
  for (query.Open(); !query.Eof(); query.Next())
    ++rows;
  query.Close();
  return rows;
}

void SetMacrosEmpty(db::Query& query)
{
  for (const char16_t* name : {u"B2B", u"B2C", u"HbSearchPub", u"OnlyHotel", u"Market"})
    if (query.HasMacro(QStringView(name)))
      query.SetMacro(QStringView(name), QString());
}

Measure MeasureSize(db::Connection& connection, int packages, int runs)
{
  db::Statement generate(connection,
                         u"select count(*) from demo.generate(1, :Packages, 300, 1, 3, 1, 1, 1, "
                         "'2024-05-15', 3)"_s);
  generate.ParamByName(u"Packages").SetInteger(packages);
  generate.Execute();

  db::Query search(connection, SqlTemplate(u"SearchHotelExQry"_s), u"SearchHotelExQry"_s);
  db::Query ebSearch(connection, SqlTemplate(u"SearchHotelExEBQry"_s), u"SearchHotelExEBQry"_s);
  db::Query baseline(connection, EBBaseline(), u"EBBaseline"_s);
  for (db::Query* q : {&search, &ebSearch, &baseline}) {
    q->ParamByName(u"DBName").SetString(connection.Settings().DataBaseName);
    q->ParamByName(u"StyleNo").SetSmallInt(5);
    SetMacrosEmpty(*q);
  }
  // Installs the session scripts outside the rolled-back transactions below.
  ReadAll(ebSearch);

  // Stored signatures as the early-booking search builds them now, then 1 % of the rules change.
  db::Statement(connection,
                uR"(
    update CatXMLExp x
    set EBStr = s.EBStr, KBStr = s.KBStr, FlgPLSpoStr = s.FlgPLSpoStr, HotPLSpoStr = s.HotPLSpoStr
    from (select x.RecID, c.*
          from CatXMLExp x
          join CatalogPack P on P.RecID = x.CatPackID
          cross join lateral pg_temp.StayWindow(x.CatPackID, x.Hotel) w
          cross join lateral pg_temp.BuildSignatures(
            x.CatPackID, x.Hotel, w.MinCheckIn, w.MaxCheckIn, dbo.DateOnly(pg_temp.HbNow()),
            P.Market, case when P.PasEBValid = 'Y' then 1 else 0 end, false, true) c) s
    where x.RecID = s.RecID)"_s)
      .Execute();
  db::Statement(connection,
                u"update HotelFeed set SupPer = coalesce(SupPer, 0) + 1 "
                "where RecID % 100 = 0"_s)
      .Execute();
  db::Statement(connection, u"update CatPriceSPO set ValDays = '0000001' where RecID % 100 = 0"_s)
      .Execute();
  db::Statement(connection, u"analyze"_s).Execute();

  Measure measure;
  db::Query pairs(connection, u"select count(distinct (CatPackID, Hotel)) as n from CatPriceA"_s);
  pairs.Open();
  measure.Pairs = pairs.FieldByName(u"n").AsInteger();
  pairs.Close();

  db::Statement begin(connection, u"begin"_s), rollback(connection, u"rollback"_s);
  db::Statement reconfigure(connection, SqlTemplate(u"ReConfigureDetQry"_s),
                            u"ReConfigureDetQry"_s);
  reconfigure.ParamByName(u"StyleNo").SetSmallInt(5);
  db::Statement batch(connection, SqlTemplate(u"BatchForSPOQry"_s), u"BatchForSPOQry"_s);
  db::Statement bookEx(connection, SqlTemplate(u"UpdCatXMLExpEx"_s), u"UpdCatXMLExpEx"_s);
  db::Statement bookDet(connection, SqlTemplate(u"UpdCatXMLExpDet"_s), u"UpdCatXMLExpDet"_s);
  // Periods spread over the whole back office.
  struct Booked
  {
    int CatPackID;
    QString Hotel;
    QDate First, Last;
  };
  std::vector<Booked> booked;
  db::Query sample(connection,
                   u"select CatPackID, Hotel, CheckIn1, CheckIn2 from CatXMLExpDet "
                   "where StyleNo = 5 order by md5(RecID::text) limit :N"_s);
  sample.ParamByName(u"N").SetInteger(kBookings);
  for (sample.Open(); !sample.Eof(); sample.Next())
    booked.push_back(
        {sample.FieldByName(u"CatPackID").AsInteger(), sample.FieldByName(u"Hotel").AsString(),
         sample.FieldByName(u"CheckIn1").AsDate(), sample.FieldByName(u"CheckIn2").AsDate()});
  sample.Close();
  if (booked.size() != kBookings)
    throw db::EDatabaseError(u"too few periods to book"_s);

  const std::function<void()> work[kParts] = {
      [&] { measure.SearchRows = ReadAll(search); },
      [&] { measure.ChangedRows = ReadAll(ebSearch); },
      [&] { ReadAll(baseline); },
      [&] { reconfigure.Execute(); },
      [&] { batch.Execute(); },
      [&] {
        for (const Booked& b : booked) {
          bookEx.ParamByName(u"CatPackID").SetInteger(b.CatPackID);
          bookEx.ParamByName(u"Hotel").SetString(b.Hotel);
          bookEx.ParamByName(u"WithEB").SetSmallInt(0);
          bookEx.ParamByName(u"StyleNo").SetSmallInt(5);
          bookEx.Execute();
          bookDet.ParamByName(u"CatPackID").SetInteger(b.CatPackID);
          bookDet.ParamByName(u"Hotel").SetString(b.Hotel);
          bookDet.ParamByName(u"MinCheckIn").SetDate(b.First);
          bookDet.ParamByName(u"MaxCheckIn").SetDate(b.Last);
          bookDet.ParamByName(u"StyleNo").SetSmallInt(5);
          bookDet.ParamByName(u"WithEB").SetSmallInt(0);
          bookDet.ParamByName(u"FileName").SetString(u"/out/p.XML"_s);
          bookDet.ParamByName(u"URL").SetString(QString());
          bookDet.ParamByName(u"ExpDate").SetDateTime(QDateTime(QDate(2024, 5, 15), QTime(10, 15)));
          bookDet.Execute();
        }
      },
  };
  std::vector<double> ms[kParts];
  for (int run = -1; run < runs; ++run) {  // run -1 warms up
    for (int part = 0; part < kParts; ++part) {
      const bool writes = part >= kReConfigure;
      if (writes)
        begin.Execute();
      const auto t0 = Clock::now();
      work[part]();
      const auto t1 = Clock::now();
      if (writes)
        rollback.Execute();
      if (run >= 0)
        ms[part].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  for (int part = 0; part < kParts; ++part)
    measure.Ms[part] = Median(ms[part]);
  return measure;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  UseEmbeddedSessionScripts();

  db::Connection admin;
  QByteArray database;
  if (!OpenBenchCopy("PeriodTemplatesBench", "periods", admin, database))
    return 2;

  // About three pairs per package.
  std::vector<int> sizes = smoke ? std::vector<int>{40} : std::vector<int>{334, 1334, 5334};
  std::vector<Measure> results;
  int status = 0;
  try {
    db::Connection connection;
    OpenBenchDatabase(connection, database, u"2024-05-15 10:15:30"_s);
    for (int packages : sizes)
      results.push_back(MeasureSize(connection, packages, smoke ? 1 : 5));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "PeriodTemplatesBench: %s\n", e.what());
    status = 2;
  }
  DropBenchCopy(admin, database);
  if (status != 0)
    return status;

  std::printf(
      "PeriodTemplatesBench: median of %d runs after a warm-up, us per pair "
      "(bookkeeping: per period)\n",
      smoke ? 1 : 5);
  std::printf("  %-20s", "pairs");
  for (const Measure& m : results)
    std::printf(" %10d", m.Pairs);
  std::printf(" %8s\n", "growth");
  std::printf("  %-20s", "found, changed");
  for (const Measure& m : results)
    std::printf(" %5d,%4d", m.SearchRows, m.ChangedRows);
  std::printf("\n");
  bool ok = true;
  for (int part = 0; part < kParts; ++part) {
    std::printf("  %-20s", kPartNames[part]);
    for (const Measure& m : results)
      std::printf(" %10.2f", m.PerUnit(part));
    const double growth = results.back().PerUnit(part) / results.front().PerUnit(part);
    const bool held = part == kEBBaseline || growth <= 1.5;
    ok = ok && held;
    std::printf(" %8.2f%s\n", growth, part == kEBBaseline ? "" : held ? "" : "  (over 1.5)");
  }
  std::printf("  %-20s", "EB search/baseline");
  for (const Measure& m : results) {
    const double ratio = m.Ms[kEBSearch] / m.Ms[kEBBaseline];
    ok = ok && ratio <= 1.25;
    std::printf(" %10.2f", ratio);
  }
  std::printf("\n");
  if (smoke) {
    std::printf("PeriodTemplatesBench: targets not checked (smoke run)\n");
    return 0;
  }
  std::printf("PeriodTemplatesBench: %s (growth <= 1.5, EB search/baseline <= 1.25)\n",
              ok ? "targets held" : "TARGET MISSED");
  return ok ? 0 : 1;
}
