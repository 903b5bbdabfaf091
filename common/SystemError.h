#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// The system's text for an error number; by default the calling thread's last one (errno).
inline QString SystemReason(int error = errno)
{
  return QString::fromLocal8Bit(std::strerror(error));
}
