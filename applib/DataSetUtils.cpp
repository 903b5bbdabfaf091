/*
 * Works on data sets as a whole: opens or closes those of a module, empties a memory table, and
 * copies a query's rows into one. The module helpers reach the sets only through
 * TDataModule::DataSets() and follow the order it returns.
 */
#include "applib/DataSetUtils.h"

#include "common/ScopeExit.h"

void CloseDataModuleDataSets(TDataModule& Module) noexcept
{
  try {
    for (db::DataSet* set : Module.DataSets()) {
      if (auto* table = dynamic_cast<mem::TMemTable*>(set)) {
        table->Close();
        table->DeleteTable();
      } else {
        set->Close();
      }
    }
  } catch (...) {
    // Runs at the module's end: nobody is left to tell.
  }
}

void OpenDataSetsByTag(TDataModule& Module, int Tag)
{
  // Sets that are already active are left alone and keep their current row.
  for (db::DataSet* set : Module.DataSets())
    if (set->Tag == Tag && !set->Active())
      set->Open();
}

void EmptyMemTable(mem::TMemTable& Table, bool Reopen)
{
  if (Table.Active())
    Table.Close();
  Table.EmptyTable();
  Table.ResetAutoInc();
  if (Reopen)
    Table.Open();
}

bool CopyQueryToMemTable(db::Query& Query, mem::TMemTable& MemTable)
{
  if (!Query.Active() || !MemTable.Active())
    return false;
  // Both end on their first row, however the copy ends.
  const ScopeExit firstAtEnd([&] {
    // Set up only after both sets are known to be active, so the early return above moves neither
    // of them.
    Query.First();
    MemTable.First();
  });

  // Which table field each query column goes to, looked up once.
  std::vector<std::pair<int, int>> targets;  // query column, table field
  for (int column = 0; column < Query.FieldCount(); ++column) {
    const int field = MemTable.FieldIndex(Query.FieldName(column));
    // A column without a matching field has a negative index; testing that first keeps FieldDef
    // from being asked about it.
    if (field >= 0 && !MemTable.FieldDef(field).AutoIncrement)
      targets.emplace_back(column, field);
  }

  std::vector<std::pair<int, db::Value>> values;
  for (Query.First(); !Query.Eof(); Query.Next()) {
    values.clear();
    for (const auto& [column, field] : targets) {
      db::Value value = Query.Field(column);
      // Only text and Booleans get a substitute; a NULL of another type goes to the table as NULL.
      if (value.IsNull()) {
        const db::FieldType type = MemTable.FieldDef(field).Type;
        if (type == db::FieldType::ftString)
          value = db::Value::String(QString());
        else if (type == db::FieldType::ftBoolean)
          value = db::Value::Boolean(false);
      }
      values.emplace_back(field, std::move(value));
    }
    MemTable.Append(values);
  }
  return true;
}

db::Value IfNullValue(const db::Value& Value, const db::Value& Default)
{
  return Value.IsNull() ? Default : Value;
}
