#pragma once

#include <QString>

#include <locale.h>
#include <string.h>

#include <cerrno>
#include <clocale>
#include <cstring>

// The system's text for an error number; by default the calling thread's last one (errno). Always
// the C locale's English text, whatever the process locale is: the program's messages are English
// and the same message must read the same on every machine.
inline QString SystemReason(int error = errno)
{
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return QString::fromLocal8Bit(cLocale ? ::strerror_l(error, cLocale) : std::strerror(error));
}
