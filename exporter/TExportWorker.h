#pragma once

#include "db/Connection.h"
#include "exporter/RunSettings.h"
#include "exporter/TWorkerThread.h"

#include <QDateTime>
#include <QString>

#include <memory>

// What every worker does: its own connection with the run's copy of the main pair, the boundary
// that keeps exceptions inside the thread, and the clean-up on every way out. A style says only
// what differs, in Run.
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

  // Watches every statement of the run's connection (tests, the benchmark); none by default.
  db::StatementObserver Observer;

protected:
  // The run itself, with the connection open. Exceptions that leave it are written to the event
  // log by the thread's boundary.
  virtual void Run() = 0;

  // Opens the worker's connection: false (and "Connection error for <class>." in the event log,
  // then the reason as a warning) when it cannot be opened.
  bool PrepareConnection();
  void ReleaseConnection();
  db::Connection& Connection() { return *FConnection; }

  // The run's "now": the scheduler's clock.
  QDateTime Now() const;

private:
  // After every real (re)connect: the session's settings, and a fixed clock's time as the
  // templates' "now".
  void AfterConnect(db::Connection& connection);

  const RunSettings FSettings;
  std::unique_ptr<db::Connection> FConnection;
};
