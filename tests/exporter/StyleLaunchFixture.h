#pragma once

#include "data/SqlTemplates.h"
#include "exporter/RunSettings.h"
#include "exporter/TMainForm.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>

// The shared fixture of the styles that call back-office routines (8, 10, 11): the suite's copy
// of the demo back office, a clock fixed at 2019-03-04 10:15:00, the event log, run settings for
// a worker run directly, and the scheduler (row 8 kept for the seeded client DEMO1) with the real
// worker classes for launches.
template <typename Suite>
class StyleLaunchFixture : public DatabaseTest<Suite>
{
protected:
  using DatabaseTest<Suite>::Db;

  void SetUp() override
  {
    UseEmbeddedSessionScripts();
    Db().Exec(QStringLiteral("truncate demo.CallLog, demo.CallFault restart identity"));
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    FHome.Write(QStringLiteral("HbDataProvider.INI"),
                (QStringLiteral("[DB Settings]\nServerName=") + TestDatabase::ServerName() +
                 QStringLiteral("\nDataBaseName=") + Db().Name() +
                 QStringLiteral("\nAuthentication=1\n[Client Switches]\nKeepStyle8Clients=DEMO1\n"))
                    .toUtf8());
  }
  void TearDown() override
  {
    FForm.reset();
    qunsetenv("HBXMLEXPORT_KEYDIR");
  }

  // The settings a launcher of className would hand its worker.
  RunSettings Snapshot(const QString& className, int style) const
  {
    RunSettings s;
    s.ClassName = className;
    s.Style = style;
    s.MainConnection = Db().Settings();
    s.DBName = Db().Name();
    s.WorkerClock = &FClock;
    s.AddLogLine = [this](const QString& line) {
      std::lock_guard<std::mutex> guard(FLinesLock);
      FLines.push_back(line);
    };
    return s;
  }

  // The calls of a routine, their argument arrays as JSON text, in call order.
  QStringList Calls(const QString& routine) const
  {
    return Db()
        .Scalar(QStringLiteral("select string_agg(Args::text, '|' order by RecID) from "
                               "demo.CallLog where Routine = '%1'")
                    .arg(routine))
        .split(u'|', Qt::SkipEmptyParts);
  }

  void Start(const TWorkerRegistry& registry = ProductionWorkerRegistry())
  {
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers, registry);
    FForm->SetExitProcess([](int) {});
    FForm->AppInitialize(true);
    ASSERT_TRUE(FForm->IsStartupComplete()) << FLog.Text();
  }
  // Posts fields of style's job row as the operator does; a row needs an existing folder to be
  // active, so FOut stands in where the fields name none.
  void PostRow(int style, std::vector<std::pair<TJobFieldIndex, QVariant>> fields)
  {
    if (std::none_of(fields.begin(), fields.end(),
                     [](const auto& field) { return field.first == fiFilePath; }))
      fields.emplace_back(fiFilePath, FOut.Path());
    const Status posted = FForm->DM->PostJobRow(style, std::move(fields));
    ASSERT_TRUE(posted) << posted.Message().toStdString();
  }
  // Runs the main loop until no run of style is in progress.
  bool WaitUntilIdle(int style)
  {
    QElapsedTimer clock;
    clock.start();
    while (FForm->IsStyleRunning(style)) {
      if (clock.elapsed() > 60000)
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return true;
  }
  // Steps the clock by a minute's ticks, waiting for style's runs after each one.
  void AdvanceMinutes(int minutes, int style)
  {
    for (int i = 0; i < minutes; ++i) {
      FTimers.Advance(60000);
      ASSERT_TRUE(WaitUntilIdle(style));
    }
  }

  // An observer that ends the session of the first `kills` statements of component before
  // they run (the layer then reconnects, or gives up after its second loss).
  db::StatementObserver Killer(const QString& component, int kills)
  {
    auto left = std::make_shared<int>(kills);
    return [component, left](const db::StatementEvent& e) {
      if (e.Before && e.Component == component && *left > 0) {
        --*left;
        Db().Exec(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(e.BackendPid));
      }
    };
  }

  QStringList Lines() const
  {
    std::lock_guard<std::mutex> guard(FLinesLock);
    return FLines;
  }

  TempFolder FHome, FOut;
  ManualClock FClock{QDateTime(QDate(2019, 3, 4), QTime(10, 15))};
  ManualTimerService FTimers{FClock};
  EventLogCapture FLog;
  std::unique_ptr<TMainForm> FForm;
  mutable std::mutex FLinesLock;
  mutable QStringList FLines;
};
