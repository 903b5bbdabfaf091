#pragma once

#include "common/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

// A file system that counts the steps of reads and saves and can fail one of them.
//   write:   every write fails with ENOSPC
//   partial: the first write succeeds with half of what was asked, the next fails with ENOSPC
//   fsync:   fsync of a file fails with EIO
//   rename:  publishing a file fails with EACCES
//   read:    reading fails with EIO
//   create:  creating a file fails with EACCES, as in a read-only folder (also for root, whom the
//            folder's mode does not stop)
class FaultyFiles : public FileAccess
{
public:
  enum Step { none, write, partial, fsync, rename, read, create };
  Step Fail = none;
  int Opens = 0;  // opens that can change a file: for writing, or creating
  int Reads = 0;
  int Writes = 0;
  int Renames = 0;

  int Open(const QByteArray& path, int flags, mode_t mode) override
  {
    CountOpen(flags);
    if (Refused(flags))
      return -1;
    return FileAccess::Open(path, flags, mode);
  }
  int OpenAt(int folder, const QByteArray& name, int flags, mode_t mode) override
  {
    CountOpen(flags);
    if (Refused(flags))
      return -1;
    return FileAccess::OpenAt(folder, name, flags, mode);
  }
  ssize_t Read(int fd, void* data, size_t size) override
  {
    ++Reads;
    if (Fail == read) {
      errno = EIO;
      return -1;
    }
    return FileAccess::Read(fd, data, size);
  }
  ssize_t Write(int fd, const void* data, size_t size) override
  {
    ++Writes;
    if (Fail == write || (Fail == partial && Writes > 1)) {
      errno = ENOSPC;
      return -1;
    }
    if (Fail == partial)
      size = size / 2 > 0 ? size / 2 : 1;
    return FileAccess::Write(fd, data, size);
  }
  int Fsync(int fd) override
  {
    if (Fail == fsync && !IsFolder(fd)) {
      errno = EIO;
      return -1;
    }
    return FileAccess::Fsync(fd);
  }
  int RenameAt(int folder, const QByteArray& from, const QByteArray& to, bool noReplace) override
  {
    ++Renames;
    if (Fail == rename) {
      errno = EACCES;
      return -1;
    }
    return FileAccess::RenameAt(folder, from, to, noReplace);
  }

private:
  bool Refused(int flags) const
  {
    if (Fail != create || !(flags & O_CREAT))
      return false;
    errno = EACCES;
    return true;
  }
  void CountOpen(int flags)
  {
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT))
      ++Opens;
  }
  static bool IsFolder(int fd)
  {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  }
};
