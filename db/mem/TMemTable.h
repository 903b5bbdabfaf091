#pragma once

#include "db/Query.h"
#include "db/Value.h"

#include <QString>

#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

namespace mem {

// An in-memory SQLite database that holds memory tables. It lives as long as its owner keeps it;
// its tables go with it.
//
// REQUIRES: created, used and destroyed by one thread (checked in debug builds); the database
// outlives every table object bound to it.
class TMemDatabase
{
public:
  TMemDatabase();
  ~TMemDatabase();
  TMemDatabase(const TMemDatabase&) = delete;
  TMemDatabase& operator=(const TMemDatabase&) = delete;

  sqlite3* Handle() const { return FDb; }
  // Whether a table of that name (without regard to case) is in the database.
  bool TableExists(const QString& name) const;

  void AssertOwner() const;

private:
  sqlite3* FDb = nullptr;
  std::thread::id FOwner;
};

// One field of a memory table.
struct TMemField
{
  QString Name;
  db::FieldType Type = db::FieldType::ftString;
  int Size = 0;                // characters of a string field; 0 = no limit
  bool ReadOnly = false;       // a value for it is refused
  bool AutoIncrement = false;  // an integer numbered from the table's counter; at most one
};

// A table of a memory database: typed fields, rows in the order they were appended, a current
// row. Field names are matched without regard to case.
//
// Values convert to the field's type when they are appended: a value that does not convert, a
// text longer than its field (text is never cut) and a value for a read-only or auto-increment
// field raise db::EDatabaseError and append nothing. An auto-increment field is numbered from the
// table's counter, which emptying the table keeps and ResetAutoInc sets back to the start.
//
// REQUIRES: used by the database's owning thread.
class TMemTable : public db::DataSet
{
public:
  TMemTable(TMemDatabase& database, QString tableName, std::vector<TMemField> fields);
  // Leaves the table in its database.
  ~TMemTable() override = default;
  TMemTable(const TMemTable&) = delete;
  TMemTable& operator=(const TMemTable&) = delete;

  const QString& TableName() const { return FTableName; }

  // Creates the table in its database when it is not there, then makes the first row current.
  void Open() override;
  void Close() override;
  bool Active() const override { return FActive; }

  // Whether the table is in its database.
  bool Exists() const;
  // Closes the table and removes it from its database.
  void DeleteTable();
  // Deletes every row (open or closed); the auto-increment counter stays where it was.
  void EmptyTable();
  // The next appended row's auto-increment field gets 1 again.
  void ResetAutoInc();

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  const TMemField& FieldDef(int index) const { return FFields.at(static_cast<size_t>(index)); }
  int FieldIndex(QStringView name) const;  // -1 when there is no such field

  // Appends one row with the given field values (by field index; the others NULL) and makes it
  // current. REQUIRES: the table is open.
  void Append(const std::vector<std::pair<int, db::Value>>& values);

  int RecordCount() const { return static_cast<int>(FRowIds.size()); }
  bool Eof() const { return FRow >= RecordCount(); }
  void First() { FRow = 0; }
  void Next();
  int RecNo() const { return FRow; }

  // Values of the current row; FieldByName raises when the field does not exist.
  db::Value Field(int index) const;
  db::Value FieldByName(QStringView name) const;

private:
  void CheckOpen(const char* operation) const;
  void CreateTable();
  void ReadRowIds();
  [[noreturn]] void Raise(const QString& message) const;

  TMemDatabase& FDatabase;
  QString FTableName;
  std::vector<TMemField> FFields;
  std::vector<long long> FRowIds;
  int FRow = 0;
  bool FActive = false;
};

}  // namespace mem
