#include "exporter/InitUi.h"
#include "tests/exporter/SchedulerFixture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A server on 127.0.0.1 that accepts every connection and never says a word; it counts the
// connections it accepted.
class SilentServer
{
public:
  SilentServer()
  {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(FSocket, 16) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the silent server cannot listen");
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] {
      std::vector<int> accepted;
      while (!FStop) {
        pollfd wait{FSocket, POLLIN, 0};
        if (::poll(&wait, 1, 50) == 1) {
          const int client = ::accept(FSocket, nullptr, nullptr);
          if (client >= 0) {
            accepted.push_back(client);
            ++FAccepted;
          }
        }
      }
      for (int client : accepted)
        ::close(client);
    });
  }
  ~SilentServer()
  {
    FStop = true;
    FThread.join();
    ::close(FSocket);
  }
  QString ServerName() const { return u"127.0.0.1:%1"_s.arg(FPort); }
  // The port as text: every failed check names it, in whatever language the client speaks.
  QString Port() const { return QString::number(FPort); }
  int Accepted() const { return FAccepted; }

private:
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FAccepted{0};
  std::thread FThread;
};

}  // namespace

class TMainFormTest : public SchedulerFixture<TMainFormTest>
{
protected:
  // Style 1 active every five minutes into the output folder, with an early-booking time.
  void ActivateStyle1(const QVariant& pebTime = QVariant())
  {
    SetRow(1, {{fiActive, 1},
               {fiTimePeriod, 5},
               {fiFilePath, FOut.Path()},
               {fiErrMail, u"ops@t.test"_s},
               {fiPEBExportTime, pebTime}});
  }
  QDateTime At(int h, int m, int s = 0) const
  {
    return QDateTime(QDate(2030, 1, 15), QTime(h, m, s));
  }
  // Style 7 active into the output folder (no normal run with period 0), early-booking time
  // 23:00.
  void ActivateStyle7(int timePeriod)
  {
    SetRow(7, {{fiActive, 1},
               {fiTimePeriod, timePeriod},
               {fiFilePath, FOut.Path()},
               {fiPEBExportTime, QTime(23, 0)}});
  }
  // The settings file's [Invia Settings] as an operator edits it, the rest kept.
  void EditInvia(const QString& path, const QString& url) const
  {
    QByteArray text = FHome.Read(u"HbDataProvider.INI"_s);
    const qsizetype at = text.indexOf("[Invia Settings]");
    if (at >= 0)
      text.truncate(at);
    FHome.Write(u"HbDataProvider.INI"_s, text +
                                             "[Invia Settings]\nImageFilesPath=" + path.toUtf8() +
                                             "\nImageFilesUrl=" + url.toUtf8() + "\n");
  }
  RunSettings LastStarted()
  {
    std::lock_guard<std::mutex> guard(FWorkers.Lock);
    return FWorkers.Started.back();
  }
};

TEST_F(TMainFormTest, NormalRunStartsAfterItsIntervalAndAgainOneIntervalAfterItsEnd)
{
  Start();
  ActivateStyle1();
  // Has to be set before the launch, because a test worker takes its behaviour in its constructor.
  FWorkers.Next = TestWorker::block;
  // One millisecond short of the interval, which shows that nothing starts early.
  Advance(5 * 60000 - 1);
  EXPECT_TRUE(StartedClasses().empty());
  Advance(1);
  ASSERT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle1"_s});
  EXPECT_EQ(Row(1).LastRun(), At(6, 5));
  // The normal timer is off while its own run lasts.
  EXPECT_FALSE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
  EXPECT_TRUE(FForm->IsRunning(1, TRunVariant::rvNormal));
  // The launch saved the job table.
  TJobTable file;
  ASSERT_TRUE(file.Load(FHome.File(u"XMLExport.qmf"_s)));
  EXPECT_EQ(file.RowOfStyle(1)->LastRun(), At(6, 5));

  // The two minutes tell the two possible rules apart: counted from the start the next run would
  // come at 06:10, counted from the end at 06:12.
  Advance(2 * 60000);  // 06:07: the worker ends
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvNormal); }));
  EXPECT_TRUE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
  Advance(5 * 60000 - 1);
  EXPECT_EQ(StartedClasses().size(), 1u);
  Advance(1);
  EXPECT_EQ(StartedClasses().size(), 2u);
  EXPECT_EQ(Row(1).LastRun(), At(6, 12));
}

TEST_F(TMainFormTest, WorkerGetsACopyOfItsSettings)
{
  Db().Exec(u"update ParamSystem set CustomRegID = 'C7' where Market = ''"_s);
  FHome.Write(u"extra"_s, "");
  Start();
  ActivateStyle1(QTime(6, 30));
  SetRow(1, {{fiURL, u"http://h/x"_s}, {fiZip, 0}});
  Advance(5 * 60000);
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvNormal); }));
  std::lock_guard<std::mutex> guard(FWorkers.Lock);
  ASSERT_EQ(FWorkers.Started.size(), 1u);
  const RunSettings& copy = FWorkers.Started[0];
  EXPECT_EQ(copy.Fields.XMLFilePath, FOut.Path());
  EXPECT_EQ(copy.Fields.XMLURL, u"http://h/x"_s);
  EXPECT_EQ(copy.Fields.XMLZip, 0);
  EXPECT_EQ(copy.Fields.XMLPEB, 1);              // the seeded parameter row of style 1
  EXPECT_EQ(copy.Fields.XMLErrMail, QString());  // only the early-booking run gets the address
  EXPECT_EQ(copy.CustomRecID, u"C7"_s);
  EXPECT_EQ(copy.MainConnection.DataBaseName, Db().Name());
  EXPECT_EQ(copy.DBName, Db().Name());
  EXPECT_EQ(copy.WorkerClock, &FClock);
}

TEST_F(TMainFormTest, EarlyBookingRunStartsOnceInItsMinute)
{
  struct Case
  {
    const char* name;
    qint64 deliveryDelay;
  };
  for (const Case& c : {Case{"on time", 0}, Case{"delivered late", 10}}) {
    FClock.SetWall(At(6, 29, 0));
    Start();
    FTimers.DeliveryDelayMs = c.deliveryDelay;
    ActivateStyle1(QTime(6, 30));
    SetRow(1, {{fiTimePeriod, 0}});  // no normal run
    Advance(4 * 60000);              // 06:29 -> 06:33
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvEarlyBooking); }));
    const std::vector<QString> started = StartedClasses();
    EXPECT_EQ(started, std::vector<QString>{u"TPriceListXMLStyleEB1"_s}) << c.name;
    {
      std::lock_guard<std::mutex> guard(FWorkers.Lock);
      EXPECT_EQ(FWorkers.Started.back().Fields.XMLErrMail, u"ops@t.test"_s);
      FWorkers.Started.clear();
    }
    FForm.reset();
    FTimers.DeliveryDelayMs = 0;
  }
}

TEST_F(TMainFormTest, EarlyBookingNeedsItsFlagTimeAndFolderAndNoRunOfTheStyle)
{
  struct Case
  {
    const char* name;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"IncPEB off", [] {}},
      {"no time",
       [&] {
         SetRow(1, {{fiPEBExportTime, QVariant()}});
       }},
      {"no folder",
       [&] {
         SetRow(1, {{fiFilePath, u""_s}});
       }},
      {"normal run busy",
       [&] {
         FWorkers.Next = TestWorker::block;
         SetRow(1, {{fiTimePeriod, 1}});
         Advance(60000);  // the normal run starts at 06:30 and is still running at 06:31
       }},
  };
  for (const Case& c : cases) {
    FClock.SetWall(At(6, 25, 0));
    // The parameter table is read at start-up.
    if (std::string(c.name) == "IncPEB off")
      Db().Exec(u"update HbQMXMLExpParams set IncPEB = false where StyleNo = 1"_s);
    Start();
    ActivateStyle1(QTime(6, 31));
    SetRow(1, {{fiTimePeriod, 0}});
    Advance(4 * 60000);  // 06:29
    c.prepare();
    Advance(4 * 60000);
    std::vector<QString> started = StartedClasses();
    std::erase(started, u"TPriceListXMLStyle1"_s);
    EXPECT_TRUE(started.empty()) << c.name;
    Db().Exec(u"update HbQMXMLExpParams set IncPEB = true where StyleNo = 1"_s);
    ReleaseWorkers();
    FForm.reset();
    FWorkers.Release = false;
    FWorkers.Next = TestWorker::endAtOnce;
    FWorkers.Started.clear();
  }
}

TEST_F(TMainFormTest, DailyRunThatFindsTheGateClosedStartsOnceWhenItOpensThatDayOnly)
{
  struct Case
  {
    const char* name;
    qint64 normalRunMs;  // from 06:30, the normal run's start
    int earlyRunsAtItsEnd;
  };
  for (const Case& c : {Case{"the normal run ends at 06:40", 10 * 60000, 1},
                        Case{"the normal run ends after midnight", 18 * 3600 * 1000LL, 0}}) {
    FClock.SetWall(At(6, 25));
    Start();
    ActivateStyle1(QTime(6, 31));
    FWorkers.Next = TestWorker::block;
    Advance(5 * 60000);  // 06:30: the normal run starts and holds the gate over 06:31
    ASSERT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle1"_s}) << c.name;
    FWorkers.Next = TestWorker::endAtOnce;
    Advance(c.normalRunMs);
    ReleaseWorkers();
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvNormal); }));
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvEarlyBooking); }));
    auto earlyRuns = [&] {
      const std::vector<QString> started = StartedClasses();
      return std::count(started.begin(), started.end(), u"TPriceListXMLStyleEB1"_s);
    };
    EXPECT_EQ(earlyRuns(), c.earlyRunsAtItsEnd) << c.name;
    // Up to the end of that day one run in all; the next day's minute brings one more.
    const QDateTime now = FClock.Now();
    const QDateTime nextDay(now.date().addDays(1), QTime(6, 35));
    Advance(now.msecsTo(QDateTime(now.date(), QTime(23, 59))));
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(1); }));
    EXPECT_EQ(earlyRuns(), 1) << c.name;
    Advance(FClock.Now().msecsTo(nextDay));
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(1); }));
    EXPECT_EQ(earlyRuns(), 2) << c.name;
    FForm.reset();
    FWorkers.Release = false;
    FWorkers.Started.clear();
  }
}

TEST_F(TMainFormTest, PostDuringARunNeitherStartsASecondWorkerNorWaits)
{
  Start();
  ActivateStyle1();
  FWorkers.Next = TestWorker::block;
  Advance(5 * 60000);
  ASSERT_EQ(StartedClasses().size(), 1u);
  // The operator posts the row with a new interval while the worker runs.
  ASSERT_TRUE(FForm->DM->PostJobRow(1, {{fiTimePeriod, 7}}));
  // A post arms the timer of an idle style, but must leave it off during a run.
  EXPECT_FALSE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
  // Long enough for two intervals of 7 minutes, so a timer armed by mistake would show as a second
  // start.
  Advance(20 * 60000);
  EXPECT_EQ(StartedClasses().size(), 1u);
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvNormal); }));
  // The interval posted during the run is the one that counts after its end.
  EXPECT_EQ(FForm->Timer(1, TRunVariant::rvNormal).Interval(), 7 * 60000);
  Advance(7 * 60000);
  EXPECT_EQ(StartedClasses().size(), 2u);

  // Posted with Active 0 while running: both timers stay off after the end.
  FWorkers.Release = false;
  // Next is still block and Release is false again, so a run is open when the row is posted as
  // inactive.
  Advance(7 * 60000);
  ASSERT_TRUE(FForm->IsRunning(1, TRunVariant::rvNormal));
  ASSERT_TRUE(FForm->DM->PostJobRow(1, {{fiActive, 0}}));
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsRunning(1, TRunVariant::rvNormal); }));
  EXPECT_FALSE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
  EXPECT_FALSE(FForm->Timer(1, TRunVariant::rvEarlyBooking).Enabled());
}

TEST_F(TMainFormTest, WorkerPostingLinesWhileTheFormIsDestroyedEndsBeforeTheFormIsGone)
{
  Start();
  ActivateStyle1();
  FWorkers.Next = TestWorker::postLines;
  Advance(5 * 60000);
  ASSERT_EQ(StartedClasses().size(), 1u);
  // The worker starts posting when the destructor stops the first timer, and posts on while the
  // form is being destroyed.
  FTimers.OnTimerDestroyed = [this] {
    FTimers.OnTimerDestroyed = nullptr;
    ReleaseWorkers();
  };
  FForm.reset();
  // Whatever the worker queued for the form (its lines, its end) went with it.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(FLog.Count(u"line 1"_s), 0) << FLog.Text();
}

TEST_F(TMainFormTest, ClassWithoutAWorkerStopsBeforeCreatingIt)
{
  // Without entries the launch finds no class to create.
  FRegistry.clear();
  Start();
  ActivateStyle1();
  Advance(5 * 60000);
  // The launch gets as far as noting its time, although no worker follows.
  EXPECT_EQ(Row(1).LastRun(), At(6, 5));
  EXPECT_FALSE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
  EXPECT_FALSE(FForm->IsRunning(1, TRunVariant::rvNormal));
  // The next post of its row arms it again.
  ASSERT_TRUE(FForm->DM->PostJobRow(1, {{fiTimePeriod, 6}}));
  EXPECT_TRUE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
}

TEST_F(TMainFormTest, PoolCountsItsWorkersAndOneTooManyRestartsOnce)
{
  Start();
  SetRow(10, {{fiActive, 1}, {fiThreadCount, 3}, {fiFilePath, FOut.Path()}});
  FPoolLists = 3;
  FWorkers.Next = TestWorker::block;
  Advance(60000);
  ASSERT_EQ(StartedClasses().size(), 3u);
  EXPECT_EQ(FForm->ThrCount(), 3);
  EXPECT_FALSE(FForm->Timer(10, TRunVariant::rvNormal).Enabled());
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ThrCount() == 0; }));
  EXPECT_TRUE(FForm->Timer(10, TRunVariant::rvNormal).Enabled());
  const QString dt = u"15.01.2030 06:01"_s;
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(
        FLog.Count(
            u"Thread %1 is start at %2. Current running threads count : %3"_s.arg(n).arg(dt).arg(
                n)),
        1)
        << FLog.Text();
  EXPECT_EQ(FLog.Count(u" is terminate at "_s + dt + u". Current running threads count : 0"_s), 1)
      << FLog.Text();

  FWorkers.Release = false;
  FPoolLists = 4;
  Advance(60000);
  EXPECT_EQ(
      FLog.Count(u"Error : Current Thread Count4 and New Threads created.Program will restart "
                 "15.01.2030 06:02."_s),
      1)
      << FLog.Text();
  EXPECT_EQ(FExits, std::vector<int>{75});  // service mode: the unit starts the new process
  EXPECT_TRUE(FForm->IsShutDown());
  ReleaseWorkers();
}

TEST_F(TMainFormTest, ShutdownStopsEveryTimerAndClosesTheGate)
{
  Start();
  ActivateStyle1(QTime(6, 30));
  SetRow(11, {{fiActive, 1}, {fiFilePath, FOut.Path()}});
  FForm->ShutDownExport();
  for (int style = 1; style <= 11; ++style) {
    EXPECT_FALSE(FForm->Timer(style, TRunVariant::rvNormal).Enabled()) << style;
    if (style <= 7 || style == 11) {
      EXPECT_FALSE(FForm->Timer(style, TRunVariant::rvEarlyBooking).Enabled()) << style;
    }
  }
  EXPECT_FALSE(FForm->SQLTimer().Enabled());
  FForm->SetParams(QString(), 0);
  FForm->RunNow(u"PEB TourIndex"_s);
  Advance(24 * 3600 * 1000LL);
  EXPECT_TRUE(StartedClasses().empty());
  // Both stamps come from the scheduler's clock.
  EXPECT_TRUE(FHome.Read(u"HbDataProvider.INI"_s).contains("Start=15.01.2030 06:00"));
  EXPECT_TRUE(FHome.Read(u"HbDataProvider.INI"_s).contains("Stop=15.01.2030 06:00"));
  EXPECT_TRUE(FExits.empty());  // service mode: the host ends the loop
}

TEST_F(TMainFormTest, RunNowWaitsForTheStylesItNamesAndSkipsTheTimeTest)
{
  Start();
  // 23:00 is far from the minutes this test passes, so an early-booking worker can come only from
  // RunNow.
  ActivateStyle1(QTime(23, 0));
  SetRow(3, {{fiActive, 1}, {fiTimePeriod, 5}, {fiFilePath, FOut.Path()}});
  EXPECT_TRUE(FForm->IsRunNowVisible(u"PEB TourIndex"_s));
  FWorkers.Next = TestWorker::block;
  Advance(5 * 60000);  // styles 1 and 3 start their normal runs
  ASSERT_TRUE(FForm->IsRunning(3, TRunVariant::rvNormal));
  FForm->RunNow(u"PEB TourIndex"_s);
  // These two are the normal runs of styles 1 and 3; the call added none.
  EXPECT_EQ(StartedClasses().size(), 2u);
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(1) && !FForm->IsStyleRunning(3); }));
  // With both styles idle the same call starts the run at once, at a time that is not 23:00.
  FForm->RunNow(u"PEB TourIndex"_s);
  EXPECT_EQ(StartedClasses().back(), u"TPriceListXMLStyleEB1"_s);
}

TEST_F(TMainFormTest, WarmUpFailingAtEveryLaunchLeavesOneEntryPerTick)
{
  Start();
  ActivateStyle1();
  SetRow(11, {{fiActive, 1}, {fiFilePath, FOut.Path()}});
  // The read-only database goes away: its connection fails at the next warm-up.
  FForm->DM->MSConnection2.Close();
  db::ConnectionSettings gone = FForm->DM->MSConnection2.Settings();
  gone.DataBaseName = u"no_such_database_z"_s;
  FForm->DM->MSConnection2.SetSettings(gone);
  const int before = int(FLog.Entries().size());
  Advance(10 * 60000);
  std::vector<QString> started = StartedClasses();
  EXPECT_EQ(std::count(started.begin(), started.end(), u"TPriceListXMLStyle1"_s), 0);
  EXPECT_GE(std::count(started.begin(), started.end(), u"TPriceListXMLStyle11"_s),
            1);  // no warm-up
  // Every tick leaves one entry, whatever number of launchers that warm up it serves: ten
  // early-booking ticks (the warm-up comes before the time test), with which the normal ticks of
  // 06:05 and 06:10 fall together.
  EXPECT_EQ(FLog.Count(u"no_such_database_z"_s), 10) << FLog.Text();
  EXPECT_GT(int(FLog.Entries().size()), before);
}

TEST_F(TMainFormTest, SilentReadOnlyServerCostsOneBoundedCheckPerTickForAllLaunchers)
{
  SilentServer silent;
  WriteSettings(Db().Name());
  FHome.Write(u"HbDataProvider.INI"_s,
              FHome.Read(u"HbDataProvider.INI"_s) +
                  "[DB Settings2]\nServerName=" + silent.ServerName().toUtf8() +
                  "\nDataBaseName=" + Db().Name().toUtf8() + "\nAuthentication=1\n");
  FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers, FRegistry);
  FForm->SetExitProcess([this](int code) { FExits.push_back(code); });
  FForm->AppInitialize(true);
  // The start-up checks the read-only server once, and the check gives up on its own.
  EXPECT_EQ(silent.Accepted(), 1);
  EXPECT_EQ(FLog.Count(silent.Port()), 1) << FLog.Text();
  ASSERT_TRUE(FForm->IsStartupComplete());
  FForm->SQLTimer().SetEnabled(false);  // only the launchers ask below
  // Four launchers that warm up tick in the same minute.
  for (int style : {1, 2, 3, 4})
    SetRow(style, {{fiActive, 1},
                   {fiTimePeriod, 0},
                   {fiFilePath, FOut.Path()},
                   {fiPEBExportTime, QTime(6, 30)}});
  Advance(60000);
  EXPECT_EQ(silent.Accepted(), 2);
  Advance(60000);
  EXPECT_EQ(silent.Accepted(), 3);
  EXPECT_EQ(FLog.Count(silent.Port()), 3) << FLog.Text();
  EXPECT_TRUE(StartedClasses().empty());
  FForm.reset();
}

TEST_F(TMainFormTest, ServiceStartWithTheDatabaseDownCompletesOnTheRetry)
{
  TestDatabase later(u"TMainFormLater"_s);
  // No database has this name yet; it is created further down as a copy of the other one.
  const QString name = later.Name() + u"_x"_s;
  Start(true, name);
  EXPECT_GE(FLog.Count(u"Connection error for general."_s), 1);
  EXPECT_EQ(FLog.Count(u"Cannot read HbQMXMLExpParams: "_s), 1) << FLog.Text();
  EXPECT_FALSE(FForm->IsStartupComplete());
  EXPECT_FALSE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
  // This timer repeats the check, and the two steps of 30 seconds below each reach it.
  EXPECT_TRUE(FForm->SQLTimer().Enabled());
  EXPECT_EQ(FStatus, std::vector<QByteArray>{"STATUS=Waiting for the database"});
  Advance(30000);  // still down: nothing new but the checks' warnings
  EXPECT_EQ(FLog.Count(u"Cannot read HbQMXMLExpParams: "_s), 1);

  // A template copies a whole database, so the missing one appears complete in one step.
  // PostgreSQL refuses this while other sessions are connected to the template.
  TestDatabase::AdminExec(u"create database \"%1\" template \"%2\""_s.arg(name, later.Name()));
  Advance(30000);
  EXPECT_TRUE(FForm->IsStartupComplete());
  EXPECT_EQ(FLog.Count(u"Start-up completed: both database connections are available."_s), 1);
  EXPECT_FALSE(FForm->SQLTimer().Enabled());
  EXPECT_EQ(FStatus.back(), QByteArray("STATUS=Running"));
  // The form and its connections go first; force then ends any session still open, which would
  // otherwise block the drop.
  FForm.reset();
  TestDatabase::AdminExec(u"drop database \"%1\" with (force)"_s.arg(name));
}

TEST_F(TMainFormTest, DailyMinuteRunsOnceWhenTheHourRepeatsAndNotWhenItIsSkipped)
{
  // The time zone holds for the whole process, so the old value is kept and put back at the end.
  // tzset makes the C library read the variable again after each change.
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  ::tzset();
  struct Case
  {
    QDate day;
    int runs;
  };
  // Summer time ends on 27 October 2030 (02:00-02:59 twice) and begins on 31 March (skipped).
  for (const Case& c : {Case{QDate(2030, 10, 27), 1}, Case{QDate(2030, 3, 31), 0}}) {
    FClock.SetWall(QDateTime(c.day, QTime(1, 0)));
    Start();
    ActivateStyle1(QTime(2, 30));
    SetRow(1, {{fiTimePeriod, 0}});
    // Four hours from 01:00 pass the whole change: 02:30 comes twice in October and not at all in
    // March, when 02:00 is followed by 03:00.
    Advance(4 * 3600 * 1000LL);
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(1); }));
    EXPECT_EQ(int(StartedClasses().size()), c.runs) << c.day.toString().toStdString();
    FForm.reset();
    FWorkers.Started.clear();
  }
  if (zone.isEmpty())
    qunsetenv("TZ");
  else
    qputenv("TZ", zone);
  ::tzset();
}

TEST_F(TMainFormTest, ClockSetBackDoesNotRepeatTheDailyRun)
{
  FClock.SetWall(At(6, 29));
  Start();
  ActivateStyle1(QTime(6, 30));
  SetRow(1, {{fiTimePeriod, 0}});
  Advance(2 * 60000);  // the run of 06:30
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(1); }));
  FClock.SetWall(At(6, 29, 30));  // the clock goes back half a minute and more
  // From 06:29:30 these three minutes pass 06:30 a second time, yet the list below may hold one
  // start only.
  Advance(3 * 60000);
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(1); }));
  EXPECT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyleEB1"_s});
}

TEST_F(TMainFormTest, DesktopStartAsksThePersonWhenTheFirstCheckFails)
{
  struct RecordingUi : InitUi
  {
    void ConnectionFailed(TMainForm&) override { ++Calls; }
    int Calls = 0;
  } ui;
  WriteSettings(u"no_such_database_w"_s);
  FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers, FRegistry);
  FForm->SetExitProcess([this](int code) { FExits.push_back(code); });
  FForm->SetInitUi(&ui);
  // Desktop mode: the parameter table cannot be read either, which ends the initialisation.
  EXPECT_THROW(FForm->AppInitialize(false), std::runtime_error);
  EXPECT_EQ(ui.Calls, 1);
  EXPECT_EQ(FLog.Count(u"Connection error for general."_s), 0);
  EXPECT_TRUE(FForm->EnableTry());
  EXPECT_FALSE(FForm->isLoad());
}

// The image folder and URL as an operator edits them in the settings file reach the next normal
// run after one idle early-booking tick; a file that cannot be read keeps the values, logged once.
TEST_F(TMainFormTest, EarlyBookingTicksOfStyle7ReadTheImageSettingsAgain)
{
  Start();
  ActivateStyle7(5);
  EditInvia(u"/srv/img"_s, u"http://a/img"_s);
  EXPECT_EQ(FForm->XmlImageFilesUrl(), QString());
  Advance(60000);  // 06:01: an idle early-booking tick
  EXPECT_TRUE(StartedClasses().empty());
  EXPECT_EQ(FForm->XmlImageFilesPath(), u"/srv/img/"_s);
  EXPECT_EQ(FForm->XmlImageFilesUrl(), u"http://a/img/"_s);
  EditInvia(u"/srv/images"_s, u"http://bb/img"_s);
  Advance(60000);  // 06:02
  Advance(3 * 60000);
  ASSERT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle7"_s});
  EXPECT_EQ(LastStarted().XmlImageFilesPath, u"/srv/images/"_s);
  EXPECT_EQ(LastStarted().XmlImageFilesUrl, u"http://bb/img/"_s);

  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(7); }));
  FHome.Write(u"HbDataProvider.INI"_s, QByteArray("[Invia Settings]\nImageFilesUrl\n"));
  Advance(3 * 60000);
  EXPECT_EQ(FForm->XmlImageFilesPath(), u"/srv/images/"_s);
  EXPECT_EQ(FForm->XmlImageFilesUrl(), u"http://bb/img/"_s);
  EXPECT_EQ(FLog.Count(u"Cannot read settings file"_s), 1) << FLog.Text();
}

// "PEB INVIA" and the hidden "Normal INVIA" wait for every run of styles 1 to 7 and then start
// their run at once; "PEB INVIA" reads the image settings no more than "Normal INVIA" does. The
// hidden buttons are never shown.
TEST_F(TMainFormTest, Style7ButtonsWaitForStyles1To7AndReadNoImageSettings)
{
  Start();
  ActivateStyle7(0);
  SetRow(3, {{fiActive, 1}, {fiTimePeriod, 5}, {fiFilePath, FOut.Path()}});
  EditInvia(u"/srv/img"_s, u"http://a/img"_s);
  EXPECT_TRUE(FForm->IsRunNowVisible(u"PEB INVIA"_s));
  for (const QString& hidden : {u"Normal INVIA"_s, u"RUN !!"_s}) {
    FForm->SetRunNowButtonVisible(7, true);
    EXPECT_FALSE(FForm->IsRunNowVisible(hidden)) << hidden.toStdString();
  }
  FWorkers.Next = TestWorker::block;
  Advance(5 * 60000);  // style 3's normal run starts; style 7's ticks read the settings
  ASSERT_TRUE(FForm->IsRunning(3, TRunVariant::rvNormal));
  EditInvia(u"/srv/other"_s, u"http://other/img"_s);
  FWorkers.Next = TestWorker::endAtOnce;
  for (const QString& button : {u"PEB INVIA"_s, u"Normal INVIA"_s})
    FForm->RunNow(button);
  EXPECT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle3"_s});
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(3); }));

  const struct
  {
    QString button;
    QString started;
  } cases[] = {{u"PEB INVIA"_s, u"TPriceListXMLStyleEB7"_s},
               {u"Normal INVIA"_s, u"TPriceListXMLStyle7"_s}};
  for (const auto& c : cases) {
    FForm->RunNow(c.button);
    ASSERT_EQ(StartedClasses().back(), c.started) << c.button.toStdString();
    EXPECT_EQ(LastStarted().XmlImageFilesUrl, u"http://a/img/"_s) << c.button.toStdString();
    EXPECT_EQ(FForm->XmlImageFilesPath(), u"/srv/img/"_s) << c.button.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !FForm->IsStyleRunning(7); }));
  }
  EXPECT_EQ(StartedClasses().size(), 3u);
}

// The hidden "RUN !!" does what a pool worker numbered 99 reporting its start does: the same log
// lines, the same count, the same restart.
TEST_F(TMainFormTest, RunButtonReportsPoolWorker99Started)
{
  struct Effect
  {
    std::vector<QString> lines;
    qint32 count = 0;
    bool restarting = false;
    std::vector<int> exits;
  };
  const auto effect = [&](const std::function<void()>& act) {
    Start();
    const size_t before = FLog.Entries().size();
    act();
    Effect e;
    const auto entries = FLog.Entries();
    for (size_t i = before; i < entries.size(); ++i)
      e.lines.push_back(entries[i].Message);
    e.count = FForm->ThrCount();
    e.restarting = FForm->IsRestarting();
    e.exits = FExits;
    FForm.reset();
    FExits.clear();
    return e;
  };
  const Effect pressed = effect([&] { FForm->RunNow(u"RUN !!"_s); });
  const Effect reported = effect([&] { FForm->DecThreadCount(99, true); });
  ASSERT_FALSE(reported.lines.empty());
  EXPECT_TRUE(reported.lines[0].startsWith(u"Thread 99 is start at 15.01.2030 06:00."_s))
      << reported.lines[0].toStdString();
  EXPECT_EQ(pressed.lines, reported.lines);
  EXPECT_EQ(pressed.count, reported.count);
  EXPECT_EQ(pressed.restarting, reported.restarting);
  EXPECT_EQ(pressed.exits, reported.exits);
}
