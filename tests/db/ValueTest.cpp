#include "db/EDatabaseError.h"
#include "db/Value.h"
#include "tests/support/ProcessLocale.h"
#include "tests/support/ProcessZone.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

using namespace Qt::StringLiterals;
using db::FieldType;
using db::Value;

namespace {

// The PostgreSQL type of a field type, as the layer binds it.
unsigned int Oid(FieldType type)
{
  return Value::Null(type).ParamOid();
}
const unsigned int kInt4 = Oid(FieldType::ftInteger), kInt8 = Oid(FieldType::ftLargeInt),
                   kFloat8 = Oid(FieldType::ftFloat), kDate = Oid(FieldType::ftDate),
                   kTime = Oid(FieldType::ftTime), kTimestamp = Oid(FieldType::ftDateTime),
                   kText = Oid(FieldType::ftString);

Value Cell(unsigned int oid, const char* text)
{
  return Value::FromResult(oid, text, int(std::strlen(text)), false);
}

}  // namespace

// "12.5" must not be read as 12 where the locale's decimal mark is a comma. The suites also run
// under LC_ALL=de_DE.UTF-8 as a whole; this test sets the locale itself so that it shows the fault
// in any pass.
TEST(Value, NumbersReadTheSameInACommaDecimalLocale)
{
  ProcessLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.Active()) << "the locale de_DE.UTF-8 is missing (scripts/setup makes it)";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_DOUBLE_EQ(Cell(kFloat8, "12.5").AsFloat(), 12.5);
  EXPECT_DOUBLE_EQ(Cell(kFloat8, "-1.25e-3").AsFloat(), -0.00125);
  EXPECT_TRUE(std::isinf(Cell(kFloat8, "Infinity").AsFloat()));
  EXPECT_TRUE(std::isnan(Cell(kFloat8, "NaN").AsFloat()));
  EXPECT_DOUBLE_EQ(Value::Decimal(u"12.50"_s).AsFloat(), 12.5);
  EXPECT_EQ(Value::Decimal(u"12.50"_s).AsInteger(), 12);
  EXPECT_EQ(Value::Float(12.5).ToParamText(), QByteArray("12.5"));
  EXPECT_EQ(Cell(kInt8, "-9000000000").AsLargeInt(), -9000000000LL);
  EXPECT_EQ(Cell(kInt4, "2147483647").AsInteger(), 2147483647);
}

TEST(Value, TwentyFourOClockIsTheEndOfTheDay)
{
  EXPECT_EQ(Cell(kTime, "24:00:00").AsTime(), QTime(23, 59, 59, 999));
  EXPECT_EQ(Cell(kTime, "23:00:00").AsTime(), QTime(23, 0));
  EXPECT_EQ(Cell(kText, "24:00:00").AsTime(), QTime(23, 59, 59, 999));
  EXPECT_EQ(Cell(kText, "2024-03-31 24:00:00").AsDateTime(),
            QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
  // Past the end of the day is no time.
  EXPECT_THROW(Cell(kText, "24:00:01").AsTime(), db::EDatabaseError);
  EXPECT_THROW(Cell(kText, "25:00:00").AsTime(), db::EDatabaseError);
}

// In America/Santiago the clock jumps from 2024-09-08 00:00 to 01:00: that local midnight does
// not exist. A date stays a date; a date-time in the gap moves forward as far as the jump.
TEST(Value, DatesWhoseLocalMidnightIsSkippedStayReadable)
{
  ProcessZone zone("America/Santiago");
  ASSERT_FALSE(QDateTime(QDate(2024, 9, 8), QTime(0, 0)).isValid())
      << "the zone America/Santiago is not in effect";
  const QDateTime oneAm(QDate(2024, 9, 8), QTime(1, 0));
  const QDateTime halfPastOne(QDate(2024, 9, 8), QTime(1, 30));

  struct Case
  {
    const char* name;
    Value value;
    QDate date;
    QDateTime dateTime;
  };
  const Case cases[] = {
      {"a date column", Cell(kDate, "2024-09-08"), QDate(2024, 9, 8), oneAm},
      {"a date held as a date", Value::Date(QDate(2024, 9, 8)), QDate(2024, 9, 8), oneAm},
      {"a timestamp at the skipped midnight", Cell(kTimestamp, "2024-09-08 00:00:00"),
       QDate(2024, 9, 8), oneAm},
      {"a timestamp inside the gap", Cell(kTimestamp, "2024-09-08 00:30:00"), QDate(2024, 9, 8),
       halfPastOne},
      {"a date as text", Cell(kText, "2024-09-08"), QDate(2024, 9, 8), oneAm},
      {"a date-time as text", Cell(kText, "2024-09-08 00:00:00"), QDate(2024, 9, 8), oneAm},
      {"an ISO date-time as text", Cell(kText, "2024-09-08T00:00:00.000"), QDate(2024, 9, 8),
       oneAm},
      {"the day before is untouched", Cell(kTimestamp, "2024-09-07 00:00:00"), QDate(2024, 9, 7),
       QDateTime(QDate(2024, 9, 7), QTime(0, 0))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.AsDate(), c.date) << c.name;
    EXPECT_NO_THROW(EXPECT_EQ(c.value.AsDateTime(), c.dateTime) << c.name) << c.name;
  }
  EXPECT_EQ(Value::Date(QDate(2024, 9, 8)).ToParamText(), QByteArray("2024-09-08"));
  EXPECT_EQ(db::LocalDateTime(QDate(2024, 9, 8), QTime(0, 0)), oneAm);
}
