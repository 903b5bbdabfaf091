#include "common/ScopeExit.h"
#include "exporter/styles/TPriceListXMLStyle5.h"
#include "tests/exporter/SchedulerFixture.h"
#include "tests/exporter/WorkerFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Rows 1..n of package 4711, one per hotel, so that a dealt list shows which rows it got.
TPoolTable NumberedRows(int n)
{
  TPoolTable rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back({1, QDate(2024, 6, 1), QDate(2024, 6, 20), 4711, u"H%1"_s.arg(i)});
  return rows;
}

std::vector<std::vector<int>> RowNumbers(const std::vector<TPoolTable>& lists)
{
  std::vector<std::vector<int>> numbers;
  for (const TPoolTable& list : lists) {
    numbers.emplace_back();
    for (const TPoolRecord& row : list)
      numbers.back().push_back(row.Hotel.mid(1).toInt());
  }
  return numbers;
}

}  // namespace

TEST(TPriceListXMLStyle5DealTest, OneListForAPoolOfOneElseRowKToListKModN)
{
  struct Case
  {
    int threadCount;
    int rows;
    std::vector<std::vector<int>> lists;
  };
  const std::vector<Case> cases = {
      {1, 5, {{1, 2, 3, 4, 5}}},  {0, 5, {{1, 2, 3, 4, 5}}},
      {-2, 5, {{1, 2, 3, 4, 5}}}, {3, 7, {{1, 4, 7}, {2, 5}, {3, 6}}},
      {4, 2, {{1}, {2}, {}, {}}},  // every worker gets its list, an empty one too
      {2, 0, {{}, {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowNumbers(TPriceListXMLStyle5::Deal(NumberedRows(c.rows), c.threadCount)), c.lists)
        << "ThreadCount " << c.threadCount << ", " << c.rows << " rows";
}

// The pool's numbering and gate on the scheduler, with test workers and a planner giving
// FPoolLists lists.
class Style5PoolTest : public SchedulerFixture<Style5PoolTest>
{
protected:
  std::vector<int> StartedNumbers()
  {
    std::lock_guard<std::mutex> guard(FWorkers.Lock);
    std::vector<int> numbers;
    for (const RunSettings& s : FWorkers.Started)
      numbers.push_back(s.WorkerNumber);
    return numbers;
  }
  int Lines(const QString& what, int number, int count) const
  {
    return FLog.Count(
        u"Thread %1 is %2 at 15.01.2030 06:01. Current running threads count : %3"_s.arg(number)
            .arg(what)
            .arg(count));
  }
};

struct PoolNumbering
{
  const char* name;
  int style;
  QVariant threadCount;  // null: empty
  int lists;
  std::vector<int> numbers;
};

class Style5PoolNumberingTest : public Style5PoolTest,
                                public ::testing::WithParamInterface<PoolNumbering>
{
};

TEST_P(Style5PoolNumberingTest, APoolOfOneIsWorkerZeroElseTheWorkersCountFromOne)
{
  const PoolNumbering& c = GetParam();
  Start();
  SetRow(c.style, {{fiActive, 1},
                   {fiTimePeriod, 1},
                   {fiThreadCount, c.threadCount},
                   {fiFilePath, FOut.Path()}});
  FPoolLists = c.lists;
  FWorkers.Next = TestWorker::block;
  Advance(60000);
  ASSERT_EQ(StartedNumbers(), c.numbers);
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ThrCount() == 0; }));
  for (size_t i = 0; i < c.numbers.size(); ++i)
    EXPECT_EQ(Lines(u"start"_s, c.numbers[i], int(i) + 1), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u" is terminate at 15.01.2030 06:01. Current running threads count : 0"_s),
            1)
      << FLog.Text();
  if (c.numbers == std::vector<int>{0}) {
    EXPECT_EQ(Lines(u"terminate"_s, 0, 0), 1) << FLog.Text();
  }
  EXPECT_TRUE(FForm->Timer(c.style, TRunVariant::rvNormal).Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Pools, Style5PoolNumberingTest,
    ::testing::Values(PoolNumbering{"Style5OfOne", 5, 1, 1, {0}},
                      PoolNumbering{"Style5WithEmptyThreadCount", 5, QVariant(), 1, {0}},
                      PoolNumbering{"Style5OfThree", 5, 3, 3, {1, 2, 3}},
                      PoolNumbering{"Style10OfOne", 10, 1, 1, {1}}),
    [](const ::testing::TestParamInfo<PoolNumbering>& param) { return param.param.name; });

TEST_F(Style5PoolTest, APoolOfStyle10StillRunningHoldsTheLaunchBack)
{
  Start();
  SetRow(10, {{fiActive, 1}, {fiThreadCount, 1}, {fiFilePath, FOut.Path()}});
  SetRow(5, {{fiActive, 1}, {fiTimePeriod, 2}, {fiThreadCount, 1}, {fiFilePath, FOut.Path()}});
  FWorkers.Next = TestWorker::block;
  Advance(60000);  // style 10's tick: its pool starts and blocks
  ASSERT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle10"_s});
  const QDateTime lastRun = Row(5).LastRun();
  Advance(60000);  // style 5's tick finds it running
  EXPECT_EQ(StartedClasses(), std::vector<QString>{u"TPriceListXMLStyle10"_s});
  EXPECT_EQ(Row(5).LastRun(), lastRun) << "the launch went no further than its gate";
  SetRow(10, {{fiActive, 0}});
  ReleaseWorkers();
  ASSERT_TRUE(WaitUntil([&] { return FForm->ThrCount() == 0; }));
  // The pool's end opens the gate: the next tick launches style 5.
  Advance(2 * 60000);
  EXPECT_EQ(StartedClasses().back(), u"TPriceListXMLStyle5"_s);
}

class TPriceListXMLStyle5Test : public WorkerFixture<TPriceListXMLStyle5Test>
{
protected:
  // Style 5's run settings with row on the pool worker's list.
  RunSettings Style5(bool earlyBooking,
                     const TPoolRecord& row = {1, QDate(2024, 6, 1), QDate(2024, 6, 20), 12345,
                                               u"ABC1"_s}) const
  {
    RunSettings s = Snapshot(5, earlyBooking);
    s.ReadOnlyConnection = Db().Settings();
    s.WorkList = TPoolTable{row};
    return s;
  }
};

// The second pair must reach a writable server; a read-only one or none at all stops the run
// before anything is exported, with the class's connection error.
TEST_F(TPriceListXMLStyle5Test, ASecondConnectionThatIsReadOnlyOrRefusedExportsNothing)
{
  const QString readOnly = Db().Name() + u"_ro"_s;
  TestDatabase::AdminExec(u"drop database if exists "_s + readOnly);
  TestDatabase::AdminExec(u"create database "_s + readOnly);
  TestDatabase::AdminExec(u"alter database "_s + readOnly +
                          u" set default_transaction_read_only = on"_s);
  const ScopeExit drop([&] { TestDatabase::AdminExec(u"drop database if exists "_s + readOnly); });
  struct Case
  {
    bool earlyBooking;
    QString database;
    QString error;
    QString warning;  // empty: the server's own reason
  };
  const QString kReadOnly =
      u"second database connection is read-only; style 5 needs a writable server"_s;
  const std::vector<Case> cases = {
      {false, readOnly, u"Program halting...Connection error for TPriceListXMLStyle5."_s,
       kReadOnly},
      {true, readOnly, u"Connection error for TPriceListXMLStyleEB5."_s, kReadOnly},
      {false, Db().Name() + u"_none"_s,
       u"Program halting...Connection error for TPriceListXMLStyle5."_s, Db().Name() + u"_none"_s},
  };
  for (const Case& c : cases) {
    Clean();
    const int before = FLog.Count(c.error);
    RunSettings s = Style5(c.earlyBooking);
    s.ReadOnlyConnection.DataBaseName = c.database;
    if (c.earlyBooking)
      TPriceListXMLStyleEB5(s).Execute();
    else
      TPriceListXMLStyle5(s).Execute();
    EXPECT_EQ(FLog.Count(c.error), before + 1) << c.error.toStdString() << FLog.Text();
    EXPECT_GE(FLog.Count(c.warning), 1) << FLog.Text();
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"0"_s);
  }
  EXPECT_EQ(FLog.Count(u"Program halting...Connection error for TPriceListXMLStyleEB5."_s), 0);
}
