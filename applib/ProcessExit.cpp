#include "applib/ProcessExit.h"

#include "common/EventLog.h"

#include <unistd.h>

#include <cstdio>

void EndProcess(int code)
{
  EventLog::Instance().Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}
