#pragma once

#include "db/Query.h"
#include "db/Value.h"
#include "db/mem/TMemTable.h"

#include <vector>

// A module that owns data sets: the data module, and any other holder of queries and memory
// tables that the module-wide helpers below walk.
class TDataModule
{
public:
  virtual ~TDataModule() = default;
  // The module's data sets in declaration order; connections and commands are no data sets.
  virtual std::vector<db::DataSet*> DataSets() = 0;
};

// Closes every data set of the module in order; a memory table is also removed from its memory
// database. Connections stay as they are. Never raises: an error ends the walk, and the sets
// after it stay as they were (it runs from destructors).
void CloseDataModuleDataSets(TDataModule& Module) noexcept;

// Opens every closed data set of the module whose Tag equals Tag, in order. Errors pass to the
// caller; the sets opened before the error stay open.
void OpenDataSetsByTag(TDataModule& Module, int Tag);

// Closes the table, deletes its rows, sets its auto-increment counter back to the start and, when
// Reopen, opens it again. Errors pass to the caller.
void EmptyMemTable(mem::TMemTable& Table, bool Reopen);

// Appends every row of Query to MemTable, field by field: each query column goes to the table
// field of the same name (without regard to case); columns without a field, and auto-increment
// fields, are skipped. A NULL text arrives as "", a NULL Boolean as false. Values convert to the
// field's type and text is never cut.
//
// False, and nothing changed, when either data set is closed. Otherwise true; an error (a value
// that does not convert) passes to the caller, and the rows appended before it stay. In every
// case both data sets end on their first row.
bool CopyQueryToMemTable(db::Query& Query, mem::TMemTable& MemTable);

// Value, or Default when Value is NULL.
db::Value IfNullValue(const db::Value& Value, const db::Value& Default);
