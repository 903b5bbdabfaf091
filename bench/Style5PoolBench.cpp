// Style 5's pool against style 1 over the same generated back office (about 400 pairs, Zip 0),
// each run in a process of its own from no bookings: style 1's normal run (the tool HbStyleRun),
// then the style-5 pool with ThreadCount 1 and with ThreadCount 4 (this program again, as
// "--pool <database> <folder> <threads> [<pairs table>]": the planner's search on one
// connection, the dealing, and one thread per worker, as the launch does). The period search
// selects a few pairs that style 1's search does not, so the pools take only the pairs that
// style 1 exported (kept in a table of the back office between the runs): both sides export the
// same pairs, and the ratio compares the same work.
//   Style5PoolBench [--smoke]
// Targets: wall time per file of ThreadCount 1 <= 1.15 x style 1's (the period machinery costs
// little); ThreadCount 4 at least 1.8 x as fast as ThreadCount 1 when the machine has 4
// processors or more (else printed only). The smoke run (a tiny size) prints the same figures and
// fails on none.

#include "bench/BenchDatabase.h"
#include "data/SqlTemplates.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "exporter/styles/TPriceListXMLStyle5.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr double kPoolOfOneTarget = 1.15;
constexpr double kSpeedUpTarget = 1.8;
const QString kPairs = QStringLiteral("bench_style1_pairs");

struct Result
{
  int pairs = 0;
  int created = 0;
  double wall = 0;
  double templ = 0;  // the statements' time (style 1's tool reports it)
};

bool Sh(const QString& program, const QStringList& arguments)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// "pairs <n> created <n> wall <s> ..." of a child run.
Result Measure(const QString& program, const QStringList& arguments)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(program, arguments);
  child.waitForFinished(-1);
  const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
  Result r;
  if (words.size() >= 6) {
    r.pairs = words[1].toInt();
    r.created = words[3].toInt();
    r.wall = words[5].toDouble();
  }
  if (words.size() >= 8)
    r.templ = words[7].toDouble();
  return r;
}

// One pool launch in this process: the planner's search and dealing, then the workers, each on
// a thread of its own, all started before any is waited for.
int RunPool(const QString& database, const QString& folder, int threads, const QString& pairs)
{
  UseEmbeddedSessionScripts();
  RunSettings base;
  base.ClassName = u"TPriceListXMLStyle5"_s;
  base.Style = 5;
  base.Fields.XMLFilePath = folder;
  base.Fields.XMLURL = u"http://localhost/tourindex"_s;
  base.Fields.XMLPEB = 1;
  base.MainConnection = BenchConnectionSettings();
  base.MainConnection.DataBaseName = database;
  base.ReadOnlyConnection = base.MainConnection;
  base.DBName = database;
  base.ThreadCount = threads;
  db::Connection connection(u"Planner"_s);
  connection.SetSettings(base.MainConnection);
  if (!connection.Open()) {
    std::fprintf(stderr, "Style5PoolBench: cannot connect to %s\n", qPrintable(database));
    return 2;
  }
  // The pairs to keep, read before the clock starts.
  std::set<std::pair<int, QString>> keep;
  if (!pairs.isEmpty()) {
    db::Query read(connection, u"select CatPackID, Hotel from "_s + pairs, u"Pairs"_s);
    read.Open();
    for (; !read.Eof(); read.Next())
      keep.emplace(read.FieldByName(u"CatPackID").AsInteger(),
                   read.FieldByName(u"Hotel").AsString());
  }
  const auto started = std::chrono::steady_clock::now();
  TPoolTable pool = TPriceListXMLStyle5::SearchPool(connection, base);
  connection.Close();
  const size_t searched = pool.size();
  if (!pairs.isEmpty())
    std::erase_if(pool, [&](const TPoolRecord& row) {
      return !keep.contains({row.CatPackID, row.Hotel});
    });
  const double planner =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::vector<TPoolTable> lists = TPriceListXMLStyle5::Deal(pool, threads);
  std::vector<std::unique_ptr<TPriceListXMLStyle5>> workers;
  int number = lists.size() == 1 ? 0 : 1;
  for (const TPoolTable& list : lists) {
    RunSettings settings = base;
    settings.WorkerNumber = number++;
    settings.WorkList = list;
    workers.push_back(std::make_unique<TPriceListXMLStyle5>(std::move(settings)));
  }
  // Per component: the time the statements took, summed over the workers.
  std::mutex lock;
  std::map<QString, std::pair<double, int>> components;
  for (auto& worker : workers)
    worker->Observer = [&](const db::StatementEvent& e) {
      if (e.Before)
        return;
      std::lock_guard<std::mutex> guard(lock);
      components[e.Component].first += e.DurationUs / 1e6;
      ++components[e.Component].second;
    };
  std::vector<std::thread> running;
  for (auto& worker : workers)
    running.emplace_back([&worker] { worker->Execute(); });
  for (std::thread& thread : running)
    thread.join();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  int created = 0;
  for (const auto& worker : workers)
    created += worker->RowsCreated();
  double templ = 0;
  for (const auto& [component, spent] : components)
    templ += spent.first;
  std::printf("pairs %zu created %d wall %.3f template %.3f\n", pool.size(), created, wall, templ);
  std::fprintf(stderr, "Style5PoolBench: ThreadCount %d: planner %.2f s (%zu of %zu pairs kept)",
               threads, planner, pool.size(), searched);
  for (const auto& [component, spent] : components)
    std::fprintf(stderr, ", %s %.2f s (%d)", qPrintable(component), spent.first, spent.second);
  std::fprintf(stderr, "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--pool") == 0)
    return RunPool(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                   std::atoi(argv[4]), argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString());
  const bool smoke = argc == 2 && std::strcmp(argv[1], "--smoke") == 0;
  if (argc > 1 && !smoke) {
    std::fprintf(stderr, "usage: Style5PoolBench [--smoke]\n");
    return 2;
  }
  const QString self = QCoreApplication::applicationFilePath();
  const QString tool = QStringLiteral(HB_BINARY_DIR "/tools/HbStyleRun");
  const QString generate = QStringLiteral(HB_SOURCE_DIR "/backoffice/generate");

  // StyleRunBench's shape: about two exportable pairs per package, so about 400 pairs.
  const int packages = smoke ? 3 : 180;
  const QString database = u"bench_style5pool_%1"_s.arg(packages);
  Sh(u"dropdb"_s, {u"--if-exists"_s, database});
  std::string copyError;
  if (!CopyBenchTemplate(database.toUtf8(), &copyError)) {
    std::fprintf(stderr, "Style5PoolBench: %s\n", copyError.c_str());
    return 2;
  }
  if (!Sh(generate, {u"--seed"_s, u"1"_s, u"--packages"_s, QString::number(packages), u"--hotels"_s,
                     u"10"_s, u"--dates"_s, u"4"_s, u"--rooms"_s, u"1"_s, u"--occupancies"_s,
                     u"2"_s, u"--nights"_s, u"1"_s, database})) {
    std::fprintf(stderr, "Style5PoolBench: cannot make the back office %s\n", qPrintable(database));
    return 2;
  }
  struct Run
  {
    const char* name;
    QString program;
    QStringList arguments;
    Result result;
  };
  std::vector<Run> runs = {{"style 1", tool, {}, {}},
                           {"style 5, ThreadCount 1", self, {u"--pool"_s}, {}},
                           {"style 5, ThreadCount 4", self, {u"--pool"_s}, {}}};
  for (size_t i = 0; i < runs.size(); ++i) {
    Run& run = runs[i];
    Sh(u"psql"_s, {u"-X"_s, u"-q"_s, u"-d"_s, database, u"-c"_s,
                   u"truncate CatXMLExp, CatXMLExpDet, CatXMLExpDetBatch"_s});
    QTemporaryDir folder;
    QStringList arguments = run.arguments;
    if (i == 0)
      arguments << database << folder.path() << u"1"_s << u"0"_s;
    else
      arguments << database << folder.path() << (i == 1 ? u"1"_s : u"4"_s) << kPairs;
    run.result = Measure(run.program, arguments);
    if (i == 0)
      Sh(u"psql"_s, {u"-X"_s, u"-q"_s, u"-d"_s, database, u"-c"_s,
                     u"create table %1 as select distinct CatPackID, Hotel from CatXMLExp "
                     "where StyleNo = 1 and coalesce(FileName, '') <> ''"_s.arg(kPairs)});
    std::printf(
        "Style5PoolBench: %-22s %5d pairs, %5d files, wall %.2f s, statements %.2f s, "
        "%.1f pairs/s\n",
        run.name, run.result.pairs, run.result.created, run.result.wall, run.result.templ,
        run.result.wall > 0 ? run.result.pairs / run.result.wall : 0.0);
  }
  Sh(u"dropdb"_s, {u"--if-exists"_s, database});

  const Result& style1 = runs[0].result;
  const Result& one = runs[1].result;
  const Result& four = runs[2].result;
  // The pools export the same files, of style 1's pairs (all of them unless the period search
  // misses some: the comparison is per exported file).
  const bool valid = one.created > 0 && four.created == one.created;
  std::printf("Style5PoolBench: files style 1 %d, ThreadCount 1 %d, ThreadCount 4 %d: %s\n",
              style1.created, one.created, four.created,
              valid ? "the pools agree" : "the pools differ");
  const auto perFile = [](const Result& r) { return r.created > 0 ? r.wall / r.created : 0.0; };
  const double poolOfOne = perFile(style1) > 0 ? perFile(one) / perFile(style1) : 0.0;
  const bool poolOfOneMet = poolOfOne > 0 && poolOfOne <= kPoolOfOneTarget;
  std::printf("Style5PoolBench: ThreadCount 1 / style 1 wall per file %.3f (target <= %.2f): %s\n",
              poolOfOne, kPoolOfOneTarget, poolOfOneMet ? "met" : "not met");
  const double speedUp = four.wall > 0 ? one.wall / four.wall : 0.0;
  const unsigned processors = std::thread::hardware_concurrency();
  const bool speedCounted = processors >= 4;
  const bool speedMet = speedUp >= kSpeedUpTarget;
  std::printf(
      "Style5PoolBench: speed-up ThreadCount 4 over 1 %.2f (target >= %.1f, %u "
      "processors): %s%s\n",
      speedUp, kSpeedUpTarget, processors, speedMet ? "met" : "not met",
      speedCounted ? "" : " (not counted)");
  if (smoke) {
    std::printf("Style5PoolBench: targets not checked (smoke run)\n");
    return valid ? 0 : 1;
  }
  return valid && poolOfOneMet && (speedMet || !speedCounted) ? 0 : 1;
}
