#include "applib/ProcessExit.h"

#include "common/EventLog.h"

#include <cstdio>
#include <unistd.h>

void EndProcess(int code)
{
  EventLog::Instance().Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}
