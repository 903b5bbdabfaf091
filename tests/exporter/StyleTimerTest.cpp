/*
 * Checks StyleTimer with a clock and a timer service moved by hand. Each delivery adds one list of
 * due times to FTicks, so the outer size counts deliveries and an inner list tells which ticks
 * that delivery covered.
 */
#include "exporter/StyleTimer.h"
#include "tests/support/ManualTime.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class StyleTimerTest : public ::testing::Test
{
protected:
  StyleTimer Make()
  {
    return StyleTimer(u"TimerXMLStyle1"_s, FTimers, FClock,
                      [this](const std::vector<QDateTime>& ticks) { FTicks.push_back(ticks); });
  }
  ManualClock FClock{QDateTime(QDate(2030, 1, 15), QTime(6, 0))};
  // Refers to FClock, so it has to be declared after it.
  ManualTimerService FTimers{FClock};
  std::vector<std::vector<QDateTime>> FTicks;
};

TEST_F(StyleTimerTest, FiresOnTheGridOfItsArmingTimeAndKeepsItsCountdown)
{
  StyleTimer timer = Make();
  timer.SetInterval(60000);
  timer.SetEnabled(true);
  // 150 seconds give the ticks of 06:01 and 06:02 and leave 30 seconds of the third minute.
  FTimers.Advance(150000);
  ASSERT_EQ(FTicks.size(), 2u);
  EXPECT_EQ(FTicks[0], std::vector<QDateTime>{QDateTime(QDate(2030, 1, 15), QTime(6, 1))});
  EXPECT_EQ(FTicks[1], std::vector<QDateTime>{QDateTime(QDate(2030, 1, 15), QTime(6, 2))});
  // The same values keep the countdown: the next tick is still at 06:03.
  timer.SetInterval(60000);
  timer.SetEnabled(true);
  FTimers.Advance(30000);
  ASSERT_EQ(FTicks.size(), 3u);
  EXPECT_EQ(FTicks[2].front(), QDateTime(QDate(2030, 1, 15), QTime(6, 3)));
  // A change restarts it: one full new interval from now.
  FTimers.Advance(10000);  // 06:03:10
  timer.SetInterval(120000);
  // The new interval counts from 06:03:10, so its tick is due at 06:05:10; this stops one second
  // short.
  FTimers.Advance(119000);
  EXPECT_EQ(FTicks.size(), 3u);
  FTimers.Advance(1000);
  ASSERT_EQ(FTicks.size(), 4u);
  EXPECT_EQ(FTicks[3].front(), QDateTime(QDate(2030, 1, 15), QTime(6, 5, 10)));
}

TEST_F(StyleTimerTest, ZeroIntervalCountsAsOnButNeverFires)
{
  StyleTimer timer = Make();
  timer.SetEnabled(true);
  timer.SetInterval(0);
  FTimers.Advance(3600000);
  // Enabled tells only that the timer is switched on; IsFiring also needs an interval above zero.
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.IsFiring());
  EXPECT_TRUE(FTicks.empty());
  timer.SetEnabled(false);
  timer.SetInterval(60000);
  FTimers.Advance(3600000);
  EXPECT_TRUE(FTicks.empty());
}

TEST_F(StyleTimerTest, ALateDeliveryHandsOverEveryTickThatFellDue)
{
  StyleTimer timer = Make();
  timer.SetInterval(60000);
  timer.SetEnabled(true);
  // A loop held up for two and a half minutes delivers the ticks of 06:01 and 06:02 at once.
  FTimers.DeliveryDelayMs = 150000;
  FTimers.Advance(160000);
  ASSERT_FALSE(FTicks.empty());
  EXPECT_EQ(FTicks[0], (std::vector<QDateTime>{QDateTime(QDate(2030, 1, 15), QTime(6, 1)),
                                               QDateTime(QDate(2030, 1, 15), QTime(6, 2))}));
  // A tick due at 06:30:59.995 delivered 10 ms late still counts for 06:30.
  FTicks.clear();
  FTimers.DeliveryDelayMs = 10;
  // Switched off while the clock is moved, so that switching it on counts a full minute from
  // 06:29:59.995.
  timer.SetEnabled(false);
  FClock.SetWall(QDateTime(QDate(2030, 1, 15), QTime(6, 29, 59, 995)));
  timer.SetEnabled(true);
  FTimers.Advance(60100);
  ASSERT_EQ(FTicks.size(), 1u);
  // The delivery comes at 06:31:00.005, but the callback gets the due time, which still lies in
  // the minute of 06:30.
  EXPECT_EQ(FTicks[0].front(), QDateTime(QDate(2030, 1, 15), QTime(6, 30, 59, 995)));
}
