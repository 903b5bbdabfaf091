#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The file operations that saves perform, behind one interface so that tests can count them and
// make any one of them fail. Each call has the POSIX contract: -1 and errno on failure.
class FileAccess
{
public:
  virtual ~FileAccess() = default;

  virtual int Open(const QByteArray& path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const QByteArray& from, const QByteArray& to);
  virtual int Unlink(const QByteArray& path);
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

// Reads a whole file. Only a file that does not exist sets *missing (and returns Ok with empty
// bytes); a directory, a permission or a read error is an error with the system's reason.
Status ReadWholeFile(const QString& path, QByteArray& bytes, bool* missing);

// Replaces a file with new bytes so that a reader, or the next start after a crash, sees either
// the old or the new content: a temporary file in the same folder (created exclusively, never
// through a link), written, fsynced, renamed over the target, then the folder fsynced. On failure
// the temporary file is removed, the old file is untouched, and the reason is returned.
Status AtomicWriteFile(const QString& path, const QByteArray& bytes, const FileMode& mode,
                       FileAccess& files = FileAccess::Default());
