#pragma once

#include "common/Status.h"
#include "db/ConnectionSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

typedef struct pg_conn PGconn;

namespace db {

// What a statement observer sees: once before a statement of a command runs, once after it.
struct StatementEvent
{
  QString Component;   // the command's name (the template's component name)
  int Index = 0;       // the statement within the command, from 0
  int BackendPid = 0;  // the session that runs it
  bool Before = true;  // false: it has ended
  qint64 DurationUs = 0;
  bool Ok = true;
  QString Error;
};
using StatementObserver = std::function<void(const StatementEvent&)>;

// One PostgreSQL session. Owned by one thread: the thread that opens it is the only one that may
// use it (checked in debug builds). Commands bound to a connection must not outlive it.
//
// The connection opens itself when a command needs it and it is closed; every real connect (the
// first, a reopen, a reconnect after a lost session) runs the after-connect hook on the owning
// thread. A hook that throws fails the connect that caused it.
class Connection
{
public:
  using AfterConnectHook = std::function<void(Connection&)>;

  explicit Connection(QString name = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Takes effect at the next connect.
  void SetSettings(ConnectionSettings settings);
  const ConnectionSettings& Settings() const { return FSettings; }
  const QString& Name() const { return FName; }

  void SetAfterConnect(AfterConnectHook hook) { FAfterConnect = std::move(hook); }

  // Sees every statement of every command on this connection (tests, benchmarks); costs nothing
  // when none is set. It runs on the owning thread; it must not use this connection.
  void SetObserver(StatementObserver observer) { FObserver = std::move(observer); }
  const StatementObserver& Observer() const { return FObserver; }

  // Closes the session if one is open, connects anew and runs the hook. The message of a failure
  // is the server's or libpq's reason, or the hook's error; it never holds the password.
  Status Open();
  void Close();
  bool Connected() const;

  // Opens when closed; throws EDatabaseError with the reason when that fails.
  void EnsureOpen();

  // Changes at every real connect; prepared statements of an older generation are gone.
  quint64 Generation() const { return FGeneration; }
  int BackendPid() const;
  PGconn* Handle() const { return FHandle; }

  // Session scripts installed in the current session; a connect starts with none.
  bool HasSessionScript(const QString& name) const { return FSessionScripts.contains(name); }
  void MarkSessionScript(const QString& name) { FSessionScripts.push_back(name); }

  // Checks (in debug builds) that the calling thread owns the connection.
  void AssertOwner() const;
  bool IsOwnerThread() const;

private:
  Status Connect();

  QString FName;
  ConnectionSettings FSettings;
  AfterConnectHook FAfterConnect;
  StatementObserver FObserver;
  PGconn* FHandle = nullptr;
  quint64 FGeneration = 0;
  std::thread::id FOwner;
  QStringList FSessionScripts;
  bool FInHook = false;
};

}  // namespace db
