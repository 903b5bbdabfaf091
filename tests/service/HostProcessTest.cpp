/*
 * Runs the exporter as a child process and judges it by what can be seen from outside: its exit
 * code, error output, files in the home folder and sessions on the database server. A test of a
 * failing start uses Run and looks at the finished process; the others call Start, wait for a sign
 * of progress, send a signal and call Finish. In service mode the messages on a notify socket give
 * that sign, otherwise the session count and the settings file are polled. Runs within one test
 * share the home folder.
 */
#include "applib/AppLib.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/NotifySocket.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

// The program as a real process, headless: desktop mode unless NOTIFY_SOCKET names a socket.
class HostProcessTest : public DatabaseTest<HostProcessTest>
{
protected:
  QString Settings() const { return QString::fromUtf8(FHome.Read(u"HbDataProvider.INI"_s)); }
  void WriteSettingsForTheTestDatabase() const
  {
    // Writes the whole file anew, which drops the start and stop times of an earlier run;
    // otherwise a wait for "Start=" would be satisfied by the old entry.
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + TestDatabase::ServerName() +
                 u"\nDataBaseName="_s + Db().Name() + u"\nAuthentication=1\n"_s)
                    .toUtf8());
  }
  // Waits until both checks have connected and the start time is in the file.
  void WaitUntilConnected(ProgramRun& run) const
  {
    QElapsedTimer clock;
    clock.start();
    // Also ends after 30 seconds or when the program has stopped, without reporting it, so the
    // caller's own checks have to catch that. The text waited for never comes, which makes the
    // call a pause of up to 100 ms.
    while ((SessionsOfTheProgram() < 2 || !Settings().contains(u"Start="_s)) &&
           clock.elapsed() < 30000 && run.IsRunning())
      run.WaitForError(u"never printed"_s, 100);
  }
  int SessionsOfTheProgram() const
  {
    // Counts by application name and only on the test database, so connections elsewhere do not
    // disturb it. It is a sum over all running copies: one program gives 2, two give 4.
    return Db()
        .Scalar(
            u"select count(*) from pg_stat_activity where application_name = "
            "'HbXmlExport' and datname = current_database()"_s)
        .toInt();
  }

  // Starts the program in service mode on the socket and waits for READY=1; seen gets the
  // messages up to it.
  static bool StartAsService(ProgramRun& run, NotifySocket& notify, QByteArray& seen)
  {
    // The environment has to be complete before Start, as a process receives it when it is
    // created.
    run.Environment().insert(u"NOTIFY_SOCKET"_s, QString::fromLocal8Bit(notify.Path()));
    run.Start();
    return notify.WaitFor("READY=1", 30000, &seen);
  }

  // Service mode with one of the two databases missing: READY=1 follows the initialisation,
  // but the status says "Waiting for the database" until the retry (every 30 seconds) finds both
  // connections up, and "Running" from then on.
  void CheckStatusWaitsForTheMissingDatabase(bool firstMissing)
  {
    // Serves only as the template. The database that the program looks for has the same name with
    // "_x" added and does not exist yet.
    TestDatabase later(u"HostProcessLater"_s);
    const QString missing = later.Name() + u"_x"_s;
    const QString server = TestDatabase::ServerName();
    // The first section names the main database and the second the other one; firstMissing decides
    // which of them gets the missing name.
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + server + u"\nDataBaseName="_s +
                 (firstMissing ? missing : Db().Name()) + u"\nAuthentication=1\n"_s +
                 u"[DB Settings2]\nServerName="_s + server + u"\nDataBaseName="_s +
                 (firstMissing ? Db().Name() : missing) + u"\nAuthentication=1\n"_s)
                    .toUtf8());
    NotifySocket notify(FHome.File(u"notify.sock"_s));
    ProgramRun run(FHome.Path());
    QByteArray seen;
    ASSERT_TRUE(StartAsService(run, notify, seen)) << seen.toStdString();
    QByteArray lastStatus;
    // Several status messages can arrive before READY=1, and a later one replaces an earlier one,
    // so the last counts.
    for (const QByteArray& line : seen.split('\n'))
      if (line.startsWith("STATUS="))
        lastStatus = line;
    EXPECT_EQ(lastStatus, QByteArray("STATUS=Waiting for the database")) << seen.toStdString();

    // Copying the template gives the new database the same tables at once. PostgreSQL refuses to
    // copy a template that has other sessions, so nothing may stay connected to it.
    TestDatabase::AdminExec(u"create database \"%1\" template \"%2\""_s.arg(missing, later.Name()));
    // With a retry every 30 seconds, 75 seconds leave room for two of them, at 30 and 60, and some
    // delay.
    EXPECT_TRUE(notify.WaitFor("STATUS=Running", 75000, &seen))
        << seen.toStdString() << run.Error().toStdString();
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.ExitCode(), 0) << run.Error().toStdString();
    // The copy was made by hand and no TestDatabase object owns it, so it is dropped here; force
    // ends any session still open on it.
    TestDatabase::AdminExec(u"drop database \"%1\" with (force)"_s.arg(missing));
  }

  TempFolder FHome;
};

TEST_F(HostProcessTest, FirstStartWithoutSettingsWritesTheDefaultsAndEndsOnTheParameterTable)
{
  ProgramRun run(FHome.Path());
  ASSERT_TRUE(run.Run({}));
  EXPECT_FALSE(run.Crashed());
  EXPECT_EQ(run.ExitCode(), 1) << run.Error().toStdString();
  const QString& log = run.Error();
  const qsizetype general = log.indexOf(u"HbXMLExport: error: Connection error for general."_s);
  const qsizetype params = log.indexOf(u": error: Cannot read HbQMXMLExpParams: "_s);
  // indexOf gives -1 for a missing text, so this check and the next prove together that both
  // errors were printed, in this order.
  EXPECT_GE(general, 0) << log.toStdString();
  EXPECT_GT(params, general) << log.toStdString();
  // The defaults name this computer as the server and leave the database name empty, which is why
  // the connection fails.
  EXPECT_EQ(Settings(), u"[DB Settings]\nServerName="_s + GetLocalComputerName() +
                            u"\nDataBaseName=\nAuthentication=1\n"_s);
  EXPECT_TRUE(FHome.Exists(u"HbXMLExportSERV"_s));
  // The start ended at the parameter table, and no job table file was created.
  EXPECT_FALSE(FHome.Exists(u"XMLExport.qmf"_s));
}

// SIGTERM and SIGHUP are both the stop request: the clean shutdown runs and writes the stop time.
TEST_F(HostProcessTest, StopWritesTheStopTimeAndExitsCleanly)
{
  for (const int number : {SIGTERM, SIGHUP}) {
    // Done in each round, so the second signal cannot pass on the stop time written by the first.
    WriteSettingsForTheTestDatabase();
    ProgramRun run(FHome.Path());
    run.Start();
    WaitUntilConnected(run);
    run.Signal(number);
    ASSERT_TRUE(run.Finish());
    const QString settings = Settings();
    EXPECT_FALSE(run.Crashed()) << strsignal(number);
    EXPECT_EQ(run.ExitCode(), 0) << strsignal(number) << ": " << run.Error().toStdString();
    // The Stop line must follow the Start line directly, both in a form like 15.01.2030 06:00.
    EXPECT_TRUE(
        QRegularExpression(u"\\[Start&Stop\\]\nStart=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\n"
                           "Stop=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\n"_s)
            .match(settings)
            .hasMatch())
        << strsignal(number) << ": " << settings.toStdString();
    // The job table is written only by its save points, none of which ran.
    EXPECT_FALSE(FHome.Exists(u"XMLExport.qmf"_s)) << strsignal(number);
  }
}

TEST_F(HostProcessTest, ReachableBackOfficeIsConnectedTwiceAndTheStartRecorded)
{
  WriteSettingsForTheTestDatabase();
  ProgramRun run(FHome.Path());
  run.Start();
  WaitUntilConnected(run);
  // An exact count: the wait above ends at two or more, so a third session would show only here.
  EXPECT_EQ(SessionsOfTheProgram(), 2);
  EXPECT_TRUE(
      QRegularExpression(u"\\[Start&Stop\\]\nStart=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\n"_s)
          .match(Settings())
          .hasMatch())
      << Settings().toStdString();
  run.Signal(SIGINT);
  ASSERT_TRUE(run.Finish());
  EXPECT_EQ(run.ExitCode(), 0);
  // The log is read after the program has ended, so an error printed during the shutdown would be
  // found as well.
  EXPECT_FALSE(run.Error().contains(u"Connection error"_s)) << run.Error().toStdString();
}

TEST_F(HostProcessTest, ForeignSettingsFileStaysByteIdentical)
{
  static const char bytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR binary";
  // The data holds zero bytes, so its length is taken from the array, less the terminating zero; a
  // conversion from a plain C string would stop at the first of them.
  const QByteArray garbage(bytes, sizeof bytes - 1);
  FHome.Write(u"HbDataProvider.INI"_s, garbage);
  ProgramRun run(FHome.Path());
  ASSERT_TRUE(run.Run({}));
  EXPECT_EQ(run.ExitCode(), 1);
  // A file that cannot be read as settings must not be replaced by the defaults that a first start
  // writes.
  EXPECT_EQ(FHome.Read(u"HbDataProvider.INI"_s), garbage);
  EXPECT_TRUE(run.Error().contains(u"Cannot read settings file"_s)) << run.Error().toStdString();
}

TEST_F(HostProcessTest, ServiceModeReportsReadyAfterTheInitialisationAndStopsOnSigterm)
{
  for (const int number : {SIGTERM, SIGHUP}) {
    WriteSettingsForTheTestDatabase();
    // Made before the program starts, so that no early message is lost.
    NotifySocket notify(FHome.File(u"notify.sock"_s));
    ProgramRun run(FHome.Path());
    QByteArray seen;
    // This replaces WaitUntilConnected: the checks below run at once, without polling, and so
    // would fail if READY=1 were sent too early.
    ASSERT_TRUE(StartAsService(run, notify, seen)) << seen.toStdString();
    // Ready comes after the initialisation: the checks have connected and written the start.
    EXPECT_TRUE(Settings().contains(u"Start="_s));
    EXPECT_EQ(SessionsOfTheProgram(), 2);
    EXPECT_TRUE(seen.endsWith("STATUS=Running\n")) << seen.toStdString();
    run.Signal(number);
    // This message announces the shutdown while the process is still running, so it is awaited
    // before Finish.
    ASSERT_TRUE(notify.WaitFor("STOPPING=1", 30000, &seen))
        << strsignal(number) << ": " << seen.toStdString();
    ASSERT_TRUE(run.Finish());
    EXPECT_FALSE(run.Crashed()) << strsignal(number);
    EXPECT_EQ(run.ExitCode(), 0) << strsignal(number) << ": " << run.Error().toStdString();
    EXPECT_TRUE(Settings().contains(u"Stop="_s)) << strsignal(number);
  }
}

TEST_F(HostProcessTest, ServiceStatusWaitsUntilTheMainDatabaseIsUp)
{
  CheckStatusWaitsForTheMissingDatabase(true);
}

TEST_F(HostProcessTest, ServiceStatusWaitsUntilTheSecondDatabaseIsUp)
{
  CheckStatusWaitsForTheMissingDatabase(false);
}

TEST_F(HostProcessTest, SecondInstanceRunsBesideTheFirst)
{
  WriteSettingsForTheTestDatabase();
  ProgramRun first(FHome.Path()), second(FHome.Path());
  first.Start();
  // The first copy must hold its two sessions before the second starts, so that the rise from 2 to
  // 4 is the second one's work.
  WaitUntilConnected(first);
  // A backslash introduces no switch: an ordinary start.
  second.Start({u"\\INSTALL"_s});
  QElapsedTimer clock;
  clock.start();
  // Leaves the loop early if the second copy ends by itself, instead of waiting out the 30
  // seconds.
  while (SessionsOfTheProgram() < 4 && clock.elapsed() < 30000 && second.IsRunning())
    second.WaitForError(u"never printed"_s, 100);
  EXPECT_EQ(SessionsOfTheProgram(), 4);
  EXPECT_TRUE(first.IsRunning());
  EXPECT_TRUE(second.IsRunning()) << second.Error().toStdString();
  for (ProgramRun* run : {&first, &second}) {
    run->Signal(SIGTERM);
    ASSERT_TRUE(run->Finish());
    EXPECT_EQ(run->ExitCode(), 0);
  }
}

TEST_F(HostProcessTest, UnreadableJobTableEndsTheStartAndStaysAsItWas)
{
  WriteSettingsForTheTestDatabase();
  QByteArray noise(4096, 0);
  // Fills the file with the same scattered bytes on every run. The product is unsigned and wraps
  // at 32 bits; bits 13 to 20 of it are kept, so i = 0 gives 0 and i = 1 gives 187. The file thus
  // lacks the header that SQLite expects.
  for (int i = 0; i < noise.size(); ++i)
    noise[i] = char((i * 2654435761u) >> 13);
  FHome.Write(u"XMLExport.qmf"_s, noise);
  ProgramRun run(FHome.Path());
  ASSERT_TRUE(run.Run({}));
  EXPECT_EQ(run.ExitCode(), 1);
  EXPECT_TRUE(run.Error().contains(u": error: Cannot read job table file \""_s +
                                   FHome.File(u"XMLExport.qmf"_s) +
                                   u"\": file is not a database"_s))
      << run.Error().toStdString();
  // The failed start must leave the user's file untouched, byte for byte.
  EXPECT_EQ(FHome.Read(u"XMLExport.qmf"_s), noise);
  // The full listing also proves that no journal, backup or temporary file was left beside it.
  EXPECT_EQ(FHome.Entries(),
            (QStringList{u"HbDataProvider.INI"_s, u"HbXMLExportSERV"_s, u"XMLExport.qmf"_s}));
}
