/*
 * Checks that an exception leaving an event handler becomes an error entry while the main loop
 * goes on, and that the log keeps texts whole when many threads write. The first test needs the
 * application object that main creates.
 */
#include "applib/GuardedCoreApplication.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/SuiteGuard.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

TEST(OnExceptionHandler, EscapingExceptionIsOneErrorEntryAndTheLoopGoesOn)
{
  EventLogCapture log;
  int ranAfter = 0;
  QTimer::singleShot(0, [] { throw std::runtime_error("boom in a timer handler"); });
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { throw std::logic_error("boom in a queued call"); },
      Qt::QueuedConnection);
  // Runs about 20 ms after the two throwing handlers. Reaching it shows that the loop survived
  // them, and exit code 7 shows that it ended here and not through an exception.
  QTimer::singleShot(20, [&] {
    ++ranAfter;
    QCoreApplication::exit(7);
  });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  EXPECT_EQ(ranAfter, 1);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u) << log.Text();
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.Type, EventType::etError);
    EXPECT_EQ(entry.Source, ExecutableFileName());
  }
  EXPECT_EQ(entries[0].Message, u"boom in a timer handler"_s);
  EXPECT_EQ(entries[1].Message, u"boom in a queued call"_s);
}

TEST(EventLog, MessageIsNeverAFormatAndEveryEntryArrivesWhole)
{
  EventLogCapture log;
  // Keeps the 8 * 200 = 1600 entries out of the machine's log.
  EventLog::Instance().SetPlatformWriterEnabled(false);
  constexpr int threads = 8, perThread = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < perThread; ++i)
        EventLog::Instance().Write(EventType::etInformation, u"test"_s,
                                   u"Disk 100% full %s %n thread %1 entry %2"_s.arg(t).arg(i));
    });
  for (auto& writer : writers)
    writer.join();
  EventLog::Instance().SetPlatformWriterEnabled(true);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), size_t(threads * perThread));
  std::set<QString> distinct;
  for (const auto& entry : entries)
    distinct.insert(entry.Message);
  EXPECT_EQ(distinct.size(), size_t(threads * perThread));
  // The last entry of the last thread, with both numbers filled in and %s and %n left alone.
  EXPECT_TRUE(distinct.count(u"Disk 100% full %s %n thread 7 entry 199"_s));
}

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  InstallSuiteSetUpGuard();
  // Must be the guarded class: a plain QCoreApplication would not turn the exceptions into log
  // entries.
  GuardedCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
