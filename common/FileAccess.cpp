/*
 * Reads files whole and replaces them atomically. The members of FileAccess pass straight to the
 * system calls; AtomicWriteFile does its file operations through them, while ReadWholeFile calls
 * the system directly. SecretFileMode yields a mode and group that can be handed to
 * AtomicWriteFile. Failures come back as a Status with the text of errno, which has to be picked
 * up before another call can change it.
 */
#include "common/FileAccess.h"

#include "common/HomeFolder.h"
#include "common/SystemError.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

int FileAccess::Open(const QByteArray& path, int flags, mode_t mode)
{
  return ::open(path.constData(), flags, mode);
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

int FileAccess::Rename(const QByteArray& from, const QByteArray& to)
{
  return ::rename(from.constData(), to.constData());
}

int FileAccess::Unlink(const QByteArray& path)
{
  return ::unlink(path.constData());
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

Status ReadWholeFile(const QString& path, QByteArray& bytes, bool* missing)
{
  bytes.clear();
  if (missing)
    *missing = false;
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Without a missing pointer, an absent file is an error like the others.
    if (error == ENOENT && missing) {
      *missing = true;
      return Status::Ok();
    }
    return Status::Error(SystemReason(error));
  }
  // Opening a directory read-only succeeds, so it is told apart here.
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Status::Error(SystemReason(EISDIR));
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const int error = errno;
      ::close(fd);
      return Status::Error(SystemReason(error));
    }
    if (n == 0)
      break;
    bytes.append(chunk, n);
  }
  ::close(fd);
  return Status::Ok();
}

Status AtomicWriteFile(const QString& path, const QByteArray& bytes, const FileMode& mode,
                       FileAccess& files)
{
  const QFileInfo target(path);
  const QString folder = target.absolutePath();
  const QString tempPath = JoinPath(
      folder, u"."_s + target.fileName() + u'.' +
                  QString::number(QRandomGenerator::global()->generate64(), 36) + u".tmp"_s);
  const QByteArray tempName = QFile::encodeName(tempPath);

  const int fd = files.Open(tempName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode.Mode);
  if (fd < 0)
    return Status::Error(SystemReason(errno));

  // Takes the error by value, before Close and Unlink can overwrite errno. It closes fd, so it
  // must not run after the Close below.
  auto fail = [&](int error) {
    files.Close(fd);
    files.Unlink(tempName);
    return Status::Error(SystemReason(error));
  };

  // Settled before the first byte is written. Fchmod is needed although Open got the mode, because
  // the umask may have cleared bits: 0640 under umask 077 is created as 0600.
  if (mode.Group != static_cast<gid_t>(-1)) {
    if (files.Fchown(fd, static_cast<uid_t>(-1), mode.Group) != 0) {
      // Not a member of the operators' group: keep the file private instead.
      if (files.Fchmod(fd, 0600) != 0)
        return fail(errno);
    } else if (files.Fchmod(fd, mode.Mode) != 0) {
      return fail(errno);
    }
  } else if (files.Fchmod(fd, mode.Mode) != 0) {
    return fail(errno);
  }

  const char* data = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t n = files.Write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(errno);
    }
    // No progress and no errno: without this exit the loop might not end.
    if (n == 0)
      return fail(EIO);
    data += n;
    left -= static_cast<size_t>(n);
  }
  // Comes before the rename, or a crash could leave the target's name on incomplete content.
  if (files.Fsync(fd) != 0)
    return fail(errno);
  if (files.Close(fd) != 0) {
    const int error = errno;
    files.Unlink(tempName);
    return Status::Error(SystemReason(error));
  }
  if (files.Rename(tempName, QFile::encodeName(path)) != 0) {
    const int error = errno;
    files.Unlink(tempName);
    return Status::Error(SystemReason(error));
  }
  // The rename is durable only once the folder's entry is on disk.
  const int dirFd = files.Open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // The new content is already in place, so a failure here does not change the result.
  if (dirFd >= 0) {
    files.Fsync(dirFd);
    files.Close(dirFd);
  }
  return Status::Ok();
}
