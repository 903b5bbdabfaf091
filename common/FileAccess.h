#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The file operations that reads and saves perform, behind one interface so that tests can count
// them and make any one of them fail. Each call has the POSIX contract: -1 and errno on failure.
// The "At" calls name a file relative to an open folder, as openat(2) and renameat2(2) do.
class FileAccess
{
public:
  virtual ~FileAccess() = default;

  virtual int Open(const QByteArray& path, int flags, mode_t mode);
  virtual int OpenAt(int folder, const QByteArray& name, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* data, size_t size);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  // Renames within one folder. noReplace: fails with EEXIST instead of replacing an existing
  // target (renameat2 RENAME_NOREPLACE, or link + unlink where the file system lacks it).
  virtual int RenameAt(int folder, const QByteArray& from, const QByteArray& to, bool noReplace);
  virtual int UnlinkAt(int folder, const QByteArray& name);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Fchmod(int fd, mode_t mode);

  // The process's real file system.
  static FileAccess& Default();
};

// Mode and group of a file that holds logins or schedules.
struct FileMode
{
  mode_t Mode = 0600;
  gid_t Group = static_cast<gid_t>(-1);  // -1: leave the group as created
};

// 0600, or 0640 owned by the operators' group "hbxmlexport" when that group exists, so that the
// service account and the operators can both read what the other wrote.
FileMode SecretFileMode();

// Name of the operators' group.
inline constexpr const char* kOperatorsGroup = "hbxmlexport";

// Reads a whole file through files. Only a file that does not exist sets *missing (and returns Ok
// with empty bytes); a directory, a permission or a read error is an error with the system's
// reason.
Status ReadWholeFile(const QString& path, QByteArray& bytes, bool* missing,
                     FileAccess& files = FileAccess::Default());

// Replaces a file with new bytes so that a reader, or the next start after a crash, sees either
// the old or the new content (TAtomicFile with the exact mode given). On failure the temporary
// file is removed, the old file is untouched, and the system's reason is returned.
Status AtomicWriteFile(const QString& path, const QByteArray& bytes, const FileMode& mode,
                       FileAccess& files = FileAccess::Default());
