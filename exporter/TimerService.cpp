/*
 * Wraps QTimer as a one-shot timer; timeouts arrive only while the creating thread runs its Qt
 * event loop.
 */
#include "exporter/TimerService.h"

#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

class QtTimer : public ITimer
{
public:
  explicit QtTimer(std::function<void()> onTimeout)
  {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, std::move(onTimeout));
  }
  void Start(qint64 delayMs) override
  {
    // A negative delay becomes 0 and fires on the next loop pass; one above INT_MAX ms, about 24.8
    // days, fires early instead of wrapping in the cast.
    FTimer.start(static_cast<int>(std::clamp<qint64>(delayMs, 0, INT_MAX)));
  }
  void Stop() override { FTimer.stop(); }
  bool IsPending() const override { return FTimer.isActive(); }

private:
  QTimer FTimer;
};

}  // namespace

std::unique_ptr<ITimer> QtTimerService::CreateTimer(std::function<void()> onTimeout)
{
  return std::make_unique<QtTimer>(std::move(onTimeout));
}

QtTimerService& QtTimerService::Instance()
{
  static QtTimerService service;
  return service;
}
