#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>

// The built HbXMLExport program, run as a real process in a home folder of the test's, headless
// and with the event log on standard error.
class ProgramRun
{
public:
  static QString ProgramPath() { return QStringLiteral(HB_BINARY_DIR "/service/HbXMLExport"); }

  explicit ProgramRun(const QString& home)
  {
    FEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "NOTIFY_SOCKET"})
      FEnvironment.remove(QString::fromLatin1(name));
    FEnvironment.insert(QStringLiteral("HBXMLEXPORT_HOME"), home);
    FEnvironment.insert(QStringLiteral("HBXMLEXPORT_EVENTLOG"), QStringLiteral("stderr"));
    FEnvironment.insert(QStringLiteral("HBXMLEXPORT_KEYDIR"), home);
  }
  ~ProgramRun()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

  QProcessEnvironment& Environment() { return FEnvironment; }
  // Runs the program on the X display (":N") with Qt's X11 platform. Without a session bus Qt
  // finds no status-notifier host and uses an XEmbed tray.
  void KeepDisplay(const QString& display)
  {
    FEnvironment.insert(QStringLiteral("DISPLAY"), display);
    FEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    FEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  }
  // Another build of the program (the test build).
  void SetProgram(const QString& program) { FProgram = program; }

  void Start(const QStringList& arguments = {})
  {
    FProcess.setProcessEnvironment(FEnvironment);
    FProcess.start(FProgram, arguments);
    FProcess.waitForStarted(10000);
  }

  // Runs to its end; false when it is still running after the time.
  bool Run(const QStringList& arguments, int timeoutMs = 60000)
  {
    Start(arguments);
    return Finish(timeoutMs);
  }

  // Waits until standard error holds the text (reading as it arrives).
  bool WaitForError(const QString& text, int timeoutMs = 30000)
  {
    QElapsedTimer clock;
    clock.start();
    while (!FError.contains(text)) {
      if (clock.elapsed() > timeoutMs || FProcess.state() == QProcess::NotRunning)
        return FError.contains(text);
      FProcess.waitForReadyRead(100);
      FError += QString::fromUtf8(FProcess.readAllStandardError());
      FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
    }
    return true;
  }

  // Signals the running program. An ended one has no pid (0), and kill(0, ...) would signal the
  // whole process group: the test run itself.
  void Signal(int number)
  {
    const auto pid = static_cast<pid_t>(FProcess.processId());
    if (pid > 0 && FProcess.state() != QProcess::NotRunning)
      ::kill(pid, number);
  }

  bool Finish(int timeoutMs = 30000)
  {
    const bool finished = FProcess.waitForFinished(timeoutMs);
    FError += QString::fromUtf8(FProcess.readAllStandardError());
    FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
    return finished;
  }

  bool IsRunning() const { return FProcess.state() == QProcess::Running; }
  int ExitCode() const { return FProcess.exitCode(); }
  bool Crashed() const { return FProcess.exitStatus() == QProcess::CrashExit; }
  const QString& Output() const { return FOutput; }
  const QString& Error() const { return FError; }

private:
  QProcessEnvironment FEnvironment;
  QString FProgram = ProgramPath();
  QProcess FProcess;
  QString FOutput;
  QString FError;
};
