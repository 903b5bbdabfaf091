#pragma once

#include <QString>

#include <zip.h>

// libzip's text for one of its error codes.
inline QString LibzipReason(int code)
{
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}
