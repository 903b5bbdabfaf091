#include "common/TAtomicFile.h"

#include "common/HomeFolder.h"
#include "common/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A new file, never an existing one and never through a link.
constexpr int kNewFile = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// ".<name>.<random>.tmp": hidden, beside the target, and never a name a caller publishes.
QString TemporaryName(const QString& name)
{
  return u"."_s + name + u'.' + QString::number(QRandomGenerator::global()->generate64(), 36) +
         u".tmp"_s;
}

}  // namespace

TAtomicFile::TAtomicFile(const QString& path, Options options, FileAccess& files)
    : FFiles(files), FOptions(options)
{
  const QFileInfo target(path);
  FFolderPath = target.absolutePath();
  FName = QFile::encodeName(target.fileName());
  FOwnsFolder = true;
}

TAtomicFile::TAtomicFile(int folder, const QString& folderPath, const QByteArray& name,
                         Options options, FileAccess& files)
    : FFiles(files), FOptions(options), FFolderPath(folderPath), FName(name), FFolder(folder)
{
}

TAtomicFile::~TAtomicFile()
{
  Discard();
  if (FOwnsFolder && FFolder >= 0)
    FFiles.Close(FFolder);
}

void TAtomicFile::Discard()
{
  if (FFd >= 0) {
    FFiles.Close(FFd);
    FFd = -1;
  }
  if (FCreated) {
    // The other writer's file first: while the locked temporary file is there, a clean-up leaves
    // it alone.
    if (FReleased)
      FFiles.UnlinkAt(FFolder, FTempName + ".out");
    FFiles.UnlinkAt(FFolder, FTempName);
    FCreated = false;
  }
  FReleased = false;
  Unlock();
}

bool TAtomicFile::Lock()
{
  FLock = ::dup(FFd);
  if (FLock < 0)
    return true;  // no lock to hold: the file is only unprotected from a clean-up
  while (::flock(FLock, LOCK_EX) != 0 && errno == EINTR) {
  }
  // A clean-up that took the lock between the file's creation and ours has removed the file.
  struct stat info;
  return ::fstat(FLock, &info) != 0 || info.st_nlink > 0;
}

void TAtomicFile::Unlock()
{
  if (FLock >= 0) {
    ::close(FLock);
    FLock = -1;
  }
}

Status TAtomicFile::Fail(int error)
{
  Discard();
  return Status::Error(SystemReason(error));
}

Status TAtomicFile::ApplyMode(int fd)
{
  if (!FOptions.Mode)
    return Status::Ok();
  mode_t mode = *FOptions.Mode;
  // Not a member of the operators' group: the file stays private instead.
  if (FOptions.Group != static_cast<gid_t>(-1) &&
      FFiles.Fchown(fd, static_cast<uid_t>(-1), FOptions.Group) != 0)
    mode = 0600;
  if (FFiles.Fchmod(fd, mode) != 0)
    return Status::Error(SystemReason(errno));
  return Status::Ok();
}

Status TAtomicFile::Create()
{
  FTargetExists = false;
  if (FOwnsFolder && FFolder < 0) {
    FFolder = FFiles.Open(QFile::encodeName(FFolderPath), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (FFolder < 0)
      return Status::Error(SystemReason(errno));
  }
  const QString name = QFile::decodeName(FName);
  for (int attempt = 0;; ++attempt) {
    FTempName = QFile::encodeName(TemporaryName(name));
    FFd = FFiles.OpenAt(FFolder, FTempName, O_WRONLY | kNewFile,
                        FOptions.Mode ? *FOptions.Mode : 0666);
    if (FFd < 0) {
      if (errno != EEXIST || attempt == 99)
        return Status::Error(SystemReason(errno));
      continue;
    }
    // Held until the file is renamed or removed: a clean-up leaves a temporary file alone while
    // its writer (this process or another instance on the same folder) still holds it.
    if (Lock())
      break;
    Unlock();
    FFiles.Close(FFd);
    FFd = -1;
    if (attempt == 99)
      return Status::Error(SystemReason(ENOENT));
  }
  FCreated = true;
  FTempPath = JoinPath(FFolderPath, QFile::decodeName(FTempName));
  if (const Status mode = ApplyMode(FFd); !mode) {
    Discard();
    return mode;
  }
  return Status::Ok();
}

Status TAtomicFile::Write(const char* data, size_t size)
{
  while (size > 0) {
    const ssize_t n = FFiles.Write(FFd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return Fail(errno);
    }
    if (n == 0)
      return Fail(EIO);
    data += n;
    size -= static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status TAtomicFile::Release()
{
  const int fd = FFd;
  FFd = -1;
  FReleased = true;
  if (FFiles.Close(fd) != 0)
    return Fail(errno);
  return Status::Ok();
}

Status TAtomicFile::Commit()
{
  const QByteArray output = FTempName + ".out";
  const QByteArray& published = FReleased ? output : FTempName;
  if (FReleased) {
    // Another writer made the file: make its bytes durable through a descriptor of our own.
    FFd = FFiles.OpenAt(FFolder, output, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (FFd < 0)
      return Fail(errno);
    if (const Status mode = ApplyMode(FFd); !mode) {
      Discard();
      return mode;
    }
  }
  if (FOptions.Sync && FFiles.Fsync(FFd) != 0)
    return Fail(errno);
  const int fd = FFd;
  FFd = -1;
  if (FFiles.Close(fd) != 0)
    return Fail(errno);
  // FLock still holds the lock, so no clean-up takes the file before it has its name.
  if (FFiles.RenameAt(FFolder, published, FName, FOptions.NoReplace) != 0) {
    const int error = errno;
    FTargetExists = FOptions.NoReplace && error == EEXIST;
    return Fail(error);
  }
  if (FReleased)
    FFiles.UnlinkAt(FFolder, FTempName);
  FCreated = false;
  FReleased = false;
  Unlock();
  // The rename is durable only once the folder's entry is on disk.
  if (FOptions.Sync)
    FFiles.Fsync(FFolder);
  return Status::Ok();
}

Status TAtomicFile::Publish(const QByteArray& bytes)
{
  Status status = Create();
  if (status)
    status = Write(bytes);
  if (status)
    status = Commit();
  return status;
}

namespace {

// Removes the entries of folder that are temporary files ".<target>.<random>.tmp" of a target
// isTarget accepts, and with companions the files beside them ("<temporary>.<more>"), whose
// writer has gone: it no longer holds the temporary file's lock, or the temporary file is gone
// (a writer removes it only after the files beside it).
void RemoveStaleEntries(const QString& folderPath,
                        const std::function<bool(const QString& target)>& isTarget, bool companions)
{
  static const QRegularExpression shape(u"^\\.(.+)\\.[0-9a-z]+\\.tmp(\\..+)?$"_s);
  QDir folder(folderPath);
  const QStringList candidates =
      folder.entryList({u".*.tmp*"_s}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : candidates) {
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch() || !isTarget(match.captured(1)))
      continue;
    const bool companion = match.capturedLength(2) > 0;
    if (companion && !companions)
      continue;
    const QString temporary = name.left(name.size() - match.capturedLength(2));
    const int fd = ::open(QFile::encodeName(folder.filePath(temporary)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (companion && errno == ENOENT)
        folder.remove(name);
      continue;
    }
    // Removed while the lock is held: a writer that takes the lock after us sees its file gone
    // and makes another.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      folder.remove(name);
    ::close(fd);
  }
}

}  // namespace

int TAtomicFile::CreateScratch(const QString& path, mode_t mode, FileAccess& files)
{
  return files.Open(QFile::encodeName(path), O_RDWR | kNewFile, mode);
}

void TAtomicFile::RemoveStale(const QString& path)
{
  const QFileInfo target(path);
  const QString name = target.fileName();
  RemoveStaleEntries(
      target.absolutePath(), [&name](const QString& candidate) { return candidate == name; },
      false);
}

void TAtomicFile::RemoveStaleMatching(const QString& folder, const QString& targetNames)
{
  const QRegularExpression anchored(QRegularExpression::wildcardToRegularExpression(targetNames));
  RemoveStaleEntries(
      folder,
      [&anchored](const QString& candidate) { return anchored.match(candidate).hasMatch(); }, true);
}
