#include "common/EventLog.h"

#include <QByteArray>

#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstdio>

using namespace Qt::StringLiterals;

QString EventTypeText(EventType type)
{
  switch (type) {
    case EventType::etError:
      return u"error"_s;
    case EventType::etWarning:
      return u"warning"_s;
    case EventType::etInformation:
      return u"information"_s;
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

EventLogRoute DecideEventLogRoute(bool forcedStderr, bool journalSocket, bool stderrIsTerminal,
                                  bool stderrIsJournal)
{
  EventLogRoute route;
  route.Journal = !forcedStderr && journalSocket;
  // A terminal is never the journal's stream; the second test says why the line is not doubled.
  route.StandardError = !route.Journal || (stderrIsTerminal && !stderrIsJournal);
  return route;
}

namespace {

// sd_journal_send reports success when the socket is missing (containers, chroots, machines
// without journald), so the socket is looked for first.
bool JournalSocketExists()
{
  static const QByteArray path = [] {
    const QByteArray over = qgetenv("HBXMLEXPORT_JOURNAL_SOCKET");
    return over.isEmpty() ? QByteArray("/run/systemd/journal/socket") : over;
  }();
  struct stat info
  {
  };
  return ::stat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// JOURNAL_STREAM is "<device>:<inode>" of the stream systemd connected to standard output/error.
bool StandardErrorIsJournal()
{
  const QByteArray stream = qgetenv("JOURNAL_STREAM");
  if (stream.isEmpty())
    return false;
  struct stat info
  {
  };
  if (::fstat(STDERR_FILENO, &info) != 0)
    return false;
  return stream == QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':' +
                       QByteArray::number(static_cast<qulonglong>(info.st_ino));
}

}  // namespace

// REQUIRES: FLock is held.
void EventLog::WritePlatform(EventType type, const QString& source, const QString& message)
{
  static const bool forcedStderr = qEnvironmentVariable("HBXMLEXPORT_EVENTLOG") == u"stderr"_s;
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  EventLogRoute route = DecideEventLogRoute(forcedStderr, !forcedStderr && JournalSocketExists(),
                                            terminal, !terminal && StandardErrorIsJournal());
  const QByteArray src = source.toUtf8();
  const QByteArray text = message.toUtf8();
  if (route.Journal) {
    int priority = LOG_INFO;
    if (type == EventType::etError)
      priority = LOG_ERR;
    else if (type == EventType::etWarning)
      priority = LOG_WARNING;
    // The message goes as an argument of "%s", never as the format.
    if (sd_journal_send("MESSAGE=%s", text.constData(), "SYSLOG_IDENTIFIER=%s", src.constData(),
                        "PRIORITY=%i", priority, nullptr) < 0)
      route.StandardError = true;
  }
  if (!route.StandardError)
    return;
  QByteArray line = text;
  line.replace("\r\n", " ");
  line.replace('\n', ' ');
  line.replace('\r', ' ');
  std::fprintf(stderr, "%s: %s: %s\n", src.constData(), EventTypeText(type).toUtf8().constData(),
               line.constData());
}
