/*
 * Subscribes to the shared event log on construction and unsubscribes on destruction. The callback
 * and the readers share one lock, so entries may arrive from other threads while a test looks at
 * them.
 */
#pragma once

#include "common/EventLog.h"

#include <QString>

#include <mutex>
#include <vector>

// Records the event log's entries while it lives.
class EventLogCapture
{
public:
  struct Entry
  {
    EventType Type;
    QString Source;
    QString Message;
  };

  EventLogCapture()
  {
    // The callback holds this object's address; the mutex member rules out copying or moving it.
    FId = EventLog::Instance().Subscribe(
        [this](EventType type, const QString& source, const QString& message) {
          std::lock_guard<std::mutex> guard(FLock);
          FEntries.push_back({type, source, message});
        });
  }
  ~EventLogCapture() { EventLog::Instance().Unsubscribe(FId); }

  std::vector<Entry> Entries() const
  {
    // Returns a copy, so Count and Text walk their entries without holding the lock.
    std::lock_guard<std::mutex> guard(FLock);
    return FEntries;
  }
  // Entries whose message contains the text.
  int Count(const QString& text) const
  {
    int n = 0;
    for (const Entry& entry : Entries())
      if (entry.Message.contains(text))
        ++n;
    return n;
  }
  // All messages joined, for assertion output.
  std::string Text() const
  {
    QString all;
    for (const Entry& entry : Entries())
      all += entry.Source + QStringLiteral(": ") + entry.Message + QLatin1Char(10);
    return all.toStdString();
  }

private:
  mutable std::mutex FLock;
  std::vector<Entry> FEntries;
  int FId = 0;
};
