#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

// A socket that listens on 127.0.0.1 and never accepts: connecting succeeds, nothing answers.
class SilentPeer
{
public:
  SilentPeer()
  {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(FSocket, 8) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen");
    FPort = ntohs(address.sin_port);
  }
  ~SilentPeer() { ::close(FSocket); }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  int Port() const { return FPort; }

  // A port on which nothing listens (bound once, then released).
  static int UnusedPort()
  {
    const SilentPeer peer;
    return peer.Port();
  }

private:
  int FSocket = -1;
  int FPort = 0;
};
