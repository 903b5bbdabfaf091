#pragma once

#include "data/TClientSwitches.h"
#include "data/TDM.h"
#include "data/TDMHost.h"
#include "exporter/Clock.h"
#include "exporter/RunSettings.h"
#include "exporter/StyleTimer.h"
#include "exporter/TimerService.h"
#include "exporter/TWorkerThread.h"
#include "exporter/WorkerRegistry.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class InitUi;

// Set by AppInitialize once past its platform check; decides whether the service reports itself
// started.
inline std::atomic<bool> AppStarted{false};

// The two runs of a style: the normal run and the early-booking run (style 11: its daily run).
enum class TRunVariant { rvNormal, rvEarlyBooking };

// The per-style fields the launcher copies before a run.
struct TStyleFields
{
  QString XMLFilePath;
  QString XMLURL;
  qint16 XMLZip = 0;
  QString XMLMarket;
  qint16 XMLPEB = 0;
  qint16 XMLB2B = 0;
  qint16 XMLB2C = 0;
  QString XMLErrMail;
};

// The centre of the process in both modes, without any widget: the initialisation and its
// connection retry, the timers of every style and variant, the launchers and run-now buttons,
// the running state, the pools, the restart, the shutdown and the data module's hooks. The window
// (when there is a display) is a view over it.
//
// Scheduling is an explicit gate: a launcher may start only when the program is not shut down,
// the previous worker of its class has finished, and its own condition holds. Timers are only
// clocks; a run's end hands the style back to its row rules.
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
  void AppInitialize(bool FromService);

  // Writes [Start&Stop] Stop, releases the settings object, stops every timer and closes the
  // gate, on the main thread. In desktop mode it then ends the process at once with exit code 0
  // (through ExitProcess), waiting for no worker.
  void ShutDownExport();

  // Arms timers from the job table: an empty task type walks every row; otherwise only Style.
  void SetParams(const QString& TaskType, int Style) override;
  // LastRun := now for the style's row, then the job table is saved.
  void SaveLastRun(int Style);
  // The Save button: posts a pending edit through the data module, then saves.
  Status XMLSaveButClick(int EditedStyle = 0,
                         std::vector<std::pair<TJobFieldIndex, QVariant>> Edits = {});
  // The warm-up query while isFirstXML is true; raises when it fails. False (without asking the
  // server) while a failure of the last kFailedWarmUpHoldMs holds: the launch is skipped.
  bool WarmUpForXML();
  static constexpr qint64 kFailedWarmUpHoldMs = 30000;

  // A pool worker started (started true) or ended.
  void DecThreadCount(int WorkerNumber, bool Started);

  // Restarts the program once per process (the reason is already logged).
  void Restart();

  // The 30-second connection retry of the service mode.
  void TimerSQLTimer();

  // Each time the window is shown: the image folder and URL again from the settings file.
  void FormShow();

  // Run-now buttons, by caption ("PEB TourIndex", "G7", ...).
  void RunNow(const QString& Caption);
  bool IsRunNowVisible(const QString& Caption) const;

  // TDMHost.
  void SetCustomRecID(const QString& CustomRecID) override;
  bool isLoad() const override { return FIsLoad; }
  void SetRunNowButtonVisible(int Style, bool Visible) override;
  QDateTime Now() const override { return FClock.Now(); }

  // A progress line for the log view (any thread). Headless it goes to the event log. ClearLog
  // from a worker thread goes through the same batched queue as the lines.
  void AddLogLine(const QString& line);
  void ClearLog();

  StyleTimer& Timer(int Style, TRunVariant Variant);
  StyleTimer& SQLTimer() { return *FTimerSQL; }
  bool IsRunning(int Style, TRunVariant Variant) const;
  bool IsStyleRunning(int Style) const;
  bool IsShutDown() const { return FShutDown; }
  bool IsStartupComplete() const { return !FStartupIncomplete; }

  // The copy a worker of the class gets, built from the style's fields and the main thread's
  // state at this moment.
  RunSettings MakeRunSettings(const QString& ClassName, int Style, bool EarlyBooking) const;

  const Clock& SchedulerClock() const { return FClock; }
  const QString& HomeFolderPath() const { return FHomeFolder; }

  // What needs a person during the initialisation; headless by default.
  void SetInitUi(InitUi* ui) { FInitUi = ui; }
  // A window exists (its log view shows the log lines).
  void SetHasWindow(bool hasWindow) { FHasWindow = hasWindow; }
  // Ends the process; tests replace it.
  std::function<void(int)> ExitProcess;
  // Tells the service manager the state ("STATUS=..."); empty outside service mode.
  std::function<void(const QByteArray&)> NotifyStatus;
  // The program a restart starts (the running executable).
  QString RestartProgram;

  bool EnableTry = false;
  bool FFromService = false;
  bool isFirstXML = false;
  bool SQLChk = true;
  QString XmlImageFilesPath;
  QString XmlImageFilesUrl;
  QString CustomRecID;
  QString XMLExportFile;
  qint32 ThrCount = 0;
  qint32 ThreadCount = 0;
  qint16 XMLHbS = 0;
  std::array<TStyleFields, 12> StyleFields;  // index = style 1..11

  std::unique_ptr<TDM> DM;
  std::shared_ptr<const TClientSwitches> ClientSwitches;

Q_SIGNALS:
  void LogLine(const QString& line);
  void LogCleared();
  void RunNowButtonsChanged();
  void JobTableSaved();

private:
  struct TLauncher;
  // Every launcher of the program, in one table.
  static const std::vector<TLauncher>& Launchers();

  void CreateTimers();
  void ReadSettings();
  void LoadJobTable();
  void ApplyClientSwitches();
  Status LoadParamTable();
  void CompleteStartup();
  void ApplyRowRules(const TJobRow& row, bool walk);
  void ApplyRowRulesOfStyle(int Style);
  bool MayStart(const TLauncher& launcher, bool fromButton) const;
  void Launch(const TLauncher& launcher, const std::vector<QDateTime>* dueTicks, bool fromButton);
  void LaunchPool(const TLauncher& launcher, const TJobRow& row);
  // The daily runs (early booking, styles 8, 9 and 11's daily run): a tick in the row's minute
  // makes the date due, once per date; a due date is taken by the first launch the gate lets
  // through that day.
  static bool IsDaily(const TLauncher& launcher);
  static std::optional<QTime> DailyTime(const TLauncher& launcher, const TJobRow& row);
  void NoteDailyTicks(const TLauncher& launcher, const QTime& time,
                      const std::vector<QDateTime>& ticks);
  bool TakeDailyDue(const TLauncher& launcher);
  // Launches the due daily runs that the gate now lets through (after a run's end).
  void LaunchDueDaily();
  void CopyFields(int Style, const TJobRow& row, bool copyErrMail);
  void StartWorker(const TLauncher& launcher, const TWorkerClass& workerClass, RunSettings settings);
  void RunEnded(int Style, TRunVariant Variant);
  void PoolWorkerEnded(int WorkerNumber, TWorkerThread* thread);
  void ShutDownOnMainThread();
  // From a worker thread: queues the entry (a line, or a clear) and returns true.
  bool PostFromWorker(std::optional<QString> entry);
  void FlushLogLines();
  const TLauncher* FindLauncher(int Style, TRunVariant Variant) const;

  QString FHomeFolder;
  const Clock& FClock;
  TimerService& FTimers;
  const TWorkerRegistry& FRegistry;
  InitUi* FInitUi;
  bool FHasWindow = false;

  std::map<std::pair<int, TRunVariant>, std::unique_ptr<StyleTimer>> FStyleTimers;
  std::unique_ptr<StyleTimer> FTimerSQL;
  std::map<std::pair<int, TRunVariant>, bool> FRunning;
  std::map<QString, std::unique_ptr<TWorkerThread>> FSlots;
  std::vector<std::unique_ptr<TWorkerThread>> FPool;
  int FPoolStyle = 0;
  std::map<const TLauncher*, QDate> FDailyDue;
  std::map<const TLauncher*, QDate> FDailyStarted;
  std::map<QString, bool> FButtons;

  bool FShutDown = false;
  bool FIsLoad = false;
  bool FStartupIncomplete = false;
  bool FSwitchesApplied = false;
  bool FRestarted = false;
  bool FSaveLastRunFailed = false;
  QString FLastCompletionError;
  std::optional<qint64> FWarmUpFailedAt;  // monotonic ms of the last failed warm-up
  // Lines (and clears: an empty optional) of workers waiting for the main thread.
  std::mutex FPendingLinesLock;
  std::vector<std::optional<QString>> FPendingLines;
};
