// A whole normal run of a style, the worker started directly (no timer waits), over generated
// back offices of one shape at three sizes, each loaded and analyzed untimed into its own database
// and run in its own process, with Zip 0 and Zip 1. Per run: units (pairs of package and hotel for
// style 1, groups of hotel, holiday package, market and operator for style 2), units per second,
// wall time, template time (the observer's durations of every statement of the run), their ratio,
// the time per unit spent outside the templates (search, file write, booking) and peak memory.
//   StyleRunBench [--smoke] [<style>]
// Without a style every style of the table below runs. Targets, per style:
//   style 1: wall / template <= 1.25 with Zip 0 at the two larger sizes (about 1,100 and 5,600
//            pairs; at the smallest the fixed costs of one run weigh too much);
//   style 2: wall / template <= 1.15 with Zip 0 at every size (about 100, 1,000 and 5,000
//            groups);
//   style 7: wall / (INVIAQry + INVIAFacPresQry) <= 1.25 with Zip 0 at about 100 and 1,000
//            groups, every hotel with 20 large photos;
//   both:    units per second at the largest size >= 0.75 x the smallest; peak memory at the
//            largest size <= 1.25 x the smallest.
// The smoke run (one tiny size) prints the same figures, says whether the ratio would meet its
// target and fails on none.
//
// Each run is the tool HbStyleRun in a process of its own. The generated shape is the TourIndex
// family's; a style without a built worker ends at once with status 2.

#include "bench/BenchDatabase.h"
#include "exporter/WorkerRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One style's sizes and targets.
struct StyleCase
{
  int style;
  const char* unit;           // what one exported file stands for
  std::vector<int> packages;  // generated packages per size
  double ratioTarget;         // wall / template with Zip 0
  size_t ratioFrom;           // the first size whose ratio counts
  int photos = 0;             // large photos per hotel in the image folder (none: no folder)
  // The components whose statements are the ratio's template time (empty: every statement).
  const char* named = "";
};

// Packages of one shape (10 hotels to choose from, 4 check-in dates, one room, two occupancies;
// the generator adds further packages to some holiday packages): about three exportable pairs
// and three groups per package asked for.
const std::vector<StyleCase> kStyles = {
    {1, "pairs", {35, 346, 1731}, 1.25, 1},
    {2, "groups", {34, 340, 1700}, 1.15, 0},
    {7, "groups", {34, 340}, 1.25, 0, 20, "INVIAQry,INVIAFacPresQry"},
};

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

// A folder of photos photos per hotel of the database, named <RecID>/photoNN_L.JPG.
void MakeImages(const QString& database, const QString& folder, int photos)
{
  QProcess ids;
  ids.start(u"psql"_s, {u"-X"_s, u"-d"_s, database, u"-tAc"_s, u"select RecID from Hotel"_s});
  ids.waitForFinished(-1);
  for (const QString& line : QString::fromLatin1(ids.readAllStandardOutput()).split(u'\n')) {
    const QString id = line.trimmed();
    if (id.isEmpty())
      continue;
    QDir().mkpath(folder + u"/"_s + id);
    for (int n = 1; n <= photos; ++n) {
      QFile photo(u"%1/%2/photo%3_L.JPG"_s.arg(folder, id).arg(n, 2, 10, QChar(u'0')));
      if (photo.open(QIODevice::WriteOnly))
        photo.write("jpeg");
    }
  }
}

Result Measure(const QString& tool, const QString& database, const StyleCase& c, int zip,
               const QString& images)
{
  QTemporaryDir folder;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!images.isEmpty())
    environment.insert(u"HB_IMAGE_FILES_PATH"_s, images);
  if (*c.named)
    environment.insert(u"HB_NAMED_COMPONENTS"_s, QString::fromLatin1(c.named));
  child.setProcessEnvironment(environment);
  child.start(tool, {database, folder.path(), QString::number(c.style), QString::number(zip)});
  child.waitForFinished(-1);
  const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
  Result r;
  if (words.size() >= 10) {
    r.pairs = words[1].toInt();
    r.wall = words[5].toDouble();
    r.templ = words[7].toDouble();
    r.rss = words[9].trimmed().toLong();
  }
  if (*c.named)
    r.templ = words.size() >= 12 ? words[11].trimmed().toDouble() : 0.0;
  return r;
}

// Runs one style at its sizes and prints its figures; 0 when its targets hold (or in a smoke
// run when it exported anything), 1 when not, 2 when it cannot run.
int RunStyle(const StyleCase& c, bool smoke)
{
  const int style = c.style;
  const QString className = u"TPriceListXMLStyle%1"_s.arg(style);
  const TWorkerClass* entry = FindWorkerClass(ProductionWorkerRegistry(), className);
  if (!entry || !entry->Factory) {
    std::fprintf(stderr, "StyleRunBench: style %d has no worker yet (%s is not built)\n", style,
                 qPrintable(className));
    return 2;
  }
  const QString tool = QStringLiteral(HB_BINARY_DIR "/tools/HbStyleRun");
  const QString generate = QStringLiteral(HB_SOURCE_DIR "/backoffice/generate");

  const std::vector<int> packages = smoke ? std::vector<int>{3} : c.packages;
  std::vector<std::array<Result, 2>> results;
  for (int p : packages) {
    const QString database = u"bench_style%1_%2"_s.arg(style).arg(p);
    Sh(u"dropdb"_s, {u"--if-exists"_s, database});
    std::string copyError;
    if (!CopyBenchTemplate(database.toUtf8(), &copyError)) {
      std::fprintf(stderr, "StyleRunBench: %s\n", copyError.c_str());
      return 2;
    }
    if (!Sh(generate, {u"--seed"_s, u"1"_s, u"--packages"_s, QString::number(p), u"--hotels"_s,
                       u"10"_s, u"--dates"_s, u"4"_s, u"--rooms"_s, u"1"_s, u"--occupancies"_s,
                       u"2"_s, u"--nights"_s, u"1"_s, database})) {
      std::fprintf(stderr, "StyleRunBench: cannot make the back office %s\n", qPrintable(database));
      return 2;
    }
    // Statistics as a live back office has them (else the first run's plans depend on whether
    // autovacuum has come by yet).
    Sh(u"psql"_s, {u"-X"_s, u"-q"_s, u"-d"_s, database, u"-c"_s, u"analyze"_s});
    QTemporaryDir images;
    if (c.photos > 0)
      MakeImages(database, images.path(), c.photos);
    std::array<Result, 2> pair;
    for (int zip : {0, 1}) {
      // Each run starts from no bookings, so both find the same units.
      Sh(u"psql"_s,
         {u"-X"_s, u"-q"_s, u"-d"_s, database, u"-c"_s, u"truncate CatXMLExp, CatXMLExpDet"_s});
      pair[zip] = Measure(tool, database, c, zip, c.photos > 0 ? images.path() : QString());
      const Result& r = pair[zip];
      std::printf(
          "StyleRunBench: style %d %5d %s zip %d: %7.1f %s/s, wall %.2f s, templates %.2f s,"
          " ratio %.3f, %.2f ms per unit outside templates, peak %ld KiB\n",
          style, r.pairs, c.unit, zip, r.PairsPerSecond(), c.unit, r.wall, r.templ, r.Ratio(),
          r.OtherMsPerPair(), r.rss);
      std::fflush(stdout);
    }
    results.push_back(pair);
    Sh(u"dropdb"_s, {u"--if-exists"_s, database});
  }

  // The wall / template target with Zip 0: printed for every size, counted from ratioFrom.
  bool ok = true;
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i][0];
    const bool holds = r.templ > 0 && r.Ratio() <= c.ratioTarget;
    const bool counted = !smoke && i >= c.ratioFrom;
    ok = ok && (holds || !counted);
    std::printf(
        "StyleRunBench: style %d at %d %s %.1f %s/s, wall/template %.3f (target <= %.2f): %s%s,"
        " %.2f ms per unit outside templates\n",
        style, r.pairs, c.unit, r.PairsPerSecond(), c.unit, r.Ratio(), c.ratioTarget,
        holds ? "met" : "not met", counted ? "" : " (not counted)", r.OtherMsPerPair());
  }
  if (smoke) {
    std::printf("StyleRunBench: style %d targets not checked (smoke run)\n", style);
    return results[0][0].pairs > 0 ? 0 : 1;
  }
  const double speedSmall = results.front()[0].PairsPerSecond();
  const double speedLarge = results.back()[0].PairsPerSecond();
  const bool speed = speedLarge >= 0.75 * speedSmall;
  std::printf("StyleRunBench: style %d %s/s largest %.1f vs smallest %.1f (target >= 0.75x): %s\n",
              style, c.unit, speedLarge, speedSmall, speed ? "met" : "not met");
  const bool memory = results.back()[0].rss <= 1.25 * results.front()[0].rss;
  std::printf(
      "StyleRunBench: style %d peak memory largest %ld KiB vs smallest %ld KiB (target <= 1.25x):"
      " %s\n",
      style, results.back()[0].rss, results.front()[0].rss, memory ? "met" : "not met");
  return ok && speed && memory ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  bool smoke = false;
  int style = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else if ((style = std::atoi(argv[i])) <= 0) {
      std::fprintf(stderr, "usage: StyleRunBench [--smoke] [<style>]\n");
      return 2;
    }
  }
  int status = 0;
  bool found = false;
  for (const StyleCase& c : kStyles) {
    if (style != 0 && c.style != style)
      continue;
    found = true;
    status = std::max(status, RunStyle(c, smoke));
  }
  if (!found) {
    std::fprintf(stderr, "StyleRunBench: style %d has no case here\n", style);
    return 2;
  }
  return status;
}
