#include "applib/ExceptionGuard.h"

#include "common/EventLog.h"
#include "common/HomeFolder.h"

using namespace Qt::StringLiterals;

void OnExceptionHandler(const std::exception& error)
{
  EventLog::Instance().Write(EventType::etError, ExecutableFileName(),
                             QString::fromUtf8(error.what()));
}

void OnUnknownExceptionHandler()
{
  EventLog::Instance().Write(EventType::etError, ExecutableFileName(), u"Unknown exception"_s);
}
