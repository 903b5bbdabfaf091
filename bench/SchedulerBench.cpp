// The scheduler's own costs, as ratios within one run:
//  1. 1,000 launches of an instantly ending worker through the whole path (gate, row, copy,
//     LastRun saved, thread, end report, row rules) against 1,000 bare job-table saves.
//     Target: at most 1.5.
//  2. The delay of a queued call to the main thread while the 19 style timers tick (every 20 ms,
//     each tick running its launcher's gate and row read) and 20 workers post a log line every
//     millisecond, against an idle loop. Target: 99th percentile at most 5x the idle one.

#include "bench/BenchDatabase.h"
#include "data/SqlTemplates.h"
#include "exporter/TMainForm.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;
using Steady = std::chrono::steady_clock;

namespace {

class QuickWorker : public TWorker
{
public:
  void Execute() override {}
};

double Seconds(Steady::duration d)
{
  return std::chrono::duration<double>(d).count();
}

// Sends queued calls from another thread one after another and returns each one's delay (µs).
std::vector<double> QueuedCallDelays(int count)
{
  std::vector<double> delays;
  delays.reserve(count);
  std::atomic<bool> done{false};
  std::thread sender([&] {
    for (int i = 0; i < count; ++i) {
      std::atomic<bool> served{false};
      const auto sent = Steady::now();
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [&, sent] {
            delays.push_back(
                std::chrono::duration<double, std::micro>(Steady::now() - sent).count());
            served = true;
          },
          Qt::QueuedConnection);
      while (!served)
        std::this_thread::yield();
    }
    done = true;
  });
  while (!done)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  sender.join();
  return delays;
}

double Percentile(std::vector<double> values, double p)
{
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  QCoreApplication app(argc, argv);
  UseEmbeddedSessionScripts();
  QTemporaryDir home;
  qputenv("HBXMLEXPORT_KEYDIR", home.path().toUtf8());
  const db::ConnectionSettings db = BenchConnectionSettings();
  QFile ini(home.filePath(u"HbDataProvider.INI"_s));
  ini.open(QIODevice::WriteOnly);
  ini.write((u"[DB Settings]\nServerName="_s + db.ServerName + u"\nDataBaseName="_s +
             db.DataBaseName + u"\nAuthentication=1\n"_s)
                .toUtf8());
  ini.close();

  TWorkerRegistry registry = ProductionWorkerRegistry();
  for (TWorkerClass& entry : registry)
    entry.Factory = [](RunSettings) { return std::make_unique<QuickWorker>(); };
  TMainForm form(home.path(), SystemClock::Instance(), QtTimerService::Instance(), registry);
  form.SetHasWindow(true);  // log lines go to the (absent) view, not to the event log
  form.SetExitProcess([](int) {});
  form.AppInitialize(true);
  if (!form.IsStartupComplete()) {
    std::fprintf(stderr, "SchedulerBench: the back office is not reachable\n");
    return 2;
  }
  if (const Status posted = form.DM->MemXMLExport.PostFields(11, {{fiActive, 1}}); !posted) {
    std::fprintf(stderr, "SchedulerBench: %s\n", qPrintable(posted.Message()));
    return 2;
  }
  form.SetParams(u"XML"_s, 11);

  // 1. Launches against saves, interleaved in blocks; the median of the blocks' ratios, so that
  // a disk busy with something else during one block does not decide the result.
  const int total = smoke ? 40 : 1000;
  const int block = smoke ? 10 : 50;
  Steady::duration launches{}, saves{};
  std::vector<double> blockRatios;
  for (int done = 0; done < total; done += block) {
    const auto t0 = Steady::now();
    for (int i = 0; i < block; ++i) {
      form.RunNow(u"Cache Hotel Allotments"_s);
      while (form.IsRunning(11, TRunVariant::rvNormal))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const auto t1 = Steady::now();
    for (int i = 0; i < block; ++i) {
      const Status saved = form.DM->MemXMLExport.SetLastRun(11, QDateTime::currentDateTime());
      if (!saved || !form.DM->MemXMLExport.Save()) {
        std::fprintf(stderr, "SchedulerBench: the job table cannot be saved\n");
        return 2;
      }
    }
    const auto t2 = Steady::now();
    launches += t1 - t0;
    saves += t2 - t1;
    blockRatios.push_back(Seconds(t1 - t0) / Seconds(t2 - t1));
  }
  const double launchRatio = Percentile(blockRatios, 0.5);
  std::printf("SchedulerBench: %d launches %.0f us each, bare saves %.0f us each\n", total,
              Seconds(launches) * 1e6 / total, Seconds(saves) * 1e6 / total);
  std::printf("SchedulerBench: launch/save ratio %.2f (median of %zu blocks; target <= 1.5): %s\n",
              launchRatio, blockRatios.size(),
              smoke ? "not checked (smoke run)" : (launchRatio <= 1.5 ? "holds" : "FAILS"));

  // 2. Queued-call delay, idle and loaded, in alternating rounds.
  const int rounds = smoke ? 1 : 5;
  const int calls = smoke ? 200 : 2000;
  std::vector<double> idleDelays, loadedDelays;
  auto setTimers = [&form](bool on) {
    for (int style = 1; style <= 11; ++style) {
      form.Timer(style, TRunVariant::rvNormal).SetInterval(20);
      form.Timer(style, TRunVariant::rvNormal).SetEnabled(on);
      if (style <= 7 || style == 11) {
        form.Timer(style, TRunVariant::rvEarlyBooking).SetInterval(20);
        form.Timer(style, TRunVariant::rvEarlyBooking).SetEnabled(on);
      }
    }
  };
  for (int round = 0; round < rounds; ++round) {
    setTimers(false);
    const std::vector<double> idle = QueuedCallDelays(calls);
    idleDelays.insert(idleDelays.end(), idle.begin(), idle.end());
    setTimers(true);
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int i = 0; i < 20; ++i)
      posters.emplace_back([&form, &stop, i] {
        while (!stop) {
          form.AddLogLine(u"worker %1 progress line"_s.arg(i));
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    const std::vector<double> loaded = QueuedCallDelays(calls);
    loadedDelays.insert(loadedDelays.end(), loaded.begin(), loaded.end());
    stop = true;
    for (std::thread& poster : posters)
      poster.join();
  }
  setTimers(false);
  const double idle = Percentile(idleDelays, 0.99);
  const double loaded = Percentile(loadedDelays, 0.99);
  const double delayRatio = loaded / std::max(idle, 1.0);
  std::printf("SchedulerBench: queued-call delay p99 idle %.0f us, loaded %.0f us\n", idle, loaded);
  std::printf("SchedulerBench: delay ratio %.2f (target <= 5): %s\n", delayRatio,
              smoke ? "not checked (smoke run)" : (delayRatio <= 5 ? "holds" : "FAILS"));
  form.ShutDownExport();
  if (smoke)
    return 0;
  return launchRatio <= 1.5 && delayRatio <= 5 ? 0 : 1;
}
