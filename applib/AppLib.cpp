#include "applib/AppLib.h"

#include "common/EventLog.h"

#include <unistd.h>

#include <climits>

void LogServiceError(const QString& Msg)
{
  EventLog::Instance().Write(EventType::etError, kServiceName, Msg);
}

QString GetLocalComputerName()
{
  // The last byte stays zero, so a name cut at the limit is still terminated.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0)
    return {};
  return QString::fromLocal8Bit(name);
}
