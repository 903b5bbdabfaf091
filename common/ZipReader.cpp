#include "common/ZipReader.h"

#include "common/HomeFolder.h"
#include "common/LibzipReason.h"
#include "common/SystemError.h"
#include "common/TAtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An entry name for a message: control characters are shown as \xNN so that the message stays
// one line.
QString ShownName(const QByteArray& name)
{
  QString shown;
  for (const QChar c : QString::fromUtf8(name)) {
    if (c.unicode() < 0x20)
      shown += u"\\x%1"_s.arg(c.unicode(), 2, 16, QChar(u'0'));
    else
      shown += c;
  }
  return shown;
}

class Fd
{
public:
  explicit Fd(int fd = -1) : FFd(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return FFd; }
  void Reset(int fd = -1)
  {
    if (FFd >= 0)
      ::close(FFd);
    FFd = fd;
  }

private:
  int FFd;
};

struct ArchiveCloser
{
  void operator()(zip_t* archive) const { ::zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser
{
  void operator()(zip_file_t* file) const { ::zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// One entry as the second pass writes it.
struct Entry
{
  zip_uint64_t Index = 0;
  QByteArray Name;            // as stored (UTF-8), for messages
  QList<QByteArray> Folders;  // folder components below the target folder
  QByteArray Leaf;            // file name; empty for a folder entry
  zip_uint64_t Size = 0;      // declared unpacked size
};

// Splits a stored name into folder components and a leaf, "\" counting as "/" as on the system
// that wrote the archives. False when the name could reach outside the target folder or cannot
// name a file there.
bool SplitName(const QByteArray& name, bool isFolder, Entry& entry)
{
  if (name.isEmpty())
    return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20)
      return false;
  }
  QByteArray path = name;
  path.replace('\\', '/');
  if (path.startsWith('/'))
    return false;
  const char drive = path[0];
  if (path.size() >= 2 && path[1] == ':' &&
      ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')))
    return false;
  isFolder = isFolder || path.endsWith('/');
  QList<QByteArray> parts;
  for (const QByteArray& part : path.split('/')) {
    if (part == "..")
      return false;
    if (!part.isEmpty() && part != ".")
      parts.append(part);
  }
  if (!isFolder) {
    if (parts.isEmpty())
      return false;
    entry.Leaf = parts.takeLast();
  }
  entry.Folders = std::move(parts);
  return true;
}

// Opens (creating when missing) the folder below root that the components name, never through a
// link. Returns the descriptor, or -1 with the failing path in failed and errno set.
int OpenFolder(int root, const QString& rootPath, const QList<QByteArray>& folders,
               QString& failedPath)
{
  int current = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  if (current < 0) {
    failedPath = rootPath;
    return -1;
  }
  QString path = rootPath;
  for (const QByteArray& folder : folders) {
    path = JoinPath(path, QFile::decodeName(folder));
    if (::mkdirat(current, folder.constData(), 0777) != 0 && errno != EEXIST) {
      const int error = errno;
      ::close(current);
      failedPath = path;
      errno = error;
      return -1;
    }
    const int next =
        ::openat(current, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    struct stat info;
    // Linux answers ENOTDIR for a link here; ELOOP, the answer POSIX gives for O_NOFOLLOW on a
    // link, tells the reader what is wrong.
    if (next < 0 && error == ENOTDIR &&
        ::fstatat(current, folder.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode))
      error = ELOOP;
    ::close(current);
    if (next < 0) {
      failedPath = path;
      errno = error;
      return -1;
    }
    current = next;
  }
  return current;
}

}  // namespace

Status ExtractZipArchive(const QString& archivePath, const QString& folder,
                         const UnzipLimits& limits)
{
  auto fail = [&](const QString& reason) { return Status::Error(archivePath + u": "_s + reason); };
  const QByteArray archiveName = QFile::encodeName(archivePath);
  const zip_uint64_t cap = static_cast<zip_uint64_t>(qMax<qint64>(limits.MaxUnpackedBytes, 0));
  const QString overCap = u"unpacked size over %1 bytes"_s.arg(limits.MaxUnpackedBytes);

  // An empty file is no archive (some libzip versions open it as an empty one).
  struct stat info;
  if (::stat(archiveName.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
    return fail(LibzipReason(ZIP_ER_NOZIP));

  int code = 0;
  ArchivePtr archive(::zip_open(archiveName.constData(), ZIP_RDONLY, &code));
  if (!archive)
    return fail(LibzipReason(code));

  // First pass: the whole archive is judged before anything is written.
  const zip_int64_t count = ::zip_get_num_entries(archive.get(), 0);
  if (count < 0)
    return fail(LibzipReason(archive.get()));
  if (count > limits.MaxEntries)
    return fail(u"more than %1 entries"_s.arg(limits.MaxEntries));

  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(count));
  zip_uint64_t declared = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (::zip_stat_index(archive.get(), i, ZIP_FL_ENC_GUESS, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      return fail(LibzipReason(archive.get()));
    Entry entry;
    entry.Index = i;
    entry.Name = QByteArray(st.name);  // UTF-8; legacy names converted from code page 437
    entry.Size = st.size;
    // The conversion turns control bytes into symbols, so they are looked for in the raw name.
    const char* raw = ::zip_get_name(archive.get(), i, ZIP_FL_ENC_RAW);
    const bool rawControl = raw && std::any_of(raw, raw + std::strlen(raw), [](char c) {
                              return static_cast<unsigned char>(c) < 0x20;
                            });
    const QString shown = ShownName(rawControl ? QByteArray(raw) : entry.Name);

    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (::zip_file_get_external_attributes(archive.get(), i, 0, &system, &attributes) != 0)
      return fail(LibzipReason(archive.get()));
    const mode_t type = system == ZIP_OPSYS_UNIX ? ((attributes >> 16) & S_IFMT) : 0;

    if (rawControl || !SplitName(entry.Name, type == S_IFDIR, entry))
      return fail(u"unsafe entry name \"%1\""_s.arg(shown));
    if (type == S_IFLNK)
      return fail(u"entry \"%1\" is a link"_s.arg(shown));
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
      return fail(u"entry \"%1\" is not a regular file"_s.arg(shown));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return fail(u"entry \"%1\" is encrypted"_s.arg(shown));
    if (entry.Size > cap - declared)
      return fail(overCap);
    declared += entry.Size;
    entries.push_back(std::move(entry));
  }

  // Second pass: write.
  const QByteArray folderName = QFile::encodeName(folder);
  const Fd root(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.Get() < 0)
    return fail(folder + u": "_s + SystemReason(errno));

  std::vector<char> buffer(256 * 1024);
  zip_uint64_t unpacked = 0;
  for (const Entry& entry : entries) {
    QString failedPath;
    const Fd target(OpenFolder(root.Get(), folder, entry.Folders, failedPath));
    if (target.Get() < 0)
      return fail(failedPath + u": "_s + SystemReason(errno));
    if (entry.Leaf.isEmpty())
      continue;

    QString targetPath = folder;
    for (const QByteArray& part : entry.Folders)
      targetPath = JoinPath(targetPath, QFile::decodeName(part));
    targetPath = JoinPath(targetPath, QFile::decodeName(entry.Leaf));

    TAtomicFile out(target.Get(), QFileInfo(targetPath).path(), entry.Leaf);
    if (const Status created = out.Create(); !created)
      return fail(targetPath + u": "_s + created.Message());
    // Leaving the loop without Commit removes the temporary file.
    FilePtr file(::zip_fopen_index(archive.get(), entry.Index, 0));
    if (!file)
      return fail(LibzipReason(archive.get()));
    zip_uint64_t written = 0;
    for (;;) {
      const zip_int64_t n = ::zip_fread(file.get(), buffer.data(), buffer.size());
      if (n < 0)
        return fail(LibzipReason(::zip_file_get_error(file.get())));
      if (n == 0)
        break;
      const auto got = static_cast<zip_uint64_t>(n);
      written += got;
      unpacked += got;
      if (written > entry.Size)
        return fail(u"entry \"%1\" is larger than declared"_s.arg(ShownName(entry.Name)));
      if (unpacked > cap)
        return fail(overCap);
      if (const Status put = out.Write(buffer.data(), static_cast<size_t>(got)); !put)
        return fail(targetPath + u": "_s + put.Message());
    }
    const int closed = ::zip_fclose(file.release());
    if (closed != 0)
      return fail(LibzipReason(closed));
    if (const Status committed = out.Commit(); !committed)
      return fail(targetPath + u": "_s + committed.Message());
  }
  return Status::Ok();
}
