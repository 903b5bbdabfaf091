#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

#include <cerrno>
#include <csignal>

// True when the process has ended: it is gone, or it is a zombie that nobody reaped (in a
// container whose first process reaps no orphans, an ended child of a child stays a zombie and
// kill(pid, 0) still succeeds on it).
inline bool ProcessEnded(pid_t pid)
{
  if (pid <= 0)
    return false;
  if (::kill(pid, 0) == -1 && errno == ESRCH)
    return true;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return true;
  // "pid (comm) S ...": the state follows the last ')', as comm may hold blanks and parentheses.
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close >= 0 && text.size() > close + 2 && text.at(close + 2) == 'Z';
}
