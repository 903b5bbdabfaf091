#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <variant>

namespace db {

// The local date-time of a wall-clock date and time. A time that local time skips (a gap where the
// clock jumps forward, e.g. midnight of 2024-09-08 in America/Santiago) moves forward by the
// gap's length instead of giving an invalid value. Invalid only when date or time is.
QDateTime LocalDateTime(const QDate& date, const QTime& time);

// Type of a parameter or a result column.
enum class FieldType {
  ftUnknown,
  ftBoolean,
  ftSmallInt,
  ftInteger,
  ftLargeInt,
  ftFloat,
  ftDecimal,  // held as its text, so that the scale survives ("12.50")
  ftString,
  ftDateTime,  // timestamp without time zone, read and written as local wall time
  ftDate,
  ftTime,
  ftBytes,
};

// A typed value that may be NULL. Reading a NULL gives the type's empty value (0, "", false, an
// invalid date), as the database components did; IsNull tells them apart.
class Value
{
public:
  Value() = default;

  static Value Null(FieldType type);
  static Value Boolean(bool v);
  static Value SmallInt(qint16 v);
  static Value Integer(qint32 v);
  static Value LargeInt(qint64 v);
  static Value Float(double v);
  static Value Decimal(QString text);
  static Value String(QString v);
  static Value DateTime(QDateTime v);
  static Value Date(QDate v);
  static Value Time(QTime v);
  static Value Bytes(QByteArray v);

  FieldType Type() const { return FType; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(FData); }

  bool AsBoolean() const;
  qint32 AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  QString AsString() const;
  QDateTime AsDateTime() const;
  QDate AsDate() const;
  QTime AsTime() const;
  QByteArray AsBytes() const;

  bool operator==(const Value& other) const;

  // The PostgreSQL text form used to bind this value (not valid for NULL).
  QByteArray ToParamText() const;
  // The type's PostgreSQL OID for binding.
  unsigned int ParamOid() const;

  // Builds a value from a result cell in text format.
  static Value FromResult(unsigned int oid, const char* text, int length, bool isNull);
  static FieldType TypeOfOid(unsigned int oid);

private:
  using Data = std::variant<std::monostate, bool, qint64, double, QString, QDateTime, QDate, QTime,
                            QByteArray>;
  Value(FieldType type, Data data) : FType(type), FData(std::move(data)) {}

  FieldType FType = FieldType::ftUnknown;
  Data FData;
};

}  // namespace db
