/*
 * Holds the main and the read-only connection, the settings behind them and the posting of job
 * rows. Check_Server and Check_Server2 open the connections, and both share one after-connect hook
 * that records the start time and reads the client registration id. Launchers take copies of the
 * connection and mail settings instead of using the live objects. An edited job row passes through
 * validation, the write into the job table and the save, in that order.
 */
#include "data/TDM.h"

#include "applib/AppLib.h"
#include "common/DateTimeText.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "common/ScopeExit.h"
#include "data/SettingsKeys.h"
#include "data/SqlTemplates.h"
#include "data/TDMHost.h"
#include "db/EDatabaseError.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TDM::TDM(TDMHost* host, const QString& homeFolder)
    : TmpQry(MSConnection, SqlTemplate(u"TmpQry"_s), u"TmpQry"_s),
      TQry(MSConnection2, SqlTemplate(u"TQry"_s), u"TQry"_s),
      FHost(host)
{
  SettingsIni.reset();
  SettingsIni = std::make_unique<TSettingsIni>(
      JoinPath(homeFolder, QString::fromLatin1(TSettingsIni::kFileName)),
      std::make_shared<MachineKey>(MachineKey::DefaultFolders(homeFolder)));
  auto afterConnect = [this](db::Connection& sender) { MSConnectionAfterConnect(sender); };
  // Both connections get the same hook, so connecting either one refreshes the registration id.
  MSConnection.SetAfterConnect(afterConnect);
  MSConnection2.SetAfterConnect(afterConnect);
  // Both read only: a lost session is re-established and the query run again.
  TmpQry.SetRepeatOnConnectionLoss(true);
  TQry.SetRepeatOnConnectionLoss(true);
}

TDM::~TDM()
{
  // DataModuleDestroy: the main connection first, then the data sets.
  MSConnection.Close();
  CloseDataModuleDataSets(*this);
  MSConnection2.Close();
}

std::vector<db::DataSet*> TDM::DataSets()
{
  return {&TmpQry};
}

MailSettings TDM::GetMailSettings() const
{
  MailSettings settings;
  settings.SMTPServer = SMTPServer;
  settings.SMTPPort = SMTPPort;
  settings.SMTPAccount = SMTPAccount;
  settings.SMTPPass = SMTPPass;
  settings.SMTPAuthentication = SMTPAuthentication;
  settings.SendmailPath = SendmailPath;
  return settings;
}

db::ConnectionSettings TDM::CheckSettings(const QString& server, const QString& database,
                                          qint16 authentication, const QString& user,
                                          const QString& password)
{
  db::ConnectionSettings settings;
  settings.ServerName = server;
  settings.DataBaseName = database;
  settings.Authentication = authentication;
  // With any other value the login stays empty, even when the caller passed one.
  if (authentication == 0) {
    settings.UserName = user;
    settings.Password = password;
  }
  settings.ApplicationName = u"HbXmlExport"_s;
  settings.ConnectTimeoutSeconds = kConnectTimeoutSeconds;
  settings.StatementTimeoutMs = kMainThreadStatementTimeoutMs;
  return settings;
}

bool TDM::CheckConnection(db::Connection& connection, const QString& server,
                          const QString& database, qint16 authentication, const QString& user,
                          const QString& password)
{
  // Checked before the close, so that an incomplete pair leaves a working session open.
  if (server.isEmpty() || database.isEmpty())
    return false;
  connection.Close();
  connection.SetSettings(CheckSettings(server, database, authentication, user, password));
  const Status opened = connection.Open();
  if (!opened) {
    EventLog::Instance().Write(EventType::etWarning, kServiceName,
                               u"Cannot connect %1 to server \"%2\", database \"%3\": %4"_s.arg(
                                   connection.Name(), server, database, opened.Message()));
    return false;
  }
  return true;
}

bool TDM::Check_Server(const QString& ServerName_, const QString& DbName, qint16 Authentication_)
{
  // The login comes from the UserName and Password fields, not from the arguments, so these must
  // be filled before the call when Authentication is 0.
  return CheckConnection(MSConnection, ServerName_, DbName, Authentication_, UserName, Password);
}

bool TDM::Check_Server2(const QString& ServerName_, const QString& DbName, qint16 Authentication_)
{
  return CheckConnection(MSConnection2, ServerName_, DbName, Authentication_, UserName2, Password2);
}

void TDM::MSConnectionAfterConnect(db::Connection& /*Sender*/)
{
  // Reading the id may connect the main connection from inside the read-only one's hook; that
  // nested connect finds the handler busy and leaves the work to this run.
  if (FInAfterConnect)
    return;
  // For example, opening MSConnection2 sets the flag; TmpQry below then opens MSConnection, whose
  // own hook returns at once, and the outer run reads the id. The scope exit clears the flag on an
  // exception too; otherwise later connects would skip the hook.
  FInAfterConnect = true;
  const ScopeExit reset([this] { FInAfterConnect = false; });

  // Null after ReleaseSettings; the id is still read then.
  if (SettingsIni) {
    const Status written = SettingsIni->WriteString(
        settings_keys::kStartStop, settings_keys::kStart,
        DateTimeToStr(FHost ? FHost->Now() : QDateTime::currentDateTime()));
    // A failed write is only logged and does not fail the connect. When the settings object
    // reports itself broken, even the log entry is left out.
    if (!written && !SettingsIni->IsBroken())
      EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
  }

  TmpQry.Open();
  // Without a row the id becomes empty, and that empty id replaces the previous one here and in
  // the host.
  const QString id = TmpQry.Eof() ? QString() : TmpQry.FieldByName(u"CustomRegID").AsString();
  TmpQry.Close();
  FCustomRecID = id;
  if (FHost)
    FHost->SetCustomRecID(id);
}

void TDM::ReleaseSettings()
{
  SettingsIni.reset();
}

db::ConnectionSettings TDM::MainConnectionSettings() const
{
  // The timeouts and the application name are left at the defaults of the struct; the main
  // thread's short limits from CheckSettings are not passed on.
  db::ConnectionSettings settings;
  settings.ServerName = ServerName;
  settings.DataBaseName = DataBaseName;
  settings.Authentication = Authentication;
  if (Authentication == 0) {
    settings.UserName = UserName;
    settings.Password = Password;
  }
  return settings;
}

db::ConnectionSettings TDM::ReadOnlyConnectionSettings() const
{
  db::ConnectionSettings settings;
  settings.ServerName = ServerName2;
  settings.DataBaseName = DataBaseName2;
  settings.Authentication = Authentication2;
  if (Authentication2 == 0) {
    settings.UserName = UserName2;
    settings.Password = Password2;
  }
  return settings;
}

// Changes its arguments only when it answers true. For example, folder "/srv/xml/" becomes
// "/srv/xml", and a URL ending in "img//" ends in "img"; an empty URL is accepted.
bool TDM::CheckExportPath(QString& FilePath, QString& URL) const
{
  if (FilePath.isEmpty() || !QFileInfo(FilePath).isDir())
    return false;
  FilePath = RemoveTrailingSlashes(FilePath);
  while (URL.endsWith(u'/'))
    URL.chop(1);
  return true;
}

void TDM::SQLXMLExportBeforePost(int Style,
                                 std::vector<std::pair<TJobFieldIndex, QVariant>>& Fields)
{
  // The row as it will be posted: its stored values with the edits over them.
  const std::optional<TJobRow> stored = MemXMLExport.RowOfStyle(Style);
  // A style without a stored row starts from the defaults, so the checks below see a complete row
  // even when only one field was edited.
  TJobRow row = stored ? *stored : TJobRow::Default(Style);
  for (const auto& [field, value] : Fields)
    row.Values[field] = value;
  // Replaces the edit of a field when there is one and otherwise adds it, so that a correction
  // made here wins over the operator's value.
  auto set = [&Fields](TJobFieldIndex field, QVariant value) {
    for (auto& [f, v] : Fields)
      if (f == field) {
        v = std::move(value);
        return;
      }
    Fields.emplace_back(field, std::move(value));
  };

  QString filePath = row.Text(fiFilePath);
  QString url = row.Text(fiURL);
  if (CheckExportPath(filePath, url)) {
    // Only a value that normalising changed is added, which keeps untouched fields out of the
    // write.
    if (filePath != row.Text(fiFilePath))
      set(fiFilePath, filePath);
    if (url != row.Text(fiURL))
      set(fiURL, url);
  } else {
    // A job without an existing folder cannot be active.
    set(fiActive, 0);
  }
  // Style 3 keeps no early-booking time.
  if (Style == 3)
    set(fiPEBExportTime, QVariant());
  // Kept for the after-post step, which reports this style to the host.
  LastStyle = static_cast<qint16>(Style);
}

Status TDM::SQLXMLExportAfterPost()
{
  // The result is held back until the end, so that the host is brought up to date even when the
  // save failed. Every row is walked, not just the posted one.
  const Status saved = MemXMLExport.Save();
  if (FHost) {
    // The host knows which styles have run-now buttons; it ignores the others.
    for (const TJobRow& row : MemXMLExport.Rows())
      FHost->SetRunNowButtonVisible(row.Style(), row.Int(fiActive) == 1);
    FHost->SetParams(u"XML"_s, LastStyle);
  }
  return saved;
}

Status TDM::PostJobRow(int Style, std::vector<std::pair<TJobFieldIndex, QVariant>> Fields)
{
  // Read once, so that the steps before and after the write follow the same decision. When it is
  // set, the row is written as given, without the folder check, and this method does not save the
  // table.
  const bool quiet = FHost && FHost->isLoad();
  if (!quiet)
    SQLXMLExportBeforePost(Style, Fields);
  // A failed write returns before the save and before the host is told anything. Fields is this
  // method's own copy, so the corrections made above do not reach the caller.
  const Status written = MemXMLExport.PostFields(Style, Fields);
  if (!written)
    return written;
  if (quiet)
    return Status::Ok();
  return SQLXMLExportAfterPost();
}
