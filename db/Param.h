#pragma once

#include "db/Value.h"

#include <QString>

namespace db {

// A named template parameter: one value for every place the name occurs. Until a value is set it
// is unassigned, and running the command fails naming it. An in-out parameter is also updated
// from the column of the same name in the command's last result row.
class Param
{
public:
  explicit Param(QString name) : FName(std::move(name)) {}

  const QString& Name() const { return FName; }

  void SetValue(Value value)
  {
    FValue = std::move(value);
    FAssigned = true;
  }
  void SetBoolean(bool v) { SetValue(Value::Boolean(v)); }
  void SetSmallInt(qint16 v) { SetValue(Value::SmallInt(v)); }
  void SetInteger(qint32 v) { SetValue(Value::Integer(v)); }
  void SetLargeInt(qint64 v) { SetValue(Value::LargeInt(v)); }
  void SetFloat(double v) { SetValue(Value::Float(v)); }
  void SetDecimal(QString text) { SetValue(Value::Decimal(std::move(text))); }
  void SetString(QString v) { SetValue(Value::String(std::move(v))); }
  void SetDateTime(QDateTime v) { SetValue(Value::DateTime(std::move(v))); }
  void SetDate(QDate v) { SetValue(Value::Date(v)); }
  // A NULL that keeps its type, so that ":X is null or col = :X" resolves.
  void SetNull(FieldType type) { SetValue(Value::Null(type)); }
  void Clear()
  {
    FValue = Value();
    FAssigned = false;
  }

  const Value& GetValue() const { return FValue; }
  bool IsAssigned() const { return FAssigned; }
  bool IsNull() const { return FValue.IsNull(); }

  void SetInOut(bool inOut) { FInOut = inOut; }
  bool IsInOut() const { return FInOut; }

private:
  QString FName;
  Value FValue;
  bool FAssigned = false;
  bool FInOut = false;
};

}  // namespace db
