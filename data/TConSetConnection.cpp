/*
 * Runs a connection of its own for trying out a server and database. Changes go into FSettings and
 * reach FConnection through Apply, while FOpened keeps the settings of the last successful test or
 * listing. DatabaseList compares the two to see whether an open session still fits; MissingTables
 * works only on a session that is already open.
 */
#include "data/TConSetConnection.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "data/SqlTemplates.h"
#include "data/TDM.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"

using namespace Qt::StringLiterals;

TConSetConnection::TConSetConnection()
{
  FSettings = TDM::CheckSettings(QString(), kDefaultDatabase, 1, QString(), QString());
  Apply();
}

void TConSetConnection::Apply()
{
  // CheckSettings fills in the data module's application name, so the test's own name has to be
  // put back before each hand-over.
  FSettings.ApplicationName = kApplicationName;
  FConnection.SetSettings(FSettings);
}

void TConSetConnection::SetServerName(const QString& server)
{
  FSettings.ServerName = server;
  Apply();
}

void TConSetConnection::SetDataBaseName(const QString& database)
{
  FSettings.DataBaseName = database;
  Apply();
}

bool TConSetConnection::TestPair(const Pair& pair)
{
  if (pair.ServerName.isEmpty() || pair.DataBaseName.isEmpty())
    return false;
  FConnection.Close();
  // Any Authentication other than 0 is passed as 1, and CheckSettings then leaves the user and
  // password out.
  FSettings = TDM::CheckSettings(pair.ServerName, pair.DataBaseName,
                                 pair.Authentication == 0 ? 0 : 1, pair.UserName, pair.Password);
  Apply();
  const Status opened = FConnection.Open();
  if (!opened) {
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"Connection test to server \"%1\", database \"%2\" failed: %3"_s.arg(
            pair.ServerName, pair.DataBaseName, opened.Message()));
    return false;
  }
  FOpened = FSettings;
  return true;
}

Status TConSetConnection::DatabaseList(QStringList& names)
{
  if (FSettings.DataBaseName.isEmpty()) {
    FSettings.DataBaseName = kDefaultDatabase;
    Apply();
  }
  // An open session belongs to the old settings after SetServerName or SetDataBaseName; without
  // this close, the list would come from the previous server.
  if (FConnection.Connected() && !(FOpened == FSettings))
    FConnection.Close();
  try {
    db::Query list(FConnection, SqlTemplate(u"ConSetDatabaseList"_s), u"ConSetDatabaseList"_s);
    list.Open();
    // Collected aside and assigned after the last row, so that an error halfway leaves the
    // caller's list as it was.
    QStringList found;
    for (; !list.Eof(); list.Next())
      found.push_back(list.Field(0).AsString());
    names = found;
    FOpened = FSettings;
    return Status::Ok();
  } catch (const std::exception& error) {
    return Status::Error(u"Cannot list the databases of server \"%1\": %2"_s.arg(
        FSettings.ServerName, QString::fromUtf8(error.what())));
  }
}

Status TConSetConnection::MissingTables(QStringList& missing)
{
  if (!FConnection.Connected())
    return Status::Error(u"the test connection is not open"_s);
  try {
    db::Query check(FConnection, SqlTemplate(u"ConSetTableCheck"_s), u"ConSetTableCheck"_s);
    check.Open();
    missing.clear();
    for (; !check.Eof(); check.Next())
      missing.push_back(check.FieldByName(u"Missing").AsString());
    return Status::Ok();
  } catch (const std::exception& error) {
    return Status::Error(u"Cannot check the tables of database \"%1\": %2"_s.arg(
        FSettings.DataBaseName, QString::fromUtf8(error.what())));
  }
}
