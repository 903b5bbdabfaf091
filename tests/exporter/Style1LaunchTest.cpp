#include "exporter/TMainForm.h"
#include "exporter/styles/TPriceListXMLStyle1.h"
#include "tests/exporter/WorkerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

// Style 1 launched by the scheduler with its real workers, over the worker fixture's back office.
class Style1LaunchTest : public WorkerFixture<Style1LaunchTest>
{
protected:
  void SetUp() override
  {
    WorkerFixture::SetUp();
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + TestDatabase::ServerName() +
                 u"\nDataBaseName="_s + Db().Name() + u"\nAuthentication=1\n"_s)
                    .toUtf8());
    FRegistry = ProductionWorkerRegistry();
  }
  void TearDown() override
  {
    Release();
    FForm.reset();
    qunsetenv("HBXMLEXPORT_KEYDIR");
  }
  void Start()
  {
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers, FRegistry);
    FForm->SetExitProcess([](int) {});
    FForm->AppInitialize(true);
    ASSERT_TRUE(FForm->IsStartupComplete()) << FLog.Text();
  }
  bool WaitUntilIdle()
  {
    QElapsedTimer clock;
    clock.start();
    while (FForm->IsStyleRunning(1)) {
      if (clock.elapsed() > 60000)
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  // The normal run's worker waits at its first statement until released.
  void HoldNormalRuns()
  {
    for (TWorkerClass& entry : FRegistry)
      if (entry.ClassName == u"TPriceListXMLStyle1"_s)
        entry.Factory = [this](RunSettings settings) {
          auto worker = std::make_unique<TPriceListXMLStyle1>(std::move(settings));
          worker->Observer = [this](const db::StatementEvent&) {
            std::unique_lock<std::mutex> lock(FLock);
            FHeld = true;
            FReleased.wait(lock, [this] { return FRelease; });
          };
          return worker;
        };
  }
  void Release()
  {
    {
      std::lock_guard<std::mutex> guard(FLock);
      FRelease = true;
    }
    FReleased.notify_all();
  }
  bool Held()
  {
    std::lock_guard<std::mutex> guard(FLock);
    return FHeld;
  }

  TempFolder FHome, FOther;
  ManualTimerService FTimers{FClock};
  TWorkerRegistry FRegistry;
  std::unique_ptr<TMainForm> FForm;
  std::mutex FLock;
  std::condition_variable FReleased;
  bool FHeld = false;
  bool FRelease = false;
};

TEST_F(Style1LaunchTest, ARunKeepsTheSettingsOfItsLaunch)
{
  HoldNormalRuns();
  Db().Exec(u"update ParamSystem set CustomRegID = 'C1' where Market = ''"_s);
  Start();
  ASSERT_TRUE(
      FForm->DM->PostJobRow(1, {{fiActive, 1}, {fiTimePeriod, 5}, {fiFilePath, FOut.Path()}}));
  FTimers.Advance(5 * 60000);
  QElapsedTimer clock;
  clock.start();
  while (!Held() && clock.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(Held());
  // While the run waits: another folder, another registration id, another database.
  ASSERT_TRUE(FForm->DM->PostJobRow(1, {{fiFilePath, FOther.Path()}}));
  FForm->SetCustomRecID(u"C2"_s);
  FForm->DM->DataBaseName = u"no_such_database_u"_s;
  Release();
  ASSERT_TRUE(WaitUntilIdle());
  EXPECT_EQ(Files().size(), 4) << FLog.Text();
  EXPECT_TRUE(FOther.Entries().isEmpty());
  EXPECT_EQ(
      Db().Scalar(u"select count(*) from CatXMLExp where FileName like '%1/%'"_s.arg(FOut.Path())),
      u"4"_s);
}

TEST_F(Style1LaunchTest, EarlyBookingRunOnceInItsMinuteWritesOnlyTheChangedPair)
{
  // A normal run books every pair first.
  TPriceListXMLStyle1 normal(Snapshot());
  normal.Execute();
  ASSERT_EQ(Files().size(), 4);
  const QString oldExpDate = Db().Scalar(u"select ExpDate from CatXMLExp where Hotel = 'ABC1'"_s);
  Db().Exec(u"update HotelFeed set SupPer = 15 where RecID = 17"_s);

  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(6, 29, 40)));
  Start();
  ASSERT_TRUE(
      FForm->DM->PostJobRow(1, {{fiActive, 1},
                                {fiTimePeriod, 0},
                                {fiFilePath, FOut.Path()},
                                {fiPEBExportTime, QTime(6, 30)}}));  // Zip 1, as new rows are
  FTimers.Advance(60000);                                            // the tick of 06:30:40
  ASSERT_TRUE(WaitUntilIdle());
  FTimers.Advance(60000);  // 06:31:40
  ASSERT_TRUE(WaitUntilIdle());
  EXPECT_EQ(Files().size(), 5) << Files().join(u' ').toStdString() << FLog.Text();
  EXPECT_EQ(
      Db().Scalar(
          u"select count(*) from CatXMLExp where FileName like '%\\_S1\\_ABC1\\_%063040.Zip'"_s),
      u"1"_s)
      << Db().Scalar(u"select string_agg(FileName, ' ') from CatXMLExp"_s).toStdString();
  EXPECT_EQ(Db().Scalar(u"select LastExpDate from CatXMLExp where Hotel = 'ABC1'"_s), oldExpDate);
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"4"_s);
}
