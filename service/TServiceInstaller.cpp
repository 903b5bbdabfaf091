/*
 * Builds the systemd unit text from the options, and installs or removes it by combining file
 * operations with systemctl runs. ServiceUnitText validates before it composes, so InstallService
 * writes nothing for unusable options. Both operations derive the same path from UnitFolder and
 * the unit name, so removal needs the same folder as installation. Errors come back as a Status
 * whose message is ready to show.
 */
#include "service/TServiceInstaller.h"

#include "common/FileAccess.h"
#include "common/HomeFolder.h"
#include "common/SystemError.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A value inside double quotes as systemd reads it: backslash and quote escaped, specifiers
// ("%") and variables ("$", in ExecStart) doubled so that they stand for themselves.
QString Quoted(QString value, bool execLine)
{
  // Backslashes go first: otherwise the one added before a quote would itself be doubled, and the
  // bare quote would end the value early.
  value.replace(u'\\', u"\\\\"_s);
  value.replace(u'"', u"\\\""_s);
  value.replace(u'%', u"%%"_s);
  // A path /opt/a$b becomes /opt/a$$b in ExecStart, but keeps its single $ in Environment, where
  // systemd expands no variables.
  if (execLine)
    value.replace(u'$', u"$$"_s);
  return u'"' + value + u'"';
}

Status RunSystemctl(const ServiceInstallOptions& options, const QStringList& arguments)
{
  const QString program = QStandardPaths::findExecutable(options.Systemctl);
  if (program.isEmpty())
    return Status::Error(u"systemctl not found; systemd is not available on this machine"_s);
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // Merging the channels puts systemctl's error output into what readAll returns below.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  if (!process.waitForStarted(options.SystemctlTimeoutMs))
    return Status::Error(u"systemctl cannot be started: "_s + process.errorString());
  // The timeout applies separately to starting and finishing, so a call can take nearly twice that
  // long. After a kill, the short wait lets the process be reaped before the QProcess is
  // destroyed.
  if (!process.waitForFinished(options.SystemctlTimeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
    return Status::Error(u"systemctl %1 did not finish"_s.arg(arguments.join(u' ')));
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    // Keeps the message on one line when systemctl prints several.
    output.replace(u'\n', u' ');
    if (output.isEmpty())
      output =
          u"systemctl %1 failed with status %2"_s.arg(arguments.join(u' ')).arg(process.exitCode());
    return Status::Error(output);
  }
  return Status::Ok();
}

QString UnitPath(const ServiceInstallOptions& options)
{
  return JoinPath(options.UnitFolder, QString::fromLatin1(ServiceInstallOptions::kUnitName));
}

}  // namespace

ServiceInstallOptions ServiceInstallOptions::ForThisProgram()
{
  static constexpr const char* kAccount = "hbxmlexport";
  ServiceInstallOptions options;
  options.ExecutablePath = ::ExecutablePath();
  options.HomeFolder = ::HomeFolder();
  // The group is looked up only once the user exists; a group alone leaves both fields empty.
  if (::getpwnam(kAccount)) {
    options.ServiceUser = QString::fromLatin1(kAccount);
    if (::getgrnam(kAccount))
      options.ServiceGroup = QString::fromLatin1(kAccount);
  }
  const QString folder = qEnvironmentVariable("HBXMLEXPORT_UNITDIR");
  if (!folder.isEmpty())
    options.UnitFolder = folder;
  return options;
}

Status ServiceUnitText(const ServiceInstallOptions& options, QString& text)
{
  // A line break would end the directive and let the rest of the path be read as another one.
  for (const QString& value : {options.ExecutablePath, options.HomeFolder})
    if (value.contains(u'\n') || value.contains(u'\r'))
      return Status::Error(u"the path \"%1\" holds a line break"_s.arg(value));
  // User= and Group= take a plain name (systemd does not unquote them).
  static const QRegularExpression accountName(u"^[A-Za-z_][A-Za-z0-9_.-]{0,31}$"_s);
  // Empty names pass and simply omit their line; others have at most 32 characters, one leading
  // plus 31 more.
  for (const QString& value : {options.ServiceUser, options.ServiceGroup})
    if (!value.isEmpty() && !accountName.match(value).hasMatch())
      return Status::Error(u"\"%1\" is no user or group name"_s.arg(value));
  QString account;
  if (!options.ServiceUser.isEmpty())
    account += u"User="_s + options.ServiceUser + u'\n';
  // A group given without a user passes the check but is left out of the unit.
  if (!options.ServiceUser.isEmpty() && !options.ServiceGroup.isEmpty())
    account += u"Group="_s + options.ServiceGroup + u'\n';
  // Assigned only after every check, so a failed call leaves the caller's text untouched.
  text =
      u"[Unit]\n"
      "Description=Harbora XML Export\n"
      "Wants=network-online.target\n"
      "After=network-online.target postgresql.service\n"
      "\n"
      "[Service]\n"
      "Type=notify\n"
      "NotifyAccess=main\n"
      "ExecStart="_s +
      Quoted(options.ExecutablePath, true) +
      u"\n"
      "Environment="_s +
      Quoted(u"HBXMLEXPORT_HOME="_s + options.HomeFolder, false) + u"\n"_s + account +
      u"Restart=on-failure\n"
      "RestartSec=5\n"
      "TimeoutStopSec=60\n"
      // Hardening that leaves the file system writable where the account may write: the home
      // folder, the key folder and the export folders can lie anywhere.
      "NoNewPrivileges=yes\n"
      "PrivateTmp=yes\n"
      "ProtectKernelTunables=yes\n"
      "ProtectKernelModules=yes\n"
      "ProtectControlGroups=yes\n"
      "RestrictSUIDSGID=yes\n"
      "LockPersonality=yes\n"
      "RestrictRealtime=yes\n"
      "SystemCallArchitectures=native\n"
      "LimitCORE=0\n"
      "\n"
      "[Install]\n"
      "WantedBy=multi-user.target\n"_s;
  return Status::Ok();
}

Status InstallService(const ServiceInstallOptions& options)
{
  QString text;
  Status status = ServiceUnitText(options, text);
  if (!status)
    return status;
  const QString path = UnitPath(options);
  FileMode mode;
  mode.Mode = 0644;
  status = AtomicWriteFile(path, text.toUtf8(), mode);
  if (!status)
    return Status::Error(u"cannot write \"%1\": %2"_s.arg(path, status.Message()));
  // The reload makes systemd read the new file before enabling it, and a failed reload skips
  // enable. Enabling takes effect at boot; it does not start the service now.
  status = RunSystemctl(options, {u"daemon-reload"_s});
  if (status)
    status = RunSystemctl(options, {u"enable"_s, QString::fromLatin1(options.kUnitName)});
  if (!status) {
    QFile::remove(path);
    // Best effort: the failure reported is the one that stopped the installation.
    static_cast<void>(RunSystemctl(options, {u"daemon-reload"_s}));
  }
  return status;
}

Status UninstallService(const ServiceInstallOptions& options)
{
  const QString path = UnitPath(options);
  if (!QFile::exists(path))
    return Status::Error(u"the unit \"%1\" is not installed"_s.arg(path));
  // Disabling comes before removal because systemctl reads the unit's [Install] section to find
  // its links. If it fails the file stays, so the removal can be repeated. A running service is
  // not stopped by this.
  Status status = RunSystemctl(options, {u"disable"_s, QString::fromLatin1(options.kUnitName)});
  if (!status)
    return status;
  if (::unlink(QFile::encodeName(path).constData()) != 0)
    return Status::Error(u"cannot remove \"%1\": %2"_s.arg(path, SystemReason()));
  // If this reload fails the error is returned although the file is already gone; another call
  // would then report the unit as not installed.
  return RunSystemctl(options, {u"daemon-reload"_s});
}
