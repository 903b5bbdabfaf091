// A whole normal run of one style (argument, default 1), the worker started directly (no timer
// waits), over generated back offices of one shape at three sizes, each loaded untimed into its
// own database and run in its own process, with Zip 0 and Zip 1. Per run: pairs, pairs per
// second, wall time, template time (the observer's durations of every statement of the run),
// their ratio, the time per pair spent outside the templates (search, file write, booking) and
// peak memory.
//   StyleRunBench [--smoke] [<style>]
// Targets: wall / template <= 1.25 with Zip 0 at the two larger sizes (about 1,100 and 5,600
// pairs; at the smallest the fixed costs of one run weigh too much); pairs per second at the
// largest size >= 0.75 x the smallest; peak memory at the largest size <= 1.25 x the smallest.
// The smoke run (one tiny size) prints the same figures, says whether the ratio would meet its
// target and fails on none.
//
// Each run is the tool HbStyleRun in a process of its own. The generated shape is the TourIndex
// family's; a style without a built worker ends at once with status 2.
//
// Style 7 (INVIA) runs its own case: about 100 and 1,000 groups, 20 photos per hotel, Zip 0; the
// target is wall / (INVIAQry + INVIAFacPresQry time) <= 1.25 at both sizes; peak memory is
// printed.

#include "bench/BenchDatabase.h"
#include "exporter/WorkerRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr double kRatioTarget = 1.25;

struct Result
{
  int pairs = 0;
  double wall = 0, templ = 0;
  long rss = 0;

  double PairsPerSecond() const { return wall > 0 ? pairs / wall : 0.0; }
  double Ratio() const { return templ > 0 ? wall / templ : 0.0; }
  // Milliseconds per pair outside the templates.
  double OtherMsPerPair() const { return pairs > 0 ? (wall - templ) * 1000.0 / pairs : 0.0; }
};

bool Sh(const QString& program, const QStringList& arguments)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

Result Measure(const QString& tool, const QString& database, int style, int zip)
{
  QTemporaryDir folder;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(tool, {database, folder.path(), QString::number(style), QString::number(zip)});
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

// A back office of the benchmark's shape with packages packages, in a fresh copy of the
// template named database. False, with the reason on standard error, when it cannot be made.
bool MakeBackOffice(const QString& generate, const QString& database, int packages)
{
  Sh(u"dropdb"_s, {u"--if-exists"_s, database});
  std::string copyError;
  if (!CopyBenchTemplate(database.toUtf8(), &copyError)) {
    std::fprintf(stderr, "StyleRunBench: %s\n", copyError.c_str());
    return false;
  }
  if (!Sh(generate, {u"--seed"_s, u"1"_s, u"--packages"_s, QString::number(packages), u"--hotels"_s,
                     u"10"_s, u"--dates"_s, u"4"_s, u"--rooms"_s, u"1"_s, u"--occupancies"_s,
                     u"2"_s, u"--nights"_s, u"1"_s, database})) {
    std::fprintf(stderr, "StyleRunBench: cannot make the back office %s\n", qPrintable(database));
    return false;
  }
  return true;
}

// Style 7: one run per size over a back office whose every hotel has 20 large photos.
int RunStyle7(bool smoke, const QString& tool, const QString& generate)
{
  const std::vector<int> packages = smoke ? std::vector<int>{3} : std::vector<int>{48, 476};
  bool ok = true;
  for (int p : packages) {
    const QString database = u"bench_style7_%1"_s.arg(p);
    if (!MakeBackOffice(generate, database, p))
      return 2;
    QTemporaryDir images;
    QProcess ids;
    ids.start(u"psql"_s, {u"-X"_s, u"-d"_s, database, u"-tAc"_s, u"select RecID from Hotel"_s});
    ids.waitForFinished(-1);
    for (const QString& id : QString::fromLatin1(ids.readAllStandardOutput()).split(u'\n')) {
      if (id.trimmed().isEmpty())
        continue;
      QDir().mkpath(images.filePath(id.trimmed()));
      for (int n = 1; n <= 20; ++n) {
        QFile photo(
            images.filePath(u"%1/photo%2_L.JPG"_s.arg(id.trimmed()).arg(n, 2, 10, QChar(u'0'))));
        if (photo.open(QIODevice::WriteOnly))
          photo.write("jpeg");
      }
    }
    QTemporaryDir folder;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HB_IMAGE_FILES_PATH"_s, images.path());
    environment.insert(u"HB_NAMED_COMPONENTS"_s, u"INVIAQry,INVIAFacPresQry"_s);
    child.setProcessEnvironment(environment);
    child.start(tool, {database, folder.path(), u"7"_s, u"0"_s});
    child.waitForFinished(-1);
    const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    const int groups = words.value(1).toInt();
    const double wall = words.value(5).toDouble();
    const double named = words.value(11).trimmed().toDouble();
    const double ratio = named > 0 ? wall / named : 0.0;
    const bool holds = groups > 0 && named > 0 && ratio <= kRatioTarget;
    ok = ok && (holds || smoke);
    std::printf(
        "StyleRunBench: style 7 %5d groups zip 0: wall %.2f s, INVIAQry + INVIAFacPresQry %.2f s,"
        " wall/templates %.3f (target <= %.2f): %s, peak %ld KiB\n",
        groups, wall, named, ratio, kRatioTarget, holds ? "met" : "not met",
        words.value(9).trimmed().toLong());
    Sh(u"dropdb"_s, {u"--if-exists"_s, database});
  }
  if (smoke)
    std::printf("StyleRunBench: targets not checked (smoke run)\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  bool smoke = false;
  int style = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else if ((style = std::atoi(argv[i])) <= 0) {
      std::fprintf(stderr, "usage: StyleRunBench [--smoke] [<style>]\n");
      return 2;
    }
  }
  const QString className = u"TPriceListXMLStyle%1"_s.arg(style);
  const TWorkerClass* entry = FindWorkerClass(ProductionWorkerRegistry(), className);
  if (!entry || !entry->Factory) {
    std::fprintf(stderr, "StyleRunBench: style %d has no worker yet (%s is not built)\n", style,
                 qPrintable(className));
    return 2;
  }
  const QString tool = QStringLiteral(HB_BINARY_DIR "/tools/HbStyleRun");
  const QString generate = QStringLiteral(HB_SOURCE_DIR "/backoffice/generate");
  if (style == 7)
    return RunStyle7(smoke, tool, generate);

  // Packages of one shape (10 hotels to choose from, 4 check-in dates, one room, two
  // occupancies), about two exportable pairs each: about 100, 1,100 and 5,600 pairs.
  const std::vector<int> packages = smoke ? std::vector<int>{3} : std::vector<int>{48, 476, 2380};
  std::vector<std::array<Result, 2>> results;
  for (int p : packages) {
    const QString database = u"bench_style%1_%2"_s.arg(style).arg(p);
    if (!MakeBackOffice(generate, database, p))
      return 2;
    std::array<Result, 2> pair;
    for (int zip : {0, 1}) {
      // Each run starts from no bookings, so both find the same pairs.
      Sh(u"psql"_s,
         {u"-X"_s, u"-q"_s, u"-d"_s, database, u"-c"_s, u"truncate CatXMLExp, CatXMLExpDet"_s});
      pair[zip] = Measure(tool, database, style, zip);
      const Result& r = pair[zip];
      std::printf(
          "StyleRunBench: style %d %5d pairs zip %d: %7.1f pairs/s, wall %.2f s, templates %.2f s,"
          " ratio %.3f, %.2f ms per pair outside templates, peak %ld KiB\n",
          style, r.pairs, zip, r.PairsPerSecond(), r.wall, r.templ, r.Ratio(), r.OtherMsPerPair(),
          r.rss);
    }
    results.push_back(pair);
    Sh(u"dropdb"_s, {u"--if-exists"_s, database});
  }

  // The wall / template target with Zip 0: printed for every size, counted at the larger ones.
  bool ok = true;
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i][0];
    const bool holds = r.templ > 0 && r.Ratio() <= kRatioTarget;
    const bool counted = !smoke && i > 0;
    ok = ok && (holds || !counted);
    std::printf(
        "StyleRunBench: at %d pairs %.1f pairs/s, wall/template %.3f (target <= %.2f): %s%s,"
        " %.2f ms per pair outside templates\n",
        r.pairs, r.PairsPerSecond(), r.Ratio(), kRatioTarget, holds ? "met" : "not met",
        counted ? "" : " (not counted)", r.OtherMsPerPair());
  }
  if (smoke) {
    std::printf("StyleRunBench: targets not checked (smoke run)\n");
    return results[0][0].pairs > 0 ? 0 : 1;
  }
  const double speedSmall = results.front()[0].PairsPerSecond();
  const double speedLarge = results.back()[0].PairsPerSecond();
  const bool speed = speedLarge >= 0.75 * speedSmall;
  std::printf("StyleRunBench: pairs/s largest %.1f vs smallest %.1f (target >= 0.75x): %s\n",
              speedLarge, speedSmall, speed ? "met" : "not met");
  const bool memory = results.back()[0].rss <= 1.25 * results.front()[0].rss;
  std::printf(
      "StyleRunBench: peak memory largest %ld KiB vs smallest %ld KiB (target <= 1.25x): %s\n",
      results.back()[0].rss, results.front()[0].rss, memory ? "met" : "not met");
  return ok && speed && memory ? 0 : 1;
}
