/*
 * Restarts its timer for the next grid point at each firing and passes the handler the due time of
 * every tick since the last delivery.
 */
#include "exporter/StyleTimer.h"

StyleTimer::StyleTimer(QString name, TimerService& timers, const Clock& clock, TickHandler onTick)
    : FName(std::move(name)), FClock(clock), FOnTick(std::move(onTick))
{
  FTimer = timers.CreateTimer([this] { Fire(); });
}

void StyleTimer::SetInterval(int intervalMs)
{
  if (intervalMs == FInterval)
    return;
  FInterval = intervalMs;
  Arm();
}

void StyleTimer::SetEnabled(bool enabled)
{
  if (enabled == FEnabled)
    return;
  FEnabled = enabled;
  Arm();
}

// Starts a new grid from now; ticks of the old grid not yet delivered are dropped.
void StyleTimer::Arm()
{
  FTimer->Stop();
  FDelivered = 0;
  if (!IsFiring())
    return;
  FArmedAt = FClock.MonotonicMs();
  FTimer->Start(FInterval);
}

void StyleTimer::Fire()
{
  if (!IsFiring())
    return;
  const qint64 now = FClock.MonotonicMs();
  const QDateTime wallNow = FClock.Now();
  // Armed at 1000 with interval 500 and fired at 2120, two ticks are due, 620 and 120 ms late, and
  // the next start is in 380 ms.
  const qint64 due = (now - FArmedAt) / FInterval;
  std::vector<QDateTime> ticks;
  for (qint64 k = FDelivered + 1; k <= due; ++k) {
    const qint64 late = now - (FArmedAt + k * FInterval);
    ticks.push_back(wallNow.addMSecs(-late));
  }
  if (due > FDelivered)
    FDelivered = due;
  // The next tick, on the grid of the arming time (no drift).
  FTimer->Start(FArmedAt + (FDelivered + 1) * FInterval - now);
  // Called last, so a handler that changes the interval or switches the timer off is not
  // overridden by the restart above.
  if (!ticks.empty())
    FOnTick(ticks);
}
