#pragma once

#include "db/ConnectionSettings.h"

#include <QString>
#include <QThread>

#include <libpq-fe.h>

#include <string>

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
