// TourIndexQry at growing sizes: one package and hotel of the generated demo back office at
// 24 (a small pair), 1,000, 4,000, 16,000 and 64,000 price rows (rooms and check-in dates grow
// together, the rules per date stay constant). After a warm-up, runs of the template (flights
// built before, untimed, as a worker builds them per package) alternate with runs of a baseline
// that renders the same price lines and occupancies as a flat list of Price elements; all on one
// session, as a worker's run is. Per shape it prints the medians, their ratio and the cost per
// row. Goals: ratio <= 6 for the small pair, <= 4 at 1,000 rows, <= 5 at 64,000 rows, and the
// ratio at 64,000 at most 1.5 times the ratio at 1,000. Every document must parse and carry a
// price on every Price element. Then the small pair runs 10,000 times more on the same session:
// the size of the session's working tables at the start and the end must stay bounded.
//
// Beside it, on the same shapes and session, the style-3 and the only-hotel templates (with
// early booking, as their early-booking runs call them): each one's ratio to TourIndexQry and to
// the baseline is printed, and each one's baseline ratio at 64,000 must be at most 1.5 times the
// one at 1,000 (a function that does not inline, or a missing index, shows as growth). They
// price rooms and boards that TourIndexQry leaves out, so only their documents' prices are
// checked, not their number.
//
// Runs in a database of its own, copied from the demo back office (HB_BENCH_DATABASE, else
// "backoffice") and dropped at the end. --smoke: one tiny size, 50 session calls, no target.

#include "bench/BenchDatabase.h"
#include "data/SqlTemplates.h"
#include "db/Connection.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QCoreApplication>

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

struct Size
{
  int Rooms;
  int Dates;
  int ExpectedRows;  // rooms x 2 boards x dates x 2 nights x 2 occupancies
};

struct Measure
{
  int Rows = 0;
  double TemplateMs = 0;
  double BaselineMs = 0;
  double Style3Ms = 0;
  double OnlyHotelMs = 0;
  double Ratio() const { return TemplateMs / BaselineMs; }
};

// The templates measured beside TourIndexQry, with their medians in a Measure.
struct OtherTemplate
{
  const char* Name;
  double Measure::*Ms;
};
const OtherTemplate kOthers[] = {{"Style3Qry", &Measure::Style3Ms},
                                 {"TourIndexOnlyHotelQry", &Measure::OnlyHotelMs}};

constexpr int kPackage = 1001;
const QString kHotel = u"H0001"_s;

// The same price lines and occupancies as TourIndexQry prices, without any of its rules, as one
// flat list of Price elements. The elements are joined as text, as the template joins its large
// levels: PostgreSQL's xmlagg copies what it has gathered for every element it adds, which would
// make the baseline itself grow with the square of the rows.
const QString kBaseline =
    uR"(
select '<PriceLists>'
       || string_agg(xmlelement(name "Price",
                        xmlattributes(pa.CatPackID || '-' || pa.RecNo || '-' || pp.RecNo || '-'
                                        || hap.RecID as "UKey",
                                      hap.Adult as "Adults", pp.CheckIn as "CheckIn",
                                      pp.Night as "Night", pp.SaleAdl * hap.Adult as "Price"))::text,
                     '' order by pa.Room, pa.Accom, pa.Board, pp.CheckIn, pp.Night, hap.Adult,
                                 hap.RecID)
       || '</PriceLists>' as doc
from CatPriceA pa
join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
join CatalogPack P on P.RecID = pa.CatPackID
left join ParamSystem s on s.Market = P.Market
join HotelRoom hr on hr.Hotel = pa.Hotel and hr.Code = pa.Room
join HotelAccom ha on ha.Hotel = pa.Hotel and ha.Room = pa.Room and ha.Code = pa.Accom
join HotelBoard hb on hb.Hotel = pa.Hotel and hb.Code = pa.Board
join HotelAccomPax hap
  on hap.Hotel = pa.Hotel and hap.Room = pa.Room and hap.Accom = pa.Accom and hap.Adult < 10
where pa.CatPackID = :CatPackId and pa.Hotel = :Hotel and pa.Status = 1
  and pp.CheckIn >= date_trunc('day', cast(:Now as timestamp))
  and (hr.VisiblePL is null or hr.VisiblePL = 'Y') and (hr.VisibleXML is null or hr.VisibleXML = 1)
  and (hb.VisiblePL is null or hb.VisiblePL = 'Y') and (hb.VisibleXML is null or hb.VisibleXML = 1)
  and ha.MaxAdl <= coalesce(s.HbQM_XMLMaxAdl, ha.MaxAdl)
  and ha.MaxChd <= coalesce(s.HbQM_XMLMaxChd, ha.MaxChd)
  and pp.Night <= coalesce(s.HbQM_XMLMaxNight, pp.Night))"_s;

const QDateTime kNow(QDate(2030, 1, 15), QTime(10, 0));

Measure MeasureSize(db::Connection& connection, const Size& size, int warmUps, int runs,
                    int sessionCalls = 0, long* sizeBefore = nullptr, long* sizeAfter = nullptr)
{
  // Rules per date constant: one of each kind per 25 check-in dates.
  db::Statement generate(connection,
                         u"select count(*) from demo.generate(1, 1, 1, :Rooms, :Dates, 2, 2, "
                         ":Rules, '2030-01-15')"_s);
  generate.ParamByName(u"Rooms").SetInteger(size.Rooms);
  generate.ParamByName(u"Dates").SetInteger(size.Dates);
  generate.ParamByName(u"Rules").SetInteger(std::max(1, size.Dates / 25));
  generate.Execute();
  db::Statement(connection, u"analyze"_s).Execute();

  db::Statement flights(connection, SqlTemplate(u"TmpFlightQry"_s), u"TmpFlightQry"_s);
  db::Statement fill(connection, SqlTemplate(u"InsTmpFlight"_s), u"InsTmpFlight"_s);
  fill.ParamByName(u"CatPackID").SetInteger(kPackage);
  db::Statement priceList(connection, SqlTemplate(u"TourIndexQry"_s), u"TourIndexQry"_s);
  priceList.ParamByName(u"CatPackId").SetInteger(kPackage);
  priceList.ParamByName(u"Hotel").SetString(kHotel);
  priceList.ParamByName(u"MinCheckIn").SetDateTime(kNow.addDays(-10));
  priceList.ParamByName(u"MaxCheckIn").SetDateTime(kNow.addDays(-10));
  priceList.ParamByName(u"WithEB").SetSmallInt(1);
  priceList.ParamByName(u"LatestEB").SetSmallInt(0);
  priceList.ParamByName(u"hasEB").SetInOut(true);
  std::vector<std::unique_ptr<db::Statement>> others;
  for (const OtherTemplate& other : kOthers) {
    const QString name = QString::fromLatin1(other.Name);
    auto& q =
        others.emplace_back(std::make_unique<db::Statement>(connection, SqlTemplate(name), name));
    q->ParamByName(u"CatPackId").SetInteger(kPackage);
    q->ParamByName(u"Hotel").SetString(kHotel);
    q->ParamByName(u"MinCheckIn").SetNull(db::FieldType::ftDateTime);
    q->ParamByName(u"MaxCheckIn").SetNull(db::FieldType::ftDateTime);
    q->ParamByName(u"WithEB").SetSmallInt(1);
    q->ParamByName(u"hasEB").SetInOut(true);
  }
  db::Statement baseline(connection, kBaseline, u"Baseline"_s);
  baseline.ParamByName(u"CatPackId").SetInteger(kPackage);
  baseline.ParamByName(u"Hotel").SetString(kHotel);
  baseline.ParamByName(u"Now").SetDateTime(kNow);

  Measure measure;
  std::vector<double> templateMs, baselineMs;
  std::vector<std::vector<double>> otherMs(others.size());
  for (int run = -warmUps; run < runs; ++run) {  // runs below 0 warm up
    flights.Execute();
    fill.Execute();
    priceList.ParamByName(u"hasEB").SetSmallInt(0);
    QByteArray document, flat;
    const auto t0 = Clock::now();
    const bool written = priceList.ExecuteXml(document);
    const auto t1 = Clock::now();
    baseline.ExecuteXml(flat);
    const auto t2 = Clock::now();
    int prices = 0, flatPrices = 0;
    if (!written || !CountPrices(document, "Price", prices) ||
        !CountPrices(flat, "Price", flatPrices) || prices != flatPrices) {
      std::fprintf(stderr,
                   "TourIndexQryBench: wrong document at %d price rows (%d prices, baseline "
                   "%d)\n",
                   size.ExpectedRows, prices, flatPrices);
      throw db::EDatabaseError(u"document check failed"_s);
    }
    measure.Rows = prices;
    if (run >= 0) {
      templateMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      baselineMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    for (size_t i = 0; i < others.size(); ++i) {
      others[i]->ParamByName(u"hasEB").SetSmallInt(0);
      QByteArray otherDocument;
      const auto s0 = Clock::now();
      const bool otherWritten = others[i]->ExecuteXml(otherDocument);
      const auto s1 = Clock::now();
      int otherPrices = 0;
      const char* priceAttribute = i == 0 ? "SalePrice" : "Price";
      if (!otherWritten || !CountPrices(otherDocument, priceAttribute, otherPrices) ||
          otherPrices < prices) {
        std::fprintf(stderr, "TourIndexQryBench: wrong %s document at %d price rows (%d prices)\n",
                     kOthers[i].Name, size.ExpectedRows, otherPrices);
        throw db::EDatabaseError(u"document check failed"_s);
      }
      if (run >= 0)
        otherMs[i].push_back(std::chrono::duration<double, std::milli>(s1 - s0).count());
    }
  }
  measure.TemplateMs = Median(templateMs);
  measure.BaselineMs = Median(baselineMs);
  for (size_t i = 0; i < others.size(); ++i)
    measure.*kOthers[i].Ms = Median(otherMs[i]);

  if (sessionCalls > 0) {
    // The pages of the session's working tables (and of the flights), before and after many
    // more calls on this session.
    db::Query pages(connection,
                    u"select coalesce(sum(pg_relation_size(c.oid)), 0)::bigint as bytes "
                    "from pg_class c where c.relnamespace = pg_my_temp_schema() "
                    "and c.relkind in ('r', 'i', 't')"_s);
    const auto bytes = [&pages] {
      pages.Open();
      const long value = static_cast<long>(pages.FieldByName(u"bytes").AsLargeInt());
      pages.Close();
      return value;
    };
    *sizeBefore = bytes();
    for (int call = 0; call < sessionCalls; ++call) {
      flights.Execute();
      fill.Execute();
      QByteArray document;
      if (!priceList.ExecuteXml(document))
        throw db::EDatabaseError(u"no document in the session run"_s);
    }
    *sizeAfter = bytes();
  }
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
  if (!OpenBenchCopy("TourIndexQryBench", "tourindex", admin, database))
    return 2;

  // The first shape is the small pair.
  std::vector<Size> sizes;
  if (smoke)
    sizes = {{1, 5, 40}};
  else
    sizes = {{1, 3, 24}, {5, 25, 1000}, {10, 50, 4000}, {20, 100, 16000}, {40, 200, 64000}};
  const int sessionCalls = smoke ? 50 : 10000;
  long sizeBefore = 0, sizeAfter = 0;
  std::vector<Measure> results;
  int status = 0;
  try {
    // The template compiles no expressions (jit off); neither does the baseline, so that compile
    // time never flatters the ratio.
    db::Connection connection;
    OpenBenchDatabase(connection, database, u"2030-01-15 10:00:00"_s);
    for (const Size& size : sizes) {
      // The small pair repeats often enough for its plans to settle and its median to hold.
      const bool small = &size == &sizes.front();
      const int warmUps = small ? 10 : 1;
      int runs = small ? 51 : 5;
      if (smoke)
        runs = 1;
      results.push_back(MeasureSize(connection, size, warmUps, runs, small ? sessionCalls : 0,
                                    &sizeBefore, &sizeAfter));
      if (results.back().Rows != size.ExpectedRows) {
        std::fprintf(stderr, "TourIndexQryBench: %d price rows, expected %d\n", results.back().Rows,
                     size.ExpectedRows);
        status = 3;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "TourIndexQryBench: %s\n", e.what());
    status = 2;
  }
  DropBenchCopy(admin, database);
  if (status != 0)
    return status;

  std::printf("TourIndexQryBench: medians after a warm-up (small pair: 51 runs, else 5)\n");
  std::printf("  %8s %16s %12s %8s %8s %14s %14s\n", "rows", "TourIndexQry ms", "baseline ms",
              "ratio", "goal", "us/row", "baseline us/row");
  bool holds = true;
  for (size_t i = 0; i < results.size(); ++i) {
    const Measure& m = results[i];
    // Goals by shape: the small pair, 1,000 rows, 64,000 rows; none between.
    const double goal = smoke ? 0 : i == 0 ? 6 : m.Rows == 1000 ? 4 : m.Rows == 64000 ? 5 : 0;
    char goalText[16] = "-";
    if (goal > 0)
      std::snprintf(goalText, sizeof goalText, "<= %.0f", goal);
    const bool met = goal == 0 || m.Ratio() <= goal;
    holds = holds && met;
    std::printf("  %8d %16.2f %12.2f %8.2f %8s %14.2f %14.2f%s\n", m.Rows, m.TemplateMs,
                m.BaselineMs, m.Ratio(), goalText, 1000.0 * m.TemplateMs / m.Rows,
                1000.0 * m.BaselineMs / m.Rows, met ? "" : "  FAILS");
  }
  std::printf("  %8s %24s %10s %12s %14s\n", "rows", "template", "ms", "/ TourIndex", "/ baseline");
  for (const Measure& m : results)
    for (const OtherTemplate& other : kOthers)
      std::printf("  %8d %24s %10.2f %12.2f %14.2f\n", m.Rows, other.Name, m.*other.Ms,
                  m.*other.Ms / m.TemplateMs, m.*other.Ms / m.BaselineMs);
  // Bounded: the working tables may grow by their largest call, not with the number of calls.
  const bool bounded = sizeAfter <= std::max(2 * sizeBefore, sizeBefore + 2L * 1024 * 1024);
  std::printf(
      "TourIndexQryBench: session working tables %ld bytes before and %ld bytes after "
      "%d more calls: %s\n",
      sizeBefore, sizeAfter, sessionCalls, bounded ? "bounded" : "GROWS");
  if (smoke) {
    std::printf("TourIndexQryBench: goals not checked (smoke run)\n");
    return 0;
  }
  const double growth = results.back().Ratio() / results[1].Ratio();
  bool grows = growth <= 1.5;
  std::printf("TourIndexQryBench: ratio at %d / ratio at %d = %.2f (goal <= 1.50): %s\n",
              results.back().Rows, results[1].Rows, growth, grows ? "holds" : "FAILS");
  for (const OtherTemplate& other : kOthers) {
    const double otherGrowth = (results.back().*other.Ms / results.back().BaselineMs) /
                               (results[1].*other.Ms / results[1].BaselineMs);
    const bool holdsToo = otherGrowth <= 1.5;
    grows = grows && holdsToo;
    std::printf("TourIndexQryBench: %s baseline ratio at %d / at %d = %.2f (goal <= 1.50): %s\n",
                other.Name, results.back().Rows, results[1].Rows, otherGrowth,
                holdsToo ? "holds" : "FAILS");
  }
  return holds && grows && bounded ? 0 : 1;
}
