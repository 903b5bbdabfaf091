#include "common/ZipWriter.h"

#include "common/HomeFolder.h"
#include "common/LibzipReason.h"
#include "common/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {


// Largest entry that needs no Zip64 fields.
constexpr qint64 kMaxPlainZipSize = 0xFFFFFFFELL;

}  // namespace

Status WriteZipArchive(const QString& archivePath, const QString& entryName,
                       const QString& sourceFile)
{
  auto fail = [&](const QString& reason) { return Status::Error(archivePath + u": "_s + reason); };

  const QByteArray source = QFile::encodeName(sourceFile);
  struct stat info;
  if (::stat(source.constData(), &info) != 0)
    return fail(sourceFile + u": "_s + SystemReason(errno));
  if (!S_ISREG(info.st_mode))
    return fail(sourceFile + u": not a regular file"_s);
  if (info.st_size > kMaxPlainZipSize)
    return fail(sourceFile + u": 4 GiB or larger, which needs Zip64"_s);

  // libzip itself writes to "<temp>.XXXXXX" and renames that to temp at zip_close; the second
  // rename publishes the archive only once its bytes are on disk.
  const QFileInfo target(archivePath);
  const QString tempPath =
      JoinPath(target.absolutePath(),
               u"."_s + target.fileName() + u'.' +
                   QString::number(QRandomGenerator::global()->generate64(), 36) + u".tmp"_s);
  const QByteArray temp = QFile::encodeName(tempPath);

  int code = 0;
  zip_t* archive = ::zip_open(temp.constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive)
    return fail(LibzipReason(code));

  auto discard = [&](const QString& reason) {
    ::zip_discard(archive);
    ::unlink(temp.constData());
    return fail(reason);
  };

  zip_source_t* data = ::zip_source_file(archive, source.constData(), 0, -1);
  if (!data)
    return discard(LibzipReason(archive));
  const QByteArray name = entryName.toUtf8();
  const zip_int64_t index = ::zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    ::zip_source_free(data);
    return discard(LibzipReason(archive));
  }
  if (::zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0)
    return discard(LibzipReason(archive));

  // Nothing is read or written before this point: a vanished source or a full disk fails here.
  if (::zip_close(archive) != 0)
    return discard(LibzipReason(archive));

  auto removeTemp = [&](const QString& reason) {
    ::unlink(temp.constData());
    return fail(reason);
  };
  const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return removeTemp(tempPath + u": "_s + SystemReason(errno));
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return removeTemp(tempPath + u": "_s + SystemReason(error));
  }
  ::close(fd);
  if (::rename(temp.constData(), QFile::encodeName(archivePath).constData()) != 0)
    return removeTemp(SystemReason(errno));

  const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return Status::Ok();
}
