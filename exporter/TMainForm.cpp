#include "exporter/TMainForm.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "applib/ProcessExit.h"
#include "applib/SendMail.h"
#include "common/DateTimeText.h"
#include "common/HomeFolder.h"
#include "common/ScopeExit.h"
#include "exporter/InitUi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString kDBSettings = u"DB Settings"_s;
const QString kDBSettings2 = u"DB Settings2"_s;

enum class TLaunchKind { lkNormal, lkEarlyBooking, lkPool5, lkDaily, lkPool10, lkStyle11 };

}  // namespace

// One launcher: what it starts and what differs from the common steps.
struct TMainForm::TLauncher
{
  int Style;
  TRunVariant Variant;
  TLaunchKind Kind;
  QString ClassName;
  bool WarmUp;
  bool CopiesErrMail;
};

const std::vector<TMainForm::TLauncher>& TMainForm::Launchers()
{
  using L = TMainForm::TLauncher;
  static const std::vector<L> table = [] {
    std::vector<L> t;
    for (int style : {1, 2, 3, 4, 6, 7})
      t.push_back({style, TRunVariant::rvNormal, TLaunchKind::lkNormal,
                   u"TPriceListXMLStyle%1"_s.arg(style), true, false});
    t.push_back({5, TRunVariant::rvNormal, TLaunchKind::lkPool5, u"TPriceListXMLStyle5"_s, true,
                 false});
    for (int style = 1; style <= 7; ++style)
      t.push_back({style, TRunVariant::rvEarlyBooking, TLaunchKind::lkEarlyBooking,
                   u"TPriceListXMLStyleEB%1"_s.arg(style), true, true});
    t.push_back({8, TRunVariant::rvNormal, TLaunchKind::lkDaily, u"TPriceListXMLStyle8"_s, false,
                 true});
    t.push_back({9, TRunVariant::rvNormal, TLaunchKind::lkDaily, u"TPriceListXMLStyle9"_s, false,
                 true});
    t.push_back({10, TRunVariant::rvNormal, TLaunchKind::lkPool10, u"TPriceListXMLStyle10"_s,
                 true, false});
    t.push_back({11, TRunVariant::rvNormal, TLaunchKind::lkStyle11, u"TPriceListXMLStyle11"_s,
                 false, false});
    t.push_back({11, TRunVariant::rvEarlyBooking, TLaunchKind::lkDaily,
                 u"TPriceListXMLStyleEB11"_s, false, false});
    return t;
  }();
  return table;
}

namespace {

// The run-now buttons: caption, the style it launches, and the styles whose runs it waits for
// (0: it needs its own timer on instead).
struct TButton
{
  QString Caption;
  int Style;
  TRunVariant Variant;
  int NoRunUpTo;
};

const std::vector<TButton>& Buttons()
{
  static const std::vector<TButton> buttons = {
      {u"PEB TourIndex"_s, 1, TRunVariant::rvEarlyBooking, 4},
      {u"PEB Merlin"_s, 2, TRunVariant::rvEarlyBooking, 7},
      {u"PEB Only Hotel"_s, 4, TRunVariant::rvEarlyBooking, 6},
      {u"PEB INVIA"_s, 7, TRunVariant::rvEarlyBooking, 7},
      {u"G7"_s, 8, TRunVariant::rvNormal, 0},
      {u"Corvid"_s, 9, TRunVariant::rvNormal, 0},
      {u"Hotel Sales"_s, 10, TRunVariant::rvNormal, -1},
      {u"Cache Hotel Allotments"_s, 11, TRunVariant::rvNormal, -1},
  };
  return buttons;
}

QString ButtonOfStyle(int style)
{
  for (const TButton& button : Buttons())
    if (button.Style == style)
      return button.Caption;
  return {};
}

}  // namespace

TMainForm::TMainForm(QString homeFolder, const Clock& clock, TimerService& timers,
                     const TWorkerRegistry& registry)
    : ExitProcess([](int code) { EndProcess(code); }),
      RestartProgram(ExecutablePath()),
      FHomeFolder(std::move(homeFolder)),
      FClock(clock),
      FTimers(timers),
      FRegistry(registry),
      FInitUi(&HeadlessInitUi::Instance())
{
  CreateTimers();
}

TMainForm::~TMainForm()
{
  // The order matters. Timers first: nothing may launch while the workers are waited for. Then
  // every worker is joined, slots and pool: a worker still running posts its log lines into the
  // pending buffer and its lock, and its end is queued to this object, so no worker may outlive
  // them. The members are destroyed only after that; the ends queued meanwhile are dropped with
  // this object.
  FStyleTimers.clear();
  FTimerSQL.reset();
  FSlots.clear();
  FPool.clear();
}

void TMainForm::CreateTimers()
{
  for (const TLauncher& launcher : Launchers()) {
    const QString name =
        launcher.Style == 11 && launcher.Variant == TRunVariant::rvEarlyBooking
            ? u"TimerXMLStyle11EB"_s
            : (launcher.Variant == TRunVariant::rvEarlyBooking ? u"TimerXMLStyleEB%1"_s
                                                                : u"TimerXMLStyle%1"_s)
                  .arg(launcher.Style);
    const TLauncher* entry = &launcher;
    FStyleTimers[{launcher.Style, launcher.Variant}] = std::make_unique<StyleTimer>(
        name, FTimers, FClock,
        [this, entry](const std::vector<QDateTime>& ticks) { Launch(*entry, &ticks, false); });
  }
  FTimerSQL = std::make_unique<StyleTimer>(u"TimerSQL"_s, FTimers, FClock,
                                           [this](const std::vector<QDateTime>&) { TimerSQLTimer(); });
}

StyleTimer& TMainForm::Timer(int Style, TRunVariant Variant)
{
  return *FStyleTimers.at({Style, Variant});
}

const TMainForm::TLauncher* TMainForm::FindLauncher(int Style, TRunVariant Variant) const
{
  for (const TLauncher& launcher : Launchers())
    if (launcher.Style == Style && launcher.Variant == Variant)
      return &launcher;
  return nullptr;
}

bool TMainForm::IsRunning(int Style, TRunVariant Variant) const
{
  const auto it = FRunning.find({Style, Variant});
  return it != FRunning.end() && it->second;
}

bool TMainForm::IsStyleRunning(int Style) const
{
  return IsRunning(Style, TRunVariant::rvNormal) || IsRunning(Style, TRunVariant::rvEarlyBooking);
}

void TMainForm::SetCustomRecID(const QString& id)
{
  CustomRecID = id;
}

void TMainForm::SetRunNowButtonVisible(int Style, bool Visible)
{
  const QString caption = ButtonOfStyle(Style);
  if (caption.isEmpty() || FButtons[caption] == Visible)
    return;
  FButtons[caption] = Visible;
  Q_EMIT RunNowButtonsChanged();
}

bool TMainForm::IsRunNowVisible(const QString& Caption) const
{
  const auto it = FButtons.find(Caption);
  return it != FButtons.end() && it->second;
}

void TMainForm::AddLogLine(const QString& line)
{
  if (PostFromWorker(line))
    return;
  if (FHasWindow)
    Q_EMIT LogLine(line);
  else
    EventLog::Instance().Write(EventType::etInformation, kServiceName, line);
}

bool TMainForm::PostFromWorker(std::optional<QString> entry)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread())
    return false;
  // Lines of workers gather in a buffer that one queued call empties: a busy worker costs the
  // main loop one event per batch, not one per line.
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(FPendingLinesLock);
    first = FPendingLines.empty();
    FPendingLines.push_back(std::move(entry));
  }
  if (first)
    QMetaObject::invokeMethod(this, [this] { FlushLogLines(); }, Qt::QueuedConnection);
  return true;
}

void TMainForm::FlushLogLines()
{
  std::vector<std::optional<QString>> entries;
  {
    std::lock_guard<std::mutex> guard(FPendingLinesLock);
    entries.swap(FPendingLines);
  }
  for (const std::optional<QString>& entry : entries) {
    if (entry)
      AddLogLine(*entry);
    else
      ClearLog();
  }
}

void TMainForm::FormShow()
{
  if (!DM || !DM->SettingsIni)
    return;
  // An empty folder stays empty: with a "/" appended it would name the root.
  XmlImageFilesPath = DM->SettingsIni->ReadString(u"Invia Settings"_s, u"ImageFilesPath"_s, QString());
  if (!XmlImageFilesPath.isEmpty())
    XmlImageFilesPath += u'/';
  XmlImageFilesUrl = DM->SettingsIni->ReadString(u"Invia Settings"_s, u"ImageFilesUrl"_s, QString());
  if (!XmlImageFilesUrl.isEmpty())
    XmlImageFilesUrl += u'/';
}

void TMainForm::ClearLog()
{
  if (!PostFromWorker(std::nullopt))
    Q_EMIT LogCleared();
}

// ----------------------------------------------------------------------------------------------
// Initialisation

void TMainForm::ReadSettings()
{
  TSettingsIni& ini = *DM->SettingsIni;
  const QString computer = GetLocalComputerName();
  DM->ServerName = computer;

  DM->ServerName = ini.ReadString(kDBSettings, u"ServerName"_s, computer);
  DM->DataBaseName = ini.ReadString(kDBSettings, u"DataBaseName"_s, QString());
  DM->Authentication = ini.ReadInteger(kDBSettings, u"Authentication"_s, 1);
  DM->UserName = ini.ReadString(kDBSettings, u"UserName"_s, QString());
  DM->Password = ini.ReadProtected(kDBSettings, u"Password"_s);

  DM->ServerName2 = ini.ReadString(kDBSettings2, u"ServerName"_s, computer);
  DM->DataBaseName2 = ini.ReadString(kDBSettings2, u"DataBaseName"_s, QString());
  DM->Authentication2 = ini.ReadInteger(kDBSettings2, u"Authentication"_s, 1);
  DM->UserName2 = ini.ReadString(kDBSettings2, u"UserName"_s, QString());
  DM->Password2 = ini.ReadProtected(kDBSettings2, u"Password"_s);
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
  DM->SendmailPath = ini.ReadString(smtp, u"SendmailPath"_s, MailSettings::kDefaultSendmailPath);
  // The mail client's probe needs the configured sendmail, so it runs once that is read.
  ExtendedMAPIAvailable = ProbeExtendedMAPI(DM->SendmailPath);

  FormShow();
  ClientSwitches = TClientSwitches::Read(ini);
}

void TMainForm::AppInitialize(bool FromService)
{
  EnableTry = false;
  const ScopeExit enableAtEnd([this] { EnableTry = true; });
  FFromService = FromService;

  isFirstXML = true;
  AppStarted = true;

  DM = std::make_unique<TDM>(this, FHomeFolder);
  ReadSettings();

  const auto auth1 = static_cast<qint16>(DM->Authentication);
  const auto auth2 = static_cast<qint16>(DM->Authentication2);
  bool mainReached = DM->Check_Server(DM->ServerName, DM->DataBaseName, auth1);
  if (!mainReached) {
    if (FFromService)
      LogServiceError(u"Connection error for general."_s);
    else
      FInitUi->ConnectionFailed(*this);
    SQLChk = true;
    // On the desktop the person may have mended the settings: the main connection is checked
    // once more. The service's retry timer checks again later.
    if (!FFromService)
      mainReached = DM->Check_Server(DM->ServerName, DM->DataBaseName, auth1);
  }
  if (mainReached && DM->Check_Server2(DM->ServerName2, DM->DataBaseName2, auth2))
    SQLChk = false;

  if (DM->SettingsIni) {
    TSettingsIni& settings = *DM->SettingsIni;
    for (const Status& written :
         {settings.WriteString(kDBSettings, u"ServerName"_s, DM->ServerName),
          settings.WriteString(kDBSettings, u"DataBaseName"_s, DM->DataBaseName),
          settings.WriteInteger(kDBSettings, u"Authentication"_s, DM->Authentication)}) {
      if (!written && !settings.IsBroken())
        EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
    }
  }

  // The job table, the client switches and the parameter table. isLoad keeps the data module's
  // post handlers quiet while the table is built; it is cleared however this ends, since left
  // set it would mute every later post.
  {
    FIsLoad = true;
    const ScopeExit clearAtEnd([this] { FIsLoad = false; });
    LoadJobTable();
    // Without a passed check the registration id is unknown: no row is touched.
    if (!SQLChk)
      ApplyClientSwitches();
    const Status params = LoadParamTable();
    if (!params) {
      if (!FFromService)
        throw std::runtime_error(params.Message().toStdString());
      // Service mode with the database down: the retry completes the start-up.
      LogServiceError(params.Message());
      FLastCompletionError = params.Message();
      FStartupIncomplete = true;
    }
  }

  FTimerSQL->SetEnabled(false);
  if (FStartupIncomplete) {
    if (NotifyStatus)
      NotifyStatus("STATUS=Waiting for the database");
  } else {
    SetParams(QString(), 0);
  }
  if (SQLChk || FStartupIncomplete) {
    FTimerSQL->SetInterval(30000);
    FTimerSQL->SetEnabled(true);
  }
}

void TMainForm::LoadJobTable()
{
  XMLExportFile = JoinPath(FHomeFolder, QString::fromLatin1(TJobTable::kFileName));
  const Status loaded = DM->MemXMLExport.Load(XMLExportFile);
  if (!loaded)
    throw std::runtime_error(loaded.Message().toStdString());
}

void TMainForm::ApplyClientSwitches()
{
  // At most once per process, and only once the registration id is known.
  if (FSwitchesApplied)
    return;
  DM->MemXMLExport.ApplyClientSwitches(
      TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->KeepStyle8Clients),
      TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->KeepStyle9Clients));
  FSwitchesApplied = true;
}

Status TMainForm::LoadParamTable()
{
  return DM->HbPrmQry.Load(DM->MSConnection);
}

void TMainForm::TimerSQLTimer()
{
  if (!FFromService || FShutDown)
    return;
  const auto auth1 = static_cast<qint16>(DM->Authentication);
  const auto auth2 = static_cast<qint16>(DM->Authentication2);
  if (!DM->Check_Server(DM->ServerName, DM->DataBaseName, auth1) ||
      !DM->Check_Server2(DM->ServerName2, DM->DataBaseName2, auth2))
    return;
  SQLChk = false;
  if (FStartupIncomplete)
    CompleteStartup();
  if (!FStartupIncomplete)
    FTimerSQL->SetEnabled(false);
}

void TMainForm::CompleteStartup()
{
  // The start-up's unfinished part (the client switches, then the parameter table), then the
  // timers; the job table loaded at the start stays.
  FIsLoad = true;
  const ScopeExit clearAtEnd([this] { FIsLoad = false; });
  ApplyClientSwitches();
  const Status params = LoadParamTable();
  if (!params) {
    // Logged when it first occurs or its text changes; the retry goes on.
    if (params.Message() != FLastCompletionError)
      LogServiceError(params.Message());
    FLastCompletionError = params.Message();
    return;
  }
  FStartupIncomplete = false;
  SetParams(QString(), 0);
  EventLog::Instance().Write(EventType::etInformation, kServiceName,
                             u"Start-up completed: both database connections are available."_s);
  if (NotifyStatus)
    NotifyStatus("STATUS=Running");
}

// ----------------------------------------------------------------------------------------------
// Timers from the job table

void TMainForm::SetParams(const QString& TaskType, int Style)
{
  if (FShutDown || FStartupIncomplete)
    return;
  if (!TaskType.isEmpty() && Style <= 0)
    return;
  if (TaskType.isEmpty()) {
    for (const TJobRow& row : DM->MemXMLExport.Rows())
      ApplyRowRules(row, true);
    return;
  }
  if (const std::optional<TJobRow> row = DM->MemXMLExport.RowOfStyle(Style))
    ApplyRowRules(*row, false);
}

void TMainForm::ApplyRowRulesOfStyle(int Style)
{
  if (FShutDown || FStartupIncomplete)
    return;
  if (const std::optional<TJobRow> row = DM->MemXMLExport.RowOfStyle(Style))
    ApplyRowRules(*row, false);
}

void TMainForm::ApplyRowRules(const TJobRow& row, bool walk)
{
  const int style = row.Style();
  const bool active = row.Int(fiActive) == 1;
  // A timer is switched off at once, but never on while its run is in progress: the run's end
  // applies these rules again.
  auto arm = [&](TRunVariant variant, int intervalMs) {
    StyleTimer& timer = Timer(style, variant);
    timer.SetInterval(intervalMs);
    if (!active)
      timer.SetEnabled(false);
    else if (!IsRunning(style, variant))
      timer.SetEnabled(true);
  };
  if (style >= 1 && style <= 7) {
    arm(TRunVariant::rvNormal, row.Int(fiTimePeriod, 10) * 60000);
    arm(TRunVariant::rvEarlyBooking, 60000);
    if (walk && (style == 1 || style == 2 || style == 4 || style == 7))
      SetRunNowButtonVisible(style, active);
  } else if (style >= 8 && style <= 10) {
    arm(TRunVariant::rvNormal, 60000);
  } else if (style == 11) {
    arm(TRunVariant::rvNormal, 60000);
    arm(TRunVariant::rvEarlyBooking, 60000);
  }
}

void TMainForm::SaveLastRun(int Style)
{
  FIsLoad = true;
  Status saved = DM->MemXMLExport.SetLastRun(Style, FClock.Now());
  if (saved)
    saved = DM->MemXMLExport.Save();
  FIsLoad = false;
  if (!saved) {
    // The launch goes on; the failure is logged once until a save succeeds again.
    if (!FSaveLastRunFailed)
      EventLog::Instance().Write(EventType::etWarning, kServiceName, saved.Message());
    FSaveLastRunFailed = true;
  } else {
    FSaveLastRunFailed = false;
    Q_EMIT JobTableSaved();
  }
}

Status TMainForm::XMLSaveButClick(int EditedStyle,
                                  std::vector<std::pair<TJobFieldIndex, QVariant>> Edits)
{
  if (EditedStyle > 0 && !Edits.empty()) {
    const Status posted = DM->PostJobRow(EditedStyle, std::move(Edits));
    if (!posted)
      return posted;
  }
  const Status saved = DM->MemXMLExport.Save();
  if (saved)
    Q_EMIT JobTableSaved();
  return saved;
}

bool TMainForm::WarmUpForXML()
{
  if (!isFirstXML)
    return true;
  // One failed warm-up serves every launcher of the same tick: the launchers that follow within
  // the hold skip their launch without asking the server again.
  if (FWarmUpFailedAt && FClock.MonotonicMs() - *FWarmUpFailedAt < kFailedWarmUpHoldMs)
    return false;
  QByteArray scratch;
  try {
    DM->TQry.ExecuteXml(scratch);
  } catch (...) {
    FWarmUpFailedAt = FClock.MonotonicMs();
    throw;
  }
  FWarmUpFailedAt.reset();
  if (!scratch.isEmpty())
    isFirstXML = false;
  return true;
}

// ----------------------------------------------------------------------------------------------
// Launchers

bool TMainForm::MayStart(const TLauncher& launcher, bool fromButton) const
{
  if (FShutDown || FStartupIncomplete)
    return false;
  // The previous worker of the class must have finished: a tick that finds it alive changes
  // nothing and never waits.
  const auto slot = FSlots.find(launcher.ClassName);
  if (slot != FSlots.end() && slot->second && !slot->second->Finished())
    return false;
  switch (launcher.Kind) {
    case TLaunchKind::lkNormal:
    case TLaunchKind::lkEarlyBooking:
      return !IsStyleRunning(launcher.Style) && !(launcher.Style == 5 && FPoolStyle == 5);
    case TLaunchKind::lkPool5:
      return !IsStyleRunning(5) && ThrCount < 1;
    case TLaunchKind::lkPool10:
      return ThrCount < 1;
    case TLaunchKind::lkDaily:
    case TLaunchKind::lkStyle11:
      return fromButton ? FStyleTimers.at({launcher.Style, launcher.Variant})->Enabled()
                        : true;
  }
  return false;
}

bool TMainForm::IsDaily(const TLauncher& launcher)
{
  return launcher.Kind == TLaunchKind::lkEarlyBooking || launcher.Kind == TLaunchKind::lkDaily;
}

void TMainForm::NoteDailyTicks(const TLauncher& launcher, const QTime& time,
                               const std::vector<QDateTime>& ticks)
{
  // The daily test looks at the minute each tick fell due in. A date whose run has started never
  // becomes due again (the clock set back, or the hour that repeats when summer time ends).
  for (const QDateTime& tick : ticks) {
    if (tick.time().hour() != time.hour() || tick.time().minute() != time.minute())
      continue;
    const auto started = FDailyStarted.find(&launcher);
    if (started == FDailyStarted.end() || started->second != tick.date())
      FDailyDue[&launcher] = tick.date();
  }
}

bool TMainForm::TakeDailyDue(const TLauncher& launcher)
{
  // A due run waits for the gate for the rest of its day; it is taken (and the date recorded)
  // whether or not the checks after it let it start.
  const auto due = FDailyDue.find(&launcher);
  if (due == FDailyDue.end())
    return false;
  const QDate date = due->second;
  FDailyDue.erase(due);
  if (date != FClock.Now().date())
    return false;
  FDailyStarted[&launcher] = date;
  return true;
}

std::optional<QTime> TMainForm::DailyTime(const TLauncher& launcher, const TJobRow& row)
{
  if (row.Values[fiPEBExportTime].isValid())
    return row.PEBExportTime();
  // An early-booking run without a time never runs; for the other daily runs an empty time
  // counts as midnight.
  if (launcher.Kind == TLaunchKind::lkEarlyBooking)
    return std::nullopt;
  return QTime(0, 0);
}

void TMainForm::LaunchDueDaily()
{
  for (const TLauncher& launcher : Launchers())
    if (FDailyDue.contains(&launcher) && MayStart(launcher, false))
      Launch(launcher, nullptr, false);
}

void TMainForm::CopyFields(int Style, const TJobRow& row, bool copyErrMail)
{
  const TStyleParams params = DM->HbPrmQry.Row(Style);
  TStyleFields& fields = StyleFields[Style];
  fields.XMLFilePath = row.Text(fiFilePath);
  fields.XMLURL = row.Text(fiURL);
  fields.XMLZip = static_cast<qint16>(row.Int(fiZip));
  fields.XMLPEB = params.IncPEB ? 1 : 0;
  fields.XMLB2B = params.B2B ? 1 : 0;
  fields.XMLB2C = params.B2C ? 1 : 0;
  fields.XMLMarket = params.Market;
  if (copyErrMail)
    fields.XMLErrMail = row.Text(fiErrMail);
  if (Style == 6)
    XMLHbS = params.HbS ? 1 : 0;
}

void TMainForm::Launch(const TLauncher& launcher, const std::vector<QDateTime>* dueTicks,
                       bool fromButton)
{
  // A daily minute is noted before the gate and the warm-up: when either stops the launch, the
  // run starts at the first launch they let through that day.
  if (IsDaily(launcher) && dueTicks && !FShutDown && !FStartupIncomplete)
    if (const std::optional<TJobRow> row = DM->MemXMLExport.RowOfStyle(launcher.Style))
      if (const std::optional<QTime> time = DailyTime(launcher, *row))
        NoteDailyTicks(launcher, *time, *dueTicks);
  if (!MayStart(launcher, fromButton))
    return;
  // Run-now buttons skip the warm-up.
  if (launcher.WarmUp && !fromButton && !WarmUpForXML())
    return;
  const std::optional<TJobRow> row = DM->MemXMLExport.RowOfStyle(launcher.Style);
  if (!row)
    return;
  const bool pool = launcher.Kind == TLaunchKind::lkPool5 || launcher.Kind == TLaunchKind::lkPool10;
  if (launcher.Style <= 9)
    CopyFields(launcher.Style, *row, launcher.CopiesErrMail);
  const TStyleFields& fields = StyleFields[launcher.Style];

  // The start test.
  switch (launcher.Kind) {
    case TLaunchKind::lkEarlyBooking: {
      // Style 7's early-booking run takes the image folder as the settings file holds it now.
      if (launcher.Style == 7)
        FormShow();
      if (fields.XMLPEB != 1 || !row->Values[fiPEBExportTime].isValid())
        return;
      if (!fromButton && !TakeDailyDue(launcher))
        return;
      if (fields.XMLFilePath.isEmpty())
        return;
      break;
    }
    case TLaunchKind::lkDaily: {
      if (!fromButton && !TakeDailyDue(launcher))
        return;
      if (launcher.Style != 11 && fields.XMLFilePath.isEmpty())
        return;
      break;
    }
    case TLaunchKind::lkNormal:
    case TLaunchKind::lkPool5:
      if (fields.XMLFilePath.isEmpty())
        return;
      break;
    case TLaunchKind::lkPool10:
    case TLaunchKind::lkStyle11:
      break;
  }

  if (pool) {
    LaunchPool(launcher, *row);
    return;
  }
  Timer(launcher.Style, launcher.Variant).SetEnabled(false);
  SaveLastRun(launcher.Style);
  const TWorkerClass* workerClass = FindWorkerClass(FRegistry, launcher.ClassName);
  if (!workerClass || !workerClass->Factory)
    return;  // not built yet: the timer stays off until the row is posted again
  StartWorker(launcher, *workerClass,
              MakeRunSettings(launcher.ClassName, launcher.Style,
                              launcher.Variant == TRunVariant::rvEarlyBooking));
}

void TMainForm::StartWorker(const TLauncher& launcher, const TWorkerClass& workerClass,
                            RunSettings settings)
{
  std::unique_ptr<TWorker> worker = workerClass.Factory(std::move(settings));
  FRunning[{launcher.Style, launcher.Variant}] = true;
  const int style = launcher.Style;
  const TRunVariant variant = launcher.Variant;
  // The previous worker of the class has finished (MayStart); replacing it joins its thread.
  FSlots[launcher.ClassName] = std::make_unique<TWorkerThread>(
      launcher.ClassName, std::move(worker), [this, style, variant] { RunEnded(style, variant); },
      this);
}

void TMainForm::RunEnded(int Style, TRunVariant Variant)
{
  FRunning[{Style, Variant}] = false;
  ApplyRowRulesOfStyle(Style);
  LaunchDueDaily();
}

void TMainForm::LaunchPool(const TLauncher& launcher, const TJobRow& row)
{
  // Pool contract: the size from the row (0, empty or negative counts as 1), the timer off and
  // the run time recorded, then the planner deals out the work.
  ThreadCount = row.Int(fiThreadCount, 1) < 1 ? 1 : row.Int(fiThreadCount, 1);
  StyleTimer& timer = Timer(launcher.Style, launcher.Variant);
  timer.SetEnabled(false);
  SaveLastRun(launcher.Style);
  const TWorkerClass* workerClass = FindWorkerClass(FRegistry, launcher.ClassName);
  if (!workerClass || !workerClass->Factory || !workerClass->Planner)
    return;
  RunSettings base = MakeRunSettings(launcher.ClassName, launcher.Style, false);
  std::vector<std::any> lists;
  try {
    lists = workerClass->Planner(*this, base);
  } catch (...) {
    // A failing planner leaves the style as its row says, then reports through the guard.
    ApplyRowRulesOfStyle(launcher.Style);
    throw;
  }
  if (lists.empty()) {
    ApplyRowRulesOfStyle(launcher.Style);
    return;
  }
  FPoolStyle = launcher.Style;
  FRunning[{launcher.Style, launcher.Variant}] = true;
  int number = 0;
  for (std::any& list : lists) {
    RunSettings settings = base;
    settings.WorkerNumber = ++number;
    settings.WorkList = std::move(list);
    std::unique_ptr<TWorker> worker = workerClass->Factory(std::move(settings));
    auto holder = std::make_shared<TWorkerThread*>(nullptr);
    const int workerNumber = number;
    auto thread = std::make_unique<TWorkerThread>(
        launcher.ClassName, std::move(worker),
        [this, workerNumber, holder] { PoolWorkerEnded(workerNumber, *holder); }, this);
    *holder = thread.get();
    FPool.push_back(std::move(thread));
    // Counted at once, so the count rises before any end can be handled.
    DecThreadCount(workerNumber, true);
    if (FShutDown || FRestarted)
      break;
  }
}

void TMainForm::PoolWorkerEnded(int WorkerNumber, TWorkerThread* thread)
{
  DecThreadCount(WorkerNumber, false);
  std::erase_if(FPool, [thread](const std::unique_ptr<TWorkerThread>& t) { return t.get() == thread; });
}

void TMainForm::DecThreadCount(int WorkerNumber, bool Started)
{
  const QString now = DateTimeToStr(FClock.Now());
  if (Started) {
    LogServiceError(u"Thread %1 is start at %2. Current running threads count : %3"_s
                        .arg(WorkerNumber)
                        .arg(now)
                        .arg(ThrCount + 1));
    ++ThrCount;
  } else {
    LogServiceError(u"Thread %1 is terminate at %2. Current running threads count : %3"_s
                        .arg(WorkerNumber)
                        .arg(now)
                        .arg(ThrCount - 1));
    --ThrCount;
  }
  if (ThrCount > ThreadCount) {
    LogServiceError(u"Error : Current Thread Count%1 and New Threads created.Program will restart %2."_s
                        .arg(ThrCount)
                        .arg(now));
    Restart();
  }
  if (ThrCount == 0 && FPoolStyle != 0) {
    // The pool has ended: it belonged to the style that launched it.
    FRunning[{FPoolStyle, TRunVariant::rvNormal}] = false;
    FPoolStyle = 0;
    ApplyRowRulesOfStyle(5);
    ApplyRowRulesOfStyle(10);
    LaunchDueDaily();
  }
}

void TMainForm::RunNow(const QString& Caption)
{
  for (const TButton& button : Buttons()) {
    if (button.Caption != Caption)
      continue;
    const TLauncher* launcher = FindLauncher(button.Style, button.Variant);
    if (!launcher)
      return;
    // The early-booking buttons act only while no run of the styles they wait for is in
    // progress.
    for (int style = 1; style <= button.NoRunUpTo; ++style)
      if (IsStyleRunning(style) || (style == 5 && FPoolStyle == 5))
        return;
    if (button.Style == 10)
      ClearLog();
    Launch(*launcher, nullptr, true);
    return;
  }
}

RunSettings TMainForm::MakeRunSettings(const QString& ClassName, int Style, bool EarlyBooking) const
{
  RunSettings settings;
  settings.ClassName = ClassName;
  settings.Style = Style;
  settings.EarlyBooking = EarlyBooking;
  if (Style >= 1 && Style <= 9) {
    const TStyleFields& fields = StyleFields[Style];
    settings.XMLFilePath = fields.XMLFilePath;
    settings.XMLURL = fields.XMLURL;
    settings.XMLZip = fields.XMLZip;
    settings.XMLMarket = fields.XMLMarket;
    settings.XMLPEB = fields.XMLPEB;
    settings.XMLB2B = fields.XMLB2B;
    settings.XMLB2C = fields.XMLB2C;
    if (EarlyBooking || Style == 8 || Style == 9)
      settings.XMLErrMail = fields.XMLErrMail;
  }
  settings.XMLHbS = XMLHbS;
  settings.ThreadCount = ThreadCount;
  if (DM) {
    settings.MainConnection = DM->MainConnectionSettings();
    settings.ReadOnlyConnection = DM->ReadOnlyConnectionSettings();
    settings.DBName = DM->DataBaseName;
    settings.Mail = DM->GetMailSettings();
  }
  settings.CustomRecID = CustomRecID;
  if (ClientSwitches) {
    settings.HotelOnly = TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->HotelOnlyClients);
    settings.PoolHotelOnly =
        TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->PoolHotelOnlyClients);
    settings.LatestEB =
        TClientSwitches::IsListedIn(CustomRecID, ClientSwitches->LatestEarlyBookingClients);
  }
  settings.XmlImageFilesPath = XmlImageFilesPath;
  settings.XmlImageFilesUrl = XmlImageFilesUrl;
  settings.WorkerClock = &FClock;
  // The form outlives every worker: its destructor joins them first.
  TMainForm* form = const_cast<TMainForm*>(this);
  settings.AddLogLine = [form](const QString& line) { form->AddLogLine(line); };
  settings.ClearLog = [form] { form->ClearLog(); };
  settings.RequestRestart = [form] {
    QMetaObject::invokeMethod(form, [form] { form->Restart(); }, Qt::QueuedConnection);
  };
  return settings;
}

// ----------------------------------------------------------------------------------------------
// Restart and shutdown

void TMainForm::Restart()
{
  if (FRestarted)
    return;
  FRestarted = true;
  if (FFromService) {
    // The unit starts the one new process (Restart=on-failure): this one stops its exports and
    // ends with the status that asks for it.
    ShutDownOnMainThread();
    ExitProcess(75);
    return;
  }
  QProcess process;
  process.setProgram(RestartProgram);
  process.setArguments({});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(u"NOTIFY_SOCKET"_s);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!process.startDetached(&pid)) {
    LogServiceError(u"The program cannot restart: "_s + process.errorString());
    FRestarted = false;
    return;
  }
  ShutDownExport();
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
  if (!FFromService)
    ExitProcess(0);
}

void TMainForm::ShutDownOnMainThread()
{
  if (FShutDown)
    return;
  // The gate closes first: nothing is armed, launched or completed afterwards.
  FShutDown = true;
  if (DM && DM->SettingsIni) {
    const Status written = DM->SettingsIni->WriteString(u"Start&Stop"_s, u"Stop"_s,
                                                        DateTimeToStr(FClock.Now()));
    if (!written && !DM->SettingsIni->IsBroken())
      EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
  }
  if (DM)
    DM->ReleaseSettings();
  for (auto& [key, timer] : FStyleTimers)
    timer->SetEnabled(false);
  FTimerSQL->SetEnabled(false);
}
