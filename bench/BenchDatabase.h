#pragma once

#include "data/db/ConnectionSettings.h"

#include <QString>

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
