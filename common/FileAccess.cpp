#include "common/FileAccess.h"

#include "common/SystemError.h"
#include "common/TAtomicFile.h"

#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

int FileAccess::Open(const QByteArray& path, int flags, mode_t mode)
{
  return ::open(path.constData(), flags, mode);
}

int FileAccess::OpenAt(int folder, const QByteArray& name, int flags, mode_t mode)
{
  return ::openat(folder, name.constData(), flags, mode);
}

ssize_t FileAccess::Read(int fd, void* data, size_t size)
{
  return ::read(fd, data, size);
}

ssize_t FileAccess::Write(int fd, const void* data, size_t size)
{
  return ::write(fd, data, size);
}

int FileAccess::Fsync(int fd)
{
  return ::fsync(fd);
}

int FileAccess::Close(int fd)
{
  return ::close(fd);
}

int FileAccess::RenameAt(int folder, const QByteArray& from, const QByteArray& to, bool noReplace)
{
  if (!noReplace)
    return ::renameat(folder, from.constData(), folder, to.constData());
  if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return -1;
  // A file system without RENAME_NOREPLACE: a hard link fails with EEXIST just the same.
  if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
    return -1;
  ::unlinkat(folder, from.constData(), 0);
  return 0;
}

int FileAccess::UnlinkAt(int folder, const QByteArray& name)
{
  return ::unlinkat(folder, name.constData(), 0);
}

int FileAccess::Fchown(int fd, uid_t owner, gid_t group)
{
  return ::fchown(fd, owner, group);
}

int FileAccess::Fchmod(int fd, mode_t mode)
{
  return ::fchmod(fd, mode);
}

FileAccess& FileAccess::Default()
{
  static FileAccess files;
  return files;
}

FileMode SecretFileMode()
{
  FileMode mode;
  struct group entry;
  struct group* found = nullptr;
  char buffer[4096];
  // getgrnam_r returns 0 with a null result when the group does not exist, so both are checked. On
  // a lookup error, such as an entry larger than the buffer, the private default 0600 stays.
  if (::getgrnam_r(kOperatorsGroup, &entry, buffer, sizeof buffer, &found) == 0 && found) {
    mode.Mode = 0640;
    mode.Group = found->gr_gid;
  }
  return mode;
}

Status ReadWholeFile(const QString& path, QByteArray& bytes, bool* missing, FileAccess& files)
{
  bytes.clear();
  if (missing)
    *missing = false;
  const QByteArray name = QFile::encodeName(path);
  const int fd = files.Open(name, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT && missing) {
      *missing = true;
      return Status::Ok();
    }
    return Status::Error(SystemReason(error));
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    files.Close(fd);
    return Status::Error(SystemReason(EISDIR));
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = files.Read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const int error = errno;
      files.Close(fd);
      return Status::Error(SystemReason(error));
    }
    if (n == 0)
      break;
    bytes.append(chunk, n);
  }
  files.Close(fd);
  return Status::Ok();
}

Status AtomicWriteFile(const QString& path, const QByteArray& bytes, const FileMode& mode,
                       FileAccess& files)
{
  TAtomicFileOptions options;
  options.Mode = mode.Mode;
  options.Group = mode.Group;
  TAtomicFile file(path, options, files);
  return file.Publish(bytes);
}
