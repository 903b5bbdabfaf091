/*
 * Tests the small application helpers against real surroundings: a PostgreSQL database for file
 * name parts and SQL commands, the event log for errors and messages, and temporary folders and
 * environment variables for the file functions. Most tests walk a table of inputs with their
 * expected results; where the rows share a database, their order matters. Tests that change
 * process-wide state, such as standard error, TMPDIR or the platform log writer, put it back
 * before they end.
 */
#include "applib/AppLib.h"
#include "applib/AppMessage.h"
#include "applib/FileUtils.h"
#include "applib/SqlUtils.h"
#include "common/EventLog.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <thread>

using namespace Qt::StringLiterals;

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

// ---- MakeSafeFileNamePart ----

class MakeSafeFileNamePartTest : public DatabaseTest<MakeSafeFileNamePartTest>
{
protected:
  // Hides the base's static function of the same name, so the base must be called first to have a
  // database to fill. DUP/1 is stored twice, under 5 and 12, to show which row a look-up takes.
  static void SetUpTestSuite()
  {
    DatabaseTest::SetUpTestSuite();
    Db().Exec(
        u"insert into Hotel (RecID, Code) values (77, 'A/B'), (78, 'A /B'), (5, 'DUP/1'), "
        "(12, 'DUP/1'), (40, E'T\\tAB');"
        "insert into HolPack (RecID, Code) values (31, 'P*1');"
        "insert into Operator (RecID, Code) values (9, 'OP:1');"_s);
  }

  // Kind is the table the code belongs to and Part the expected file name part. Clean rows are run
  // a second time on a connection that cannot work.
  struct Case
  {
    QString Kind;
    QString Code;
    QString Part;
    bool Clean;  // no look-up needed
  };
  static const std::vector<Case>& Cases()
  {
    // Blanks are removed first: "AB 12" gives "AB12". If an unsafe character is left, Hotel,
    // HolPack and Operator codes become Err_ plus the RecID. The look-up uses the code as given,
    // so "A /B" finds 78 and not 77, the twice stored DUP/1 gives the lower 5, and the unknown "Q
    // /R" gives Err_Err. Other kinds, "hotel" in lower case among them, get a space for each
    // unsafe character. ". ." shrinks to ".." and so becomes two spaces, while "..." stays.
    static const std::vector<Case> cases = {
        {u"Hotel"_s, u"AB 12"_s, u"AB12"_s, true},
        {u"Hotel"_s, u"  "_s, u""_s, true},
        {u"Hotel"_s, u"Ä Ö"_s, u"ÄÖ"_s, true},
        {u"Hotel"_s, u"A/B"_s, u"Err_77"_s, false},
        {u"Hotel"_s, u"A /B"_s, u"Err_78"_s, false},
        {u"Hotel"_s, u"Q /R"_s, u"Err_Err"_s, false},
        {u"Hotel"_s, u"DUP/1"_s, u"Err_5"_s, false},
        {u"Hotel"_s, u"T\tAB"_s, u"Err_40"_s, false},
        {u"HolPack"_s, u"P*1"_s, u"Err_31"_s, false},
        {u"Operator"_s, u"OP:1"_s, u"Err_9"_s, false},
        {u"Market"_s, u"OP:1"_s, u"OP 1"_s, false},
        {u"hotel"_s, u"A/B"_s, u"A B"_s, false},
        {u"Market"_s, u".."_s, u"  "_s, false},
        {u"Market"_s, u". ."_s, u"  "_s, false},
        {u"Market"_s, u"..."_s, u"..."_s, true},
        {u"Market"_s, u"a\\b:c*d?e\"f<g>h|i\x7fj"_s, u"a b c d e f g h i j"_s, false},
        {u"Market"_s, u"Zürich/1"_s, u"Zürich 1"_s, false},
    };
    return cases;
  }
};

TEST_F(MakeSafeFileNamePartTest, TableOfCodes)
{
  db::Connection connection;
  connection.SetSettings(Db().Settings());
  for (const Case& c : Cases())
    EXPECT_EQ(MakeSafeFileNamePart(c.Code, c.Kind, connection), c.Part)
        << c.Kind.toStdString() << " \"" << c.Code.toStdString() << '"';
}

TEST_F(MakeSafeFileNamePartTest, CleanCodesRunNoQuery)
{
  // Never configured: any query would fail.
  db::Connection closed;
  for (const Case& c : Cases()) {
    if (c.Clean) {
      EXPECT_EQ(MakeSafeFileNamePart(c.Code, c.Kind, closed), c.Part) << c.Code.toStdString();
    }
  }
  // Correct results alone would not show that no connection was tried; this does.
  EXPECT_FALSE(closed.Connected());
  // The counter-check: a code that needs the look-up does fail on this connection, so the loop
  // above proves something.
  EXPECT_THROW(MakeSafeFileNamePart(u"A/B"_s, u"Hotel"_s, closed), db::EDatabaseError);
}

TEST_F(MakeSafeFileNamePartTest, FailedLookUpPassesTheErrorOn)
{
  db::Connection connection;
  connection.SetSettings(Db().Settings());
  ASSERT_TRUE(connection.Open());
  // A temporary table comes before the permanent one of the same name in PostgreSQL's search, and
  // just for this session. The look-up therefore meets a Hotel without Code, and the other tests
  // keep theirs.
  db::Query(connection, u"create temp table Hotel (RecID integer)"_s).Open();
  try {
    MakeSafeFileNamePart(u"A/B"_s, u"Hotel"_s, connection);
    FAIL() << "no error";
  } catch (const db::EDatabaseError& error) {
    EXPECT_EQ(error.SqlState(), u"42703"_s) << error.Message().toStdString();  // no column Code
  }
}

// The look-up only reads: it asks for repeating, so a session lost since the last call costs a
// reconnect and nothing else.
TEST_F(MakeSafeFileNamePartTest, LookUpIsRepeatedAfterALostSession)
{
  db::Connection connection;
  connection.SetSettings(Db().Settings());
  ASSERT_TRUE(connection.Open());
  const int pid = connection.BackendPid();
  // The second argument lets the server wait up to 10000 ms for the session to end. Without the
  // wait, the next call could still reach the old session and the test would prove nothing.
  Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(pid));
  EXPECT_EQ(MakeSafeFileNamePart(u"A/B"_s, u"Hotel"_s, connection), u"Err_77"_s);
  // A new backend number shows that the right answer came over a new session.
  EXPECT_NE(connection.BackendPid(), pid);
}

TEST_F(MakeSafeFileNamePartTest, WorkersOnTheirOwnConnectionsAtOnce)
{
  std::vector<std::thread> workers;
  // Atomic because four threads count at once. With 17 codes and 200 rounds each, 4 * 200 * 17 =
  // 13600 calls must agree.
  std::atomic<int> wrong{0}, errors{0};
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      try {
        // Created inside the thread, so no connection is shared between workers.
        db::Connection connection;
        connection.SetSettings(Db().Settings());
        for (int round = 0; round < 200; ++round)
          for (const Case& c : Cases())
            if (MakeSafeFileNamePart(c.Code, c.Kind, connection) != c.Part)
              ++wrong;
      } catch (const std::exception&) {
        // An exception leaving a thread function would end the whole test program, so it is
        // counted here and judged after the join.
        ++errors;
      }
    });
  for (auto& worker : workers)
    worker.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(errors.load(), 0);
}

// ---- ExecSQLCommand ----

class ExecSQLCommandTest : public DatabaseTest<ExecSQLCommandTest>
{
protected:
  // Runs before each test, so every test starts with a connection object of its own.
  void SetUp() override { FConnection.SetSettings(Db().Settings()); }
  // Reads through the fixture's Db() and not through FConnection, so a check does not lean on the
  // connection under test.
  QString Scalar(const QString& sql) { return Db().Scalar(sql); }
  db::Connection FConnection;
};

TEST_F(ExecSQLCommandTest, TrueWhenRowsChanged)
{
  struct Case
  {
    QString Sql;
    SqlParams Params;
    bool Changed;
  };
  // The rows run in this order and build on each other: the table must exist before the inserts,
  // and row 3 must be there before it is deleted. Creating a table, selecting, and updates that
  // match no row count as no change. An update that writes the same value would count if it
  // matched, since rows are counted and not differences. The parameter TEXT fills :Text, so names
  // match without regard to case.
  const Case cases[] = {
      {u"create table Notes (Id integer, Text varchar(100))"_s, {}, false},
      {u"insert into Notes values (1, 'a'), (2, 'b')"_s, {}, true},
      {u"update Notes set Text = Text || '!' where Id in (1, 2)"_s, {}, true},
      {u"update Notes set Text = Text where Id = -1"_s, {}, false},
      {u"select count(*) from Notes"_s, {}, false},
      {u"insert into Notes values (3, 'c');\nupdate Notes set Text = 'C' where Id = 3"_s, {}, true},
      {u"delete from Notes where Id = :Id"_s, {{u"Id"_s, db::Value::Integer(3)}}, true},
      {u"insert into Notes values (4, :Text)"_s,
       {{u"TEXT"_s, db::Value::String(u"x'); drop table Hotel; --"_s)}},
       true},
      {u"update Hotel set Code = Code where RecID = -1"_s, {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExecSQLCommand(FConnection, c.Sql, c.Params), c.Changed) << c.Sql.toStdString();
  // Rows 1 and 2 got their "!", row 3 was inserted and deleted again, and row 4 holds the quote
  // and the drop statement as plain text.
  EXPECT_EQ(Scalar(u"select string_agg(Text, '|' order by Id) from Notes"_s),
            u"a!|b!|x'); drop table Hotel; --"_s);
  // to_regclass gives NULL for a table that does not exist, so "t" means that Hotel survived the
  // parameter value.
  EXPECT_EQ(Scalar(u"select to_regclass('hotel') is not null"_s), u"t"_s);
}

TEST_F(ExecSQLCommandTest, ErrorsCarryTheServerStateAndKeepEarlierStatements)
{
  ExecSQLCommand(FConnection, u"create table Kept (Id integer primary key)"_s);
  struct Case
  {
    QString Sql;
    QString SqlState;
  };
  // The states are PostgreSQL's for a syntax error, a duplicate key and a missing table. In the
  // second row the first insert succeeds and the second one breaks the primary key.
  const Case cases[] = {
      {u"updte Kept set Id = 1"_s, u"42601"_s},
      {u"insert into Kept values (1);\ninsert into Kept values (1)"_s, u"23505"_s},
      {u"insert into Missing values (1)"_s, u"42P01"_s},
  };
  for (const Case& c : cases) {
    try {
      ExecSQLCommand(FConnection, c.Sql);
      ADD_FAILURE() << "no error for " << c.Sql.toStdString();
    } catch (const db::EDatabaseError& error) {
      EXPECT_EQ(error.SqlState(), c.SqlState) << error.Message().toStdString();
      EXPECT_FALSE(error.Message().isEmpty());
    }
    // The connection goes on working.
    EXPECT_FALSE(ExecSQLCommand(FConnection, u"select 1"_s));
  }
  // The first insert of the failed pair stays: statements run in autocommit, one by one.
  EXPECT_EQ(Scalar(u"select count(*) from Kept"_s), u"1"_s);
}

// ---- LogServiceError ----

TEST(LogServiceError, OneLiteralErrorEntryUnderTheServiceName)
{
  EventLogCapture log;
  // The percent signs would be taken for placeholders if the text were used as a printf format;
  // the entry must hold them unchanged.
  LogServiceError(u"Disk 100% full %s %n"_s);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Type, EventType::etError);
  EXPECT_EQ(entries[0].Source, u"HbXMLExport"_s);
  EXPECT_EQ(entries[0].Message, u"Disk 100% full %s %n"_s);
}

TEST(LogServiceError, WithoutAJournalOneLineOnStandardError)
{
  // The tests run with HBXMLEXPORT_EVENTLOG=stderr: the writer of a machine without a journal.
  TempFolder folder;
  const QByteArray file = QFile::encodeName(folder.File(u"stderr"_s));
  // Empties the stdio buffer first, so that earlier output does not land in the file.
  fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int out = open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Checked before the redirection: a failure returns from the test here, while standard error is
  // still the original.
  ASSERT_GE(out, 0);
  dup2(out, STDERR_FILENO);
  close(out);
  LogServiceError(u"Disk 100% full %s"_s);
  // Must come before standard error is put back, or a line still waiting would go to the original
  // stream and be missing from the file.
  EventLog::Instance().Flush();
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_EQ(folder.Read(u"stderr"_s), QByteArray("HbXMLExport: error: Disk 100% full %s\n"));
}

TEST(LogServiceError, ConcurrentWritersEachArriveOnceAndWhole)
{
  EventLogCapture log;
  // Keeps the 8 * 500 = 4000 entries out of the machine's log; the capture still receives them.
  EventLog::Instance().SetPlatformWriterEnabled(false);
  constexpr int threads = 8, perThread = 500;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < perThread; ++i)
        LogServiceError(u"Disk 100% full %s %n worker %1 entry %2"_s.arg(t).arg(i));
    });
  for (auto& writer : writers)
    writer.join();
  EventLog::Instance().SetPlatformWriterEnabled(true);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), size_t(threads * perThread));
  // The total and the number of distinct texts must both be 4000: a lost entry lowers both, and
  // one that replaced another by a repeat lowers the second.
  std::set<QString> distinct;
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.Source, u"HbXMLExport"_s);
    distinct.insert(entry.Message);
  }
  EXPECT_EQ(distinct.size(), size_t(threads * perThread));
  // The last entry of every worker is looked up by its full text, which a torn or mixed message
  // would not match.
  for (int t = 0; t < threads; ++t)
    EXPECT_TRUE(
        distinct.count(u"Disk 100% full %s %n worker %1 entry %2"_s.arg(t).arg(perThread - 1)));
}

// ---- File functions ----

TEST(GetFileSizeByName, ExactNameOnly)
{
  TempFolder folder;
  folder.Write(u"empty.XML"_s, {});
  folder.Write(u"a.XML"_s, "12345");
  {
    QFile big(folder.File(u"big.XML"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 * 2^30 = 5368709120 bytes, more than 32 bits can hold, so a size cut to 32 bits would
    // show.
    ASSERT_EQ(ftruncate(big.handle(), 5LL << 30), 0);  // sparse: no disk space used
  }
  ASSERT_TRUE(QDir(folder.Path()).mkdir(u"sub"_s));
  struct Case
  {
    QString Name;
    qint64 Size;
  };
  // An empty file gives 0 and a missing one -1, so callers can tell them apart; a folder gives 0.
  // The name is no pattern: "a.XM?" would match a.XML if wildcards were expanded, yet it gives -1.
  const Case cases[] = {{u"missing.XML"_s, -1},    {u"empty.XML"_s, 0}, {u"a.XML"_s, 5},
                        {u"big.XML"_s, 5LL << 30}, {u"sub"_s, 0},       {u"*.XML"_s, -1},
                        {u"a.XM?"_s, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(GetFileSizeByName(folder.File(c.Name)), c.Size) << c.Name.toStdString();
  EXPECT_EQ(GetFileSizeByName(QString()), -1);
}

TEST(GetTempDirectory, TmpdirOrTmpWithOneTrailingSlash)
{
  const QByteArray saved = qgetenv("TMPDIR");
  // qgetenv returns an empty array for an unset variable as well as for an empty one, so this flag
  // decides at the end whether to restore or to unset.
  const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
  struct Case
  {
    const char* Value;  // nullptr: unset
    QString Folder;
  };
  // Unset and empty both fall back to /tmp/. Several trailing slashes shrink to one, and the root
  // stays a single slash instead of becoming two.
  const Case cases[] = {{nullptr, u"/tmp/"_s},
                        {"", u"/tmp/"_s},
                        {"/var/tmp", u"/var/tmp/"_s},
                        {"/var/tmp//", u"/var/tmp/"_s},
                        {"/", u"/"_s}};
  for (const Case& c : cases) {
    if (c.Value)
      qputenv("TMPDIR", c.Value);
    else
      qunsetenv("TMPDIR");
    EXPECT_EQ(GetTempDirectory(), c.Folder) << (c.Value ? c.Value : "(unset)");
  }
  if (wasSet)
    qputenv("TMPDIR", saved);
  else
    qunsetenv("TMPDIR");
}

// ---- The message dialog without a display ----

TEST(AppMessageDlgHeadless, LogsTheMessageAndAnswersWithTheFocusedButton)
{
  struct Case
  {
    qint16 Kind;
    qint16 DefaultButton;
    EventType Type;
    qint16 Result;
  };
  // The default button counts from 1: for kind 4, 1 answers mrYes and 2 answers mrNo, and 0 or 9
  // fall to the last button. Kind 1 logs a warning and kind 3 an error. Kind 7 gets the same
  // result as kind 2, information with mrOk.
  const Case cases[] = {
      {4, 2, EventType::etInformation, mrNo}, {4, 1, EventType::etInformation, mrYes},
      {4, 0, EventType::etInformation, mrNo},  // out of range: the last
      {4, 9, EventType::etInformation, mrNo}, {1, 1, EventType::etWarning, mrOk},
      {2, 1, EventType::etInformation, mrOk}, {3, 1, EventType::etError, mrOk},
      {7, 1, EventType::etInformation, mrOk}};
  for (const Case& c : cases) {
    // A new capture for each case, so the count of one below is for this call alone.
    EventLogCapture log;
    EXPECT_EQ(ShowAppMessage(u"<b>Harbora XML Export</b> will be shut down!\rAre you sure?"_s,
                             c.Kind, c.DefaultButton),
              c.Result)
        << "kind " << c.Kind << ", default " << c.DefaultButton;
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Type, c.Type);
    EXPECT_EQ(entries[0].Source, u"HbXMLExport"_s);
    // The markup and the carriage return reach the log as they were given.
    EXPECT_EQ(entries[0].Message, u"<b>Harbora XML Export</b> will be shut down!\rAre you sure?"_s);
  }
  // The edge cases of a button set: no button at all answers mrCancel, and a lone help button
  // answers mrNone because it does not close a question. In the last call the order in which the
  // flags are joined has no influence, since the set is a bit mask.
  EXPECT_EQ(AppMessageDlg(u"x"_s, mtCustom, 0, 0), mrCancel);
  EXPECT_EQ(AppMessageDlg(u"x"_s, mtCustom, MsgDlgButton(mbHelp), 0), mrNone);
  EXPECT_EQ(AppMessageDlg(u"x"_s, mtCustom, MsgDlgButton(mbNoToAll) | MsgDlgButton(mbYesToAll), 1),
            mrAll);
}
