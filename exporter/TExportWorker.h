#pragma once

#include "db/Command.h"
#include "db/Connection.h"
#include "exporter/RunSettings.h"
#include "exporter/TWorkerThread.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// What every worker does: its own connection with the run's copy of the main pair (and, for the
// styles that read there, a second one on the read-only pair), the boundary that keeps exceptions
// inside the thread, and the clean-up on every way out. A style says only what differs, in Run.
//
// Ownership: the commands a run makes with MakeCommand belong to the worker and are released
// before their connection on every path, whether Run returns or raises.
//
// Thread: everything here runs on the worker's own thread, apart from the constructor.
class TExportWorker : public TWorker
{
public:
  explicit TExportWorker(RunSettings settings);
  ~TExportWorker() override;

  void Execute() final;
  // "XMLStyle1", "XMLStyleEB1", ...
  QString ThreadName() const override;

  const RunSettings& Settings() const { return FSettings; }

  // Watches every statement of the run's connections (tests, the benchmark); none by default.
  db::StatementObserver Observer;

protected:
  // The run itself, with the connections open. Exceptions that leave it are written to the event
  // log by the thread's boundary.
  virtual void Run() = 0;

  // A connection could not be opened; reason is the layer's message. By default
  // "Connection error for <class>." in the event log, then the reason as a warning; a style that
  // does more (a notice) calls this first. The run then ends without Run.
  virtual void ConnectFailed(const Status& reason);

  // True for the styles that also read on the read-only pair.
  virtual bool UsesReadOnlyConnection() const { return false; }

  db::Connection& Connection() { return *FConnection; }
  // REQUIRES: UsesReadOnlyConnection().
  db::Connection& ReadOnlyConnection() { return *FReadOnlyConnection; }

  // A command on connection (by default the main one) that lives until the run's end.
  template <typename T>
  T& MakeCommand(const QString& sql, const QString& name)
  {
    return MakeCommand<T>(Connection(), sql, name);
  }
  template <typename T>
  T& MakeCommand(db::Connection& connection, const QString& sql, const QString& name)
  {
    auto command = std::make_unique<T>(connection, sql, name);
    T& made = *command;
    FCommands.push_back(std::move(command));
    return made;
  }

  // The run's "now": the scheduler's clock.
  QDateTime Now() const;

private:
  std::unique_ptr<db::Connection> OpenConnection(const db::ConnectionSettings& pair,
                                                 Status& opened);
  // The run's commands first, then the connections.
  void Release();
  // After every real (re)connect: the session's settings, and a fixed clock's time as the
  // templates' "now".
  void AfterConnect(db::Connection& connection);

  const RunSettings FSettings;
  // Declared before the commands, so that a destruction without Release also frees the commands
  // first.
  std::unique_ptr<db::Connection> FConnection;
  std::unique_ptr<db::Connection> FReadOnlyConnection;
  std::vector<std::unique_ptr<db::Command>> FCommands;
};
