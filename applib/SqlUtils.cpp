#include "applib/SqlUtils.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/TStringManager.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QThread>

using namespace Qt::StringLiterals;

bool ExecSQLCommand(db::Connection& Connection, const QString& Sql, const SqlParams& Params)
{
  // Statements with effects must not run twice: the command does not ask for repeating, so after
  // a lost session the error is raised on a connection that is usable again.
  db::Statement command(Connection, Sql, u"ExecSQLCommand"_s);
  for (const auto& [name, value] : Params)
    command.ParamByName(name).SetValue(value);
  command.Execute();
  return command.RowsAffected() > 0;
}

void ExecuteRetryingConflicts(db::Statement& Command, const QString& Component,
                              const std::function<void(int)>& Pause)
{
  constexpr int kRetries = 3;
  constexpr int kWaitsMs[kRetries] = {50, 100, 200};
  for (int retry = 1;; ++retry) {
    try {
      Command.Execute();
      return;
    } catch (const db::EDatabaseError& e) {
      const bool conflict = e.SqlState() == u"40P01"_s || e.SqlState() == u"40001"_s;
      if (!conflict || retry > kRetries)
        throw;
      EventLog::Instance().Write(
          EventType::etWarning, kServiceName,
          u"%1: %2 (retry %3 of %4)"_s.arg(Component, e.Message()).arg(retry).arg(kRetries));
      if (Pause)
        Pause(kWaitsMs[retry - 1]);
      else
        QThread::msleep(static_cast<unsigned long>(kWaitsMs[retry - 1]));
    }
  }
}

namespace {

bool IsForbiddenInFileName(char c)
{
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code == 127)
    return true;
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

// The look-up of each kind; the table name never comes from the caller.
const QString* LookupSqlOfKind(const QString& kind)
{
  static const std::pair<QString, QString> kLookups[] = {
      {u"Hotel"_s,
       u"select RecID from Hotel where Code in (:Code, :BlankFree) "
       "order by Code <> :Code, RecID limit 1"_s},
      {u"HolPack"_s,
       u"select RecID from HolPack where Code in (:Code, :BlankFree) "
       "order by Code <> :Code, RecID limit 1"_s},
      {u"Operator"_s,
       u"select RecID from Operator where Code in (:Code, :BlankFree) "
       "order by Code <> :Code, RecID limit 1"_s},
  };
  for (const auto& [name, sql] : kLookups)
    if (name == kind)
      return &sql;
  return nullptr;
}

}  // namespace

QString MakeSafeFileNamePart(const QString& Code, const QString& Kind, db::Connection& Connection)
{
  const QString blankFree = QString::fromStdU16String(
      StringManager.Replace(u" ", u"", Code.toStdU16String(), false, false, false, TCharSet()));

  // Byte-wise on UTF-8: every forbidden character is ASCII, so multi-byte characters stay whole.
  QByteArray part = blankFree.toUtf8();
  bool forbidden = false;
  for (char& c : part) {
    if (IsForbiddenInFileName(c)) {
      c = ' ';
      forbidden = true;
    }
  }
  // "." and ".." would name a folder, not a file.
  if (part == "." || part == "..") {
    part.fill(' ');
    forbidden = true;
  }
  if (!forbidden)
    return blankFree;

  const QString* sql = LookupSqlOfKind(Kind);
  if (!sql)
    return QString::fromUtf8(part);
  // No code in the back office holds NUL, and a parameter could not carry one.
  if (Code.contains(QChar(0)))
    return u"Err_Err"_s;

  db::Query lookup(Connection, *sql, u"MakeSafeFileNamePart"_s);
  lookup.SetRepeatOnConnectionLoss(true);  // reads only
  lookup.ParamByName(u"Code").SetString(Code);
  lookup.ParamByName(u"BlankFree").SetString(blankFree);
  lookup.Open();
  if (lookup.Eof())
    return u"Err_Err"_s;
  return u"Err_"_s + QString::number(lookup.Field(0).AsLargeInt());
}
