/*
 * Runs Query against a live server and pins down its rules: how parameters and macros are found in
 * the text, how values are typed in both directions, how several statements run in order on one
 * session, and what follows when that session is lost. Each test starts with a freshly opened
 * FConnection. Temp tables end with their session, and the reconnect tests rely on this to tell a
 * new session from the old one by its row counts.
 */
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/SessionScripts.h"
#include "db/Statement.h"
#include "tests/support/DatabaseTest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using db::Connection;
using db::EDatabaseError;
using db::FieldType;
using db::Query;

class QueryTest : public DatabaseTest<QueryTest>
{
protected:
  void SetUp() override
  {
    FConnection.SetSettings(Db().Settings());
    ASSERT_TRUE(FConnection.Open());
  }

  // Ends the connection's session from outside and waits until it is gone.
  void KillSession(Connection& connection)
  {
    // The second argument lets the server wait up to 10000 ms for the process to end. Without the
    // wait, the next statement could still reach the old session.
    Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(connection.BackendPid()));
  }

  Connection FConnection;
};

TEST_F(QueryTest, RepeatedAndMixedCaseNamesAreOneParameter)
{
  // The three spellings share one parameter, so a single assignment through iD gives 41, 42 and
  // the text 41. Field names are matched without regard to case as well.
  Query q(FConnection, u"select :Id as a, :ID + 1 as b, cast(:id as text) as c"_s);
  ASSERT_EQ(q.Params().size(), 1u);
  q.ParamByName(u"iD").SetInteger(41);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"A").AsInteger(), 41);
  EXPECT_EQ(q.FieldByName(u"b").AsInteger(), 42);
  EXPECT_EQ(q.FieldByName(u"C").AsString(), u"41"_s);
}

TEST_F(QueryTest, CastsStringsAndCommentsAreLeftAlone)
{
  // The colons stand in casts, a plain string, a dollar-quoted string, a line comment and an
  // escape string. The line break ends the comment, so the last column is SQL again. In that
  // column the backslash keeps the quote from closing the string, which is why :z is still inside
  // it.
  Query q(FConnection,
          u"select '10:30:00'::time as t, 'a :b; c' as s, $$ :x $$ as d, 7::int8 as n "
          "-- :y\n, E'\\' :z' as e"_s);
  EXPECT_TRUE(q.Params().empty());
  EXPECT_THROW(q.ParamByName(u"b"), EDatabaseError);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"t").AsTime(), QTime(10, 30));
  EXPECT_EQ(q.FieldByName(u"s").AsString(), u"a :b; c"_s);
  EXPECT_EQ(q.FieldByName(u"d").AsString(), u" :x "_s);
  EXPECT_EQ(q.FieldByName(u"e").AsString(), u"' :z"_s);
  EXPECT_EQ(q.FieldTypeOf(q.FieldIndex(u"n")), FieldType::ftLargeInt);
}

TEST_F(QueryTest, TypedNullsServeIsNullOrFilters)
{
  // Each parameter appears twice: a null makes its condition true for every row, and a value makes
  // it compare. The nulls carry a type because the server has to know what each parameter is.
  Query q(FConnection,
          u"select count(*) as n from (values (1, 'a', date '2030-01-01'), (2, 'b', null), "
          "(3, 'c', null)) v(x, s, d) "
          "where (:X is null or x = :X) and (:S is null or s = :S) and (:D is null or d = :D)"_s);
  struct Case
  {
    std::function<void()> set;
    int expected;
  };
  // The cases build on each other, because parameters keep their values between runs. In the
  // third, X is still 2 while S asks for 'a', so no row fits. The last one clears X but keeps S,
  // and row 1 meets both S and the date.
  const std::vector<Case> cases = {
      {[&] {
         q.ParamByName(u"X").SetNull(FieldType::ftInteger);
         q.ParamByName(u"S").SetNull(FieldType::ftString);
         q.ParamByName(u"D").SetNull(FieldType::ftDateTime);
       },
       3},
      {[&] { q.ParamByName(u"X").SetInteger(2); }, 1},
      {[&] { q.ParamByName(u"S").SetString(u"a"_s); }, 0},
      {[&] {
         q.ParamByName(u"X").SetNull(FieldType::ftInteger);
         q.ParamByName(u"D").SetDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
       },
       1},
  };
  for (const Case& c : cases) {
    c.set();
    q.Open();
    EXPECT_EQ(q.FieldByName(u"n").AsInteger(), c.expected);
  }
}

TEST_F(QueryTest, MacrosTakeProgramTextAndMustBeDeclared)
{
  // An unset macro leaves nothing behind, so the first run filters by x > 0 alone and counts all
  // 10 rows. A comment may follow a macro on its line.
  Query q(FConnection,
          u"select count(*) as n from generate_series(1, 10) g(x) where\n"
          "  &Low -- lower bound, when set\n"
          "&High\n"
          "  x > 0"_s);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 10);
  // Each macro text ends in "and" because another condition always follows it. Together they keep
  // 3 to 7, which is 5 rows.
  q.SetMacro(u"low", u"x >= 3 and "_s);
  q.SetMacro(u"HIGH", u"x <= 7 and "_s);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 5);
  // An empty text takes the macro out again: the upper bound alone remains and gives 7 rows.
  q.SetMacro(u"Low", QString());
  q.Open();
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 7);
  // A macro can be set when its name occurs in the SQL text; any other name throws.
  EXPECT_THROW(q.SetMacro(u"Market", u"1 = 1 and "_s), EDatabaseError);

  // A parameter that was never given a value raises an error naming it; it is not sent as a null.
  Query unassigned(FConnection, u"select :Missing as m"_s);
  try {
    unassigned.Open();
    FAIL() << "an unassigned parameter ran";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(u"Missing"_s));
  }
}

TEST_F(QueryTest, StatementsRunInOrderOnOneSession)
{
  // Label and Count are used by the third statement alone, yet they are set on the query as a
  // whole. The drop lets the text run twice on one session: without it, the second round would
  // fail because Work already exists.
  Query q(FConnection,
          u"drop table if exists pg_temp.Work;\n"
          "create temp table Work (x integer, label text);\n"
          "insert into pg_temp.Work select g, :Label || g from generate_series(1, :Count) g;\n"
          "select x, label from pg_temp.Work order by x"_s);
  for (int count : {3, 5}) {
    q.ParamByName(u"Label").SetString(u"row "_s);
    q.ParamByName(u"Count").SetInteger(count);
    q.Open();
    // The open result is that of the last statement; those before it leave no rows to read.
    ASSERT_EQ(q.RecordCount(), count);
    int seen = 0;
    for (q.First(); !q.Eof(); q.Next())
      EXPECT_EQ(q.FieldByName(u"label").AsString(), u"row "_s + QString::number(++seen));
    EXPECT_EQ(seen, count);
  }
}

TEST_F(QueryTest, ValuesComeBackTyped)
{
  Query q(FConnection,
          u"select 5::smallint as s, 7 as i, 9::int8 as l, 12.50::numeric(18,2) as d, "
          "1.5::float8 as f, true as b, 'Köln'::varchar(10) as v, "
          "timestamp '2019-03-04 10:15:00' as ts, date '2019-03-04' as dt, "
          "null::integer as ni, null::text as nt, '\\x00ff'::bytea as by"_s);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"s").Type(), FieldType::ftSmallInt);
  EXPECT_EQ(q.FieldByName(u"i").Type(), FieldType::ftInteger);
  EXPECT_EQ(q.FieldByName(u"i").AsInteger(), 7);
  EXPECT_EQ(q.FieldByName(u"l").AsLargeInt(), 9);
  EXPECT_EQ(q.FieldByName(u"d").Type(), FieldType::ftDecimal);
  EXPECT_EQ(q.FieldByName(u"d").AsString(), u"12.50"_s);
  EXPECT_DOUBLE_EQ(q.FieldByName(u"f").AsFloat(), 1.5);
  EXPECT_TRUE(q.FieldByName(u"b").AsBoolean());
  EXPECT_EQ(q.FieldByName(u"v").AsString(), u"Köln"_s);
  EXPECT_EQ(q.FieldByName(u"ts").AsDateTime(), QDateTime(QDate(2019, 3, 4), QTime(10, 15)));
  EXPECT_EQ(q.FieldByName(u"dt").AsDate(), QDate(2019, 3, 4));
  EXPECT_TRUE(q.FieldByName(u"ni").IsNull());
  EXPECT_EQ(q.FieldByName(u"ni").Type(), FieldType::ftInteger);
  // A null reads as 0 here, so only IsNull tells it apart from a real zero.
  EXPECT_EQ(q.FieldByName(u"ni").AsInteger(), 0);
  EXPECT_TRUE(q.FieldByName(u"nt").IsNull());
  // The length is given because the first byte is zero and would end a C string at once.
  EXPECT_EQ(q.FieldByName(u"by").AsBytes(), QByteArray("\x00\xff", 2));
  EXPECT_THROW(q.FieldByName(u"nope"), EDatabaseError);

  // Values go in as typed as they come out.
  Query round(FConnection, u"select :T as t, :D as d, :B as b, pg_typeof(:D)::text as type"_s);
  // The pg_typeof column shows the type the server saw for D, so the decimal must arrive as
  // numeric and not as text.
  round.ParamByName(u"T").SetDateTime(QDateTime(QDate(2030, 6, 1), QTime(23, 59, 58)));
  round.ParamByName(u"D").SetDecimal(u"100.25"_s);
  round.ParamByName(u"B").SetBoolean(false);
  round.Open();
  EXPECT_EQ(round.FieldByName(u"t").AsDateTime(), QDateTime(QDate(2030, 6, 1), QTime(23, 59, 58)));
  EXPECT_EQ(round.FieldByName(u"d").AsString(), u"100.25"_s);
  EXPECT_EQ(round.FieldByName(u"type").AsString(), u"numeric"_s);
  EXPECT_FALSE(round.FieldByName(u"b").AsBoolean());
}

TEST_F(QueryTest, TypeOidTellsColumnsApartThatShareAFieldType)
{
  // timestamp and timestamptz read as the same field type; only the OID tells them apart.
  Query q(FConnection,
          u"select timestamp '2019-03-04 10:15' as ts, timestamptz '2019-03-04 10:15+01' as tz, "
          "'a'::varchar as v, 'b'::text as t, 'timestamp'::regtype::oid::int8 as ts_oid, "
          "'timestamptz'::regtype::oid::int8 as tz_oid, 'varchar'::regtype::oid::int8 as v_oid, "
          "'text'::regtype::oid::int8 as t_oid"_s);
  q.Open();
  EXPECT_EQ(q.FieldTypeOf(0), q.FieldTypeOf(1));
  // Columns 4 to 7 hold the server's own OIDs for the types of columns 0 to 3, so column 0 is
  // compared with column 4, and so on. This way no OID is written into the test.
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(q.FieldTypeOid(column), q.Field(column + 4).AsLargeInt()) << column;
  EXPECT_NE(q.FieldTypeOid(0), q.FieldTypeOid(1));
  // An index outside the eight columns gives 0 and does not throw; so does any column once the
  // query is closed.
  EXPECT_EQ(q.FieldTypeOid(-1), 0u);
  EXPECT_EQ(q.FieldTypeOid(8), 0u);
  q.Close();
  EXPECT_EQ(q.FieldTypeOid(0), 0u);
}

TEST_F(QueryTest, EachStatementIsPreparedOnceAndRunAgain)
{
  Query q(FConnection, u"select :N + 1 as n"_s);
  // The view pg_prepared_statements lists the statements of the current session, so this query has
  // to share FConnection with q. The pattern has no wildcards and thus matches the text of q
  // alone, with $1 in place of :N, and not this query itself.
  Query prepared(FConnection,
                 u"select count(*) as n from pg_prepared_statements where statement like "
                 "'select $1 + 1 as n'"_s);
  for (int i = 0; i < 5; ++i) {
    q.ParamByName(u"N").SetInteger(i);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"n").AsInteger(), i + 1);
  }
  prepared.Open();
  // Five runs with different values leave one prepared statement.
  EXPECT_EQ(prepared.FieldByName(u"n").AsInteger(), 1);
}

TEST_F(QueryTest, ServerErrorsCarryMessageAndStateAndTheSessionGoesOn)
{
  Query bad(FConnection, u"select * from no_such_table"_s);
  try {
    bad.Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"relation \"no_such_table\" does not exist"_s);
    EXPECT_EQ(e.SqlState(), u"42P01"_s);
    EXPECT_FALSE(e.IsConnectionLost());
  }
  // The failed statement must not leave the session in an aborted transaction, or this query would
  // fail too.
  Query good(FConnection, u"select 1 as one"_s);
  good.Open();
  EXPECT_EQ(good.FieldByName(u"one").AsInteger(), 1);
}

TEST_F(QueryTest, LostSessionIsReconnectedOnceAndTheCommandRepeated)
{
  int connects = 0;
  // The hook is set after SetUp has opened the connection, so connects counts reconnects alone.
  FConnection.SetAfterConnect([&](Connection&) { ++connects; });
  // The insert adds a row at each run, so n tells how many times it ran in the current session.
  Query q(FConnection,
          u"create temp table if not exists Seen (x integer);\n"
          "insert into pg_temp.Seen values (:X);\n"
          "select count(*) as n, pg_backend_pid() as pid from pg_temp.Seen"_s);
  q.SetRepeatOnConnectionLoss(true);
  q.ParamByName(u"X").SetInteger(1);
  q.Open();
  const int firstPid = q.FieldByName(u"pid").AsInteger();
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 1);

  KillSession(FConnection);
  q.Open();  // repeated from its first statement on the new session
  EXPECT_NE(q.FieldByName(u"pid").AsInteger(), firstPid);
  // The old Seen went with its session. A count of 1 means that the new session ran the create and
  // then the insert exactly once.
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 1);
  EXPECT_EQ(connects, 1);

  // Repeating off: the loss is raised, flagged, on a connection that works again.
  q.SetRepeatOnConnectionLoss(false);
  KillSession(FConnection);
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.IsConnectionLost());
  }
  // The connection is restored even though the command is not repeated.
  EXPECT_EQ(connects, 2);
  EXPECT_TRUE(FConnection.Connected());
  q.Open();
  // The new session had no Seen yet, so this run creates it. A count of 2 would mean that the
  // failed run had been repeated after all.
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 1);

  // A reconnect that fails is raised at once, flagged as lost.
  db::ConnectionSettings broken = Db().Settings();
  broken.DataBaseName = u"no_such_database_y"_s;
  // The reconnect after the next kill will use these settings and cannot succeed, although
  // repeating is on.
  FConnection.SetSettings(broken);
  q.SetRepeatOnConnectionLoss(true);
  KillSession(FConnection);
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.IsConnectionLost());
    EXPECT_TRUE(e.Message().contains(u"reconnect failed"_s)) << e.what();
  }
}

// Repeating is asked for; a command that does not ask (a writer) never runs a statement twice:
// its session is lost after the insert went through, and the loss is raised, not repeated.
TEST_F(QueryTest, ByDefaultALostSessionIsRaisedAndNoStatementRunsTwice)
{
  // This is an ordinary table because a temp table would vanish with the session and take the
  // evidence along.
  Db().Exec(u"create table if not exists RepeatProbe (x integer)"_s);
  Db().Exec(u"truncate RepeatProbe"_s);
  // The second statement ends its own session, so the loss comes when the insert has already taken
  // effect.
  db::Statement writer(FConnection,
                       u"insert into RepeatProbe values (1);\n"
                       "select pg_terminate_backend(pg_backend_pid())"_s);
  try {
    writer.Execute();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
  }
  // A count of 0 would mean that the insert was undone, and 2 that it was repeated.
  EXPECT_EQ(Db().Scalar(u"select count(*) from RepeatProbe"_s).toInt(), 1);
  EXPECT_TRUE(FConnection.Connected());
}

TEST_F(QueryTest, SessionScriptsAreInstalledWhenTheSessionLacksThem)
{
  // Besides defining Answer, the script adds a row to Installs, so the row count shows how often
  // it was installed.
  const QString script =
      u"create or replace function pg_temp.Answer() returns integer language sql as $$ select "
      "42 $$;\ninsert into pg_temp.Installs values (1);"_s;
  // The lookup is set for the db layer and not for one connection, and it refers to the local
  // script. It therefore has to be cleared before the test ends.
  db::SetSessionScriptLookup([&](const QString& name) -> const QString* {
    return name == u"Answer"_s ? &script : nullptr;
  });
  Query setUp(FConnection, u"create temp table if not exists Installs (x integer)"_s);
  // Installs must exist before the script runs, since the script inserts into it.
  setUp.Open();
  Query q(FConnection,
          u"-- session: Answer\nselect pg_temp.Answer() as a, (select count(*) from "
          "pg_temp.Installs) as installs"_s);
  q.SetRepeatOnConnectionLoss(true);
  for (int run = 0; run < 2; ++run) {
    q.Open();
    EXPECT_EQ(q.FieldByName(u"a").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName(u"installs").AsInteger(), 1);  // once per session
  }
  // A new session lacks the script; it is installed again before the repeat.
  FConnection.SetAfterConnect([&](Connection&) { setUp.Open(); });
  // The new session lacks Installs as well as Answer. The hook has to create the table first, or
  // the script's insert would fail.
  KillSession(FConnection);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"a").AsInteger(), 42);
  EXPECT_EQ(q.FieldByName(u"installs").AsInteger(), 1);

  // One session line can name several scripts, separated by commas; a single unknown name makes
  // Open throw.
  Query unknown(FConnection, u"--session: Missing, Answer\nselect 1"_s);
  EXPECT_THROW(unknown.Open(), EDatabaseError);
  db::SetSessionScriptLookup({});
}
