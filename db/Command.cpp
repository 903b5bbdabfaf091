/*
 * Turns an SQL template into prepared PostgreSQL statements and runs them in order on one session.
 * SetSQL collects the parameter and macro names; Run compiles when needed, and RunStatements then
 * installs the session scripts and hands each statement to RunOne, which binds the values and
 * executes it. The connection's generation number ties a prepared statement to the session that
 * knows it, so a new session leads to a new prepare. Failures travel as EDatabaseError, and Run
 * uses its lost flag to decide on a reconnect.
 */
#include "db/Command.h"

#include "db/EDatabaseError.h"
#include "db/SessionScripts.h"
#include "db/SqlScanner.h"

#include <libpq-fe.h>

#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Shared by the whole process and atomic, so commands made on different threads get different ids.
// The id goes into the names of prepared statements, which must not clash on a shared session.
std::atomic<quint64> gNextCommandId{1};

bool SameName(QStringView a, QStringView b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Raises the error that a failed libpq call left; a session that went bad is flagged as lost.
void CheckResult(PGresult* result, PGconn* handle)
{
  // libpq returns null when it could not send the command or ran out of memory; the reason is then
  // found on the connection handle. On success the result stays with the caller.
  if (result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
      return;
  }
  const bool lost = PQstatus(handle) == CONNECTION_BAD;
  QString message;
  QString state;
  if (result) {
    message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    if (message.isEmpty())
      message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    if (message.isEmpty() && PQresultStatus(result) != PGRES_FATAL_ERROR)
      message = u"unexpected result: "_s + QString::fromLatin1(PQresStatus(PQresultStatus(result)));
  }
  // The text is looked for from the most to the least specific source: the result's primary
  // message, its full message, the handle's message, then a fixed text.
  if (message.isEmpty())
    message = QString::fromUtf8(PQerrorMessage(handle)).trimmed().replace(u'\n', u' ');
  if (message.isEmpty())
    message = u"the server sent no reply"_s;
  // A break noticed by the client comes without a server code, so the standard SQLSTATE for a
  // connection failure is filled in.
  if (lost && state.isEmpty())
    state = u"08006"_s;
  // Freed only now, after its fields were copied into QStrings, and before the throw, because the
  // caller gets no chance to do it.
  if (result)
    PQclear(result);
  throw EDatabaseError(message, state, lost);
}

StatementOutcome OutcomeOf(PGresult* result)
{
  StatementOutcome outcome;
  QString tag = QString::fromLatin1(PQcmdStatus(result));
  // "INSERT 0 5" / "UPDATE 3" / "SELECT 10": the words before the counts.
  QStringList words = tag.split(u' ', Qt::SkipEmptyParts);
  while (!words.isEmpty() && !words.last().isEmpty() && words.last()[0].isDigit())
    words.removeLast();
  outcome.CommandTag = words.join(u' ');
  const char* rows = PQcmdTuples(result);
  // PQcmdTuples gives an empty string for commands without a count, such as CREATE TABLE; they
  // report 0 rows.
  outcome.RowsAffected = rows && *rows ? QByteArray(rows).toLongLong() : 0;
  return outcome;
}

}  // namespace

void PGresultDeleter::operator()(PGresult* result) const
{
  PQclear(result);
}

Command::Command(Connection& connection, QString sql, QString name)
    : FConnection(connection), FName(std::move(name)), FId(gNextCommandId++)
{
  SetSQL(std::move(sql));
}

Command::~Command()
{
  Deallocate();
}

void Command::SetSQL(QString sql)
{
  // Must come before FStatements is cleared, as the names to deallocate are kept there.
  Deallocate();
  FSQL = std::move(sql);
  FParams.clear();
  FMacros.clear();
  FStatements.clear();
  FCompiled = false;
  FSessionScripts = SessionScriptsOf(FSQL);
  // A name used several times gets one entry, whatever its case. The lists are built anew, so
  // values and macro texts set earlier are gone, and pointers or references to the old parameters
  // are no longer valid.
  const SqlScan scan = ScanSql(FSQL);
  for (const SqlScan::Token& macro : scan.Macros)
    if (!HasMacro(macro.Name))
      FMacros.push_back({macro.Name, {}});
  for (const SqlScan::Token& param : scan.Params)
    if (!FindParam(param.Name))
      FParams.emplace_back(param.Name);
}

Param* Command::FindParam(QStringView name)
{
  for (Param& param : FParams)
    if (SameName(param.Name(), name))
      return &param;
  return nullptr;
}

Param& Command::ParamByName(QStringView name)
{
  if (Param* param = FindParam(name))
    return *param;
  throw EDatabaseError(u"Parameter :%1 is not declared in %2"_s.arg(name, FName));
}

bool Command::HasMacro(QStringView name) const
{
  for (const MacroValue& macro : FMacros)
    if (SameName(macro.Name, name))
      return true;
  return false;
}

void Command::SetMacro(QStringView name, QString text)
{
  for (MacroValue& macro : FMacros) {
    if (SameName(macro.Name, name)) {
      // An unchanged text keeps the compiled and prepared statements; a changed one makes the next
      // Run compile again.
      if (macro.Text != text) {
        macro.Text = std::move(text);
        FCompiled = false;
      }
      return;
    }
  }
  throw EDatabaseError(u"Macro &%1 is not declared in %2"_s.arg(name, FName));
}

void Command::Compile()
{
  // Put the macros' texts in place of their tokens.
  QString expanded;
  {
    const SqlScan raw = ScanSql(FSQL);
    qsizetype from = 0;
    for (const SqlScan::Token& token : raw.Macros) {
      // Copies the text between tokens: for a token at position 10 with length 4, characters up to
      // 9 are copied, the macro's text follows, and copying goes on from 14.
      expanded += QStringView(FSQL).mid(from, token.Pos - from);
      for (const MacroValue& macro : FMacros)
        if (SameName(macro.Name, token.Name))
          expanded += macro.Text;
      from = token.Pos + token.Length;
    }
    expanded += QStringView(FSQL).mid(from);
  }

  // Split into statements and number each statement's parameters $1, $2, ...
  const SqlScan scan = ScanSql(expanded);
  // The expanded text was scanned afresh because macros shift positions and may bring statements
  // of their own. Parameters inside a macro's text must also occur in the template, since FParams
  // is filled from the template alone.
  std::vector<Prepared> statements;
  size_t nextParam = 0;
  for (const SqlScan::Segment& segment : scan.Statements) {
    // Passes over parameters in front of this segment. nextParam only moves forward, which relies
    // on the scan listing parameters in text order.
    while (nextParam < scan.Params.size() && scan.Params[nextParam].Pos < segment.Begin)
      ++nextParam;
    if (!segment.HasContent)
      continue;
    Prepared statement;
    QString text;
    qsizetype from = segment.Begin;
    for (; nextParam < scan.Params.size() && scan.Params[nextParam].Pos < segment.End;
         ++nextParam) {
      const SqlScan::Token& token = scan.Params[nextParam];
      int index = -1;
      for (size_t p = 0; p < FParams.size(); ++p)
        if (SameName(FParams[p].Name(), token.Name))
          index = static_cast<int>(p);
      if (index < 0)
        throw EDatabaseError(u"Parameter :%1 is not declared in %2"_s.arg(token.Name, FName));
      int number = 0;
      // A repeated parameter reuses its number, and numbering restarts with each statement: ":a,
      // :b, :a" becomes "$1, $2, $1" with two entries in ParamIndexes.
      for (size_t k = 0; k < statement.ParamIndexes.size(); ++k)
        if (statement.ParamIndexes[k] == index)
          number = static_cast<int>(k) + 1;
      if (number == 0) {
        statement.ParamIndexes.push_back(index);
        number = static_cast<int>(statement.ParamIndexes.size());
      }
      text += QStringView(expanded).mid(from, token.Pos - from);
      text += u'$' + QString::number(number);
      from = token.Pos + token.Length;
    }
    text += QStringView(expanded).mid(from, segment.End - from);
    statement.Text = text.toUtf8();
    statements.push_back(std::move(statement));
  }
  // Done only once all new statements are built, so an error above leaves the old ones and their
  // names in place.
  Deallocate();
  FStatements = std::move(statements);
  FCompiled = true;
}

void Command::Deallocate()
{
  // Without a connection the session's prepared statements are gone anyway, and another thread
  // must not use the owner's libpq handle.
  if (!FConnection.Connected() || !FConnection.IsOwnerThread())
    return;
  for (Prepared& statement : FStatements) {
    // A name from an earlier generation belongs to a session that has ended, so there is nothing
    // to release.
    if (statement.Generation == FConnection.Generation() && !statement.Name.isEmpty()) {
      PQclear(PQexec(FConnection.Handle(), "DEALLOCATE \"" + statement.Name + '"'));
      statement.Generation = 0;
    }
  }
}

ResultPtr Command::RunOne(Prepared& statement)
{
  PGconn* handle = FConnection.Handle();
  const size_t count = statement.ParamIndexes.size();
  std::vector<unsigned int> oids(count);
  // Owns the bytes that values points into, so it must live until PQexecPrepared returns.
  std::vector<QByteArray> texts(count);
  std::vector<const char*> values(count);
  std::vector<int> lengths(count);
  for (size_t k = 0; k < count; ++k) {
    const Param& param = FParams[statement.ParamIndexes[k]];
    if (!param.IsAssigned())
      throw EDatabaseError(u"Parameter :%1 of %2 has no value"_s.arg(param.Name(), FName));
    oids[k] = param.GetValue().ParamOid();
    // A null parameter leaves its pointer null, which libpq sends as SQL NULL; an empty string has
    // a valid pointer and length 0.
    if (!param.IsNull()) {
      texts[k] = param.GetValue().ToParamText();
      values[k] = texts[k].constData();
      lengths[k] = static_cast<int>(texts[k].size());
    }
  }

  // Parameter types are fixed at prepare time, so a value of another type needs a new prepare even
  // in the same session.
  if (statement.Generation != FConnection.Generation() || statement.Oids != oids) {
    if (statement.Generation == FConnection.Generation() && !statement.Name.isEmpty())
      PQclear(PQexec(handle, "DEALLOCATE \"" + statement.Name + '"'));
    // Reset first, so that a failing prepare leaves the statement marked as not prepared and the
    // next run tries again.
    statement.Generation = 0;
    // The counter gives every prepare a fresh name: command 7 uses "hb7_1", then "hb7_2".
    statement.Name = "hb" + QByteArray::number(FId) + '_' + QByteArray::number(++FPrepareCount);
    PGresult* prepared = PQprepare(handle, statement.Name.constData(), statement.Text.constData(),
                                   static_cast<int>(count), oids.data());
    CheckResult(prepared, handle);
    PQclear(prepared);
    statement.Generation = FConnection.Generation();
    statement.Oids = oids;
  }

  // The null format array and the final 0 select text format for both parameters and results.
  PGresult* result = PQexecPrepared(handle, statement.Name.constData(), static_cast<int>(count),
                                    values.data(), lengths.data(), nullptr, 0);
  CheckResult(result, handle);
  FOutcomes.push_back(OutcomeOf(result));
  return ResultPtr(result);
}

void Command::InstallSessionScripts()
{
  for (const QString& name : FSessionScripts) {
    if (FConnection.HasSessionScript(name))
      continue;
    const QString* text = FindSessionScript(name);
    if (!text)
      throw EDatabaseError(u"Session script %1 of %2 is not known"_s.arg(name, FName));
    PGconn* handle = FConnection.Handle();
    PGresult* result = PQexec(handle, text->toUtf8().constData());
    CheckResult(result, handle);
    PQclear(result);
    // Marked only after success, so a script that failed is tried again on the next run.
    FConnection.MarkSessionScript(name);
  }
}

ResultPtr Command::RunStatements()
{
  InstallSessionScripts();
  // Cleared on each pass, so a repeated run does not keep outcomes of the pass that broke off.
  FOutcomes.clear();
  ResultPtr last;
  const StatementObserver& observer = FConnection.Observer();
  int index = 0;
  for (Prepared& statement : FStatements) {
    // Frees the previous result before the next statement runs; only the last one is returned.
    // With no statements the result is null, which ReadInOutParams accepts.
    last.reset();
    if (!observer) {
      last = RunOne(statement);
      continue;
    }
    StatementEvent event;
    event.Component = FName;
    event.Index = index++;
    event.BackendPid = FConnection.BackendPid();
    observer(event);
    // The observer hears of each statement twice, and the second call carries the duration. A
    // failed statement is reported as well before its error goes on to Run.
    event.Before = false;
    const auto started = std::chrono::steady_clock::now();
    try {
      last = RunOne(statement);
    } catch (const EDatabaseError& error) {
      event.DurationUs = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
      event.Ok = false;
      event.Error = error.Message();
      observer(event);
      throw;
    }
    event.DurationUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    observer(event);
  }
  return last;
}

ResultPtr Command::Run()
{
  FConnection.AssertOwner();
  if (!FCompiled)
    Compile();
  // At most two passes. A loss in pass 0 reopens the connection, then repeats or raises according
  // to FRepeatOnLoss; a loss in pass 1 raises at once. Errors other than a lost connection are
  // never retried.
  for (int attempt = 0;; ++attempt) {
    FConnection.EnsureOpen();
    try {
      return RunStatements();
    } catch (const EDatabaseError& error) {
      if (!error.IsConnectionLost() || attempt > 0)
        throw;
      const Status reconnect = FConnection.Open();
      if (!reconnect)
        throw EDatabaseError(error.Message() + u"; reconnect failed: "_s + reconnect.Message(),
                             error.SqlState(), true);
      if (!FRepeatOnLoss)
        throw;
    }
  }
}

void Command::ReadInOutParams(PGresult* result, int row)
{
  // A missing result or a row out of range leaves the parameters as they are.
  if (!result || row < 0 || row >= PQntuples(result))
    return;
  for (Param& param : FParams) {
    if (!param.IsInOut())
      continue;
    const int columns = PQnfields(result);
    for (int c = 0; c < columns; ++c) {
      // The first column with the parameter's name, in any case, supplies the value and its type;
      // a parameter without such a column keeps its old value.
      if (SameName(QString::fromUtf8(PQfname(result, c)), param.Name())) {
        param.SetValue(Value::FromResult(PQftype(result, c), PQgetvalue(result, row, c),
                                         PQgetlength(result, row, c),
                                         PQgetisnull(result, row, c) != 0));
        break;
      }
    }
  }
}

}  // namespace db
