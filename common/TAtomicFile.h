#pragma once

#include "common/FileAccess.h"
#include "common/Status.h"

#include <QByteArray>
#include <QString>

#include <optional>

// How a TAtomicFile creates and publishes its file.
struct TAtomicFileOptions
{
  // Exact mode, set on the temporary file before it is written; empty: 0666 less the umask,
  // what any new file gets (a web server publishing an export folder must read its files).
  std::optional<mode_t> Mode;
  // With Mode: the group the file gets; when the process may not give it, the file is kept
  // private (0600) instead.
  gid_t Group = static_cast<gid_t>(-1);
  // Publishing never replaces a file of the target's name: Commit fails with TargetExists().
  bool NoReplace = false;
  // False: Commit neither fsyncs the file nor the folder, for files that a crash makes worthless
  // anyway (a run's scratch documents, which the next start removes).
  bool Sync = true;
};

// The program's one way to publish a file: a reader, or the next start after a crash, sees either
// no file (or the older one) or the whole new one, never a part.
//
// Create makes a new temporary file ".<name>.<random>.tmp" in the target's folder (O_EXCL, never
// through a link); Write appends to it; Commit fsyncs it, renames it to the target's name and
// fsyncs the folder. Every step goes through the FileAccess given, so tests can make any one of
// them fail. Whatever fails, and a destruction without Commit, removes the temporary file; an
// older file of the target's name stays as it was.
//
// Messages are the system's reason alone ("No space left on device"); callers say which file.
//
// Thread: one object is used by one thread at a time; objects share nothing.
class TAtomicFile
{
public:
  using Options = TAtomicFileOptions;

  // path: the file to publish; its folder is opened by Create.
  explicit TAtomicFile(const QString& path, Options options = {},
                       FileAccess& files = FileAccess::Default());
  // A file named name inside the open folder folder, which the caller keeps open while this
  // object lives (the unzip path walks its folders without following links). folderPath is the
  // folder's name for TempPath.
  TAtomicFile(int folder, const QString& folderPath, const QByteArray& name, Options options = {},
              FileAccess& files = FileAccess::Default());
  ~TAtomicFile();

  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  Status Create();
  // REQUIRES: Create succeeded, Release not called. A failure removes the temporary file.
  Status Write(const char* data, size_t size);
  Status Write(const QByteArray& bytes) { return Write(bytes.constData(), size_t(bytes.size())); }

  // Closes the temporary file so that another writer (libzip) may replace the file at TempPath()
  // with its own bytes; Commit then makes that file durable and publishes it.
  Status Release();

  // Publishes the temporary file under the target's name. After a failure nothing is left.
  Status Commit();
  // After a failed Commit with NoReplace: the target's name was taken.
  bool TargetExists() const { return FTargetExists; }

  // Create, Write of all bytes, Commit.
  Status Publish(const QByteArray& bytes);

  // Removes the temporary file now (also what the destructor does without Commit).
  void Discard();

  const QString& TempPath() const { return FTempPath; }

  // Removes, from the folder of path, the temporary files that a killed save of path left
  // (names ".<name>.<random>.tmp" exactly, as Create builds them); other files, and the
  // temporary files of writers still at work (they hold a lock on them), stay.
  static void RemoveStale(const QString& path);

private:
  Status Fail(int error);
  Status ApplyMode(int fd);

  FileAccess& FFiles;
  const Options FOptions;
  QString FFolderPath;
  QByteArray FName;
  QByteArray FTempName;
  QString FTempPath;
  int FFolder = -1;
  bool FOwnsFolder = false;
  int FFd = -1;
  bool FCreated = false;  // the temporary file exists and is ours to remove
  bool FTargetExists = false;
};
