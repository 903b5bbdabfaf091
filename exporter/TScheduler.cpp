#include "exporter/TScheduler.h"

#include "exporter/TMainForm.h"

using namespace Qt::StringLiterals;

TScheduler::TScheduler(TMainForm& form, const Clock& clock, TimerService& timers,
                       const TWorkerRegistry& registry)
    : FForm(form),
      FClock(clock),
      FTimers(timers),
      FRegistry(registry),
      FPool(clock, {[this] { FForm.Restart(); },
                    [this] { return FForm.IsShutDown() || FForm.IsRestarting(); },
                    [this](int style) { PoolEnded(style); }})
{
  for (const TStyle& style : StyleTable())
    for (const Launcher& launcher : style.Launchers) {
      const int number = style.Style;
      const Launcher* entry = &launcher;
      FStyleTimers[{number, launcher.Variant}] =
          std::make_unique<StyleTimer>(launcher.TimerName, FTimers, FClock,
                                       [this, number, entry](const std::vector<QDateTime>& ticks) {
                                         Launch(number, *entry, &ticks, false);
                                       });
    }
}

TScheduler::~TScheduler()
{
  // The order matters. Timers first: nothing may launch while the workers are waited for. Then
  // every worker is joined (the slots here, the pool with its member): a worker still running
  // posts its log lines through the form and queues its end to this object. The state its end
  // would touch goes after that, and the queued ends go with this object.
  FStyleTimers.clear();
  FSlots.clear();
}

StyleTimer& TScheduler::Timer(int Style, TRunVariant Variant)
{
  return *FStyleTimers.at({Style, Variant});
}

bool TScheduler::IsRunning(int Style, TRunVariant Variant) const
{
  const auto it = FRunning.find({Style, Variant});
  return it != FRunning.end() && it->second;
}

bool TScheduler::IsStyleRunning(int Style) const
{
  return IsRunning(Style, TRunVariant::rvNormal) || IsRunning(Style, TRunVariant::rvEarlyBooking);
}

void TScheduler::StopTimers()
{
  for (auto& [key, timer] : FStyleTimers)
    timer->SetEnabled(false);
}

// ----------------------------------------------------------------------------------------------
// Row rules

void TScheduler::SetParams(const QString& TaskType, int Style)
{
  if (FForm.IsShutDown() || !FForm.IsStartupComplete())
    return;
  if (!TaskType.isEmpty() && Style <= 0)
    return;
  if (TaskType.isEmpty()) {
    for (const TJobRow& row : FForm.DM->MemXMLExport.Rows())
      ApplyRowRules(row, true);
    return;
  }
  if (const std::optional<TJobRow> row = FForm.DM->MemXMLExport.RowOfStyle(Style))
    ApplyRowRules(*row, false);
}

void TScheduler::ApplyRowRulesOfStyle(int Style)
{
  if (FForm.IsShutDown() || !FForm.IsStartupComplete())
    return;
  if (const std::optional<TJobRow> row = FForm.DM->MemXMLExport.RowOfStyle(Style))
    ApplyRowRules(*row, false);
}

void TScheduler::ApplyRowRules(const TJobRow& row, bool walk)
{
  const TStyle* style = FindStyle(row.Style());
  if (!style)
    return;
  const bool active = row.Int(fiActive) == 1;
  // A timer is switched off at once, but never on while its run is in progress: the run's end
  // applies these rules again.
  for (const Launcher& launcher : style->Launchers) {
    StyleTimer& timer = Timer(style->Style, launcher.Variant);
    timer.SetInterval(launcher.Interval == TTimerInterval::tiTimePeriod
                          ? row.Int(fiTimePeriod, 10) * 60000
                          : 60000);
    if (!active)
      timer.SetEnabled(false);
    else if (!IsRunning(style->Style, launcher.Variant))
      timer.SetEnabled(true);
  }
  if (walk)
    for (const TRunNowButton& button : style->Buttons)
      if (button.ShownAtStart)
        FForm.SetRunNowButtonVisible(style->Style, active);
}

// ----------------------------------------------------------------------------------------------
// The gate and the launch

bool TScheduler::WarmUpForXML()
{
  if (!FFirstXML)
    return true;
  if (FWarmUpFailedAt && FClock.MonotonicMs() - *FWarmUpFailedAt < kFailedWarmUpHoldMs)
    return false;
  QByteArray scratch;
  try {
    FForm.DM->TQry.ExecuteXml(scratch);
  } catch (...) {
    FWarmUpFailedAt = FClock.MonotonicMs();
    throw;
  }
  FWarmUpFailedAt.reset();
  if (!scratch.isEmpty())
    FFirstXML = false;
  return true;
}

bool TScheduler::MayStart(int Style, const Launcher& launcher, bool fromButton) const
{
  if (FForm.IsShutDown() || !FForm.IsStartupComplete())
    return false;
  // The previous worker of the class must have finished: a tick that finds it alive changes
  // nothing and never waits.
  const auto slot = FSlots.find(launcher.ClassName);
  if (slot != FSlots.end() && slot->second && !slot->second->Finished())
    return false;
  switch (launcher.Kind) {
    case TLaunchKind::lkNormal:
    case TLaunchKind::lkEarlyBooking:
      return !IsStyleRunning(Style) && FPool.Style() != Style;
    case TLaunchKind::lkPool5:
      return !IsStyleRunning(Style) && FPool.ThrCount() < 1;
    case TLaunchKind::lkPool10:
      return FPool.ThrCount() < 1;
    case TLaunchKind::lkDaily:
    case TLaunchKind::lkStyle11:
      return fromButton ? FStyleTimers.at({Style, launcher.Variant})->Enabled() : true;
  }
  return false;
}

void TScheduler::Launch(int Style, const Launcher& launcher, const std::vector<QDateTime>* dueTicks,
                        bool fromButton)
{
  // A daily minute is noted before the gate and the warm-up: when either stops the launch, the
  // run starts at the first launch they let through that day.
  if (IsDaily(launcher) && dueTicks && !FForm.IsShutDown() && FForm.IsStartupComplete())
    if (const std::optional<TJobRow> row = FForm.DM->MemXMLExport.RowOfStyle(Style))
      if (const std::optional<QTime> time = DailyTime(launcher, *row))
        NoteDailyTicks(launcher, *time, *dueTicks);
  if (!MayStart(Style, launcher, fromButton))
    return;
  // Run-now buttons skip the warm-up.
  if (launcher.WarmUp && !fromButton && !WarmUpForXML())
    return;
  const std::optional<TJobRow> row = FForm.DM->MemXMLExport.RowOfStyle(Style);
  if (!row)
    return;
  if (const TStyle* style = FindStyle(Style))
    FForm.RunSettingsFor().CopyFields(*style, launcher, *row, FForm.DM->HbPrmQry.Row(Style));
  if (!PassesStartTest(Style, launcher, *row, fromButton))
    return;

  if (launcher.Kind == TLaunchKind::lkPool5 || launcher.Kind == TLaunchKind::lkPool10) {
    LaunchPool(Style, launcher, *row);
    return;
  }
  Timer(Style, launcher.Variant).SetEnabled(false);
  FForm.SaveLastRun(Style);
  const TWorkerClass* workerClass = FindWorkerClass(FRegistry, launcher.ClassName);
  if (!workerClass || !workerClass->Factory)
    return;  // not built yet: the timer stays off until the row is posted again
  StartWorker(Style, launcher, *workerClass);
}

bool TScheduler::PassesStartTest(int Style, const Launcher& launcher, const TJobRow& row,
                                 bool fromButton)
{
  const TStyleFields& fields = FForm.RunSettingsFor().Fields(Style);
  if (launcher.Kind == TLaunchKind::lkEarlyBooking) {
    // Style 7's early-booking ticks take the image folder as the settings file holds it now; its
    // button re-reads nothing.
    if (launcher.ReadsImageFolder && !fromButton)
      FForm.FormShow();
    if (fields.XMLPEB != 1 || !row.Values[fiPEBExportTime].isValid())
      return false;
  }
  if (IsDaily(launcher) && !fromButton && !TakeDailyDue(launcher))
    return false;
  return !launcher.NeedsFolder || !fields.XMLFilePath.isEmpty();
}

void TScheduler::StartWorker(int Style, const Launcher& launcher, const TWorkerClass& workerClass)
{
  const TRunVariant variant = launcher.Variant;
  std::unique_ptr<TWorker> worker = workerClass.Factory(
      FForm.MakeRunSettings(launcher.ClassName, Style, variant == TRunVariant::rvEarlyBooking));
  FRunning[{Style, variant}] = true;
  // The previous worker of the class has finished (MayStart); replacing it joins its thread.
  FSlots[launcher.ClassName] = std::make_unique<TWorkerThread>(
      launcher.ClassName, std::move(worker), [this, Style, variant] { RunEnded(Style, variant); },
      this);
  // A button may depend on the run (the G7 button is off while its run is in progress).
  Q_EMIT FForm.RunNowButtonsChanged();
}

void TScheduler::RunEnded(int Style, TRunVariant Variant)
{
  FRunning[{Style, Variant}] = false;
  Q_EMIT FForm.RunNowButtonsChanged();
  ApplyRowRulesOfStyle(Style);
  LaunchDueDaily();
}

void TScheduler::LaunchPool(int Style, const Launcher& launcher, const TJobRow& row)
{
  // Pool contract: the size from the row (0, empty or negative counts as 1), the timer off and
  // the run time recorded, then the planner deals out the work.
  FPool.SetThreadCount(row.Int(fiThreadCount, 1) < 1 ? 1 : row.Int(fiThreadCount, 1));
  Timer(Style, launcher.Variant).SetEnabled(false);
  FForm.SaveLastRun(Style);
  const TWorkerClass* workerClass = FindWorkerClass(FRegistry, launcher.ClassName);
  if (!workerClass || !workerClass->Factory || !workerClass->Planner)
    return;
  const RunSettings base = FForm.MakeRunSettings(launcher.ClassName, Style, false);
  std::vector<std::any> lists;
  try {
    lists = workerClass->Planner(FForm, base);
  } catch (...) {
    // A failing planner leaves the style as its row says, then reports through the guard.
    ApplyRowRulesOfStyle(Style);
    throw;
  }
  if (lists.empty()) {
    ApplyRowRulesOfStyle(Style);
    return;
  }
  FRunning[{Style, launcher.Variant}] = true;
  // A style-5 pool of one list is worker 0; otherwise the workers count from 1.
  const int first = launcher.Kind == TLaunchKind::lkPool5 && lists.size() == 1 ? 0 : 1;
  FPool.Start(Style, *workerClass, base, std::move(lists), first);
}

void TScheduler::PoolEnded(int Style)
{
  FRunning[{Style, TRunVariant::rvNormal}] = false;
  // Either pool's end may open the other's gate.
  for (const TStyle& style : StyleTable())
    for (const Launcher& launcher : style.Launchers)
      if (launcher.Kind == TLaunchKind::lkPool5 || launcher.Kind == TLaunchKind::lkPool10)
        ApplyRowRulesOfStyle(style.Style);
  LaunchDueDaily();
}

void TScheduler::RunNow(const QString& Caption)
{
  for (const TStyle& style : StyleTable())
    for (const TRunNowButton& button : style.Buttons) {
      if (button.Caption != Caption)
        continue;
      if (button.StartsPoolWorker != 0) {
        FPool.DecThreadCount(button.StartsPoolWorker, true);
        return;
      }
      const Launcher* launcher = FindLauncher(style.Style, button.Variant);
      if (!launcher)
        return;
      for (int other = 1; other <= button.WaitsForStylesUpTo; ++other)
        if (IsStyleRunning(other) || FPool.Style() == other)
          return;
      if (button.ClearsLog)
        FForm.ClearLog();
      Launch(style.Style, *launcher, nullptr, true);
      return;
    }
}

// ----------------------------------------------------------------------------------------------
// Daily runs

bool TScheduler::IsDaily(const Launcher& launcher)
{
  return launcher.Kind == TLaunchKind::lkEarlyBooking || launcher.Kind == TLaunchKind::lkDaily;
}

std::optional<QTime> TScheduler::DailyTime(const Launcher& launcher, const TJobRow& row)
{
  if (row.Values[fiPEBExportTime].isValid())
    return row.PEBExportTime();
  // An early-booking run without a time never runs; for the other daily runs an empty time
  // counts as midnight.
  if (launcher.Kind == TLaunchKind::lkEarlyBooking)
    return std::nullopt;
  return QTime(0, 0);
}

void TScheduler::NoteDailyTicks(const Launcher& launcher, const QTime& time,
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

bool TScheduler::TakeDailyDue(const Launcher& launcher)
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

void TScheduler::LaunchDueDaily()
{
  for (const TStyle& style : StyleTable())
    for (const Launcher& launcher : style.Launchers)
      if (FDailyDue.contains(&launcher) && MayStart(style.Style, launcher, false))
        Launch(style.Style, launcher, nullptr, false);
}
