#pragma once

#include "data/TJobTable.h"
#include "exporter/TMainForm.h"
#include "exporter/WorkerRegistry.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <condition_variable>
#include <mutex>

// A worker that records the copy it was given and then ends at once, waits until released,
// throws, or waits until released and then posts log lines through its settings, as the test
// asks.
class TestWorker : public TWorker
{
public:
  enum Behaviour { endAtOnce, block, raise, postLines };
  static constexpr int kPostedLines = 2000;

  struct Shared
  {
    std::mutex Lock;
    std::condition_variable Released;
    bool Release = false;
    Behaviour Next = endAtOnce;
    std::vector<RunSettings> Started;
  };

  TestWorker(Shared& shared, RunSettings settings) : FShared(shared), FSettings(std::move(settings))
  {
    std::lock_guard<std::mutex> guard(FShared.Lock);
    FBehaviour = FShared.Next;
    FShared.Started.push_back(FSettings);
  }

  void Execute() override
  {
    if (FBehaviour == raise)
      throw std::runtime_error("test worker failed");
    if (FBehaviour == block || FBehaviour == postLines) {
      std::unique_lock<std::mutex> lock(FShared.Lock);
      FShared.Released.wait(lock, [this] { return FShared.Release; });
    }
    if (FBehaviour == postLines)
      for (int i = 0; i < kPostedLines; ++i) {
        FSettings.AddLogLine(QStringLiteral("line %1").arg(i));
        if (i % 100 == 0)
          FSettings.ClearLog();
      }
  }

private:
  Shared& FShared;
  RunSettings FSettings;
  Behaviour FBehaviour;
};

// TMainForm over a real job table in a temporary home folder and the throwaway database, with a
// manual clock and timers and test workers for every class.
template <typename Suite>
class SchedulerFixture : public DatabaseTest<Suite>
{
protected:
  using DatabaseTest<Suite>::Db;

  void SetUp() override
  {
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    for (const TWorkerClass& entry : ProductionWorkerRegistry()) {
      TWorkerClass test = entry;
      test.Factory = [this](RunSettings settings) {
        return std::make_unique<TestWorker>(FWorkers, std::move(settings));
      };
      if (entry.ClassName == QStringLiteral("TPriceListXMLStyle5") ||
          entry.ClassName == QStringLiteral("TPriceListXMLStyle10"))
        test.Planner = [this](TMainForm&, const RunSettings&) {
          std::vector<std::any> lists;
          for (int i = 0; i < FPoolLists; ++i)
            lists.emplace_back(i);
          return lists;
        };
      FRegistry.push_back(test);
    }
  }

  void TearDown() override
  {
    ReleaseWorkers();
    FForm.reset();
    qunsetenv("HBXMLEXPORT_KEYDIR");
  }

  void WriteSettings(const QString& database) const
  {
    FHome.Write(
        QStringLiteral("HbDataProvider.INI"),
        (QStringLiteral("[DB Settings]\nServerName=") + TestDatabase::ServerName() +
         QStringLiteral("\nDataBaseName=") + database + QStringLiteral("\nAuthentication=1\n"))
            .toUtf8());
  }

  // Starts the form in service mode (nothing ends the process) on the suite's database.
  void Start(bool fromService = true, const QString& database = {})
  {
    WriteSettings(database.isEmpty() ? Db().Name() : database);
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers, FRegistry);
    FForm->SetExitProcess([this](int code) { FExits.push_back(code); });
    FForm->SetNotifyStatus([this](const QByteArray& state) { FStatus.push_back(state); });
    FForm->SetRestartProgram(QStringLiteral("/bin/true"));
    FForm->AppInitialize(fromService);
  }

  // Posts fields of a row as the operator does (the data module's post handlers re-arm it).
  void SetRow(int style, std::vector<std::pair<TJobFieldIndex, QVariant>> fields)
  {
    ASSERT_TRUE(FForm->DM->PostJobRow(style, std::move(fields)));
  }

  void Advance(qint64 ms) { FTimers.Advance(ms); }

  // Serves the main loop until the condition holds (bounded: a hung worker fails the test).
  bool WaitUntil(const std::function<bool()>& condition)
  {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
      if (clock.elapsed() > 20000)
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  void ReleaseWorkers()
  {
    {
      std::lock_guard<std::mutex> guard(FWorkers.Lock);
      FWorkers.Release = true;
    }
    FWorkers.Released.notify_all();
  }

  std::vector<QString> StartedClasses()
  {
    std::lock_guard<std::mutex> guard(FWorkers.Lock);
    std::vector<QString> names;
    for (const RunSettings& s : FWorkers.Started)
      names.push_back(s.ClassName);
    return names;
  }

  TJobRow Row(int style) const { return *FForm->DM->MemXMLExport.RowOfStyle(style); }

  TempFolder FHome;
  TempFolder FOut;
  ManualClock FClock{QDateTime(QDate(2030, 1, 15), QTime(6, 0))};
  ManualTimerService FTimers{FClock};
  TWorkerRegistry FRegistry;
  TestWorker::Shared FWorkers;
  int FPoolLists = 1;
  std::unique_ptr<TMainForm> FForm;
  std::vector<int> FExits;
  std::vector<QByteArray> FStatus;
  EventLogCapture FLog;
};
