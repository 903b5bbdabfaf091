#pragma once

#include "applib/ExceptionGuard.h"
#include "exporter/Clock.h"
#include "exporter/TimerService.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

// A clock that tests step. Wall time runs with the monotonic count; SetWall makes the wall clock
// jump (set back, or a summer-time change when the wall time is read in another zone). The test
// steps it on the main thread while workers read it: its state is guarded.
class ManualClock : public Clock
{
public:
  explicit ManualClock(QDateTime wall) : FWallBase(std::move(wall)) {}

  QDateTime Now() const override
  {
    std::lock_guard<std::mutex> guard(FLock);
    return FWallBase.addMSecs(FMono - FMonoBase);
  }
  qint64 MonotonicMs() const override
  {
    std::lock_guard<std::mutex> guard(FLock);
    return FMono;
  }
  bool IsFixed() const override { return true; }

  void SetMonotonic(qint64 ms)
  {
    std::lock_guard<std::mutex> guard(FLock);
    FMono = ms;
  }
  void SetWall(const QDateTime& wall)
  {
    std::lock_guard<std::mutex> guard(FLock);
    FWallBase = wall;
    FMonoBase = FMono;
  }

private:
  mutable std::mutex FLock;
  QDateTime FWallBase;
  qint64 FMonoBase = 0;
  qint64 FMono = 0;
};

// Timers that fire when the test steps the clock: Advance fires every due timer in the order of
// its due time, with the clock set to that time (plus DeliveryDelayMs, a held-up main loop), each
// inside the exception guard of the main loop.
class ManualTimerService : public TimerService
{
public:
  explicit ManualTimerService(ManualClock& clock) : FClock(clock) {}

  std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) override
  {
    auto timer = std::make_unique<Timer>(*this, std::move(onTimeout));
    FTimers.push_back(timer.get());
    return timer;
  }

  void Advance(qint64 ms)
  {
    const qint64 target = FClock.MonotonicMs() + ms;
    for (;;) {
      Timer* next = nullptr;
      for (Timer* timer : FTimers)
        if (timer->Pending && timer->Due <= target && (!next || timer->Due < next->Due))
          next = timer;
      if (!next)
        break;
      FClock.SetMonotonic(
          std::max(FClock.MonotonicMs(), std::min(target, next->Due + DeliveryDelayMs)));
      next->Pending = false;
      // As the application object does for a real timer: no exception leaves the handler.
      GuardedCall([&] { next->OnTimeout(); });
    }
    FClock.SetMonotonic(target);
  }

  qint64 DeliveryDelayMs = 0;
  // Runs whenever a timer of this service is destroyed (a test's hook into a destructor).
  std::function<void()> OnTimerDestroyed;

private:
  struct Timer : ITimer
  {
    Timer(ManualTimerService& service, std::function<void()> onTimeout)
        : Service(service), OnTimeout(std::move(onTimeout))
    {
    }
    ~Timer() override
    {
      std::erase(Service.FTimers, this);
      if (Service.OnTimerDestroyed)
        Service.OnTimerDestroyed();
    }
    void Start(qint64 delayMs) override
    {
      Pending = true;
      Due = Service.FClock.MonotonicMs() + std::max<qint64>(0, delayMs);
    }
    void Stop() override { Pending = false; }
    bool IsPending() const override { return Pending; }

    ManualTimerService& Service;
    std::function<void()> OnTimeout;
    bool Pending = false;
    qint64 Due = 0;
  };

  ManualClock& FClock;
  std::vector<Timer*> FTimers;
};
