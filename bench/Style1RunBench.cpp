// A whole style-1 normal run, the worker started directly (no timer waits), over generated back
// offices of one shape at three sizes, each loaded untimed into its own database and run in its
// own process, with Zip 0 and Zip 1. Per run: pairs, pairs per second, wall time, template time
// (the observer's durations of every statement of the run), their ratio and peak memory.
// Targets: ratio <= 1.15 at each size with Zip 0; pairs per second at the largest size >= 0.75 x
// the smallest; peak memory at the largest size <= 1.25 x the smallest.
//
// Each run is the tool HbStyle1Run in a process of its own.

#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

struct Result
{
  int pairs = 0;
  double wall = 0, templ = 0;
  long rss = 0;
};

bool Sh(const QString& program, const QStringList& arguments)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

Result Measure(const QString& self, const QString& database, int zip)
{
  QTemporaryDir folder;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(self, {database, folder.path(), QString::number(zip)});
  child.waitForFinished(-1);
  const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
  Result r;
  if (words.size() >= 10) {
    r.pairs = words[1].toInt();
    r.wall = words[5].toDouble();
    r.templ = words[7].toDouble();
    r.rss = words[9].trimmed().toLong();
  }
  return r;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const QString self = QStringLiteral(HB_BINARY_DIR "/tools/HbStyle1Run");
  const QString generate = QStringLiteral(HB_SOURCE_DIR "/backoffice/generate");

  // Packages of one shape (10 hotels to choose from, 4 check-in dates, one room, two
  // occupancies), about two exportable pairs each: about 100, 1,000 and 5,000 pairs.
  const std::vector<int> packages = smoke ? std::vector<int>{3} : std::vector<int>{48, 476, 2380};
  std::vector<std::array<Result, 2>> results;
  for (int p : packages) {
    const QString database = u"bench_style1_%1"_s.arg(p);
    Sh(u"dropdb"_s, {u"--if-exists"_s, database});
    std::string copyError;
    if (!CopyBenchTemplate(database.toUtf8(), &copyError)) {
      std::fprintf(stderr, "Style1RunBench: %s\n", copyError.c_str());
      return 2;
    }
    if (!Sh(generate, {u"--seed"_s, u"1"_s, u"--packages"_s, QString::number(p), u"--hotels"_s,
                       u"10"_s, u"--dates"_s, u"4"_s, u"--rooms"_s, u"1"_s, u"--occupancies"_s,
                       u"2"_s, u"--nights"_s, u"1"_s, database})) {
      std::fprintf(stderr, "Style1RunBench: cannot make the back office %s\n",
                   qPrintable(database));
      return 2;
    }
    std::array<Result, 2> pair;
    for (int zip : {0, 1}) {
      // Each run starts from no bookings, so both find the same pairs.
      Sh(u"psql"_s,
         {u"-X"_s, u"-q"_s, u"-d"_s, database, u"-c"_s, u"truncate CatXMLExp, CatXMLExpDet"_s});
      pair[zip] = Measure(self, database, zip);
      const Result& r = pair[zip];
      std::printf(
          "Style1RunBench: %5d pairs zip %d: %7.1f pairs/s, wall %.2f s, templates %.2f s,"
          " ratio %.3f, peak %ld KiB\n",
          r.pairs, zip, r.wall > 0 ? r.pairs / r.wall : 0.0, r.wall, r.templ,
          r.templ > 0 ? r.wall / r.templ : 0.0, r.rss);
    }
    results.push_back(pair);
    Sh(u"dropdb"_s, {u"--if-exists"_s, database});
  }
  if (smoke) {
    std::printf("Style1RunBench: targets not checked (smoke run)\n");
    return results[0][0].pairs > 0 ? 0 : 1;
  }
  bool ok = true;
  for (const auto& pair : results) {
    const double ratio = pair[0].wall / pair[0].templ;
    const bool holds = ratio <= 1.15;
    ok = ok && holds;
    std::printf("Style1RunBench: ratio at %d pairs %.3f (target <= 1.15): %s\n", pair[0].pairs,
                ratio, holds ? "holds" : "FAILS");
  }
  const double speedSmall = results.front()[0].pairs / results.front()[0].wall;
  const double speedLarge = results.back()[0].pairs / results.back()[0].wall;
  const bool speed = speedLarge >= 0.75 * speedSmall;
  std::printf("Style1RunBench: pairs/s largest %.1f vs smallest %.1f (target >= 0.75x): %s\n",
              speedLarge, speedSmall, speed ? "holds" : "FAILS");
  const bool memory = results.back()[0].rss <= 1.25 * results.front()[0].rss;
  std::printf(
      "Style1RunBench: peak memory largest %ld KiB vs smallest %ld KiB (target <= 1.25x): %s\n",
      results.back()[0].rss, results.front()[0].rss, memory ? "holds" : "FAILS");
  return ok && speed && memory ? 0 : 1;
}
