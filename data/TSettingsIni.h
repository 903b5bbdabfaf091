#pragma once

#include "common/FileAccess.h"
#include "common/Status.h"
#include "data/MachineKey.h"

#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

// The settings file "HbDataProvider.INI": sections in square brackets, one key=value per line,
// sections and keys without regard to case. Every read sees the file as it is on disk (an
// operator may edit it while the program runs); every write reaches the file at once, written to
// a temporary file and renamed over it.
//
// Only a file that does not exist reads as empty. A file that exists but cannot be read or is no
// settings file is reported to the event log once and never overwritten: readers get their
// defaults and every write is refused for the object's life, so an operator's logins and feed
// settings are never replaced by defaults.
//
// Protected values (the "Password" keys) are stored sealed with the machine key; a value without
// the protected prefix is a legacy plain value, read as it is. Every write into a section seals a
// plain password of that section in the same save (creating the machine key when there is none);
// when it cannot be sealed it stays plain and a warning says why, once.
//
// Values are UTF-8. A value that is not (an older file in the Windows code page) is read as
// Windows-1252 with one warning naming its key. A write whose value reads the same as the stored
// one changes nothing, so such a value keeps its bytes until it really changes.
//
// REQUIRES: used on the main thread only.
class TSettingsIni
{
public:
  static constexpr const char* kFileName = "HbDataProvider.INI";

  TSettingsIni(QString fileName, std::shared_ptr<MachineKey> key,
               FileAccess& files = FileAccess::Default());
  ~TSettingsIni();
  TSettingsIni(const TSettingsIni&) = delete;
  TSettingsIni& operator=(const TSettingsIni&) = delete;

  const QString& FileName() const { return FFileName; }

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // A value that is not a decimal number reads as def.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // True when the file holds the section, with or without keys.
  bool SectionExists(const QString& section) const;

  // A value holding a line break or NUL is refused: it would add keys of its own to the file.
  Status WriteString(const QString& section, const QString& key, const QString& value);
  Status WriteInteger(const QString& section, const QString& key, int value);

  // An unprotectable value (another machine's key, a damaged value) reads as empty and logs a
  // warning that names the key, never the value.
  QString ReadProtected(const QString& section, const QString& key) const;
  Status WriteProtected(const QString& section, const QString& key, const QString& value);

  // Several keys of one section in one save: the "Password" keys are stored protected, the
  // others as they are. Refused as a whole (nothing written, memory unchanged) when a value holds
  // a line break or NUL, when a value cannot be protected, or when the file could not be read at
  // start; a failed save leaves memory as the file is.
  struct Key
  {
    QString Name;
    QString Value;
  };
  Status WriteSection(const QString& section, const std::vector<Key>& keys);

  // True once the file was found unreadable or not a settings file.
  bool IsBroken() const { return FBroken; }

private:
  struct Stamp
  {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Data;

  void Refresh() const;
  // Writes the keys' stored forms (already sealed where protected) in one save.
  Status WriteStored(const QString& section, const std::vector<Key>& keys);
  // Seals the section's plain passwords in memory; remember(key) is called before a key changes.
  bool SealPlainPasswords(const QByteArray& section,
                          const std::function<const char*(const QByteArray&)>& remember);
  void MarkBroken(const QString& reason) const;
  Stamp ReadStamp() const;

  QString FFileName;
  std::shared_ptr<MachineKey> FKey;
  FileAccess& FFiles;
  std::unique_ptr<Data> FData;
  mutable Stamp FLoaded;
  mutable bool FEverLoaded = false;
  mutable bool FBroken = false;
  mutable std::set<QString> FWarnedEncoding;  // "[section] key", lower case
  std::set<QString> FWarnedSeal;
};
