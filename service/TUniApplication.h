#pragma once

#include <QStringList>

#include <functional>
#include <stdexcept>

class THbXMLExportService;
class TSignalNotifier;

// Raised by Run when systemd did not start the process: the desktop path follows.
class ENotService : public std::runtime_error
{
public:
  ENotService() : std::runtime_error("Not as service") {}
};

// The process's run modes over the one application object.
class TUniApplication
{
public:
  // stopSignals: the stop requests (SIGTERM, SIGINT, SIGHUP), taken from the process's start on so
  // that a request during the initialisation is served as soon as the loop runs.
  TUniApplication(QStringList arguments, TSignalNotifier& stopSignals);

  // Install mode: installs or removes the service (switches INSTALL, UNINSTALL, SILENT) and
  // returns the exit status. Texts go through ShowMessage.
  int RunInstall();

  // Service mode: runs the service's start, then the main loop until the stop has completed;
  // SIGTERM, SIGINT and SIGHUP are the stop request. Raises ENotService when not started by
  // systemd.
  int Run(THbXMLExportService& service);

  // Desktop mode: the main loop; SIGTERM, SIGINT and SIGHUP run closePath (the close of the main
  // window), which ends the process. When the loop ends otherwise, closePath runs too.
  int ContinueRun(const std::function<void()>& closePath);

  // Shows a text of install mode: a message box with a display, else standard output or, for
  // errors, standard error.
  std::function<void(const QString& text, bool isError)> ShowMessage;

private:
  QStringList FArguments;
  TSignalNotifier& FSignals;
};
