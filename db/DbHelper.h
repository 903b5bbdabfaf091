#pragma once

#include "common/TMtdHelper.h"
#include "db/Query.h"
#include "db/Value.h"

#include <QString>

// The general helpers that work on the data layer's values and row queries. They live beside the
// value type, so that dependencies point from data to common only.

namespace db {

// TrueValue when Condition holds, otherwise FalseValue; both are evaluated by the caller. The
// data providers pass a NULL for an absent filter, e.g. VarIIf(d > THelper::MinDate(),
// Value::DateTime(d), Value()). An untyped NULL chosen here takes the type of the other value,
// so that the parameter it is bound to keeps its type: the server cannot type a parameter that
// a statement only tests with "is null".
Value VarIIf(bool Condition, Value TrueValue, Value FalseValue);

// The value as text: NULL gives "", text stays as it is, integers are digits, Booleans "True" or
// "False", decimals keep "." and their scale ("12.50"), dates and date-times go through
// DateTimeToStr, times read "HH:mm:ss".
QString VarToText(const Value& AValue);

// Moves Data to its first row and calls Enum once per row until Enum sets Continue to false or
// the rows end. A null Data or an empty Enum does nothing. What Enum throws passes on.
// REQUIRES: Data is open; Enum does not reopen or close it.
void EnumerateDataSet(Query* Data, const TMtdHelper<>& Enum);

}  // namespace db
