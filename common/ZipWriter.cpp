#include "common/ZipWriter.h"

#include "common/LibzipReason.h"
#include "common/SystemError.h"
#include "common/TAtomicFile.h"

#include <QFile>

#include <sys/stat.h>
#include <zip.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Largest entry that needs no Zip64 fields.
constexpr qint64 kMaxPlainZipSize = 0xFFFFFFFELL;

// Writes the archive with the one entry that makeSource gives (nullptr: libzip's error).
Status WriteArchive(const QString& archivePath, const QString& entryName,
                    const std::function<zip_source_t*(zip_t*)>& makeSource,
                    const ZipOptions& options)
{
  auto fail = [&](const QString& reason) { return Status::Error(archivePath + u": "_s + reason); };
  if (options.TargetExists)
    *options.TargetExists = false;

  TAtomicFileOptions publish;
  publish.NoReplace = options.NoReplace;
  TAtomicFile file(archivePath, publish, *options.Files);
  if (Status created = file.Create(); !created)
    return fail(created.Message());
  // libzip writes "<output>.XXXXXX" and renames it to the writer's output path at zip_close, while
  // the writer's (empty) temporary file keeps its lock; the commit then publishes the archive once
  // its bytes are on disk.
  if (Status released = file.Release(); !released)
    return fail(released.Message());

  int code = 0;
  zip_t* archive = ::zip_open(QFile::encodeName(file.OutputPath()).constData(),
                              ZIP_CREATE | ZIP_EXCL | ZIP_TRUNCATE, &code);
  if (!archive)
    return fail(LibzipReason(code));
  auto discard = [&](const QString& reason) {
    ::zip_discard(archive);
    return fail(reason);
  };

  zip_source_t* data = makeSource(archive);
  if (!data)
    return discard(LibzipReason(archive));
  const QByteArray name = entryName.toUtf8();
  const zip_int64_t index = ::zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    ::zip_source_free(data);
    return discard(LibzipReason(archive));
  }
  if (::zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(options.Level)) != 0)
    return discard(LibzipReason(archive));

  // Nothing is read or written before this point: a vanished source or a full disk fails here.
  if (::zip_close(archive) != 0)
    return discard(LibzipReason(archive));

  if (Status committed = file.Commit(); !committed) {
    if (options.TargetExists)
      *options.TargetExists = file.TargetExists();
    return fail(committed.Message());
  }
  return Status::Ok();
}

}  // namespace

Status WriteZipArchive(const QString& archivePath, const QString& entryName,
                       const QString& sourceFile, const ZipOptions& options)
{
  const QByteArray source = QFile::encodeName(sourceFile);
  struct stat info;
  auto fail = [&](const QString& reason) {
    return Status::Error(archivePath + u": "_s + sourceFile + u": "_s + reason);
  };
  if (::stat(source.constData(), &info) != 0)
    return fail(SystemReason(errno));
  if (!S_ISREG(info.st_mode))
    return fail(u"not a regular file"_s);
  if (info.st_size > kMaxPlainZipSize)
    return fail(u"4 GiB or larger, which needs Zip64"_s);
  return WriteArchive(
      archivePath, entryName,
      [&](zip_t* archive) { return ::zip_source_file(archive, source.constData(), 0, -1); },
      options);
}

Status WriteZipArchiveFromBytes(const QString& archivePath, const QString& entryName,
                                const QByteArray& bytes, const ZipOptions& options)
{
  if (bytes.size() > kMaxPlainZipSize)
    return Status::Error(archivePath + u": 4 GiB or larger, which needs Zip64"_s);
  return WriteArchive(
      archivePath, entryName,
      [&](zip_t* archive) {
        // bytes outlives zip_close, so libzip may read them in place.
        return ::zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
      },
      options);
}
