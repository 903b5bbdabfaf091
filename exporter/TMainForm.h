#pragma once

#include "data/TClientSwitches.h"
#include "data/TDM.h"
#include "data/TDMHost.h"
#include "exporter/Clock.h"
#include "exporter/RunSettings.h"
#include "exporter/RunSettingsBuilder.h"
#include "exporter/StyleTable.h"
#include "exporter/StyleTimer.h"
#include "exporter/TLogRelay.h"
#include "exporter/TScheduler.h"
#include "exporter/TStartup.h"
#include "exporter/TWorkerThread.h"
#include "exporter/TimerService.h"
#include "exporter/WorkerRegistry.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class InitUi;

// Set by AppInitialize once past its platform check; decides whether the service reports itself
// started.
inline std::atomic<bool> AppStarted{false};

// The centre of the process in both modes, without any widget, as a thin front over pieces of
// its own: the start-up and its retry (TStartup), the schedule with its one start gate
// (TScheduler, with the pools in TWorkerPool), the run-settings builder (TRunSettingsBuilder) and
// the log relay (TLogRelay). It keeps the restart, the shutdown, the run-now buttons' state and
// the data module's hooks. The window (when there is a display) is a view over it.
//
// REQUIRES: created and used on the main thread (ShutDownExport may also be called from the
// service's termination thread: it hands its work to the main thread).
class TMainForm : public QObject, public TDMHost
{
  Q_OBJECT

public:
  TMainForm(QString homeFolder, const Clock& clock = SystemClock::Instance(),
            TimerService& timers = QtTimerService::Instance(),
            const TWorkerRegistry& registry = ProductionWorkerRegistry());
  ~TMainForm() override;

  // The whole initialisation. Errors of a later step raise (desktop) or are logged with the
  // retry armed (service, database down); the caller decides what the mode does with a raise.
  void AppInitialize(bool FromService) { FStartup.AppInitialize(FromService); }

  // Writes [Start&Stop] Stop, releases the settings object, stops every timer and closes the
  // gate, on the main thread. In desktop mode it then ends the process at once with exit code 0
  // (through the exit hook), waiting for no worker.
  void ShutDownExport();

  // Arms timers from the job table: an empty task type walks every row; otherwise only Style.
  void SetParams(const QString& TaskType, int Style) override
  {
    FScheduler->SetParams(TaskType, Style);
  }
  // LastRun := now for the style's row, then the job table is saved.
  void SaveLastRun(int Style);
  // The Save button: posts a pending edit through the data module, then saves.
  Status XMLSaveButClick(int EditedStyle = 0,
                         std::vector<std::pair<TJobFieldIndex, QVariant>> Edits = {});
  // The warm-up query while it has not returned data; raises when it fails, false while a
  // failure holds (the launch is skipped).
  bool WarmUpForXML() { return FScheduler->WarmUpForXML(); }
  void SetFirstXML(bool first) { FScheduler->SetFirstXML(first); }

  // A pool worker started (started true) or ended.
  void DecThreadCount(int WorkerNumber, bool Started)
  {
    FScheduler->Pool().DecThreadCount(WorkerNumber, Started);
  }
  qint32 ThrCount() const { return FScheduler->Pool().ThrCount(); }
  qint32 ThreadCount() const { return FScheduler->Pool().ThreadCount(); }

  // Restarts the program once per process (the reason is already logged).
  void Restart();
  bool IsRestarting() const { return FRestarted; }

  // The 30-second connection retry of the service mode.
  void TimerSQLTimer() { FStartup.TimerSQLTimer(); }

  // Each time the window is shown, and on each tick of style 7's early-booking launcher: the
  // image folder and URL again from the settings file. A file that cannot be read leaves them as
  // they are.
  void FormShow();

  // Run-now buttons, by caption ("PEB TourIndex", "G7", ...). The hidden ones act as well:
  // "Normal INVIA" starts style 7's normal run under "PEB INVIA"'s gate, "RUN !!" does what
  // DecThreadCount(99, true) does.
  void RunNow(const QString& Caption) { FScheduler->RunNow(Caption); }
  bool IsRunNowVisible(const QString& Caption) const;
  // Whether a shown button may be pressed: "G7" is off from its run's launch to its end
  // (RunNowButtonsChanged tells both).
  bool IsRunNowEnabled(const QString& Caption) const;

  // TDMHost.
  void SetCustomRecID(const QString& CustomRecID) override { FCustomRecID = CustomRecID; }
  bool isLoad() const override { return FIsLoad; }
  void SetRunNowButtonVisible(int Style, bool Visible) override;
  QDateTime Now() const override { return FClock.Now(); }

  // A progress line for the log view (any thread). Headless it goes to the event log. ClearLog
  // from a worker thread goes through the same batched queue as the lines.
  void AddLogLine(const QString& line) { FLog.AddLogLine(line); }
  void ClearLog() { FLog.ClearLog(); }

  StyleTimer& Timer(int Style, TRunVariant Variant) { return FScheduler->Timer(Style, Variant); }
  StyleTimer& SQLTimer() { return FStartup.SQLTimer(); }
  bool IsRunning(int Style, TRunVariant Variant) const
  {
    return FScheduler->IsRunning(Style, Variant);
  }
  bool IsStyleRunning(int Style) const { return FScheduler->IsStyleRunning(Style); }
  bool IsShutDown() const { return FShutDown; }
  bool IsStartupComplete() const { return FStartup.IsComplete(); }

  // The copy a worker of the class gets, built from the style's fields and the main thread's
  // state at this moment.
  RunSettings MakeRunSettings(const QString& ClassName, int Style, bool EarlyBooking) const;
  TRunSettingsBuilder& RunSettingsFor() { return FRunSettings; }

  // The state the start-up establishes, for the pieces and the window.
  const Clock& SchedulerClock() const { return FClock; }
  const QString& HomeFolderPath() const { return FHomeFolder; }
  bool FromService() const { return FFromService; }
  void SetFromService(bool fromService) { FFromService = fromService; }
  bool EnableTry() const { return FStartup.EnableTry(); }
  bool SQLChk() const { return FStartup.SQLChk(); }
  const QString& CustomRecID() const { return FCustomRecID; }
  const QString& XMLExportFile() const { return FStartup.XMLExportFile(); }
  const QString& XmlImageFilesPath() const { return FRunSettings.XmlImageFilesPath(); }
  const QString& XmlImageFilesUrl() const { return FRunSettings.XmlImageFilesUrl(); }
  const std::shared_ptr<const TClientSwitches>& ClientSwitches() const { return FClientSwitches; }
  void SetClientSwitches(std::shared_ptr<const TClientSwitches> switches)
  {
    FClientSwitches = std::move(switches);
  }
  void SetLoading(bool loading) { FIsLoad = loading; }

  // What needs a person during the initialisation; headless by default.
  void SetInitUi(InitUi* ui) { FInitUi = ui; }
  InitUi& CurrentInitUi() const { return *FInitUi; }
  // A window exists (its log view shows the log lines).
  void SetHasWindow(bool hasWindow) { FHasWindow = hasWindow; }
  // Ends the process; tests replace it.
  void SetExitProcess(std::function<void(int)> exitProcess)
  {
    FExitProcess = std::move(exitProcess);
  }
  // Tells the service manager the state ("STATUS=..."); none outside service mode.
  void SetNotifyStatus(std::function<void(const QByteArray&)> notify)
  {
    FNotifyStatus = std::move(notify);
  }
  void NotifyState(const QByteArray& state) const;
  // The program a restart starts (the running executable).
  void SetRestartProgram(QString program) { FRestartProgram = std::move(program); }

  // The data module, made by the start-up.
  std::unique_ptr<TDM> DM;

Q_SIGNALS:
  void LogLine(const QString& line);
  void LogCleared();
  void RunNowButtonsChanged();
  void JobTableSaved();

private:
  void ShutDownOnMainThread();

  QString FHomeFolder;
  const Clock& FClock;
  InitUi* FInitUi;
  bool FHasWindow = false;
  bool FFromService = false;
  bool FShutDown = false;
  bool FIsLoad = false;
  bool FRestarted = false;
  bool FSaveLastRunFailed = false;
  QString FCustomRecID;
  std::shared_ptr<const TClientSwitches> FClientSwitches;
  std::map<QString, bool> FButtons;
  std::function<void(int)> FExitProcess;
  std::function<void(const QByteArray&)> FNotifyStatus;
  QString FRestartProgram;

  // The pieces, in this order: the scheduler's workers post to the log relay and read the run
  // settings, so those are declared first and outlive it (see the destructor).
  TLogRelay FLog;
  TRunSettingsBuilder FRunSettings;
  TStartup FStartup;
  std::unique_ptr<TScheduler> FScheduler;
};
