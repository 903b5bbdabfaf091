#include "exporter/TStartup.h"

#include "applib/AppLib.h"
#include "applib/SendMail.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "common/ScopeExit.h"
#include "data/SettingsKeys.h"
#include "exporter/InitUi.h"
#include "exporter/TMainForm.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace settings_keys;

TStartup::TStartup(TMainForm& form, const Clock& clock, TimerService& timers) : FForm(form)
{
  FTimerSQL = std::make_unique<StyleTimer>(
      u"TimerSQL"_s, timers, clock, [this](const std::vector<QDateTime>&) { TimerSQLTimer(); });
}

void TStartup::ReadSettings()
{
  TDM& dm = *FForm.DM;
  TSettingsIni& ini = *dm.SettingsIni;
  const QString computer = GetLocalComputerName();

  dm.ServerName = ini.ReadString(kDBSettings, kServerName, computer);
  dm.DataBaseName = ini.ReadString(kDBSettings, kDataBaseName, QString());
  dm.Authentication = ini.ReadInteger(kDBSettings, kAuthentication, kDefaultAuthentication);
  dm.UserName = ini.ReadString(kDBSettings, kUserName, QString());
  dm.Password = ini.ReadProtected(kDBSettings, kPassword);

  dm.ServerName2 = ini.ReadString(kDBSettings2, kServerName, computer);
  dm.DataBaseName2 = ini.ReadString(kDBSettings2, kDataBaseName, QString());
  dm.Authentication2 = ini.ReadInteger(kDBSettings2, kAuthentication, kDefaultAuthentication);
  dm.UserName2 = ini.ReadString(kDBSettings2, kUserName, QString());
  dm.Password2 = ini.ReadProtected(kDBSettings2, kPassword);
  if (dm.DataBaseName2.isEmpty()) {
    dm.ServerName2 = dm.ServerName;
    dm.DataBaseName2 = dm.DataBaseName;
    dm.Authentication2 = dm.Authentication;
    dm.UserName2 = dm.UserName;
    dm.Password2 = dm.Password;
  }

  dm.SMTPServer = ini.ReadString(kSMTPSettings, kSMTPServer, QString());
  dm.SMTPPort = ini.ReadInteger(kSMTPSettings, kSMTPPort, kDefaultSMTPPort);
  dm.SMTPAccount = ini.ReadString(kSMTPSettings, kSMTPAccount, QString());
  dm.SMTPPass = ini.ReadProtected(kSMTPSettings, kSMTPPassword);
  dm.SMTPAuthentication = ini.ReadString(kSMTPSettings, kSMTPAuthentication, QString());
  dm.SMTPAdminMailAddr = ini.ReadString(kSMTPSettings, kSMTPAdminMailAddr, QString());
  dm.SendmailPath = ini.ReadString(kSMTPSettings, kSendmailPath, kDefaultSendmailPath);
  // The mail client's probe needs the configured sendmail, so it runs once that is read.
  ExtendedMAPIAvailable = ProbeExtendedMAPI(dm.SendmailPath);

  FForm.FormShow();
  FForm.SetClientSwitches(TClientSwitches::Read(ini));
}

void TStartup::AppInitialize(bool FromService)
{
  FEnableTry = false;
  const ScopeExit enableAtEnd([this] { FEnableTry = true; });
  FForm.SetFromService(FromService);
  FForm.SetFirstXML(true);
  AppStarted = true;

  FForm.DM = std::make_unique<TDM>(&FForm, FForm.HomeFolderPath());
  TDM& dm = *FForm.DM;
  ReadSettings();

  const auto auth1 = static_cast<qint16>(dm.Authentication);
  const auto auth2 = static_cast<qint16>(dm.Authentication2);
  bool mainReached = dm.Check_Server(dm.ServerName, dm.DataBaseName, auth1);
  if (!mainReached) {
    if (FromService)
      LogServiceError(u"Connection error for general."_s);
    else
      FForm.CurrentInitUi().ConnectionFailed(FForm);
    FSQLChk = true;
    // On the desktop the person may have mended the settings: the main connection is checked
    // once more. The service's retry timer checks again later.
    if (!FromService)
      mainReached = dm.Check_Server(dm.ServerName, dm.DataBaseName, auth1);
  }
  if (mainReached && dm.Check_Server2(dm.ServerName2, dm.DataBaseName2, auth2))
    FSQLChk = false;

  if (dm.SettingsIni) {
    TSettingsIni& settings = *dm.SettingsIni;
    for (const Status& written :
         {settings.WriteString(kDBSettings, kServerName, dm.ServerName),
          settings.WriteString(kDBSettings, kDataBaseName, dm.DataBaseName),
          settings.WriteInteger(kDBSettings, kAuthentication, dm.Authentication)}) {
      if (!written && !settings.IsBroken())
        EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
    }
  }

  // The job table, the client switches and the parameter table. isLoad keeps the data module's
  // post handlers quiet while the table is built; it is cleared however this ends, since left
  // set it would mute every later post.
  {
    FForm.SetLoading(true);
    const ScopeExit clearAtEnd([this] { FForm.SetLoading(false); });
    LoadJobTable();
    // Without a passed check the registration id is unknown: no row is touched.
    if (!FSQLChk)
      ApplyClientSwitches();
    const Status params = LoadParamTable();
    if (!params) {
      if (!FromService)
        throw std::runtime_error(params.Message().toStdString());
      // Service mode with the database down: the retry completes the start-up.
      LogServiceError(params.Message());
      FLastCompletionError = params.Message();
      FIncomplete = true;
    }
  }

  FTimerSQL->SetEnabled(false);
  // The status waits until both connections are up, not only the one the start-up needs.
  if (FIncomplete || FSQLChk)
    FForm.NotifyState("STATUS=Waiting for the database");
  if (!FIncomplete)
    FForm.SetParams(QString(), 0);
  if (FSQLChk || FIncomplete) {
    FTimerSQL->SetInterval(30000);
    FTimerSQL->SetEnabled(true);
  }
}

void TStartup::LoadJobTable()
{
  FXMLExportFile = JoinPath(FForm.HomeFolderPath(), QString::fromLatin1(TJobTable::kFileName));
  const Status loaded = FForm.DM->MemXMLExport.Load(FXMLExportFile);
  if (!loaded)
    throw std::runtime_error(loaded.Message().toStdString());
}

void TStartup::ApplyClientSwitches()
{
  // At most once per process, and only once the registration id is known.
  if (FSwitchesApplied)
    return;
  const TClientSwitches& switches = *FForm.ClientSwitches();
  const QString& id = FForm.CustomRecID();
  FForm.DM->MemXMLExport.ApplyClientSwitches(
      TClientSwitches::IsListedIn(id, switches.KeepStyle8Clients),
      TClientSwitches::IsListedIn(id, switches.KeepStyle9Clients));
  FSwitchesApplied = true;
}

Status TStartup::LoadParamTable()
{
  return FForm.DM->HbPrmQry.Load(FForm.DM->MSConnection);
}

bool TStartup::CheckBoth()
{
  TDM& dm = *FForm.DM;
  return dm.Check_Server(dm.ServerName, dm.DataBaseName, static_cast<qint16>(dm.Authentication)) &&
         dm.Check_Server2(dm.ServerName2, dm.DataBaseName2,
                          static_cast<qint16>(dm.Authentication2));
}

void TStartup::TimerSQLTimer()
{
  if (!FForm.FromService() || FForm.IsShutDown())
    return;
  if (!CheckBoth())
    return;
  FSQLChk = false;
  if (FIncomplete)
    CompleteStartup();  // reports "Running" when it completes
  else
    FForm.NotifyState("STATUS=Running");
  if (!FIncomplete)
    FTimerSQL->SetEnabled(false);
}

void TStartup::CompleteStartup()
{
  // The start-up's unfinished part (the client switches, then the parameter table), then the
  // timers; the job table loaded at the start stays.
  FForm.SetLoading(true);
  const ScopeExit clearAtEnd([this] { FForm.SetLoading(false); });
  ApplyClientSwitches();
  const Status params = LoadParamTable();
  if (!params) {
    // Logged when it first occurs or its text changes; the retry goes on.
    if (params.Message() != FLastCompletionError)
      LogServiceError(params.Message());
    FLastCompletionError = params.Message();
    return;
  }
  FIncomplete = false;
  FForm.SetParams(QString(), 0);
  EventLog::Instance().Write(EventType::etInformation, kServiceName,
                             u"Start-up completed: both database connections are available."_s);
  FForm.NotifyState("STATUS=Running");
}
