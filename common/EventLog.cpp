#include "common/EventLog.h"

#include <QByteArray>

#include <cstdio>
#include <syslog.h>
#include <systemd/sd-journal.h>

using namespace Qt::StringLiterals;

QString EventTypeText(EventType type)
{
  switch (type) {
    case EventType::etError: return u"error"_s;
    case EventType::etWarning: return u"warning"_s;
    case EventType::etInformation: return u"information"_s;
  }
  return {};
}

EventLog& EventLog::Instance()
{
  static EventLog* log = new EventLog;  // never destroyed: workers may write until _exit
  return *log;
}

void EventLog::Write(EventType type, const QString& source, const QString& message)
{
  std::lock_guard<std::mutex> guard(FLock);
  if (FPlatformWriter)
    WritePlatform(type, source, message);
  for (const auto& [id, sink] : FSinks)
    sink(type, source, message);
}

int EventLog::Subscribe(Sink sink)
{
  std::lock_guard<std::mutex> guard(FLock);
  const int id = FNextId++;
  FSinks.emplace_back(id, std::move(sink));
  return id;
}

void EventLog::Unsubscribe(int id)
{
  std::lock_guard<std::mutex> guard(FLock);
  std::erase_if(FSinks, [id](const auto& entry) { return entry.first == id; });
}

void EventLog::SetPlatformWriterEnabled(bool enabled)
{
  std::lock_guard<std::mutex> guard(FLock);
  FPlatformWriter = enabled;
}

void EventLog::Flush()
{
  std::lock_guard<std::mutex> guard(FLock);
  std::fflush(stderr);
}

// REQUIRES: FLock is held.
void EventLog::WritePlatform(EventType type, const QString& source, const QString& message)
{
  static const bool stderrOnly = qEnvironmentVariable("HBXMLEXPORT_EVENTLOG") == u"stderr"_s;
  const QByteArray src = source.toUtf8();
  const QByteArray text = message.toUtf8();
  if (!stderrOnly) {
    int priority = LOG_INFO;
    if (type == EventType::etError)
      priority = LOG_ERR;
    else if (type == EventType::etWarning)
      priority = LOG_WARNING;
    // The message goes as an argument of "%s", never as the format.
    if (sd_journal_send("MESSAGE=%s", text.constData(), "SYSLOG_IDENTIFIER=%s", src.constData(),
                        "PRIORITY=%i", priority, nullptr) >= 0)
      return;
  }
  QByteArray line = text;
  line.replace("\r\n", " ");
  line.replace('\n', ' ');
  line.replace('\r', ' ');
  std::fprintf(stderr, "%s: %s: %s\n", src.constData(), EventTypeText(type).toUtf8().constData(),
               line.constData());
}
