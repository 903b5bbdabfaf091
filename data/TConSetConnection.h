#pragma once

#include "common/Status.h"
#include "db/Connection.h"

#include <QString>
#include <QStringList>

// The settings dialog's own test connection ("TestConnection"): it tests a connection pair, lists
// the databases of a server and checks that a database holds the back-office tables. It opens
// with the data module's check settings (bounded timeouts, the login only for Authentication 0)
// under the application name "HbXMLExport_Test", so that it never touches the data module's
// connections. It starts on the database "postgres" with the operating-system login.
//
// REQUIRES: created, used and destroyed on one thread (the main thread).
class TConSetConnection
{
public:
  static inline const QString kApplicationName = QStringLiteral("HbXMLExport_Test");
  static inline const QString kDefaultDatabase = QStringLiteral("postgres");

  // One connection pair as the dialog holds it.
  struct Pair
  {
    QString ServerName;
    QString DataBaseName;
    qint16 Authentication = 0;
    QString UserName;
    QString Password;
  };

  TConSetConnection();

  // Point the next connect at a server or database (a value change in the dialog).
  void SetServerName(const QString& server);
  void SetDataBaseName(const QString& database);

  // False when the pair's server or database is empty (the connection is not touched).
  // Otherwise closes, takes the pair and opens; the reason of a failure goes to the event log as
  // a warning (never the password). A passed test leaves the connection open.
  bool TestPair(const Pair& pair);

  // The server's databases, connecting with what the connection holds now ("postgres" for an
  // empty database). The error leaves names unchanged.
  Status DatabaseList(QStringList& names);

  // The back-office tables missing in the connected database; an error when it is not open or
  // the query fails.
  Status MissingTables(QStringList& missing);

  void Close() { FConnection.Close(); }
  bool Connected() const { return FConnection.Connected(); }
  const db::ConnectionSettings& Settings() const { return FSettings; }

private:
  void Apply();

  db::ConnectionSettings FSettings;
  // What the open session was opened with; a list asked for after a change connects anew.
  db::ConnectionSettings FOpened;
  db::Connection FConnection{QStringLiteral("TestConnection")};
};
