// Style 10's costs, as ratios within one run:
//  1. 400 entries (40 with --smoke) on a stand-in procedure that sleeps 10 ms, through the real
//     pool launch (the "Hotel Sales" button: planner, workers, end reports), with ThreadCount 8
//     against 1. Target: at least 5 times faster.
//  2. Generated back offices of 1,000 and 10,000 hotels in hotel sales (20 and 200 with
//     --smoke), nothing changed since the last regeneration: the time per search row of
//     SearchHotelSalesQry and per entry of Style10Qry (a worker over every entry, which calls
//     nothing). Target: each at the larger size at most 1.5 times that at the smaller.
// The smoke run checks no target.
//   HotelSaleBench [--smoke]

#include "bench/BenchDatabase.h"
#include "data/SqlTemplates.h"
#include "db/Query.h"
#include "exporter/TMainForm.h"
#include "exporter/styles/TPriceListXMLStyle10.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using Steady = std::chrono::steady_clock;

namespace {

constexpr double kSpeedUpTarget = 5.0;
constexpr double kScaleTarget = 1.5;

double Seconds(Steady::duration d)
{
  return std::chrono::duration<double>(d).count();
}

db::ConnectionSettings Database(const QByteArray& name)
{
  db::ConnectionSettings settings = BenchConnectionSettings();
  settings.DataBaseName = QString::fromUtf8(name);
  return settings;
}

// A copy of the template; false with the reason printed.
bool Copy(const QByteArray& name)
{
  std::string error;
  if (CopyBenchTemplate(name, &error))
    return true;
  std::fprintf(stderr, "HotelSaleBench: %s\n", error.c_str());
  return false;
}

void Drop(const QByteArray& name)
{
  db::Connection admin(u"HotelSaleBench"_s);
  db::ConnectionSettings settings = Database("postgres");
  admin.SetSettings(settings);
  if (admin.Open())
    db::Statement(admin, u"drop database if exists "_s + QString::fromUtf8(name), u"Drop"_s)
        .Execute();
}

void Exec(const db::ConnectionSettings& settings, const QString& sql)
{
  db::Connection connection(u"HotelSaleBench"_s);
  connection.SetSettings(settings);
  if (const Status opened = connection.Open(); !opened)
    throw std::runtime_error(opened.Message().toStdString());
  db::Statement(connection, sql, u"Setup"_s).Execute();
}

// 1. The pool's speed-up: seconds of one launch with threadCount workers.
double PoolLaunch(const db::ConnectionSettings& database, int threadCount)
{
  QTemporaryDir home;
  qputenv("HBXMLEXPORT_KEYDIR", home.path().toUtf8());
  QFile ini(home.filePath(u"HbDataProvider.INI"_s));
  ini.open(QIODevice::WriteOnly);
  ini.write((u"[DB Settings]\nServerName="_s + database.ServerName + u"\nDataBaseName="_s +
             database.DataBaseName + u"\nAuthentication=1\n"_s)
                .toUtf8());
  ini.close();
  TMainForm form(home.path());
  form.SetHasWindow(true);  // memo lines go to the (absent) view, not to the event log
  form.SetExitProcess([](int) {});
  form.AppInitialize(true);
  if (!form.IsStartupComplete())
    throw std::runtime_error("the back office is not reachable");
  if (const Status posted =
          form.DM->MemXMLExport.PostFields(10, {{fiActive, 1}, {fiThreadCount, threadCount}});
      !posted)
    throw std::runtime_error(posted.Message().toStdString());
  form.SetParams(u"XML"_s, 10);
  const auto t0 = Steady::now();
  form.RunNow(u"Hotel Sales"_s);
  while (form.ThrCount() > 0 || form.IsStyleRunning(10))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return Seconds(Steady::now() - t0);
}

struct Scale
{
  int Rows = 0;
  double PerRowMs = 0;
  double PerEntryMs = 0;
};

// 2. Search and statement times over a generated back office of saleHotels hotels in sales.
Scale Measure(const QByteArray& name, int saleHotels)
{
  const db::ConnectionSettings database = Database(name);
  Exec(database,
       u"select count(*) from demo.generate(1, 1, %1, 1, 1, 1, 1, 1)"_s.arg(2 * saleHotels));
  db::Connection connection(u"HotelSaleBench"_s);
  connection.SetSettings(database);
  if (const Status opened = connection.Open(); !opened)
    throw std::runtime_error(opened.Message().toStdString());
  const auto [market1, market2] = TPriceListXMLStyle10::MarketMacros(u"DE,AT,CH"_s);
  auto search = [&](THotelSaleList* entries) {
    db::Query query(connection, SqlTemplate(u"SearchHotelSalesQry"_s), u"SearchHotelSalesQry"_s);
    query.SetMacro(u"Market1", market1);
    query.SetMacro(u"Market2", market2);
    query.Open();
    int rows = 0;
    for (; !query.Eof(); query.Next(), ++rows)
      if (entries &&
          (entries->empty() || entries->back().Hotel != query.FieldByName(u"Hotel").AsString()))
        entries->push_back(
            {query.FieldByName(u"Hotel").AsString(), query.FieldByName(u"Market").AsString()});
    return rows;
  };
  THotelSaleList entries;
  Scale result;
  result.Rows = search(&entries);
  RunSettings settings;
  settings.ClassName = u"TPriceListXMLStyle10"_s;
  settings.Style = 10;
  settings.WorkerNumber = 1;
  settings.MainConnection = database;
  settings.WorkList = entries;
  TPriceListXMLStyle10(settings).Execute();  // the regeneration: every entry logged once

  const auto t0 = Steady::now();
  const int rows = search(nullptr);
  const auto t1 = Steady::now();
  TPriceListXMLStyle10(settings).Execute();  // nothing changed: no call
  const auto t2 = Steady::now();
  result.PerRowMs = rows > 0 ? Seconds(t1 - t0) * 1000 / rows : 0;
  result.PerEntryMs = entries.empty() ? 0 : Seconds(t2 - t1) * 1000 / double(entries.size());
  return result;
}

}  // namespace

int main(int argc, char** argv)
{
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  QCoreApplication app(argc, argv);
  UseEmbeddedSessionScripts();
  const QByteArray prefix = "hb_hotelsalebench_" + QByteArray::number(::getpid()) + '_';
  bool held = true;
  try {
    // 1. Pool: the entries, a sleeping stand-in, the seeded markets DE,AT,CH.
    const int entries = smoke ? 40 : 400;
    if (!Copy(prefix + "pool"))
      return 1;
    const db::ConnectionSettings pool = Database(prefix + "pool");
    Exec(pool,
         u"insert into Hotel (Code, HotelSaleChk) select 'H' || lpad(h::text, 4, '0'), 1 "
         "from generate_series(1, %1) h;"
         "insert into HotelSeason (Hotel, Market, BegDate, EndDate, HotelSaleChk) "
         "select Code, 'DE', localtimestamp - interval '1 day', localtimestamp + "
         "interval '1 year', 1 from Hotel;"
         "create or replace function dbo.usp_GenerateHotelSalePrice(p_Hotel text, "
         "p_Market text, p_ListDate timestamp, p_EndDate timestamp, p_BegDate timestamp, "
         "p_Room text, p_Board text, out ErrCode integer) language plpgsql as "
         "$$ begin perform pg_sleep(0.01); ErrCode := 0; end $$"_s.arg(entries));
    const double one = PoolLaunch(pool, 1);
    const double eight = PoolLaunch(pool, 8);
    Drop(prefix + "pool");
    const double speedUp = eight > 0 ? one / eight : 0;
    std::printf(
        "HotelSaleBench: %d entries, ThreadCount 1 %.3f s, 8 %.3f s: %.2f times faster "
        "(>= %.1f)\n",
        entries, one, eight, speedUp, kSpeedUpTarget);
    held = held && speedUp >= kSpeedUpTarget;

    // 2. Scale.
    const int small = smoke ? 20 : 1000, large = smoke ? 200 : 10000;
    if (!Copy(prefix + "small") || !Copy(prefix + "large"))
      return 1;
    const Scale a = Measure(prefix + "small", small);
    const Scale b = Measure(prefix + "large", large);
    Drop(prefix + "small");
    Drop(prefix + "large");
    const double rowRatio = a.PerRowMs > 0 ? b.PerRowMs / a.PerRowMs : 0;
    const double entryRatio = a.PerEntryMs > 0 ? b.PerEntryMs / a.PerEntryMs : 0;
    std::printf(
        "HotelSaleBench: %d and %d sale hotels: search %d and %d rows, %.4f and %.4f ms "
        "per row (%.2f, <= %.1f); Style10Qry %.3f and %.3f ms per entry (%.2f, <= %.1f)\n",
        small, large, a.Rows, b.Rows, a.PerRowMs, b.PerRowMs, rowRatio, kScaleTarget, a.PerEntryMs,
        b.PerEntryMs, entryRatio, kScaleTarget);
    held = held && rowRatio <= kScaleTarget && entryRatio <= kScaleTarget;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "HotelSaleBench: %s\n", error.what());
    return 1;
  }
  if (smoke)
    return 0;
  std::printf("HotelSaleBench: targets %s\n", held ? "hold" : "missed");
  return held ? 0 : 1;
}
