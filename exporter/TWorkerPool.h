#pragma once

#include "exporter/Clock.h"
#include "exporter/RunSettings.h"
#include "exporter/TWorkerThread.h"
#include "exporter/WorkerRegistry.h"

#include <QObject>

#include <any>
#include <functional>
#include <memory>
#include <vector>

// The workers of a pool style (5 and 10): one run is several workers, each with its share of
// the work. It counts them as they start and end, logs each, restarts the program when more run
// than the pool's size, and reports the pool's end once the last one has ended.
//
// REQUIRES: main thread. The destructor joins every worker (their ends queued to this object are
// dropped with it).
class TWorkerPool : public QObject
{
public:
  struct Hooks
  {
    std::function<void()> Restart;             // more workers than the pool's size
    std::function<bool()> MustStop;            // stop starting workers (shut down, restarting)
    std::function<void(int Style)> PoolEnded;  // the last worker of the style's pool has ended
  };

  TWorkerPool(const Clock& clock, Hooks hooks);
  ~TWorkerPool() override;

  // Starts one worker of the class per work list, numbered from FirstNumber on, each with the
  // base settings.
  void Start(int Style, const TWorkerClass& workerClass, const RunSettings& base,
             std::vector<std::any> lists, int FirstNumber = 1);

  // A worker started (Started true) or ended.
  void DecThreadCount(int WorkerNumber, bool Started);

  // The style whose pool runs (0: none).
  int Style() const { return FStyle; }
  qint32 ThrCount() const { return FThrCount; }
  // The pool's size: the row's ThreadCount as its launch read it.
  qint32 ThreadCount() const { return FThreadCount; }
  void SetThreadCount(qint32 count) { FThreadCount = count; }

private:
  void WorkerEnded(int WorkerNumber, TWorkerThread* thread);

  const Clock& FClock;
  Hooks FHooks;
  std::vector<std::unique_ptr<TWorkerThread>> FWorkers;
  int FStyle = 0;
  qint32 FThrCount = 0;
  qint32 FThreadCount = 0;
};
