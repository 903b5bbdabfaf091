#pragma once

// The benchmark of a group price-list template (MerlinQry, INVIAQry): the group of hotel H0001
// and holiday package HP0001 (market DE, operator OP1) of the generated demo back office at about
// 1,000, 4,000, 16,000 and 64,000 price rows (rooms and check-in dates grow together, the rules
// per date stay constant). After a warm-up, five runs of the template alternate with five runs of
// a baseline that renders the same price lines and occupancies as a flat list of Price elements.
// Target: the template's cost per row grows with the size no faster than the baseline's, within
// half again (ratio at the largest size at most 1.5 times the ratio at the smallest). Every
// document must parse, carry a price on every Price element and hold as many as the baseline.
//
// Runs in a database of its own, copied from the demo back office (HB_BENCH_DATABASE, else
// "backoffice") and dropped at the end. --smoke: one tiny size, no target.

#include "bench/BenchDatabase.h"
#include "data/SqlTemplates.h"
#include "db/Connection.h"
#include "db/EDatabaseError.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace group_bench {

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

struct Size
{
  int Rooms;
  int Dates;
};

struct Measure
{
  int Rows = 0;
  double TemplateMs = 0;
  double BaselineMs = 0;
  double AfterMs = 0;  // the worker's step after the document (Bench::After), median
  double Ratio() const { return TemplateMs / BaselineMs; }
};

// What differs between the group templates. Program names the output; Tag the database copy.
// Prepare runs on the benchmark's connection after each size is generated (extra rows the
// template should meet); SetUp gives the template its parameters once per size; BeforeRun runs
// before every execution, untimed (what the worker does before each attempt). After, when set,
// is the worker's step on the template's real output of each run, once it is checked: it returns
// its time in milliseconds (what it sets up untimed is left out) and throws when the step fails;
// at the largest size its median may take at most AfterBound x the template's median.
struct Bench
{
  const char* Program;
  const char* Tag;
  QString Template;
  std::function<void(db::Connection&)> Prepare;
  std::function<void(db::Statement&)> SetUp;
  std::function<void(db::Connection&)> BeforeRun;
  std::function<double(db::Connection&, QByteArray&)> After;
  const char* AfterName = "";
  double AfterBound = 0;
};

inline const QString kHotel = u"H0001"_s;
inline const QString kHolPack = u"HP0001"_s;

// The same price lines and occupancies as the templates price, without any of their rules, as
// one flat list of Price elements, joined as text as the templates join their price trees.
inline const QString kBaseline =
    uR"(
select '<PriceLists>'
       || string_agg(xmlelement(name "Price",
                        xmlattributes(pa.CatPackID || '-' || pa.RecNo || '-' || pp.RecNo || '-'
                                        || hap.RecID as "UKey",
                                      hap.Adult as "Adult", pp.CheckIn as "CheckIn",
                                      pp.Night as "Night",
                                      pp.SalePrice as "SalePrice"))::text,
                     '' order by pa.Room, pa.Accom, pa.Board, pp.CheckIn, pp.Night, hap.Adult,
                                 hap.RecID)
       || '</PriceLists>' as doc
from CatalogPack P
join CatPriceA pa on pa.CatPackID = P.RecID
join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
join HotelRoom hr on hr.Hotel = pa.Hotel and hr.Code = pa.Room
join HotelAccom ha on ha.Hotel = pa.Hotel and ha.Room = pa.Room and ha.Code = pa.Accom
join HotelBoard hb on hb.Hotel = pa.Hotel and hb.Code = pa.Board
join HotelAccomPax hap on hap.Hotel = pa.Hotel and hap.Room = pa.Room and hap.Accom = pa.Accom
where P.HolPack = :HolPack and pa.Hotel = :Hotel and pa.Status = 1 and P.Ready = 'Y'
  and coalesce(P.PackType, '') not in ('', 'T')
  and P.SaleBegDate <= date_trunc('day', cast(:Now as timestamp))
  and date_trunc('day', cast(:Now as timestamp)) <= P.SaleEndDate
  and pp.CheckIn >= date_trunc('day', cast(:Now as timestamp))
  and coalesce(hr.VisiblePL, 'Y') = 'Y' and coalesce(ha.VisiblePL, 'Y') = 'Y'
  and coalesce(hb.VisiblePL, 'Y') = 'Y')"_s;

inline const QDateTime kNow(QDate(2030, 1, 15), QTime(10, 0));

inline Measure MeasureSize(db::Connection& connection, const Bench& bench, const Size& size,
                           int runs)
{
  // Rules per date constant: one of each kind per 25 check-in dates.
  db::Statement generate(connection,
                         u"select count(*) from demo.generate(1, 1, 1, :Rooms, :Dates, 2, 2, "
                         ":Rules, '2030-01-15')"_s);
  generate.ParamByName(u"Rooms").SetInteger(size.Rooms);
  generate.ParamByName(u"Dates").SetInteger(size.Dates);
  generate.ParamByName(u"Rules").SetInteger(std::max(1, size.Dates / 25));
  generate.Execute();
  if (bench.Prepare)
    bench.Prepare(connection);
  db::Statement(connection, u"analyze"_s).Execute();

  db::Statement priceList(connection, SqlTemplate(bench.Template), bench.Template);
  priceList.ParamByName(u"hasEB").SetInOut(true);
  priceList.ParamByName(u"hasPrice").SetInOut(true);
  priceList.ParamByName(u"Hotel").SetString(kHotel);
  priceList.ParamByName(u"HolPack").SetString(kHolPack);
  priceList.ParamByName(u"Market").SetString(u"DE"_s);
  priceList.ParamByName(u"Operator").SetString(u"OP1"_s);
  bench.SetUp(priceList);
  db::Statement baseline(connection, kBaseline, u"Baseline"_s);
  baseline.ParamByName(u"HolPack").SetString(kHolPack);
  baseline.ParamByName(u"Hotel").SetString(kHotel);
  baseline.ParamByName(u"Now").SetDateTime(kNow);

  Measure measure;
  std::vector<double> templateMs, baselineMs, afterMs;
  for (int run = -1; run < runs; ++run) {  // run -1 warms up
    if (bench.BeforeRun)
      bench.BeforeRun(connection);
    priceList.ParamByName(u"hasEB").SetSmallInt(0);
    priceList.ParamByName(u"hasPrice").SetSmallInt(1);
    QByteArray document, flat;
    const auto t0 = Clock::now();
    const bool written = priceList.ExecuteXml(document);
    const auto t1 = Clock::now();
    baseline.ExecuteXml(flat);
    const auto t2 = Clock::now();
    int prices = 0, flatPrices = 0;
    if (!written || !CountPrices(document, "SalePrice", prices) ||
        !CountPrices(flat, "SalePrice", flatPrices) || prices != flatPrices) {
      std::fprintf(stderr, "%s: wrong document at %d rooms x %d dates (%d prices, baseline %d)\n",
                   bench.Program, size.Rooms, size.Dates, prices, flatPrices);
      throw db::EDatabaseError(u"document check failed"_s);
    }
    measure.Rows = prices;
    const double after = bench.After ? bench.After(connection, document) : 0.0;
    if (run >= 0) {
      templateMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      baselineMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      afterMs.push_back(after);
    }
  }
  measure.TemplateMs = Median(templateMs);
  measure.BaselineMs = Median(baselineMs);
  measure.AfterMs = Median(afterMs);
  return measure;
}

// The benchmark's main: 0 when the target holds (or on a smoke run), 1 when it fails, 2 when the
// benchmark cannot run.
inline int Run(int argc, char** argv, const Bench& bench)
{
  QCoreApplication app(argc, argv);
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  UseEmbeddedSessionScripts();

  db::Connection admin;
  QByteArray database;
  if (!OpenBenchCopy(bench.Program, bench.Tag, admin, database))
    return 2;

  std::vector<Size> sizes;
  if (smoke)
    sizes = {{1, 5}};
  else
    sizes = {{5, 25}, {10, 50}, {20, 100}, {40, 200}};
  std::vector<Measure> results;
  int status = 0;
  try {
    // The template compiles no expressions (jit off); neither does the baseline, so that compile
    // time never flatters the ratio.
    db::Connection connection;
    OpenBenchDatabase(connection, database, u"2030-01-15 10:00:00"_s);
    for (const Size& size : sizes)
      results.push_back(MeasureSize(connection, bench, size, smoke ? 1 : 5));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", bench.Program, e.what());
    status = 2;
  }
  DropBenchCopy(admin, database);
  if (status != 0)
    return status;

  const QByteArray column = bench.Template.toUtf8() + " ms";
  std::printf("%s: median of %d runs after a warm-up\n", bench.Program, smoke ? 1 : 5);
  std::printf("  %8s %13s %12s %8s %14s %14s\n", "rows", column.constData(), "baseline ms", "ratio",
              "us/row", "baseline us/row");
  for (const Measure& m : results)
    std::printf("  %8d %13.1f %12.1f %8.2f %14.2f %14.2f\n", m.Rows, m.TemplateMs, m.BaselineMs,
                m.Ratio(), 1000.0 * m.TemplateMs / m.Rows, 1000.0 * m.BaselineMs / m.Rows);
  if (smoke) {
    std::printf("%s: growth not checked (smoke run)\n", bench.Program);
    return 0;
  }
  const double growth = results.back().Ratio() / results.front().Ratio();
  bool holds = growth <= 1.5;
  std::printf("%s: ratio at %d / ratio at %d = %.2f (target <= 1.50): %s\n", bench.Program,
              results.back().Rows, results.front().Rows, growth, holds ? "holds" : "FAILS");
  if (bench.After) {
    const Measure& largest = results.back();
    const double share = largest.AfterMs / largest.TemplateMs;
    const bool within = share <= bench.AfterBound;
    std::printf(
        "%s: %s of the %d-row document %.1f ms = %.3f x its template time (target <= "
        "%.2f): %s\n",
        bench.Program, bench.AfterName, largest.Rows, largest.AfterMs, share, bench.AfterBound,
        within ? "holds" : "FAILS");
    holds = holds && within;
  }
  return holds ? 0 : 1;
}

}  // namespace group_bench
