#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// A one-shot timer of the main loop. Start arms it to fire once after the delay (a new Start
// replaces the pending one); Stop disarms it.
class ITimer
{
public:
  virtual ~ITimer() = default;
  virtual void Start(qint64 delayMs) = 0;
  virtual void Stop() = 0;
  virtual bool IsPending() const = 0;
};

// Makes the timers of the scheduler; tests hand in a manual service that fires due timers in
// order when they step the clock.
class TimerService
{
public:
  virtual ~TimerService() = default;
  // The callback runs on the main thread.
  virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) = 0;
};

// Qt's precise timers on the calling thread's loop.
class QtTimerService : public TimerService
{
public:
  std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) override;
  static QtTimerService& Instance();
};
