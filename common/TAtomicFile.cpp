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
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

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
    FFiles.UnlinkAt(FFolder, FTempName);
    FCreated = false;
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
    FFd = FFiles.OpenAt(FFolder, FTempName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        FOptions.Mode ? *FOptions.Mode : 0666);
    if (FFd >= 0)
      break;
    if (errno != EEXIST || attempt == 99)
      return Status::Error(SystemReason(errno));
  }
  FCreated = true;
  // Held until the file is renamed or removed: RemoveStale leaves a temporary file alone while
  // its writer (this process or another instance on the same folder) still holds it.
  ::flock(FFd, LOCK_EX | LOCK_NB);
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
  if (FFiles.Close(fd) != 0)
    return Fail(errno);
  return Status::Ok();
}

Status TAtomicFile::Commit()
{
  if (FFd < 0) {
    // Another writer replaced the file: make its bytes durable through a descriptor of our own.
    FFd = FFiles.OpenAt(FFolder, FTempName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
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
  if (FFiles.RenameAt(FFolder, FTempName, FName, FOptions.NoReplace) != 0) {
    const int error = errno;
    FTargetExists = FOptions.NoReplace && error == EEXIST;
    return Fail(error);
  }
  FCreated = false;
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

void TAtomicFile::RemoveStale(const QString& path)
{
  const QFileInfo target(path);
  QDir folder(target.absolutePath());
  const QRegularExpression pattern(u"^\\."_s + QRegularExpression::escape(target.fileName()) +
                                   u"\\.[0-9a-z]+\\.tmp$"_s);
  const QStringList candidates = folder.entryList({u"."_s + target.fileName() + u".*.tmp"_s},
                                                  QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : candidates) {
    if (!pattern.match(name).hasMatch())
      continue;
    // Only a temporary file whose writer has gone: a live writer holds its lock.
    const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      folder.remove(name);
    ::close(fd);
  }
}
