#include "exporter/styles/TPriceListXMLStyle11.h"
#include "tests/exporter/StyleLaunchFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

// Style 11 over the back office's allotment-cache routine (its call log shows each rebuild).
class TPriceListXMLStyle11Test : public StyleLaunchFixture<TPriceListXMLStyle11Test>
{
protected:
  void SetUp() override
  {
    StyleLaunchFixture::SetUp();
    Db().Exec(
        u"truncate CacheAllotHotel, CacheHotelAllot;"
        "update ParamSystem set LastRunCacheHotAllot = null;"
        "insert into CacheAllotHotel values ('H1', 1), ('H1', 1), ('H2', 0), ('H3', null), "
        "('H4', 1)"_s);
  }
  static QString Stamps()
  {
    return Db().Scalar(
        u"select string_agg(Market || '=' || coalesce(LastRunCacheHotAllot::text, "
        "'-'), ' ' order by Market) from ParamSystem"_s);
  }
  void RunNormal() { TPriceListXMLStyle11(Snapshot(u"TPriceListXMLStyle11"_s, 11)).Execute(); }
  void RunDaily() { TPriceListXMLStyleEB11(Snapshot(u"TPriceListXMLStyleEB11"_s, 11)).Execute(); }

  const QString kRoutine = u"usp_PrepareCacheHotelAllotments"_s;
  const QString kStamped = u"=2019-03-04 10:15:00 DE=- RU=-"_s;
};

TEST_F(TPriceListXMLStyle11Test, MarkedHotelsAreRebuiltOnceEachAndOnlyACompleteRunIsStamped)
{
  RunNormal();
  EXPECT_EQ(Calls(kRoutine), QStringList({u"[\"H1\"]"_s, u"[\"H4\"]"_s}));
  EXPECT_EQ(Stamps(), kStamped);
  // The marks are cleared: the next run calls nothing and still stamps.
  Db().Exec(u"update ParamSystem set LastRunCacheHotAllot = null; truncate demo.CallLog"_s);
  RunNormal();
  EXPECT_EQ(Calls(kRoutine), QStringList());
  EXPECT_EQ(Stamps(), kStamped);

  // A hotel whose rebuild fails does not stop the hotels after it; the run is not stamped.
  Db().Exec(
      u"update ParamSystem set LastRunCacheHotAllot = null; truncate demo.CallLog;"
      "update CacheAllotHotel set Rebuild = 1 where Hotel in ('H1', 'H4');"
      "insert into demo.CallFault values ('usp_PrepareCacheHotelAllotments', 'H1', 'raise')"_s);
  RunNormal();
  EXPECT_EQ(Calls(kRoutine), QStringList({u"[\"H4\"]"_s}));  // H1's row went with its raise
  EXPECT_EQ(Stamps(), u"=- DE=- RU=-"_s);
  EXPECT_EQ(FLog.Count(u"Cache Hotel Allotments: hotel \"H1\" failed: demo back office: "
                       "usp_PrepareCacheHotelAllotments refused H1"_s),
            1)
      << FLog.Text();
  EXPECT_EQ(FLog.Count(u"Cache Hotel Allotments:"_s), 1) << FLog.Text();
}

TEST_F(TPriceListXMLStyle11Test, TheDailyRunRebuildsAllHotelsWithOneCallAndIsStampedOnlyOnSuccess)
{
  RunDaily();
  EXPECT_EQ(Calls(kRoutine), QStringList({u"[\"\"]"_s}));
  EXPECT_EQ(Stamps(), kStamped);

  Db().Exec(
      u"update ParamSystem set LastRunCacheHotAllot = null;"
      "insert into demo.CallFault values ('usp_PrepareCacheHotelAllotments', null, 'raise')"_s);
  RunDaily();
  EXPECT_EQ(Stamps(), u"=- DE=- RU=-"_s);
  EXPECT_EQ(FLog.Count(u"Cache Hotel Allotments: rebuild of all hotels failed: demo back office: "
                       "usp_PrepareCacheHotelAllotments refused "_s),
            1)
      << FLog.Text();
}

TEST_F(TPriceListXMLStyle11Test, DailyAndNormalRunsAtOnceBothEndWithoutDuplicates)
{
  Db().Exec(
      u"insert into HotelSeason (RecID, Hotel, Market) values (901, 'H1', 'DE'), "
      "(902, 'H4', 'DE'), (903, 'H2', 'RU');"
      "insert into demo.CallFault values ('usp_PrepareCacheHotelAllotments', null, 'sleep:1')"_s);
  std::thread daily([this] { RunDaily(); });
  RunNormal();
  daily.join();
  EXPECT_EQ(Calls(kRoutine).size(), 3);
  EXPECT_EQ(
      Db().Scalar(u"select count(*) - count(distinct (Hotel, SeasonID)) from CacheHotelAllot"_s),
      u"0"_s);
  EXPECT_EQ(Db().Scalar(u"select count(*) from CacheHotelAllot where SeasonID > 900"_s), u"3"_s);
  EXPECT_EQ(FLog.Count(u"Cache Hotel Allotments:"_s), 0) << FLog.Text();
  EXPECT_EQ(Stamps(), kStamped);
}

TEST_F(TPriceListXMLStyle11Test, LaunchesRunEachMinuteAndDailyOnceAtTheExportTime)
{
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(2, 57, 30)));
  Start();
  PostRow(11, {{fiActive, 1}, {fiPEBExportTime, QTime(3, 0)}});
  AdvanceMinutes(5, 11);  // 02:58:30 .. 03:02:30
  const QStringList calls = Calls(kRoutine);
  EXPECT_EQ(calls.count(u"[\"\"]"_s), 1) << calls.join(u' ').toStdString();
  EXPECT_EQ(calls.count(u"[\"H1\"]"_s), 1) << calls.join(u' ').toStdString();

  // A refused database: one entry per launch of either run, and the runs go on.
  FForm->DM->DataBaseName = u"no_such_database_s11"_s;
  Db().Exec(u"truncate demo.CallLog"_s);
  FClock.SetWall(QDateTime(QDate(2019, 3, 5), QTime(2, 58, 30)));
  AdvanceMinutes(3, 11);  // 02:59:30 .. 03:01:30 of the next day
  EXPECT_EQ(FLog.Count(u"Connection error for TPriceListXMLStyle11."_s), 3) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"Connection error for TPriceListXMLStyleEB11."_s), 1) << FLog.Text();
  EXPECT_EQ(Calls(kRoutine), QStringList());
}

TEST_F(TPriceListXMLStyle11Test, ALostSessionIsRepeatedOnceAndASecondLossLeavesTheRunUnstamped)
{
  for (int kills : {1, 2}) {
    Db().Exec(
        u"truncate demo.CallLog; update ParamSystem set LastRunCacheHotAllot = null;"
        "update CacheAllotHotel set Rebuild = 1 where Hotel in ('H1', 'H4')"_s);
    TPriceListXMLStyle11 worker(Snapshot(u"TPriceListXMLStyle11"_s, 11));
    worker.Observer = Killer(u"Style11Qry"_s, kills);
    worker.Execute();
    if (kills == 1) {
      EXPECT_EQ(Calls(kRoutine), QStringList({u"[\"H1\"]"_s, u"[\"H4\"]"_s}));
      EXPECT_EQ(Stamps(), kStamped);
    } else {
      EXPECT_EQ(Calls(kRoutine), QStringList({u"[\"H4\"]"_s}));
      EXPECT_EQ(Stamps(), u"=- DE=- RU=-"_s);
      EXPECT_EQ(FLog.Count(u"Cache Hotel Allotments: hotel \"H1\" failed: "_s), 1) << FLog.Text();
    }
  }
}
