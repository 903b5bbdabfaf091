/*
 * Reports a failed connection as a service error in the log, leaving the form untouched.
 */
#include "exporter/InitUi.h"

#include "applib/AppLib.h"

void HeadlessInitUi::ConnectionFailed(TMainForm&)
{
  LogServiceError(QStringLiteral("Connection error for general."));
}

HeadlessInitUi& HeadlessInitUi::Instance()
{
  static HeadlessInitUi ui;
  return ui;
}
