#include "data/TPoolRecord.h"
#include "db/Query.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/ProcessZone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class TPoolRecordTest : public DatabaseTest<TPoolRecordTest>
{
};

// The pool's check-in dates are dates: a period that starts on a day whose local midnight is
// skipped (America/Santiago, 2024-09-08) is read, not refused, whether the search gives it as a
// date or as a timestamp.
TEST_F(TPoolRecordTest, PeriodsAreDatesEvenWhereLocalMidnightIsSkipped)
{
  ProcessZone zone("America/Santiago");
  db::Connection connection;
  connection.SetSettings(Db().Settings());
  ASSERT_TRUE(connection.Open());
  db::Query query(connection,
                  u"select * from (values (1, date '2024-09-08', timestamp '2024-09-08 00:00:00', "
                  "7, 'H 0006'), (2, date '2024-09-07', timestamp '2024-09-30 00:00:00', 8, "
                  "'H0006')) as s(\"Type\", MinCheckIn, MaxCheckIn, CatPackID, Hotel) "
                  "order by 1"_s);
  query.Open();
  TPoolTable pool;
  ASSERT_NO_THROW(AppendPoolRecords(query, pool));
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool[0].Type, 1);
  EXPECT_EQ(pool[0].MinCheckIn, QDate(2024, 9, 8));
  EXPECT_EQ(pool[0].MaxCheckIn, QDate(2024, 9, 8));
  EXPECT_EQ(pool[0].CatPackID, 7);
  EXPECT_EQ(pool[0].Hotel, u"H 0006"_s);
  EXPECT_EQ(pool[1].MinCheckIn, QDate(2024, 9, 7));
  EXPECT_EQ(pool[1].MaxCheckIn, QDate(2024, 9, 30));
}
