#include "exporter/TMainForm.h"
#include "exporter/styles/TPriceListXMLStyle9.h"
#include "tests/corvid/CorvidFixture.h"
#include "tests/support/ManualTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Style 9 launched by the scheduler with its real worker over the Corvid back office: the feed
// for CZLUMOMAR with no archive of the day.
class TPriceListXMLStyle9Test : public CorvidFixture<TPriceListXMLStyle9Test>
{
public:
  void SetUp() override
  {
    CorvidFixture::SetUp();
    FScope.reset();  // the worker binds its own connection
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    QDir().mkpath(FHome.File(u"docs"_s));
    QDir().mkpath(FHome.File(u"out"_s));
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + TestDatabase::ServerName() +
                 u"\nDataBaseName="_s + Db().Name() +
                 u"\nAuthentication=1\n[Client Switches]\nKeepStyle9Clients=DEMO1\n"
                 u"[Corvid Settings]\nTourOperatorName=Demo Tours\nMarkets=CZLUMOMAR\n"
                 u"[Corvid Login CZLUMOMAR]\nDatabase=bo\nAgency=AG1\nUser=U1\nPassword=Secret\n"_s)
                    .toUtf8());
    FRegistry = ProductionWorkerRegistry();
  }
  void TearDown() override
  {
    FForm.reset();
    qunsetenv("HBXMLEXPORT_KEYDIR");
    CorvidFixture::TearDown();
  }
  void Start()
  {
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers, FRegistry);
    FForm->SetExitProcess([](int) {});
    FForm->AppInitialize(true);
    ASSERT_TRUE(FForm->IsStartupComplete()) << FLog.Text();
    ASSERT_TRUE(FForm->DM->PostJobRow(
        9, {{fiActive, 1}, {fiFilePath, FHome.File(u"out"_s)}, {fiPEBExportTime, QTime(3, 0)}}));
  }
  // Ticks a minute and waits for the run it may have started.
  void Minute()
  {
    FTimers.Advance(60000);
    QElapsedTimer clock;
    clock.start();
    while (FForm->IsStyleRunning(9) && clock.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
  }
  int WorkerBackends() const
  {
    return Db()
        .Scalar(
            u"select count(*) from pg_stat_activity where datname = current_database() "
            "and pid <> pg_backend_pid()"_s)
        .toInt();
  }

  ManualClock FClock{QDateTime(QDate(2019, 3, 21), QTime(2, 59, 20))};
  ManualTimerService FTimers{FClock};
  TWorkerRegistry FRegistry;
  std::unique_ptr<TMainForm> FForm;
};

// A feed that fails as a whole.
class ThrowingStyle9 : public TPriceListXMLStyle9
{
public:
  using TPriceListXMLStyle9::TPriceListXMLStyle9;

protected:
  void RunFeed(TCorvidXML&) override { throw std::runtime_error("feed broke"); }
};

TEST_F(TPriceListXMLStyle9Test, RunsOnceAtItsMinuteAndLogsEachReport)
{
  Start();
  for (int minute = 0; minute < 4; ++minute)  // 03:00:20 to 03:03:20
    Minute();
  // Headless, the log's lines go to the event log at info level.
  EXPECT_EQ(FLog.Count(u"]: "_s), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"21.03.2019 03:00 [CZLUMOMAR]: Bitti"_s), 1);
  EXPECT_TRUE(FHome.Exists(u"out/CZLUMOMAR_2019-21-03.xml.zip"_s));
  EXPECT_TRUE(FForm->Timer(9, TRunVariant::rvNormal).Enabled()) << "re-armed after the run";
  EXPECT_EQ(Sessions().Count(), 0);

  // The plain password went back protected at the launch, and no line holds it.
  const QString ini = QString::fromUtf8(FHome.Read(u"HbDataProvider.INI"_s));
  EXPECT_TRUE(ini.contains(u"Password=enc1:"_s)) << ini.toStdString();
  EXPECT_FALSE(ini.contains(u"Secret"_s));
  EXPECT_EQ(FLog.Count(u"Corvid Login CZLUMOMAR: password now stored protected."_s), 1);
  EXPECT_EQ(FLog.Count(u"Secret"_s), 0);
}

TEST_F(TPriceListXMLStyle9Test, AFailedFeedOrConnectionStillReArmsTheTimer)
{
  for (TWorkerClass& entry : FRegistry)
    if (entry.ClassName == u"TPriceListXMLStyle9"_s)
      entry.Factory = [](RunSettings settings) {
        return std::make_unique<ThrowingStyle9>(std::move(settings));
      };
  Start();
  const int idle = WorkerBackends();  // the main thread's own sessions
  Minute();
  Minute();
  EXPECT_EQ(FLog.Count(u"feed broke"_s), 1) << FLog.Text();
  EXPECT_TRUE(FForm->Timer(9, TRunVariant::rvNormal).Enabled());
  EXPECT_EQ(WorkerBackends(), idle) << "the worker's connection is closed";

  // Next day, a database that refuses: the framework's entry, no feed.
  FForm->DM->DataBaseName = u"no_such_database_9"_s;
  FRegistry = ProductionWorkerRegistry();
  FClock.SetWall(QDateTime(QDate(2019, 3, 22), QTime(2, 59, 20)));
  Minute();
  Minute();
  EXPECT_EQ(FLog.Count(u"Connection error for TPriceListXMLStyle9."_s), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"]: "_s), 0) << "no feed ran";
  EXPECT_FALSE(FHome.Exists(u"out/CZLUMOMAR_2019-22-03.xml"_s));
  EXPECT_TRUE(FForm->Timer(9, TRunVariant::rvNormal).Enabled());
}

TEST_F(TPriceListXMLStyle9Test, ARunKeepsTheCorvidSettingsOfItsLaunch)
{
  // The run waits at its first statement while the settings file changes.
  std::mutex lock;
  std::condition_variable changed;
  bool held = false, released = false;
  for (TWorkerClass& entry : FRegistry)
    if (entry.ClassName == u"TPriceListXMLStyle9"_s)
      entry.Factory = [&](RunSettings settings) {
        auto worker = std::make_unique<TPriceListXMLStyle9>(std::move(settings));
        worker->Observer = [&](const db::StatementEvent&) {
          std::unique_lock<std::mutex> guard(lock);
          held = true;
          changed.notify_all();
          changed.wait(guard, [&] { return released; });
        };
        return worker;
      };
  Start();
  FTimers.Advance(60000);
  const auto isHeld = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return held;
  };
  QElapsedTimer clock;
  clock.start();
  while (!isHeld() && clock.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(isHeld()) << FLog.Text();
  ASSERT_TRUE(FForm->DM->SettingsIni->WriteString(u"Corvid Settings"_s, u"Markets"_s, u"ILEXSK"_s));
  ASSERT_TRUE(
      FForm->DM->SettingsIni->WriteString(u"Corvid Settings"_s, u"TourOperatorName"_s, u"Other"_s));
  {
    std::lock_guard<std::mutex> guard(lock);
    released = true;
  }
  changed.notify_all();
  Minute();
  EXPECT_EQ(FLog.Count(u"[CZLUMOMAR]: Bitti"_s), 1) << FLog.Text();
  EXPECT_FALSE(FHome.Exists(u"out/ILEXSK_2019-21-03.xml"_s));
  EXPECT_TRUE(FHome.Read(u"out/CZLUMOMAR_2019-21-03.xml"_s).contains(R"(name="Demo Tours")"));
}

TEST(TPriceListXMLStyle9Line, ProgressLineNamesTimeMarketAndMessage)
{
  const THistory h{QDateTime(QDate(2019, 3, 21), QTime(3, 0, 15)), u"Bitti"_s, u"CZLUMOMAR"_s};
  EXPECT_EQ(TPriceListXMLStyle9::ProgressLine(h), u"21.03.2019 03:00 [CZLUMOMAR]: Bitti"_s);
}

}  // namespace
