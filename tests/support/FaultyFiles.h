/*
 * Forwards file operations to FileAccess, but makes the step chosen in Fail return -1 with a
 * matching errno. Opens are counted but cannot be made to fail, and syncs can fail but are not
 * counted.
 */
#pragma once

#include "common/FileAccess.h"

#include <cerrno>

// A file system that counts the steps of saves and can fail one of them.
class FaultyFiles : public FileAccess
{
public:
  enum Step { none, write, fsync, rename };
  Step Fail = none;
  int Opens = 0;
  int Writes = 0;
  int Renames = 0;

  int Open(const QByteArray& path, int flags, mode_t mode) override
  {
    ++Opens;
    return FileAccess::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override
  {
    // Counted before the check, so a failed attempt counts as well.
    ++Writes;
    if (Fail == write) {
      errno = ENOSPC;
      return -1;
    }
    return FileAccess::Write(fd, data, size);
  }
  int Fsync(int fd) override
  {
    if (Fail == fsync) {
      errno = EIO;
      return -1;
    }
    return FileAccess::Fsync(fd);
  }
  int Rename(const QByteArray& from, const QByteArray& to) override
  {
    ++Renames;
    // The base class is not called, so the target file keeps its old content.
    if (Fail == rename) {
      errno = EACCES;
      return -1;
    }
    return FileAccess::Rename(from, to);
  }
};
