/*
 * Opens connections to a live test database with good and bad settings, and splits server names
 * into host and port. The database tests take a copy of the fixture's settings, change it, apply
 * it with SetSettings and then call Open. Open reports a failure through its Status, while a query
 * that has to open the connection itself throws.
 */
#include "db/Connection.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "tests/support/DatabaseTest.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using db::Connection;
using db::Query;

class ConnectionTest : public DatabaseTest<ConnectionTest>
{
protected:
  // Asks the server through current_setting, so the tests see what is in effect in the session and
  // not what the client requested.
  static QString Show(Connection& connection, const QString& setting)
  {
    Query q(connection, u"select current_setting(:Name) as v"_s);
    q.ParamByName(u"Name").SetString(setting);
    q.Open();
    return q.FieldByName(u"v").AsString();
  }
};

TEST(SplitServerName, TakesHostAndPortApart)
{
  struct Case
  {
    QString name, host, port;
  };
  // Brackets mark where an IPv6 address ends, so [::1]:5433 gives ::1 and 5433, while a bare ::1
  // stays whole. A suffix that is not a number, as in host:x, remains part of the host; the spaces
  // around it are trimmed.
  const std::vector<Case> cases = {
      {u"db.example"_s, u"db.example"_s, {}},
      {u"db.example:5433"_s, u"db.example"_s, u"5433"_s},
      {u"db.example,5433"_s, u"db.example"_s, u"5433"_s},
      {u"[::1]:5433"_s, u"::1"_s, u"5433"_s},
      {u"::1"_s, u"::1"_s, {}},
      {u"/run/postgresql"_s, u"/run/postgresql"_s, {}},
      {u"/run/postgresql:5433"_s, u"/run/postgresql"_s, u"5433"_s},
      {u" host:x "_s, u"host:x"_s, {}},
  };
  for (const Case& c : cases) {
    const db::ServerAddress address = db::SplitServerName(c.name);
    EXPECT_EQ(address.Host, c.host) << c.name.toStdString();
    EXPECT_EQ(address.Port, c.port) << c.name.toStdString();
  }
}

TEST_F(ConnectionTest, SessionIsSetUpAsTheTemplatesExpect)
{
  for (db::ConnectionSettings settings : {Db().Settings(), Db().PasswordSettings()}) {
    // The server prints a time in the largest unit that divides it evenly, so 4321 comes back as
    // 4321ms, where 4000 would come back as 4s.
    settings.StatementTimeoutMs = 4321;
    Connection connection;
    connection.SetSettings(settings);
    ASSERT_TRUE(connection.Open()) << settings.Authentication;
    EXPECT_EQ(Show(connection, u"standard_conforming_strings"_s), u"on"_s);
    EXPECT_EQ(Show(connection, u"client_encoding"_s), u"UTF8"_s);
    EXPECT_EQ(Show(connection, u"application_name"_s), u"HbXmlExport"_s);
    EXPECT_EQ(Show(connection, u"statement_timeout"_s), u"4321ms"_s);
    EXPECT_EQ(Show(connection, u"TimeZone"_s), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  }
}

TEST_F(ConnectionTest, FailuresGiveTheReasonWithoutThePassword)
{
  db::ConnectionSettings settings = Db().PasswordSettings();
  settings.Password = u"s3cret-Pw!"_s;
  Connection wrongPassword;
  wrongPassword.SetSettings(settings);
  const Status status = wrongPassword.Open();
  ASSERT_FALSE(status);
  // An empty message would pass the password check below without proving anything.
  EXPECT_FALSE(status.Message().isEmpty());
  EXPECT_FALSE(status.Message().contains(u"s3cret-Pw!"_s)) << status.Message().toStdString();
  EXPECT_FALSE(wrongPassword.Connected());

  // Starts again from working settings, so that the database name is the only thing wrong.
  settings = Db().Settings();
  settings.DataBaseName = u"no_such_database_x"_s;
  Connection wrongDatabase;
  wrongDatabase.SetSettings(settings);
  const Status missing = wrongDatabase.Open();
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.Message().contains(u"no_such_database_x"_s))
      << missing.Message().toStdString();

  // A database name that looks like a connection string stays a name.
  settings.DataBaseName = u"dbname=postgres"_s;
  // If the text were expanded as a connection string, it would name the database postgres and Open
  // could succeed.
  Connection injected;
  injected.SetSettings(settings);
  EXPECT_FALSE(injected.Open());
}

TEST_F(ConnectionTest, HookRunsAtEveryRealConnectAndCanFailIt)
{
  Connection connection;
  connection.SetSettings(Db().Settings());
  int calls = 0;
  connection.SetAfterConnect([&](Connection& c) {
    ++calls;
    // The hook may use its own connection.
    Query q(c, u"select 1 as one"_s);
    q.Open();
  });
  ASSERT_TRUE(connection.Open());
  const quint64 first = connection.Generation();
  // Open on a connection that is already open connects again: the hook runs a second time and the
  // generation changes.
  ASSERT_TRUE(connection.Open());
  EXPECT_EQ(calls, 2);
  EXPECT_NE(connection.Generation(), first);

  // Closed, the connection opens itself for the next statement, running the hook once more.
  connection.Close();
  Query q(connection, u"select 2 as two"_s);
  q.Open();
  EXPECT_EQ(calls, 3);

  // An exception thrown by the hook becomes a failed Status with the same message and code, and
  // the connection is left closed.
  connection.SetAfterConnect(
      [](Connection&) { throw db::EDatabaseError(u"hook failed"_s, u"P0001"_s); });
  const Status failed = connection.Open();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.Message(), u"hook failed"_s);
  EXPECT_EQ(failed.Code(), u"P0001"_s);
  EXPECT_FALSE(connection.Connected());
  // The query tries to open the closed connection, which runs into the failing hook again; here
  // the failure comes out as an exception.
  EXPECT_THROW(q.Open(), db::EDatabaseError);
}
