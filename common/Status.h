#pragma once

#include <QString>

// The small result that database, file and settings code return instead of raising:
// success, or failure with a message (and, for the database, the server's SQLSTATE).
class [[nodiscard]] Status
{
public:
  Status() = default;

  static Status Ok() { return Status(); }
  static Status Error(QString message, QString code = {})
  {
    Status s;
    s.FFailed = true;
    s.FMessage = std::move(message);
    s.FCode = std::move(code);
    return s;
  }

  bool IsOk() const { return !FFailed; }
  explicit operator bool() const { return !FFailed; }
  const QString& Message() const { return FMessage; }
  const QString& Code() const { return FCode; }

private:
  bool FFailed = false;
  QString FMessage;
  QString FCode;
};
