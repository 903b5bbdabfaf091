/*
 * Drives the test build as a child process in a temporary home folder and judges it by exit
 * status, error output and the files it leaves there. A test writes the job table first, gets a
 * prepared process from Program(), adds variables of its own and then starts it. A process and the
 * one it starts append to the same pid file, so the number of lines tells how many ran.
 */
#include "data/TJobTable.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/NotifySocket.h"
#include "tests/support/ProcessEnded.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

// The test build of the program as a real process: pools that outgrow their size, restarts and
// stops with a worker still running.
class HostRestartTest : public DatabaseTest<HostRestartTest>
{
protected:
  void SetUp() override
  {
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + TestDatabase::ServerName() +
                 u"\nDataBaseName="_s + Db().Name() + u"\nAuthentication=1\n"_s)
                    .toUtf8());
  }

  void WriteJobTable(int style, std::vector<std::pair<TJobFieldIndex, QVariant>> fields)
  {
    // The home folder holds only the settings file at this point, so Load has to succeed without
    // an existing table.
    TJobTable table;
    ASSERT_TRUE(table.Load(FHome.File(u"XMLExport.qmf"_s)));
    ASSERT_TRUE(table.PostFields(style, fields));
    ASSERT_TRUE(table.Save());
  }

  // The process is returned prepared but not started, so a test can still add variables such as
  // the pool size.
  std::unique_ptr<ProgramRun> Program(const QString& runNow, const QString& worker)
  {
    auto run = std::make_unique<ProgramRun>(FHome.Path());
    run->SetProgram(QStringLiteral(HB_BINARY_DIR "/tests/service/HbXMLExportTest"));
    run->Environment().insert(u"HB_TEST_RUN_NOW"_s, runNow);
    run->Environment().insert(u"HB_TEST_WORKER"_s, worker);
    run->Environment().insert(u"HB_TEST_PIDFILE"_s, FHome.File(u"pids"_s));
    return run;
  }

  QStringList Pids() const
  {
    return QString::fromUtf8(FHome.Read(u"pids"_s)).split(u'\n', Qt::SkipEmptyParts);
  }

  TempFolder FHome;
};

TEST_F(HostRestartTest, ServicePoolThatOutgrowsItsSizeStopsWithStatus75AndStartsNothing)
{
  WriteJobTable(10, {{fiActive, 1}, {fiThreadCount, 1}});
  NotifySocket notify(FHome.File(u"notify.sock"_s));
  auto run = Program(u"Hotel Sales"_s, u"block"_s);
  // Two work lists against a thread count of 1 make the pool outgrow its size.
  run->Environment().insert(u"HB_TEST_POOL_LISTS"_s, u"2"_s);
  run->Environment().insert(u"NOTIFY_SOCKET"_s, QString::fromLocal8Bit(notify.Path()));
  run->Start();
  QByteArray seen;
  ASSERT_TRUE(notify.WaitFor("READY=1", 30000, &seen)) << seen.toStdString();
  ASSERT_TRUE(run->Finish());
  EXPECT_FALSE(run->Crashed());
  EXPECT_EQ(run->ExitCode(), 75) << run->Error().toStdString();
  EXPECT_TRUE(run->Error().contains(
      u"Error : Current Thread Count2 and New Threads created.Program will restart "_s))
      << run->Error().toStdString();
  EXPECT_TRUE(FHome.Read(u"HbDataProvider.INI"_s).contains("\nStop="));
  EXPECT_EQ(Pids().size(), 1);  // the unit starts the one new process, not this one
}

TEST_F(HostRestartTest, DesktopRestartStartsTheProgramAnewWithoutArgumentsAndEnds)
{
  WriteJobTable(10, {{fiActive, 1}, {fiThreadCount, 1}});
  auto run = Program(u"Hotel Sales"_s, u"block"_s);
  run->Environment().insert(u"HB_TEST_POOL_LISTS"_s, u"2"_s);
  // The one argument tells the processes apart: the first records " 1", its successor must record
  // " 0".
  ASSERT_TRUE(run->Run({u"-unknown"_s}));
  EXPECT_EQ(run->ExitCode(), 0) << run->Error().toStdString();
  QElapsedTimer clock;
  clock.start();
  // Run returns when the first process ends; the new one writes its line in its own time, hence
  // the polling.
  while (Pids().size() < 2 && clock.elapsed() < 20000)
    QThread::msleep(20);
  const QStringList pids = Pids();
  ASSERT_EQ(pids.size(), 2);
  EXPECT_TRUE(pids[0].endsWith(u" 1"_s));
  EXPECT_TRUE(pids[1].endsWith(u" 0"_s));  // no arguments
  const pid_t child = pids[1].section(u' ', 0, 0).toInt();
  // A pid that cannot be parsed becomes 0, and kill would then signal the test's own process
  // group.
  ASSERT_GT(child, 1) << pids[1].toStdString();
  EXPECT_FALSE(ProcessEnded(child));  // it runs
  ::kill(child, SIGTERM);
  clock.restart();
  while (!ProcessEnded(child) && clock.elapsed() < 20000)
    QThread::msleep(20);
  EXPECT_TRUE(ProcessEnded(child));
}

TEST_F(HostRestartTest, DesktopCloseWithABlockedWorkerEndsAtOnceWithStatus0)
{
  WriteJobTable(11, {{fiActive, 1}});
  auto run = Program(u"Cache Hotel Allotments"_s, u"block"_s);
  run->Start();
  // The launch has happened once its run time is in the job table file.
  QElapsedTimer clock;
  clock.start();
  // The table is loaded afresh on each call because another process writes the file.
  auto launched = [&] {
    TJobTable table;
    return table.Load(FHome.File(u"XMLExport.qmf"_s)) && table.RowOfStyle(11)->LastRun().isValid();
  };
  // The text never appears, so the call serves as a pause of up to 50 ms. A process that ends
  // early also ends the loop.
  while (!launched() && clock.elapsed() < 20000 && run->IsRunning())
    run->WaitForError(u"never printed"_s, 50);
  ASSERT_TRUE(launched()) << run->Error().toStdString();
  run->Signal(SIGTERM);
  // The worker sleeps an hour at a time, so finishing within ten seconds proves that the stop does
  // not wait for it.
  ASSERT_TRUE(run->Finish(10000));
  EXPECT_FALSE(run->Crashed());
  EXPECT_EQ(run->ExitCode(), 0) << run->Error().toStdString();
  EXPECT_TRUE(FHome.Read(u"HbDataProvider.INI"_s).contains("\nStop="));
}
