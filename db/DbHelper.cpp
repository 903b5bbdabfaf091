/*
 * Helpers over Value and Query that choose between two values, format a value as text and walk the
 * rows of a data set.
 */
#include "db/DbHelper.h"

#include "common/DateTimeText.h"

namespace db {

Value VarIIf(bool Condition, Value TrueValue, Value FalseValue)
{
  Value& chosen = Condition ? TrueValue : FalseValue;
  const Value& other = Condition ? FalseValue : TrueValue;
  // VarIIf(false, Value::DateTime(d), Value()) returns a NULL of type ftDateTime.
  if (chosen.IsNull() && chosen.Type() == FieldType::ftUnknown)
    return Value::Null(other.Type());
  return std::move(chosen);
}

QString VarToText(const Value& AValue)
{
  if (AValue.IsNull())
    return {};
  switch (AValue.Type()) {
    case FieldType::ftDateTime:
      return DateTimeToStr(AValue.AsDateTime());
    case FieldType::ftDate:
      return DateTimeToStr(QDateTime(AValue.AsDate(), QTime(0, 0)));
    default:
      return AValue.AsString();
  }
}

void EnumerateDataSet(Query* Data, const TMtdHelper<>& Enum)
{
  if (!Data || !Enum)
    return;
  bool Continue = true;
  Data->First();
  while (!Data->Eof()) {
    Enum(Continue);
    // Leaves before Next, so the row that ended the walk stays current.
    if (!Continue)
      return;
    Data->Next();
  }
}

}  // namespace db
