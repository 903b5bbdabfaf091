/*
 * Brings log entries to the two sinks, either directly or through a locked buffer that Flush
 * empties on the relay's thread.
 */
#include "exporter/TLogRelay.h"

#include <QCoreApplication>
#include <QThread>

TLogRelay::TLogRelay(std::function<void(const QString&)> onLine, std::function<void()> onClear)
    : FOnLine(std::move(onLine)), FOnClear(std::move(onClear))
{
}

void TLogRelay::AddLogLine(const QString& line)
{
  if (!PostFromWorker(line))
    FOnLine(line);
}

void TLogRelay::ClearLog()
{
  if (!PostFromWorker(std::nullopt))
    FOnClear();
}

bool TLogRelay::PostFromWorker(std::optional<QString> entry)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread())
    return false;
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Only the entry that finds the buffer empty posts a Flush: three lines queued before it runs
    // cost one event.
    first = FPending.empty();
    FPending.push_back(std::move(entry));
  }
  if (first)
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
  return true;
}

void TLogRelay::Flush()
{
  std::vector<std::optional<QString>> entries;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // The swap leaves the buffer empty, so the next entry posts a new Flush, and the sinks run
    // without the lock.
    entries.swap(FPending);
  }
  for (const std::optional<QString>& entry : entries) {
    if (entry)
      FOnLine(*entry);
    else
      FOnClear();
  }
}
