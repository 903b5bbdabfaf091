/*
 * Connects a TDM to a test database and checks what comes with a connect: the registration id goes
 * from ParamSystem to the host, the start time goes into HbDataProvider.INI, and a failed check is
 * logged. Check_Server opens the main connection and Check_Server2 the read-only one, whose
 * connect reads the id through the main one. Tests change ParamSystem through Db(), past the TDM,
 * and connect again to see the new value.
 */
#include "data/TDM.h"
#include "data/TDMHost.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RecordingHost : public TDMHost
{
public:
  void SetCustomRecID(const QString& id) override
  {
    ++Calls;
    Last = id;
  }
  // Counted because a handler that ran twice for one check would deliver the same id twice, which
  // Last alone cannot show.
  int Calls = 0;
  QString Last;
};

}  // namespace

class TDMTest : public DatabaseTest<TDMTest>
{
protected:
  void SetUp() override
  {
    qputenv("HBXMLEXPORT_KEYDIR", FKeys.Path().toUtf8());
    FDM = std::make_unique<TDM>(&FHost, FHome.Path());
    // Early enough after the TDM is built, since the id is read at connect.
    Db().Exec(u"update ParamSystem set CustomRegID = 'C1' where Market = ''"_s);
  }
  void TearDown() override { qunsetenv("HBXMLEXPORT_KEYDIR"); }

  bool CheckMain() { return FDM->Check_Server(TestDatabase::ServerName(), Db().Name(), 1); }
  bool CheckReadOnly() { return FDM->Check_Server2(TestDatabase::ServerName(), Db().Name(), 1); }
  QByteArray Settings() const { return FHome.Read(u"HbDataProvider.INI"_s); }

  TempFolder FHome;
  TempFolder FKeys;
  RecordingHost FHost;
  std::unique_ptr<TDM> FDM;
};

TEST_F(TDMTest, EveryConnectWritesTheStartAndReadsTheRegistrationId)
{
  ASSERT_TRUE(CheckMain());
  EXPECT_EQ(FHost.Last, u"C1"_s);
  EXPECT_EQ(FDM->CustomRecID(), u"C1"_s);
  EXPECT_EQ(FHost.Calls, 1);
  const QRegularExpression start(
      u"\\[Start&Stop\\]\nStart=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\n"_s);
  EXPECT_TRUE(start.match(QString::fromUtf8(Settings())).hasMatch()) << Settings().toStdString();

  // The read-only connection's connect reads the id through the main connection, which it opens
  // when closed; the handler does not run a second time for that nested connect.
  Db().Exec(u"update ParamSystem set CustomRegID = 'C2' where Market = ''"_s);
  // With the main connection closed, the read-only check has to open both, yet the count goes from
  // 1 to 2 and not to 3.
  FDM->MSConnection.Close();
  ASSERT_TRUE(CheckReadOnly());
  EXPECT_EQ(FHost.Last, u"C2"_s);
  EXPECT_EQ(FHost.Calls, 2);
  EXPECT_TRUE(FDM->MSConnection.Connected());

  // A second connect of the read-only connection reads it again.
  Db().Exec(u"update ParamSystem set CustomRegID = null where Market = ''"_s);
  ASSERT_TRUE(CheckReadOnly());
  EXPECT_EQ(FHost.Last, QString());
  EXPECT_EQ(FHost.Calls, 3);
}

TEST_F(TDMTest, EmptyServerOrDatabaseFailsWithoutTouchingTheConnection)
{
  ASSERT_TRUE(CheckMain());
  // The server process id changes with a reconnect, so an equal id shows that the connection was
  // kept, not closed and opened again.
  const int pid = FDM->MSConnection.BackendPid();
  EXPECT_FALSE(FDM->Check_Server(TestDatabase::ServerName(), QString(), 1));
  EXPECT_FALSE(FDM->Check_Server(QString(), Db().Name(), 1));
  EXPECT_TRUE(FDM->MSConnection.Connected());
  EXPECT_EQ(FDM->MSConnection.BackendPid(), pid);
}

TEST_F(TDMTest, FailedCheckLogsItsReasonWithoutThePassword)
{
  FDM->UserName = qEnvironmentVariable("PGUSER");
  FDM->Password = u"wrong-Secret-42"_s;
  EventLogCapture log;
  EXPECT_FALSE(FDM->Check_Server(TestDatabase::ServerName(), Db().Name(), 0));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u) << log.Text();
  EXPECT_EQ(entries[0].Type, EventType::etWarning);
  EXPECT_TRUE(entries[0].Message.contains(Db().Name()));
  EXPECT_FALSE(entries[0].Message.contains(u"wrong-Secret-42"_s)) << log.Text();
  EXPECT_FALSE(FDM->MSConnection.Connected());
}

TEST_F(TDMTest, BackOfficeWithoutParamSystemFailsTheCheck)
{
  // A database of its own, so that the one behind Db() keeps its ParamSystem table.
  TestDatabase other(u"TDMNoParamSystem"_s);
  other.Exec(u"drop table ParamSystem"_s);
  EventLogCapture log;
  EXPECT_FALSE(FDM->Check_Server(TestDatabase::ServerName(), other.Name(), 1));
  EXPECT_EQ(log.Count(u"paramsystem"_s), 1) << log.Text();
  // The local database object is destroyed at the end of this body, before the fixture's TDM, so
  // the session on it is ended first.
  FDM->MSConnection.Close();
}

TEST_F(TDMTest, NothingIsWrittenAfterTheSettingsAreReleased)
{
  ASSERT_TRUE(CheckMain());
  const QByteArray before = Settings();
  FDM->ReleaseSettings();
  ASSERT_TRUE(CheckMain());
  ASSERT_TRUE(CheckReadOnly());
  EXPECT_EQ(Settings(), before);
}

TEST_F(TDMTest, WorkersGetACopyOfTheMainPair)
{
  FDM->ServerName = u"db1:5433"_s;
  FDM->DataBaseName = u"bo"_s;
  FDM->Authentication = 0;
  FDM->UserName = u"exporter"_s;
  FDM->Password = u"pw"_s;
  db::ConnectionSettings copy = FDM->MainConnectionSettings();
  // Changed after the copy was taken, to show that a worker's settings do not follow later edits.
  FDM->Password = u"changed"_s;
  EXPECT_EQ(copy.ServerName, u"db1:5433"_s);
  EXPECT_EQ(copy.DataBaseName, u"bo"_s);
  EXPECT_EQ(copy.UserName, u"exporter"_s);
  EXPECT_EQ(copy.Password, u"pw"_s);
  // Windows-style login: no user name and no password go to the server.
  FDM->Authentication = 1;
  copy = FDM->MainConnectionSettings();
  EXPECT_TRUE(copy.UserName.isEmpty());
  EXPECT_TRUE(copy.Password.isEmpty());
}
