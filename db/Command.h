#pragma once

#include "db/Connection.h"
#include "db/Param.h"

#include <QString>

#include <memory>
#include <vector>

typedef struct pg_result PGresult;

namespace db {

struct PGresultDeleter
{
  void operator()(PGresult* result) const;
};
using ResultPtr = std::unique_ptr<PGresult, PGresultDeleter>;

// What one statement of a command reported.
struct StatementOutcome
{
  QString CommandTag;  // "INSERT", "UPDATE", "SELECT", "CREATE TABLE", ...
  qint64 RowsAffected = 0;
};

// The shared part of Query and Statement: an SQL template with ":Name" parameters and "&Name"
// macros, run statement by statement on one session, each statement prepared once and executed
// again with new values.
//
// Macros: a macro stands at the start of a line; its text (built by the program, never taken from
// outside) replaces the "&Name" token, and an empty macro leaves the rest of its line, which the
// templates keep a comment. Naming a parameter or macro that the template does not hold is an
// error.
//
// A template may name session scripts on its first line (see SessionScripts.h); they are
// installed before it runs whenever its session lacks them.
//
// A session lost during a run is re-established once. By default the error is then raised,
// flagged as a lost connection, on a connection that is usable again: a statement before the
// loss may have taken effect, and a writer must never run it twice. A command whose statements
// only read (temporary tables of its own aside) asks for repeating: it is then run again from its
// first statement, since the session's temporary tables went with the old session. A second loss,
// or a failed reconnect, raises.
//
// REQUIRES: used by the thread that owns the connection; the connection outlives the command.
class Command
{
public:
  Command(Connection& connection, QString sql = {}, QString name = {});
  virtual ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  void SetSQL(QString sql);
  const QString& SQL() const { return FSQL; }
  const QString& Name() const { return FName; }
  Connection& GetConnection() const { return FConnection; }

  Param& ParamByName(QStringView name);
  Param* FindParam(QStringView name);
  const std::vector<Param>& Params() const { return FParams; }

  void SetMacro(QStringView name, QString text);
  bool HasMacro(QStringView name) const;

  // Only for commands that change nothing outside their session (see above).
  void SetRepeatOnConnectionLoss(bool repeat) { FRepeatOnLoss = repeat; }

  // Outcomes of the statements of the last run, in order.
  const std::vector<StatementOutcome>& Outcomes() const { return FOutcomes; }

protected:
  // Runs every statement; the last statement's result is returned.
  ResultPtr Run();
  // Updates in-out parameters from the columns of the given row of a result.
  void ReadInOutParams(PGresult* result, int row);

private:
  struct Prepared
  {
    QByteArray Text;                // PostgreSQL text with $n
    std::vector<int> ParamIndexes;  // into FParams, one per $n
    QByteArray Name;
    quint64 Generation = 0;          // 0 = not prepared
    std::vector<unsigned int> Oids;  // types it was prepared with
  };
  struct MacroValue
  {
    QString Name;
    QString Text;
  };

  void Compile();
  void InstallSessionScripts();
  ResultPtr RunStatements();
  ResultPtr RunOne(Prepared& statement);
  void Deallocate();

  Connection& FConnection;
  QString FSQL;
  QString FName;
  std::vector<Param> FParams;
  std::vector<MacroValue> FMacros;
  QStringList FSessionScripts;
  std::vector<Prepared> FStatements;
  std::vector<StatementOutcome> FOutcomes;
  bool FCompiled = false;
  bool FRepeatOnLoss = false;
  quint64 FId;
  quint64 FPrepareCount = 0;
};

}  // namespace db
