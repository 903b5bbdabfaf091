#pragma once

#include "common/SystemError.h"

#include <QString>

#include <zip.h>

#include <cstring>

// libzip's text for an error. libzip appends strerror's text in the process locale; that part is
// replaced by the C locale's, as SystemReason gives it.
inline QString LibzipReason(zip_error_t* error)
{
  QString text = QString::fromLocal8Bit(zip_error_strerror(error));
  if (zip_error_system_type(error) == ZIP_ET_SYS) {
    const int system = zip_error_code_system(error);
    const QString local = QString::fromLocal8Bit(std::strerror(system));
    if (text.endsWith(local)) {
      text.chop(local.size());
      text += SystemReason(system);
    }
  }
  return text;
}

// libzip's text for one of its error codes (libzip takes errno as the system part of a system
// error).
inline QString LibzipReason(int code)
{
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString text = LibzipReason(&error);
  zip_error_fini(&error);
  return text;
}

// The last error of an archive.
inline QString LibzipReason(zip_t* archive)
{
  return LibzipReason(::zip_get_error(archive));
}
