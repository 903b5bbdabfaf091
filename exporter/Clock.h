#pragma once

#include <QDateTime>

// The scheduler's clock: wall time (local) and a monotonic count in milliseconds. Tests hand in
// a manual clock that they step; every "now" of the scheduler (LastRun, log lines, the stop time,
// the daily test) comes from it.
//
// Thread contract: Now and MonotonicMs may be called from any thread at any time (workers read
// the scheduler's clock through their run settings while the main thread schedules); every
// implementation is safe for that.
class Clock
{
public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const = 0;
  virtual qint64 MonotonicMs() const = 0;
  // A clock that tests or a benchmark hold still: workers then tell the templates its time.
  virtual bool IsFixed() const { return false; }
};

// The real clock.
class SystemClock : public Clock
{
public:
  QDateTime Now() const override;
  qint64 MonotonicMs() const override;

  static SystemClock& Instance();
};
