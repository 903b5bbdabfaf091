#pragma once

#include "db/Command.h"
#include "db/Value.h"

#include <QString>
#include <QStringList>

namespace db {

// A data set as the module-wide helpers see it: something that opens, closes and tells whether it
// is open. Tag groups the sets that open together (0 = none).
class DataSet
{
public:
  virtual ~DataSet() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Active() const = 0;

  int Tag = 0;
};

// A command whose last statement returns rows. Open runs the template and holds every row of its
// last statement; the first row is current. Columns are found by name without regard to case
// (PostgreSQL folds unquoted names to lower case).
class Query : public Command, public DataSet
{
public:
  using Command::Command;

  void Open() override;
  void Close() override;
  bool Active() const override { return FActive; }

  bool Eof() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  void First() { FRow = 0; }
  void Next();
  int RecordCount() const;
  int RecNo() const { return FRow; }

  int FieldCount() const;
  QString FieldName(int column) const;
  int FieldIndex(QStringView name) const;  // -1 when there is no such column
  FieldType FieldTypeOf(int column) const;
  // The server's type OID of a column (tells timestamptz from timestamp, which share a field
  // type); 0 when the query is closed or there is no such column.
  unsigned int FieldTypeOid(int column) const;

  // Values of the current row; FieldByName raises when the column does not exist.
  Value Field(int column) const;
  Value FieldByName(QStringView name) const;

private:
  ResultPtr FResult;
  QStringList FNames;
  int FRow = 0;
  bool FActive = false;
};

}  // namespace db
