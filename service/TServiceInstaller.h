#pragma once

#include "common/Status.h"

#include <QString>

// Installing and removing the service as a systemd unit.
struct ServiceInstallOptions
{
  static constexpr const char* kUnitName = "HbXMLExport.service";

  QString UnitFolder = QStringLiteral("/etc/systemd/system");
  QString ExecutablePath;  // absolute path of the program the unit starts
  QString HomeFolder;      // HBXMLEXPORT_HOME of the service
  // The account the unit runs as; empty: no User= (Group=) line, the service runs as root.
  QString ServiceUser;
  QString ServiceGroup;
  QString Systemctl = QStringLiteral("systemctl");  // found on PATH
  int SystemctlTimeoutMs = 60000;

  // The defaults of the running program: its own path and home folder; the account
  // "hbxmlexport" when that user exists (and its group when that group exists);
  // HBXMLEXPORT_UNITDIR names another unit folder.
  static ServiceInstallOptions ForThisProgram();
};

// The unit file's text; fails on a path or name that no unit file can hold (a line break).
// The unit runs hardened (no new privileges, a private /tmp, kernel tunables, modules and
// control groups read-only, no set-user-id files, no personality change, no realtime
// scheduling, native system calls only, no core dumps) and restricts no folder of the file
// system beyond that: the home folder, the key folder and the export folders (anywhere the
// operator names) stay writable for the account.
Status ServiceUnitText(const ServiceInstallOptions& options, QString& text);

// Writes the unit (atomically, mode 0644), reloads systemd and enables the unit. Any failure
// leaves no unit file behind; the reason is systemctl's own words where it gave some.
Status InstallService(const ServiceInstallOptions& options);

// Disables the unit, removes its file and reloads systemd.
Status UninstallService(const ServiceInstallOptions& options);
