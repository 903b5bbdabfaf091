#include "common/HomeFolder.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <climits>

using namespace Qt::StringLiterals;

QString ExecutablePath()
{
  char buffer[PATH_MAX + 1];
  // readlink adds no terminating zero, so its length goes along with the buffer.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0)
    return {};
  return QString::fromLocal8Bit(buffer, n);
}

QString ExecutableFileName()
{
  return QFileInfo(ExecutablePath()).fileName();
}

// "/a//" becomes "/a", and "//" becomes "/".
QString RemoveTrailingSlashes(QString path)
{
  while (path.size() > 1 && path.endsWith(u'/'))
    path.chop(1);
  return path;
}

QString JoinPath(const QString& folder, const QString& name)
{
  if (folder.isEmpty())
    return name;
  QString base = RemoveTrailingSlashes(folder);
  // The root already ends in the slash.
  if (base == u"/"_s)
    return base + name;
  return base + u'/' + name;
}

QString HomeFolder()
{
  const QString fromEnv = qEnvironmentVariable("HBXMLEXPORT_HOME");
  // A relative value is resolved against the current folder.
  if (!fromEnv.isEmpty())
    return RemoveTrailingSlashes(QDir::cleanPath(QDir(fromEnv).absolutePath()));
  return RemoveTrailingSlashes(QFileInfo(ExecutablePath()).absolutePath());
}
