#pragma once

#include "common/Status.h"
#include "exporter/Clock.h"
#include "exporter/StyleTimer.h"
#include "exporter/TimerService.h"

#include <QString>

#include <memory>

class TMainForm;

// The form's initialisation and, in service mode, its 30-second connection retry: the data
// module, the settings, both connection checks, the job table, the client switches, the
// parameter table, then the timers. With the database down in service mode the start-up stays
// incomplete (the gate stays closed) until a retry completes it.
//
// REQUIRES: main thread.
class TStartup
{
public:
  TStartup(TMainForm& form, const Clock& clock, TimerService& timers);

  // The whole initialisation. Errors of a later step raise (desktop) or are logged with the
  // retry armed (service, database down); the caller decides what the mode does with a raise.
  void AppInitialize(bool FromService);
  // The retry: both checks, then what the start-up left undone.
  void TimerSQLTimer();

  bool IsComplete() const { return !FIncomplete; }
  bool EnableTry() const { return FEnableTry; }
  bool SQLChk() const { return FSQLChk; }
  const QString& XMLExportFile() const { return FXMLExportFile; }
  StyleTimer& SQLTimer() { return *FTimerSQL; }

private:
  void ReadSettings();
  void LoadJobTable();
  void ApplyClientSwitches();
  Status LoadParamTable();
  void CompleteStartup();
  bool CheckBoth();

  TMainForm& FForm;
  std::unique_ptr<StyleTimer> FTimerSQL;
  bool FEnableTry = false;
  bool FSQLChk = true;
  bool FIncomplete = false;
  bool FSwitchesApplied = false;
  QString FLastCompletionError;
  QString FXMLExportFile;
};
