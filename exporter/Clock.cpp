/*
 * Reads local wall time from Qt and elapsed time from the system's monotonic clock, which setting
 * the wall clock does not move.
 */
#include "exporter/Clock.h"

#include <ctime>

QDateTime SystemClock::Now() const
{
  return QDateTime::currentDateTime();
}

qint64 SystemClock::MonotonicMs() const
{
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Fractions of a millisecond are cut: 12 s and 345678901 ns give 12345.
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

SystemClock& SystemClock::Instance()
{
  static SystemClock clock;
  return clock;
}
