/*
 * Creates a PostgreSQL database by copying a template and drops the copy in the destructor. Each
 * statement goes through Run, which opens a connection, sends the text and closes it again, so a
 * SET or a temporary table does not last from one call to the next. Creating and dropping run on
 * the postgres database, because a session cannot drop the database it is connected to.
 */
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <libpq-fe.h>
#include <unistd.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

PGconn* ConnectTo(const QString& database)
{
  const QByteArray db = database.toUtf8();
  // Host, port, user and password are not among the keys, so libpq takes them from the PG*
  // variables or its defaults.
  const char* keys[] = {"dbname", "application_name", nullptr};
  const char* values[] = {db.constData(), "hb-tests", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    // The text belongs to the connection, so it is copied before PQfinish frees it; a failed
    // connection has to be finished too.
    const std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    throw std::runtime_error("test database: " + message);
  }
  return conn;
}

QString Run(const QString& database, const QString& sql, bool wantValue)
{
  PGconn* conn = ConnectTo(database);
  // PQexec accepts several statements separated by semicolons, which lets ExecFixture send a whole
  // file; the result is that of the last one run.
  PGresult* result = PQexec(conn, sql.toUtf8().constData());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
    throw std::runtime_error("test SQL failed: " + message + " in: " + sql.toStdString());
  }
  QString value;
  // An SQL NULL also comes back as "", like a query without rows.
  if (wantValue && status == PGRES_TUPLES_OK && PQntuples(result) > 0)
    value = QString::fromUtf8(PQgetvalue(result, 0, 0));
  PQclear(result);
  PQfinish(conn);
  return value;
}

QString Quoted(const QString& identifier)
{
  QString s = identifier;
  s.replace(u'"', u"\"\""_s);
  return u'"' + s + u'"';
}

}  // namespace

TestDatabase::TestDatabase(const QString& suite)
{
  QString base = suite.toLower();
  base.remove(QRegularExpression(u"[^a-z0-9_]"_s));
  // The process id keeps suites running in parallel apart: "Job-Table" in process 123 gives
  // t_jobtable_123. Cutting at 40 characters keeps the name below PostgreSQL's limit of 63 bytes,
  // beyond which it would be truncated.
  FName = u"t_%1_%2"_s.arg(base.left(40)).arg(::getpid());
  const QString tmpl = qEnvironmentVariable("HB_TEST_TEMPLATE", u"backoffice"_s);
  AdminExec(u"drop database if exists %1 with (force)"_s.arg(Quoted(FName)));
  // Several suites copy the template at once; a copy that meets another's lock tries again.
  for (int attempt = 0;; ++attempt) {
    try {
      AdminExec(u"create database %1 template %2"_s.arg(Quoted(FName), Quoted(tmpl)));
      break;
    } catch (const std::runtime_error&) {
      // Attempts 0 to 50 make 51 tries with 50 pauses of 100 ms, about 5 seconds of waiting,
      // before the last error goes to the caller.
      if (attempt >= 50)
        throw;
      QThread::msleep(100);
    }
  }
}

TestDatabase::~TestDatabase()
{
  // An exception leaving a destructor would terminate the test program.
  try {
    AdminExec(u"drop database if exists %1 with (force)"_s.arg(Quoted(FName)));
  } catch (const std::exception&) {
  }
}

QString TestDatabase::ServerName()
{
  const QString host = qEnvironmentVariable("PGHOST", u"localhost"_s);
  const QString port = qEnvironmentVariable("PGPORT");
  return port.isEmpty() ? host : host + u':' + port;
}

db::ConnectionSettings TestDatabase::Settings() const
{
  db::ConnectionSettings settings;
  settings.ServerName = ServerName();
  settings.DataBaseName = FName;
  settings.Authentication = 1;
  settings.ConnectTimeoutSeconds = 10;
  return settings;
}

db::ConnectionSettings TestDatabase::PasswordSettings() const
{
  db::ConnectionSettings settings = Settings();
  settings.Authentication = 0;
  settings.UserName = qEnvironmentVariable("PGUSER");
  settings.Password = qEnvironmentVariable("PGPASSWORD");
  return settings;
}

void TestDatabase::Exec(const QString& sql) const
{
  Run(FName, sql, false);
}

void TestDatabase::ExecFixture(const QString& path) const
{
  QFile file(QStringLiteral(HB_SOURCE_DIR "/tests/data/") + path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read tests/data/" + path.toStdString());
  Exec(QString::fromUtf8(file.readAll()));
}

QString TestDatabase::Scalar(const QString& sql) const
{
  return Run(FName, sql, true);
}

void TestDatabase::AdminExec(const QString& sql)
{
  Run(u"postgres"_s, sql, false);
}
