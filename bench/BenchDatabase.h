#pragma once

#include "db/Connection.h"
#include "db/ConnectionSettings.h"
#include "db/EDatabaseError.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>
#include <string>
#include <vector>

// The database a benchmark runs against: HB_BENCH_DATABASE, else the demo back office template
// ("backoffice") of the throwaway server the PG* variables name.
inline db::ConnectionSettings BenchConnectionSettings()
{
  db::ConnectionSettings settings;
  const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
  const QString port = qEnvironmentVariable("PGPORT");
  settings.ServerName = port.isEmpty() ? host : host + u':' + port;
  settings.DataBaseName = qEnvironmentVariable("HB_BENCH_DATABASE", QStringLiteral("backoffice"));
  settings.Authentication = 1;
  return settings;
}

// Copies the benchmark's template database (BenchConnectionSettings) into a new database of the
// given name on the same server. Copying fails while another session uses the template (the test
// suites copy it too), so a failed copy tries again for about ten seconds. Returns false with the
// server's last message in *error.
inline bool CopyBenchTemplate(const QByteArray& database, std::string* error)
{
  const QByteArray tmpl = BenchConnectionSettings().DataBaseName.toUtf8();
  const char* keys[] = {"dbname", "application_name", nullptr};
  const char* values[] = {"postgres", "hb-bench", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    *error = PQerrorMessage(conn);
    PQfinish(conn);
    return false;
  }
  auto quoted = [conn](const QByteArray& name) {
    char* q = PQescapeIdentifier(conn, name.constData(), static_cast<size_t>(name.size()));
    const std::string result = q ? q : "";
    PQfreemem(q);
    return result;
  };
  const std::string sql = "create database " + quoted(database) + " template " + quoted(tmpl);
  bool ok = false;
  for (int attempt = 0; !ok && attempt <= 100; ++attempt) {
    if (attempt > 0)
      QThread::msleep(100);
    PGresult* result = PQexec(conn, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
      *error = PQresultErrorMessage(result);
    PQclear(result);
  }
  PQfinish(conn);
  return ok;
}

// The benchmark's own copy of the template, "hb_bench_<tag>_<pid>", and the server's "postgres"
// database open on admin (for dropping the copy at the end). False, with the reason on standard
// error under the program's name, when either fails.
inline bool OpenBenchCopy(const char* program, const char* tag, db::Connection& admin,
                          QByteArray& database)
{
  db::ConnectionSettings adminSettings = BenchConnectionSettings();
  adminSettings.DataBaseName = QStringLiteral("postgres");
  admin.SetSettings(adminSettings);
  if (!admin.Open()) {
    std::fprintf(stderr, "%s: cannot connect\n", program);
    return false;
  }
  database = "hb_bench_" + QByteArray(tag) + '_' + QByteArray::number(::getpid());
  std::string copyError;
  if (!CopyBenchTemplate(database, &copyError)) {
    std::fprintf(stderr, "%s: %s\n", program, copyError.c_str());
    return false;
  }
  return true;
}

// Opens connection on the benchmark's copy with the exporter's clock (hbxmlexport.now) at Clock
// and JIT off, again after every reconnect: the templates compile no expressions, and neither
// may a baseline, so that compile time never flatters a ratio. Raises when it cannot connect.
inline void OpenBenchDatabase(db::Connection& connection, const QByteArray& database,
                              const QString& clock)
{
  db::ConnectionSettings settings = BenchConnectionSettings();
  settings.DataBaseName = QString::fromUtf8(database);
  connection.SetSettings(settings);
  connection.SetAfterConnect([clock](db::Connection& c) {
    db::Statement(c, QStringLiteral("set hbxmlexport.now = '%1'").arg(clock)).Execute();
    db::Statement(c, QStringLiteral("set jit = off")).Execute();
  });
  if (!connection.Open())
    throw db::EDatabaseError(QStringLiteral("cannot connect to the benchmark database"));
}

// Runs one statement on a raw session; raises with the server's message when it fails.
inline void RunBenchSql(PGconn* handle, const QByteArray& sql)
{
  PGresult* result = PQexec(handle, sql.constData());
  const ExecStatusType status = PQresultStatus(result);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
  PQclear(result);
  if (!ok)
    throw db::EDatabaseError(message);
}

// Counts the Price elements of a price list; false when the document does not parse or a Price
// lacks the attribute that holds its price.
inline bool CountPrices(const QByteArray& document, const char* priceAttribute, int& prices)
{
  pugi::xml_document doc;
  if (!doc.load_buffer(document.constData(), static_cast<size_t>(document.size())))
    return false;
  prices = 0;
  for (const pugi::xpath_node& node : doc.select_nodes("//Price")) {
    if (node.node().attribute(priceAttribute).empty())
      return false;
    ++prices;
  }
  return true;
}

// Drops the benchmark's copy (OpenBenchCopy); a failure is left to the throwaway server.
inline void DropBenchCopy(db::Connection& admin, const QByteArray& database)
{
  try {
    RunBenchSql(admin.Handle(), "drop database if exists " + database + " with (force)");
  } catch (const std::exception&) {
  }
}

inline double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
