// The Corvid feed at growing sizes, over 200 seeded hotels of market CZLUMOMAR. Archives are
// built from one template: a hotel, 20 rooms, check-in dates, five prices per date.
//
// 1. One archive of 2,000 prices, then one of 20,000: the cost per price may grow by half at
//    most (a literal walk of the price list per date grows with the square of the prices).
// 2. 20 archives, then 200 (one hotel each, 100 prices): the time per archive may grow by a
//    quarter at most (sessions, lists and catalogue reads must not grow with the run).
// Also printed: the share of the run spent in provider statements.
//
// Runs in a database of its own, copied from the demo back office (HB_BENCH_DATABASE, else
// "backoffice") and dropped at the end. --smoke: tiny sizes, no target.

#include "bench/BenchDatabase.h"
#include "common/ZipWriter.h"
#include "corvid/TCorvidXML.h"
#include "corvid/provider/TDatabaseManager.h"
#include "corvid/provider/TGlobalVars.h"
#include "data/SqlTemplates.h"
#include "db/Connection.h"
#include "db/EDatabaseError.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// The one instant of the whole benchmark. It must stay equal to the hbxmlexport.now text set in
// main and to the 20300115 in the archive names; the check-in dates in ArchiveXml start after it.
const QDateTime kNow(QDate(2030, 1, 15), QTime(3, 0));
// With kPricesPerDate this gives 20 * 5 = 100 prices per check-in date, the factor main uses to
// turn price counts into dates.
constexpr int kRooms = 20;
constexpr int kPricesPerDate = 5;

// The rows and the generated archives must agree: hotels B0001 to B0200, locations 900010 and
// 900020, market CZLUMOMAR, and the agency and user that Feed logs in with. Only the market may
// already be in the template; any other duplicate raises and ends the benchmark with status 2.
const QString kSeed =
    uR"(
insert into Market (Code, Name, Lang, Cur) values ('CZLUMOMAR', 'Lumo CZ', 'CZ', 'CZK')
  on conflict do nothing;
insert into Operator (Code) values ('BLUMO');
insert into Office (Code, Name, Operator, Market) values ('BOF1', 'Bench', 'BLUMO', 'CZLUMOMAR');
insert into Agency (Code, Name, Status, OprOffice, MainOffice, BlackList, WorkType, AgreeCheck)
  values ('BAG1', 'Bench agency', 'Y', 'BOF1', '', 'N', 1, 0);
insert into AgencyUser (Agency, Code, Name, Pass, Status) values ('BAG1', 'U1', 'U', 'Secret', 'Y');
insert into Location (RecID, Code, Name, ParentID, LocType, City, Town) values
  (900010, 'BC', 'Bench country', null, 1, null, null),
  (900020, 'BY', 'Bench city', 900010, 3, 900020, 0);
insert into Hotel (Code, Name, Location, Category)
  select 'B' || lpad(g::text, 4, '0'), 'Bench ' || g, 900020, '4*' from generate_series(1, 200) g;
insert into HotelPict (Hotel, Picture, Status)
  select Code, 'p.jpg', 'Y' from Hotel where Code like 'B0%';
insert into HotelTextCat (Code, Name) values ('BGEN', 'General');
insert into HotelPres (Hotel, Market, TextCat, TextType, PresText)
  select Code, 'CZLUMOMAR', 'BGEN', 'T', '<p>Text of ' || Code || '</p>' from Hotel
  where Code like 'B0%';
analyze;
)"_s;

// A price list of one hotel: kRooms room items of board AI with dates check-in dates each.
QByteArray ArchiveXml(const QString& hotel, int dates)
{
  // One arg call fills both %1 places, so the hotel's code also serves as its name.
  QString xml =
      uR"(<?xml version="1.0" encoding="utf-8"?><PriceLists><References><Hotels>)"
      uR"(<Hotel Hotel="%1" Category="4*" Name="%1" Country="900010" City="900020"/>)"
      uR"(</Hotels><Boards><Board Board="AI" Name="All inclusive"/></Boards><Flights>)"
      uR"(<Flight Direction="Departure" DepCity="Praha"/></Flights></References>)"
      uR"(<PriceList><Hotel Package="BPK">)"_s.arg(hotel);
  const QDate first(2030, 2, 1);
  for (int r = 0; r < kRooms; ++r) {
    xml += uR"(<Room Room="R%1" Accom="2A" Board="AI">)"_s.arg(r);
    for (int d = 0; d < dates; ++d) {
      // The number is unique within the archive while there are fewer than 100000 dates: room 3,
      // day 7 gives 300007.
      xml +=
          uR"(<Date PRecNo="%1" CheckIn="%2T00:00:00" Night="7" Cur="EUR">)"_s.arg(r * 100000 + d)
              .arg(first.addDays(d).toString(u"yyyy-MM-dd"_s));
      // PriceRecID depends on the room and the price's place only, so it repeats on each date:
      // room 3, fifth price gives 34. The sale price moves with the date, 100 on the first and 107
      // on the eighth, and is the same for all five prices of a date.
      for (int k = 0; k < kPricesPerDate; ++k)
        xml +=
            uR"(<Price PriceRecID="%1" Accomodation="%2 Adl" SalePrice="%3" OldSalePrice="%4"/>)"_s
                .arg(r * 10 + k)
                .arg(k + 1)
                .arg(100 + d)
                .arg(120 + d);
      xml += u"</Date>"_s;
    }
    xml += u"</Room>"_s;
  }
  xml += u"</Hotel></PriceList></PriceLists>"_s;
  return xml.toUtf8();
}

// The times of one Feed call, both in milliseconds: the wall time of Execute, and the part of it
// the connection's observer counted in statements.
struct Result
{
  double Ms = 0;
  double ProviderMs = 0;
};

// One feed run over archives (hotel count, dates each) in a fresh source folder.
Result Feed(db::Connection& connection, const QString& home, int hotels, int dates)
{
  // Source and output are emptied first, so archives of an earlier, larger run are not fed again.
  // The docs folder is only created, and its contents stay from run to run.
  const QString source = home + u"/src"_s;
  QDir(source).removeRecursively();
  QDir(home + u"/out"_s).removeRecursively();
  QDir().mkpath(source);
  QDir().mkpath(home + u"/out"_s);
  QDir().mkpath(home + u"/docs"_s);
  for (int h = 1; h <= hotels; ++h) {
    // Padded to four digits to match the seeded codes: 7 gives B0007.
    const QString hotel = u"B%1"_s.arg(h, 4, 10, QChar(u'0'));
    const QString stem = hotel + u"_20300115_CZLUMOMAR"_s;
    // Building and zipping happen before the clock starts, so their cost is not in the result.
    const Status made = WriteZipArchiveFromBytes(source + u'/' + stem + u".zip"_s, stem + u".xml"_s,
                                                 ArchiveXml(hotel, dates));
    if (!made.IsOk())
      throw std::runtime_error(made.Message().toStdString());
  }
  TCorvidSettings settings;
  settings.TourOperatorName = u"Bench"_s;
  settings.HomeFolder = home;
  settings.Logins[u"CZLUMOMAR"_s] =
      TCorvidLogin{u"bo"_s, u"BAG1"_s, u"U1"_s, u"Secret"_s, {}, false};
  qint64 providerUs = 0;
  // Only events without the Before flag add their duration. The lambda holds a reference to the
  // local providerUs, while the connection outlives this call.
  connection.SetObserver([&](const db::StatementEvent& e) {
    if (!e.Before)
      providerUs += e.DurationUs;
  });
  const TDataConnectionScope scope(connection, [] { return kNow; });
  TCorvidXML feed(source, home + u"/out"_s, {}, u"CZLUMOMAR"_s, settings, [] { return kNow; });
  // The interval covers Execute alone; writing the archives, constructing the feed and checking
  // its history lie outside it.
  const auto t0 = Clock::now();
  feed.Execute();
  const auto t1 = Clock::now();
  // Detached before providerUs goes out of scope; a later statement on this connection would
  // otherwise write through a dangling reference.
  connection.SetObserver({});
  // Failures are looked for in the history messages as well, by their text. A run that gave up
  // early would be fast and would spoil the ratios, so it ends the benchmark instead.
  for (const THistory& h : *feed.History())
    if (h.Message.startsWith(u"General Error"_s) || h.Message.contains(u"couldnt"_s) ||
        h.Message.contains(u"not completed"_s))
      throw std::runtime_error(h.Message.toStdString());
  if (Sessions().Count() != 0)
    throw std::runtime_error("sessions left after the run");
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), providerUs / 1000.0};
}

}  // namespace

// Exit status: 0 when both growth targets hold or in a smoke run, 1 when a target is missed, 2
// when the benchmark could not be set up or a run failed.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  UseEmbeddedSessionScripts();

  const db::ConnectionSettings settings = BenchConnectionSettings();
  db::Connection admin;
  QByteArray database;
  if (!OpenBenchCopy("CorvidFeedBench", "corvid", admin, database))
    return 2;
  // Dates per archive for 2,000 and 20,000 prices; archives for the run-length step.
  const int smallDates = smoke ? 1 : 2000 / (kRooms * kPricesPerDate);
  // 20000 / (20 * 5) = 200 dates, against 2000 / 100 = 20 for the small archive.
  const int largeDates = smoke ? 2 : 20000 / (kRooms * kPricesPerDate);
  const int fewArchives = smoke ? 1 : 20;
  // May not exceed the 200 hotels that kSeed inserts, since Feed gives each archive a hotel of its
  // own.
  const int manyArchives = smoke ? 2 : 200;
  // An odd count makes Median return the true middle value: index 1 of 3.
  const int runs = smoke ? 1 : 3;
  int status = 0;
  double smallUs = 0, largeUs = 0, fewMs = 0, manyMs = 0, share = 0;
  try {
    db::ConnectionSettings benchSettings = settings;
    benchSettings.DataBaseName = QString::fromUtf8(database);
    db::Connection connection;
    connection.SetSettings(benchSettings);
    // Must name the same instant as kNow, so that SQL and C++ agree on the time.
    connection.SetAfterConnect([](db::Connection& c) {
      db::Statement(c, u"set hbxmlexport.now = '2030-01-15 03:00:00'"_s).Execute();
    });
    if (!connection.Open())
      throw db::EDatabaseError(u"cannot connect to the benchmark database"_s);
    db::Statement(connection, kSeed).Execute();
    QTemporaryDir home;
    Feed(connection, home.path(), 1, smallDates);  // warm-up
    std::vector<double> small, large, few, many;
    double providerMs = 0, totalMs = 0;
    // Each round measures all four sizes, so a slow spell of the machine is spread over both sides
    // of a ratio rather than falling on one.
    for (int run = 0; run < runs; ++run) {
      const Result s = Feed(connection, home.path(), 1, smallDates);
      const Result l = Feed(connection, home.path(), 1, largeDates);
      const Result f = Feed(connection, home.path(), fewArchives, 1);
      const Result m = Feed(connection, home.path(), manyArchives, 1);
      // Milliseconds to microseconds per price: 50 ms for 20 dates, or 2000 prices, gives 25.
      small.push_back(1000.0 * s.Ms / (smallDates * kRooms * kPricesPerDate));
      large.push_back(1000.0 * l.Ms / (largeDates * kRooms * kPricesPerDate));
      few.push_back(f.Ms / fewArchives);
      many.push_back(m.Ms / manyArchives);
      // The statement share comes from the many-archive runs only, as a ratio of sums over the
      // rounds and not as a median.
      providerMs += m.ProviderMs;
      totalMs += m.Ms;
    }
    smallUs = Median(small);
    largeUs = Median(large);
    fewMs = Median(few);
    manyMs = Median(many);
    share = totalMs > 0 ? providerMs / totalMs : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "CorvidFeedBench: %s\n", e.what());
    status = 2;
  }
  // Reached after success and after a caught exception alike, so the copy does not outlive a
  // failed run. The benchmark's own connection is already destroyed here, as it lived inside the
  // try block.
  DropBenchCopy(admin, database);
  if (status != 0)
    return status;

  const int smallPrices = smallDates * kRooms * kPricesPerDate;
  const int largePrices = largeDates * kRooms * kPricesPerDate;
  std::printf("CorvidFeedBench: median of %d runs after a warm-up\n", runs);
  std::printf("  one archive: %6d prices %8.2f us/price, %6d prices %8.2f us/price\n", smallPrices,
              smallUs, largePrices, largeUs);
  std::printf("  per archive: %4d archives %8.2f ms, %4d archives %8.2f ms\n", fewArchives, fewMs,
              manyArchives, manyMs);
  std::printf("  share of the %d-archive run in provider statements: %.0f%%\n", manyArchives,
              100.0 * share);
  if (smoke) {
    std::printf("CorvidFeedBench: growth not checked (smoke run)\n");
    return 0;
  }
  // Costs per unit are compared, so linear growth gives 1.0 whatever the sizes. For example, 25
  // us/price growing to 35 is 1.4 and holds, while 40 is 1.6 and fails.
  const double priceGrowth = largeUs / smallUs;
  const double archiveGrowth = manyMs / fewMs;
  const bool pricesHold = priceGrowth <= 1.5;
  // 20 ms per archive growing to 24 is 1.2 and holds; 26 is 1.3 and fails.
  const bool archivesHold = archiveGrowth <= 1.25;
  std::printf("CorvidFeedBench: us/price at %d / at %d = %.2f (target <= 1.50): %s\n", largePrices,
              smallPrices, priceGrowth, pricesHold ? "holds" : "FAILS");
  std::printf("CorvidFeedBench: ms/archive at %d / at %d = %.2f (target <= 1.25): %s\n",
              manyArchives, fewArchives, archiveGrowth, archivesHold ? "holds" : "FAILS");
  return pricesHold && archivesHold ? 0 : 1;
}
