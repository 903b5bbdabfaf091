/*
 * Looks for a display in the environment; an empty variable counts as unset.
 */
#include "service/HostEnvironment.h"

#include <QtGlobal>

bool HasDisplay()
{
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
