// One whole style-1 normal run in this process, the worker started directly: what the benchmark
// measures and what the kill test interrupts.
//   HbStyle1Run <database> <folder> <zip 0|1> [<now "yyyy-MM-dd HH:mm:ss">]
// With a time, the run's clock stands still at it (and the templates take it as now). The server
// comes from the PG* environment variables. Prints one line:
//   pairs <found> created <written> wall <s> template <s> rss_kb <peak>

#include "data/SqlTemplates.h"
#include "exporter/Clock.h"
#include "exporter/styles/TPriceListXMLStyle1.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: HbStyle1Run <database> <folder> <zip 0|1> [<now>]\n");
    return 2;
  }
  const FixedClock fixed(argc == 5 ? QDateTime::fromString(QString::fromLatin1(argv[4]),
                                                           u"yyyy-MM-dd HH:mm:ss"_s)
                                   : QDateTime());
  UseEmbeddedSessionScripts();
  const QString database = QString::fromLocal8Bit(argv[1]);
  RunSettings settings;
  settings.ClassName = u"TPriceListXMLStyle1"_s;
  settings.Style = 1;
  settings.Fields.XMLFilePath = QString::fromLocal8Bit(argv[2]);
  settings.Fields.XMLURL = u"http://localhost/tourindex"_s;
  settings.Fields.XMLZip = static_cast<qint16>(std::atoi(argv[3]));
  settings.Fields.XMLPEB = 1;
  const QString host = qEnvironmentVariable("PGHOST", u"localhost"_s);
  const QString port = qEnvironmentVariable("PGPORT");
  settings.MainConnection.ServerName = port.isEmpty() ? host : host + u':' + port;
  settings.MainConnection.DataBaseName = database;
  settings.MainConnection.Authentication = 1;
  settings.DBName = database;
  settings.WorkerClock = argc == 5 ? static_cast<const Clock*>(&fixed) : &SystemClock::Instance();

  TPriceListXMLStyle1 worker(settings);
  qint64 templateUs = 0;
  worker.Observer = [&templateUs](const db::StatementEvent& e) {
    if (!e.Before)
      templateUs += e.DurationUs;
  };
  const auto started = std::chrono::steady_clock::now();
  worker.Execute();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("pairs %d created %d wall %.3f template %.3f rss_kb %ld\n", worker.RowsFound(),
              worker.RowsCreated(), wall, templateUs / 1e6, usage.ru_maxrss);
  return 0;
}
