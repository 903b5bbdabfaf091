/*
 * Runs the program from start to exit on one stack frame, so the lambdas may hold references to
 * its locals and parameters. It prepares process-wide state, then builds the application object,
 * the form and, with a display, the window. Install mode ends the process before the instance lock
 * is taken. Otherwise the service path is tried first, and ENotService from Run is the signal to
 * go on as a desktop program. Both paths share the same form and the same shutdown routine.
 */
#include "service/HostMain.h"

#include "applib/AppLib.h"
#include "applib/AppMessage.h"
#include "applib/GuardedCoreApplication.h"
#include "applib/ProcessExit.h"
#include "applib/ui/GuardedApplication.h"
#include "applib/ui/PlainMessageBox.h"
#include "applib/ui/TAppMessageDlg.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "data/SqlTemplates.h"
#include "exporter/TMainForm.h"
#include "exporter/ui/TMainFormWindow.h"
#include "service/HostEnvironment.h"
#include "service/SdNotify.h"
#include "service/TCommandLine.h"
#include "service/THbXMLExportService.h"
#include "service/TInstanceLock.h"
#include "service/TSignalNotifier.h"
#include "service/TUniApplication.h"

#include <QTimer>

#include <curl/curl.h>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

void RunHost(int argc, char** argv, const TWorkerRegistry& registry,
             const std::function<void(TMainForm&)>& afterStart)
{
  // Writing to a connection the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // The mail library's global set-up is not thread-safe: once, before any thread exists.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  UseEmbeddedSessionScripts();
  QStringList arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(QString::fromLocal8Bit(argv[i]));

  const bool installMode = IsInstallMode(arguments);
  // Decided before any application object exists, since a QApplication aborts when it cannot reach
  // a display.
  const bool display = HasDisplay();
  std::unique_ptr<QCoreApplication> app;
  if (display) {
    auto guiApp = std::make_unique<GuardedApplication>(argc, argv);
    // Closing the window never ends the program by itself (service mode only hides it).
    guiApp->setQuitOnLastWindowClosed(false);
    app = std::move(guiApp);
  } else {
    app = std::make_unique<GuardedCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(THbXMLExportService::DisplayName);
  // With a display, message boxes are shown; headless they go to the event log.
  if (display)
    SetAppMessagePresenter(&TAppMessageDlg::Execute);

  TSignalNotifier stopSignals;
  TUniApplication uniApplication(arguments, stopSignals);
  if (display)
    uniApplication.ShowMessage = [](const QString& text, bool isError) {
      ShowPlainMessageBox(THbXMLExportService::DisplayName, text, isError);
    };
  if (installMode)
    EndProcess(uniApplication.RunInstall());

  const QString home = HomeFolder();
  const TInstanceLock instanceLock(home);

  // The main window exists hidden in both modes when there is a display.
  TMainForm form(home, SystemClock::Instance(), QtTimerService::Instance(), registry);
  form.SetHasWindow(display);
  if (StartedBySystemd())
    form.SetNotifyStatus([](const QByteArray& state) { SdNotify(state); });
  std::unique_ptr<TMainFormWindow> window;
  if (display)
    window = std::make_unique<TMainFormWindow>(form);

  THbXMLExportService service(
      [&form, &afterStart] {
        // Reset first because this flag, not the absence of an exception, is the result: an
        // initialisation that throws before setting it is logged and reported as not started.
        AppStarted = false;
        form.SetFromService(true);
        try {
          form.AppInitialize(true);
        } catch (const std::exception& error) {
          LogServiceError(QString::fromUtf8(error.what()));
        }
        // The zero timer defers the call until the main loop runs, after this handler has returned
        // its result.
        if (afterStart)
          QTimer::singleShot(0, [&form, &afterStart] { afterStart(form); });
        return AppStarted.load();
      },
      [&form] { form.ShutDownExport(); });
  service.DatabaseUp = [&form] { return form.IsStartupComplete() && !form.SQLChk(); };
  if (window)
    window->SetServiceRunning([&service] { return service.IsRunning(); });

  try {
    // When the service path applies, its exit code ends the process here and nothing below runs.
    EndProcess(uniApplication.Run(service));
  } catch (const ENotService&) {
    // Not started by systemd: desktop mode.
  }

  // Attached after the service attempt, so the connection dialog belongs to the desktop path and
  // cannot block a service start.
  if (window)
    form.SetInitUi(&window->WindowInitUi());
  try {
    form.AppInitialize(false);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    if (display)
      ShowPlainMessageBox(THbXMLExportService::DisplayName, text, true);
    else
      EventLog::Instance().Write(EventType::etError, ExecutableFileName(), text);
    // A failed desktop initialisation exits with code 1 without entering the main loop.
    EndProcess(1);
  }
  if (window)
    window->ShowAtStart();
  if (afterStart)
    QTimer::singleShot(0, [&form, &afterStart] { afterStart(form); });
  uniApplication.ContinueRun([&form] { form.ShutDownExport(); });
  EndProcess(0);
}
