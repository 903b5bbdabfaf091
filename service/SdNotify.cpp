/*
 * Passes state messages to systemd, and does nothing when NOTIFY_SOCKET is unset or empty.
 */
#include "service/SdNotify.h"

#include <QtGlobal>

#include <systemd/sd-daemon.h>

bool StartedBySystemd()
{
  return !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET");
}

void SdNotify(const QByteArray& state)
{
  // The 0 leaves NOTIFY_SOCKET in the environment, so later messages still get through.
  if (StartedBySystemd())
    sd_notify(0, state.constData());
}
