/*
 * Checks the helpers that pick one of two values and write values as text, and the walk over the
 * rows of a query. The first test needs no database; the others open a connection for each test.
 * The last one joins the parts: a null picked by VarIIf is bound to a parameter and switches a
 * date filter off.
 */
#include "common/DateTimeText.h"
#include "common/Helper.h"
#include "db/DbHelper.h"
#include "tests/support/DatabaseTest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using db::FieldType;
using db::Value;

TEST(DbHelperTest, VarIIfPicksAndVarToTextWritesEveryType)
{
  EXPECT_EQ(db::VarIIf(true, Value::Integer(1), Value()), Value::Integer(1));
  // An untyped null takes the type of the other argument, so picking Value() against an integer
  // gives an integer null, which can still be bound with a type. A null that has its own type
  // keeps it, as the ftLargeInt case shows.
  EXPECT_EQ(db::VarIIf(false, Value::Integer(1), Value()), Value::Null(FieldType::ftInteger));
  EXPECT_EQ(db::VarIIf(true, Value(), Value::String(u"x"_s)), Value::Null(FieldType::ftString));
  EXPECT_EQ(db::VarIIf(false, Value::Integer(1), Value::Null(FieldType::ftLargeInt)),
            Value::Null(FieldType::ftLargeInt));
  EXPECT_EQ(db::VarIIf(false, Value::Integer(1), Value::String(u"x"_s)), Value::String(u"x"_s));

  const QDateTime when(QDate(2024, 3, 4), QTime(10, 15, 30));
  struct Case
  {
    Value Input;
    QString Text;
  };
  // Nulls and empty strings both become empty text. A decimal keeps its trailing zero, a string
  // its trailing space, and a date is written like a date-time at midnight.
  const Case cases[] = {
      {Value(), u""_s},
      {Value::Null(FieldType::ftInteger), u""_s},
      {Value::String(u"Z\u00e1jezd "_s), u"Z\u00e1jezd "_s},
      {Value::String(QString()), u""_s},
      {Value::Integer(-42), u"-42"_s},
      {Value::LargeInt(9000000000LL), u"9000000000"_s},
      {Value::Boolean(true), u"True"_s},
      {Value::Boolean(false), u"False"_s},
      {Value::Decimal(u"12.50"_s), u"12.50"_s},
      {Value::Float(0.5), u"0.5"_s},
      {Value::DateTime(when), DateTimeToStr(when)},
      {Value::Date(QDate(2024, 3, 4)), DateTimeToStr(QDateTime(QDate(2024, 3, 4), QTime(0, 0)))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(db::VarToText(c.Input), c.Text) << c.Text.toStdString();
}

class DbHelperDatabaseTest : public DatabaseTest<DbHelperDatabaseTest>
{
protected:
  void SetUp() override
  {
    FConnection.SetSettings(Db().Settings());
    ASSERT_TRUE(FConnection.Open());
  }

  db::Connection FConnection;
};

TEST_F(DbHelperDatabaseTest, EnumerateDataSetVisitsRowsUntilStopped)
{
  db::Query query(FConnection, u"select x from generate_series(1, 3) g(x) order by x"_s);
  query.Open();
  query.Next();  // the walk starts from the first row wherever the cursor stands
  QList<int> seen;
  // The walk moves the query's own cursor, so the callback reads the current row from query
  // itself. Setting Continue to false on the second row keeps the third from being visited.
  db::EnumerateDataSet(&query, [&](bool& Continue) {
    seen << query.FieldByName(u"x").AsInteger();
    if (seen.size() == 2)
      Continue = false;
  });
  EXPECT_EQ(seen, (QList<int>{1, 2}));

  seen.clear();
  // The walk before this one stopped at row 2, yet this one begins at row 1 again and sees all
  // three.
  db::EnumerateDataSet(&query, [&](bool&) { seen << query.FieldByName(u"x").AsInteger(); });
  EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
  // A null data set and a default-constructed callback are both accepted and visit nothing, so
  // seen keeps its three entries.
  db::EnumerateDataSet(nullptr, [&](bool&) { seen << 0; });
  db::EnumerateDataSet(&query, TMtdHelper<>());
  EXPECT_EQ(seen.size(), 3);
}

TEST_F(DbHelperDatabaseTest, MinDateThroughVarIIfMeansNoDateFilter)
{
  // The two rows are dated 2030 and 1990. A null From lets both through, while 2000-01-01 leaves
  // the one from 2030.
  db::Query query(FConnection,
                  u"select count(*) as n, bool_and(:From is null or :From = timestamp "
                  "'1899-12-30 00:00:00') as min_date from (values (timestamp '2030-01-01'), "
                  "(timestamp '1990-05-05')) v(d) where :From is null or d >= :From"_s);
  struct Case
  {
    QDateTime From;
    int Rows;
  };
  const Case cases[] = {
      {THelper::MinDate(), 2},
      {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 1},
  };
  for (const Case& c : cases) {
    // MinDate is not greater than itself, so VarIIf picks Value(), which becomes a date-time null
    // and turns the filter off. The comparison must stay strict for this to work.
    query.ParamByName(u"From").SetValue(
        db::VarIIf(c.From > THelper::MinDate(), Value::DateTime(c.From), Value()));
    query.Open();
    EXPECT_EQ(query.FieldByName(u"n").AsInteger(), c.Rows);
  }
  // MinDate itself binds as the timestamp 1899-12-30 00:00:00.
  query.ParamByName(u"From").SetDateTime(THelper::MinDate());
  query.Open();
  // Both rows are later than 1899, so the filter is active here but removes nothing.
  EXPECT_EQ(query.FieldByName(u"n").AsInteger(), 2);
  EXPECT_TRUE(query.FieldByName(u"min_date").AsBoolean());
}
