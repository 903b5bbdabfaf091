/*
 * Reads a file's size through stat and builds the temporary folder's path.
 */
#include "applib/FileUtils.h"

#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

qint64 GetFileSizeByName(const QString& FileName)
{
  struct stat info;
  if (FileName.isEmpty() || ::stat(QFile::encodeName(FileName).constData(), &info) != 0)
    return -1;
  if (S_ISDIR(info.st_mode))
    return 0;
  return static_cast<qint64>(info.st_size);
}

QString GetTempDirectory()
{
  QString folder = qEnvironmentVariable("TMPDIR");
  if (folder.isEmpty())
    folder = u"/tmp"_s;
  // Stripping before adding leaves exactly one slash: "/var/tmp//" gives "/var/tmp/", and "/"
  // stays "/".
  while (folder.endsWith(u'/'))
    folder.chop(1);
  return folder + u'/';
}
