/*
 * Runs a worker through Execute and checks which database sessions it opens and how a refused
 * connect is reported. Probe keeps the evidence: Run stores the backend pid of each session it may
 * use, and the ConnectFailed hook stores the reason. The table-driven test puts a bad database
 * name into the main or the read-only settings and compares that evidence, and the captured event
 * log, with the expected outcome.
 */
#include "db/Query.h"
#include "exporter/TExportWorker.h"
#include "tests/common/QtPrinters.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class TExportWorkerTest : public DatabaseTest<TExportWorkerTest>
{
};

namespace {

// A style that reads its session's backend on each of its connections.
class Probe : public TExportWorker
{
public:
  Probe(RunSettings settings, bool readOnly)
      : TExportWorker(std::move(settings)), FReadOnly(readOnly)
  {
  }
  bool Ran = false;
  int MainPid = 0;
  int ReadOnlyPid = 0;
  QStringList Failures;

protected:
  bool UsesReadOnlyConnection() const override { return FReadOnly; }
  void ConnectFailed(const Status& reason) override
  {
    TExportWorker::ConnectFailed(reason);
    Failures.push_back(reason.Message());
  }
  void Run() override
  {
    Ran = true;
    MainPid = Pid(Connection());
    // Asked for only when UsesReadOnlyConnection returns true; otherwise ReadOnlyPid stays 0.
    if (FReadOnly)
      ReadOnlyPid = Pid(ReadOnlyConnection());
  }

private:
  // The pid identifies the server process behind a session, so two different pids prove two
  // separate connections.
  static int Pid(db::Connection& connection)
  {
    db::Query pid(connection, u"select pg_backend_pid() as pid"_s, u"Pid"_s);
    pid.Open();
    return pid.FieldByName(u"pid").AsInteger();
  }
  const bool FReadOnly;
};

}  // namespace

TEST_F(TExportWorkerTest, ASecondConnectionOnTheReadOnlyPairAndOneHookForAFailedConnect)
{
  struct Case
  {
    const char* name;
    bool readOnly;
    QString mainDb;      // empty: the suite's
    QString readOnlyDb;  // empty: the suite's
    QString failedDb;    // the connect that fails; empty: none
  };
  // "main only" has a bad read-only name yet expects no failure, which shows that a worker not
  // using that pair leaves it unopened.
  const std::vector<Case> cases = {
      {"main only", false, {}, u"no_such_database_ro"_s, {}},
      {"both", true, {}, {}, {}},
      {"read-only refused", true, {}, u"no_such_database_ro"_s, u"no_such_database_ro"_s},
      {"main refused", true, u"no_such_database_m"_s, {}, u"no_such_database_m"_s},
  };
  for (const Case& c : cases) {
    RunSettings settings;
    settings.ClassName = u"TProbeStyle"_s;
    settings.MainConnection = Db().Settings();
    settings.ReadOnlyConnection = Db().Settings();
    if (!c.mainDb.isEmpty())
      settings.MainConnection.DataBaseName = c.mainDb;
    if (!c.readOnlyDb.isEmpty())
      settings.ReadOnlyConnection.DataBaseName = c.readOnlyDb;
    // Fresh for each case, since the entry counts below must cover one worker alone.
    EventLogCapture log;
    Probe worker(settings, c.readOnly);
    worker.Execute();
    if (c.failedDb.isEmpty()) {
      EXPECT_TRUE(worker.Ran) << c.name << log.Text();
      EXPECT_GT(worker.MainPid, 0) << c.name;
      if (c.readOnly) {
        EXPECT_GT(worker.ReadOnlyPid, 0) << c.name;
        EXPECT_NE(worker.ReadOnlyPid, worker.MainPid) << c.name;
      }
      EXPECT_TRUE(worker.Failures.isEmpty()) << c.name;
      EXPECT_TRUE(log.Entries().empty()) << c.name << log.Text();
      continue;
    }
    // A refused read-only connect must also keep Run from starting, though the main settings are
    // good.
    EXPECT_FALSE(worker.Ran) << c.name;
    // Asserted because Failures[0] is read next; a failure here also ends the remaining cases.
    ASSERT_EQ(worker.Failures.size(), 1) << c.name;
    EXPECT_TRUE(worker.Failures[0].contains(c.failedDb)) << c.name;
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u) << c.name << log.Text();
    EXPECT_EQ(entries[0].Type, EventType::etError);
    // The entry carries settings.ClassName, not the C++ type name Probe.
    EXPECT_EQ(entries[0].Message, u"Connection error for TProbeStyle."_s);
    EXPECT_EQ(entries[1].Type, EventType::etWarning);
    EXPECT_TRUE(entries[1].Message.contains(c.failedDb)) << c.name;
  }
}
