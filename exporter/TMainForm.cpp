#include "exporter/TMainForm.h"

#include "applib/AppLib.h"
#include "applib/EventLog.h"
#include "applib/ProcessExit.h"
#include "common/DateTimeText.h"
#include "common/HomeFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

TMainForm::TMainForm(QString homeFolder)
    : ExitProcess([](int code) { EndProcess(code); }), FHomeFolder(std::move(homeFolder))
{
}

TMainForm::~TMainForm() = default;

void TMainForm::SetCustomRecID(const QString& id)
{
  CustomRecID = id;
}

void TMainForm::AppInitialize(bool FromService)
{
  EnableTry = false;
  struct EnableAtEnd
  {
    bool& flag;
    ~EnableAtEnd() { flag = true; }
  } enableAtEnd{EnableTry};
  FFromService = FromService;

  isFirstXML = true;
  AppStarted = true;

  DM = std::make_unique<TDM>(this, FHomeFolder);
  TSettingsIni& ini = *DM->SettingsIni;

  const QString computer = GetLocalComputerName();
  DM->ServerName = computer;

  const QString db1 = u"DB Settings"_s;
  DM->ServerName = ini.ReadString(db1, u"ServerName"_s, computer);
  DM->DataBaseName = ini.ReadString(db1, u"DataBaseName"_s, QString());
  DM->Authentication = ini.ReadInteger(db1, u"Authentication"_s, 1);
  DM->UserName = ini.ReadString(db1, u"UserName"_s, QString());
  DM->Password = ini.ReadProtected(db1, u"Password"_s);

  const QString db2 = u"DB Settings2"_s;
  DM->ServerName2 = ini.ReadString(db2, u"ServerName"_s, computer);
  DM->DataBaseName2 = ini.ReadString(db2, u"DataBaseName"_s, QString());
  DM->Authentication2 = ini.ReadInteger(db2, u"Authentication"_s, 1);
  DM->UserName2 = ini.ReadString(db2, u"UserName"_s, QString());
  DM->Password2 = ini.ReadProtected(db2, u"Password"_s);
  if (DM->DataBaseName2.isEmpty()) {
    DM->ServerName2 = DM->ServerName;
    DM->DataBaseName2 = DM->DataBaseName;
    DM->Authentication2 = DM->Authentication;
    DM->UserName2 = DM->UserName;
    DM->Password2 = DM->Password;
  }

  const QString smtp = u"SMTP Settings"_s;
  DM->SMTPServer = ini.ReadString(smtp, u"Server"_s, QString());
  DM->SMTPPort = ini.ReadInteger(smtp, u"Port"_s, 25);
  DM->SMTPAccount = ini.ReadString(smtp, u"Account"_s, QString());
  DM->SMTPPass = ini.ReadProtected(smtp, u"Password"_s);
  DM->SMTPAuthentication = ini.ReadString(smtp, u"Authentication"_s, QString());
  DM->SMTPAdminMailAddr = ini.ReadString(smtp, u"AdminMailAddr"_s, QString());

  // An empty folder stays empty: with a "/" appended it would name the root.
  const QString invia = u"Invia Settings"_s;
  XmlImageFilesPath = ini.ReadString(invia, u"ImageFilesPath"_s, QString());
  if (!XmlImageFilesPath.isEmpty())
    XmlImageFilesPath += u'/';
  XmlImageFilesUrl = ini.ReadString(invia, u"ImageFilesUrl"_s, QString());
  if (!XmlImageFilesUrl.isEmpty())
    XmlImageFilesUrl += u'/';
  ClientSwitches = TClientSwitches::Read(ini);

  const auto auth1 = static_cast<qint16>(DM->Authentication);
  const auto auth2 = static_cast<qint16>(DM->Authentication2);
  if (!DM->Check_Server(DM->ServerName, DM->DataBaseName, auth1)) {
    LogServiceError(u"Connection error for general."_s);
    SQLChk = true;
  }
  if (DM->Check_Server(DM->ServerName, DM->DataBaseName, auth1) &&
      DM->Check_Server2(DM->ServerName2, DM->DataBaseName2, auth2))
    SQLChk = false;

  if (DM->SettingsIni) {
    TSettingsIni& settings = *DM->SettingsIni;
    for (const Status& written :
         {settings.WriteString(db1, u"ServerName"_s, DM->ServerName),
          settings.WriteString(db1, u"DataBaseName"_s, DM->DataBaseName),
          settings.WriteInteger(db1, u"Authentication"_s, DM->Authentication)}) {
      if (!written && !settings.IsBroken())
        EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
    }
  }

  LoadTables();
}

void TMainForm::LoadTables()
{
  // isLoad keeps the data module's post handlers quiet while the table is built; it is cleared
  // however this ends, since left set it would mute every later post.
  FIsLoad = true;
  struct ClearAtEnd
  {
    bool& flag;
    ~ClearAtEnd() { flag = false; }
  } clearAtEnd{FIsLoad};

  XMLExportFile = JoinPath(FHomeFolder, QString::fromLatin1(TJobTable::kFileName));
  const Status loaded = DM->MemXMLExport.Load(XMLExportFile);
  if (!loaded)
    throw std::runtime_error(loaded.Message().toStdString());
  // Without a passed check the registration id is unknown: no row is touched.
  if (!SQLChk)
    DM->MemXMLExport.ApplyClientSwitches(
        TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->KeepStyle8Clients),
        TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->KeepStyle9Clients));
  const Status params = DM->HbPrmQry.Load(DM->MSConnection);
  if (!params)
    throw std::runtime_error(params.Message().toStdString());
}

void TMainForm::ShutDownExport()
{
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    // The service's termination thread: the settings file and the timers belong to the main
    // thread, which keeps serving its loop while the service stops.
    QMetaObject::invokeMethod(app, [this] { ShutDownOnMainThread(); },
                              Qt::BlockingQueuedConnection);
    return;
  }
  ShutDownOnMainThread();
}

void TMainForm::ShutDownOnMainThread()
{
  if (!FShutDown) {
    FShutDown = true;
    if (DM && DM->SettingsIni) {
      const Status written = DM->SettingsIni->WriteString(
          u"Start&Stop"_s, u"Stop"_s, DateTimeToStr(QDateTime::currentDateTime()));
      if (!written && !DM->SettingsIni->IsBroken())
        EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
    }
    if (DM)
      DM->ReleaseSettings();
  }
  if (!FFromService)
    ExitProcess(0);
}
