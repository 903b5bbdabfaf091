#pragma once

#include <QString>

namespace db {

// Everything a connection needs to open. A worker receives a copy of the data module's pair and
// opens its own connection with it; Password must never reach a log or a message.
struct ConnectionSettings
{
  // Host name, "host:port", "host,port", "[v6]:port", or a socket directory ("/run/postgresql").
  QString ServerName;
  QString DataBaseName;
  // 0 = login with UserName and Password; any other value = the operating-system login (peer over
  // the local socket, GSSAPI or ~/.pgpass), no user name and no password.
  int Authentication = 1;
  QString UserName;
  QString Password;
  QString ApplicationName = QStringLiteral("HbXmlExport");
  int ConnectTimeoutSeconds = 15;
  // Bound for every statement of this connection; 0 = none (a large price list may take long).
  int StatementTimeoutMs = 0;

  bool operator==(const ConnectionSettings&) const = default;
};

// Host and port taken apart from ServerName; Port is empty when none was given.
struct ServerAddress
{
  QString Host;
  QString Port;
};
ServerAddress SplitServerName(const QString& serverName);

}  // namespace db
