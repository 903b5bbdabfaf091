/*
 * Opens the lock file, refusing a symbolic link in its place, and tries an exclusive lock without
 * waiting; closing the descriptor gives the lock up.
 */
#include "service/TInstanceLock.h"

#include "common/HomeFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TInstanceLock::TInstanceLock(const QString& homeFolder)
{
  const QByteArray path = QFile::encodeName(JoinPath(homeFolder, QString::fromLatin1(kName)));
  FFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FFd >= 0)
    FOwner = ::flock(FFd, LOCK_EX | LOCK_NB) == 0;
}

TInstanceLock::~TInstanceLock()
{
  if (FFd >= 0)
    ::close(FFd);
}
