/*
 * Holds the result that Run returns and moves a row index over it. FRow goes from 0 up to
 * RecordCount, which means Eof. Without a result the row count is 0, so the readers behave as on
 * an empty set or report a missing column.
 */
#include "db/Query.h"

#include "db/EDatabaseError.h"

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace db {

void Query::Open()
{
  // Drops the old rows first, so a Run that throws leaves the query closed.
  Close();
  FResult = Run();
  FNames.clear();
  if (FResult) {
    const int columns = PQnfields(FResult.get());
    for (int c = 0; c < columns; ++c)
      FNames.push_back(QString::fromUtf8(PQfname(FResult.get(), c)));
    // The index of the last row, which is -1 when the result is empty.
    ReadInOutParams(FResult.get(), PQntuples(FResult.get()) - 1);
  }
  FRow = 0;
  FActive = true;
}

void Query::Close()
{
  FResult.reset();
  FNames.clear();
  FRow = 0;
  FActive = false;
}

int Query::RecordCount() const
{
  return FResult ? PQntuples(FResult.get()) : 0;
}

bool Query::Eof() const
{
  return FRow >= RecordCount();
}

void Query::Next()
{
  if (FRow < RecordCount())
    ++FRow;
}

int Query::FieldCount() const
{
  return static_cast<int>(FNames.size());
}

QString Query::FieldName(int column) const
{
  return FNames.value(column);
}

int Query::FieldIndex(QStringView name) const
{
  // With duplicate column names the leftmost one is found.
  for (int c = 0; c < FNames.size(); ++c)
    if (FNames[c].compare(name, Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

FieldType Query::FieldTypeOf(int column) const
{
  if (!FResult || column < 0 || column >= FieldCount())
    return FieldType::ftUnknown;
  return Value::TypeOfOid(PQftype(FResult.get(), column));
}

unsigned int Query::FieldTypeOid(int column) const
{
  if (!FResult || column < 0 || column >= FieldCount())
    return 0;
  return PQftype(FResult.get(), column);
}

Value Query::Field(int column) const
{
  if (!FResult || column < 0 || column >= FieldCount())
    throw EDatabaseError(u"Column %1 does not exist in %2"_s.arg(column).arg(Name()));
  const unsigned int oid = PQftype(FResult.get(), column);
  // An empty set or a position past the end reads as a NULL of the column's type, and libpq is not
  // asked for a row that does not exist.
  if (Eof())
    return Value::Null(Value::TypeOfOid(oid));
  return Value::FromResult(oid, PQgetvalue(FResult.get(), FRow, column),
                           PQgetlength(FResult.get(), FRow, column),
                           PQgetisnull(FResult.get(), FRow, column) != 0);
}

Value Query::FieldByName(QStringView name) const
{
  const int column = FieldIndex(name);
  if (column < 0)
    throw EDatabaseError(u"Field '%1' not found in %2"_s.arg(name, Name()));
  return Field(column);
}

}  // namespace db
