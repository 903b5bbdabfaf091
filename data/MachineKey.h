#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The key that protects passwords in the settings file, scoped to the machine: one key file that
// the desktop program, the settings dialog and the service (possibly different accounts) all
// read. The file is looked for in the folders in order; it is created on first need in the first
// folder that can hold it, readable by its owner and the operators' group only.
class MachineKey
{
public:
  static constexpr const char* kFileName = "HbXMLExport.key";

  explicit MachineKey(QStringList folders);

  // The folders of the installed program: the folder named by HBXMLEXPORT_KEYDIR when set, else
  // /etc/hbxmlexport (when it exists or can be made) and then the home folder.
  static QStringList DefaultFolders(const QString& homeFolder);

  // Loads the key; with create, makes one when no folder holds it. A key file that other users
  // can read is reported once as a warning, and tightened to 0600 (0640 when it belongs to the
  // operators' group) when this process owns it.
  Status Load(bool create, QByteArray& key);

  // "enc1:" + base64(nonce + sealed value), or a failure (no key, unreadable key file).
  Status Protect(const QString& plain, QString& stored);
  // A stored value that does not start with the prefix is a legacy plain value.
  static bool IsProtected(const QString& stored);
  Status Unprotect(const QString& stored, QString& plain);

private:
  Status Create(QByteArray& key);
  void CheckRights(const QString& path);

  QStringList FFolders;
  QByteArray FKey;
  bool FWarnedRights = false;
};
