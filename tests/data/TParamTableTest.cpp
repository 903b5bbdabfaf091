/*
 * Checks that a parameter table loaded from the database acts as a snapshot: rows are looked up by
 * style number, later changes in the database do not alter them, and a failed reload leaves the
 * earlier rows in place. The first test reads the suite's own database, the second a separate one
 * whose table it rebuilds with integer flags and nulls.
 */
#include "data/TParamTable.h"
#include "db/Connection.h"
#include "tests/support/DatabaseTest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class TParamTableTest : public DatabaseTest<TParamTableTest>
{
protected:
  void SetUp() override
  {
    FConnection.SetSettings(Db().Settings());
    ASSERT_TRUE(FConnection.Open());
  }
  db::Connection FConnection;
};

TEST_F(TParamTableTest, RowsAreThoseReadAtStartUp)
{
  // Must run before Load, which takes the snapshot; a style without a row then reads as all flags
  // false and an empty market.
  Db().Exec(u"delete from HbQMXMLExpParams where StyleNo = 4"_s);
  TParamTable table;
  ASSERT_TRUE(table.Load(FConnection));
  struct Case
  {
    int style;
    bool incPEB, b2b, b2c, hbs;
    QString market;
  };
  const std::vector<Case> cases = {
      {1, true, false, false, false, u""_s},   {2, true, true, false, false, u"DE,AT,CH"_s},
      {4, false, false, false, false, u""_s},  // no row
      {6, false, false, false, true, u"DE"_s}, {12, false, false, false, false, u""_s},
  };
  for (const Case& c : cases) {
    const TStyleParams row = table.Row(c.style);
    EXPECT_EQ(row.IncPEB, c.incPEB) << c.style;
    EXPECT_EQ(row.B2B, c.b2b) << c.style;
    EXPECT_EQ(row.B2C, c.b2c) << c.style;
    EXPECT_EQ(row.HbS, c.hbs) << c.style;
    EXPECT_EQ(row.Market, c.market) << c.style;
  }
  // A later change in the back office does not reach the snapshot.
  Db().Exec(u"update HbQMXMLExpParams set B2C = true, Market = 'TR' where StyleNo = 1"_s);
  EXPECT_FALSE(table.Row(1).B2C);
  EXPECT_EQ(table.Row(1).Market, QString());
}

TEST_F(TParamTableTest, IntegerFlagsNullsAndAMissingTable)
{
  TestDatabase other(u"TParamTableOther"_s);
  // Nonzero counts as true, so IncPEB 2 and HbS 1 are set, while 0 and null are false. Style 3
  // stands twice to show which row counts.
  other.Exec(
      u"drop table HbQMXMLExpParams; create table HbQMXMLExpParams (StyleNo integer, "
      "IncPEB smallint, B2B integer, B2C smallint, HbS smallint, Market varchar(200)); "
      "insert into HbQMXMLExpParams values (null, 1, 1, 1, 1, 'X'), (3, 2, 0, null, 1, null), "
      "(3, 0, 0, 0, 0, 'second')"_s);
  db::Connection connection;
  connection.SetSettings(other.Settings());
  TParamTable table;
  ASSERT_TRUE(table.Load(connection));
  const TStyleParams row = table.Row(3);
  EXPECT_TRUE(row.IncPEB);
  EXPECT_FALSE(row.B2B);
  EXPECT_FALSE(row.B2C);
  EXPECT_TRUE(row.HbS);
  EXPECT_EQ(row.Market, QString());  // the first row of the style; NULL reads as ""
  // The row without a style number has IncPEB 1, so true here would mean that null had been taken
  // for style 0.
  EXPECT_FALSE(table.Row(0).IncPEB);

  other.Exec(u"drop table HbQMXMLExpParams"_s);
  const Status failed = table.Load(connection);
  EXPECT_EQ(failed.Message(),
            u"Cannot read HbQMXMLExpParams: relation \"hbqmxmlexpparams\" does not exist"_s);
  EXPECT_TRUE(table.Row(3).IncPEB);  // the snapshot stays
}
