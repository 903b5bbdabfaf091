/*
 * Converts between the server's text form of a value, the typed Value and the text sent back as a
 * parameter. FromResult picks a field type from the column's OID and parses the text; ToParamText
 * and ParamOid give the outgoing text and its type. FType and the alternative held in FData may
 * differ, because a text that does not parse is kept as a QString under the column's type. The As
 * methods therefore look at the stored alternative and raise an EDatabaseError when no conversion
 * fits.
 */
#include "db/Value.h"

#include "db/EDatabaseError.h"
#include "db/TypeOids.h"

#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Reads exactly count characters, so the caller checks the length first. The result -1 tells a
// non-digit apart from a real 0.
int Digits(const char* p, int count)
{
  int v = 0;
  for (int i = 0; i < count; ++i) {
    if (p[i] < '0' || p[i] > '9')
      return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// "HH:MM:SS[.ffffff]" at p; returns the characters used, 0 when it is no time. PostgreSQL's
// "24:00:00" (the end of the day) sets endOfDay and gives 00:00: the caller decides whether that
// is the next day's midnight (a timestamp) or the day's last moment (a time).
int ParseTime(const char* p, int length, QTime& time, bool& endOfDay)
{
  endOfDay = false;
  if (length < 8 || p[2] != ':' || p[5] != ':')
    return 0;
  const int h = Digits(p, 2), m = Digits(p + 3, 2), s = Digits(p + 6, 2);
  if (h < 0 || m < 0 || s < 0)
    return 0;
  int used = 8;
  int ms = 0;
  if (used < length && p[used] == '.') {
    ++used;
    // The weight falls 100, 10, 1 and then 0, so digits past the third are read but add nothing:
    // ".123456" gives 123 ms, ".5" gives 500 ms. The fraction is cut, not rounded.
    int scale = 100;
    while (used < length && p[used] >= '0' && p[used] <= '9') {
      ms += (p[used] - '0') * scale;
      scale /= 10;
      ++used;
    }
  }
  if (h == 24) {
    if (m != 0 || s != 0 || ms != 0)
      return 0;
    endOfDay = true;
    time = QTime(0, 0);
    return used;
  }
  time = QTime(h, m, s, ms);
  // QTime rejects what the digit checks let through, such as minute 75.
  return time.isValid() ? used : 0;
}

// A time of day; "24:00:00" is the day's last representable moment.
bool ParseTimeOfDay(const char* p, int length, QTime& time)
{
  bool endOfDay = false;
  if (ParseTime(p, length, time, endOfDay) == 0)
    return false;
  if (endOfDay)
    time = QTime(23, 59, 59, 999);
  return true;
}

// Looks at the first ten characters and ignores the rest, so it also reads the front of a
// timestamp; a caller that needs a pure date checks what follows. The year must have four digits,
// and "2024-02-30" fails in QDate.
bool ParseDate(const char* p, int length, QDate& date)
{
  if (length < 10 || p[4] != '-' || p[7] != '-')
    return false;
  const int y = Digits(p, 4), mo = Digits(p + 5, 2), d = Digits(p + 8, 2);
  if (y < 0 || mo < 0 || d < 0)
    return false;
  date = QDate(y, mo, d);
  return date.isValid();
}

// The result is in local time. The direct path needs 19 characters: ten for the date, one
// separator and eight for the time, which starts at index 11. Other forms, such as
// "2024-05-01T10:30", go to Qt's ISO parser.
QDateTime ParseTimestamp(const char* p, int length, bool withZone)
{
  QDate date;
  QTime time;
  bool endOfDay = false;
  const int timeLength = ParseDate(p, length, date) && length >= 19
                             ? ParseTime(p + 11, length - 11, time, endOfDay)
                             : 0;
  if (timeLength == 0) {
    QDateTime v = QDateTime::fromString(QString::fromUtf8(p, length), Qt::ISODateWithMs);
    if (v.isValid() || v.timeSpec() != Qt::LocalTime)
      return v;
    // A local wall time that the zone skips (fromString gives an invalid value for it).
    return LocalDateTime(v.date(), v.time());
  }
  // "2024-12-31 24:00:00" becomes 2025-01-01 00:00.
  if (endOfDay)
    date = date.addDays(1);
  const int used = 11 + timeLength;
  if (withZone && used + 3 <= length && (p[used] == '+' || p[used] == '-')) {
    // The sign covers the minutes too: "-03:30" gives -(10800 + 1800) = -12600 seconds. An offset
    // without minutes, such as "+02", counts them as 0.
    const int sign = p[used] == '-' ? -1 : 1;
    const int h = Digits(p + used + 1, 2);
    const int m = (used + 6 <= length && p[used + 3] == ':') ? Digits(p + used + 4, 2) : 0;
    if (h >= 0 && m >= 0) {
      const int offset = sign * (h * 3600 + m * 60);
      return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    }
  }
  return LocalDateTime(date, time);
}

// Whole text as a number in the C locale's form, whatever the process locale is.
template <typename T>
bool ParseNumber(const char* p, int length, T& v)
{
  // from_chars stops at the first character that does not fit. Comparing with end rejects "12abc",
  // which would otherwise pass as 12.
  const char* end = p + length;
  const auto [rest, error] = std::from_chars(p, end, v);
  return error == std::errc() && rest == end;
}

QByteArray DecodeByteaHex(const char* p, int length)
{
  // Text without the "\x" prefix is taken as the bytes themselves. With it, "\x4869" gives the two
  // bytes 48 and 69 in hex.
  if (length < 2 || p[0] != '\\' || p[1] != 'x')
    return QByteArray(p, length);
  return QByteArray::fromHex(QByteArray::fromRawData(p + 2, length - 2));
}

// Being noreturn, it can end a function that has a return type without a return after it.
[[noreturn]] void ConversionError(const QString& text, const char* what)
{
  throw EDatabaseError(u"\"%1\" is not a valid %2"_s.arg(text, QLatin1StringView(what)));
}

}  // namespace

QDateTime LocalDateTime(const QDate& date, const QTime& time)
{
  QDateTime v(date, time);
  if (v.isValid() || !date.isValid() || !time.isValid())
    return v;
  // The wall time lies in a gap (the clock jumped over it). Read it with the offset in force
  // before the gap, which lands the same distance past the jump: 00:00 in a skipped hour is 01:00.
  const QDateTime wallAsUtc(date, time, QTimeZone(0));
  // Example: the clock jumps from 00:00 to 01:00 as the offset goes from -3 to -2 hours. The
  // offset a day earlier is -10800, so 00:00 becomes 03:00 UTC, which is 01:00 local. A whole day
  // back outweighs the error of treating the wall time as UTC, which is less than a day.
  const int before = wallAsUtc.addDays(-1).toLocalTime().offsetFromUtc();
  return wallAsUtc.addSecs(-before).toLocalTime();
}

Value Value::Null(FieldType type)
{
  // The type survives beside the empty alternative, so a NULL parameter still has an OID.
  return Value(type, std::monostate{});
}
Value Value::Boolean(bool v)
{
  return Value(FieldType::ftBoolean, v);
}
Value Value::SmallInt(qint16 v)
{
  // The integer factories share one qint64 alternative; FType alone remembers the width that
  // ParamOid reports.
  return Value(FieldType::ftSmallInt, qint64(v));
}
Value Value::Integer(qint32 v)
{
  return Value(FieldType::ftInteger, qint64(v));
}
Value Value::LargeInt(qint64 v)
{
  return Value(FieldType::ftLargeInt, v);
}
Value Value::Float(double v)
{
  return Value(FieldType::ftFloat, v);
}
Value Value::Decimal(QString text)
{
  // Kept as text, so that no digit or trailing zero is lost: "12.50" stays "12.50".
  return Value(FieldType::ftDecimal, std::move(text));
}
Value Value::String(QString v)
{
  return Value(FieldType::ftString, std::move(v));
}
Value Value::DateTime(QDateTime v)
{
  // An invalid date-time turns into a typed NULL, so a caller may pass an empty QDateTime for "no
  // value". Date and Time do the same.
  if (!v.isValid())
    return Null(FieldType::ftDateTime);
  return Value(FieldType::ftDateTime, std::move(v));
}
Value Value::Date(QDate v)
{
  if (!v.isValid())
    return Null(FieldType::ftDate);
  return Value(FieldType::ftDate, v);
}
Value Value::Time(QTime v)
{
  if (!v.isValid())
    return Null(FieldType::ftTime);
  return Value(FieldType::ftTime, v);
}
Value Value::Bytes(QByteArray v)
{
  return Value(FieldType::ftBytes, std::move(v));
}

bool Value::AsBoolean() const
{
  // NULL reads as false here and as 0 or an empty value in the other As methods; a caller that
  // must tell them apart asks IsNull first.
  if (IsNull())
    return false;
  if (auto b = std::get_if<bool>(&FData))
    return *b;
  if (auto i = std::get_if<qint64>(&FData))
    return *i != 0;
  if (auto d = std::get_if<double>(&FData))
    return *d != 0;
  if (auto s = std::get_if<QString>(&FData)) {
    const QString t = s->trimmed().toLower();
    if (t == u"true"_s || t == u"t"_s || t == u"1"_s || t == u"y"_s || t == u"yes"_s)
      return true;
    // Blank text counts as false, while a word in neither list raises an error.
    if (t == u"false"_s || t == u"f"_s || t == u"0"_s || t == u"n"_s || t == u"no"_s || t.isEmpty())
      return false;
    ConversionError(*s, "Boolean");
  }
  ConversionError(AsString(), "Boolean");
}

qint64 Value::AsLargeInt() const
{
  if (IsNull())
    return 0;
  if (auto i = std::get_if<qint64>(&FData))
    return *i;
  if (auto b = std::get_if<bool>(&FData))
    return *b ? 1 : 0;
  // Cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
  if (auto d = std::get_if<double>(&FData))
    return static_cast<qint64>(std::trunc(*d));
  if (auto s = std::get_if<QString>(&FData)) {
    bool ok = false;
    const qint64 v = s->trimmed().toLongLong(&ok);
    if (ok)
      return v;
    // A decimal may lose its fraction, plain text may not: Decimal "12.50" gives 12, String
    // "12.50" raises an error.
    if (FType == FieldType::ftDecimal) {
      const double d = s->toDouble(&ok);
      if (ok)
        return static_cast<qint64>(std::trunc(d));
    }
    ConversionError(*s, "integer");
  }
  ConversionError(AsString(), "integer");
}

qint32 Value::AsInteger() const
{
  const qint64 v = AsLargeInt();
  // 2147483648 raises an error instead of wrapping round to a negative number.
  if (v < INT32_MIN || v > INT32_MAX)
    ConversionError(QString::number(v), "32-bit integer");
  return static_cast<qint32>(v);
}

double Value::AsFloat() const
{
  if (IsNull())
    return 0;
  if (auto d = std::get_if<double>(&FData))
    return *d;
  if (auto i = std::get_if<qint64>(&FData))
    return static_cast<double>(*i);
  if (auto b = std::get_if<bool>(&FData))
    return *b ? 1 : 0;
  if (auto s = std::get_if<QString>(&FData)) {
    bool ok = false;
    const double v = s->trimmed().toDouble(&ok);
    if (ok)
      return v;
    ConversionError(*s, "number");
  }
  ConversionError(AsString(), "number");
}

QString Value::AsString() const
{
  if (IsNull())
    return {};
  if (auto s = std::get_if<QString>(&FData))
    return *s;
  if (auto i = std::get_if<qint64>(&FData))
    return QString::number(*i);
  if (auto b = std::get_if<bool>(&FData))
    return *b ? u"True"_s : u"False"_s;
  // Fifteen digits keep 0.1 readable as "0.1"; ToParamText uses 17 where the exact value matters.
  if (auto d = std::get_if<double>(&FData))
    return QString::number(*d, 'g', 15);
  // Milliseconds are dropped in this text; ToParamText keeps them.
  if (auto dt = std::get_if<QDateTime>(&FData))
    return dt->toString(u"yyyy-MM-ddTHH:mm:ss"_s);
  if (auto da = std::get_if<QDate>(&FData))
    return da->toString(u"yyyy-MM-dd"_s);
  if (auto t = std::get_if<QTime>(&FData))
    return t->toString(u"HH:mm:ss"_s);
  if (auto bytes = std::get_if<QByteArray>(&FData))
    return QString::fromUtf8(*bytes);
  return {};
}

QDateTime Value::AsDateTime() const
{
  if (IsNull())
    return {};
  if (auto dt = std::get_if<QDateTime>(&FData))
    return *dt;
  // Goes through LocalDateTime because midnight itself may be skipped by a clock change.
  if (auto da = std::get_if<QDate>(&FData))
    return LocalDateTime(*da, QTime(0, 0));
  if (auto s = std::get_if<QString>(&FData)) {
    const QByteArray utf8 = s->toUtf8();
    QDateTime v = ParseTimestamp(utf8.constData(), int(utf8.size()), false);
    if (v.isValid())
      return v;
    ConversionError(*s, "date-time");
  }
  ConversionError(AsString(), "date-time");
}

QDate Value::AsDate() const
{
  if (IsNull())
    return {};
  if (auto da = std::get_if<QDate>(&FData))
    return *da;
  if (auto dt = std::get_if<QDateTime>(&FData))
    return dt->date();
  if (auto s = std::get_if<QString>(&FData)) {
    // A date is read as a date: its midnight may be a local time that does not exist.
    const QByteArray utf8 = s->toUtf8();
    QDate date;
    // Takes a bare date or one followed by a blank or "T". ParseDate has made sure of ten
    // characters, and index 10 is read just when there are more. Anything else goes to AsDateTime,
    // which parses it or raises an error.
    if (ParseDate(utf8.constData(), int(utf8.size()), date) &&
        (utf8.size() == 10 || utf8[10] == ' ' || utf8[10] == 'T'))
      return date;
  }
  return AsDateTime().date();
}

QTime Value::AsTime() const
{
  if (IsNull())
    return {};
  if (auto t = std::get_if<QTime>(&FData))
    return *t;
  if (auto dt = std::get_if<QDateTime>(&FData))
    return dt->time();
  if (auto s = std::get_if<QString>(&FData)) {
    const QByteArray utf8 = s->toUtf8();
    QTime t;
    if (ParseTimeOfDay(utf8.constData(), int(utf8.size()), t))
      return t;
    ConversionError(*s, "time");
  }
  ConversionError(AsString(), "time");
}

QByteArray Value::AsBytes() const
{
  if (IsNull())
    return {};
  if (auto bytes = std::get_if<QByteArray>(&FData))
    return *bytes;
  return AsString().toUtf8();
}

bool Value::operator==(const Value& other) const
{
  // Types must match as well: Integer(1) differs from LargeInt(1), and Decimal "1.0" from "1.00",
  // since decimals compare as text.
  return FType == other.FType && FData == other.FData;
}

// The text does not show a NULL: a NULL integer gives "0" and a NULL Boolean "f". The caller has
// to test IsNull first.
QByteArray Value::ToParamText() const
{
  switch (FType) {
    case FieldType::ftBoolean:
      return AsBoolean() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case FieldType::ftSmallInt:
    case FieldType::ftInteger:
    case FieldType::ftLargeInt:
      return QByteArray::number(AsLargeInt());
    case FieldType::ftFloat:
      // Seventeen significant digits are enough for a double to come back unchanged.
      return QByteArray::number(AsFloat(), 'g', 17);
    case FieldType::ftDateTime:
      // Local wall time without an offset, matching the kTimestamp that ParamOid reports.
      return AsDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toLatin1();
    case FieldType::ftDate:
      return AsDate().toString(u"yyyy-MM-dd"_s).toLatin1();
    case FieldType::ftTime:
      return AsTime().toString(u"HH:mm:ss.zzz"_s).toLatin1();
    case FieldType::ftBytes:
      // The server's hex input form carries zero bytes through a text parameter: the bytes 01 and
      // FF become "\x01ff".
      return QByteArrayLiteral("\\x") + AsBytes().toHex();
    case FieldType::ftDecimal:
    case FieldType::ftString:
    case FieldType::ftUnknown:
      break;
  }
  return AsString().toUtf8();
}

unsigned int Value::ParamOid() const
{
  switch (FType) {
    case FieldType::ftBoolean:
      return kBool;
    case FieldType::ftSmallInt:
      return kInt2;
    case FieldType::ftInteger:
      return kInt4;
    case FieldType::ftLargeInt:
      return kInt8;
    case FieldType::ftFloat:
      return kFloat8;
    case FieldType::ftDecimal:
      return kNumeric;
    case FieldType::ftString:
      return kText;
    case FieldType::ftDateTime:
      return kTimestamp;
    case FieldType::ftDate:
      return kDate;
    case FieldType::ftTime:
      return kTime;
    case FieldType::ftBytes:
      return kBytea;
    case FieldType::ftUnknown:
      // OID 0 leaves it to the server to infer the parameter's type.
      return 0;
  }
  return 0;
}

FieldType Value::TypeOfOid(unsigned int oid)
{
  switch (oid) {
    case kBool:
      return FieldType::ftBoolean;
    case kInt2:
      return FieldType::ftSmallInt;
    case kInt4:
    // An OID is unsigned, so it can exceed the 32-bit signed range. FromResult holds it as qint64:
    // AsLargeInt returns 4000000000, AsInteger raises an error.
    case kOid:
      return FieldType::ftInteger;
    case kInt8:
      return FieldType::ftLargeInt;
    case kFloat4:
    case kFloat8:
      return FieldType::ftFloat;
    case kNumeric:
      return FieldType::ftDecimal;
    case kDate:
      return FieldType::ftDate;
    case kTime:
      return FieldType::ftTime;
    case kTimestamp:
    // Both kinds share a field type, so FromResult looks at the OID again to decide whether an
    // offset is read.
    case kTimestamptz:
      return FieldType::ftDateTime;
    case kBytea:
      return FieldType::ftBytes;
    default:
      // Types without a case of their own, such as uuid or xml, arrive as the server's text.
      return FieldType::ftString;
  }
}

Value Value::FromResult(unsigned int oid, const char* text, int length, bool isNull)
{
  const FieldType type = TypeOfOid(oid);
  if (isNull)
    return Null(type);
  switch (type) {
    case FieldType::ftBoolean:
      return Boolean(length > 0 && text[0] == 't');
    case FieldType::ftSmallInt:
    case FieldType::ftInteger:
    case FieldType::ftLargeInt: {
      qint64 v = 0;
      if (ParseNumber(text, length, v))
        return Value(type, v);
      // The text is kept under the numeric type: AsString still shows it, and a failed conversion
      // is reported when a number is asked for, not while the row is read.
      return Value(type, QString::fromUtf8(text, length));
    }
    case FieldType::ftFloat: {
      double v = 0;
      if (ParseNumber(text, length, v))
        return Float(v);
      // PostgreSQL spells the specials "Infinity", "-Infinity" and "NaN".
      const QByteArray special(text, length);
      if (special == "Infinity")
        return Float(std::numeric_limits<double>::infinity());
      if (special == "-Infinity")
        return Float(-std::numeric_limits<double>::infinity());
      if (special == "NaN")
        return Float(std::numeric_limits<double>::quiet_NaN());
      return Value(type, QString::fromUtf8(text, length));
    }
    case FieldType::ftDecimal:
      // The server writes numerics in ASCII, so Latin-1 decoding loses nothing.
      return Decimal(QString::fromLatin1(text, length));
    case FieldType::ftDate: {
      QDate date;
      if (ParseDate(text, length, date))
        return Date(date);
      // A date that QDate cannot hold, such as "infinity", remains readable through AsString.
      return Value(FieldType::ftDate, QString::fromUtf8(text, length));
    }
    case FieldType::ftTime: {
      QTime time;
      if (ParseTimeOfDay(text, length, time))
        return Time(time);
      return Value(FieldType::ftTime, QString::fromUtf8(text, length));
    }
    case FieldType::ftDateTime: {
      QDateTime dt = ParseTimestamp(text, length, oid == kTimestamptz);
      if (dt.isValid())
        return DateTime(std::move(dt));
      // "infinity" and other texts that no QDateTime holds stay readable as text.
      return Value(FieldType::ftDateTime, QString::fromUtf8(text, length));
    }
    case FieldType::ftBytes:
      return Bytes(DecodeByteaHex(text, length));
    case FieldType::ftString:
    case FieldType::ftUnknown:
      break;
  }
  return String(QString::fromUtf8(text, length));
}

}  // namespace db
