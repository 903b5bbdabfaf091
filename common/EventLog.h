#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

// Entry types of the event log.
enum class EventType { etError, etWarning, etInformation };

// Text of an entry type as the stderr writer prints it ("error", "warning", "information").
QString EventTypeText(EventType type);

// The process's event log: one core object that every thread writes to and that sinks subscribe
// to (the platform writer, the main window's log view, tests). Thread-safe; an entry reaches each
// sink whole and once. The message is data, never a format string.
//
// The platform writer sends each entry to the systemd journal (SYSLOG_IDENTIFIER = the source,
// PRIORITY from the type) when the journal's socket exists; otherwise, when the journal refuses the
// entry, or with HBXMLEXPORT_EVENTLOG=stderr, it writes one line "<source>: <type>: <message>" to
// standard error. A journal entry is also written to standard error when that is a terminal, so
// whoever started the program sees it; under systemd standard error may itself be the journal
// (JOURNAL_STREAM names it), which never is a terminal and so never gets the entry twice.
// HBXMLEXPORT_JOURNAL_SOCKET replaces the socket path that is checked; it exists for tests, which
// point it at a path where no socket is.
// Where one entry goes; the platform writer's decision as a pure function (tested as a table).
struct EventLogRoute
{
  bool Journal = false;
  bool StandardError = false;
};
// forcedStderr: HBXMLEXPORT_EVENTLOG=stderr; journalSocket: the journal's socket exists;
// stderrIsTerminal: standard error is a terminal; stderrIsJournal: JOURNAL_STREAM names standard
// error. When the journal then refuses the entry, the line goes to standard error all the same.
EventLogRoute DecideEventLogRoute(bool forcedStderr, bool journalSocket, bool stderrIsTerminal,
                                  bool stderrIsJournal);

class EventLog
{
public:
  using Sink = std::function<void(EventType type, const QString& source, const QString& message)>;

  static EventLog& Instance();

  void Write(EventType type, const QString& source, const QString& message);

  // Returns an id for Unsubscribe. A sink runs on the writing thread, under the log's lock: it
  // must not write to the log itself.
  int Subscribe(Sink sink);
  void Unsubscribe(int id);

  void SetPlatformWriterEnabled(bool enabled);
  void Flush();

private:
  EventLog() = default;
  void WritePlatform(EventType type, const QString& source, const QString& message);

  std::mutex FLock;
  std::vector<std::pair<int, Sink>> FSinks;
  int FNextId = 1;
  bool FPlatformWriter = true;
};
