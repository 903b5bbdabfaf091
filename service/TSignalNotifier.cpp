#include "service/TSignalNotifier.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

// The stop requests. SIGHUP too: its default action would end the process past the shutdown
// routine (and, in service mode, past the unit's restart on failure).
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

int gPipe[2] = {-1, -1};

void OnSignal(int number)
{
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TSignalNotifier::TSignalNotifier(QObject* parent) : QObject(parent)
{
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kStopSignals)
    ::sigaction(number, &action, nullptr);
  FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TSignalNotifier::ReadPipe);
}

TSignalNotifier::~TSignalNotifier()
{
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (const int number : kStopSignals)
    ::sigaction(number, &action, nullptr);
}

void TSignalNotifier::ReadPipe()
{
  unsigned char byte = 0;
  // The pipe does not block, so the loop ends once it is empty; two pending signals give two
  // emits.
  while (::read(gPipe[0], &byte, 1) == 1)
    Q_EMIT StopRequested(byte);
}
