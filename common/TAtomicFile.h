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

  // Closes the temporary file for writing so that another writer (libzip) may make the file at
  // OutputPath() with its own bytes; Commit then makes that file durable and publishes it instead
  // of the temporary file. The temporary file stays, empty and locked, until Commit or Discard:
  // its lock tells RemoveStaleMatching that the other writer's files beside it are still at work.
  Status Release();
  // REQUIRES: Create succeeded. "<TempPath()>.out", where another writer puts the file's bytes.
  QString OutputPath() const { return FTempPath + QStringLiteral(".out"); }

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
  // Removes, from folder, the temporary files of every target whose name matches the wildcard
  // pattern targetNames ("*_S1_*"), with the files another writer made beside them
  // ("<temporary>.out" and libzip's own "<temporary>.out.XXXXXX"), once their writer has gone:
  // a temporary file whose writer still holds its lock stays, and so do the files beside it.
  static void RemoveStaleMatching(const QString& folder, const QString& targetNames);

  // Opens a new file of exactly the name path for reading and writing, with mode, never through a
  // link and never an existing file: a scratch file that is never published (its caller removes
  // it). -1 and errno as open(2).
  static int CreateScratch(const QString& path, mode_t mode,
                           FileAccess& files = FileAccess::Default());

private:
  Status Fail(int error);
  Status ApplyMode(int fd);
  bool Lock();
  void Unlock();

  FileAccess& FFiles;
  const Options FOptions;
  QString FFolderPath;
  QByteArray FName;
  QByteArray FTempName;
  QString FTempPath;
  int FFolder = -1;
  bool FOwnsFolder = false;
  int FFd = -1;
  // A second descriptor of the temporary file that holds its lock from Create until the file is
  // published or removed, whatever happens to FFd in between.
  int FLock = -1;
  bool FCreated = false;   // the temporary file exists and is ours to remove
  bool FReleased = false;  // another writer makes the file at OutputPath()
  bool FTargetExists = false;
};
