/*
 * Runs a command and takes from its result the in-out parameters and, for the ExecuteXml
 * overloads, one document cell. RunForDocument returns a pointer into the result, so the caller
 * keeps that result alive until the bytes are copied or written.
 */
#include "db/Statement.h"

#include "db/EDatabaseError.h"

#include <QIODevice>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace db {

void Statement::Execute()
{
  ResultPtr result = Run();
  if (result)
    ReadInOutParams(result.get(), PQntuples(result.get()) - 1);
}

qint64 Statement::RowsAffected() const
{
  qint64 sum = 0;
  for (const StatementOutcome& outcome : Outcomes()) {
    const QString& tag = outcome.CommandTag;
    // Other tags can carry a count as well: a SELECT reports the rows it returned, not rows it
    // changed.
    if (tag == u"INSERT"_s || tag == u"UPDATE"_s || tag == u"DELETE"_s || tag == u"MERGE"_s)
      sum += outcome.RowsAffected;
  }
  return sum;
}

const char* Statement::RunForDocument(ResultPtr& result, int& length)
{
  result = Run();
  length = 0;
  if (!result)
    return nullptr;
  PGresult* r = result.get();
  const int rows = PQntuples(r);
  // Done before the early returns below, so the parameters are updated even when the document is
  // NULL.
  ReadInOutParams(r, rows - 1);
  if (rows == 0)
    return nullptr;
  const int columns = PQnfields(r);
  for (int c = 0; c < columns; ++c) {
    const QString name = QString::fromUtf8(PQfname(r, c));
    const Param* param = FindParam(name);
    if (param && param->IsInOut())
      continue;
    // A NULL here ends the search; a later column is not tried in its place.
    if (PQgetisnull(r, 0, c))
      return nullptr;
    length = PQgetlength(r, 0, c);
    return PQgetvalue(r, 0, c);
  }
  return nullptr;
}

bool Statement::ExecuteXml(QByteArray& out)
{
  ResultPtr result;
  int length = 0;
  const char* document = RunForDocument(result, length);
  if (!document)
    return false;
  out.append(document, length);
  return true;
}

bool Statement::ExecuteXml(QIODevice& out)
{
  ResultPtr result;
  int length = 0;
  const char* document = RunForDocument(result, length);
  if (!document)
    return false;
  if (out.write(document, length) != length)
    throw EDatabaseError(u"Cannot write the document of %1: %2"_s.arg(Name(), out.errorString()));
  return true;
}

}  // namespace db
