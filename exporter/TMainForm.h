#pragma once

#include "data/TClientSwitches.h"
#include "data/TDM.h"
#include "data/TDMHost.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Set by AppInitialize once past its platform check; decides whether the service reports itself
// started.
inline std::atomic<bool> AppStarted{false};

// The centre of the process in both modes, without any widget: it runs the initialisation, holds
// the data module and the fields that several parts share, and runs the shutdown routine. The
// window (when there is a display) is a view over it.
//
// REQUIRES: created and used on the main thread (ShutDownExport may be called from the service's
// termination thread: it hands its work to the main thread).
class TMainForm : public TDMHost
{
public:
  explicit TMainForm(QString homeFolder);
  ~TMainForm() override;

  // The initialisation: settings, both connection checks, the write-back of the main pair, the
  // job table and the parameter table. Errors of a later step raise; the caller decides what the
  // mode does with them.
  void AppInitialize(bool FromService);

  // Writes [Start&Stop] Stop, releases the settings object and stops the style timers, on the
  // main thread. In desktop mode it then ends the process at once with exit code 0 (through
  // ExitProcess), waiting for no worker.
  void ShutDownExport();

  void SetCustomRecID(const QString& CustomRecID) override;
  bool isLoad() const override { return FIsLoad; }

  // Ends the process; tests replace it.
  std::function<void(int)> ExitProcess;

  bool EnableTry = false;
  bool FFromService = false;
  bool isFirstXML = false;
  bool SQLChk = true;
  QString XmlImageFilesPath;
  QString XmlImageFilesUrl;
  QString CustomRecID;
  QString XMLExportFile;
  qint32 ThrCount = 0;

  std::unique_ptr<TDM> DM;
  std::shared_ptr<const TClientSwitches> ClientSwitches;

  const QString& HomeFolderPath() const { return FHomeFolder; }

private:
  void ShutDownOnMainThread();

  // Step 12: the job table and the parameter table. Raises when either cannot be read.
  void LoadTables();

  QString FHomeFolder;
  bool FShutDown = false;
  bool FIsLoad = false;
};
