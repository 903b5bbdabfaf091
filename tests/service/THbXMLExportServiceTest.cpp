#include "service/THbXMLExportService.h"
#include "tests/support/NotifySocket.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class THbXMLExportServiceTest : public ::testing::Test
{
protected:
  // SetUp runs after the members are built, so the socket already exists when its path is
  // published.
  void SetUp() override { qputenv("NOTIFY_SOCKET", FNotify.Path()); }
  void TearDown() override { qunsetenv("NOTIFY_SOCKET"); }

  // The folder must be declared before the socket: members are built in this order and destroyed
  // in reverse, and the socket's path lies in the folder.
  TempFolder FFolder;
  NotifySocket FNotify{FFolder.File(u"notify"_s)};
};

TEST_F(THbXMLExportServiceTest, ReadyOnlyWhenTheInitialisationCountsAsStarted)
{
  THbXMLExportService failing([] { return false; }, [] {});
  EXPECT_FALSE(failing.ServiceStart());
  const QByteArray first = FNotify.Next(5000);
  EXPECT_FALSE(first.contains("READY=1")) << first.toStdString();
  EXPECT_TRUE(first.contains("STATUS=")) << first.toStdString();

  THbXMLExportService started([] { return true; }, [] {});
  EXPECT_TRUE(started.ServiceStart());
  EXPECT_EQ(FNotify.Next(5000), QByteArray("READY=1\nSTATUS=Running"));

  // Started with a database still down: ready, and the host's waiting status stays.
  THbXMLExportService waiting([] { return true; }, [] {});
  waiting.DatabaseUp = [] { return false; };
  EXPECT_TRUE(waiting.ServiceStart());
  EXPECT_EQ(FNotify.Next(5000), QByteArray("READY=1"));
}

TEST_F(THbXMLExportServiceTest, LongShutdownAsksForMoreTimeAfterEachSliceWhileTheLoopServes)
{
  std::atomic<bool> mainThreadServed{false};
  THbXMLExportService service([] { return true; },
                              [&] {
                                // Work handed to the main thread is served while stopping.
                                QMetaObject::invokeMethod(
                                    QCoreApplication::instance(), [&] { mainThreadServed = true; },
                                    Qt::BlockingQueuedConnection);
                                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                              });
  service.SliceMs = 60;
  QEventLoop loop;
  int stopped = 0;
  QObject::connect(&service, &THbXMLExportService::Stopped, [&] {
    ++stopped;
    loop.quit();
  });
  // The socket is read while the loop runs, as the service manager does: a datagram socket holds
  // only a few unread messages, and a slow run (the ThreadSanitizer build) would otherwise block
  // the main thread in its notification while the routine waits for that thread.
  std::vector<QByteArray> messages;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    for (QByteArray message = FNotify.Next(0); !message.isEmpty(); message = FNotify.Next(0))
      messages.push_back(message);
  });
  reader.start(10);
  service.ServiceStop();
  service.ServiceStop();  // a second request while stopping changes nothing
  loop.exec();
  reader.stop();
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(mainThreadServed);

  for (QByteArray message = FNotify.Next(200); !message.isEmpty(); message = FNotify.Next(200))
    messages.push_back(message);
  int extensions = 0;
  bool stopping = false;
  for (const QByteArray& message : messages) {
    stopping = stopping || message.contains("STOPPING=1");
    if (message.contains("EXTEND_TIMEOUT_USEC=10000000"))
      ++extensions;
  }
  EXPECT_TRUE(stopping);
  EXPECT_GE(extensions, 3);
}
