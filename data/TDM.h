#pragma once

#include "applib/DataSetUtils.h"
#include "applib/SendMail.h"
#include "data/TJobTable.h"
#include "data/TParamTable.h"
#include "data/TSettingsIni.h"
#include "db/Connection.h"
#include "db/ConnectionSettings.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QString>

#include <memory>

class TDMHost;

// The data module: the process's home of database access on the main thread. It holds the two
// back-office connections (the main one and the read-only one) with their login rule and check,
// the connection and mail settings read from the settings file, the settings-file object itself,
// and the named SQL templates that workers copy. Workers never use its connections: they get a
// copy of the connection settings and open their own.
//
// REQUIRES: created, used and destroyed on the main thread.
class TDM : public TDataModule
{
public:
  // Bounds of the main thread's connections, so that the main loop never waits long on a server
  // that accepts and then stays silent: every connect (the checks, and a reopen by the warm-up)
  // gives up after kConnectTimeoutSeconds, and every statement on them (the checks' id query,
  // the warm-up, the parameter table) after kMainThreadStatementTimeoutMs. Workers open their
  // own connections with the longer defaults.
  static constexpr int kMainThreadStatementTimeoutMs = 15000;
  static constexpr int kConnectTimeoutSeconds = 3;

  // Creates the settings-file object on the home folder (DataModuleCreate).
  explicit TDM(TDMHost* host, const QString& homeFolder);
  ~TDM() override;
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // (Re)opens the main or the read-only connection with the given server and database. False,
  // without touching the connection, when either is empty; false on any failure (whose reason
  // goes to the event log as a warning, without the password).
  bool Check_Server(const QString& ServerName, const QString& DbName, qint16 Authentication);
  bool Check_Server2(const QString& ServerName, const QString& DbName, qint16 Authentication);

  // The settings Check_Server and Check_Server2 open their connection with: the login only for
  // Authentication 0, the main thread's bounded connect and statement timeouts.
  static db::ConnectionSettings CheckSettings(const QString& ServerName, const QString& DbName,
                                              qint16 Authentication, const QString& User,
                                              const QString& Password);

  // After every real connect of either connection: the start time into the settings file, then
  // the client registration id read on the main connection. An error fails that connect.
  void MSConnectionAfterConnect(db::Connection& Sender);

  // Shutdown: releases the settings object; later writes (a reconnect's start time) are ignored.
  void ReleaseSettings();

  // Posts the edited fields of a style's job row (the operator's edit): the before-post handler,
  // the write, then the after-post handler. With the host's isLoad set only the write runs.
  // The after-post steps all run even when the save fails; the save's error is returned.
  Status PostJobRow(int Style, std::vector<std::pair<TJobFieldIndex, QVariant>> Fields);

  // The copies a launcher hands to a worker.
  db::ConnectionSettings MainConnectionSettings() const;
  db::ConnectionSettings ReadOnlyConnectionSettings() const;

  const QString& CustomRecID() const { return FCustomRecID; }

  // The module's data sets in declaration order (the walk of CloseDataModuleDataSets and
  // OpenDataSetsByTag).
  std::vector<db::DataSet*> DataSets() override;

  // A copy of the mail fields for a sender on another thread.
  MailSettings GetMailSettings() const;

  // Fields, in the order the data module declares them.
  QString ServerName;
  QString DataBaseName;
  qint32 Authentication = 1;
  QString SMTPServer;
  qint32 SMTPPort = 25;
  QString SMTPAccount;
  QString SMTPPass;
  QString SMTPAuthentication;
  QString SMTPAdminMailAddr;
  // The local sendmail that carries the notifications when no SMTP server is set.
  QString SendmailPath = MailSettings::kDefaultSendmailPath;
  QString ServerName2;
  QString DataBaseName2;
  qint32 Authentication2 = 1;
  QString UserName;
  QString Password;
  QString UserName2;
  QString Password2;

  std::unique_ptr<TSettingsIni> SettingsIni;

  db::Connection MSConnection{QStringLiteral("MSConnection")};
  db::Connection MSConnection2{QStringLiteral("MSConnection2")};
  db::Query TmpQry;
  db::Statement TQry;

  // The job table and the parameter table.
  TJobTable MemXMLExport;
  TParamTable HbPrmQry;

private:
  // Validates and normalises the export folder and URL of the row being posted: false when the
  // folder is empty or does not exist; trailing "/" removed (a lone "/" stays), and every
  // trailing "/" of the URL.
  bool CheckExportPath(QString& FilePath, QString& URL) const;
  void SQLXMLExportBeforePost(int Style, std::vector<std::pair<TJobFieldIndex, QVariant>>& Fields);
  Status SQLXMLExportAfterPost();

  bool CheckConnection(db::Connection& connection, const QString& server, const QString& database,
                       qint16 authentication, const QString& user, const QString& password);

  TDMHost* FHost;
  QString FCustomRecID;
  bool FInAfterConnect = false;
  qint16 LastStyle = 0;
};
