#include "exporter/TMainForm.h"

#include "applib/AppLib.h"
#include "applib/ProcessExit.h"
#include "common/DateTimeText.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "data/SettingsKeys.h"
#include "exporter/InitUi.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

TMainForm::TMainForm(QString homeFolder, const Clock& clock, TimerService& timers,
                     const TWorkerRegistry& registry)
    : FHomeFolder(std::move(homeFolder)),
      FClock(clock),
      FInitUi(&HeadlessInitUi::Instance()),
      FExitProcess([](int code) { EndProcess(code); }),
      FRestartProgram(ExecutablePath()),
      FLog(
          [this](const QString& line) {
            if (FHasWindow)
              Q_EMIT LogLine(line);
            else
              EventLog::Instance().Write(EventType::etInformation, kServiceName, line);
          },
          [this] { Q_EMIT LogCleared(); }),
      FStartup(*this, clock, timers),
      FScheduler(std::make_unique<TScheduler>(*this, clock, timers, registry))
{
}

TMainForm::~TMainForm()
{
  // The scheduler goes first: it stops its timers and joins every worker, which post their log
  // lines into the log relay and were built from the run settings; only then do those go.
  FScheduler.reset();
}

void TMainForm::NotifyState(const QByteArray& state) const
{
  if (FNotifyStatus)
    FNotifyStatus(state);
}

void TMainForm::SetRunNowButtonVisible(int Style, bool Visible)
{
  const TStyle* style = FindStyle(Style);
  if (!style)
    return;
  bool changed = false;
  for (const TRunNowButton& button : style->Buttons) {
    if (button.NeverShown || FButtons[button.Caption] == Visible)
      continue;
    FButtons[button.Caption] = Visible;
    changed = true;
  }
  if (changed)
    Q_EMIT RunNowButtonsChanged();
}

bool TMainForm::IsRunNowVisible(const QString& Caption) const
{
  const auto it = FButtons.find(Caption);
  return it != FButtons.end() && it->second;
}

bool TMainForm::IsRunNowEnabled(const QString& Caption) const
{
  return !(Caption == u"G7"_s && IsStyleRunning(8));
}

void TMainForm::FormShow()
{
  if (DM && DM->SettingsIni)
    FRunSettings.ReadImageFolder(*DM->SettingsIni);
}

RunSettings TMainForm::MakeRunSettings(const QString& ClassName, int Style, bool EarlyBooking) const
{
  // The channel back to the main thread needs the form itself; the copy reads nothing else of it.
  return FRunSettings.Build(const_cast<TMainForm&>(*this), ClassName, Style, EarlyBooking);
}

// Stores the launch time in the style's row and saves the table to disk. It runs at the start of a
// launch, so the recorded time is when the run began, not when it ended. FIsLoad is set around the
// update to keep the data module's post handlers quiet.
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

// Posts the edits to the row of EditedStyle, then saves the whole table. If the post fails, its
// status is returned and nothing is saved. With a style of 0 or less, or with no edits, only the
// save takes place. JobTableSaved is sent only after a successful save.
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
    FExitProcess(75);
    return;
  }
  QProcess process;
  process.setProgram(FRestartProgram);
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
    QMetaObject::invokeMethod(
        app, [this] { ShutDownOnMainThread(); }, Qt::BlockingQueuedConnection);
    return;
  }
  ShutDownOnMainThread();
  if (!FFromService)
    FExitProcess(0);
}

void TMainForm::ShutDownOnMainThread()
{
  if (FShutDown)
    return;
  // The gate closes first: nothing is armed, launched or completed afterwards.
  FShutDown = true;
  if (DM && DM->SettingsIni) {
    const Status written = DM->SettingsIni->WriteString(
        settings_keys::kStartStop, settings_keys::kStop, DateTimeToStr(FClock.Now()));
    if (!written && !DM->SettingsIni->IsBroken())
      EventLog::Instance().Write(EventType::etWarning, kServiceName, written.Message());
  }
  if (DM)
    DM->ReleaseSettings();
  FScheduler->StopTimers();
  FStartup.SQLTimer().SetEnabled(false);
}
