// One whole run of a style in this process, the worker started directly from the program's
// worker registry: what the benchmark measures and what the kill test interrupts.
//   HbStyleRun <database> <folder> <style> [EB] <zip 0|1> [<now "yyyy-MM-dd HH:mm:ss">]
// "EB" runs the style's early-booking variant. Only styles whose worker class is built run; any
// other style ends with status 2 and says which classes are built. With a time, the run's clock
// stands still at it (and the templates take it as now). The server comes from the PG*
// environment variables. Prints one line:
//   pairs <found> created <written> wall <s> template <s> rss_kb <peak> [named <s>]
// HB_IMAGE_FILES_PATH names the image folder (style 7), with http://localhost/images/ as its URL;
// HB_NAMED_COMPONENTS (components separated by ",") adds the time of their statements alone.

#include "data/SqlTemplates.h"
#include "exporter/Clock.h"
#include "exporter/TXMLFileWorker.h"
#include "exporter/WorkerRegistry.h"

#include <QCoreApplication>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kUsage =
    "usage: HbStyleRun <database> <folder> <style> [EB] <zip 0|1> [<now \"yyyy-MM-dd HH:mm:ss\">]";

class FixedClock : public Clock
{
public:
  explicit FixedClock(QDateTime now) : FNow(std::move(now)) {}
  QDateTime Now() const override { return FNow; }
  qint64 MonotonicMs() const override { return SystemClock::Instance().MonotonicMs(); }
  bool IsFixed() const override { return true; }

private:
  QDateTime FNow;
};

// The class names of the registry that have a worker, for the message on a style without one.
QString BuiltClasses(const TWorkerRegistry& registry)
{
  QStringList names;
  for (const TWorkerClass& entry : registry)
    if (entry.Factory)
      names.push_back(entry.ClassName);
  return names.join(u", "_s);
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QStringList arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(QString::fromLocal8Bit(argv[i]));
  const bool earlyBooking = arguments.size() >= 4 && arguments[3] == u"EB"_s;
  if (earlyBooking)
    arguments.removeAt(3);
  bool styleOk = false, zipOk = false;
  const int style = arguments.value(2).toInt(&styleOk);
  const int zip = arguments.value(3).toInt(&zipOk);
  QDateTime now;
  if (arguments.size() == 5)
    now = QDateTime::fromString(arguments[4], u"yyyy-MM-dd HH:mm:ss"_s);
  if ((arguments.size() != 4 && arguments.size() != 5) || !styleOk || style <= 0 || !zipOk ||
      (zip != 0 && zip != 1) || (arguments.size() == 5 && !now.isValid())) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }

  const QString className =
      (earlyBooking ? u"TPriceListXMLStyleEB%1"_s : u"TPriceListXMLStyle%1"_s).arg(style);
  const TWorkerRegistry& registry = ProductionWorkerRegistry();
  const TWorkerClass* entry = FindWorkerClass(registry, className);
  if (!entry || !entry->Factory) {
    std::fprintf(stderr, "HbStyleRun: style %d%s has no worker yet (%s is not built); built: %s\n",
                 style, earlyBooking ? " EB" : "", qPrintable(className),
                 qPrintable(BuiltClasses(registry)));
    return 2;
  }

  const FixedClock fixed(now);
  UseEmbeddedSessionScripts();
  const QString database = arguments[0];
  RunSettings settings;
  settings.ClassName = className;
  settings.Style = style;
  settings.EarlyBooking = earlyBooking;
  settings.Fields.XMLFilePath = arguments[1];
  settings.Fields.XMLURL = u"http://localhost/tourindex"_s;
  settings.Fields.XMLZip = static_cast<qint16>(zip);
  settings.Fields.XMLPEB = 1;
  const QString host = qEnvironmentVariable("PGHOST", u"localhost"_s);
  const QString port = qEnvironmentVariable("PGPORT");
  settings.MainConnection.ServerName = port.isEmpty() ? host : host + u':' + port;
  settings.MainConnection.DataBaseName = database;
  settings.MainConnection.Authentication = 1;
  settings.DBName = database;
  settings.WorkerClock =
      now.isValid() ? static_cast<const Clock*>(&fixed) : &SystemClock::Instance();
  if (const QString images = qEnvironmentVariable("HB_IMAGE_FILES_PATH"); !images.isEmpty()) {
    settings.XmlImageFilesPath = images + u'/';
    settings.XmlImageFilesUrl = u"http://localhost/images/"_s;
  }
  const QStringList named =
      qEnvironmentVariable("HB_NAMED_COMPONENTS").split(u',', Qt::SkipEmptyParts);

  const std::unique_ptr<TWorker> worker = entry->Factory(settings);
  qint64 templateUs = 0, namedUs = 0;
  if (auto* exportWorker = dynamic_cast<TExportWorker*>(worker.get()))
    exportWorker->Observer = [&](const db::StatementEvent& e) {
      if (e.Before)
        return;
      templateUs += e.DurationUs;
      if (named.contains(e.Component))
        namedUs += e.DurationUs;
    };
  const auto started = std::chrono::steady_clock::now();
  worker->Execute();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  const auto* counted = dynamic_cast<const TXMLFileWorker*>(worker.get());
  std::printf("pairs %d created %d wall %.3f template %.3f rss_kb %ld",
              counted ? counted->RowsFound() : 0, counted ? counted->RowsCreated() : 0, wall,
              templateUs / 1e6, usage.ru_maxrss);
  if (!named.isEmpty())
    std::printf(" named %.3f", namedUs / 1e6);
  std::printf("\n");
  return 0;
}
