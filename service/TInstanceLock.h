#pragma once

#include <QString>

// The instance marker "HbXMLExportSERV": a lock file in the home folder, taken at start outside
// install mode and held until the process ends. A lock another instance holds does not stop the
// process (the desktop restart starts a second instance while the first still runs).
class TInstanceLock
{
public:
  static constexpr const char* kName = "HbXMLExportSERV";

  explicit TInstanceLock(const QString& homeFolder);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // True when this process holds the lock; false when another one does or it cannot be made.
  bool IsOwner() const { return FOwner; }

private:
  int FFd = -1;
  bool FOwner = false;
};
