#pragma once

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdexcept>

// The service manager's side of the notify protocol: a datagram socket whose path goes into
// NOTIFY_SOCKET; each message is one datagram of NAME=VALUE lines.
class NotifySocket
{
public:
  explicit NotifySocket(const QString& path) : FPath(path.toLocal8Bit())
  {
    FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (FFd < 0 || size_t(FPath.size()) >= sizeof address.sun_path)
      throw std::runtime_error("notify socket");
    std::copy(FPath.begin(), FPath.end(), address.sun_path);
    if (::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("notify socket bind");
  }
  ~NotifySocket()
  {
    ::close(FFd);
    ::unlink(FPath.constData());
  }

  const QByteArray& Path() const { return FPath; }

  // The next message, or an empty one when none arrives within the time.
  QByteArray Next(int timeoutMs)
  {
    pollfd fd = {FFd, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0)
      return {};
    char buffer[4096];
    const ssize_t n = ::recv(FFd, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
  }

  // Reads messages until one contains the text; false when none does within the time.
  bool WaitFor(const QByteArray& text, int timeoutMs, QByteArray* seen = nullptr)
  {
    for (;;) {
      const QByteArray message = Next(timeoutMs);
      if (message.isEmpty())
        return false;
      if (seen)
        *seen += message + '\n';
      if (message.contains(text))
        return true;
    }
  }

private:
  QByteArray FPath;
  int FFd = -1;
};
