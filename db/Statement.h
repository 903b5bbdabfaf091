#pragma once

#include "db/Command.h"

#include <QByteArray>

class QIODevice;

namespace db {

// A command run for its effect, or for the one document its last statement returns (the FOR XML
// templates). After a run, in-out parameters hold the columns of the same name in the last
// statement's last row.
class Statement : public Command
{
public:
  using Command::Command;

  void Execute();

  // Rows that INSERT, UPDATE, DELETE and MERGE statements of the last run changed, summed.
  qint64 RowsAffected() const;

  // Runs the template and appends the document of its last result (one row; the first column
  // that is not an in-out parameter) to out, byte for byte as the server sent it (UTF-8). A NULL
  // document or no row writes nothing and returns false.
  bool ExecuteXml(QByteArray& out);
  bool ExecuteXml(QIODevice& out);

private:
  // Runs and finds the document cell; returns its bytes or nullptr.
  const char* RunForDocument(ResultPtr& result, int& length);
};

}  // namespace db
