#pragma once

#include <QString>

#include <stdexcept>

// Raised when a text does not convert to the value asked of it.
class EConvertError : public std::runtime_error
{
public:
  explicit EConvertError(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message)
  {
  }

  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};
