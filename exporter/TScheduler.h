#pragma once

#include "data/TJobTable.h"
#include "exporter/Clock.h"
#include "exporter/StyleTable.h"
#include "exporter/StyleTimer.h"
#include "exporter/TWorkerPool.h"
#include "exporter/TWorkerThread.h"
#include "exporter/TimerService.h"
#include "exporter/WorkerRegistry.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TMainForm;

// The schedule of every style: one timer per launcher of the style table, armed by the job rows'
// rules, and one start gate. A timer is only a clock; MayStart alone decides whether a launcher
// may start: the program is not shut down and has completed its start-up, the previous worker of
// its class has finished, and its kind's condition holds. A run's end hands the style back to its
// row rules.
//
// Daily runs (early booking, styles 8 and 9, style 11's daily run): a tick in the row's minute
// makes its date due, once per date; a due date waits for the gate and is taken by the first
// launch it lets through that day.
//
// REQUIRES: main thread. The destructor stops the timers first and then joins every worker; the
// ends they queued to this object are dropped with it.
class TScheduler : public QObject
{
public:
  // A failed warm-up holds this long: launchers that follow skip their launch without asking the
  // server again, so a tick costs one failed check whatever number of launchers it serves.
  static constexpr qint64 kFailedWarmUpHoldMs = 30000;

  TScheduler(TMainForm& form, const Clock& clock, TimerService& timers,
             const TWorkerRegistry& registry);
  ~TScheduler() override;

  StyleTimer& Timer(int Style, TRunVariant Variant);
  bool IsRunning(int Style, TRunVariant Variant) const;
  bool IsStyleRunning(int Style) const;

  // Arms timers from the job table: an empty task type walks every row; otherwise only Style.
  void SetParams(const QString& TaskType, int Style);
  void ApplyRowRulesOfStyle(int Style);
  // Every timer off (the shutdown).
  void StopTimers();

  // A run-now button by caption.
  void RunNow(const QString& Caption);

  // The warm-up query while it has not yet returned data; raises when it fails. False, without
  // asking the server, while a failure holds: the launch is skipped.
  bool WarmUpForXML();
  void SetFirstXML(bool first) { FFirstXML = first; }

  TWorkerPool& Pool() { return FPool; }
  const TWorkerPool& Pool() const { return FPool; }

private:
  using Launcher = TStyleLauncher;

  void ApplyRowRules(const TJobRow& row, bool walk);
  bool MayStart(int Style, const Launcher& launcher, bool fromButton) const;
  void Launch(int Style, const Launcher& launcher, const std::vector<QDateTime>* dueTicks,
              bool fromButton);
  // The start test of the launcher's kind after the gate: false stops the launch.
  bool PassesStartTest(int Style, const Launcher& launcher, const TJobRow& row, bool fromButton);
  void LaunchPool(int Style, const Launcher& launcher, const TJobRow& row);
  void StartWorker(int Style, const Launcher& launcher, const TWorkerClass& workerClass);
  void RunEnded(int Style, TRunVariant Variant);
  void PoolEnded(int Style);

  static bool IsDaily(const Launcher& launcher);
  static std::optional<QTime> DailyTime(const Launcher& launcher, const TJobRow& row);
  void NoteDailyTicks(const Launcher& launcher, const QTime& time,
                      const std::vector<QDateTime>& ticks);
  bool TakeDailyDue(const Launcher& launcher);
  // Launches the due daily runs that the gate now lets through (after a run's end).
  void LaunchDueDaily();

  TMainForm& FForm;
  const Clock& FClock;
  TimerService& FTimers;
  const TWorkerRegistry& FRegistry;

  // Declared before the workers: destroyed after them, so a worker's end never finds them gone.
  std::map<std::pair<int, TRunVariant>, bool> FRunning;
  std::map<const Launcher*, QDate> FDailyDue;
  std::map<const Launcher*, QDate> FDailyStarted;
  bool FFirstXML = false;
  std::optional<qint64> FWarmUpFailedAt;  // monotonic ms of the last failed warm-up

  TWorkerPool FPool;
  std::map<QString, std::unique_ptr<TWorkerThread>> FSlots;  // the last worker of each class
  std::map<std::pair<int, TRunVariant>, std::unique_ptr<StyleTimer>> FStyleTimers;
};
