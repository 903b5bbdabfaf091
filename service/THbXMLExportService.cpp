#include "service/THbXMLExportService.h"

#include "service/SdNotify.h"

THbXMLExportService::THbXMLExportService(std::function<bool()> initialise,
                                         std::function<void()> shutDown, QObject* parent)
    : QObject(parent), FInitialise(std::move(initialise)), FShutDown(std::move(shutDown))
{
  connect(&FSlice, &QTimer::timeout, this, &THbXMLExportService::CheckTermination);
}

THbXMLExportService::~THbXMLExportService()
{
  // Joined here only if the loop ended before the routine did; the routine hands its work to the
  // main thread, which no longer serves it, so it is left to the process's end instead.
  if (FTermination.joinable())
    FTermination.detach();
}

bool THbXMLExportService::ServiceStart()
{
  const bool started = FInitialise();
  if (started && DatabaseUp && !DatabaseUp())
    SdNotify("READY=1");
  else if (started)
    SdNotify("READY=1\nSTATUS=Running");
  else
    SdNotify("STATUS=The initialisation failed");
  FRunning = started;
  return started;
}

void THbXMLExportService::ServiceStop()
{
  if (FStopping)
    return;
  FStopping = true;
  FRunning = false;
  SdNotify("STOPPING=1\nSTATUS=Stopping");
  FTermination = std::thread([this] {
    try {
      FShutDown();
    } catch (...) {
      // The shutdown routine's errors are swallowed: the service stops regardless.
    }
    FTerminated = true;
    QMetaObject::invokeMethod(this, &THbXMLExportService::CheckTermination, Qt::QueuedConnection);
  });
  FSlice.start(SliceMs);
}

void THbXMLExportService::CheckTermination()
{
  if (!FTerminated) {
    // Another slice: ask for the wait hint again.
    SdNotify("EXTEND_TIMEOUT_USEC=" + QByteArray::number(qint64(WaitHintMs) * 1000));
    return;
  }
  FSlice.stop();
  if (FTermination.joinable())
    FTermination.join();
  Q_EMIT Stopped();
}
