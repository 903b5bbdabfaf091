#pragma once

#include "exporter/Clock.h"
#include "exporter/TimerService.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A timer of the schedule. Its logical state (on or off, and the interval) is what the gates
// read, apart from whether it fires: an interval of 0 or less never fires but counts as on.
// Setting the value it already has keeps the countdown; a change restarts it.
//
// Ticks fall due at the arming time plus whole intervals (monotonic). A delivery hands over the
// wall time of every tick that fell due since the previous delivery (more than one when the main
// loop was held up), so a daily test looks at the minute each tick was due in, not at the moment
// the handler runs.
//
// REQUIRES: main thread.
class StyleTimer
{
public:
  using TickHandler = std::function<void(const std::vector<QDateTime>& dueTicks)>;

  StyleTimer(QString name, TimerService& timers, const Clock& clock, TickHandler onTick);

  const QString& Name() const { return FName; }

  void SetInterval(int intervalMs);
  void SetEnabled(bool enabled);
  bool Enabled() const { return FEnabled; }
  int Interval() const { return FInterval; }
  // Whether it is armed to fire (on with a positive interval).
  bool IsFiring() const { return FEnabled && FInterval > 0; }

private:
  void Arm();
  void Fire();

  QString FName;
  const Clock& FClock;
  TickHandler FOnTick;
  std::unique_ptr<ITimer> FTimer;
  bool FEnabled = false;
  int FInterval = 0;
  qint64 FArmedAt = 0;
  qint64 FDelivered = 0;  // ticks handed over since arming
};
