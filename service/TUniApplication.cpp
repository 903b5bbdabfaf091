/*
 * Runs the process as installer, service or desktop program and turns each outcome into an exit
 * status. Install mode reports through ShowMessage and enters no event loop. The other two modes
 * connect the stop signals before entering the main loop, where those signals are delivered.
 */
#include "service/TUniApplication.h"

#include "service/SdNotify.h"
#include "service/TCommandLine.h"
#include "service/THbXMLExportService.h"
#include "service/TServiceInstaller.h"
#include "service/TSignalNotifier.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

TUniApplication::TUniApplication(QStringList arguments, TSignalNotifier& stopSignals)
    : ShowMessage([](const QString& text, bool isError) {
        std::fprintf(isError ? stderr : stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(isError ? stderr : stdout);
      }),
      FArguments(std::move(arguments)),
      FSignals(stopSignals)
{
}

int TUniApplication::RunInstall()
{
  // Without INSTALL the run is a removal; SILENT holds back the success text, while errors are
  // still shown.
  const bool install = FindSwitch(FArguments, u"INSTALL");
  const bool silent = FindSwitch(FArguments, u"SILENT");
  const ServiceInstallOptions options = ServiceInstallOptions::ForThisProgram();
  const Status status = install ? InstallService(options) : UninstallService(options);
  if (!status) {
    const QString text = install ? u"Service \"%1\" failed to install with error: \"%2\""_s
                                 : u"Service \"%1\" failed to uninstall with error: \"%2\""_s;
    // Both values go in through one arg call, so a "%1" or "%2" inside the error text is not
    // replaced in turn.
    ShowMessage(text.arg(THbXMLExportService::DisplayName, status.Message()), true);
    return 1;
  }
  if (!silent)
    ShowMessage(
        install ? u"Service installed successfully"_s : u"Service uninstalled successfully"_s,
        false);
  return 0;
}

int TUniApplication::Run(THbXMLExportService& service)
{
  if (!StartedBySystemd())
    throw ENotService();
  QObject::connect(&FSignals, &TSignalNotifier::StopRequested, &service,
                   [&service](int) { service.ServiceStop(); });
  // The loop ends on Stopped and not on the request itself, so work that ServiceStop leaves
  // running still gets its events.
  QObject::connect(&service, &THbXMLExportService::Stopped, QCoreApplication::instance(),
                   [] { QCoreApplication::exit(0); });
  if (!service.ServiceStart())
    return 1;
  return QCoreApplication::exec();
}

int TUniApplication::ContinueRun(const std::function<void()>& closePath)
{
  QObject::connect(&FSignals, &TSignalNotifier::StopRequested, QCoreApplication::instance(),
                   [&closePath](int) { closePath(); });
  const int code = QCoreApplication::exec();
  // After a stop signal closePath has already run once, so it must bear a second call.
  closePath();
  return code;
}
