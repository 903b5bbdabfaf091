#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// The one error type of the database layer: a failed connect, prepare or statement. Carries the
// server's primary message and SQLSTATE; a lost session is flagged so that its owner can rebuild
// what lived in it (temporary tables, session settings).
class EDatabaseError : public std::runtime_error
{
public:
  explicit EDatabaseError(const QString& message, QString sqlState = {},
                          bool connectionLost = false)
      : std::runtime_error(message.toStdString()),
        FMessage(message),
        FSqlState(std::move(sqlState)),
        FConnectionLost(connectionLost)
  {
  }

  const QString& Message() const { return FMessage; }
  const QString& SqlState() const { return FSqlState; }
  bool IsConnectionLost() const { return FConnectionLost; }

private:
  QString FMessage;
  QString FSqlState;
  bool FConnectionLost;
};

}  // namespace db
