/*
 * Gives each share of a run its own worker thread and counts the threads until the last has ended.
 * Start raises the count as it creates them; each worker's queued end returns through WorkerEnded,
 * which lowers the count and then frees the thread object. When the count reaches zero the pool
 * gives up its style and reports the end.
 */
#include "exporter/TWorkerPool.h"

#include "applib/AppLib.h"
#include "common/DateTimeText.h"

using namespace Qt::StringLiterals;

TWorkerPool::TWorkerPool(const Clock& clock, Hooks hooks) : FClock(clock), FHooks(std::move(hooks))
{
}

TWorkerPool::~TWorkerPool()
{
  // Each worker's destructor waits for its thread.
  FWorkers.clear();
}

void TWorkerPool::Start(int Style, const TWorkerClass& workerClass, const RunSettings& base,
                        std::vector<std::any> lists, int FirstNumber)
{
  FStyle = Style;
  int number = FirstNumber - 1;
  for (std::any& list : lists) {
    RunSettings settings = base;
    settings.WorkerNumber = ++number;
    settings.WorkList = std::move(list);
    std::unique_ptr<TWorker> worker = workerClass.Factory(std::move(settings));
    // The end callback needs the thread object's address, which exists only after construction.
    // The holder is filled right after, and the queued call reads it later from the event loop.
    auto holder = std::make_shared<TWorkerThread*>(nullptr);
    const int workerNumber = number;
    auto thread = std::make_unique<TWorkerThread>(
        workerClass.ClassName, std::move(worker),
        [this, workerNumber, holder] { WorkerEnded(workerNumber, *holder); }, this);
    *holder = thread.get();
    FWorkers.push_back(std::move(thread));
    // Counted at once, so the count rises before any end can be handled.
    DecThreadCount(workerNumber, true);
    if (FHooks.MustStop())
      break;
  }
}

void TWorkerPool::WorkerEnded(int WorkerNumber, TWorkerThread* thread)
{
  DecThreadCount(WorkerNumber, false);
  std::erase_if(FWorkers,
                [thread](const std::unique_ptr<TWorkerThread>& t) { return t.get() == thread; });
}

void TWorkerPool::DecThreadCount(int WorkerNumber, bool Started)
{
  const QString now = DateTimeToStr(FClock.Now());
  if (Started) {
    LogServiceError(
        u"Thread %1 is start at %2. Current running threads count : %3"_s.arg(WorkerNumber)
            .arg(now)
            .arg(FThrCount + 1));
    ++FThrCount;
  } else {
    LogServiceError(
        u"Thread %1 is terminate at %2. Current running threads count : %3"_s.arg(WorkerNumber)
            .arg(now)
            .arg(FThrCount - 1));
    --FThrCount;
  }
  // With a size of 3, a fourth worker running at once makes the count 4 and triggers the restart
  // hook.
  if (FThrCount > FThreadCount) {
    LogServiceError(
        u"Error : Current Thread Count%1 and New Threads created.Program will restart %2."_s
            .arg(FThrCount)
            .arg(now));
    FHooks.Restart();
  }
  if (FThrCount == 0 && FStyle != 0) {
    // The pool has ended: it belonged to the style that launched it.
    const int style = FStyle;
    // Cleared before the hook runs, so a pool started from inside the hook keeps its own style.
    FStyle = 0;
    FHooks.PoolEnded(style);
  }
}
