#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The log lines of the main window's log view, from any thread. On the main thread a line or a
// clear goes to its sink at once; from a worker it waits in a buffer that one queued call
// empties, so a busy worker costs the main loop one event per batch, and a clear keeps its place
// among the lines around it.
//
// REQUIRES: created and destroyed on the main thread; every thread that may post has ended
// before it is destroyed (a batch still queued then is dropped with it).
class TLogRelay : public QObject
{
public:
  TLogRelay(std::function<void(const QString& line)> onLine, std::function<void()> onClear);

  void AddLogLine(const QString& line);
  void ClearLog();

private:
  // From a worker thread: queues the entry (a line, or a clear: empty) and returns true.
  bool PostFromWorker(std::optional<QString> entry);
  void Flush();

  std::function<void(const QString&)> FOnLine;
  std::function<void()> FOnClear;
  std::mutex FLock;
  std::vector<std::optional<QString>> FPending;  // guarded by FLock
};
